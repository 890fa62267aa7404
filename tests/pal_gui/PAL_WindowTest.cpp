// Window objects: posting by id (also from workers and to windows that are gone), the retained
// image and when OnPaint runs, timers, and commands from controls.
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Menu.h"
#include "pal/gui/PAL_Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QEventLoop>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace pal::gui;

namespace {

// Drives windows and controls through the real Qt event loop and checks what their handlers were
// told. A recording window keeps the messages, paints, timer ids and commands it receives; tests
// create it on the stack, trigger something, then call Pump so that queued work runs before they
// compare. Code after a Pump sees deliveries, code before it sees only what happens at once. The
// C++ object outlives its window, so the records can still be read after Destroy. Where a test
// waits for timers, idle calls or another thread, it pumps until the result shows or five seconds
// pass.
class Recorder_t : public Window_t {
public:
    std::vector<Message_t> messages;
    int paints = 0;
    int destroys = 0;
    std::vector<std::uint32_t> timers;
    std::vector<std::pair<std::int32_t, std::uint32_t>> commands;
    Color_t fill = Rgb(0, 0, 255);

protected:
    std::int64_t OnMessage(const Message_t& m) override
    {
        messages.push_back(m);
        // Answers wParam plus one, so a Send that reached the handler never looks like the 0 a
        // vanished window gives: wParam 0 would yield 1.
        return static_cast<std::int64_t>(m.wParam) + 1;
    }
    void OnPaint(Dc_t& dc, const Rect_t&) override
    {
        ++paints;
        // Fills the whole client area and ignores the rectangle passed in, so one paint recolours
        // any pixel a test samples.
        dc.FillSolidRect(GetClientRect(), fill);
    }
    void OnTimer(std::uint32_t id) override { timers.push_back(id); }
    bool OnCommand(std::int32_t id, std::uint32_t code) override
    {
        commands.emplace_back(id, code);
        return true;
    }
    void OnDestroy() override { ++destroys; }
};

// Queued posts, invalidations and timers reach a window only while this runs; a missing call
// leaves the records as they were.
void Pump(int ms = 0) { Application_t::ProcessEvents(static_cast<std::uint32_t>(ms)); }

} // namespace

TEST(WindowPost, ReachesTheWindowWithItsPayloadAndIsDroppedOnceTheWindowIsGone)
{
    Recorder_t window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 50, 40}, kWsPopup));
    // The id is kept apart from the object because it is still used below, once the window it
    // named is gone.
    const WindowId_t id = window.Id();
    ASSERT_NE(id, kNoWindow);
    EXPECT_EQ(Window_t::FromId(id), &window);

    auto payload = std::make_shared<int>(42);
    EXPECT_TRUE(Window_t::Post(id, Message_t{kMsgApp + 1, 7, -3, payload}));
    Pump();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].message, kMsgApp + 1);
    EXPECT_EQ(window.messages[0].wParam, 7u);
    EXPECT_EQ(window.messages[0].lParam, -3);
    EXPECT_EQ(*std::static_pointer_cast<int>(window.messages[0].payload), 42);
    // Send runs the handler before it returns and hands back its result, 9 + 1 = 10. The recorder
    // stores this message too, which makes it the second of the two counted after Destroy.
    EXPECT_EQ(Window_t::Send(id, Message_t{kMsgApp + 2, 9, 0, nullptr}), 10);

    // Queued, then the window goes before delivery: dropped, and the payload is freed.
    auto dropped = std::make_shared<int>(43);
    // The shared pointer is moved into the message, so this weak one expires only when the queue
    // lets go of its copy.
    std::weak_ptr<int> watch = dropped;
    EXPECT_TRUE(Window_t::Post(id, Message_t{kMsgApp + 3, 0, 0, std::move(dropped)}));
    window.Destroy();
    // OnDestroy has already run when Destroy returns; no Pump is needed for it.
    EXPECT_EQ(window.destroys, 1);
    Pump();
    EXPECT_EQ(window.messages.size(), 2u);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(Window_t::FromId(id), nullptr);
    EXPECT_FALSE(Window_t::Post(id, kMsgApp + 4));
    // A handler would have answered 1 here, so 0 shows that none ran.
    EXPECT_EQ(Window_t::Send(id, Message_t{kMsgApp + 5, 0, 0, nullptr}), 0);

    // Ids are never reused.
    Recorder_t next;
    ASSERT_TRUE(next.Create(nullptr, {0, 0, 10, 10}, kWsPopup));
    EXPECT_NE(next.Id(), id);
}

