// The progress dialog with real workers on the offscreen platform: a worker driving it to the
// end, being cancelled, failing, and making the user-interface side fail; message boxes from
// a worker; the delayed appearance; the keys; the indefinite bar.

#include "dio/DIO_Thread.h"
#include "err/ERR_FatalDialog.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Controls.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_MessageBox.h"
#include "tui/TUI_ProgressDlg.h"
#include "tui/TUI_WorkerLadder.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace pal::gui;
using namespace std::chrono_literals;

namespace {

// What the test sees of a dialog's reporter and worker; shared with both.
struct Shared_t {
    // Held by Reporter_t while it writes reports and reportedOnUiThread. The atomics below are
    // used from the worker and the test without it.
    std::mutex mutex;
    std::vector<err::ErrorInfo_t> reports;
    // Starts true and can only fall to false, so one report from another thread is enough to spoil
    // it. It is also true when nothing was reported, which is why the tests check the number of
    // reports first.
    bool reportedOnUiThread = true;
    std::atomic<int> steps{0};
    // Set when WorkerProc is left, by whatever way.
    std::atomic<bool> workerLeft{false};
    std::atomic<bool> firstPostReturned{false};
    std::atomic<int> answer{0};
};

// The reporter handed to the dialog under test. It stores what it is given instead of showing it,
// and shares ownership of the store, so a report can still be written if the test has let go of
// its own pointer.
class Reporter_t : public err::FatalDialogIntf_t {
public:
    explicit Reporter_t(std::shared_ptr<Shared_t> shared) : shared_(std::move(shared)) {}
    void Report(const err::ErrorInfo_t& info) override
    {
        std::lock_guard<std::mutex> hold(shared_->mutex);
        shared_->reports.push_back(info);
        shared_->reportedOnUiThread = shared_->reportedOnUiThread && Application_t::IsUiThread();
    }

private:
    std::shared_ptr<Shared_t> shared_;
};

using Work_t = std::function<void(dio::UIAccessPoint_t&, Shared_t&)>;

// What a worker needs, owned apart from the dialog: a copy of the work and a share of the results.
// A worker that is left running can therefore go on using both after its dialog has been
// destroyed.
struct WorkerArgs_t {
    Work_t work;
    std::shared_ptr<Shared_t> shared;
};

// Thread function of the test workers. It runs the work through tui::RunProgressWorker, which
// supplies the access point and deals with exceptions from the work.
std::uint32_t WorkerProc(dio::ThreadParams_t* params)
{
    const auto args = params->GetUserDataAs<WorkerArgs_t>();
    // The destructor sets the flag, so it is set after a normal return and after an exception. It
    // runs once RunProgressWorker is finished, so whoever sees workerLeft true knows that the
    // worker's failure handling is over as well.
    struct Leave_t {
        Shared_t& shared;
        ~Leave_t() { shared.workerLeft = true; }
    } leave{*args->shared};
    return tui::RunProgressWorker(params, [&](dio::UIAccessPoint_t& access) { args->work(access, *args->shared); },
                                  __FILE__);
}

// The real progress dialog with a recording reporter, a worker of the test's choice and a few
// observations. The worker starts in one of two ways: OnInitDialog starts it once the window
// exists, or StartEarly has started it before and OnInitDialog connects its channel. With a null
// work and no StartEarly there is no worker, and the test calls the dialog's methods itself.
class TestDlg_t : public tui::ProgressDlg_t {
public:
    // The base is initialised before the members, so the reporter copies the shared pointer before
    // the last initialiser moves it away.
    TestDlg_t(Window_t* parent, std::uint32_t delay, int mode, Work_t work, std::shared_ptr<Shared_t> shared)
        : tui::ProgressDlg_t(parent, delay, mode, tui::kProgressTemplate, std::make_unique<Reporter_t>(shared)),
          work_(std::move(work)),
          shared_(std::move(shared))
    {
    }
    // Drops the thread while the rest of the dialog still exists. After StopWorker the pointer is
    // already null and this does nothing.
    ~TestDlg_t() override { thread_.reset(); }

