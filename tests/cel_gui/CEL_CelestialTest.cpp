// The sun and moon: rising, setting, sky places and the day counts to the nearest new or full
// moon against PyEphem (run by Debian's own /usr/bin/python3 through ephem_sky.py); the moon
// picture, the sky plot and the sun and moon dialog read back from their windows.

#include "cel/gui/CEL_Celestial.h"
#include "cel/gui/CEL_CelestialInfoDialog.h"
#include "cel/gui/CEL_MoonPhasesCtrl.h"
#include "cel/gui/CEL_SunMoonViewCtrl.h"

#include "glo/GLO_Exception.h"
#include "support/TestSupport.h"
#include "win/WIN_TimeSettings.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double kCelDeg = 3.14159265358979323846 / 180;

geo::Position_t CelAt(double lat, double lon)
{
    return geo::Position_t(static_cast<std::int32_t>(std::lround(lat / 180 * 2147483648.0)),
                           static_cast<std::int32_t>(std::lround(lon / 180 * 2147483648.0)));
}

glo::Time_t CelUtc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return glo::Time_t::FromFieldsUtc(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo), static_cast<std::uint16_t>(d),
                                      static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(mi), 0);
}

// Times and places in UTC for the tests: the program's settings show UTC.
struct CelUtcSettings_t {
    CelUtcSettings_t()
    {
        win::GetTimeSettings().useLocalTime.Set(false);
        win::GetTimeSettings().userUtcOffset.Set(glo::TimeSpan_t(0));
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};

struct CelCase_t {
    const char* place;
    double lat, lon;
    int year, month, day, hour;
};

// Mid-latitudes both sides of Greenwich and of the equator, the equator, the far north in
// midsummer and midwinter (polar day and night at 78 degrees), 1995 to 2035.
const CelCase_t kCelCases[] = {
    {"Vaduz, summer", 47.14, 9.52, 2015, 6, 12, 12},     {"Vaduz, winter", 47.14, 9.52, 2021, 12, 3, 8},
    {"New York", 40.71, -74.0, 2008, 3, 20, 23},        {"Sydney", -33.87, 151.21, 1995, 9, 1, 3},
    {"Quito", -0.18, -78.47, 2030, 1, 15, 17},          {"Reykjavik, equinox", 64.15, -21.94, 2024, 3, 20, 14},
    {"Longyearbyen, midsummer", 78.22, 15.65, 2016, 6, 21, 0}, {"Longyearbyen, midwinter", 78.22, 15.65, 2016, 12, 21, 12},
    {"Honolulu", 21.31, -157.86, 2035, 7, 4, 6},        {"Cape Town", -33.92, 18.42, 2001, 11, 25, 20},
    // 64 to 70 degrees north, where the sun and the moon cross the horizon at a shallow angle: the
    // sunset after midnight UTC, midwinter, an equinox far west, a day of 84 minutes before the
    // polar night, and the first day of the midnight sun (the refraction keeps it up).
    {"Reykjavik, midsummer", 64.15, -21.94, 2019, 6, 21, 23}, {"Reykjavik, midwinter", 64.15, -21.94, 2020, 12, 21, 13},
    {"Fairbanks, autumn equinox", 64.84, -147.72, 2022, 9, 22, 20},
    {"Tromso, before the polar night", 69.65, 18.96, 2023, 11, 26, 10},
    {"Longyearbyen, first day of the midnight sun", 78.22, 15.65, 2016, 4, 18, 23},
};

struct CelReference_t {
    std::int64_t sunrise, sunset, moonrise, moonset;
    double sunAz, sunEl, moonAz, moonEl;
    std::int64_t phases[4];  // next new, last new, next full, last full
};

// The reference lines, or none when Debian's python3 has no ephem.
std::vector<CelReference_t> CelEphem()
{
    const support::TempDir_t dir;
    const std::string input = dir.Path() + "/in.txt", output = dir.Path() + "/out.txt";
    {
        std::ofstream in(input);
        for (const CelCase_t& c : kCelCases) {
            const glo::Time_t day = CelUtc(c.year, c.month, c.day), at = CelUtc(c.year, c.month, c.day, c.hour);
            in << c.lat << ' ' << c.lon << ' ' << day.GetSeconds() << ' ' << at.GetSeconds() << '\n';
        }
    }
    const std::string command = "/usr/bin/python3 " CEL_GUI_TEST_DIR "/ephem_sky.py < " + input + " > " + output + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::vector<CelReference_t> refs;
    std::ifstream out(output);
    CelReference_t r{};
    while (out >> r.sunrise >> r.sunset >> r.moonrise >> r.moonset >> r.sunAz >> r.sunEl >> r.moonAz >> r.moonEl >> r.phases[0] >>
           r.phases[1] >> r.phases[2] >> r.phases[3])
        refs.push_back(r);
    return refs;
}

double CelAngleDiff(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

TEST(CelCelestial, SunAndMoonAgreeWithEphem)
{
    const CelUtcSettings_t utc;
    const std::vector<CelReference_t> refs = CelEphem();
    if (refs.empty()) GTEST_SKIP() << "Debian's python3 has no ephem (python3-ephem)";
    ASSERT_EQ(refs.size(), std::size(kCelCases));
    double worstSun = 0, worstMoon = 0, worstSunPlace = 0, worstMoonPlace = 0;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        const CelCase_t& c = kCelCases[i];
        const CelReference_t& r = refs[i];
        SCOPED_TRACE(c.place);
        const geo::Position_t at = CelAt(c.lat, c.lon);
        const cel::DayEvents_t e = cel::ComputeDayEvents(at, CelUtc(c.year, c.month, c.day));
        const auto compare = [](const std::optional<glo::Time_t>& ours, std::int64_t theirs, double tolerance, double& worst,
                                const char* what) {
            ASSERT_EQ(ours.has_value(), theirs != -1) << what;
            if (!ours) return;
            const double d = std::abs(static_cast<double>(ours->GetSeconds() - theirs));
            worst = std::max(worst, d);
            EXPECT_LE(d, tolerance) << what;
        };
        // Within 2 minutes (sun) and 5 (moon). Polar day and night have no sun events.
        compare(e.sunrise, r.sunrise, 120, worstSun, "sunrise");
        compare(e.sunset, r.sunset, 120, worstSun, "sunset");
        compare(e.moonrise, r.moonrise, 300, worstMoon, "moonrise");
        compare(e.moonset, r.moonset, 300, worstMoon, "moonset");
        // Sky places within half a degree.
        const glo::Time_t when = CelUtc(c.year, c.month, c.day, c.hour);
        const cel::SkyPlace_t sun = cel::SunPlace(at, when), moon = cel::MoonPlace(at, when);
        for (const auto& [ours, az, el, worst, what] :
             {std::tuple{sun, r.sunAz, r.sunEl, &worstSunPlace, "sun"}, std::tuple{moon, r.moonAz, r.moonEl, &worstMoonPlace, "moon"}}) {
            constexpr double tolerance = 0.5;
            const double dEl = std::abs(ours.elevation / kCelDeg - el);
            const double dAz = CelAngleDiff(ours.azimuth / kCelDeg, az) * std::cos(el * kCelDeg);
            double& worstPlace = *worst;
            worstPlace = std::max({worstPlace, dEl, dAz});
            EXPECT_LE(dEl, tolerance) << what << " elevation";
            EXPECT_LE(dAz, tolerance) << what << " azimuth (on the sky)";
        }
        // Day counts to the nearest phase: whole UTC days from the date to each phase's day.
        const std::int64_t day = CelUtc(c.year, c.month, c.day).GetSeconds() / 86400;
        cel::MoonPhaseCount_t expected{0, 256};
        for (int k = 0; k < 4; ++k) {
            const std::int64_t phaseDay = r.phases[k] / 86400;
            const int days = static_cast<int>(k % 2 == 0 ? phaseDay - day : day - phaseDay);
            if (days < expected.days) expected = {k == 0 ? 0 : k == 1 ? 1 : k == 2 ? 2 : 3, days};
        }
        const cel::MoonPhaseCount_t ours = cel::NearestMoonPhase(c.year, c.month, c.day, 0);
        EXPECT_EQ(ours.days, expected.days);
        EXPECT_EQ(ours.event, expected.event);
    }
    std::printf("worst against ephem: sun %.0f s, moon %.0f s, sun's place %.2f, moon's %.2f degrees\n", worstSun, worstMoon,
                worstSunPlace, worstMoonPlace);
}

// Published moon phases (UTC): new moon 2024-01-11 11:57, full moon 2024-01-25 17:54, first
// quarter 2024-01-18 03:53; the sun at the June solstice at noon on the tropic, at the pole, and
// at the equinox on the equator.
TEST(CelCelestial, MoonPhasesAndTheSunAgreeWithTheAlmanac)
{
    const struct {
        const char* what;
        int month, day, hour, minute;
        double lit, tolerance;
        bool waning;
    } moons[] = {
        {"new", 1, 11, 11, 57, 0.0, 0.01, false},
        {"waxing: the day after", 1, 12, 12, 0, 0.03, 0.03, false},
        {"first quarter", 1, 18, 3, 53, 0.5, 0.02, false},
        {"full", 1, 25, 17, 54, 1.0, 0.01, true},
    };
    for (const auto& c : moons) {
        const cel::MoonPhase_t phase = cel::MoonPhaseAt(CelUtc(2024, c.month, c.day, c.hour, c.minute));
        EXPECT_NEAR((1 - phase.cosine) / 2, c.lit, c.tolerance) << c.what;
        if (c.lit > 0.02 && c.lit < 0.98) EXPECT_EQ(phase.waning, c.waning) << c.what;
    }
    const glo::Time_t solstice = CelUtc(2024, 6, 20, 12);
    EXPECT_GT(cel::SunPlace(CelAt(23.44, 0), solstice).elevation / kCelDeg, 85.0);
    const cel::DayEvents_t pole = cel::ComputeDayEvents(CelAt(89.9, 0), CelUtc(2024, 6, 20));
    EXPECT_FALSE(pole.sunrise.has_value());
    EXPECT_FALSE(pole.sunset.has_value());
    const cel::DayEvents_t equator = cel::ComputeDayEvents(CelAt(0, 0), CelUtc(2024, 3, 20));
    ASSERT_TRUE(equator.sunrise && equator.sunset);
    EXPECT_NEAR(glo::Time_t::Difference(*equator.sunrise, CelUtc(2024, 3, 20)).GetSeconds() / 3600, 6.0, 0.25);
    EXPECT_NEAR(glo::Time_t::Difference(*equator.sunset, CelUtc(2024, 3, 20)).GetSeconds() / 3600, 18.1, 0.25);
}

// Order of the phase events: 0 next new (2 = last new is 1 here), 2 next full, 3 last full.
TEST(CelCelestial, PhaseTextsOfTheNearestNewOrFullMoon)
{
    const CelUtcSettings_t utc;
    // New moons 2015-07-16 01:24 and 2015-08-14 14:53 UTC, full moons 2015-07-02 02:20 and
    // 2015-07-31 10:43 UTC (PyEphem).
    struct Case_t {
        int month, day;
        const char* text;
    } cases[] = {
        {7, 28, "3 days to the next full moon"},  // 12 days after the new moon, 3 before the full
        {7, 17, "1 day since the last new moon"},
        {7, 31, "Full moon today"},
        {7, 16, "New moon today"},
        {8, 1, "1 day since the last full moon"},
        {7, 8, "6 days since the last full moon"},
    };
    for (const Case_t& c : cases) {
        cel::MoonPhasesCtrl_t moon(CelAt(47, 9), CelUtc(2015, c.month, c.day, 12));
        EXPECT_EQ(moon.GetPhaseText(), c.text) << c.month << "-" << c.day;
    }
    // A full moon earlier on the day reads as today's full moon too.
    cel::MoonPhasesCtrl_t early(CelAt(47, 9), CelUtc(2015, 7, 2, 23));
    EXPECT_EQ(early.GetPhaseText(), "Full moon today");
}

TEST(CelCelestial, TheMoonPictureDarkensTheUnlitSide)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(200, 200, 200));  // a grey square: every pixel of it lit
    const auto dark = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 30; };
    // Full moon: the picture as it is; new moon: black across the whole control, whatever its width.
    const QImage full = cel::MoonPhasesCtrl_t::Paint(picture, 120, 100, -1, true);
    EXPECT_FALSE(dark(full, 5, 5));
    EXPECT_FALSE(dark(full, 60, 50));
    for (const int width : {100, 120, 37}) {
        const QImage none = cel::MoonPhasesCtrl_t::Paint(picture, width, 80, 1, true);
        EXPECT_TRUE(dark(none, 1, 1)) << width;
        EXPECT_TRUE(dark(none, width - 2, 40)) << width;
    }
    // First quarter: the left half dark in the north, the right half in the south.
    const QImage north = cel::MoonPhasesCtrl_t::Paint(picture, 120, 100, 0, true);
    EXPECT_TRUE(dark(north, 30, 50));
    EXPECT_FALSE(dark(north, 90, 50));
    const QImage south = cel::MoonPhasesCtrl_t::Paint(picture, 120, 100, 0, false);
    EXPECT_FALSE(dark(south, 30, 50));
    EXPECT_TRUE(dark(south, 90, 50));
    // A crescent (c = 0.5: three quarters dark) is dark past the middle line on its dark side.
    const QImage crescent = cel::MoonPhasesCtrl_t::Paint(picture, 120, 100, 0.5, true);
    EXPECT_EQ(cel::MoonPhasesCtrl_t::DarkWidth(120, 0.5), 90);
    EXPECT_TRUE(dark(crescent, 80, 50));
    EXPECT_FALSE(dark(crescent, 100, 50));
}

