// The tide graph: its scale, ticks and day labels worked out from the rules of the height and
// time axes, a drawn graph read back pixel by pixel, and scrolling, the wheel and the read-out
// under a click on an S2-only station (whose turns lie at known hours).

#include "cel/gui/CEL_TideGraphCtrl.h"

#include "CEL_TideFixture.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "win/WIN_TimeSettings.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Layout_t = cel::TideGraphLayout_t;

glo::Time_t TgUtc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return glo::Time_t::FromFieldsUtc(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo), static_cast<std::uint16_t>(d),
                                      static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(mi), 0);
}

// A graph in a window of its own under a parent that counts the graph's notifications.
class TgParent_t : public pal::gui::Window_t {
public:
    int moved = 0;

protected:
    bool OnCommand(std::int32_t id, std::uint32_t code) override
    {
        if (id == cel::TideGraphCtrl_t::kMovedCommand) ++moved;
        return pal::gui::Window_t::OnCommand(id, code);
    }
};

class TgGraph_t : public cel::TideGraphCtrl_t {
public:
    using cel::TideGraphCtrl_t::OnMouse;
    using cel::TideGraphCtrl_t::OnScroll;
};

struct TgHost_t {
    TgParent_t parent;
    TgGraph_t graph;
    std::vector<std::string> boxes;
    pal::gui::MessageBoxHandler_t previous;
    TgHost_t(int width, int height)
    {
        EXPECT_TRUE(parent.Create(nullptr, {0, 0, width + 40, height + 60}, pal::gui::kWsPopup | pal::gui::kWsVisible));
        EXPECT_TRUE(graph.Create(&parent, {0, 0, width, height}, pal::gui::kWsChild | pal::gui::kWsVisible, 10325));
        graph.SetUp();
        previous = pal::gui::SetMessageBoxHandler([this](const pal::gui::MessageBoxRequest_t& r) {
            boxes.push_back(r.text);
            return pal::gui::kIdOk;
        });
    }
    ~TgHost_t() { pal::gui::SetMessageBoxHandler(previous); }
    QImage Picture()
    {
        graph.UpdateNow();
        return graph.Surface()->copy();
    }
};

void TgSettle() { QCoreApplication::processEvents(); }

TEST(CelTideGraphLayout, LabelStepsFirstTicksAndDayFormats)
{
    // The series 0.1, 0.2, 0.5, 1, 2, 5, ...: the first step not below the interval.
    const std::pair<double, double> steps[] = {{0.0, 0.1}, {0.1, 0.1}, {0.11, 0.2}, {0.3375, 0.5}, {0.5, 0.5},
                                               {0.51, 1}, {1.9, 2}, {2.5, 5}, {7, 10}, {42, 50}};
    for (const auto& [l, step] : steps) EXPECT_DOUBLE_EQ(Layout_t::LabelStep(l), step) << l;

    struct Tick_t {
        int hour, minute, stepHours;
        std::int64_t offset;
        const char* what;
    } ticks[] = {
        {7, 40, 1, 20 * 60, "day view from 07:40: 08:00"},
        {0, 0, 12, 0, "week view from midnight"},
        {12, 0, 12, 0, "week view from noon: the tick at noon itself"},
        {13, 0, 12, 11 * 3600, "week view from 13:00: midnight"},
        {23, 30, 12, 30 * 60, "half an hour before midnight"},
        {5, 0, 1, 0, "on the hour"},
    };
    for (const Tick_t& t : ticks) {
        std::tm fields{};
        fields.tm_hour = t.hour;
        fields.tm_min = t.minute;
        EXPECT_EQ(Layout_t::FirstTickOffset(fields, t.stepHours), t.offset) << t.what;
    }

    const std::pair<const char*, const char*> formats[] = {
        {"M/d/yyyy", "%-m/%-d"}, {"dd.MM.yyyy", "%-d.%-m"}, {"yyyy-MM-dd", "%-m-%-d"}, {"dd/MM/yyyy", "%-d/%-m"},
        {"d MMM yyyy", "%-d %-m"},
    };
    for (const auto& [pattern, format] : formats) EXPECT_EQ(Layout_t::DayFormat(pattern), format) << pattern;
    // glibc's "-" flag drops the leading zero: the 5th of March reads 5/3.
    std::tm march{};
    march.tm_mon = 2;
    march.tm_mday = 5;
    char text[16];
    std::strftime(text, sizeof text, Layout_t::DayFormat("dd/MM/yyyy").c_str(), &march);
    EXPECT_STREQ(text, "5/3");
}

