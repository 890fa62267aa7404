/*
 * Runs an address or intersection search on a worker thread while a modal progress dialog waits
 * for it. Run shows the dialog, and its initialisation hands the kind and the shared work record
 * to the thread; the worker picks the engine by kind, reports through the dialog's proxy and ends
 * the dialog once the search ran through. The worker writes into the same record the caller reads,
 * so Run waits for the thread before it touches the results.
 */
#include "fnd/dlg/FND_NameProgressDialog.h"

#include "dio/DIO_Proxy.h"
#include "err/ERR_FatalDialog.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_ProgressDlgIntf.h"
#include "tui/TUI_WorkerLadder.h"
#include "win/WIN_Resource.h"

#include <chrono>
#include <thread>

namespace fnd {

namespace {

constexpr std::uint32_t kFindTitle = 7218;
constexpr std::uint32_t kAddressText = 7220;
constexpr std::uint32_t kIntersectionText = 7221;

// Handed to the thread as shared user data, so the job and its work record last as long as the
// worker holds them.
struct Job_t {
    NameProgressDialog_t::Kind_t kind;
    std::shared_ptr<NameSearchWork_t> work;
};

// The worker's side of the dialog: the terminate event as the cancel, the bar through the
// dialog's proxy (only when it moved).
class ProxyControl_t : public NameSearchControl_t {
public:
    ProxyControl_t(dio::UIAccessPoint_t& access, tui::ProgressDlgIntf_t& progress) : access_(access), progress_(progress) {}
    bool Cancelled() override { return access_.IsTerminated(); }
    void SetPos(std::int32_t percent) override
    {
        // Starting from -1 lets a first report of 0 through; reports of 0, 0, 1 then reach the
        // dialog as 0 and 1.
        if (percent == last_) return;
        last_ = percent;
        progress_.SetPos(percent);
    }

private:
    dio::UIAccessPoint_t& access_;
    tui::ProgressDlgIntf_t& progress_;
    std::int32_t last_ = -1;
};

std::uint32_t NameSearchThreadProc(dio::ThreadParams_t* params)
{
    const std::shared_ptr<Job_t> job = params->GetUserDataAs<Job_t>();
    return tui::RunProgressWorker(
        params,
        [&job](dio::UIAccessPoint_t& access) {
            dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
            tui::ProxyProgressDlg_t progress(progressRef);
            ProxyControl_t control(access, progress);
            if (job->kind == NameProgressDialog_t::Kind_t::kAddress) RunAddressSearch(*job->work, control);
            else RunIntersectionSearch(*job->work, control);
            // A cancelled search leaves without marking the bar done or ending the dialog from
            // here.
            if (access.IsTerminated()) return;
            progress.SetDone();
            progress.End();
        },
        "FND_NameSearchThread");
}

} // namespace

NameProgressDialog_t::NameProgressDialog_t(pal::gui::Window_t* parent, Kind_t kind, std::shared_ptr<NameSearchWork_t> work,
                                           std::uint32_t delayMs)
    : tui::ProgressDlg_t(parent, delayMs, tui::kBarDeterminate, tui::kProgressTemplate,
                         std::make_unique<err::FatalDialog_t>()),
      kind_(kind),
      work_(std::move(work))
{
}

NameProgressDialog_t::~NameProgressDialog_t()
{
    try {
        StopWorker();
    } catch (...) {
        // The destructor reports nothing.
    }
}

bool NameProgressDialog_t::OnInitDialog()
{
    const bool result = tui::ProgressDlg_t::OnInitDialog();
    SetTitle(win::LoadResourceString(kFindTitle, __FILE__, __LINE__).GetText());
    SetItemText(tui::kProgressText3,
                win::LoadResourceString(kind_ == Kind_t::kAddress ? kAddressText : kIntersectionText, __FILE__, __LINE__)
                    .GetText());
    auto job = std::make_shared<Job_t>(Job_t{kind_, work_});
    thread_ = std::make_unique<dio::Thread_t>(&NameSearchThreadProc, tui::MakeChannelPost(Id()), job, false);
    return result;
}

void WaitForWorker(std::unique_ptr<dio::Thread_t>& thread)
{
    // Makes a second call harmless: Run stops the worker and the destructor then finds no thread.
    if (!thread) return;
    while (!thread->Stop(1000)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    thread.reset();
}

void NameProgressDialog_t::StopWorker()
{
    WaitForWorker(thread_);
}

bool NameProgressDialog_t::Run(pal::gui::Window_t* parent, Kind_t kind, const std::shared_ptr<NameSearchWork_t>& work)
{
    NameProgressDialog_t dialog(parent, kind, work);
    const bool ok = dialog.DoModal() == pal::gui::kIdOk;
    // Must come before the clear below, as a worker still running could be adding to the same
    // results.
    dialog.StopWorker();
    if (!ok) work->results.clear();
    return ok;
}

} // namespace fnd