TEST(CelCelestial, TheSkyPlotAndTheBodiesInIt)
{
    const CelUtcSettings_t utc;
    cel::SunMoonViewCtrl_t view(0);
    view.PlaceIn({0, 0, 200, 150});
    EXPECT_EQ(view.GetCentre(), (pal::gui::Point_t{75, 75}));
    EXPECT_EQ(view.GetDiameter(), 135);
    const double half = 90 * kCelDeg;
    EXPECT_EQ(view.PolarToPoint(0, half), (pal::gui::Point_t{75, 75}));
    EXPECT_EQ(view.PolarToPoint(0, 0), (pal::gui::Point_t{75, 8}));     // north on the horizon: 67.5 up
    EXPECT_EQ(view.PolarToPoint(half, 0), (pal::gui::Point_t{143, 75}));  // east to the right
    // No bodies without a place and a time; then the sun and the moon, mirrored when below.
    EXPECT_TRUE(view.Marks().empty());
    const geo::Position_t vaduz = CelAt(47.14, 9.52);
    const glo::Time_t midnight = CelUtc(2015, 6, 12, 0);
    view.SetPositionAndTime(vaduz, midnight);
    const std::vector<cel::SunMoonViewCtrl_t::Mark_t> marks = view.Marks();
    ASSERT_EQ(marks.size(), 2u);
    const cel::SkyPlace_t sun = cel::SunPlace(vaduz, midnight);
    ASSERT_LT(sun.elevation, 0);
    EXPECT_EQ(marks[0].cell, cel::SunMoonViewCtrl_t::kSunDown);
    EXPECT_EQ(marks[0].centre, view.PolarToPoint(sun.azimuth, -sun.elevation));
    // Night colours: a black disc with light yellow rings.
    view.CreateDrawingObjects(1);
    EXPECT_EQ(view.GetColors().brush, pal::gui::Rgb(0, 0, 0));
    EXPECT_EQ(view.GetColors().pen, pal::gui::Rgb(255, 255, 176));
}

