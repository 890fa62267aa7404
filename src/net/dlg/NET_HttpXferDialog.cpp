// NET_HttpXferDialog.cpp - downloads behind their progress dialog.
#include "net/dlg/NET_HttpXferDialog.h"

#include "dio/DIO_Thread.h"
#include "net/dlg/NET_TextHttpXferDlg.h"
#include "net/dlg/NET_TransferWorker.h"
#include "thr/THR_Progress.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_MessageBox.h"
#include "tui/TUI_WorkerLadder.h"
#include "win/WIN_Resource.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace net {

// Downloads files on a worker thread while a modal dialog shows how far the work has come, and
// puts the remaining time into words. OnInitDialog starts the worker, which runs the downloader
// held in the shared Job_t and reports phases and KiB into a Progress_t. A companion thread reads
// that object and updates the dialog through a proxy. StopWorker has to run before the dialog is
// gone, so the destructor calls it too.
std::string RemainingTimeText(std::uint32_t remaining)
{
    const std::uint32_t s = (remaining / 1000) % 3600;
    std::uint32_t minutes = s / 60;
    const std::uint32_t seconds = s % 60;
    std::uint32_t hours = remaining / 3600000;
    if (minutes > 0) {
        // A begun minute counts as a whole one: 90000 ms is 1 minute 30 seconds and shows as 2.
        // From 59 minutes on this would give 60, so the hour is raised instead: 3599000 ms shows
        // as 1 hour 0 minutes.
        if (minutes > 58) {
            ++hours;
            minutes = 0;
        } else {
            ++minutes;
        }
    }
    if (hours > 0)
        return win::LoadResourceString(10400, __FILE__, __LINE__).Format({std::to_string(hours), std::to_string(minutes)}, __FILE__, __LINE__);
    if (minutes > 0) return win::LoadResourceString(10401, __FILE__, __LINE__).Format(std::to_string(minutes), __FILE__, __LINE__);
    return win::LoadResourceString(10402, __FILE__, __LINE__).Format(std::to_string(seconds), __FILE__, __LINE__);
}

std::string RemainingTimeText(double elapsedMs, double percent)
{
    // The time so far is scaled up to the whole work and then taken off again: 30000 ms at 25
    // percent makes 120000 in total, so 90000 remain. The clamp keeps the result within 32 bits,
    // since converting a larger or negative double would be undefined.
    const double remaining = elapsedMs / (percent * 0.01) - elapsedMs;
    return RemainingTimeText(static_cast<std::uint32_t>(std::max(0.0, std::min(remaining, 4294967295.0))));
}

using detail::Progress_t;

// Held by shared_ptr from both the dialog and the worker, so the downloader and the list last
// until the later of the two lets go.
struct HttpXferDialog_t::Job_t {
    Job_t(const Connection_t& settings, std::vector<XferFile_t> files, std::string folder) : downloader(settings, std::move(files), folder), folder(folder) {}
    Downloader_t downloader;
    std::string folder;
    std::shared_ptr<SmartTempFileList_t> list;
    pal::gui::WindowId_t dialog = 0;
};