    void End() override
    {
        // Both values are taken before the base's End, because that call finishes the dialog.
        // seenAtEnd holds title, first text and bar position, for example "Copying maps|first
        // map|37".
        collapsedAtEnd = IsCollapsed();
        seenAtEnd = GetText() + "|" + GetDlgItem(tui::kProgressText1)->GetText() + "|" + std::to_string(GetBarPos());
        tui::ProgressDlg_t::End();
    }
    // Starts the worker before the dialog has a window: its calls wait in a late channel that
    // the dialog binds once it is up.
    void StartEarly()
    {
        // Has to happen before DoModal or CreateModeless: OnInitDialog recognises the early start
        // by this pointer being set. The thread gets its way of posting from the late channel, as
        // there is no window id yet.
        late_ = std::make_shared<tui::LateChannel_t>();
        thread_ = std::make_unique<dio::Thread_t>(&WorkerProc, late_->Post(),
                                                  std::make_shared<WorkerArgs_t>(WorkerArgs_t{work_, shared_}), false);
    }

    // The appearance with the next frame, as a dialog calls it after its base's OnInitDialog.
    void AppearWithTheNextFrame() { AppearWithNextFrame(); }

    bool collapsedAtEnd = false;
    std::string seenAtEnd;
    // Counts the calls of StopWorker. The destructor lets go of the thread without it, so
    // destruction does not add to the count.
    int stops = 0;
    // Runs from the event loop once the dialog is up and its worker started.
    std::function<void()> whenUp;

protected:
    bool OnInitDialog() override
    {
        // The base goes first, so that the window and its controls are set up before a worker's
        // calls can reach them.
        const bool result = tui::ProgressDlg_t::OnInitDialog();
        // A stuck test fails instead of hanging.
        QTimer::singleShot(8000, GetWidget(), [this] { EndDialog(-99); });
        // An early worker is only bound to the window id. Without the else, the same work would
        // run a second time in a new thread and replace the first one.
        if (late_) {
            late_->Bind(Id());
        } else if (work_) {
            thread_ = std::make_unique<dio::Thread_t>(&WorkerProc, tui::MakeChannelPost(Id()),
                                                      std::make_shared<WorkerArgs_t>(WorkerArgs_t{work_, shared_}),
                                                      false);
        }
        // Queued rather than called, so that it runs from the event loop and not inside the
        // initialisation. The widget as context drops the call if the window goes first.
        if (whenUp) QTimer::singleShot(0, GetWidget(), whenUp);
        return result;
    }
    void StopWorker() override
    {
        // Dropping the thread asks the worker to end and waits for it, but not without limit: the
        // tests below see one worker that ends in this time and one that is left running.
        ++stops;
        thread_.reset();
    }

private:
    Work_t work_;
    std::shared_ptr<Shared_t> shared_;
    std::shared_ptr<tui::LateChannel_t> late_;
    std::unique_ptr<dio::Thread_t> thread_;
};

class TuiProgressDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.Create(nullptr, Rect_t{100, 80, 700, 480}, kWsPopup | kWsVisible);
        shared = std::make_shared<Shared_t>();
    }
    // The handlers installed by the tests capture their local variables by reference, so none may
    // stay installed once a test has returned.
    void TearDown() override { SetMessageBoxHandler(nullptr); }

    Window_t parent;
    std::shared_ptr<Shared_t> shared;
};

// Each press is its own event object kept to the end of the test: the window layer tells a
// key event it has already offered from a new one by the event's address.
void PressKey(QWidget* widget, Qt::Key key)
{
    // Static, so the events stay allocated after the call and a later press cannot get the address
    // of an earlier one.
    static std::vector<std::unique_ptr<QKeyEvent>> kept;
    kept.push_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, key, Qt::NoModifier));
    QApplication::sendEvent(widget, kept.back().get());
}

