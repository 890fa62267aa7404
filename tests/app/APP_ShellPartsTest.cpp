// APP_ShellPartsTest.cpp - the colour scheme, the user's time text, the debug logs, the settings,
// the shell's texts and the battery rule.

#include "app/shell/APP_ColorSchemeMonitor.h"
#include "app/shell/APP_DebugServer.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/shell/APP_UserTimeStr.h"
#include "pal/PAL_Registry.h"
#include "support/SUP_ScratchRegistry.h"
#include "support/TestSupport.h"
#include "win/WIN_DebugServer.h"
#include "win/WIN_TimeSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

geo::Position_t ShellTestPosition(double lat, double lon)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(lat);
    p.SetLongitudeDegrees(lon);
    return p;
}

glo::Time_t ShellTestUtc(int y, int mo, int d, int h, int mi)
{
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    return glo::Time_t::FromSeconds(::timegm(&t));
}

struct SchemeRecorder_t : app::ColorSchemeListener_t {
    std::vector<app::Scheme_t> seen;
    void OnColorSchemeChanged(app::Scheme_t s) override { seen.push_back(s); }
};

// Sunrise and sunset from published tables (timeanddate.com, NOAA): Vaduz on 21 June rises at
// 03:29 UTC and sets at 19:24 UTC; Tromsø has polar night around 21 December (the sun neither
// rises nor sets: counted as day); Sydney in January is in daylight at 00:00 UTC (11:00 local).
TEST(AppColorScheme, TheSunAtTheLastPositionChoosesDayOrNight)
{
    const struct {
        const char* where;
        double lat, lon;
        glo::Time_t when;
        app::Scheme_t expected;
    } cases[] = {
        {"Vaduz noon", 47.141, 9.521, ShellTestUtc(2026, 6, 21, 11, 0), app::Scheme_t::Day},
        {"Vaduz after sunrise", 47.141, 9.521, ShellTestUtc(2026, 6, 21, 3, 50), app::Scheme_t::Day},
        {"Vaduz before sunrise", 47.141, 9.521, ShellTestUtc(2026, 6, 21, 3, 0), app::Scheme_t::Night},
        {"Vaduz midnight", 47.141, 9.521, ShellTestUtc(2026, 6, 21, 23, 30), app::Scheme_t::Night},
        {"Sydney, daylight across midnight UTC", -33.87, 151.21, ShellTestUtc(2026, 1, 15, 0, 0), app::Scheme_t::Day},
        {"Sydney at night", -33.87, 151.21, ShellTestUtc(2026, 1, 15, 14, 0), app::Scheme_t::Night},
        {"Tromso polar night", 69.65, 18.96, ShellTestUtc(2026, 12, 21, 11, 0), app::Scheme_t::Day},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        app::ColorSchemeMonitor_t monitor([] { return app::Scheme_t::Automatic; }, ShellTestPosition(c.lat, c.lon));
        monitor.now = [&] { return c.when; };
        monitor.Evaluate();
        EXPECT_EQ(c.expected, monitor.GetCurrentScheme());
        // A fix's own time wins over the clock.
        monitor.now = [] { return ShellTestUtc(2026, 6, 21, 11, 0); };
        monitor.SetFix(ShellTestPosition(c.lat, c.lon), c.when);
        monitor.Evaluate();
        EXPECT_EQ(c.expected, monitor.GetCurrentScheme());
    }
}

