// The signal strength bars: which satellites get columns, their labels, bar heights and
// colours, read back from the drawn control.

#include "app/link/dlg/APP_SignalStrCtrl.h"

#include "cel/gui/CEL_SatelliteViewCtrl.h"
#include "pal/gui/PAL_Dc.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Ctrl_t = app::SignalStrCtrl_t;

// Checks the signal bars from two sides: by the satellites the control keeps from a report, and by
// the pixels it draws for them. SignalSat and SignalReport make the input, and DrawnBars_t works
// out where columns and baseline lie, so that single pixels can be looked up. A new report or
// monitor message replaces the previous satellites whole. The colours are shared by all controls,
// so a test that changes the scheme has to set it back before it ends.
ioa::SatEntry_t SignalSat(std::uint8_t number, std::int16_t signal, std::uint8_t status = 0)
{
    ioa::SatEntry_t entry;
    entry.satelliteNumber = number;
    entry.signalStrength = signal;
    entry.status = status;
    entry.elevation = 45;
    entry.azimuth = 90;
    return entry;
}

ioa::SatDataMsg_t SignalReport(const std::vector<ioa::SatEntry_t>& entries)
{
    ioa::SatDataMsg_t report;
    // Entries beyond the report's fixed number of places are left out, and places not filled keep
    // their default values.
    for (std::size_t i = 0; i < entries.size() && i < report.satellites.size(); ++i) report.satellites[i] = entries[i];
    return report;
}

std::vector<unsigned> NumbersOf(const Ctrl_t& ctrl)
{
    std::vector<unsigned> numbers;
    // The numbers come out in the order of the container's keys, which is ascending whatever the
    // order in the report.
    for (const auto& [number, entry] : ctrl.GetSatellites()) numbers.push_back(number);
    return numbers;
}

// The drawn control, with the geometry the painting uses.
struct DrawnBars_t {
    Ctrl_t ctrl;
    std::int32_t y0 = 0, x0 = 0, pitch = 0;

    DrawnBars_t()
    {
        EXPECT_TRUE(ctrl.Create(nullptr, {0, 0, 260, 120}, 0));
        // A small image that only serves to measure text; nothing is drawn on the control for it.
        QImage scratch(8, 8, QImage::Format_RGB32);
        pal::gui::Dc_t dc(&scratch);
        const pal::gui::Size_t digits = dc.GetTextExtent("88");
        const pal::gui::Rect_t client = ctrl.GetClientRect();
        // The height of one line of digits is kept free under the bars for the labels, so y0 is
        // the baseline the bars stand on.
        y0 = client.bottom - digits.cy;
        x0 = 2 * digits.cx / 3;
        // Twelve columns have eleven gaps between their centres. With a client width of 260 and
        // digits 15 wide, x0 is 10, the pitch is 240 / 11 = 21 in whole pixels, and the last
        // column is centred at 241.
        pitch = (client.Width() - 2 * x0) / 11;
    }
    pal::gui::Color_t Pixel(std::int32_t x, std::int32_t y)
    {
        // Paints any pending change first; otherwise the pixel could still come from the previous
        // data.
        ctrl.UpdateNow();
        const QRgb rgb = ctrl.Surface()->pixel(x, y);
        return pal::gui::Rgb(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                             static_cast<std::uint8_t>(qBlue(rgb)));
    }
    // The topmost row of the column's bar colour, or -1 when the column has no bar.
    std::int32_t BarTop(int column)
    {
        // Searches down the centre line of the column from the top to just above the baseline.
        // Only the two bar colours count, so grid lines, outline and background are passed over.
        const std::int32_t x = x0 + column * pitch;
        for (std::int32_t y = 0; y < y0; ++y) {
            const pal::gui::Color_t c = Pixel(x, y);
            if (c == Ctrl_t::GetColors().trackedBar || c == Ctrl_t::GetColors().otherBar) return y;
        }
        return -1;
    }
    void Save(const char* name)
    {
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR")) {
            ctrl.UpdateNow();
            ctrl.Surface()->save(QString::fromStdString(std::string(folder) + "/" + name));
        }
    }
};

