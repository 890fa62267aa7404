// APP_StartUpTest.cpp - where the splash window shows: the screen holding the largest part of
// the last main window.

#include "APP_Application.h"

#include <gtest/gtest.h>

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

} // namespace