TEST(AppColorScheme, WithoutPositionOrWithAClockBefore1990ItIsDay)
{
    // No position known.
    app::ColorSchemeMonitor_t none([] { return app::Scheme_t::Automatic; }, {});
    none.now = [] { return ShellTestUtc(2026, 6, 21, 23, 30); };
    none.Evaluate();
    EXPECT_EQ(app::Scheme_t::Day, none.GetCurrentScheme());
    // A machine whose clock stands in 1980 and no fix: day, not whatever a wrapped time gives.
    // (The monitor is made by the machine's own clock, so the listener comes after the first
    // evaluation by the test's clock: by night in Vaduz it would hear that change too.)
    app::ColorSchemeMonitor_t early([] { return app::Scheme_t::Automatic; }, ShellTestPosition(47.141, 9.521));
    early.now = [] { return ShellTestUtc(1980, 1, 1, 23, 0); };
    early.Evaluate();
    EXPECT_EQ(app::Scheme_t::Day, early.GetCurrentScheme());
    SchemeRecorder_t listener;
    early.AddListener(&listener);
    EXPECT_FALSE(app::ReceiverSeconds(ShellTestUtc(1989, 12, 30, 0, 0)).IsSet());
    EXPECT_EQ(86400u, app::ReceiverSeconds(ShellTestUtc(1990, 1, 1, 0, 0)).Get());
    // Listeners hear a change, once.
    early.now = [] { return ShellTestUtc(2026, 6, 21, 23, 30); };
    early.Evaluate();
    early.Evaluate();
    EXPECT_EQ(std::vector<app::Scheme_t>{app::Scheme_t::Night}, listener.seen);
    early.RemoveListener(&listener);
}

TEST(AppColorScheme, TheSettingOverridesTheSun)
{
    app::Scheme_t setting = app::Scheme_t::Night;
    app::ColorSchemeMonitor_t monitor([&] { return setting; }, ShellTestPosition(47.141, 9.521));
    monitor.now = [] { return ShellTestUtc(2026, 6, 21, 11, 0); };
    EXPECT_EQ(app::Scheme_t::Night, monitor.GetCurrentScheme());
    setting = app::Scheme_t::Day;
    EXPECT_EQ(app::Scheme_t::Day, monitor.GetCurrentScheme());
    setting = static_cast<app::Scheme_t>(7);  // not range-checked when stored: counts as day
    EXPECT_EQ(app::Scheme_t::Day, monitor.GetCurrentScheme());
}

