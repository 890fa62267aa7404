// CEL_TideGraphCtrl.cpp - the tide graph: layout, drawing, scrolling and the read-out.

#include "cel/gui/CEL_TideGraphCtrl.h"

#include "afx/AFX_InitControlMember.h"
#include "cel/gui/CEL_UserTime.h"
#include "cel/gui/CEL_WindowClass.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_String.h"
#include "map/MAP_Registry.h"
#include "map/draw/MAP_LabelDraw.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Dialog.h"
#include "win/WIN_Locale.h"
#include "win/WIN_TimeSettings.h"

#include <QPainter>

#include <climits>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace cel {

namespace {

constexpr pal::gui::Color_t kTideAxis = pal::gui::Rgb(0, 0, 0);
// DrawBars picks this colour for bars above the zero line and kTideLow for those below it.
constexpr pal::gui::Color_t kTideHigh = pal::gui::Rgb(0, 0, 170);
constexpr pal::gui::Color_t kTideLow = pal::gui::Rgb(0, 127, 0);
constexpr pal::gui::Color_t kTideCursor = pal::gui::Rgb(255, 0, 0);
constexpr pal::gui::Color_t kTideBackground = pal::gui::Rgb(255, 255, 255);

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. The bars, the ticks and the grid
// share this rounding, which keeps equal positions on equal pixels.
int TideRound(double v) { return static_cast<int>(std::lround(v)); }


// The classic locale keeps the decimal sign a point whatever the program's global locale is.
std::string TideFixed(double value, int decimals)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
}

std::string TideStrftime(const std::string& format, const std::tm& fields)
{
    char text[100];
    // strftime returns 0 when the result does not fit and leaves the buffer undefined, so the
    // string is built from the count and comes out empty in that case.
    const std::size_t n = std::strftime(text, sizeof text, format.c_str(), &fields);
    return std::string(text, n);
}

std::string TideOffsetText(glo::TimeSpan_t offset)
{
    // The sign is taken from the whole minutes and not from the hours, which would lose it below
    // one hour: -1800 s gives -30 and the text (UTC-0:30). 20700 s gives 345 and (UTC+5:45), 7200
    // s gives (UTC+2).
    const long minutes = std::lround(offset.GetSeconds() / 60.0);
    const long m = std::labs(minutes);
    char text[32];
    if (m % 60 == 0) std::snprintf(text, sizeof text, "(UTC%c%ld)", minutes < 0 ? '-' : '+', m / 60);
    else std::snprintf(text, sizeof text, "(UTC%c%ld:%02ld)", minutes < 0 ? '-' : '+', m / 60, m % 60);
    return text;
}

// A horizontal or vertical line of one pixel from a up to b, b itself left out (as a pen of
// width 1 draws it), filled straight: the grid and the ticks are a good part of a repaint.
void TideAxisLine(pal::gui::Dc_t& dc, pal::gui::Point_t a, pal::gui::Point_t b, pal::gui::Color_t colour)
{
    const pal::gui::Point_t o = dc.GetViewportOrg();
    const int stepX = (b.x > a.x) - (b.x < a.x), stepY = (b.y > a.y) - (b.y < a.y);
    // The end pixel is stepped back by one along the line, so {10,5} to {14,5} fills x 10 to 13
    // and the reverse fills 11 to 14. The rectangle goes straight to the painter, so the viewport
    // origin has to be added by hand. A slanted line would come out as a filled block.
    const pal::gui::Point_t last{b.x - stepX, b.y - stepY};
    const int left = std::min(a.x, last.x), top = std::min(a.y, last.y);
    if (stepX == 0 && stepY == 0) return;
    dc.Painter().fillRect(QRect(left + o.x, top + o.y, std::abs(last.x - a.x) + 1, std::abs(last.y - a.y) + 1), pal::gui::ToQColor(colour));
}

glo::Time_t TideSampleInstant(const mpl::TideSample_t& s) { return mpl::TideStats_t::InstantOf(s.time); }

} // namespace

// The setting is read at each call; with no registry the unit is metres. The reference points into
// the shared converter table, so the caller owns nothing.
const mat::UnitEntry_t& TideDepthUnit()
{
    const map::Registry_t* settings = map::GetRegistry();
    const auto unit = settings ? static_cast<mat::DepthUnits_t>(settings->depthUnits.Get()) : mat::DepthUnits_t::Metres;
    return mat::UnitConverterTable_t::Instance().GetDepthConverter(unit);
}

std::string TideHeightDigits(double metres)
{
    // Works in hundredths of the user's unit. With metres, 1.005 becomes 100.49999999999999, the
    // tiny factor lifts it just past 100.5, and it rounds to 101 and prints as 1.01. std::round
    // takes halves away from zero, so -1.005 gives -1.01.
    const double v = TideDepthUnit().GetFunctor().BaseToLarge(metres) * 100;
    // A binary 1.005 is a hair below the half its decimal text shows.
    return TideFixed(std::round(v * (1 + 1e-12)) * 0.01, 2);
}