// Both proxies a worker needs, built on its own access point. The references are declared first
// because the proxies are initialised from them.
struct Proxies_t {
    explicit Proxies_t(dio::UIAccessPoint_t& access)
        : progressRef(dio::kProgressDlgInterface, access), boxRef(dio::kMessageBoxInterface, access)
    {
    }
    dio::RemoteReference_t progressRef;
    dio::RemoteReference_t boxRef;
    tui::ProxyProgressDlg_t progress{progressRef};
    tui::ProxyMessageBox_t box{boxRef};
};

TEST_F(TuiProgressDlg, WorkerDrivesTheDialogToTheEnd)
{
    // The worker started by the dialog once it is up, and started before the dialog has a
    // window (its calls wait in a late channel and then arrive in their order).
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "started before the dialog" : "started by the dialog");
        // The handler is installed before the dialog exists and therefore reaches it through this
        // pointer, which is set before DoModal can let a call in.
        TestDlg_t* dialogSeen = nullptr;
        std::string seen;
        SetMessageBoxHandler([&](const MessageBoxRequest_t& request) {
            // Runs on the user-interface side while the worker waits in Show. The three calls made
            // before it must have taken effect by then, so the text collected here shows both
            // their results and their order.
            seen = request.text + "|" + dialogSeen->GetDlgItem(tui::kProgressText1)->GetText() + "|" +
                   dialogSeen->GetDlgItem(tui::kProgressText3)->GetText() + "|" +
                   std::to_string(dialogSeen->GetBarPos()) + "|" + dialogSeen->GetText();
            return kIdYes;
        });
        TestDlg_t dialog(&parent, 0, tui::kBarDeterminate,
                         [](dio::UIAccessPoint_t& access, Shared_t& s) {
                             Proxies_t p(access);
                             p.progress.SetTitle("Copying maps");
                             p.progress.SetItemText(tui::kProgressText1, "first map");
                             p.progress.SetPos(37);
                             // Waits for the handler's answer, which has to come back as kIdYes.
                             s.answer = p.box.Show("Overwrite?", kMbYesNo, 0);
                             p.progress.SetDone();
                             p.progress.End();
                         },
                         shared);
        dialogSeen = &dialog;
        if (early) dialog.StartEarly();
        EXPECT_EQ(dialog.DoModal(), kIdOk);
        // The worker never sets the third text, so it still shows the initial text from the
        // resources.
        EXPECT_EQ(seen, "Overwrite?|first map|" +
                            win::LoadResourceString(tui::kProgressInitialText, __FILE__, __LINE__).GetText() + "|37|Copying maps");
        EXPECT_EQ(dialog.seenAtEnd, "Copying maps|first map|37");
        EXPECT_EQ(shared->answer, kIdYes);
        // With a delay of 0 the dialog is on view from the start and must still be at the end.
        EXPECT_FALSE(dialog.collapsedAtEnd);
        EXPECT_TRUE(shared->reports.empty());
    }
}

TEST_F(TuiProgressDlg, ShortWorkBehindADelayNeverAppears)
{
    TestDlg_t dialog(&parent, 2000, tui::kBarDeterminate,
                     [](dio::UIAccessPoint_t& access, Shared_t&) {
                         Proxies_t p(access);
                         // Position 10 is below half, so it is not the half-done rule that keeps
                         // this dialog collapsed but the work ending before its delay has passed.
                         p.progress.SetPos(10);
                         p.progress.SetDone();
                         p.progress.End();
                     },
                     shared);
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_TRUE(dialog.collapsedAtEnd);
}