TEST(WindowPost, FromWorkersArrivesInOrderOnTheUserInterfaceThread)
{
    Recorder_t window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 20, 20}, kWsPopup));
    const WindowId_t id = window.Id();
    std::atomic<int> accepted{0};
    std::thread worker([&] {
        for (std::uint64_t i = 0; i < 100; ++i)
            if (Window_t::Post(id, kMsgApp, i)) ++accepted;
    });
    // Joining before the Pump means all 100 posts are queued before the first is delivered. The
    // message vector is then filled on this thread alone and needs no lock.
    worker.join();
    Pump();
    ASSERT_EQ(accepted.load(), 100);
    ASSERT_EQ(window.messages.size(), 100u);
    // The loop counter travelled in wParam, so index and value agree only if order was kept.
    for (std::uint64_t i = 0; i < 100; ++i) EXPECT_EQ(window.messages[i].wParam, i);

    // A worker posting while the window is destroyed: every post is delivered or dropped, none crashes.
    std::atomic<bool> stop{false};
    // Posts without pause, so that Destroy below falls between posts that are being queued,
    // delivered and refused.
    std::thread poster([&] {
        while (!stop) Window_t::Post(id, kMsgApp);
    });
    Pump(5);
    window.Destroy();
    stop = true;
    // The thread uses stop and id by reference, so it must end before they leave scope; destroying
    // a std::thread that is still joinable would also terminate the program.
    poster.join();
    Pump();
    EXPECT_FALSE(Window_t::Post(id, kMsgApp));
}

TEST(WindowPaint, InvalidationsCollapseIntoOnePaintAndClientDrawingReachesTheImage)
{
    Recorder_t window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 40, 30}, kWsPopup | kWsVisible));
    Pump();
    // Showing a window may take more than one paint, so later counts are measured from this number
    // instead of from 1.
    const int first = window.paints;
    EXPECT_GE(first, 1);
    ASSERT_NE(window.Surface(), nullptr);
    EXPECT_EQ(window.Surface()->size(), QSize(40, 30));
    EXPECT_EQ(FromQColor(window.Surface()->pixelColor(5, 5)), Rgb(0, 0, 255));

    window.fill = Rgb(0, 255, 0);
    window.Invalidate();
    window.InvalidateRect({0, 0, 5, 5});
    // Three requests, one for just a corner, are pending together and must raise the count by one
    // only.
    window.Invalidate(false);
    EXPECT_EQ(window.paints, first);  // nothing runs before the loop
    Pump();
    EXPECT_EQ(window.paints, first + 1);
    // Pixel (20, 20) lies outside the 5 by 5 corner, so it turns green only because the wider
    // requests were kept when merged.
    EXPECT_EQ(FromQColor(window.Surface()->pixelColor(20, 20)), Rgb(0, 255, 0));

    // UpdateNow paints at once.
    window.fill = Rgb(255, 0, 0);
    window.Invalidate();
    window.UpdateNow();
    EXPECT_EQ(window.paints, first + 2);
    EXPECT_EQ(FromQColor(window.Surface()->pixelColor(1, 1)), Rgb(255, 0, 0));

    // Drawing outside any paint.
    {
        // The block ends the drawing context before the image is read.
        ClientDc_t dc(window);
        dc.FillSolidRect({10, 10, 12, 12}, Rgb(1, 2, 3));
    }
    EXPECT_EQ(FromQColor(window.Surface()->pixelColor(11, 11)), Rgb(1, 2, 3));
    // The count stands still: drawing directly changes the image without a call to OnPaint.
    EXPECT_EQ(window.paints, first + 2);

    // A resize keeps the image in step with the window and repaints.
    window.SetSize({60, 50});
    Pump();
    EXPECT_EQ(window.Surface()->size(), QSize(60, 50));
    // This pixel lies outside the old 40 by 30 image, so its red can only come from a paint made
    // after the resize.
    EXPECT_EQ(FromQColor(window.Surface()->pixelColor(55, 45)), Rgb(255, 0, 0));
}