TEST(AppUserTimeStr, FixedOffsetsAndTheirTexts)
{
    const glo::Time_t t = ShellTestUtc(2026, 12, 17, 7, 5);
    const struct {
        std::int32_t minutes;
        const char* time;
        const char* offset;
    } cases[] = {
        {0, "07:05:00", "UTC"},     {60, "08:05:00", "UTC+01:00"},    {-210, "03:35:00", "UTC-03:30"},
        {330, "12:35:00", "UTC+05:30"}, {-720, "19:05:00", "UTC-12:00"}, {20 * 60, "20:05:00", "UTC+13:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        const app::UserTimeStr_t text(t, false, c.minutes);
        EXPECT_EQ(c.time, text.FormatTime());
        EXPECT_EQ(std::string(c.time) + " " + c.offset, text.FormatDateTime());
    }
    // The computer's zone as the C library gives it: the time alone, no offset text.
    support::ScopedEnv_t zone("TZ", "Europe/Vaduz");
    ::tzset();
    const app::UserTimeStr_t winter(t, true, 0), summer(ShellTestUtc(2026, 7, 1, 7, 5), true, 0);
    EXPECT_EQ("08:05:00", winter.FormatDateTime());
    EXPECT_EQ("", winter.FormatUtcOffset());
    EXPECT_EQ(60, winter.GetOffsetMinutes());
    EXPECT_EQ("09:05:00", summer.FormatDateTime());
    EXPECT_EQ(120, summer.GetOffsetMinutes());
}

// The holder follows the foundation library's time settings, which keep the offset in seconds.
TEST(AppUserTimeStr, FollowsTheTimeSettings)
{
    win::TimeSettings_t& times = win::GetTimeSettings();
    const bool local = times.useLocalTime.Get();
    const glo::TimeSpan_t offset = times.userUtcOffset.Get();
    const glo::Time_t t = ShellTestUtc(2026, 12, 17, 7, 5);
    times.useLocalTime.Set(false);
    times.userUtcOffset.Set(glo::TimeSpan_t(2 * 3600));
    EXPECT_EQ("09:05:00 UTC+02:00", app::UserTimeStr_t(t).FormatDateTime());
    times.userUtcOffset.Set(glo::TimeSpan_t(-5.5 * 3600));
    EXPECT_EQ("01:35:00 UTC-05:30", app::UserTimeStr_t(t).FormatDateTime());
    // The app's own settings object on the same key leaves the offset as the time settings keep it.
    const app::Registry_t registry(win::AppSettingsKey());
    EXPECT_EQ(-5.5 * 3600, win::TimeSettings_t(win::AppSettingsKey()).userUtcOffset.Get().GetSeconds());
    times.useLocalTime.Set(local);
    times.userUtcOffset.Set(offset);
}

TEST(AppDebugServer, WritesOnlyWhileOnPrivatelyAndNeverThroughALink)
{
    support::TempDir_t dir;
    win::DebugLoggingOn = false;
    {
        app::DebugServer_t log("Quiet.txt", dir.Path());
        log.Write("nothing\n");
        EXPECT_FALSE(log.IsOpen());
    }
    EXPECT_FALSE(::access((dir / "Quiet.txt").c_str(), F_OK) == 0);
    win::DebugLoggingOn = true;
    {
        app::DebugServer_t log("Nav.txt", dir.Path());
        log.Write("first ").Write(std::int64_t(42)).Write(" line\nsecond\n");
    }
    const std::string text = support::ReadFile(dir / "Nav.txt");
    EXPECT_NE(std::string::npos, text.find("***************** New Run ****************************\n"));
    EXPECT_NE(std::string::npos, text.find(": first 42 line\n"));
    EXPECT_NE(std::string::npos, text.find(": second\n"));
    struct stat st {};
    ASSERT_EQ(0, ::stat((dir / "Nav.txt").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // A log of an earlier run that others could read is closed to them when it is opened again.
    ASSERT_EQ(0, ::chmod((dir / "Nav.txt").c_str(), 0644));
    {
        app::DebugServer_t log("Nav.txt", dir.Path());
        log.Write("third\n");
    }
    ASSERT_EQ(0, ::stat((dir / "Nav.txt").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_NE(std::string::npos, support::ReadFile(dir / "Nav.txt").find(": second\n"));
    // A link planted at the log's name is not followed: its target stays as it was.
    support::WriteFile(dir / "victim", "keep");
    ASSERT_EQ(0, ::symlink((dir / "victim").c_str(), (dir / "Sim.txt").c_str()));
    {
        app::DebugServer_t log("Sim.txt", dir.Path());
        log.Write("attack\n");
        EXPECT_FALSE(log.IsOpen());
    }
    EXPECT_EQ("keep", support::ReadFile(dir / "victim"));
    win::DebugLoggingOn = false;
}

// A run's log is made anew through the safe replacement, as the other debug logs are: a hard
// link to the old log keeps the earlier run alone, the log keeps it and adds the new run after
// its banner, and no temporary is left beside it.
TEST(AppDebugServer, EachRunReplacesTheLogSafely)
{
    support::TempDir_t dir;
    win::DebugLoggingOn = true;
    support::WriteFile(dir / "Nav.txt", "earlier run\n");
    ASSERT_EQ(0, ::link((dir / "Nav.txt").c_str(), (dir / "kept.txt").c_str()));
    {
        app::DebugServer_t log("Nav.txt", dir.Path());
        log.Write("this run\n");
        EXPECT_TRUE(log.IsOpen());
        log.Write("more\n");
    }
    win::DebugLoggingOn = false;
    EXPECT_EQ("earlier run\n", support::ReadFile(dir / "kept.txt"));
    const std::string text = support::ReadFile(dir / "Nav.txt");
    EXPECT_EQ(0u, text.find("earlier run\n"));
    const std::size_t banner = text.find("New Run"), line = text.find(": this run\n"), more = text.find(": more\n");
    ASSERT_NE(std::string::npos, banner);
    EXPECT_TRUE(banner < line && line < more && more != std::string::npos) << text;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Nav.txt", "kept.txt"}), names);
    // A folder in the log's place is left as it is, and the log says why it stays silent.
    ASSERT_EQ(0, ::mkdir((dir / "Folder.txt").c_str(), 0700));
    win::DebugLoggingOn = true;
    app::DebugServer_t folder("Folder.txt", dir.Path());
    folder.Write("text\n");
    win::DebugLoggingOn = false;
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_NE(std::string::npos, folder.GetError().find("Folder.txt"));
}

TEST(AppRegistry, DefaultsAreWrittenAtFirstStartAndWrongTypesReplaced)
{
    support::TempDir_t dir;
    auto store = std::make_shared<pal::Registry_t>(dir / "user.db");
    const win::RegKey_t hive(store, "HKEY_CURRENT_USER");
    const win::RegKey_t root(hive, "Software\\Velmor\\Tarvik\\Settings", win::RegKey_t::KeyCreator_t());
    // A value left by another program in the wrong type, and an enumeration out of range.
    const std::uint8_t dword[4] = {3, 0, 0, 0};
    root.SetValue("VesselSize", win::kRegDword, dword, 4);
    const std::uint8_t seven[4] = {7, 0, 0, 0};
    root.SetValue("ColorScheme", win::kRegBinary, seven, 4);
    app::Registry_t settings(root);
    EXPECT_EQ(app::Registry_t::VesselSize_t::Small, settings.vesselSize.Get());
    const auto stored = root.TryQueryValue("VesselSize");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(win::kRegBinary, stored->type);
    EXPECT_EQ(4u, stored->bytes.size());
    EXPECT_EQ(7, static_cast<int>(settings.colorScheme.Get()));
    // Present with their defaults, of the right size.
    const struct {
        const char* name;
        std::size_t size;
    } present[] = {{"DrawDetailedMaps", 1}, {"Detail", 4}, {"FileOpenFormat", 2}, {"DistanceFilterThreshold", 8}, {"ShowInfoBar", 1}};
    for (const auto& p : present) {
        SCOPED_TRACE(p.name);
        const auto v = root.TryQueryValue(p.name);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(p.size, v->bytes.size());
    }
    EXPECT_TRUE(root.TryQueryValue("Default Directory").has_value());
    // Absent until their owners store them.
    for (const char* name : {"StartMaximized", "FrameRect", "StatusSplitSize", "CurrentTool", "ShowDebug"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(root.TryQueryValue(name).has_value());
    }
    EXPECT_FALSE(settings.frameRect.IsSet());
    EXPECT_THROW(settings.frameRect.Get(), win::RegError_t);
    settings.frameRect.Set(app::FrameRect_t{-10, 20, 1014, 788});
    app::Registry_t again(root);
    ASSERT_TRUE(again.frameRect.IsSet());
    EXPECT_EQ((app::FrameRect_t{-10, 20, 1014, 788}), again.frameRect.Get());
}

TEST(AppText, PlaceholdersAreFilledAndArgumentsNeverLost)
{
    EXPECT_EQ("Tarvik cannot use the file /a b.", app::FillText("%0 cannot use the file %1.", {"Tarvik", "/a b"}));
    EXPECT_EQ("100 % of %0", app::FillText("100 %% of %0", {}));
    // A text without the placeholder (a string missing from the resource file) keeps the argument.
    EXPECT_EQ("#510 /data/DOZ.udb", app::FillText("#510", {"/data/DOZ.udb"}));
    // An argument holding a placeholder is not scanned again.
    EXPECT_EQ("file %1 here", app::FillText("file %0 here", {"%1", "x"}).substr(0, 12));
}

} // namespace