// --- converter

PixelTimeCnvrt_t::PixelTimeCnvrt_t(glo::Time_t t0, glo::Time_t t1, int x0, int width)
    : t0_(t0), x0_(x0), pixelsPerHour_(width / (glo::Time_t::Difference(t1, t0).GetSeconds() / 3600.0))
{
}

// Inverse of XAt, without rounding. With a plot from x 61, 480 pixels wide and 24 hours long, an
// hour takes 20 pixels and x 121 is three hours after t0. The two instants given to the
// constructor must differ, as their distance is a divisor.
glo::Time_t PixelTimeCnvrt_t::TimeAt(int x) const
{
    glo::Time_t t = t0_;
    t += glo::TimeSpan_t((x - x0_) / pixelsPerHour_ * 3600.0);
    return t;
}

int PixelTimeCnvrt_t::XAt(glo::Time_t t) const
{
    // Rounding to a whole pixel loses up to half a pixel of time, so TimeAt(XAt(t)) can differ a
    // little from t, while XAt(TimeAt(x)) comes back to x.
    return x0_ + TideRound(glo::Time_t::Difference(t, t0_).GetSeconds() / 3600.0 * pixelsPerHour_);
}

std::tm TideDisplayZone_t::Fields(glo::Time_t t) const
{
    // A fixed offset is the same for any instant. The local branch asks the system's zone rules
    // for this very instant, so daylight saving is followed, and localtime_r fills the caller's
    // struct and not a shared one.
    if (!localTime) return t.GetUtcTm(offset.GetSeconds());
    const std::time_t seconds = t.GetSeconds();
    std::tm fields{};
    localtime_r(&seconds, &fields);
    return fields;
}

// --- layout

double TideGraphLayout_t::LabelStep(double l)
{
    // Walks the series 0.1, 0.2, 0.5, 1, 2, 5, 10 and so on and returns the first step not below
    // l: 0.225 gives 0.5, and 0.7 gives 1. Zero gives 0.1, the smallest step, which is why one
    // decimal is enough for the axis labels.
    static const double kMultipliers[] = {0.1, 0.2, 0.5};
    double power = 1;
    for (int i = 0;; ++i) {
        const double step = kMultipliers[i % 3] * power;
        // The negated comparison also ends the loop at once for a NaN, and the limit on i ends it
        // for an infinite l.
        if (!(l > step) || i > 60) return step;
        if (i % 3 == 2) power *= 10;
    }
}

std::string TideGraphLayout_t::DayFormat(const std::string& pattern)
{
    // The first character that is neither letter nor digit is the separator; a pattern without one
    // gets a slash.
    std::string separator = "/";
    for (const char c : pattern)
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            separator = std::string(1, c);
            break;
        }
    std::vector<std::string> fields;
    std::string field;
    for (const char c : pattern) {
        // A space splits as well, so a pattern such as "d. M. yyyy" gives the fields d and M with
        // empty ones between, and the loop below passes over the empty ones.
        if (std::string(1, c) == separator || c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty()) fields.push_back(field);
    std::string format;
    bool day = false, month = false;
    // Keeps the order of day and month and drops the year. The separator follows whichever comes
    // first: "M/d/yyyy" gives "%-m/%-d", "dd.MM.yyyy" gives "%-d.%-m", and "yyyy-MM-dd" gives
    // "%-m-%-d".
    for (const std::string& f : fields) {
        if (f.find('M') != std::string::npos) {
            format += "%-m";
            month = true;
            if (!day) format += separator;
        } else if (f.find('d') != std::string::npos) {
            format += "%-d";
            day = true;
            if (!month) format += separator;
        }
    }
    return format;
}

// Seconds from the first sample to the first hour of the displayed day that is a multiple of
// stepHours. From 10:20 with a step of 12, the hour goes up to 11 with 40 minutes extra, k is 12,
// and the result is 60 + 40 minutes, or 6000 s, which lands on 12:00.
std::int64_t TideGraphLayout_t::FirstTickOffset(const std::tm& first, int stepHours)
{
    glo::Assert(stepHours > 0, __FILE__, __LINE__);
    int hour = first.tm_hour;
    int extraMinutes = 0;
    if (first.tm_min != 0) {
        hour += 1;
        extraMinutes = 60 - first.tm_min;
    }
    // Rounds up to a multiple of the step and leaves a multiple as it is. k may reach 24, the next
    // midnight.
    const int k = (hour + stepHours - 1) / stepHours * stepHours;
    return (static_cast<std::int64_t>(k - hour) * 60 + extraMinutes) * 60;
}