TEST(CelTideGraphLayout, ScaleBarsAndTicksOfADayAndAWeek)
{
    // Mean 1.05 m, amplitude 1.35 m: heights from -0.30 to 2.40 m. A plot 120 pixels high with
    // labels 10 pixels high has room for 8 intervals: 2.7 / 8 = 0.3375, so steps of 0.5 from
    // -0.5 to 2.5.
    const celtest::S2Station_t station(1.05, 1.35, 0);
    Layout_t::Input_t in;
    in.plot = {61, 31, 392, 151};
    in.textHeight = 10;
    in.days = 1;
    const mpl::TideStats_t day(station, TgUtc(2015, 6, 10, 7, 40), 1, (392 - 61) / 24);
    const Layout_t g = Layout_t::Make(day, in);
    EXPECT_DOUBLE_EQ(g.labelStep, 0.5);
    EXPECT_NEAR(g.axisMax, 2.5, 1e-12);
    EXPECT_NEAR(g.axisMin, -0.5, 1e-12);
    EXPECT_EQ(g.zeroY, 31 + 100);  // 2.5 of 3.0 units down a plot of 120 pixels
    ASSERT_EQ(g.bars.size(), day.Samples().size());
    EXPECT_EQ(g.bars.front().x1, 61);
    EXPECT_EQ(g.bars.back().x2, 392);
    for (std::size_t i = 0; i < g.bars.size(); ++i) {
        if (i > 0) EXPECT_EQ(g.bars[i].x1, g.bars[i - 1].x2) << i;
        // The bars of the lows hang below the zero line (40 pixels a metre: a pixel is 0.025 m).
        const double h = day.Samples()[i].height;
        if (std::abs(h) > 0.02) EXPECT_EQ(g.bars[i].y1 > g.zeroY, h < 0) << i;
    }
    // The day view: a tick an hour from 08:00 (the first sample at 07:40), labelled "HH:00".
    EXPECT_EQ(g.tickCount, 24);
    EXPECT_DOUBLE_EQ(g.tickInterval.GetSeconds(), 3600);
    EXPECT_EQ(g.firstTick, TgUtc(2015, 6, 10, 8));
    EXPECT_EQ(g.tickLabelFormat, "%H:00");

    // A week from midnight in a 12-hour locale: ticks every 12 hours labelled by the day.
    in.weekView = true;
    in.days = 7;
    in.twelveHour = true;
    in.shortDatePattern = "M/d/yyyy";
    const mpl::TideStats_t week(station, TgUtc(2015, 6, 10), 7, 1);
    const Layout_t w = Layout_t::Make(week, in);
    EXPECT_EQ(w.tickCount, 14);
    EXPECT_DOUBLE_EQ(w.tickInterval.GetSeconds(), 12 * 3600);
    EXPECT_EQ(w.firstTick, TgUtc(2015, 6, 10));
    EXPECT_EQ(w.tickLabelFormat, "%-m/%-d");
    EXPECT_EQ(w.converter->XAt(TgUtc(2015, 6, 17)), 392);

    // Labels at every midnight; from noon the first comes at the following midnight.
    const cel::TideDisplayZone_t utc;
    const auto labels = [&](const Layout_t& layout) {
        std::vector<std::string> texts;
        for (const Layout_t::Tick_t& t : layout.Ticks(utc, true)) texts.push_back(t.label);
        return texts;
    };
    EXPECT_EQ(labels(w), (std::vector<std::string>{"6/10", "", "6/11", "", "6/12", "", "6/13", "", "6/14", "", "6/15", "", "6/16", ""}));
    const Layout_t noon = Layout_t::Make(mpl::TideStats_t(station, TgUtc(2015, 6, 10, 12), 7, 1), in);
    EXPECT_EQ(noon.firstTick, TgUtc(2015, 6, 10, 12));
    EXPECT_EQ(labels(noon).front(), "");
    EXPECT_EQ(labels(noon)[1], "6/11");
    // The day view from 07:40: every second hour labelled, from 08:00.
    in.weekView = false;
    in.days = 1;
    in.twelveHour = false;
    const std::vector<Layout_t::Tick_t> hours = g.Ticks(utc, false);
    ASSERT_EQ(hours.size(), 24u);
    EXPECT_EQ(hours[0].label, "08:00");
    EXPECT_EQ(hours[1].label, "");
    EXPECT_EQ(hours[2].label, "10:00");
    EXPECT_EQ(hours[0].x, g.converter->XAt(TgUtc(2015, 6, 10, 8)));

    // Heights all above zero: the zero line is the bottom grid line.
    const celtest::S2Station_t high(3, 1, 0);
    const Layout_t h = Layout_t::Make(mpl::TideStats_t(high, TgUtc(2015, 6, 10), 1, 13), in);
    EXPECT_EQ(h.axisMin, 0);
    EXPECT_EQ(h.zeroY, 151);
}

