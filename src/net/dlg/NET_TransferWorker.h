#ifndef NET_TRANSFERWORKER_H
#define NET_TRANSFERWORKER_H
// NET_TransferWorker.h - what the transfer dialogs' threads share: the phased progress, the
// companion thread that shows it, and the worker's run beside that companion.

#include "dio/DIO_Thread.h"
#include "net/dlg/NET_TextHttpXferDlg.h"
#include "thr/THR_Progress.h"
#include "tui/TUI_MessageBox.h"
#include "tui/TUI_ProgressDlgIntf.h"

#include <functional>
#include <memory>

namespace net::detail {

using Progress_t = thr::PhasedProgress_t<Phase_t>;

// The body of a companion: the dialog's proxy, the progress (the thread's user data) and the
// thread's access point; it runs inside the worker threads' ladder.
using CompanionBody_t = std::function<void(tui::ProxyProgressDlg_t& dialog, Progress_t& progress, dio::UIAccessPoint_t& access)>;
std::uint32_t RunCompanion(dio::ThreadParams_t* params, const CompanionBody_t& body, const char* workerFile);

// The body of a worker: the dialog's and the message box's proxies, a new progress in the start
// phase and the thread's access point; it runs inside the worker threads' ladder.
using WorkerBody_t = std::function<void(tui::ProxyProgressDlg_t& dialog, tui::ProxyMessageBox_t& box,
                                        const std::shared_ptr<Progress_t>& progress, dio::UIAccessPoint_t& access)>;
std::uint32_t RunTransferWorker(dio::ThreadParams_t* params, const WorkerBody_t& body, const char* workerFile);

// Runs work beside a companion thread (entry) that shows the progress: a failure of work leaves
// only after the companion has ended; after work the phase becomes the finished one and the
// companion is waited for (it shows the end and the done state).
void WithCompanion(pal::gui::WindowId_t dialog, dio::ThreadProc_t entry, const std::shared_ptr<Progress_t>& progress,
                   dio::UIAccessPoint_t& access, const std::function<void()>& work);

// Waits until the worker thread has ended, serving the window's events meanwhile: the worker
// may be waiting for a call into this thread (the proxy prompt) while it is told to stop.
void StopWorkerServingEvents(dio::Thread_t& thread);

} // namespace net::detail

#endif