TideGraphLayout_t TideGraphLayout_t::Make(const mpl::TideStats_t& stats, const Input_t& in)
{
    const auto& samples = stats.Samples();
    glo::Assert(!samples.empty(), __FILE__, __LINE__);
    TideGraphLayout_t g;
    const auto unit = [&](double metres) { return metres / in.metresPerUnit; };
    // Both limits begin at zero, so the zero line is within the axis even when all heights lie on
    // one side of it. The events are included because a high or low water can fall between two
    // samples.
    double lo = 0, hi = 0;
    for (const auto& e : stats.Events()) lo = std::min(lo, unit(e.height)), hi = std::max(hi, unit(e.height));
    for (const auto& s : samples) lo = std::min(lo, unit(s.height)), hi = std::max(hi, unit(s.height));

    // A plot too low for one label interval still gets one; an all-zero prediction a range.
    const int plotHeight = std::max(1, in.plot.bottom - in.plot.top);
    // Leaves one and a half text heights for each label. For a plot 300 high and text 12 high that
    // is 16 intervals; heights from -0.4 to 3.2 then need 0.225 each, and LabelStep makes it 0.5.
    const int intervals = std::max(1, static_cast<int>(plotHeight / (1.5 * in.textHeight)));
    g.labelStep = LabelStep((hi - lo) / intervals);
    // The limits go outward to whole label steps: 3.2 becomes 3.5 and -0.4 becomes -0.5. The 1e-9
    // stops a quotient such as 3.0000000000000004 from adding an empty interval.
    g.axisMax = hi <= 0 ? 0 : std::ceil(hi / g.labelStep - 1e-9) * g.labelStep;
    g.axisMin = lo >= 0 ? 0 : std::floor(lo / g.labelStep + 1e-9) * g.labelStep;
    if (g.axisMax <= g.axisMin) g.axisMax = g.axisMin + g.labelStep;
    g.axisRange = g.axisMax - g.axisMin;
    g.pixelsPerUnit = plotHeight / g.axisRange;
    // With a range of 4 on 300 pixels a unit takes 75, so zero lies 262.5 below a plot top of 31,
    // at y 294 after rounding.
    g.zeroY = TideRound(g.pixelsPerUnit * g.axisMax + in.plot.top);

    // The edges are rounded from a running sum and each bar starts where the one before ended, so
    // there are no gaps and the error does not grow. From 61 with a step of 2.4 the edges are 61,
    // 63, 66 and 68. With more samples than pixels some bars have no width.
    const double step = static_cast<double>(in.plot.right - in.plot.left) / samples.size();
    double next = in.plot.left;
    int x = in.plot.left;
    for (const auto& s : samples) {
        next += step;
        const int y = TideRound(in.plot.top + plotHeight / g.axisRange * (g.axisMax - unit(s.height)));
        g.bars.push_back({x, y, TideRound(next), g.zeroY});
        x = TideRound(next);
    }

    const glo::Time_t first = TideSampleInstant(samples.front()), last = TideSampleInstant(samples.back());
    // The first sample sits on the left edge of the plot and the last one on the right edge; the
    // ticks, the cursor and the mouse all go through this converter.
    g.converter.emplace(first, last, in.plot.left, in.plot.right - in.plot.left);
    if (in.weekView) {
        g.tickCount = in.days * 2;
        g.tickLabelFormat = DayFormat(in.shortDatePattern);
    } else {
        g.tickCount = in.days * 24;
        g.tickLabelFormat = in.twelveHour ? "%-I%p" : "%H" + in.timeSeparator + "00";
    }
    // Twelve hours in the week view and one hour in the day view when the samples span the whole
    // period. FirstTickOffset gets the interval cut to whole hours and asserts that it is
    // positive, so a day's samples must not span less than 24 hours.
    g.tickInterval = glo::TimeSpan_t(glo::Time_t::Difference(last, first).GetSeconds() / g.tickCount);
    g.firstTick = first;
    g.firstTick += glo::TimeSpan_t(static_cast<double>(
        FirstTickOffset(in.zone.Fields(first), static_cast<int>(g.tickInterval.GetSeconds() / 3600))));
    return g;
}

// --- control

TideGraphCtrl_t::TideGraphCtrl_t() { RegisterControlClass(TideGraphCtrl_t::kClassName); }

// The window has to go while this class's members and overrides still exist; from the base
// destructor, virtual calls would no longer reach them.
TideGraphCtrl_t::~TideGraphCtrl_t() { Destroy(); }

void TideGraphCtrl_t::Bind(pal::gui::Window_t& dialog, std::int32_t id)
{
    afx::InitControlMember(dialog, id, *this);
    SetUp();
}

