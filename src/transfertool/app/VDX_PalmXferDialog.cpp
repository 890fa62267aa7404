/*
 * Shows a Palm send in a progress dialog while a worker thread does it. OnInitDialog fills in the
 * first texts and starts the worker, which enters RunWork and drives the dialog through a remote
 * reference. RunPalmSend reports through two callbacks that share the step's start time and the
 * last percentage under one lock. The outcome is left in the shared PalmWork_t, where the dialog's
 * owner reads it after the dialog has closed.
 */
#include "VDX_PalmXferDialog.h"

#include "APP_Text.h"
#include "vdx/VDX_CardImage.h"
#include "win/WIN_Environment.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace vdx {

namespace {

std::uint32_t PalmThreadProc(dio::ThreadParams_t* params)
{
    // The worker's own share keeps the record alive for the whole run, whatever happens to the
    // dialog.
    const std::shared_ptr<PalmWork_t> work = params->GetUserDataAs<PalmWork_t>();
    return xfr::RunTransferWorker(
        params, [&](dio::UIAccessPoint_t& access) { PalmXferDialog_t::RunWork(*work, access); }, "PalmThread");
}

} // namespace

PalmXferDialog_t::PalmXferDialog_t(std::shared_ptr<PalmWork_t> work)
    : xfr::ProgressDlg_t(nullptr, 0, false),
      work_(std::move(work))
{
}

PalmXferDialog_t::~PalmXferDialog_t() { thread_.reset(); }

bool PalmXferDialog_t::OnInitDialog()
{
    const bool result = xfr::ProgressDlg_t::OnInitDialog();
    SetTitle(app::Text(5731));
    SetItemText(xfr::kProgressText1, app::Text(20140));
    SetItemText(xfr::kProgressText2, work_->user);
    SetPos(0);
    // Started last, so that the initial texts and position cannot overwrite what the worker
    // reports.
    thread_ = xfr::StartWorker(*this, &PalmThreadProc, work_);
    return result;
}

void PalmXferDialog_t::StopWorker() { thread_.reset(); }

void PalmXferDialog_t::RunWork(PalmWork_t& work, dio::UIAccessPoint_t& access)
{
    dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
    xfr::ProxyProgressDlg_t progress(progressRef);
    progress.SetTitle(app::Text(5781, {app::Text(5795)}));
    // Each step shows its text; the bar and the line under it follow the step in whole per cent
    // (at most every 50 ms, each move waits for the dialog), with the time the step has left.
    using Clock_t = std::chrono::steady_clock;
    std::mutex reporting;  // the index builder reports from its own threads too
    Clock_t::time_point stepStart = Clock_t::now(), sent{};
    // No percentage equals -1, so the first report of a step is never taken for a repeat, even at
    // 0.
    std::int32_t shown = -1;
    const auto phase = [&](PalmPhase_t p) {
        static const std::uint32_t kTexts[] = {20140, 20141, 20142, 20143};
        // Also guards the table: only phases before kPalmDone may be used as an index into it.
        if (p >= kPalmDone) return;
        std::lock_guard<std::mutex> hold(reporting);
        stepStart = Clock_t::now();
        shown = -1;
        progress.SetItemText(xfr::kProgressText1, app::Text(kTexts[p]));
        progress.SetItemText(xfr::kProgressText3, app::Text(5728, {"0"}));
        progress.SetPos(0);
    };
    const auto step = [&](std::uint32_t done, std::uint32_t total) {
        std::lock_guard<std::mutex> hold(reporting);
        // Multiplied in 64 bits, since 50000000 * 100 would overflow 32. A total of zero counts as
        // finished.
        const auto percent = static_cast<std::int32_t>(total ? std::uint64_t(done) * 100 / total : 100);
        const Clock_t::time_point now = Clock_t::now();
        // 100 is exempt from the 50 ms limit because no later report may follow to complete the
        // bar.
        if (percent == shown || (now - sent < std::chrono::milliseconds(50) && percent != 100)) return;
        shown = percent;
        sent = now;
        progress.SetPos(percent);
        const auto elapsed = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - stepStart).count());
        // Assumes the step goes on at its average speed: 30000 ms at 25 per cent leaves 30000 * 75
        // / 25 = 90000 ms, shown as 1:30. At 0 there is nothing to divide by, and the text without
        // a time is used.
        const std::uint64_t left = percent > 0 ? elapsed * static_cast<std::uint64_t>(100 - percent) / static_cast<std::uint64_t>(percent) : 0;
        char clock[32];
        std::snprintf(clock, sizeof clock, "%u:%02u", unsigned(left / 60000), unsigned(left / 1000 % 60));
        progress.SetItemText(xfr::kProgressText3, percent > 0 ? app::Text(5729, {std::to_string(percent), clock})
                                                              : app::Text(5728, {std::to_string(percent)}));
    };
    RunPalmSend(work, phase, [&] { return access.IsTerminated(); }, &vdx::FreeSpace, &access.GetTerminateEvent(), step);
    bool done = false;
    std::size_t maps = 0;
    std::uint64_t bytes = 0;
    {
        // The results are copied out so that the lock is not held during the calls below, which
        // wait for the dialog.
        std::lock_guard<std::mutex> hold(work.mutex);
        done = work.done;
        maps = work.maps;
        bytes = work.bytes;
    }
    // A send that was not completed just ends the dialog; no result is shown here.
    if (!done) {
        progress.End();
        return;
    }
    progress.SetItemText(xfr::kProgressText1, app::CountText(20504, 20144, maps, {win::FormatByteCount(bytes)}));
    progress.SetItemText(xfr::kProgressText2, work.location);
    progress.SetItemText(xfr::kProgressText3, "");
    progress.SetPos(100);
    progress.Finished();
    progress.HideProgress();
}

} // namespace vdx