TEST(WindowTimer, FiresByIdUntilKilled)
{
    Recorder_t window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 10, 10}, kWsPopup));
    window.SetTimer(7, 5);
    // Two ticks prove that the timer repeats. The time limit turns a timer that never fires into a
    // failed assertion and not an endless loop.
    QElapsedTimer clock;
    clock.start();
    while (window.timers.size() < 2 && clock.elapsed() < 5000) Pump(5);
    ASSERT_GE(window.timers.size(), 2u);
    EXPECT_EQ(window.timers[0], 7u);
    window.KillTimer(7);
    // Read after KillTimer, so a tick that came earlier does not count against it. The 30 ms wait
    // would hold about six ticks of 5 ms.
    const std::size_t count = window.timers.size();
    Pump(30);
    EXPECT_EQ(window.timers.size(), count);
}

TEST(WindowTree, ControlsNotifyTheirParentAndAreFoundById)
{
    Recorder_t parent;
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 200, 100}, kWsPopup));
    Button_t button;
    ASSERT_TRUE(button.Create(parent, Button_t::Kind_t::kPush, "Go", {5, 5, 80, 30}, 1001));
    Edit_t edit;
    ASSERT_TRUE(edit.Create(parent, {5, 40, 80, 60}, 1002));
    EXPECT_EQ(parent.GetDlgItem(1001), &button);
    EXPECT_EQ(parent.GetDlgItem(1002), &edit);
    EXPECT_EQ(parent.GetDlgItem(1003), nullptr);
    EXPECT_EQ(button.GetParent(), &parent);

    button.Click();
    edit.SetText("abc");
    EXPECT_EQ(edit.GetText(), "abc");
    // Exactly two: setting the text from code is reported as a change, while creating the controls
    // and reading the text report nothing.
    ASSERT_EQ(parent.commands.size(), 2u);
    EXPECT_EQ(parent.commands[0], (std::pair<std::int32_t, std::uint32_t>{1001, kBnClicked}));
    EXPECT_EQ(parent.commands[1], (std::pair<std::int32_t, std::uint32_t>{1002, kEnChange}));

    // Destroying the parent destroys the children, which hear of it first.
    struct Child_t : Button_t {
        int* destroyed;
        void OnDestroy() override { ++*destroyed; }
    };
    // Declared before the child, so it outlives it and the pointer stays valid for as long as
    // OnDestroy can run.
    int destroyed = 0;
    Child_t child;
    child.destroyed = &destroyed;
    ASSERT_TRUE(child.Create(parent, Button_t::Kind_t::kCheck, "x", {0, 70, 20, 90}, 1004));
    const WindowId_t childId = child.Id();
    parent.Destroy();
    EXPECT_EQ(destroyed, 1);
    // The child object still exists here, since it is on the stack; only its window went with the
    // parent's.
    EXPECT_FALSE(child.HasWindow());
    EXPECT_EQ(Window_t::FromId(childId), nullptr);
}