TEST(CelTideGraphLayout, ThePixelTimeConverterRoundsBothWays)
{
    const cel::PixelTimeCnvrt_t c(TgUtc(2020, 3, 1), TgUtc(2020, 3, 2), 61, 331);
    EXPECT_EQ(c.XAt(TgUtc(2020, 3, 1)), 61);
    EXPECT_EQ(c.XAt(TgUtc(2020, 3, 2)), 392);
    EXPECT_EQ(c.XAt(TgUtc(2020, 3, 1, 12)), 61 + 166);  // 165.5 rounds away from zero
    EXPECT_EQ(c.TimeAt(61), TgUtc(2020, 3, 1));
    for (int x = 61; x <= 392; x += 17) EXPECT_EQ(c.XAt(c.TimeAt(x)), x) << x;
}

TEST(CelTideGraphCtrl, APlotOfTheClientSizeAndItsSamplesAnHour)
{
    TgHost_t host(400, 250);
    const pal::gui::Rect_t client = host.graph.GetClientRect();
    EXPECT_EQ(host.graph.GetPlot(), (pal::gui::Rect_t{61, 31, client.right - 8, client.bottom - 59}));
    const celtest::S2Station_t station(1.05, 1.35, 0);
    host.graph.SetData(station, TgUtc(2015, 6, 10), TgUtc(1990, 1, 2), TgUtc(2037, 12, 31), 1, glo::TimeSpan_t(0), true);
    EXPECT_EQ(host.graph.GetStats().SamplesPerHour(), 13);  // 331 / 24
    host.graph.SetData(station, TgUtc(2015, 6, 10), TgUtc(1990, 1, 2), TgUtc(2037, 12, 24), 7, glo::TimeSpan_t(0), true);
    EXPECT_EQ(host.graph.GetStats().SamplesPerHour(), 1);  // 331 / 168
    EXPECT_EQ(host.graph.GetLineWidth(), 8);
    EXPECT_EQ(host.graph.GetPageWidth(), 168);
}

TEST(CelTideGraphCtrl, DrawsBlueHighsGreenLowsAndTheCursorUnderAClick)
{
    TgHost_t host(400, 250);
    const celtest::S2Station_t station(1.05, 1.35, 0);
    host.graph.SetData(station, TgUtc(2015, 6, 10), TgUtc(1990, 1, 2), TgUtc(2037, 12, 31), 1, glo::TimeSpan_t(0), true);
    QImage picture = host.Picture();
    const Layout_t& g = host.graph.GetLayout();
    const pal::gui::Rect_t plot = host.graph.GetPlot();
    const auto colourAt = [&](glo::Time_t t, int y) { return picture.pixelColor(g.converter->XAt(t) + 1, y).rgb() & 0xFFFFFF; };
    // Noon is a high (a blue bar from its top down to the zero line), 06:00 a low (green, below).
    EXPECT_EQ(colourAt(TgUtc(2015, 6, 10, 12), g.zeroY - 5), 0x0000AAu);
    EXPECT_EQ(colourAt(TgUtc(2015, 6, 10, 6), g.zeroY + 5), 0x007F00u);
    EXPECT_EQ(colourAt(TgUtc(2015, 6, 10, 6), plot.top + 3), 0xFFFFFFu);  // above the low's bar

    // A click at 12:00: the cursor is red there and the text band above the plot reads the height.
    const int x = g.converter->XAt(TgUtc(2015, 6, 10, 12));
    host.graph.OnMouse({pal::gui::MouseAction_t::kLeftDown, pal::gui::kMkLButton, {x, plot.top + 20}, 0});
    host.graph.OnMouse({pal::gui::MouseAction_t::kLeftUp, 0, {x, plot.top + 20}, 0});
    EXPECT_NE(host.graph.GetSelectionText().find("2.40 m"), std::string::npos) << host.graph.GetSelectionText();
    picture = host.Picture();
    EXPECT_EQ(picture.pixelColor(x, plot.top + 2).rgb() & 0xFFFFFF, 0xFF0000u);
    // With VELMOR_DIALOG_PNG_DIR set, the graph is written there for a person to look at.
    if (const char* dir = std::getenv("VELMOR_DIALOG_PNG_DIR")) picture.save(QString(dir) + "/tide_graph_day.png");
    const std::string first = host.graph.GetSelectionText();
    host.graph.OnMouse({pal::gui::MouseAction_t::kLeftDown, pal::gui::kMkLButton, {x, plot.bottom + 10}, 0});
    EXPECT_EQ(host.graph.GetSelectionText(), first);  // the band below the plot counts; same instant
    // Left of the plot nothing is selected anew.
    host.graph.OnMouse({pal::gui::MouseAction_t::kLeftDown, pal::gui::kMkLButton, {10, plot.top + 20}, 0});
    EXPECT_EQ(host.graph.GetSelectionText(), first);
}