TEST(CelCelestial, TheDialogShowsTheDayAndRecomputesOnlyOnAChange)
{
    const CelUtcSettings_t utc;
    // Polar day: no sunrise nor sunset, the moon's times shown as they come.
    cel::CelestialInfoDialog_t dialog(CelAt(80, 15), CelUtc(2016, 6, 21, 12));
    ASSERT_TRUE(dialog.CreateModeless());
    const std::string none = glo::LoadString(cel::CelestialInfoDialog_t::kStrNoEvent);
    EXPECT_EQ(dialog.GetItemText(cel::CelestialInfoDialog_t::kSunrise), none);
    EXPECT_EQ(dialog.GetItemText(cel::CelestialInfoDialog_t::kSunset), none);
    EXPECT_EQ(dialog.GetItemText(cel::CelestialInfoDialog_t::kMoonrise),
              cel::CelestialInfoDialog_t::EventText(dialog.GetEvents().moonrise));
    EXPECT_FALSE(dialog.GetItemText(cel::CelestialInfoDialog_t::kPhaseText).empty());
    // With VELMOR_DIALOG_PNG_DIR set, the dialog is written there for a person to look at.
    if (const char* dir = std::getenv("VELMOR_DIALOG_PNG_DIR")) {
        dialog.Moon().UpdateNow();
        dialog.Sky().UpdateNow();
        dialog.Grab().save(QString(dir) + "/celestial_dialog.png");
    }
    const int refreshes = dialog.GetRefreshCount();
    // The same date and time chosen again: nothing recomputed.
    dialog.Pickers().SetTime(false, dialog.GetTime());
    dialog.OnDateTimeChange();
    EXPECT_EQ(dialog.GetRefreshCount(), refreshes);
    // Another day: recomputed, the events of that day.
    dialog.Pickers().SetTime(false, CelUtc(2016, 12, 21, 12));
    dialog.OnDateTimeChange();
    EXPECT_EQ(dialog.GetRefreshCount(), refreshes + 1);
    EXPECT_EQ(dialog.GetTime(), CelUtc(2016, 12, 21, 12));
    EXPECT_FALSE(dialog.GetEvents().sunrise.has_value());  // polar night
    // West of Greenwich the sunset after 00:00 UTC is the same local day's.
    const cel::DayEvents_t west = cel::ComputeDayEvents(CelAt(40.71, -74.0), CelUtc(2015, 6, 12));
    ASSERT_TRUE(west.sunrise && west.sunset);
    EXPECT_LT(west.sunrise->GetSeconds(), west.sunset->GetSeconds());
    EXPECT_GT(west.sunset->GetSeconds(), CelUtc(2015, 6, 13).GetSeconds());
    EXPECT_EQ(cel::CelestialInfoDialog_t::EventText(CelUtc(2015, 6, 12, 9, 26)).substr(0, 5) == "09:26" ||
                  cel::CelestialInfoDialog_t::EventText(CelUtc(2015, 6, 12, 9, 26)).substr(0, 7) == "9:26 AM",
              true);
    dialog.Destroy();
}

} // namespace