TEST_F(TuiProgressDlg, CancelStopsTheWorkerAndEndsTheDialog)
{
    TestDlg_t dialog(&parent, 0, tui::kBarDeterminate,
                     [](dio::UIAccessPoint_t& access, Shared_t& s) {
                         Proxies_t p(access);
                         for (int i = 0;; ++i) {
                             // The loop has no exit of its own: the worker leaves it by the
                             // exception that this call throws once termination is requested. The
                             // position stays within 0 to 99 however long that takes.
                             access.CheckTerminate();
                             p.progress.SetPos(i % 100);
                             ++s.steps;
                             std::this_thread::sleep_for(1ms);
                         }
                     },
                     shared);
    // The wait processes events because the worker's SetPos calls are served by this thread. If it
    // merely slept, the worker could not get through its steps.
    dialog.whenUp = [&] {
        // Once the work is under way, the user presses Cancel.
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (shared->steps < 5 && std::chrono::steady_clock::now() < until) Application_t::ProcessEvents(5);
        dynamic_cast<Button_t*>(dialog.GetDlgItem(kIdCancel))->Click();
    };
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    // Pressing Cancel stops the worker once.
    EXPECT_EQ(dialog.stops, 1);
    EXPECT_TRUE(shared->workerLeft) << "the worker ended within the stop wait";
    EXPECT_GE(shared->steps, 5);
    EXPECT_TRUE(shared->reports.empty()) << "a cancelled worker reports nothing";
}

// A plain function such as KeepWorkerReport has nowhere else to keep state, so the list is global
// and the test clears it first. It has no lock: the worker adds to it, and the test reads it after
// the worker has left.
std::vector<std::string> g_workerReports;

void KeepWorkerReport(const err::ErrorInfo_t& info)
{
    g_workerReports.push_back(info.message);
}

TEST_F(TuiProgressDlg, AnAbandonedWorkerOutlivesItsDialogSafely)
{
    g_workerReports.clear();
    // Receives the failures that cannot be reported through a dialog. The previous sink is put
    // back when the worker has finished, or its report would go there instead.
    const err::ReportSink_t previous = err::SetReportSink(&KeepWorkerReport);
    // Declared outside the dialog's block, because the worker goes on reading it after the dialog
    // has been destroyed.
    std::atomic<bool> release{false};
    {
        TestDlg_t dialog(&parent, 0, tui::kBarDeterminate,
                         [&release](dio::UIAccessPoint_t& access, Shared_t& s) {
                             Proxies_t p(access);
                             p.progress.SetPos(1);
                             // Tells the test that the first SetPos has been answered and the long
                             // step begins, so Cancel is pressed while the worker is not looking.
                             ++s.steps;
                             // A long step that does not look at the terminate event.
                             while (!release) std::this_thread::sleep_for(1ms);
                             // Together with the step counted above this makes 1 + 1000 = 1001,
                             // the number expected at the end. Reaching it shows that the worker
                             // kept on writing into the shared results without the dialog.
                             for (int i = 0; i < 1000; ++i) ++s.steps;
                             // By now there is no dialog to receive this. The call fails, and the
                             // failure ends up in the sink once and not with the dialog's
                             // reporter.
                             p.progress.SetPos(2);
                         },
                         shared);
        dialog.whenUp = [&] {
            const auto until = std::chrono::steady_clock::now() + 3s;
            while (shared->steps < 1 && std::chrono::steady_clock::now() < until) Application_t::ProcessEvents(5);
            dynamic_cast<Button_t*>(dialog.GetDlgItem(kIdCancel))->Click();
        };
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        // DoModal has returned although the worker is still in its loop: stopping gave up on it
        // instead of blocking the user interface until release is set.
        EXPECT_FALSE(shared->workerLeft) << "the worker did not stop in time and was left running";
    }
    // The dialog is gone; the worker finishes its step, writes its results into what it shares
    // and fails to reach the dialog, which it reports itself.
    release = true;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!shared->workerLeft && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    // The flag is set while WorkerProc is still returning, so the thread gets a moment more to
    // come to its end.
    std::this_thread::sleep_for(20ms);
    err::SetReportSink(previous);
    EXPECT_TRUE(shared->workerLeft);
    EXPECT_EQ(shared->steps, 1001);
    EXPECT_EQ(g_workerReports.size(), 1u);
    EXPECT_TRUE(shared->reports.empty());
}