void TideGraphCtrl_t::SetUp()
{
    // The order matters: the scroll bar is shown before the client area is measured, and the font
    // height comes from the left margin that ComputePlot sets, 61 / 4 = 15 for a client area
    // starting at 0.
    ShowScrollBar(pal::gui::ScrollBar_t::kHorizontal, true);
    ComputePlot();
    pal::gui::LogFont_t f = map::LabelMapFont();
    f.height = plot_.left / 4;
    font_ = pal::gui::Font_t(f);
    // The kept extents were measured in the old font.
    labelExtents_.clear();
    // Angles are in tenths of a degree, so 900 turns the text by 90 degrees to read upwards.
    f.escapement = f.orientation = 900;
    verticalFont_ = pal::gui::Font_t(f);
}

void TideGraphCtrl_t::ComputePlot()
{
    client_ = GetClientRect();
    // The margins hold the height labels and the turned title on the left, the read-out above, and
    // the tick labels and the axis title below.
    plot_ = {client_.left + 61, client_.top + 31, client_.right - 8, client_.bottom - 59};
}

void TideGraphCtrl_t::SetData(const mpl::TideStation_t& station, glo::Time_t start, glo::Time_t earliest,
                              glo::Time_t latest, int days, glo::TimeSpan_t utcOffset, bool useGivenOffset)
{
    // The formats are read here and not in Load, so a scroll step, which goes through SetStart,
    // keeps those of the last SetData.
    const win::UserTimeFormat_t format = win::GetUserTimeFormat();
    twelveHour_ = format.is12Hour;
    timeSeparator_ = format.separator.empty() ? ":" : format.separator;
    shortDatePattern_ = win::GetLocaleInfoString(win::LOCALE_USER_DEFAULT, win::LOCALE_SSHORTDATE);
    Load(station, start, earliest, latest, days, utcOffset, useGivenOffset);
}

void TideGraphCtrl_t::Load(const mpl::TideStation_t& station, glo::Time_t start, glo::Time_t earliest,
                           glo::Time_t latest, int days, glo::TimeSpan_t utcOffset, bool useGivenOffset)
{
    weekView_ = days == 7;
    // An empty text also hides the cursor line, as OnPaint draws it only beside a read-out.
    selectionText_.clear();
    hours_ = days * 24;
    dragging_ = false;
    utcOffset_ = utcOffset;
    useGivenOffset_ = useGivenOffset;
    // The bar counts hours around the current start, -84 to 84 for a week, and each load puts it
    // back at 0.
    SetScrollInfo(pal::gui::ScrollBar_t::kHorizontal, {-(hours_ / 2), hours_ / 2, 0, 0});
    earliest_ = earliest;
    latest_ = latest;
    // Fits the samples to the pixels: a plot 500 wide takes 20 an hour for one day and 2 for
    // seven. There is at least one an hour, however narrow the plot is.
    const int samplesPerHour = std::max(1, (plot_.right - plot_.left) / hours_);
    // The old statistics go before the station is used, so the station passed in must not be a
    // part of them.
    stats_.reset();
    stats_.emplace(station, start, days, samplesPerHour);
    // The layout waits for the next paint because it needs a device context to measure text. Until
    // then Select ignores the mouse.
    needsLayout_ = true;
    // The size at this load is what OnGetMinMaxInfo gives as the least size.
    const pal::gui::Rect_t w = GetWindowRect();
    minTrack_ = {w.Width(), w.Height()};
    Invalidate(false);
}

// Needs loaded data. The reference holds until the next load replaces the statistics.
const mpl::TideStats_t& TideGraphCtrl_t::GetStats() const
{
    glo::Assert(stats_.has_value(), __FILE__, __LINE__);
    return *stats_;
}

void TideGraphCtrl_t::SetStart(glo::Time_t start)
{
    glo::Assert(earliest_.has_value() && latest_.has_value() && stats_.has_value(), __FILE__, __LINE__);
    Load(stats_->Station(), start, *earliest_, *latest_, hours_ / 24, utcOffset_, useGivenOffset_);
}

void TideGraphCtrl_t::ShiftStart(double seconds)
{
    glo::Assert(stats_.has_value(), __FILE__, __LINE__);
    bool outside = false;
    try {
        glo::Time_t t = stats_->Start();
        t += glo::TimeSpan_t(seconds);
        // Both limits are allowed as starts themselves.
        outside = (earliest_ && t < *earliest_) || (latest_ && *latest_ < t);
        if (!outside) SetStart(t);
    } catch (const glo::OutOfRange_t&) {
        outside = true;
    }
    if (outside) {
        ShowRangeMessage();
        glo::Assert(earliest_.has_value() && latest_.has_value(), __FILE__, __LINE__);
        // A step past a limit still moves the graph, up to the limit it ran into: backward to the
        // earliest start, forward to the latest.
        SetStart(seconds < 0 ? *earliest_ : *latest_);
    }
    pal::gui::Window_t* parent = GetParent();
    glo::Assert(parent != nullptr, __FILE__, __LINE__);
    // The command is posted, not sent, so the parent reads the new start after this call has
    // returned. It also goes out when the start was held at a limit.
    pal::gui::Window_t::Post(parent->Id(), pal::gui::kMsgCommand, static_cast<std::uint64_t>(kMovedCommand), 0);
}

