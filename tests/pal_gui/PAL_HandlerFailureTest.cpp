// An exception that escapes an event handler: stopped where the loop called the handler,
// handed once to the failure handler, and every loop ends, the modal dialogs' openers with
// HandlerFailed_t; afterwards the loops run again.
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

#include <stdexcept>
#include <string>
#include <vector>

using namespace pal::gui;

namespace {

pal::DialogTemplate_t Plain()
{
    pal::DialogTemplate_t t;
    t.width = 120;
    t.height = 60;
    t.caption = "Plain";
    return t;
}

class PlainDialog_t : public Dialog_t {
public:
    PlainDialog_t() : Dialog_t(9100, Plain()) {}
};

struct Reports_t {
    Reports_t()
    {
        previous = SetHandlerFailureHandler([this](std::exception_ptr failure, const std::string& place) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                texts.push_back(e.what());
            }
            places.push_back(place);
            if (during) during();
        });
    }
    ~Reports_t() { SetHandlerFailureHandler(previous); }
    HandlerFailureHandler_t previous;
    std::vector<std::string> texts, places;
    std::function<void()> during;  // while the report is shown
};

void Later(int ms, std::function<void()> fn) { QTimer::singleShot(ms, std::move(fn)); }

// After a failure the loops work as before.
void ExpectLoopsWorkAgain()
{
    PlainDialog_t dialog;
    Later(0, [&] { dialog.EndDialog(7); });
    EXPECT_EQ(dialog.DoModal(), 7);
}

} // namespace

TEST(HandlerFailure, ADialogsHandlerThatThrowsEndsTheNestedDialogsAndIsReportedOnce)
{
    Reports_t reports;
    bool outerWentOn = false, innerWentOn = false;
    PlainDialog_t outer, inner;
    // The report is a dialog of its own: a second failure while it is shown is not reported
    // again and does not end it; the user does.
    int reportAnswer = 0;
    reports.during = [&reportAnswer] {
        PlainDialog_t report;
        Later(0, [] { throw std::runtime_error("a second fault"); });
        Later(20, [&report] { report.EndDialog(3); });
        reportAnswer = report.DoModal();
    };
    Later(0, [&] {
        // A command handler of the outer dialog opens another dialog, whose timer throws.
        Later(0, [] { throw std::runtime_error("the list is damaged"); });
        inner.DoModal();
        innerWentOn = true;
    });
    EXPECT_THROW(outer.DoModal(), HandlerFailed_t);
    outerWentOn = true;
    EXPECT_FALSE(innerWentOn);  // the code after the inner dialog did not run
    EXPECT_TRUE(outerWentOn);
    EXPECT_FALSE(outer.HasWindow());
    EXPECT_FALSE(inner.HasWindow());
    ASSERT_EQ(reports.texts, std::vector<std::string>{"the list is damaged"});
    EXPECT_EQ(reportAnswer, 3);
    EXPECT_NE(reports.places[0].find("handler of event"), std::string::npos) << reports.places[0];
    ExpectLoopsWorkAgain();
}

TEST(HandlerFailure, AFailureInTheMainLoopEndsItWithHandlerFailed)
{
    struct Case_t {
        const char* what;
        std::function<void(Application_t&)> arrange;
        const char* text;
    };
    int idle = 0;
    const Case_t cases[] = {
        {"a timer", [](Application_t&) { Later(0, [] { throw std::out_of_range("no such waypoint"); }); }, "no such waypoint"},
        {"a modal dialog's handler",
         [](Application_t&) {
             Later(0, [] {
                 PlainDialog_t dialog;
                 Later(5, [] { throw std::runtime_error("drawing failed"); });
                 dialog.DoModal();
                 ADD_FAILURE() << "the dialog's opener went on";
             });
         },
         "drawing failed"},
        {"an idle listener",
         [&idle](Application_t& app) {
             idle = app.AddIdleListener([] () -> bool { throw std::runtime_error("idle work failed"); });
         },
         "idle work failed"},
    };
    Application_t& app = *Application_t::Instance();
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        Reports_t reports;
        c.arrange(app);
        // A safety net: a loop that did not end would end here, and the case fail.
        QTimer net;
        net.setSingleShot(true);
        QObject::connect(&net, &QTimer::timeout, [&app] { app.Quit(5); });
        net.start(3000);
        EXPECT_THROW(app.Run(), HandlerFailed_t);
        if (idle != 0) app.RemoveIdleListener(idle);
        idle = 0;
        EXPECT_EQ(reports.texts, std::vector<std::string>{c.text});
        ExpectLoopsWorkAgain();
    }
}

// Start-up code that pumps the events itself (a splash screen) is ended the same way.
TEST(HandlerFailure, AFailureWhileTheEventsArePumpedEndsThePumpersWork)
{
    Reports_t reports;
    Later(0, [] { throw std::logic_error("bad state"); });
    EXPECT_THROW(Application_t::ProcessEvents(2000), HandlerFailed_t);
    EXPECT_EQ(reports.texts, std::vector<std::string>{"bad state"});
    Application_t::ProcessEvents(5);  // nothing more to report
    EXPECT_EQ(reports.texts.size(), 1u);
    ExpectLoopsWorkAgain();
}

// A failure inside a loop that is not one of ours (a message box, a queued dialog opened from a
// timer) before the main loop runs goes to the failure handler once, as any handler's; a queued
// dialog ended by a failure inside it is not reported again; once that loop has returned, the
// next failure is reported too.
TEST(HandlerFailure, AFailureOutsideOurLoopsIsReportedAndSoIsTheNextOne)
{
    struct Case_t {
        const char* what;
        std::function<void()> fail;
        const char* text;
    };
    const auto pumpUntil = [](const std::function<bool()>& done) {
        QElapsedTimer since;
        since.start();
        while (!done() && since.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    const Case_t cases[] = {
        {"a message box",
         [] {
             Later(30, [] { throw std::runtime_error("box handler failed"); });
             EXPECT_THROW(MessageBox(kNoWindow, "Insert the medium", "Insert Medium", kMbOk), HandlerFailed_t);
         },
         "box handler failed"},
        {"a queued dialog that cannot be shown",
         [] { QueueModal([] { throw std::runtime_error("no dialog"); }); },
         "no dialog"},
        {"a queued dialog ended by its handler's failure",
         [] {
             QueueModal([] {
                 PlainDialog_t dialog;
                 Later(5, [] { throw std::runtime_error("drawing failed"); });
                 dialog.DoModal();
                 ADD_FAILURE() << "the dialog's opener went on";
             });
         },
         "drawing failed"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        Reports_t reports;
        testing::internal::CaptureStderr();
        c.fail();
        pumpUntil([&] { return !reports.texts.empty() && QueuedModalCount() == 0; });
        Later(0, [] { throw std::logic_error("and later"); });
        pumpUntil([&] { return reports.texts.size() >= 2; });
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(reports.texts, (std::vector<std::string>{c.text, "and later"}));
        EXPECT_EQ(written.find("could not be shown"), std::string::npos) << written;
        ExpectLoopsWorkAgain();
    }
}
