#include "APP_CardTransferDlg.h"

#include "APP_Text.h"
#include "VDX_MapBuilder.h"
#include "dsk/DSK_Exceptions.h"
#include "thr/THR_Progress.h"
#include "tui/TUI_MessageBox.h"
#include "err/ERR_FatalDialog.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_WorkerLadder.h"
#include "vdx/VDX_CardImage.h"
#include "vdx/VDX_Settings.h"
#include "win/WIN_Environment.h"
#include "win/WIN_SmartTempFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace app {

namespace {

// "m:ss" or "h:mm:ss".
std::string CardTimeLeft(std::uint64_t ms)
{
    const std::uint64_t s = ms / 1000;
    char text[32];
    if (s >= 3600) std::snprintf(text, sizeof text, "%u:%02u:%02u", unsigned(s / 3600), unsigned(s / 60 % 60), unsigned(s % 60));
    else
        std::snprintf(text, sizeof text, "%u:%02u", unsigned(s / 60), unsigned(s % 60));
    return text;
}

std::uint32_t CardStepText(vdx::DriveSendStep_t step)
{
    switch (step) {
    case vdx::DriveSendStep_t::kIndex: return 5716;
    case vdx::DriveSendStep_t::kImage: return 5717;
    default: return 5748;
    }
}

std::uint32_t CardThreadProc(dio::ThreadParams_t* params)
{
    const std::shared_ptr<CardWork_t> work = params->GetUserDataAs<CardWork_t>();
    return xfr::RunTransferWorker(
        params, [&](dio::UIAccessPoint_t& access) { CardTransferDlg_t::RunWork(*work, access); }, "CardThread");
}

} // namespace

CardTransferDlg_t::CardTransferDlg_t(std::shared_ptr<CardWork_t> work)
    : xfr::ProgressDlg_t(nullptr, 0, false),
      work_(std::move(work))
{
}

CardTransferDlg_t::~CardTransferDlg_t() { thread_.reset(); }

bool CardTransferDlg_t::OnInitDialog()
{
    const bool result = xfr::ProgressDlg_t::OnInitDialog();
    SetTitle("Moravel");
    SetItemText(xfr::kProgressText1, CountText(20503, 20138, work_->maps.maps.size()) + " " + work_->card);
    SetItemText(xfr::kProgressText2, "");
    SetItemText(xfr::kProgressText3, Text(5714));
    SetPos(0);
    thread_ = xfr::StartWorker(*this, &CardThreadProc, work_);
    return result;
}

void CardTransferDlg_t::SetPos(std::int32_t position)
{
    xfr::ProgressDlg_t::SetPos(position);
    if (work_->followBar) work_->followBar(position);
}

void CardTransferDlg_t::StopWorker() { thread_.reset(); }

void CardTransferDlg_t::RunWork(CardWork_t& work, dio::UIAccessPoint_t& access)
{
    dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
    xfr::ProxyProgressDlg_t progress(progressRef);
    // Each step shows its text; the bar and the line under it move in whole per cent, at most
    // every 50 ms (each move waits for the dialog), with the time the step has left.
    using Clock_t = std::chrono::steady_clock;
    Clock_t::time_point sent{}, stepStart = Clock_t::now();
    std::int32_t shown = -1;
    std::mutex reporting;  // the index builder reports from its own threads too
    const auto step = [&](vdx::DriveSendStep_t s) {
        std::lock_guard<std::mutex> hold(reporting);
        stepStart = Clock_t::now();
        shown = -1;
        progress.SetItemText(xfr::kProgressText3, Text(CardStepText(s)));
        progress.SetItemText(xfr::kProgressText2, Text(5728, {"0"}));
        progress.SetPos(0);
    };
    const auto report = [&](std::uint64_t done, std::uint64_t total) {
        if (access.IsTerminated()) return false;
        std::lock_guard<std::mutex> hold(reporting);
        const auto percent = static_cast<std::int32_t>(total ? done * 100 / total : 100);
        const Clock_t::time_point now = Clock_t::now();
        if (percent != shown && (now - sent >= std::chrono::milliseconds(50) || percent == 100)) {
            progress.SetPos(percent);
            const auto elapsed = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - stepStart).count());
            const std::string line = percent <= 0 ? Text(5728, {std::to_string(percent)})
                                                  : Text(5729, {std::to_string(percent),
                                                                CardTimeLeft(elapsed * static_cast<std::uint64_t>(100 - std::min(percent, 100)) /
                                                                             static_cast<std::uint64_t>(percent))});
            progress.SetItemText(xfr::kProgressText2, line);
            shown = percent;
            sent = now;
        }
        return true;
    };
    dio::RemoteReference_t boxRef(dio::kMessageBoxInterface, access);
    tui::ProxyMessageBox_t box(boxRef);
    std::string failure;
    try {
        const CardSent_t result = vdx::SendMapsToDrive(work.maps, work.card, access.GetTerminateEvent(), &box, report, step);
        {
            std::lock_guard<std::mutex> hold(work.mutex);
            work.result = result;
        }
        progress.SetItemText(xfr::kProgressText1, CountText(20502, 20137, result.maps, {win::FormatByteCount(result.bytes)}));
        progress.SetItemText(xfr::kProgressText2, result.image);
        progress.SetItemText(xfr::kProgressText3, "");
        progress.SetPos(100);
        progress.Finished();
        progress.HideProgress();
        return;
    } catch (const glo::Terminate_t&) {
        throw;  // the user's cancel
    } catch (const dsk::DiskFull_t&) {
        failure = Text(5747, {win::GetTempFolder()});  // the image is built in the staging folder
    } catch (const vdx::DriveFull_t& full) {
        failure = vdx::FormatSpaceShortage(vdx::ClampToUint32(full.Needed()), vdx::ClampToUint32(full.Available()));
    } catch (const std::exception& e) {
        failure = e.what();  // the card: full, gone, refusing a write; a map that cannot be read
    }
    {
        std::lock_guard<std::mutex> hold(work.mutex);
        work.failure = failure;
    }
    progress.End();
}

} // namespace app
