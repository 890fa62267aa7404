// Dialogs from templates: controls where the template puts them, the Enter / Esc rules, modal
// loops, data exchange; report lists and their column order; links.
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"
#include "pal/gui/PAL_PropertySheet.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>

using namespace pal::gui;
using pal::ControlKind_t;
using pal::DialogControl_t;
using pal::DialogTemplate_t;
using namespace pal;

namespace {

DialogControl_t Control(std::uint32_t id, ControlKind_t kind, std::string text, int x, int y, int w, int h, std::uint32_t style = kStyleTabStop)
{
    DialogControl_t c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(text);
    c.x = static_cast<std::int16_t>(x);
    c.y = static_cast<std::int16_t>(y);
    c.width = static_cast<std::uint16_t>(w);
    c.height = static_cast<std::uint16_t>(h);
    c.style = style;
    return c;
}

DialogTemplate_t Sample()
{
    DialogTemplate_t t;
    t.width = 200;
    t.height = 120;
    t.caption = "Sample";
    t.controls = {
        Control(100, ControlKind_t::kEdit, "", 10, 10, 100, 12),
        Control(101, ControlKind_t::kComboBox, "", 10, 30, 100, 60, kStyleTabStop | kStyleDropDownList),
        Control(110, ControlKind_t::kRadioButton, "A", 10, 50, 40, 10, kStyleTabStop | kStyleGroup),
        Control(111, ControlKind_t::kRadioButton, "B", 60, 50, 40, 10, 0),
        Control(112, ControlKind_t::kRadioButton, "C", 110, 50, 40, 10, 0),
        Control(120, ControlKind_t::kCheckBox, "Check", 10, 70, 60, 10, kStyleTabStop | kStyleGroup),
        Control(1, ControlKind_t::kButton, "OK", 90, 100, 50, 14, kStyleTabStop | kStyleDefault),
        Control(2, ControlKind_t::kButton, "Cancel", 145, 100, 50, 14),
    };
    return t;
}

class SampleDialog_t : public Dialog_t {
public:
    SampleDialog_t() : Dialog_t(9000, Sample()) {}
    std::string name = "start";
    std::string choice = "Be";
    int radio = 1;
    int check = 1;
    int inits = 0;

protected:
    bool OnInitDialog() override
    {
        ++inits;
        auto* combo = dynamic_cast<ComboBox_t*>(Item(101));
        combo->AddString("Alpha");
        combo->AddString("Beta");
        combo->AddString("Bet");
        return Dialog_t::OnInitDialog();
    }
    void DoDataExchange(DataExchange_t& dx) override
    {
        DDX_Text(dx, 100, name);
        DDX_CBString(dx, 101, choice);
        DDX_Radio(dx, 110, radio);
        DDX_Check(dx, 120, check);
    }
};

void Later(std::function<void()> fn) { QTimer::singleShot(0, std::move(fn)); }

} // namespace

TEST(Dialogs, ControlsStandWhereTheTemplatePutsThem)
{
    SampleDialog_t dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.GetClientRect(), (Rect_t{0, 0, 300, 195}));  // 200 x 120 units at 6 x 13
    Window_t* ok = dialog.Item(1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetRectInParent(), (Rect_t{135, 163, 210, 185}));
    EXPECT_EQ(dialog.GetText(), "Sample");
    for (std::int32_t id : dialog.ControlIds()) EXPECT_NE(dialog.Item(id), nullptr) << id;
    EXPECT_EQ(dialog.Item(4242), nullptr);
    EXPECT_EQ(dialog.inits, 1);
    dialog.EndDialog(kIdCancel);
    EXPECT_FALSE(dialog.IsVisible());
    dialog.Destroy();
    EXPECT_FALSE(dialog.HasWindow());
}