TEST(AppSignalStrCtrl, LabelsAndBarShares)
{
    const struct {
        unsigned number;
        const char* label;
    } labels[] = {{1, "01"}, {32, "32"}, {49, "49"}, {50, "50"}, {51, "--"}, {120, "--"}, {121, "34"},
                  {122, "35"}, {137, "50"}, {138, "--"}, {139, "--"}, {0, "--"}};
    for (const auto& c : labels) EXPECT_EQ(Ctrl_t::LabelOf(c.number), c.label) << c.number;
    // Every augmentation satellite with a column reads as its NMEA number (its PRN less 87), as
    // in the sky plot beside the bars.
    for (unsigned prn = 121; prn <= 137; ++prn) {
        const unsigned nmea = prn - 87;
        EXPECT_EQ(Ctrl_t::LabelOf(prn), std::to_string(nmea)) << prn;
        EXPECT_EQ(Ctrl_t::LabelOf(prn), cel::SatelliteViewCtrl_t::LabelOf(prn)) << prn;
    }

    const struct {
        std::int32_t signal;
        double share;
    } shares[] = {{-100, 0.01}, {3000, 0.01}, {3018, 0.01}, {3900, 0.5}, {4800, 1.0}, {32000, 1.0}};
    // The values fit (signal - 3000) / 1800 held between 0.01 and 1: 3900 gives 900 / 1800 = 0.5
    // and 3018 gives 18 / 1800 = 0.01. Lower signals still get the smallest share and higher ones
    // stop at the full height.
    for (const auto& c : shares) EXPECT_DOUBLE_EQ(Ctrl_t::BarFraction(c.signal), c.share) << c.signal;
}

TEST(AppSignalStrCtrl, OnlyKnownNumbersAreKeptAndALaterEntryReplacesAnEarlierOne)
{
    Ctrl_t ctrl;
    ctrl.SetSatData(SignalReport({SignalSat(0, 4000), SignalSat(7, 3100), SignalSat(50, 4000), SignalSat(120, 4000),
                                  SignalSat(121, 4000), SignalSat(138, 4000), SignalSat(139, 4000), SignalSat(49, 4000),
                                  SignalSat(7, 4400, 1)}));
    // Keeping and labelling follow different ranges: 50 has a label but is dropped here, while 138
    // is kept although its label is "--". Satellite 7 came twice, with 3100 and then 4400, and the
    // later value stands.
    EXPECT_EQ(NumbersOf(ctrl), (std::vector<unsigned>{7, 49, 121, 138}));
    EXPECT_EQ(ctrl.GetSatellites().at(7).signalStrength, 4400);

    ioa::SvMonitorMsg_t monitor;
    monitor.records[0].satelliteNumber = 12;
    monitor.records[0].signal = 4200;
    monitor.records[0].elevation = 30;
    monitor.records[1].satelliteNumber = 80;
    ctrl.SetMonitorData(monitor);
    // Number 80 is dropped, and the satellites of the earlier report are gone as well.
    EXPECT_EQ(NumbersOf(ctrl), std::vector<unsigned>{12});
    const ioa::SatEntry_t& kept = ctrl.GetSatellites().at(12);
    EXPECT_EQ(kept.signalStrength, 4200);
    EXPECT_EQ(kept.elevation, 30);
    // The test sets neither azimuth nor status in the record; the kept entry has 0 and 1 for them.
    EXPECT_EQ(kept.azimuth, 0);
    EXPECT_EQ(kept.status, 1);

    ctrl.Clear();
    EXPECT_TRUE(ctrl.GetSatellites().empty());
}

