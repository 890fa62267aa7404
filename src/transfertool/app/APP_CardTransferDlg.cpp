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
#include "win/WIN_Environment.h"

#include <chrono>
#include <stdexcept>

namespace app {

namespace {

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
    SetItemText(xfr::kProgressText1, CountText(20503, 20138, work_->maps.maps.size()));
    SetItemText(xfr::kProgressText2, work_->card);
    SetPos(0);
    thread_ = xfr::StartWorker(*this, &CardThreadProc, work_);
    return result;
}

void CardTransferDlg_t::StopWorker() { thread_.reset(); }

void CardTransferDlg_t::RunWork(CardWork_t& work, dio::UIAccessPoint_t& access)
{
    dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
    xfr::ProxyProgressDlg_t progress(progressRef);
    // The bar moves in whole per cent, at most every 50 ms: each move waits for the dialog.
    using Clock_t = std::chrono::steady_clock;
    Clock_t::time_point sent{};
    std::int32_t shown = -1;
    const auto report = [&](std::uint64_t done, std::uint64_t total) {
        if (access.IsTerminated()) return false;
        const auto percent = static_cast<std::int32_t>(total ? done * 100 / total : 100);
        const Clock_t::time_point now = Clock_t::now();
        if (percent != shown && (now - sent >= std::chrono::milliseconds(50) || percent == 100)) {
            progress.SetPos(percent);
            shown = percent;
            sent = now;
        }
        return true;
    };
    dio::RemoteReference_t boxRef(dio::kMessageBoxInterface, access);
    tui::ProxyMessageBox_t box(boxRef);
    std::string failure;
    try {
        const CardSent_t result = vdx::SendMapsToDrive(work.maps, work.card, access.GetTerminateEvent(), &box, report);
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
        failure = Text(5747, {work.card});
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