TEST(MessageBoxes, AskedFromAWorkerAreAnsweredOnTheUserInterfaceThread)
{
    const QThread* ui = QThread::currentThread();
    std::vector<std::string> seen;
    bool onUi = false;
    // Runs inside Pump on the thread that owns the windows, so the locals it fills are not shared
    // with the worker. The value it returns becomes the worker's MessageBox result.
    auto previous = SetMessageBoxHandler([&](const MessageBoxRequest_t& r) {
        onUi = QThread::currentThread() == ui;
        seen.push_back(r.text);
        return kIdRetry;
    });
    std::int32_t answer = 0;
    // The worker waits in MessageBox until this thread answers, so the loop must be pumped before
    // the join; the other way round, the two would wait for each other.
    std::thread worker([&] { answer = MessageBox(kNoWindow, "Insert the card.", "Maps", kMbRetryCancel | kMbIconWarning); });
    QElapsedTimer clock;
    clock.start();
    while (seen.empty() && clock.elapsed() < 5000) Pump(2);
    worker.join();
    // The handler refers to locals of this test and must be replaced before they go out of scope.
    SetMessageBoxHandler(previous);
    EXPECT_TRUE(onUi);
    EXPECT_EQ(answer, kIdRetry);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Insert the card.");
}

TEST(Idle, ListenersRunWhenTheQueueIsEmptyAndAgainWhileTheyAskForIt)
{
    Application_t* app = Application_t::Instance();
    ASSERT_NE(app, nullptr);
    int calls = 0;
    int posted = 0;
    Recorder_t window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 10, 10}, kWsPopup));
    const int handle = app->AddIdleListener([&] {
        // Posted work is handled before the loop is idle.
        posted = static_cast<int>(window.messages.size());
        // True asks for another call: the first and second calls return true, the third returns
        // false.
        return ++calls < 3;
    });
    Window_t::Post(window.Id(), kMsgApp);
    QElapsedTimer clock;
    clock.start();
    while (calls < 3 && clock.elapsed() < 5000) {
        // Runs a real event loop for 20 ms at a time, so that it empties its queue and goes idle;
        // the single-shot timer ends it.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The listener holds references to locals, so it has to be removed before the test ends. The
    // unchanged count after the last Pump shows that the removal took effect.
    app->RemoveIdleListener(handle);
    EXPECT_GE(calls, 3);
    EXPECT_EQ(posted, 1);
    const int after = calls;
    Pump(20);
    EXPECT_EQ(calls, after);
}

TEST(Accelerators, KeyNamesAndModifiersSelectTheCommand)
{
    // The last entry names a key that does not exist; the table must still be built and its other
    // entries must still match.
    const AcceleratorTable_t table({{57601, pal::kModCtrl, "O"}, {57603, pal::kModShift, "F5"}, {6180, 0, "Plus"},
                                    {6181, 0, "PageDown"}, {1, 0, "NoSuchKey"}});
    struct Case_t {
        KeyInput_t key;
        std::optional<std::uint32_t> command;
    };
    // Modifiers have to match exactly: Ctrl+O gives 57601, while O alone or with Ctrl and Shift
    // gives nothing. kVkF1 + 4 is F5, and "Plus" answers to both the main key and the one on the
    // number pad.
    const Case_t cases[] = {
        {{'O', false, false, true, false}, 57601u},
        {{'O', false, false, false, false}, std::nullopt},
        {{'O', false, true, true, false}, std::nullopt},
        {{kVkF1 + 4, false, true, false, false}, 57603u},
        {{kVkOemPlus, false, false, false, false}, 6180u},
        {{kVkAdd, false, false, false, false}, 6180u},
        {{kVkNext, false, false, false, false}, 6181u},
    };
    for (const Case_t& c : cases) EXPECT_EQ(table.Translate(c.key), c.command) << c.key.key;

    // A command posted to a window reaches its command handler.
    Recorder_t window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 10, 10}, kWsPopup));
    // The low 16 bits carry the command id and the bits above them the code. 57601 is over 32767,
    // so the id must be read as unsigned; as a signed 16-bit value it would arrive as -7935.
    Window_t::Post(window.Id(), kMsgCommand, 57601u | (7u << 16));
    Pump();
    ASSERT_EQ(window.commands.size(), 1u);
    EXPECT_EQ(window.commands[0], (std::pair<std::int32_t, std::uint32_t>{57601, 7}));

    // Popup menus answer through the handler in tests.
    auto previous = SetPopupMenuHandler([](Point_t, const std::vector<pal::MenuItem_t>& items) { return items.back().id; });
    std::vector<pal::MenuItem_t> items(2);
    items[0].id = 10;
    items[1].id = 11;
    EXPECT_EQ(TrackPopupMenu(&window, {5, 5}, items), 11u);
    SetPopupMenuHandler(previous);
}

