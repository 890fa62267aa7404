/*
 * Runs the threads behind a transfer dialog: a worker that does the exchange and a companion that
 * displays it. Each body gets proxies built on its own thread's access point, and the two threads
 * share one Progress_t, which WithCompanion hands to the companion as its user data.
 */
#include "net/dlg/NET_TransferWorker.h"

#include "pal/gui/PAL_Application.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_WorkerLadder.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace net::detail {

std::uint32_t RunCompanion(dio::ThreadParams_t* params, const CompanionBody_t& body, const char* workerFile)
{
    // This is the object WithCompanion passed when it created the thread; the shared pointer keeps
    // it alive for the whole body.
    const std::shared_ptr<Progress_t> progress = params->GetUserDataAs<Progress_t>();
    dio::UIAccessPoint_t access = params->GetAccessPoint();
    tui::WorkerLadder_t ladder(access);
    return dio::RunWorker(
        [&] {
            dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
            tui::ProxyProgressDlg_t dialog(progressRef);
            body(dialog, *progress, access);
        },
        ladder, workerFile);
}

std::uint32_t RunTransferWorker(dio::ThreadParams_t* params, const WorkerBody_t& body, const char* workerFile)
{
    return tui::RunProgressWorker(
        params,
        [&body](dio::UIAccessPoint_t& access) {
            dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
            tui::ProxyProgressDlg_t dialog(progressRef);
            dio::RemoteReference_t boxRef(dio::kMessageBoxInterface, access);
            tui::ProxyMessageBox_t box(boxRef);
            body(dialog, box, std::make_shared<Progress_t>(0, Phase_t::kStart), access);
        },
        workerFile);
}

void WithCompanion(pal::gui::WindowId_t dialog, dio::ThreadProc_t entry, const std::shared_ptr<Progress_t>& progress,
                   dio::UIAccessPoint_t& access, const std::function<void()>& work)
{
    dio::Thread_t companion(entry, tui::MakeChannelPost(dialog), progress, false);
    try {
        work();
    } catch (...) {
        // The companion is a local that the rethrow destroys, so Stop is repeated until it reports
        // success.
        while (!companion.Stop(1000)) {
        }
        throw;
    }
    progress->SetPhase(Phase_t::kFinished, 0);
    while (!companion.HasEnded() && !access.IsTerminated()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void StopWorkerServingEvents(dio::Thread_t& thread)
{
    std::atomic<bool> ended{false};
    // Stop blocks, so a helper thread makes the call while this one keeps serving events.
    std::thread stopper([&] {
        while (!thread.Stop(1000)) {
        }
        ended = true;
    });
    while (!ended) pal::gui::Application_t::ProcessEvents(5);
    // The join is required even though ended is set: destroying a joinable std::thread terminates
    // the process.
    stopper.join();
}

} // namespace net::detail