// Every pixel of the plot has the colour of the last bar of the layout that covers it (blue above
// the zero line, green below), and no pixel outside the bars has a bar's colour: the bars are
// filled in runs, and the runs must add up to the bars, in a day and in a week.
TEST(CelTideGraphCtrl, TheBarsFillExactlyTheirRectangles)
{
    for (const int days : {1, 7}) {
        SCOPED_TRACE(days);
        TgHost_t host(430, 250);
        const celtest::S2Station_t station(0.4, 1.35, 0);
        host.graph.SetData(station, TgUtc(2015, 6, 10, 7, 40), TgUtc(1990, 1, 2), TgUtc(2037, 12, 1), days, glo::TimeSpan_t(0),
                           true);
        const QImage picture = host.Picture();
        const Layout_t& g = host.graph.GetLayout();
        const pal::gui::Rect_t plot = host.graph.GetPlot();
        constexpr unsigned kHigh = 0x0000AA, kLow = 0x007F00;
        // The bars painted one by one, in order, into a grid of the client.
        std::vector<unsigned> expected(static_cast<std::size_t>(picture.width() * picture.height()), 0);
        for (const cel::TideBar_t& b : g.bars)
            for (int y = std::min(b.y1, b.y2); y < std::max(b.y1, b.y2); ++y)
                for (int x = b.x1; x < b.x2; ++x) expected[static_cast<std::size_t>(y * picture.width() + x)] = b.y1 > g.zeroY ? kLow : kHigh;
        int mismatches = 0, barPixels = 0;
        for (int y = plot.top; y <= plot.bottom; ++y) {
            for (int x = plot.left; x <= plot.right; ++x) {
                const unsigned want = expected[static_cast<std::size_t>(y * picture.width() + x)];
                const unsigned got = picture.pixelColor(x, y).rgb() & 0xFFFFFF;
                barPixels += want != 0;
                if (want != 0 ? got != want : (got == kHigh || got == kLow)) ++mismatches;
            }
        }
        EXPECT_GT(barPixels, 1000);
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(CelTideGraphCtrl, ScrollBarWheelAndTheAllowedRange)
{
    TgHost_t host(400, 250);
    const celtest::S2Station_t station(1.05, 1.35, 0);
    const glo::Time_t earliest = TgUtc(2015, 6, 1), latest = TgUtc(2015, 6, 30);
    const glo::Time_t start = TgUtc(2015, 6, 10);
    host.graph.SetData(station, start, earliest, latest, 1, glo::TimeSpan_t(0), true);
    using C = pal::gui::ScrollCode_t;
    struct Move_t {
        C code;
        int thumb;
        double hours;  // from the start before
        const char* what;
    } moves[] = {
        {C::kThumbPosition, 3, 3, "thumb three to the right"},
        {C::kLineUp, 0, -1, "a line is an hour in the day view"},
        {C::kPageDown, 0, 24, "a page is the period"},
        {C::kThumbTrack, 5, 0, "dragging the thumb does not move yet"},
        {C::kEndScroll, 0, 0, "the end of a scroll neither"},
    };
    int notices = 0;
    for (const Move_t& m : moves) {
        const glo::Time_t before = host.graph.GetStats().Start();
        host.graph.OnMouse({pal::gui::MouseAction_t::kLeftDown, pal::gui::kMkLButton, {200, 100}, 0});
        host.graph.OnScroll(pal::gui::ScrollBar_t::kHorizontal, m.code, m.thumb);
        TgSettle();
        EXPECT_DOUBLE_EQ(glo::Time_t::Difference(host.graph.GetStats().Start(), before).GetSeconds(), m.hours * 3600) << m.what;
        if (m.hours != 0) {
            ++notices;
            EXPECT_TRUE(host.graph.GetSelectionText().empty()) << m.what;
            EXPECT_EQ(host.graph.GetScrollInfo(pal::gui::ScrollBar_t::kHorizontal).pos, 0) << m.what;
        }
        EXPECT_EQ(host.parent.moved, notices) << m.what;
    }
    EXPECT_TRUE(host.boxes.empty());

    // The wheel: lines of the scroll bar.
    const glo::Time_t before = host.graph.GetStats().Start();
    EXPECT_TRUE(host.graph.ScrollBy(2, 0, {}));
    EXPECT_FALSE(host.graph.ScrollBy(0, 0, {}));
    EXPECT_DOUBLE_EQ(glo::Time_t::Difference(host.graph.GetStats().Start(), before).GetSeconds(), 7200);

    // Paging left from ten hours after the earliest start: the message, then the earliest start.
    host.graph.SetData(station, TgUtc(2015, 6, 1, 10), earliest, latest, 1, glo::TimeSpan_t(0), true);
    host.graph.OnScroll(pal::gui::ScrollBar_t::kHorizontal, C::kPageUp, 0);
    TgSettle();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find("(UTC+0)"), std::string::npos) << host.boxes[0];
    EXPECT_EQ(host.graph.GetStats().Start(), earliest);
    // And past the latest start to the right: clamped there.
    host.graph.SetData(station, TgUtc(2015, 6, 29), earliest, latest, 1, glo::TimeSpan_t(0), true);
    host.graph.ShiftStart(3 * 86400.0);
    EXPECT_EQ(host.graph.GetStats().Start(), latest);
    EXPECT_EQ(host.boxes.size(), 2u);
}

TEST(CelTideGraphCtrl, TimeTextsAtTheStationsOffsetAndHeightDigits)
{
    // 2015-06-10 12:00 UTC at UTC+5:30 and UTC-3.
    const std::string east = cel::TideGraphCtrl_t::FormatTideTime(true, TgUtc(2015, 6, 10, 12), glo::TimeSpan_t(5.5 * 3600));
    const bool twelve = win::GetUserTimeFormat().is12Hour;
    EXPECT_NE(east.find(twelve ? "05:30:00 PM (UTC+5:30)" : "17:30:00 (UTC+5:30)"), std::string::npos) << east;
    const std::string west = cel::TideGraphCtrl_t::FormatTideTime(true, TgUtc(2015, 6, 10, 1), glo::TimeSpan_t(-3 * 3600.0));
    EXPECT_NE(west.find(twelve ? "10:00:00 PM (UTC-3)" : "22:00:00 (UTC-3)"), std::string::npos) << west;
    // Hundredths half away from zero, as the decimal text reads.
    const std::pair<double, const char*> digits[] = {{1.005, "1.01"}, {-1.005, "-1.01"}, {2.4, "2.40"}, {0.004, "0.00"}};
    for (const auto& [metres, text] : digits) EXPECT_EQ(cel::TideHeightDigits(metres), text) << metres;
}

} // namespace

namespace {

TEST(CelTideStats, SampleTimesAcrossTheTurnOfTheYearAsEachAloneWouldHaveThem)
{
    // The start of the year is found once a year: the samples from 20:00 UTC on 31 December,
    // two days at 4 an hour, at stations west and east of Greenwich.
    for (const double offset : {-5.0, 9.5}) {
        const celtest::S2Station_t station(1, 0.5, offset);
        const mpl::TideStats_t stats(station, TgUtc(2019, 12, 31, 20), 2, 4);
        ASSERT_EQ(stats.Samples().size(), 2u * (24 * 4 + 1));
        for (const mpl::TideSample_t& s : stats.Samples()) {
            const glo::Time_t at = mpl::TideStats_t::InstantOf(s.time);
            const mpl::TideTime_t alone(station, at);
            EXPECT_EQ(s.time.startOfYear, alone.startOfYear) << offset << " " << at.GetSeconds();
            EXPECT_EQ(s.time.sinceStart, alone.sinceStart) << offset;
        }
        for (const mpl::TideEvent_t& e : stats.Events())
            EXPECT_EQ(e.time.startOfYear, mpl::TideTime_t(station, mpl::TideStats_t::InstantOf(e.time)).startOfYear);
    }
}

} // namespace