TEST_F(TuiProgressDlg, WorkerFailureIsReportedOnTheUserInterfaceThread)
{
    TestDlg_t dialog(&parent, 0, tui::kBarDeterminate,
                     [](dio::UIAccessPoint_t& access, Shared_t&) {
                         Proxies_t p(access);
                         p.progress.SetPos(20);
                         // The message, file and line given here must arrive at the dialog's
                         // reporter unchanged, although the exception is thrown on the worker and
                         // reported on another thread.
                         throw glo::OutOfRange_t("GEO_Grid.cpp", 31, "Position off the map.");
                     },
                     shared);
    // The work failed before SetDone, so the dialog closes with kIdCancel and not with kIdOk.
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    std::lock_guard<std::mutex> hold(shared->mutex);
    // An assertion, because the lines after it read the first report and must not do so in an
    // empty list.
    ASSERT_EQ(shared->reports.size(), 1u);
    EXPECT_EQ(shared->reports[0].message, "Position off the map.");
    EXPECT_EQ(shared->reports[0].sourceFile, "GEO_Grid.cpp");
    EXPECT_EQ(shared->reports[0].line, 31u);
    EXPECT_TRUE(shared->reportedOnUiThread);
}

TEST_F(TuiProgressDlg, UserInterfaceFailureReleasesTheWorker)
{
    // Cancel is disabled, so only the worker can end this dialog.
    TestDlg_t dialog(&parent, 0, tui::kBarDeterminate,
                     [](dio::UIAccessPoint_t& access, Shared_t& s) {
                         Proxies_t p(access);
                         p.progress.DisableCancel();
                         try {
                             // The dialog has no item 4242, so the call fails on the
                             // user-interface side. The worker, waiting for its answer, is
                             // released by CallFailed_t instead of waiting on.
                             p.progress.SetItemText(4242, "no such item");
                         } catch (const dio::CallFailed_t&) {
                             ++s.steps;
                             // Passed on so that the worker ends as a failed one. The failure was
                             // already reported where it happened, so the worker's side must not
                             // add a second report.
                             throw;
                         }
                     },
                     shared);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(shared->steps, 1);
    std::lock_guard<std::mutex> hold(shared->mutex);
    ASSERT_EQ(shared->reports.size(), 1u) << "reported once, on the user-interface side";
    EXPECT_TRUE(shared->reportedOnUiThread);
}

