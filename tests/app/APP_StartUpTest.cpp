// APP_StartUpTest.cpp - where the splash window shows: the screen holding the largest part of
// the last main window.

#include "APP_Application.h"

#include "err/ERR_FatalDialog.h"
#include "pal/gui/PAL_Application.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {

TEST(AppStartUp, TheSplashShowsOnTheScreenHoldingMostOfTheLastWindow)
{
    // Two screens side by side, the second higher up.
    const std::vector<app::FrameRect_t> screens = {{0, 0, 1920, 1080}, {1920, -200, 3200, 824}};
    struct Case_t {
        const char* what;
        app::FrameRect_t window;
        std::optional<int> screen;
    };
    const Case_t cases[] = {
        {"inside the first", {100, 100, 900, 700}, 0},
        {"inside the second", {2000, -100, 3000, 600}, 1},
        {"mostly on the second", {1800, 0, 2600, 600}, 1},
        {"mostly on the first", {1200, 0, 2000, 600}, 0},
        {"on none", {4000, 0, 4800, 600}, std::nullopt},
        {"touching an edge only", {1000, 1080, 1600, 1400}, std::nullopt},
        {"empty", {500, 500, 500, 500}, std::nullopt},
    };
    for (const Case_t& c : cases) EXPECT_EQ(c.screen, app::MonitorOfRect(c.window, screens)) << c.what;
    EXPECT_EQ(std::nullopt, app::MonitorOfRect({0, 0, 10, 10}, {}));
}

std::vector<err::ErrorInfo_t>& KeptReports()
{
    static std::vector<err::ErrorInfo_t> reports;
    return reports;
}

// What escapes an event handler reaches the error report with its place: the program's own
// exceptions with the file and line they were raised at and their own detail, all with the
// loop's and the event.
TEST(AppStartUp, AnErrorThatEscapesAHandlerIsReportedWithItsPlace)
{
    struct Case_t {
        const char* what;
        std::function<void()> fail;
        const char* sourceFile;  // the end of it
        unsigned line;           // 0: any
        const char* message;
        const char* extra;  // what the report's extra text begins with
    };
    const Case_t cases[] = {
        {"the program's own", [] { throw glo::Exception_t("NAV_Route.cpp", 42, "bad leg", "leg 3"); }, "NAV_Route.cpp", 42, "bad leg", "leg 3; in the handler of event "},
        {"a standard one", [] { throw std::out_of_range("vector index"); }, "APP_Application.cpp", 0, "vector index", "in the handler of event "},
        {"anything else", [] { throw 7; }, "APP_Application.cpp", 0, "", "in the handler of event "},
    };
    const err::ReportSink_t previousSink = err::SetReportSink([](const err::ErrorInfo_t& info) { KeptReports().push_back(info); });
    const pal::gui::HandlerFailureHandler_t previous = pal::gui::SetHandlerFailureHandler(&app::Application_t::ReportFailure);
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        KeptReports().clear();
        QTimer::singleShot(0, c.fail);
        EXPECT_THROW(pal::gui::Application_t::ProcessEvents(500), pal::gui::HandlerFailed_t);
        ASSERT_EQ(KeptReports().size(), 1u);
        const err::ErrorInfo_t& info = KeptReports()[0];
        const std::string file = c.sourceFile;
        ASSERT_GE(info.sourceFile.size(), file.size());
        EXPECT_EQ(info.sourceFile.substr(info.sourceFile.size() - file.size()), file);
        if (c.line != 0) EXPECT_EQ(info.line, c.line);
        EXPECT_EQ(info.message, c.message);
        EXPECT_EQ(info.extra.rfind(c.extra, 0), 0u) << info.extra;
    }
    pal::gui::SetHandlerFailureHandler(previous);
    err::SetReportSink(previousSink);
}

} // namespace
