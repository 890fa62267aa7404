// NET_TextHttpXferDlg.cpp - the text exchange behind its progress dialog.
#include "net/dlg/NET_TextHttpXferDlg.h"

#include "dio/DIO_Thread.h"
#include "net/dlg/NET_TransferWorker.h"
#include "thr/THR_Progress.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_MessageBox.h"
#include "tui/TUI_WorkerLadder.h"
#include "win/WIN_Resource.h"

#include <map>

namespace net {

// Sends one text request on a worker thread behind a modal dialog and hands the reply to the
// caller. OnInitDialog starts the worker; Exchange sends the request, checks the status and
// collects the lines into the job's result, while a companion thread shows the phases. SetDone
// then copies the result into the caller's variable. StopWorker cancels the request and waits for
// the worker before the dialog goes away.
std::string PhaseText(Phase_t phase)
{
    switch (phase) {
    case Phase_t::kStart: return win::LoadResourceString(7706, __FILE__, __LINE__).GetText();
    case Phase_t::kRequest: return win::LoadResourceString(7707, __FILE__, __LINE__).GetText();
    case Phase_t::kReceiving: return win::LoadResourceString(7708, __FILE__, __LINE__).GetText();
    default: glo::Assert(false, "NET_TextHttpProgThrd", 312);
    }
    return {};
}

// The fields that describe the request are filled in before the thread starts and need no lock;
// lock guards result, which the worker writes and the dialog reads. The result stays empty until a
// reply has been read to its end.
struct TextHttpXferDlg_t::Job_t {
    bool secure = true;
    Verb_t verb = kPost;
    std::string objectPath, body;
    std::shared_ptr<TextHttpFile_t> request;
    pal::gui::WindowId_t dialog = 0;
    std::mutex lock;
    std::optional<std::string> result;  // the reply of the exchange
};

namespace {

using detail::Progress_t;

// Shows the phases until the last one; then the final texts and the done state.
std::uint32_t CompanionEntry(dio::ThreadParams_t* params)
{
    return detail::RunCompanion(
        params,
        [](tui::ProxyProgressDlg_t& dialog, Progress_t& progress, dio::UIAccessPoint_t& access) {
            for (;;) {
                if (progress.GetPhase() == Phase_t::kFinished) {
                    dialog.SetItemText(tui::kProgressText2, "");
                    dialog.SetTitle("");
                    dialog.SetItemText(tui::kProgressText3, win::LoadResourceString(7711, __FILE__, __LINE__).GetText());
                    dialog.SetItemText(tui::kProgressText1, "");
                    dialog.SetDone();
                    dialog.HideBar();
                    return;
                }
                if (access.IsTerminated()) return;
                if (progress.GetChangeEvent().Wait(100)) {
                    // Read again after the wait, since PhaseText has no text for kFinished and
                    // would assert.
                    const Phase_t phase = progress.GetPhase();
                    if (phase != Phase_t::kFinished) dialog.SetItemText(tui::kProgressText3, PhaseText(phase));
                }
            }
        },
        "NET_TextHttpProgThrd");
}

void Exchange(TextHttpXferDlg_t::Job_t& job, Progress_t& progress, dio::UIAccessPoint_t& access)
{
    progress.SetPhase(Phase_t::kRequest, 0);
    if (access.IsTerminated()) throw glo::Terminate_t("NET_TextHttpXferThrd", 380);
    // Send gets no stop flag here, so a running request is interrupted through Cancel, and the
    // tests before and after it catch a stop that falls outside the transfer.
    job.request->Send(job.secure, job.verb, job.objectPath, job.body);
    if (access.IsTerminated()) throw glo::Terminate_t("NET_TextHttpXferThrd", 380);
    const std::int32_t status = job.request->QueryInfoStatusCode();
    if (status != 200) throw HttpCommError_t("NET_TextHttpXferThrd", 432, job.objectPath, status);
    progress.SetPhase(Phase_t::kReceiving, 0);
    std::string reply;
    while (!job.request->AtEnd()) {
        if (access.IsTerminated()) throw glo::Terminate_t("NET_TextHttpXferThrd", 380);
        // Each line end becomes a single "\n", and the last line gets one even if it had none:
        // "a\r\nb" is returned as "a\nb\n". An empty reply gives an empty string, which still
        // counts as a result.
        reply += job.request->ReadLine("NET_TextHttpXferThrd", 443) + "\n";
    }
    const std::lock_guard<std::mutex> hold(job.lock);
    job.result = std::move(reply);
}

std::uint32_t WorkerEntry(dio::ThreadParams_t* params)
{
    const std::shared_ptr<TextHttpXferDlg_t::Job_t> job = params->GetUserDataAs<TextHttpXferDlg_t::Job_t>();
    return detail::RunTransferWorker(
        params,
        [&job](tui::ProxyProgressDlg_t& dialog, tui::ProxyMessageBox_t& box, const std::shared_ptr<Progress_t>& progress,
               dio::UIAccessPoint_t& access) {
            try {
                detail::WithCompanion(job->dialog, &CompanionEntry, progress, access, [&] { Exchange(*job, *progress, access); });
                if (access.IsTerminated()) return;
                // SetDone comes before End so that the reply has been handed over by the time the
                // modal loop returns to the caller.
                dialog.SetDone();
                dialog.End();
            } catch (const HttpProxyFail_t&) {
                dialog.End();
            } catch (const HttpException_t&) {
                // StopWorker cancels the request before it turns to the thread, so the cancelled
                // transfer can fail while IsTerminated is still false; testing both keeps an error
                // message from following the user's own cancel.
                if (job->request->IsCancelled() || access.IsTerminated()) return;
                dialog.StopIndefinite();
                box.Show(win::LoadResourceString(7709, __FILE__, __LINE__).GetText(), 0, 0);
                dialog.End();
            } catch (const glo::Terminate_t&) {
                // If the thread itself was not told to stop, the dialog is still waiting and has
                // to be ended here.
                if (!access.IsTerminated()) dialog.End();
            }
        },
        "NET_TextHttpXferThrd");
}

} // namespace

// The reply is kept by reference and the request refers to the connection, so the caller must keep
// both alive as long as the dialog and its worker.
TextHttpXferDlg_t::TextHttpXferDlg_t(bool secure, Connection_t& connection, Verb_t verb, std::optional<std::string>& reply,
                                     const std::string& objectPath, std::unique_ptr<err::FatalDialogIntf_t> reporter,
                                     const std::string& body)
    : tui::ProgressDlg_t(nullptr, 0, tui::kBarIndefinite, tui::kProgressTemplate, std::move(reporter)),
      job_(std::make_shared<Job_t>()),
      reply_(reply)
{
    job_->secure = secure;
    job_->verb = verb;
    job_->objectPath = objectPath;
    job_->body = body;
    job_->request = std::make_shared<TextHttpFile_t>(connection);
}

TextHttpXferDlg_t::~TextHttpXferDlg_t()
{
    try {
        StopWorker();
    } catch (...) {
    }
}

bool TextHttpXferDlg_t::OnInitDialog()
{
    const bool result = tui::ProgressDlg_t::OnInitDialog();
    SetTitle(win::LoadResourceString(7712, __FILE__, __LINE__).GetText());
    glo::Assert(job_->verb >= kPost && job_->verb <= kUnlink, "NET_TextHttpXferThrd", 62);
    // Set before the thread exists, because the worker passes it on to the companion without
    // taking the lock.
    job_->dialog = Id();
    thread_ = std::make_unique<dio::Thread_t>(&WorkerEntry, tui::MakeChannelPost(Id()), job_, false);
    return result;
}

void TextHttpXferDlg_t::SetDone()
{
    tui::ProgressDlg_t::SetDone();
    const std::lock_guard<std::mutex> hold(job_->lock);
    // Copied and not moved, since the companion and the worker both ask for the done state and a
    // second call must find the same result.
    reply_ = job_->result;
}

void TextHttpXferDlg_t::StopWorker()
{
    // Makes a repeated call, such as the one from the destructor, do nothing.
    if (!thread_) return;
    // The request is cancelled first: a send or read in progress ends at once. The worker is
    // then waited for, so that it never reaches a dialog that is gone.
    job_->request->Cancel();
    detail::StopWorkerServingEvents(*thread_);
    thread_.reset();
}

// Blocks until the dialog closes. None means that it ended without OK; an empty string is a reply
// without content.
std::optional<std::string> PostText(Connection_t& connection, const std::string& objectPath, const std::string& body)
{
    std::optional<std::string> reply;
    TextHttpXferDlg_t dialog(true, connection, kPost, reply, objectPath, std::make_unique<err::FatalDialog_t>(), body);
    if (dialog.DoModal() != pal::gui::kIdOk) return std::nullopt;
    return reply;
}

} // namespace net