void TideGraphCtrl_t::ShowRangeMessage() const
{
    glo::Assert(earliest_.has_value() && latest_.has_value(), __FILE__, __LINE__);
    ShowRangeMessage(this, *earliest_, *latest_, useGivenOffset_, utcOffset_);
}

void TideGraphCtrl_t::ShowRangeMessage(const pal::gui::Window_t* owner, glo::Time_t earliest, glo::Time_t latest,
                                       bool useGivenOffset, glo::TimeSpan_t offset)
{
    const std::string text =
        glo::StringReplace(glo::LoadString(kStrRange),
                           {FormatTideTime(useGivenOffset, earliest, offset), FormatTideTime(useGivenOffset, latest, offset)},
                           __FILE__, __LINE__);
    // The box belongs to the top-level window, not to the control inside it; without an owner it
    // has no parent window.
    const pal::gui::Window_t* top = owner ? owner->GetTopLevel() : nullptr;
    pal::gui::MessageBox(top ? top->Id() : pal::gui::kNoWindow, text, "Tarvik", pal::gui::kMbOk);
}

std::string TideGraphCtrl_t::FormatTideTime(bool useGivenOffset, glo::Time_t time, glo::TimeSpan_t offset)
{
    // Without the given-offset flag the offset argument is ignored and the user's own time
    // settings decide.
    if (!useGivenOffset) {
        const UserTimeText_t text = UserTimeAt(time);
        return text.date + " " + text.time + " " + text.offset;
    }
    const std::tm fields = time.GetUtcTm(offset.GetSeconds());
    const bool twelve = win::GetUserTimeFormat().is12Hour;
    return win::FormatShortDate(fields) + " " + TideStrftime(twelve ? "%I:%M:%S %p" : "%H:%M:%S", fields) + " " +
           TideOffsetText(offset);
}

TideDisplayZone_t TideGraphCtrl_t::DisplayZone() const
{
    TideDisplayZone_t zone;
    // A given offset goes before the local-time setting. With local time on, Fields does not look
    // at the offset.
    zone.localTime = !useGivenOffset_ && win::GetTimeSettings().useLocalTime.Get();
    zone.offset = useGivenOffset_ ? utcOffset_ : win::GetTimeSettings().userUtcOffset.Get();
    return zone;
}

void TideGraphCtrl_t::Layout(pal::gui::Dc_t& dc)
{
    glo::Assert(stats_.has_value(), __FILE__, __LINE__);
    TideGraphLayout_t::Input_t in;
    in.plot = plot_;
    const pal::gui::Font_t old = dc.SelectFont(font_);
    // Make divides by the text height, so it must not be zero.
    in.textHeight = std::max(1, dc.GetTextExtent("0.0").cy);
    dc.SelectFont(old);
    // The size of one display unit in metres, by which Make divides the heights: with 0.3048, a
    // height of 3.048 m becomes 10.
    in.metresPerUnit = TideDepthUnit().GetFunctor().LargeToBase(1.0);
    in.weekView = weekView_;
    in.days = hours_ / 24;
    in.zone = DisplayZone();
    in.twelveHour = twelveHour_;
    in.timeSeparator = timeSeparator_;
    in.shortDatePattern = shortDatePattern_;
    layout_ = TideGraphLayout_t::Make(*stats_, in);
    needsLayout_ = false;
}