TEST(Dialogs, DataExchangeLoadsAndStoresEveryKindOfControl)
{
    SampleDialog_t dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    auto* combo = dynamic_cast<ComboBox_t*>(dialog.Item(101));
    ASSERT_NE(combo, nullptr);
    // "Be" selects the first entry that begins with it.
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(dialog.Item(100)->GetText(), "start");
    EXPECT_EQ(dynamic_cast<Button_t*>(dialog.Item(111))->GetCheck(), kBstChecked);
    EXPECT_EQ(dynamic_cast<Button_t*>(dialog.Item(110))->GetCheck(), kBstUnchecked);

    dialog.Item(100)->SetText("typed");
    combo->SetCurSel(2);
    dynamic_cast<Button_t*>(dialog.Item(112))->Click();
    dynamic_cast<Button_t*>(dialog.Item(120))->Click();
    EXPECT_EQ(dynamic_cast<Button_t*>(dialog.Item(111))->GetCheck(), kBstUnchecked);  // one of a group
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.name, "typed");
    EXPECT_EQ(dialog.choice, "Bet");
    EXPECT_EQ(dialog.radio, 2);
    EXPECT_EQ(dialog.check, 0);

    // A text no entry begins with leaves a drop-down list as it was.
    dialog.choice = "Gamma";
    dialog.UpdateData(false);
    EXPECT_EQ(combo->GetCurSel(), 2);

    // The radio group walk wraps inside its group.
    EXPECT_EQ(dialog.GetNextGroupItem(112), dialog.Item(110));
    EXPECT_EQ(dialog.GetNextGroupItem(110, true), dialog.Item(112));
    EXPECT_EQ(dialog.GetNextGroupItem(120), dialog.Item(1));
}