TEST_F(TuiProgressDlg, PostedMessageBoxesReleaseTheWorkerAtOnce)
{
    std::vector<std::string> boxes;
    // While "first" is open this handler blocks the user-interface thread with plain sleeps and
    // serves no calls. The worker can still set firstPostReturned, because Post does not wait for
    // the box to be answered. With Show in its place, the worker would be held until the wait ran
    // out after three seconds.
    SetMessageBoxHandler([&](const MessageBoxRequest_t& request) {
        boxes.push_back(request.text);
        if (request.text == "first") {
            // The worker runs on while this box is still open.
            const auto until = std::chrono::steady_clock::now() + 3s;
            while (!shared->firstPostReturned && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        }
        return kIdOk;
    });
    TestDlg_t dialog(&parent, 0, tui::kBarDeterminate,
                     [](dio::UIAccessPoint_t& access, Shared_t& s) {
                         Proxies_t p(access);
                         p.box.Post("first", kMbOk, 0);
                         s.firstPostReturned = true;
                         p.box.Post("second", kMbOk, 0);
                         p.progress.SetDone();
                         // Sent after both boxes were posted. The calls keep their order, so
                         // "second" is shown before the dialog ends.
                         p.progress.End();
                     },
                     shared);
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_TRUE(shared->firstPostReturned);
    EXPECT_EQ(boxes, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TuiProgressDlg, AppearsCentredOnlyWhileLessThanHalfDone)
{
    struct Case {
        int mode;
        int position;
        bool appears;
    };
    // The limit is half of the bar: 49 still appears, 50 no longer does. An indefinite bar has no
    // share of work done, so 80 does not hold it back.
    const Case cases[] = {
        {tui::kBarDeterminate, 49, true},
        {tui::kBarDeterminate, 50, false},
        {tui::kBarIndefinite, 80, true},
    };
    for (const Case& c : cases) {
        // No worker here: the test sets the position and plays the timers itself, so it need not
        // wait for the delay of 2000.
        TestDlg_t dialog(&parent, 2000, c.mode, nullptr, shared);
        ASSERT_TRUE(dialog.CreateModeless(&parent));
        EXPECT_TRUE(dialog.IsCollapsed());
        // Read while the dialog is collapsed: this is the size it has to return to when it
        // appears.
        const Rect_t size = dialog.GetRememberedRect();
        dialog.SetPos(c.position);
        dialog.OnAppearTimer(7);
        EXPECT_TRUE(dialog.IsCollapsed()) << "another timer changes nothing";
        dialog.OnAppearTimer(tui::ProgressDlg_t::kAppearTimerId);
        EXPECT_EQ(!dialog.IsCollapsed(), c.appears) << c.position;
        if (c.appears) {
            const Rect_t p = parent.GetWindowRect();
            const Rect_t r = dialog.GetWindowRect();
            EXPECT_EQ(r.Width(), size.Width());
            EXPECT_EQ(r.Height(), size.Height());
            // The centres of both windows must agree. With a parent reaching from 100 to 700 and a
            // dialog 200 wide, the left edge is 400 - 100 = 300.
            EXPECT_EQ(r.left, (p.left + p.right) / 2 - size.Width() / 2);
            EXPECT_EQ(r.top, (p.top + p.bottom) / 2 - size.Height() / 2);
        } else {
            // A stalled operation still gets its Cancel button in the end.
            dialog.OnAppearTimer(tui::ProgressDlg_t::kLateAppearTimerId);
            // The late timer ignores the half-done rule, so the dialog at 50 that stayed collapsed
            // a moment ago now appears.
            EXPECT_FALSE(dialog.IsCollapsed());
        }
    }
    TestDlg_t atOnce(&parent, 0, tui::kBarDeterminate, nullptr, shared);
    ASSERT_TRUE(atOnce.CreateModeless(&parent));
    EXPECT_FALSE(atOnce.IsCollapsed());
}

TEST_F(TuiProgressDlg, ADialogWithoutDelayCanWaitForTheNextFrameAndThenAlwaysAppears)
{
    // Without a delay: collapsed until the frame timer, then at its template's place and size
    // even when the bar is past half (the half-done rule belongs to a delay). With a delay the
    // call changes nothing: the delay and its rule hold.
    for (const int position : {0, 50, 100}) {
        SCOPED_TRACE(position);
        TestDlg_t dialog(&parent, 0, tui::kBarDeterminate, nullptr, shared);
        ASSERT_TRUE(dialog.CreateModeless(&parent));
        // Called after creation, when a dialog without delay is already on view, so it has to
        // collapse it again.
        dialog.AppearWithTheNextFrame();
        EXPECT_TRUE(dialog.IsCollapsed());
        // The place and size from before the collapse must be remembered, since the window itself
        // is narrower for the time being.
        const Rect_t placed = dialog.GetRememberedRect();
        EXPECT_LT(dialog.GetWindowRect().Width(), placed.Width());
        dialog.AppearWithTheNextFrame();  // a second call starts no second wait
        dialog.SetPos(position);
        dialog.OnAppearTimer(tui::ProgressDlg_t::kAppearTimerId);
        EXPECT_TRUE(dialog.IsCollapsed()) << "only the frame timer ends the wait";
        // Positions 50 and 100 would keep a delayed dialog collapsed, but here all three positions
        // have to appear.
        dialog.OnAppearTimer(tui::ProgressDlg_t::kFrameTimerId);
        EXPECT_FALSE(dialog.IsCollapsed());
        const Rect_t p = parent.GetWindowRect();
        const Rect_t r = dialog.GetWindowRect();
        EXPECT_EQ(r.Width(), placed.Width());
        EXPECT_EQ(r.Height(), placed.Height());
        EXPECT_EQ(r.left, (p.left + p.right) / 2 - placed.Width() / 2);
    }
    TestDlg_t delayed(&parent, 2000, tui::kBarDeterminate, nullptr, shared);
    ASSERT_TRUE(delayed.CreateModeless(&parent));
    delayed.AppearWithTheNextFrame();
    // No wait for a frame was begun in a delayed dialog, so this timer has nothing to end.
    delayed.OnAppearTimer(tui::ProgressDlg_t::kFrameTimerId);
    EXPECT_TRUE(delayed.IsCollapsed()) << "a delayed dialog waits for its delay";
    // 60 is past half, so the delay's own timer leaves the dialog collapsed too.
    delayed.SetPos(60);
    delayed.OnAppearTimer(tui::ProgressDlg_t::kAppearTimerId);
    EXPECT_TRUE(delayed.IsCollapsed()) << "and keeps its half-done rule";
    // Without a delay and without the call, the dialog is there at once (as before).
    TestDlg_t atOnce(&parent, 0, tui::kBarDeterminate, nullptr, shared);
    ASSERT_TRUE(atOnce.CreateModeless(&parent));
    EXPECT_FALSE(atOnce.IsCollapsed());
}

TEST_F(TuiProgressDlg, KeysFollowTheCancelAndDoneStates)
{
    TestDlg_t dialog(&parent, 0, tui::kBarDeterminate, nullptr, shared);
    // Runs inside DoModal, so the last key press can end the modal loop and its result can be
    // checked below.
    dialog.whenUp = [&] {
        QWidget* widget = dialog.GetWidget();
        dialog.DisableCancel();
        PressKey(widget, Qt::Key_Escape);
        dialog.OnAppearTimer(0);
        EXPECT_TRUE(dialog.HasWindow() && dialog.GetWidget()->isVisible()) << "Esc does nothing without Cancel";
        EXPECT_FALSE(dialog.GetDlgItem(kIdCancel)->IsEnabled());
        dialog.ShowCancel();  // clears the flag without enabling the button
        EXPECT_FALSE(dialog.IsCancelUnavailable());
        EXPECT_FALSE(dialog.GetDlgItem(kIdCancel)->IsEnabled());
        // Needed after ShowCancel, which left the button disabled. From here on Enter is tried
        // with Cancel available, and it is the unfinished work that makes the key do nothing.
        dialog.EnableCancel();
        PressKey(widget, Qt::Key_Return);
        EXPECT_EQ(dialog.stops, 0) << "Enter does nothing before the work is done";
        // Turns the Cancel button into the Close button: the item keeps its id kIdCancel and gets
        // another label. Enter now closes the dialog.
        dialog.SetDone();
        EXPECT_EQ(dialog.GetDlgItem(kIdCancel)->GetText(),
                  win::LoadResourceString(tui::kProgressCloseLabel, __FILE__, __LINE__).GetText());
        PressKey(widget, Qt::Key_Return);
    };
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    // Closing after SetDone also goes through StopWorker, once, even though this dialog has no
    // worker. The earlier Enter had left the count at 0.
    EXPECT_EQ(dialog.stops, 1);

    // Indefinite-only operations do nothing in a determinate dialog.
    TestDlg_t determinate(&parent, 0, tui::kBarDeterminate, nullptr, shared);
    ASSERT_TRUE(determinate.CreateModeless(&parent));
    EXPECT_NO_THROW(determinate.StartIndefinite());
    EXPECT_NO_THROW(determinate.StopIndefinite());
    // A determinate dialog has no indefinite bar at all, so starting and stopping it must cope
    // with its absence.
    EXPECT_EQ(determinate.GetIndefiniteBar(), nullptr);
}

TEST_F(TuiProgressDlg, IndefiniteBarStripesMoveOnePixelPerTick)
{
    TestDlg_t dialog(&parent, 0, tui::kBarIndefinite, nullptr, shared);
    ASSERT_TRUE(dialog.CreateModeless(&parent));
    tui::IndefiniteProgressCtrl_t* bar = dialog.GetIndefiniteBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(dialog.GetDlgItem(tui::kProgressBarItem), bar);
    std::vector<int> phases;
    // The phase is read before each tick. It counts 0 to 25 and starts again, so phases[26] is 0,
    // and the 27th tick leaves the bar at phase 1.
    for (int i = 0; i < 27; ++i) {
        phases.push_back(bar->GetPhase());
        bar->Tick();
    }
    EXPECT_EQ(phases.front(), 0);
    EXPECT_EQ(phases[25], 25);
    EXPECT_EQ(phases[26], 0);
    dialog.StopIndefinite();
    // The bar was at phase 1 after the loop; this tick must not take it to 2.
    bar->Tick();
    EXPECT_EQ(bar->GetPhase(), 1) << "a stopped bar stands still";

    // 260 pixels are ten periods of 26, so the expected count is two above the number of whole
    // periods.
    EXPECT_EQ(tui::IndefiniteProgressCtrl_t::BandCount(260), 12);
    // Draws the stripes alone, without a window. A new QImage has undefined content, so the
    // comparisons below also need DrawStripes to paint every pixel. The drawing is ended before
    // the image is handed out.
    auto picture = [](int phase) {
        QImage image(60, 10, QImage::Format_RGB32);
        Dc_t dc(&image);
        tui::IndefiniteProgressCtrl_t::DrawStripes(dc, {0, 0, 60, 10}, phase);
        dc.End();
        return image;
    };
    const QImage a = picture(3), b = picture(4);
    EXPECT_NE(a, b);
    // One phase moves the picture one pixel to the right: columns 0 to 58 at phase 3 are columns 1
    // to 59 at phase 4. The last column of the first picture has no partner and is left out.
    EXPECT_EQ(a.copy(0, 0, 59, 10), b.copy(1, 0, 59, 10));
    // A shift by a whole period of 26 gives the same picture, so the phase can jump from 25 to 0
    // without a visible step.
    EXPECT_EQ(picture(0), picture(26));
    const Color_t stripe = GetSysColor(SysColor_t::kHighlight), ground = GetSysColor(SysColor_t::kScrollBar);
    // At phase 3 the top row has the stripe colour at x = 4 and the ground colour at x = 23.
    EXPECT_EQ(FromQColor(a.pixelColor(3 + 1, 0)), stripe);
    EXPECT_EQ(FromQColor(a.pixelColor(3 + 20, 0)), ground);
}

TEST_F(TuiProgressDlg, CallsToAClosedDialogFailOnTheWorker)
{
    // Static, so that the lambda used as the sink can reach it without a capture. It keeps its
    // content between runs of the test and is cleared for that reason.
    static std::vector<std::string> here;
    here.clear();
    const err::ReportSink_t previous = err::SetReportSink([](const err::ErrorInfo_t& info) {
        // Notes merely whether there was a message, so the test does not depend on its wording.
        here.push_back(info.message.empty() ? "(empty)" : "failed");
    });
    pal::gui::WindowId_t gone = kNoWindow;
    {
        TestDlg_t dialog(&parent, 0, tui::kBarDeterminate, nullptr, shared);
        ASSERT_TRUE(dialog.CreateModeless(&parent));
        // The id is kept beyond the block, whose end destroys the dialog. It then names a window
        // that no longer exists.
        gone = dialog.Id();
    }
    // A worker whose dialog has gone: its first call fails to post and the ladder reports
    // it on the worker itself, without the channel.
    thr::Event_t terminate(nullptr, true, false, nullptr);
    dio::UIAccessPoint_t access(tui::MakeChannelPost(gone), terminate);
    tui::WorkerLadder_t ladder(access);
    // Uses dio::RunWorker with the ladder directly, on a plain thread. Capturing by reference is
    // possible because the thread is joined before any of the captured objects goes away.
    std::thread worker([&] {
        dio::RunWorker([&] { Proxies_t(access).progress.SetPos(1); }, ladder, __FILE__);
    });
    // Joined before the sink is put back and before the list is read: the report is then complete,
    // and the list needs no lock.
    worker.join();
    err::SetReportSink(previous);
    EXPECT_EQ(here, (std::vector<std::string>{"failed"}));
}

} // namespace