void TideGraphCtrl_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&)
{
    dc.FillSolidRect(GetClientRect(), kTideBackground);
    if (!stats_) return;
    // Must come before the drawing below, which reads the layout, and before the pens and fonts
    // are set, as Layout selects a font and puts the old one back.
    if (needsLayout_) Layout(dc);
    const pal::gui::Pen_t oldPen = dc.SelectPen({pal::gui::PenStyle_t::kSolid, 1, kTideAxis});
    const pal::gui::Brush_t oldBrush = dc.SelectBrush(pal::gui::Brush_t::Solid(kTideBackground));
    const pal::gui::Font_t oldFont = dc.SelectFont(font_);
    dc.SetBkMode(pal::gui::BkMode_t::kOpaque);
    dc.SetTextColor(kTideAxis);
    dc.SetBkColor(kTideBackground);
    dc.SetTextAlign(pal::gui::kTaLeft | pal::gui::kTaTop);
    // A logical font's height may be negative, so only its size is used for the spacing.
    const int lfHeight = std::abs(font_.GetLogFont().height);
    DrawHeightAxis(dc, lfHeight);
    const int lastLabel = DrawTimeAxis(dc, lfHeight);
    // The bars cover the grid lines and the cursor is drawn over the bars, so this order has to
    // stay. The height of the last tick label goes on to DrawTitles, which places the axis title
    // below it.
    DrawBars(dc);
    if (!selectionText_.empty()) {
        const int x = layout_.converter->XAt(selectedTime_);
        TideAxisLine(dc, {x, plot_.top}, {x, plot_.bottom}, kTideCursor);
    }
    dc.SelectPen({pal::gui::PenStyle_t::kSolid, 1, kTideAxis});
    DrawTitles(dc, lfHeight, lastLabel);
    if (focused_) {
        static const std::uint8_t kDots[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        dc.FrameRect(client_.Inflate(-3, -3), pal::gui::Brush_t::MonoPattern(kDots, kTideAxis, kTideBackground));
    }
    dc.SelectFont(oldFont);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// The key is the text alone, so callers must have font_ selected. At 512 entries the whole store
// is emptied, which bounds it while scrolling brings new labels.
pal::gui::Size_t TideGraphCtrl_t::LabelExtent(pal::gui::Dc_t& dc, const std::string& label) const
{
    if (const auto kept = labelExtents_.find(label); kept != labelExtents_.end()) return kept->second;
    if (labelExtents_.size() >= 512) labelExtents_.clear();
    return labelExtents_[label] = dc.GetTextExtent(label);
}

void TideGraphCtrl_t::DrawHeightAxis(pal::gui::Dc_t& dc, int lfHeight) const
{
    const TideGraphLayout_t& g = layout_;
    for (double v = g.axisMax; v >= g.axisMin - 1e-9;) {
        // Rounding to a tenth at each turn keeps repeated subtraction from drifting, and loses
        // nothing because the steps are multiples of 0.1. The slack in the loop condition lets the
        // line at axisMin be drawn.
        const double value = std::round(v * 10) * 0.1;
        // The same scale as the bars': with 75 pixels a unit, a maximum of 3.5 and the top at 31,
        // the line for 3.0 is at 68.5, rounded to 69.
        const int y = TideRound(g.pixelsPerUnit * g.axisMax - g.pixelsPerUnit * value + plot_.top);
        TideAxisLine(dc, {plot_.left - 10, y}, {plot_.right, y}, kTideAxis);
        const std::string label = TideFixed(value, 1);
        const pal::gui::Size_t size = LabelExtent(dc, label);
        dc.TextOut({plot_.left - 10 - lfHeight / 4 - size.cx, y - size.cy / 2}, label);
        v = value - g.labelStep;
    }
    TideAxisLine(dc, {plot_.left, plot_.bottom}, {plot_.left, plot_.top}, kTideAxis);
    TideAxisLine(dc, {plot_.right, plot_.top}, {plot_.right, plot_.bottom}, kTideAxis);
}

std::vector<TideGraphLayout_t::Tick_t> TideGraphLayout_t::Ticks(const TideDisplayZone_t& zone, bool weekView) const
{
    std::vector<Tick_t> ticks;
    // The day view labels every second hour from the first tick, the week view every midnight.
    bool label = !weekView || zone.Fields(firstTick).tm_hour != 12;
    glo::Time_t tick = firstTick;
    for (int i = 0; i < tickCount; ++i) {
        // An empty string marks a tick without a label, which DrawTimeAxis draws at half length.
        ticks.push_back({converter->XAt(tick), label ? TideStrftime(tickLabelFormat, zone.Fields(tick)) : std::string()});
        label = !label;
        tick += tickInterval;
    }
    return ticks;
}

int TideGraphCtrl_t::DrawTimeAxis(pal::gui::Dc_t& dc, int lfHeight) const
{
    int lastHeight = 0;
    for (const TideGraphLayout_t::Tick_t& t : layout_.Ticks(DisplayZone(), weekView_)) {
        const bool label = !t.label.empty();
        TideAxisLine(dc, {t.x, plot_.bottom}, {t.x, plot_.bottom + (label ? 14 : 7)}, kTideAxis);
        if (!label) continue;
        const pal::gui::Size_t size = LabelExtent(dc, t.label);
        dc.TextOut({t.x - size.cx / 2, plot_.bottom + 14 + lfHeight / 3}, t.label);
        lastHeight = size.cy;
    }
    return lastHeight;
}

void TideGraphCtrl_t::DrawBars(pal::gui::Dc_t& dc) const
{
    glo::Assert(!layout_.bars.empty(), __FILE__, __LINE__);
    // A bar is a rectangle whose outline and fill have one colour, a pixel or two wide, and a period
    // has hundreds of them: filled one by one they are the most of a repaint (a scroll step). So a
    // row's run of joining bars of one colour is filled at once, rows whose runs start and end
    // alike as one rectangle. Each pixel gets the colour it got bar by bar: a bar that does not
    // join the one before (another colour, a gap or an overlap) has the runs before it filled first.
    QPainter& painter = dc.Painter();
    const QColor colours[2] = {pal::gui::ToQColor(kTideHigh), pal::gui::ToQColor(kTideLow)};
    const pal::gui::Point_t origin = dc.GetViewportOrg();
    int rowsTop = INT_MAX, rowsBottom = INT_MIN;
    for (const TideBar_t& b : layout_.bars) {
        // One slot is needed for each row that a bar touches, so the extremes are found first;
        // bars hang below the zero line as well as standing on it.
        rowsTop = std::min({rowsTop, b.y1, b.y2});
        rowsBottom = std::max({rowsBottom, b.y1, b.y2});
    }
    std::vector<int> start(static_cast<std::size_t>(rowsBottom - rowsTop + 1));  // where each open run began
    // A slot has meaning only for the rows of the bar before, top0 up to bottom0; the others hold
    // old values.
    const auto startOf = [&](int y) -> int& { return start[static_cast<std::size_t>(y - rowsTop)]; };
    // Fills the open runs of rows top to bottom (exclusive), which end at x2.
    const auto fill = [&](int top, int bottom, int x2, int colour) {
        for (int y = top; y < bottom;) {
            int next = y + 1;
            while (next < bottom && startOf(next) == startOf(y)) ++next;
            painter.fillRect(QRect(startOf(y) + origin.x, y + origin.y, x2 - startOf(y), next - y), colours[colour]);
            y = next;
        }
    };
    const auto open = [&](int top, int bottom, int x1) {
        for (int y = top; y < bottom; ++y) startOf(y) = x1;
    };
    int top0 = 0, bottom0 = 0, x20 = 0, colour0 = -1;  // the bar before
    for (const TideBar_t& b : layout_.bars) {
        const int top = std::min(b.y1, b.y2), bottom = std::max(b.y1, b.y2);
        // A bar without width or height paints nothing and leaves the bar before as it was, so
        // bars on either side of one without width still join.
        if (b.x2 <= b.x1 || bottom <= top) continue;
        // y1 is the height's end and y2 the zero line, and y grows downwards, so a larger y1 is a
        // height below zero.
        const int colour = b.y1 > layout_.zeroY ? 1 : 0;
        if (colour0 < 0 || colour != colour0 || b.x1 != x20) {
            if (colour0 >= 0) fill(top0, bottom0, x20, colour0);
            open(top, bottom, b.x1);
        } else {
            // Rows the bar before covered and this one does not end; rows only this one covers begin.
            fill(top0, std::min(bottom0, top), x20, colour0);
            fill(std::max(top0, bottom), bottom0, x20, colour0);
            // For example, bars covering rows 50 to 100, 40 to 100 and 60 to 100 in turn: the
            // second opens rows 40 to 49 at its own left edge and the rest run on. The third ends
            // rows 40 to 59, filled as two rectangles because their starts differ.
            open(top, std::min(bottom, top0), b.x1);
            open(std::max(top, bottom0), bottom, b.x1);
        }
        top0 = top, bottom0 = bottom, x20 = b.x2, colour0 = colour;
    }
    // The runs still open after the last bar have no successor to fill them.
    if (colour0 >= 0) fill(top0, bottom0, x20, colour0);
}

void TideGraphCtrl_t::DrawTitles(pal::gui::Dc_t& dc, int lfHeight, int lastLabelHeight) const
{
    const std::uint32_t flags = pal::gui::kDtCenter | pal::gui::kDtVCenter | pal::gui::kDtSingleLine;
    pal::gui::Rect_t band{plot_.left, client_.top, plot_.right, plot_.top};
    dc.DrawText(selectionText_, band, flags);
    pal::gui::Rect_t axis{plot_.left, plot_.bottom + 14 + lfHeight / 3 + lastLabelHeight, plot_.right,
                          client_.bottom - client_.top};
    dc.DrawText(glo::LoadString(weekView_ ? kStrWeekAxis : kStrDayAxis), axis, flags);
    dc.SelectFont(verticalFont_);
    const std::string title =
        glo::StringReplace(glo::LoadString(kStrHeightAxis), {TideDepthUnit().GetLargeName()}, __FILE__, __LINE__);
    const int width = dc.GetTextExtent(title).cx;
    // Transparent: an opaque box would be filled unturned, across the plot.
    const pal::gui::BkMode_t mode = dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
    // The turned text runs upwards from its point, so it starts half its length below the middle:
    // for a plot from 31 to 331 and a text of 100, at 231 and up to 131.
    dc.TextOut({(plot_.left - client_.left) / 8, plot_.top + (plot_.bottom - plot_.top + width) / 2}, title);
    dc.SetBkMode(mode);
    // Puts back the font OnPaint selected; OnPaint itself restores the caller's.
    dc.SelectFont(font_);
}

bool TideGraphCtrl_t::OnMouse(const pal::gui::MouseInput_t& mouse)
{
    using A = pal::gui::MouseAction_t;
    if (mouse.action == A::kLeftDown) {
        SetFocus();
        dragging_ = true;
        Select(mouse.point);
        return true;
    }
    // The button state is tested as well as the flag, so a release that did not arrive here does
    // not leave the cursor following the mouse.
    if (mouse.action == A::kMove && dragging_ && (mouse.flags & pal::gui::kMkLButton)) {
        Select(mouse.point);
        return true;
    }
    if (mouse.action == A::kLeftUp) dragging_ = false;
    return false;
}

void TideGraphCtrl_t::Select(pal::gui::Point_t point)
{
    if (!stats_ || needsLayout_ || !layout_.converter) return;
    // The area reaches down past the plot to the bottom of the client area, so a click on the time
    // labels selects too.
    const pal::gui::Rect_t area{plot_.left, plot_.top, plot_.right, client_.bottom - client_.top};
    if (!area.Contains(point)) return;
    const glo::Time_t before = selectedTime_;
    selectedTime_ = layout_.converter->TimeAt(point.x);
    if (selectedTime_ != before) {
        const int a = layout_.converter->XAt(before), b = layout_.converter->XAt(selectedTime_);
        // The strip takes in both the old and the new cursor column; the 1 is there because the
        // right edge is exclusive.
        InvalidateRect({std::min(a, b), plot_.top, std::max(a, b) + 1, plot_.bottom}, false);
    }
    const auto& samples = stats_->Samples();
    // Takes the first sample at or after the chosen time, so with samples at 10:06 and 10:12 a
    // click at 10:07 reads 10:12. The cursor line stays at the clicked time.
    const auto it = std::find_if(samples.begin(), samples.end(),
                                 [&](const mpl::TideSample_t& s) { return !(TideSampleInstant(s) < selectedTime_); });
    if (it == samples.end()) return;  // the last pixel column lies past the last sample
    const std::string text = glo::StringReplace(
        glo::LoadString(kStrSelection),
        {FormatTideTime(useGivenOffset_, TideSampleInstant(*it), utcOffset_), TideHeightDigits(it->height),
         TideDepthUnit().GetLargeAbbreviation()},
        __FILE__, __LINE__);
    // Dragging within one sample gives the same text and leaves the band above the plot unpainted.
    if (text != selectionText_) {
        selectionText_ = text;
        InvalidateRect({plot_.left, client_.top, plot_.right, plot_.top}, false);
    }
}

void TideGraphCtrl_t::OnScroll(pal::gui::ScrollBar_t bar, pal::gui::ScrollCode_t code, std::int32_t position)
{
    if (bar != pal::gui::ScrollBar_t::kHorizontal || !stats_) return;
    using C = pal::gui::ScrollCode_t;
    std::int32_t hours = 0;
    switch (code) {
    case C::kLineUp: hours = -GetLineWidth(); break;
    case C::kLineDown: hours = GetLineWidth(); break;
    case C::kPageUp: hours = -GetPageWidth(); break;
    case C::kPageDown: hours = GetPageWidth(); break;
    // The thumb's distance from the position set by the last load is the shift in hours.
    case C::kThumbPosition: hours = position - GetScrollInfo(pal::gui::ScrollBar_t::kHorizontal).pos; break;
    // Other codes, such as those sent while the thumb is being dragged, do not move the graph.
    default: return;
    }
    ShiftStart(hours * 3600.0);
}

// One unit of dx is one hour, later when positive. False tells the caller that nothing was
// scrolled, and a vertical amount is a caller's error.
bool TideGraphCtrl_t::ScrollBy(std::int32_t dx, std::int32_t dy, pal::gui::Point_t)
{
    glo::Assert(dy == 0, __FILE__, __LINE__);
    if (dx == 0 || !stats_) return false;
    ShiftStart(dx * 3600.0);
    return true;
}

void TideGraphCtrl_t::OnSize(std::int32_t width, std::int32_t height)
{
    WheelSupportWindow_t::OnSize(width, height);
    if (!stats_) return;
    // The plot must be measured anew before the next paint, as Layout takes its scale from it.
    ComputePlot();
    // The scale and the bars follow the new plot at once (the samples an hour at the next move).
    needsLayout_ = true;
    Invalidate(false);
}

void TideGraphCtrl_t::OnGetMinMaxInfo(pal::gui::MinMaxInfo_t& info)
{
    if (stats_) info.minTrackSize = minTrack_;
    else WheelSupportWindow_t::OnGetMinMaxInfo(info);
}

void TideGraphCtrl_t::OnSetFocus()
{
    focused_ = true;
    // The repaint makes the focus frame appear; OnKillFocus does the same to remove it.
    Invalidate(true);
}

void TideGraphCtrl_t::OnKillFocus()
{
    focused_ = false;
    Invalidate(true);
}

} // namespace cel