TEST(Dialogs, EnterEndsWithTheDefaultButtonEscWithCancel)
{
    SampleDialog_t dialog;
    Later([&] {
        ASSERT_TRUE(dialog.HasWindow());
        dialog.Item(100)->SetText("changed");
        dialog.Item(100)->SetFocus();
        QTest::keyClick(dialog.Item(100)->GetWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(dialog.name, "changed");  // OK stores the controls
    EXPECT_FALSE(dialog.HasWindow());

    SampleDialog_t second;
    Later([&] {
        second.Item(100)->SetText("dropped");
        QTest::keyClick(second.GetWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(second.DoModal(), kIdCancel);
    EXPECT_EQ(second.name, "start");

    // Enter on a focused push button clicks that button.
    SampleDialog_t third;
    Later([&] {
        third.Item(2)->SetFocus();
        QTest::keyClick(third.Item(2)->GetWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(third.DoModal(), kIdCancel);

    // Each run starts from a fresh window.
    Later([&] { dialog.EndDialog(77); });
    EXPECT_EQ(dialog.DoModal(), 77);
    EXPECT_EQ(dialog.inits, 2);
}

// A dialog whose window is freed later is done with it when DoModal returns (hidden, no longer
// reachable by its id) and the widgets go when the event loop next runs, also after the
// dialog's object has gone; the next run builds a fresh window.
TEST(Dialogs, AWindowFreedLaterLeavesAtOnceAndGoesWithTheNextLoop)
{
    for (const bool objectFirst : {false, true}) {
        SCOPED_TRACE(objectFirst ? "the object goes first" : "the widgets go first");
        QPointer<QWidget> widget;
        WindowId_t id = kNoWindow;
        {
            SampleDialog_t dialog;
            dialog.SetFreedLater(true);
            Later([&] {
                widget = dialog.GetWidget();
                id = dialog.Id();
                dialog.Item(100)->SetText("typed");
                dialog.EndDialog(5);
            });
            EXPECT_EQ(dialog.DoModal(), 5);
            EXPECT_FALSE(dialog.HasWindow());
            ASSERT_FALSE(widget.isNull());
            EXPECT_FALSE(widget->isVisible());
            EXPECT_EQ(Window_t::FromId(id), nullptr);
            EXPECT_FALSE(Window_t::Post(id, kMsgCommand, 1, 0));
            if (!objectFirst) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(widget.isNull());
                Later([&] { dialog.EndDialog(6); });
                EXPECT_EQ(dialog.DoModal(), 6);
                EXPECT_EQ(dialog.inits, 2);
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(widget.isNull());
    }
}

TEST(ReportLists, ColumnOrderIsAPermutationOfTheColumns)
{
    Window_t host;
    ASSERT_TRUE(host.Create(nullptr, {0, 0, 300, 200}, kWsPopup));
    ListView_t list;
    ASSERT_TRUE(list.Create(host, {0, 0, 300, 200}, 500));
    for (int i = 0; i < 3; ++i) list.InsertColumn(i, ListColumn_t{kLvcfmtLeft, 40 + i, "C" + std::to_string(i), i, -1});
    EXPECT_EQ(list.GetColumnWidth(2), 42);
    std::vector<std::int32_t> order;
    ASSERT_TRUE(list.GetColumnOrder(order));
    EXPECT_EQ(order, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_TRUE(list.SetColumnOrder({2, 0, 1}));
    list.GetColumnOrder(order);
    EXPECT_EQ(order, (std::vector<std::int32_t>{2, 0, 1}));
    for (const auto& bad : std::vector<std::vector<std::int32_t>>{{0, 1}, {0, 0, 1}, {0, 1, 3}, {-1, 0, 1}, {0, 1, 2, 3}})
        EXPECT_FALSE(list.SetColumnOrder(bad));
    list.GetColumnOrder(order);
    EXPECT_EQ(order, (std::vector<std::int32_t>{2, 0, 1}));

    EXPECT_EQ(list.InsertItem(0, "r0"), 0);
    EXPECT_EQ(list.InsertItem(5, "r1"), 1);  // clamped: appended
    list.SetItemText(1, 2, "x");
    list.SetItemData(1, 99);
    EXPECT_EQ(list.GetItemText(1, 2), "x");
    EXPECT_EQ(list.GetItemData(1), 99);
    EXPECT_EQ(list.GetItemData(7), 0);
    list.SetItemState(1, kLvisSelected, kLvisSelected);
    EXPECT_EQ(list.GetNextItem(-1, kLvniSelected), 1);
    EXPECT_EQ(list.GetNextItem(1, kLvniSelected), -1);
}

TEST(PropertySheets, PagesActivateByTabAndOkAppliesEveryCreatedPage)
{
    struct Page_t : PropertyPage_t {
        explicit Page_t(std::string caption) : PropertyPage_t(9100, [&] {
            DialogTemplate_t t;
            t.width = 120;
            t.height = 60;
            t.caption = caption;
            t.controls = {Control(300, ControlKind_t::kEdit, "", 5, 5, 100, 12)};
            return t;
        }()) {}
        int activations = 0, applies = 0;
        bool OnSetActive() override { ++activations; return true; }
        bool OnApply() override { ++applies; return PropertyPage_t::OnApply(); }
    };
    Page_t one("One"), two("Two"), three("Three");
    PropertySheet_t sheet("Settings");
    sheet.AddPage(one);
    sheet.AddPage(two);
    sheet.AddPage(three);
    Later([&] {
        ASSERT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 3);
        EXPECT_TRUE(sheet.SetActivePage(1));
        EXPECT_TRUE(sheet.SetActivePage(0));
        EXPECT_FALSE(sheet.GetDlgItem(kIdApply)->IsEnabled());
        one.SetModified();
        EXPECT_TRUE(sheet.GetDlgItem(kIdApply)->IsEnabled());
        dynamic_cast<Button_t*>(sheet.GetDlgItem(kIdOk))->Click();
    });
    EXPECT_EQ(sheet.DoModal(), kIdOk);
    EXPECT_EQ(one.activations, 2);
    EXPECT_EQ(two.activations, 1);
    EXPECT_EQ(three.activations, 0);
    EXPECT_EQ(one.applies, 1);
    EXPECT_EQ(two.applies, 1);
    EXPECT_EQ(three.applies, 0);  // never created
}

TEST(Links, OnlyWebAndPlainFileLinksAreOpened)
{
    support::TempDir_t dir;
    const std::string doc = dir / "notes.txt";
    const std::string tool = dir / "run.sh";
    const std::string launcher = dir / "evil.desktop";
    for (const auto& p : {doc, tool, launcher}) std::ofstream(p) << "x";
    ::chmod(tool.c_str(), 0755);
    struct Case_t {
        std::string link;
        bool opens;
    };
    const Case_t cases[] = {
        {"https://example.org/maps?a=1", true},
        {"HTTP://example.org", true},
        {doc, true},
        {"file://" + doc, true},
        {"", false},
        {"   ", false},
        {"ftp://example.org/x", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},
        {"http://", false},
        {"notes.txt", false},
        {dir / "missing.txt", false},
        {tool, false},
        {launcher, false},
        {"file://otherhost" + doc, false},
        {"https://example.org/\nrm", false},
        {"; rm -rf ~", false},
    };
    std::vector<std::string> opened;
    auto previous = SetOpenLinkHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const Case_t& c : cases) {
        opened.clear();
        EXPECT_EQ(OpenLink(c.link), c.opens) << c.link;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.link;
    }
    EXPECT_EQ(*CheckLink(doc), "file://" + doc);
    SetOpenLinkHandler(previous);
}

namespace {

// Runs the loop until done answers true or the time is up (a queue that never opens fails, it
// does not hang).
bool LoopUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A modal dialog of its own loop, ended by a timer once it shows.
void RunClosingDialog(std::vector<std::string>& log, const std::string& name)
{
    QDialog dialog;
    log.push_back(name + " open" + (QueuedModalCount() ? " with more queued" : ""));
    QTimer::singleShot(30, &dialog, [&dialog] { dialog.reject(); });
    dialog.exec();
    log.push_back(name + " closed");
}

// A worker with a way to the user asks over the modal dialog the user-interface thread runs (its
// progress dialog), once no fence holds the loop, and waits for the answer; threads without a
// way are told so.
TEST(AskUser, AWorkersBoxOpensOverTheShownDialogAfterTheFence)
{
    std::vector<std::string> log;
    const MessageBoxHandler_t previous = SetMessageBoxHandler([&log](const MessageBoxRequest_t& r) -> std::int32_t {
        log.push_back(r.text + (InModalFence() ? " inside the fence" : ""));
        return kIdRetry;
    });
    EXPECT_TRUE(HasWayToUser());
    bool plainWay = true;
    std::thread([&plainWay] { plainWay = HasWayToUser(); }).join();
    EXPECT_FALSE(plainWay);

    QDialog shown;
    std::int32_t answer = 0;
    std::optional<ModalFence_t> fence;
    std::thread worker;
    QTimer::singleShot(0, &shown, [&] {
        fence.emplace();
        worker = std::thread([&] {
            const UserWayScope_t way;
            EXPECT_TRUE(HasWayToUser());
            answer = AskUser(MessageBoxRequest_t{kNoWindow, "Insert the medium", "Insert Medium", kMbRetryCancel});
            PostToUi([&shown] { shown.accept(); });
        });
        QTimer::singleShot(150, &shown, [&] {
            log.push_back("fence ends");
            fence.reset();
        });
    });
    shown.exec();
    worker.join();
    SetMessageBoxHandler(previous);
    EXPECT_EQ(answer, kIdRetry);
    EXPECT_EQ((std::vector<std::string>{"fence ends", "Insert the medium"}), log);
    // Inside a fence the user-interface thread itself has no way to the user.
    const ModalFence_t held;
    EXPECT_FALSE(HasWayToUser());
}

// A worker whose owner stops it (its terminate event set) gets no answer from the user: the box
// it shows closes, the box still waiting behind a fence never opens, and the worker returns
// Cancel at once, even while the user-interface thread does not serve it.
TEST(AskUser, AStoppedWorkersQuestionEndsAsCancel)
{
    struct Case_t {
        const char* what;
        bool fenced;  // the user-interface thread holds a fence until the worker has returned
    } const cases[] = {{"box shown", false}, {"box waiting behind a fence", true}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> handled;
        MessageBoxHandler_t previous;
        if (c.fenced) previous = SetMessageBoxHandler([&handled](const MessageBoxRequest_t& r) {
            handled.push_back(r.text);
            return kIdOk;
        });
        std::optional<ModalFence_t> fence;
        if (c.fenced) fence.emplace();
        pal::Event_t terminate(true, false);
        std::atomic<bool> done{false};
        std::int32_t answer = 0;
        bool ended = false;
        std::thread worker([&] {
            const UserWayScope_t way(terminate);
            EXPECT_FALSE(UserWayEnded());
            answer = AskUser(MessageBoxRequest_t{kNoWindow, "Insert the medium", "Insert Medium", kMbOkCancel});
            ended = UserWayEnded();
            done = true;
        });
        // The real box's own loop runs this; the owner stops the worker once the box shows, or
        // after a while behind the fence.
        // Should the question not end, the test ends it after a while and fails.
        bool shown = false;
        QElapsedTimer since;
        since.start();
        qint64 stoppedAt = -1;
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != nullptr) shown = true;
            if (stoppedAt < 0 && (shown || since.elapsed() > 150)) {
                terminate.Set();
                stoppedAt = since.elapsed();
            }
            if (since.elapsed() > 3000) {
                fence.reset();
                if (QWidget* box = QApplication::activeModalWidget()) box->close();
            }
        });
        stopper.start(10);
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 returnedAt = since.elapsed();
        worker.join();
        EXPECT_LT(returnedAt - stoppedAt, 1000);
        fence.reset();
        QTest::qWait(150);  // the fence gone, the box's turn comes
        stopper.stop();
        EXPECT_EQ(answer, kIdCancel);
        EXPECT_TRUE(ended);
        EXPECT_EQ(shown, !c.fenced);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(handled.empty());
        if (c.fenced) SetMessageBoxHandler(previous);
    }
}

// The queued call that would show a worker's box may be dropped without running (its loop ended
// after a failure, the application going down): the worker is not left waiting for an answer
// that never comes, it ends as if the user had cancelled.
TEST(AskUser, AQuestionWhoseCallIsDroppedEndsAsCancel)
{
    pal::Event_t terminate(true, false);
    std::atomic<bool> asking{false}, done{false};
    std::int32_t answer = 0;
    std::thread worker([&] {
        const UserWayScope_t way(terminate);
        asking = true;
        answer = AskUser(MessageBoxRequest_t{kNoWindow, "Insert the medium", "Insert Medium", kMbRetryCancel});
        done = true;
    });
    while (!asking) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the call is posted by now
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    QElapsedTimer since;
    since.start();
    while (!done && since.elapsed() < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool endedOnItsOwn = done;
    terminate.Set();  // should it still wait, it is let go
    worker.join();
    EXPECT_TRUE(endedOnItsOwn);
    EXPECT_EQ(answer, kIdCancel);
}

} // namespace

// Modal dialogs queued from inside a fence (an input probe, an idle pass) open from the event
// loop once the fence is gone and no modal window shows, one after the other, in their order.
TEST(ModalQueue, DialogsOpenFromTheLoopOneAtATimeAfterTheFenceAndTheShownModal)
{
    std::vector<std::string> log;
    {
        const ModalFence_t fence;
        EXPECT_TRUE(InModalFence());
        EXPECT_FALSE(CanStartModal());
        QueueModal([&log] { RunClosingDialog(log, "first"); });
        QueueModal([&log] { RunClosingDialog(log, "second"); });
        // Inside the fence the loop runs but opens nothing.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(2u, QueuedModalCount());
    }
    EXPECT_FALSE(InModalFence());
    ASSERT_TRUE(LoopUntil([&log] { return log.size() == 4; }));
    const std::vector<std::string> expected = {"first open with more queued", "first closed", "second open", "second closed"};
    EXPECT_EQ(expected, log);

    // A dialog already shown (opened directly) keeps a queued one waiting until it closes.
    log.clear();
    QDialog shown;
    QTimer::singleShot(0, &shown, [&log] { QueueModal([&log] { RunClosingDialog(log, "queued"); }); });
    QTimer::singleShot(300, &shown, [&shown, &log] {
        log.push_back(QueuedModalCount() == 1 ? "still queued" : "opened over the shown one");
        shown.reject();
    });
    shown.exec();
    ASSERT_TRUE(LoopUntil([&log] { return log.size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"still queued", "queued open", "queued closed"}), log);

    // What a queued call throws stops at the queue; the next one still opens.
    log.clear();
    QueueModal([] { throw std::runtime_error("no dialog"); });
    QueueModal([&log] { log.push_back("after the failure"); });
    ASSERT_TRUE(LoopUntil([&log] { return !log.empty(); }));
    EXPECT_EQ(0u, QueuedModalCount());
}

// A switch of the environment is on when set to anything but nothing or "0": the quiet mode of
// message boxes can be turned off again with =0.
TEST(PalEnvironmentSwitch, OnUnlessUnsetEmptyOrZero)
{
    const struct {
        const char* value;
        bool on;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}, {"00", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) ::setenv("PAL_TEST_SWITCH", c.value, 1);
        else ::unsetenv("PAL_TEST_SWITCH");
        EXPECT_EQ(c.on, pal::gui::EnvironmentSwitchOn("PAL_TEST_SWITCH"));
    }
    ::unsetenv("PAL_TEST_SWITCH");
}
