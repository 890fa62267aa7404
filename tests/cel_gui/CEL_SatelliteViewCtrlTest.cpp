// The satellites in the sky plot: which records are drawn, their icons and labels, where they
// stand, and the drawn control read back in the day and night colours.

#include "cel/gui/CEL_SatelliteViewCtrl.h"

#include "pal/gui/PAL_Dc.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Sky_t = cel::SatelliteViewCtrl_t;

ioa::SatEntry_t SkySat(std::uint8_t number, std::uint16_t azimuth, std::uint8_t elevation, std::uint8_t status,
                       std::int16_t snr = 4000)
{
    ioa::SatEntry_t entry;
    entry.satelliteNumber = number;
    entry.azimuth = azimuth;
    entry.elevation = elevation;
    entry.status = status;
    entry.signalStrength = snr;
    return entry;
}

ioa::SatDataMsg_t SkyReport(const std::vector<ioa::SatEntry_t>& entries)
{
    ioa::SatDataMsg_t report;
    for (std::size_t i = 0; i < entries.size() && i < report.satellites.size(); ++i) report.satellites[i] = entries[i];
    return report;
}

TEST(CelSatelliteViewCtrl, RecordsCellsAndLabels)
{
    const struct {
        ioa::SatEntry_t entry;
        bool drawn;
        int cell;
        const char* label;
    } cases[] = {
        {SkySat(5, 10, 10, 1, 2999), true, Sky_t::kWeak, "05"},
        {SkySat(130, 10, 10, 1, 4000), true, Sky_t::kTrackedFlagged, "43"},
        {SkySat(17, 10, 10, 0, 3000), true, Sky_t::kTracked, "17"},
        {SkySat(49, 10, 10, 0), true, Sky_t::kTracked, "49"},
        {SkySat(121, 10, 10, 0), true, Sky_t::kTracked, "34"},
        {SkySat(137, 10, 10, 0), true, Sky_t::kTracked, "50"},
        {SkySat(138, 10, 10, 0), true, Sky_t::kTracked, "--"},
        {SkySat(60, 10, 10, 0), false, 0, "--"},
        {SkySat(0, 10, 10, 0), false, 0, "--"},
        {SkySat(120, 10, 10, 0), false, 0, "--"},
        {SkySat(139, 10, 10, 0), false, 0, "--"},
        // A unit reports an elevation beyond 90 for a satellite it has no place of.
        {SkySat(7, 10, 200, 0), false, 0, "07"},
    };
    std::vector<ioa::SatEntry_t> entries, drawn;
    for (const auto& c : cases) {
        const unsigned n = c.entry.satelliteNumber;
        EXPECT_EQ(Sky_t::Shows(c.entry), c.drawn) << n;
        if (c.drawn) EXPECT_EQ(Sky_t::CellOf(c.entry), c.cell) << n;
        EXPECT_EQ(Sky_t::LabelOf(n), c.label) << n;
        entries.push_back(c.entry);
        if (c.drawn) drawn.push_back(c.entry);
    }
    Sky_t sky;
    EXPECT_TRUE(sky.GetSatellites().empty());
    sky.SetSatData(SkyReport(entries));  // the first 12 records of a report
    EXPECT_EQ(sky.GetSatellites(), drawn);
    sky.Clear();
    EXPECT_TRUE(sky.GetSatellites().empty());
}

TEST(CelSatelliteViewCtrl, SatellitesStandAtTheirAzimuthAndElevation)
{
    Sky_t sky;
    sky.PlaceIn({0, 0, 200, 150});  // centre (75, 75), diameter 135
    const int h = 14;
    const Sky_t::Mark_t zenith = sky.MarkOf(SkySat(3, 123, 90, 1), h);
    EXPECT_EQ(zenith.label, (pal::gui::Point_t{75, 75}));
    EXPECT_EQ(zenith.icon, (pal::gui::Point_t{75 - 12, 75 - 7 - 4}));
    EXPECT_EQ(zenith.cell, Sky_t::kTrackedFlagged);
    EXPECT_EQ(zenith.text, "03");
    EXPECT_EQ(sky.MarkOf(SkySat(3, 0, 0, 1), h).label, (pal::gui::Point_t{75, 8}));    // north on the horizon
    EXPECT_EQ(sky.MarkOf(SkySat(3, 90, 0, 1), h).label, (pal::gui::Point_t{143, 75}));  // east to the right
    EXPECT_EQ(sky.MarkOf(SkySat(3, 180, 45, 1), h).label, (pal::gui::Point_t{75, 109}));
}

pal::gui::Color_t SkyPixel(Sky_t& sky, int x, int y)
{
    const QRgb rgb = sky.Surface()->pixel(x, y);
    return pal::gui::Rgb(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                         static_cast<std::uint8_t>(qBlue(rgb)));
}

TEST(CelSatelliteViewCtrl, DrawsTheIconsOverTheSkyInDayAndNightColours)
{
    Sky_t sky;
    ASSERT_TRUE(sky.Create(nullptr, {0, 0, 200, 200}, 0));
    sky.SetSatData(SkyReport({SkySat(5, 90, 60, 1), SkySat(17, 270, 60, 0, 100)}));
    sky.UpdateNow();
    // Pixels of the icon square around a place that are not the disc's colour.
    const auto marked = [&](double azimuthDegrees) {
        const pal::gui::Point_t p = sky.PolarToPoint(azimuthDegrees / 57.29577951, 60 / 57.29577951);
        int n = 0;
        for (int y = p.y - 10; y <= p.y + 10; ++y)
            for (int x = p.x - 10; x <= p.x + 10; ++x) n += SkyPixel(sky, x, y) != sky.GetColors().brush;
        return n;
    };
    EXPECT_GT(marked(90), 60);
    EXPECT_GT(marked(270), 60);
    EXPECT_EQ(marked(0), 0);  // no satellite in the north
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
        sky.Surface()->save(QString::fromStdString(std::string(folder) + "/sky-plot-day.png"));

    // Night: a black disc with light yellow rings; the satellites' numbers stay black.
    sky.SetColorScheme(1);
    sky.UpdateNow();
    EXPECT_EQ(sky.GetColors().brush, pal::gui::Rgb(0, 0, 0));
    EXPECT_EQ(SkyPixel(sky, sky.GetCentre().x + 10, sky.GetCentre().y - 20), pal::gui::Rgb(0, 0, 0));
    const int r = sky.GetDiameter() / 2;
    EXPECT_EQ(SkyPixel(sky, sky.GetCentre().x, sky.GetCentre().y - r), pal::gui::Rgb(255, 255, 176));
    EXPECT_GT(marked(90), 60);
    sky.Clear();
    sky.UpdateNow();
    EXPECT_EQ(marked(90), 0);
}

} // namespace