TEST(AppSignalStrCtrl, BarsStandInNumberOrderWithTheirHeightAndStatusColour)
{
    DrawnBars_t bars;
    // Twelve satellites given out of order; a second report replaces the first whole.
    std::vector<ioa::SatEntry_t> entries;
    // Counts down, so entry 0 is satellite 13 and entry 11 is satellite 2. Odd numbers get status
    // 1, even ones 0.
    for (std::uint8_t n = 13; n >= 2; --n) entries.push_back(SignalSat(n, 3900, n % 2));
    ioa::SatDataMsg_t report = SignalReport(entries);
    bars.ctrl.SetSatData(report);
    entries[11] = SignalSat(1, 4800);  // 1 instead of 2...
    entries[0] = SignalSat(14, 3000);  // ...and 14 instead of 13
    bars.ctrl.SetSatData(SignalReport(entries));
    // The satellites are now 1, 3 to 12, and 14. Columns follow that order and not the number
    // itself: column 0 is 1, column 1 is 3, column 2 is 4 and column 11 is 14.
    ASSERT_EQ(bars.ctrl.GetSatellites().size(), 12u);

    const std::int32_t full = bars.BarTop(0);
    EXPECT_LE(full, 1);  // satellite 1 at full strength
    const std::int32_t half = bars.BarTop(1);  // satellite 3
    // A signal of 3900 is half the scale; one pixel either way allows for rounding.
    EXPECT_NEAR(half, bars.y0 / 2, 1);
    // Three rows above the baseline is inside the bar and clear of its outline at the foot.
    EXPECT_EQ(bars.Pixel(bars.x0 + bars.pitch, bars.y0 - 3), Ctrl_t::GetColors().trackedBar);  // 3: odd status
    EXPECT_EQ(bars.Pixel(bars.x0 + 2 * bars.pitch, bars.y0 - 3), Ctrl_t::GetColors().otherBar);  // 4
    // Satellite 14 at 3000: 1 % of the area, no more than its outline.
    const std::int32_t last = bars.x0 + 11 * bars.pitch;
    EXPECT_EQ(bars.Pixel(last, bars.y0 - 1), 0x000000u);
    EXPECT_EQ(bars.Pixel(last, bars.y0 - 4), 0xFFFFFFu);
    bars.Save("signal_strength.png");

    ioa::SvMonitorMsg_t monitor;
    monitor.records[0].satelliteNumber = 5;
    monitor.records[0].signal = 4800;
    bars.ctrl.SetMonitorData(monitor);
    // As the only satellite, 5 moves to the first column, and its entry from the monitor message
    // takes the tracked colour.
    EXPECT_EQ(bars.Pixel(bars.x0, bars.y0 - 3), Ctrl_t::GetColors().trackedBar);
    EXPECT_EQ(bars.BarTop(1), -1);

    bars.ctrl.Clear();
    EXPECT_EQ(bars.BarTop(0), -1);
}

TEST(AppSignalStrCtrl, TheSchemeColoursEveryControl)
{
    DrawnBars_t bars;
    Ctrl_t other;
    EXPECT_EQ(bars.Pixel(2, 2), 0xFFFFFFu);
    // This control has no window, yet setting the scheme through it changes the colours that
    // GetColors returns for the whole class.
    other.SetColorScheme(1);
    EXPECT_EQ(Ctrl_t::GetColors().background, 0x000000u);
    EXPECT_EQ(Ctrl_t::GetColors().grid, 0xB0FFFFu);
    bars.ctrl.SetColorScheme(1);
    EXPECT_EQ(bars.Pixel(2, 2), 0x000000u);
    // The grid line at half height, rounded to a whole row: a baseline of 105 gives 52.5 and so
    // row 53. Column 2 lies near the left edge, away from the bars.
    const auto gridRow = static_cast<std::int32_t>(std::lround(bars.y0 - bars.y0 * 0.5));
    EXPECT_EQ(bars.Pixel(2, gridRow), 0xB0FFFFu);
    // Besides checking the way back, this leaves the shared colours as the other tests expect
    // them.
    bars.ctrl.SetColorScheme(0);
    EXPECT_EQ(bars.Pixel(2, gridRow), 0x000000u);
}

} // namespace
