// The sky plot: where a satellite lies on the disc, which satellites are kept, and the drawn
// control read back pixel by pixel.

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

ioa::SatEntry_t SkySat(std::uint8_t number, std::uint16_t azimuth, std::uint8_t elevation, std::uint8_t status)
{
    ioa::SatEntry_t entry;
    entry.satelliteNumber = number;
    entry.azimuth = azimuth;
    entry.elevation = elevation;
    entry.status = status;
    entry.signalStrength = 4000;
    return entry;
}

ioa::SatDataMsg_t SkyReport(const std::vector<ioa::SatEntry_t>& entries)
{
    ioa::SatDataMsg_t report;
    for (std::size_t i = 0; i < entries.size() && i < report.satellites.size(); ++i) report.satellites[i] = entries[i];
    return report;
}

TEST(CelSatelliteViewCtrl, PlotPositionsNorthUpClockwiseZenithInTheCentre)
{
    const struct {
        double azimuth, elevation, x, y;
        const char* what;
    } cases[] = {
        {0, 90, 100, 100, "zenith"},      {123, 90, 100, 100, "zenith, any azimuth"},
        {0, 0, 100, 20, "north horizon"}, {90, 0, 180, 100, "east horizon"},
        {180, 0, 100, 180, "south"},      {270, 45, 60, 100, "west, half way up"},
        {360, 0, 100, 20, "full circle"}, {45, -10, 100 + 80 * M_SQRT1_2, 100 - 80 * M_SQRT1_2, "below the horizon: on the rim"},
    };
    for (const auto& c : cases) {
        const Sky_t::PlotPoint_t p = Sky_t::PlotPosition(c.azimuth, c.elevation, 100, 100, 80);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.what;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.what;
    }
}

TEST(CelSatelliteViewCtrl, KeepsNumberedSatellitesWithAPositionAndClears)
{
    Sky_t sky;
    sky.SetSatData(SkyReport({SkySat(0, 10, 10, 1), SkySat(3, 10, 10, 1), SkySat(60, 10, 10, 1), SkySat(122, 200, 30, 0),
                              SkySat(9, 0, 200, 1), SkySat(3, 90, 45, 0)}));
    std::vector<unsigned> numbers;
    for (const auto& entry : sky.GetSatellites()) numbers.push_back(entry.first);
    EXPECT_EQ(numbers, (std::vector<unsigned>{3, 122}));
    EXPECT_EQ(sky.GetSatellites().at(3).azimuth, 90);  // the later entry of a number wins
    EXPECT_EQ(Sky_t::LabelOf(3), "03");
    EXPECT_EQ(Sky_t::LabelOf(122), "35");
    EXPECT_EQ(Sky_t::LabelOf(0), "--");
    sky.Clear();
    EXPECT_TRUE(sky.GetSatellites().empty());
}

pal::gui::Color_t SkyPixel(Sky_t& sky, double x, double y)
{
    sky.UpdateNow();
    const QRgb rgb = sky.Surface()->pixel(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    return pal::gui::Rgb(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                         static_cast<std::uint8_t>(qBlue(rgb)));
}

TEST(CelSatelliteViewCtrl, DrawsEachSatelliteAtItsPlaceInItsStatusColour)
{
    Sky_t sky;
    ASSERT_TRUE(sky.Create(nullptr, {0, 0, 200, 200}, 0));
    const pal::gui::Rect_t client = sky.GetClientRect();
    const double cx = client.left + client.Width() / 2.0;
    const double cy = client.top + client.Height() / 2.0;
    sky.SetSatData(SkyReport({SkySat(5, 90, 60, 1), SkySat(17, 225, 20, 0)}));
    QImage scratch(8, 8, QImage::Format_RGB32);
    pal::gui::Dc_t dc(&scratch);
    const double radius = std::min(client.Width(), client.Height()) / 2.0 - dc.GetTextExtent("W").cy - 1;
    const double discRadius = std::max(dc.GetTextExtent("88").cx, dc.GetTextExtent("88").cy) / 2.0 + 2;
    // How many pixels of a colour lie in the square of a satellite's disc at that place.
    auto count = [&](double azimuth, double elevation, pal::gui::Color_t colour) {
        const Sky_t::PlotPoint_t p = Sky_t::PlotPosition(azimuth, elevation, cx, cy, radius);
        int n = 0;
        for (double y = p.y - discRadius; y <= p.y + discRadius; ++y)
            for (double x = p.x - discRadius; x <= p.x + discRadius; ++x) n += SkyPixel(sky, x, y) == colour;
        return n;
    };
    const int disc = static_cast<int>(discRadius * discRadius);  // well under the disc's area
    EXPECT_GT(count(90, 60, sky.GetColors().tracked), disc);
    EXPECT_EQ(count(90, 60, sky.GetColors().untracked), 0);
    EXPECT_GT(count(225, 20, sky.GetColors().untracked), disc);
    EXPECT_EQ(count(225, 20, sky.GetColors().tracked), 0);
    EXPECT_EQ(count(30, 45, sky.GetColors().tracked) + count(30, 45, sky.GetColors().untracked), 0);
    EXPECT_EQ(SkyPixel(sky, client.left + 1, client.top + 1), sky.GetColors().background);
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
        sky.Surface()->save(QString::fromStdString(std::string(folder) + "/sky-plot-day.png"));

    sky.SetColorScheme(1);
    EXPECT_EQ(SkyPixel(sky, client.left + 1, client.top + 1), sky.GetColors().background);
    EXPECT_GT(count(30, 45, sky.GetColors().sky), disc);
    sky.Clear();
    EXPECT_EQ(count(90, 60, sky.GetColors().tracked), 0);
    EXPECT_GT(count(90, 60, sky.GetColors().sky), disc);
}

} // namespace