TEST(WindowLife, AWindowMayDestroyItselfOrItsParentFromItsOwnHandlers)
{
    // Both handlers destroy the window they run in, so the code that called them must cope with
    // the window being gone when they return.
    struct SelfDestroying_t : Window_t {
        int timers = 0;
        void OnTimer(std::uint32_t) override
        {
            ++timers;
            Destroy();
        }
        void OnPaint(Dc_t&, const Rect_t&) override { Destroy(); }
    };
    {
        SelfDestroying_t w;
        ASSERT_TRUE(w.Create(nullptr, {0, 0, 20, 20}, kWsPopup));
        w.SetTimer(1, 1);
        QElapsedTimer clock;
        clock.start();
        while (w.HasWindow() && clock.elapsed() < 5000) Pump(2);
        EXPECT_FALSE(w.HasWindow());  // painted or timed out first: either way gone
        // Gives events still queued for the destroyed window a chance to arrive.
        Pump(5);
    }
    {
        // The close box: the default handling destroys the window under its own close event.
        Recorder_t w;
        ASSERT_TRUE(w.Create(nullptr, {0, 0, 20, 20}, kWsPopup | kWsSysMenu | kWsVisible));
        QWidget* widget = w.GetWidget();
        // Qt delivers the close event before close() returns, so the window is gone without a
        // Pump. The widget pointer is not used after this; only the window object is asked.
        widget->close();
        EXPECT_FALSE(w.HasWindow());
        EXPECT_EQ(w.destroys, 1);
        Pump();
    }
    {
        // A button whose click destroys the window it lies in.
        struct Parent_t : Window_t {
            bool OnCommand(std::int32_t, std::uint32_t) override
            {
                Destroy();
                return true;
            }
        } parent;
        ASSERT_TRUE(parent.Create(nullptr, {0, 0, 100, 50}, kWsPopup | kWsVisible));
        Button_t button;
        ASSERT_TRUE(button.Create(parent, Button_t::Kind_t::kPush, "Close", {5, 5, 60, 30}, 1));
        // The button sends its command from within its own mouse release, so it loses its window
        // while Qt is still handling that event.
        QTest::mouseClick(button.GetWidget(), Qt::LeftButton);
        EXPECT_FALSE(parent.HasWindow());
        EXPECT_FALSE(button.HasWindow());
        Pump();
        Pump();
    }
}