namespace {

// The percentage, and the remaining time from the seventh rise above 0 on.
void ShowPercent(tui::ProxyProgressDlg_t& dialog, Progress_t& progress, std::uint32_t& rises)
{
    const double percent = progress.GetPercent();
    const auto n = static_cast<std::int32_t>(std::lround(percent));
    dialog.SetPos(n);
    std::string text;
    // What is counted is calls that find a rounded percentage above 0, whether or not it has
    // grown. The first six raise rises from 0 to 6 and show the percentage alone; the seventh adds
    // the time. Here percent is at least 0.5, so the estimate never divides by zero.
    if (n <= 0) {
        rises = 0;
        text = win::LoadResourceString(5887, __FILE__, __LINE__).Format(std::to_string(n), __FILE__, __LINE__);
    } else if (rises > 5) {
        text = win::LoadResourceString(5888, __FILE__, __LINE__)
                   .Format({std::to_string(n), RemainingTimeText(progress.GetElapsedMilliseconds(), percent)}, __FILE__, __LINE__);
    } else {
        ++rises;
        text = win::LoadResourceString(5887, __FILE__, __LINE__).Format(std::to_string(n), __FILE__, __LINE__);
    }
    dialog.SetItemText(tui::kProgressText1, text);
}

std::uint32_t DownloadCompanionEntry(dio::ThreadParams_t* params)
{
    return detail::RunCompanion(
        params,
        [](tui::ProxyProgressDlg_t& dialog, Progress_t& progress, dio::UIAccessPoint_t& access) {
            std::uint32_t rises = 0;
            for (;;) {
                if (progress.GetPhase() == Phase_t::kFinished) {
                    dialog.SetItemText(tui::kProgressText2, "");
                    dialog.SetTitle(win::LoadResourceString(7703, __FILE__, __LINE__).GetText());
                    dialog.SetItemText(tui::kProgressText3, win::LoadResourceString(7704, __FILE__, __LINE__).GetText());
                    dialog.SetItemText(tui::kProgressText1, "");
                    dialog.HideBar();
                    dialog.SetDone();
                    return;
                }
                if (access.IsTerminated()) return;
                // Woken by a phase change, else four times a second for the percentage.
                if (progress.GetChangeEvent().Wait(250)) {
                    // The phase is read again after the wait because it may have become kFinished
                    // meanwhile; PhaseText asserts on that value, and the next turn of the loop
                    // handles it.
                    const Phase_t phase = progress.GetPhase();
                    if (phase != Phase_t::kFinished) dialog.SetItemText(tui::kProgressText3, PhaseText(phase));
                }
                if (progress.GetPhase() != Phase_t::kFinished) ShowPercent(dialog, progress, rises);
            }
        },
        "NET_HttpProgThrd");
}

std::uint32_t DownloadWorkerEntry(dio::ThreadParams_t* params)
{
    const std::shared_ptr<HttpXferDialog_t::Job_t> job = params->GetUserDataAs<HttpXferDialog_t::Job_t>();
    return detail::RunTransferWorker(
        params,
        [&job](tui::ProxyProgressDlg_t& dialog, tui::ProxyMessageBox_t& box, const std::shared_ptr<Progress_t>& progress,
               dio::UIAccessPoint_t& access) {
            try {
                detail::WithCompanion(job->dialog, &DownloadCompanionEntry, progress, access, [&] {
                    progress->SetPhase(Phase_t::kRequest, 0);
                    const std::uint64_t total = job->downloader.GetTotalKiB();
                    // Progress_t takes 32-bit amounts, so total and done are both capped at the
                    // same value and not allowed to wrap round to a small number.
                    progress->SetPhase(Phase_t::kReceiving, static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu)));
                    job->downloader.Run(*job->list, [&](const DownloadProgress_t& done) {
                        progress->SetDone(static_cast<std::uint32_t>(std::min<std::uint64_t>(done.doneKiB, 0xFFFFFFFFu)));
                    });
                });
            } catch (const NotEnoughSpace_t& e) {
                box.Show(win::LoadResourceString(7710, __FILE__, __LINE__).Format(e.GetFolder(), __FILE__, __LINE__), 0x30, 0);
                dialog.End();
            } catch (const HttpProxyFail_t&) {
                // A proxy failure closes the dialog without a message box.
                dialog.End();
            } catch (const HttpException_t&) {
                // Once the thread has been told to stop, the failure is a result of that: no
                // message is shown and the dialog is left alone.
                if (access.IsTerminated()) return;
                box.Show(win::LoadResourceString(7709, __FILE__, __LINE__).GetText(), 0, 0);
                dialog.End();
            } catch (const glo::Terminate_t&) {
            }
        },
        "NET_HttpXferThrd");
}

} // namespace

HttpXferDialog_t::HttpXferDialog_t(const Connection_t& settings, std::vector<XferFile_t> files, std::string folder,
                                   std::shared_ptr<SmartTempFileList_t> list, bool closeAtEnd)
    : tui::ProgressDlg_t(nullptr, 0, tui::kBarDeterminate, tui::kProgressTemplate, std::make_unique<err::FatalDialog_t>()),
      job_(std::make_shared<Job_t>(settings, std::move(files), std::move(folder))),
      closeAtEnd_(closeAtEnd)
{
    job_->list = std::move(list);
}

HttpXferDialog_t::~HttpXferDialog_t()
{
    // An exception leaving a destructor would end the program, so whatever the stop throws is
    // dropped here.
    try {
        StopWorker();
    } catch (...) {
    }
}

bool HttpXferDialog_t::OnInitDialog()
{
    const bool result = tui::ProgressDlg_t::OnInitDialog();
    SetTitle(win::LoadResourceString(7708, __FILE__, __LINE__).GetText());
    // The worker reads this id without a lock to start its companion, so it must be set before the
    // thread is created.
    job_->dialog = Id();
    thread_ = std::make_unique<dio::Thread_t>(&DownloadWorkerEntry, tui::MakeChannelPost(Id()), job_, false);
    return result;
}

void HttpXferDialog_t::SetDone()
{
    // With closeAtEnd_ the dialog ends with OK at once; otherwise the base class shows the done
    // state.
    if (closeAtEnd_) {
        EndDialog(pal::gui::kIdOk);
        return;
    }
    tui::ProgressDlg_t::SetDone();
}

void HttpXferDialog_t::StopWorker()
{
    // No thread means that it was never started or is already stopped, which makes a second call,
    // such as the destructor's, harmless.
    if (!thread_) return;
    // The transfer is cancelled and the worker waited for: it never writes into the list or
    // reaches the dialog after this.
    job_->downloader.Cancel();
    detail::StopWorkerServingEvents(*thread_);
    thread_.reset();
}

} // namespace net