TEST(ScrollBars, StandOutsideTheClientAreaAndReportWhatTheUserDid)
{
    struct Scrolled_t : Recorder_t {
        std::vector<std::pair<ScrollCode_t, std::int32_t>> scrolls;
        void OnScroll(ScrollBar_t bar, ScrollCode_t code, std::int32_t pos) override
        {
            // Only the vertical bar is recorded, so a report sent for the wrong bar would leave
            // the list short.
            if (bar == ScrollBar_t::kVertical) scrolls.emplace_back(code, pos);
        }
    } window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 200, 100}, kWsPopup | kWsVScroll | kWsVisible));
    EXPECT_TRUE(window.HasScrollBar(ScrollBar_t::kVertical));
    EXPECT_FALSE(window.HasScrollBar(ScrollBar_t::kHorizontal));
    const Rect_t client = window.GetClientRect();
    // The bar's width depends on the style in use, so the client width is only bounded. The height
    // stays 100 because no horizontal bar takes room.
    EXPECT_LT(client.right, 200);
    EXPECT_GT(client.right, 150);
    EXPECT_EQ(client.bottom, 100);
    EXPECT_EQ(window.Surface()->width(), client.right);

    window.SetScrollInfo(ScrollBar_t::kVertical, ScrollInfo_t{-50, 50, 11, 0});
    const ScrollInfo_t info = window.GetScrollInfo(ScrollBar_t::kVertical);
    EXPECT_EQ(info.min, -50);
    EXPECT_EQ(info.max, 50);
    EXPECT_EQ(info.page, 11);
    EXPECT_EQ(info.pos, 0);
    // The position is held to max - page + 1 = 50 - 11 + 1 = 40, where the last page of 11 ends
    // exactly at 50.
    window.SetScrollInfo(ScrollBar_t::kVertical, ScrollInfo_t{-50, 50, 11, 1000});
    EXPECT_EQ(window.GetScrollInfo(ScrollBar_t::kVertical).pos, 40);  // the last thumb position
    // Back to 0, which leaves room for a step in both directions and gives the check after the
    // user's actions a known start.
    window.SetScrollInfo(ScrollBar_t::kVertical, ScrollInfo_t{-50, 50, 11, 0});

    auto* bar = window.GetWidget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    // Does what a click on the bar's arrow does; the next call does the same for its trough. Both
    // are reported at once, without a Pump.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    // Two reports for two user actions: the SetScrollInfo calls above caused none.
    ASSERT_EQ(window.scrolls.size(), 2u);
    EXPECT_EQ(window.scrolls[0].first, ScrollCode_t::kLineDown);
    EXPECT_EQ(window.scrolls[1].first, ScrollCode_t::kPageUp);
    EXPECT_EQ(window.GetScrollInfo(ScrollBar_t::kVertical).pos, 0);  // the window moves it, not the bar

    window.ShowScrollBar(ScrollBar_t::kVertical, false);
    EXPECT_EQ(window.GetClientRect().right, 200);
    // The image is as wide as the client area again as soon as the bar is hidden, before any Pump.
    EXPECT_EQ(window.Surface()->width(), 200);
}

TEST(KeyState, FollowsKeysPressedAndReleasedInAnyWindow)
{
    Recorder_t window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 20, 20}, kWsPopup | kWsVisible));
    EXPECT_FALSE(IsKeyDown('G'));
    QTest::keyPress(window.GetWidget(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(IsKeyDown('G'));
    EXPECT_TRUE(IsKeyDown(kVkControl));
    EXPECT_FALSE(IsKeyDown(kVkShift));
    // Control gets no release of its own, because this call names no modifier. It must count as up
    // because the G release arrives without it.
    QTest::keyRelease(window.GetWidget(), Qt::Key_G, Qt::NoModifier);
    EXPECT_FALSE(IsKeyDown('G'));
    EXPECT_FALSE(IsKeyDown(kVkControl));
}

namespace {

class KeyCounter_t : public Window_t {
public:
    int offered = 0;
    int pressed = 0;

protected:
    bool PreTranslateKey(const KeyInput_t&) override
    {
        ++offered;
        // False leaves the key unused, so it goes on to OnKeyDown, which also declines it and lets
        // Qt pass the event to the parent.
        return false;
    }
    bool OnKeyDown(const KeyInput_t&) override
    {
        ++pressed;
        return false;
    }
};

} // namespace

TEST(KeyPreTranslation, EachPressIsOfferedOnceEvenWhenItsEventReusesAnAddress)
{
    KeyCounter_t parent;
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 40, 40}, kWsPopup | kWsVisible));
    KeyCounter_t child;
    ASSERT_TRUE(child.Create(&parent, {0, 0, 20, 20}, kWsChild | kWsVisible));

    // One event object delivered three times, as a loop of stack events would be: each delivery
    // is a new key press, offered once to the child and its parents. Unused, the press then
    // travels from the child to its parent, which must not offer it a second time.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    for (int i = 1; i <= 3; ++i) {
        // Qt reads and changes this flag during delivery, so it is reset to start each round from
        // the same state.
        press.setAccepted(false);
        QApplication::sendEvent(child.GetWidget(), &press);
        EXPECT_EQ(child.offered, i);
        // A second offer on the way up would make this 2 in the first round; telling presses apart
        // by the event's address would leave it at 1 in the second.
        EXPECT_EQ(parent.offered, i);
    }
    EXPECT_EQ(child.pressed, 3);
}
