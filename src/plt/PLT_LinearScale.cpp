// PLT_LinearScale.cpp - the plot axes: ticks, zoom, scroll, measuring and drawing.
#include "plt/PLT_LinearScale.h"

#include "gdi/GDI_Exception.h"
#include "gdi/GDI_Font.h"
#include "gdi/GDI_Savers.h"
#include "plt/PLT_WindowBase.h"

#include <cmath>

namespace plt {

using pal::gui::Dc_t;
using pal::gui::Rect_t;
using pal::gui::ScrollCode_t;

namespace {

// Keeps the visible range of an axis and turns it into ticks, labels and pixel positions. Zooming
// and scrolling change the visible range and mark the ticks dirty; Measure or Draw then rebuilds
// them. A rebuild copies the visible range into the drawn range, which the X axis keeps exactly
// and the Y axis widens to whole steps. Pixel conversion and scroll positions use the drawn range,
// so they are meaningful once ticks exist. Resize must come before that, since it sets the number
// of intervals and the fonts.
constexpr double kTiny = 0.0000001;

// Half of v taken down to a whole number: 2 and 3 both give 1. The 0.001 keeps a half that falls
// just short of a whole number from losing one.
double HalfUp(double v) { return std::floor(v * 0.5 + 0.001); }

// Symmetric around zero: 2.5 gives 3 and -2.5 gives -3, where a plain floor(v + 0.5) would give
// -2.
double RoundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

double PowerOfTen(std::int32_t e)
{
    double p = 1;
    for (std::int32_t i = 0; i < std::abs(e); ++i) p *= 10;
    return e < 0 ? 1 / p : p;
}

} // namespace

std::int32_t LabelFontHeight(std::int32_t w, std::int32_t h)
{
    // The tests run from small to large and either side can decide, so the smaller one sets the
    // size: 250 by 900 gives 15.
    if (w < 200 || h < 200) return 13;
    if (w < 300 || h < 300) return 15;
    if (w < 400 || h < 400) return 17;
    if (w < 500 || h < 500) return 18;
    if (w < 600 || h < 600) return 19;
    return 20;
}

// --- Scale_t

double Scale_t::DataMin() const
{
    // The list must hold at least one series, since front() is read before the loop. Several
    // series on one scale share the widest range.
    double v = series_.front()->Min();
    for (const SeriesIntf_t* s : series_)
        if (!s->IsEmpty()) v = std::min(v, s->Min());
    return v;
}

double Scale_t::DataMax() const
{
    double v = series_.front()->Max();
    for (const SeriesIntf_t* s : series_)
        if (!s->IsEmpty()) v = std::max(v, s->Max());
    return v;
}

bool Scale_t::AllEmpty() const
{
    for (const SeriesIntf_t* s : series_)
        if (!s->IsEmpty()) return false;
    return true;
}

// --- LinearScale_t

LinearScale_t::LinearScale_t(const ScaleSettings_t& settings, const SeriesIntf_t& series)
    : Scale_t(series), tickLength_(settings.tickLength), title_(settings.title), density_(settings.density),
      lineWidth_(settings.lineWidth), axisPen_{pal::gui::PenStyle_t::kSolid, settings.lineWidth, settings.color}
{
}

std::int32_t LinearScale_t::ValueToPixel(std::int32_t length, double value) const
{
    // The result is cut towards zero: in a range of 0 to 50 over 200 pixels, 12.3 lies at 49.2 and
    // gives 49. Values outside the range give pixels outside 0 to length. The range must not be
    // empty, as its width is the divisor.
    return static_cast<std::int32_t>((value - rangeMin_) / (rangeMax_ - rangeMin_) * length);
}

double LinearScale_t::PixelToValue(std::int32_t length, double pixel) const
{
    // The inverse keeps fractions: pixel 49 in that example gives 12.25.
    return rangeMin_ + (rangeMax_ - rangeMin_) * pixel / length;
}

double LinearScale_t::TickStep() const
{
    // The width wanted for one interval. It must be above zero for the logarithm, which holds as
    // long as the range is not empty.
    const double r = std::fabs((rangeMax_ - rangeMin_) / intervals_);
    // The power of ten below r. An exact power lands at the top of its decade: r = 100 gives c =
    // 10, hence the tolerance at the upper ends below.
    const double c = PowerOfTen(static_cast<std::int32_t>(std::ceil(std::log10(r))) - 1);
    const double eps = c * 0.000001;
    double step = 0;
    // The step is r raised to the next of 2, 2.5, 5 or 10 times c. A range of 130 in 5 intervals
    // gives r = 26 and c = 10, so the step is 50 and fewer ticks appear than asked for.
    if (5 * c - eps <= r && r < 10 * c + eps)
        step = 10 * c;
    else if (2.5 * c - eps <= r && r < 5 * c + eps)
        step = 5 * c;
    else if (2 * c - eps <= r && r < 2.5 * c + eps)
        step = 2.5 * c;
    else if (c - eps <= r && r < 2 * c + eps)
        step = 2 * c;
    else
        glo::Assert(false, "PLT_LinearScale", 353);
    // A step finer than the last printed digit would give neighbouring ticks the same label.
    return std::max(step, Resolution());
}

// One unit of the last digit the first series prints: precision 2 gives 0.01.
double LinearScale_t::Resolution() const { return PowerOfTen(-FirstSeries().Precision()); }

bool LinearScale_t::Degenerate() const { return DataMax() - DataMin() < kTiny; }

void LinearScale_t::Reset()
{
    // The range itself changes later, in BeginTicks, so a reset may come before there is data.
    ticksDirty_ = true;
    resetPending_ = true;
}

// Zooming in leaves two thirds of the span, and that remainder must still exceed one printed unit.
// With a unit of 0.01, a span of 0.03 may shrink to 0.02.
bool LinearScale_t::CanZoomIn() const { return Resolution() < (visibleMax_ - visibleMin_) * 2 / 3; }

bool LinearScale_t::CanZoomOut() const
{
    return DataMin() + kTiny < visibleMin_ || DataMax() - kTiny > visibleMax_;
}

void LinearScale_t::ZoomIn()
{
    ticksDirty_ = true;
    if (!CanZoomIn()) return;
    const double span = visibleMax_ - visibleMin_;
    // A sixth goes from both ends, so the middle stays in place: 0 to 60 becomes 10 to 50.
    visibleMin_ += span / 6;
    visibleMax_ -= span / 6;
}

void LinearScale_t::ZoomOut()
{
    ticksDirty_ = true;
    // A quarter of the reduced span undoes one zoom step: 10 to 50 grows by 10 on both ends, back
    // to 0 to 60, unless the data ends earlier.
    const double q = (visibleMax_ - visibleMin_) / 4;
    visibleMin_ = std::max(visibleMin_ - q, DataMin());
    visibleMax_ += q;
    if (DataMax() < visibleMax_) visibleMax_ = Degenerate() ? DataMin() + Resolution() : DataMax();
}

void LinearScale_t::ZoomFull()
{
    ticksDirty_ = true;
    visibleMin_ = DataMin();
    // Flat data gets a range one printed unit wide, as an empty one would make ValueToPixel divide
    // by zero.
    visibleMax_ = Degenerate() ? DataMin() + Resolution() : DataMax();
}

bool LinearScale_t::BeginTicks()
{
    // With no data this returns before touching anything, so a pending reset waits for the first
    // values.
    if (AllEmpty()) return false;
    ticks_.clear();
    if (resetPending_) {
        ZoomFull();
        resetPending_ = false;
    }
    // The tick makers work on this copy, so widening it leaves the zoom state alone.
    rangeMin_ = visibleMin_;
    rangeMax_ = visibleMax_;
    return true;
}

void LinearScale_t::MakeWidenedTicks()
{
    const double s = TickStep();
    // Starts on the step at or below the minimum: 3 to 47 with step 10 gives ticks from 0 to 50,
    // and the drawn range becomes 0 to 50.
    double t = std::floor(rangeMin_ / s) * s;
    rangeMin_ = t;
    for (; t < s + rangeMax_ + kTiny; t += s) ticks_.push_back({t, tickLength_});
    ticksDirty_ = false;
    // The loop leaves t one step past the last tick, so stepping back makes the range end on that
    // tick.
    rangeMax_ = t - s;
}

void LinearScale_t::MakeExactTicks()
{
    const double s = TickStep();
    const double eps = s * kTiny;
    // The ends of the range are ticks themselves, with whole steps between: 3 to 47 with step 10
    // gives 3, 10, 20, 30, 40, 47. The tolerance prevents a double tick when an end already falls
    // on a step, as in 10 to 40.
    ticks_.push_back({rangeMin_, tickLength_});
    double t = std::ceil(rangeMin_ / s) * s;
    if (std::fabs(t - rangeMin_) > eps) ticks_.push_back({t, tickLength_});
    for (t += s; t < rangeMax_ + eps; t += s) ticks_.push_back({t, tickLength_});
    if (std::fabs(t - s - rangeMax_) > eps) ticks_.push_back({rangeMax_, tickLength_});
    ticksDirty_ = false;
}

void LinearScale_t::SetIntervals(std::int32_t length)
{
    glo::Assert(density_ + 6 > 0, "PLT_LinearScale", __LINE__);
    // Length 700 with density 1 gives 700 * 7 / 350 = 14 intervals. The product is formed in 64
    // bits, and the minimum of 1 protects the division in TickStep.
    intervals_ = static_cast<std::uint32_t>(std::max<std::int64_t>(1, std::int64_t{length} * (density_ + 6) / 350));
    ticksDirty_ = true;
}

void LinearScale_t::MakeFonts(std::int32_t width, std::int32_t height, bool upwards)
{
    pal::gui::LogFont_t lf = gdi::MakeDefaultLogFont();
    lf.height = LabelFontHeight(width, height);
    labelFont_ = pal::gui::Font_t(lf);
    lf.weight = 700;
    // The angle is in tenths of a degree, so 900 is a quarter turn. It is set after the label font
    // has been made, which keeps the labels level.
    if (upwards) lf.escapement = lf.orientation = 900;
    titleFont_ = pal::gui::Font_t(lf);
}

void LinearScale_t::ShiftTicks(double n, double lower, double upper)
{
    if (TickCount() < 2) return;
    // The mean distance between ticks, since the end ticks of an exact range may stand closer than
    // a full step.
    const double e = (rangeMax_ - rangeMin_) / static_cast<double>(TickCount() - 1);
    if (n > 0) {
        if (rangeMax_ >= upper) return;
        // Truncating allows whole ticks within the limit: with 25 units left and ticks 10 apart, n
        // is at most 2.
        n = std::min(n, std::trunc((upper - rangeMax_) / e));
    } else if (n < 0) {
        if (rangeMin_ <= lower) return;
        n = std::max(n, std::trunc((lower - rangeMin_) / e));
    }
    // Both ends move by the same amount, so scrolling keeps the zoom.
    visibleMin_ += n * e;
    visibleMax_ += n * e;
    ticksDirty_ = true;
}

std::string LinearScale_t::AxisTitle() const { return title_ + " (" + FirstSeries().UnitName() + ")"; }

// --- LinearXScale_t

bool LinearXScale_t::MakeTicks()
{
    if (!BeginTicks()) return false;
    MakeExactTicks();
    return true;
}

void LinearXScale_t::Resize(std::int32_t width, std::int32_t height)
{
    SetIntervals(width);
    MakeFonts(width, height, false);
}

std::int32_t LinearXScale_t::Measure(Dc_t& dc)
{
    if (AllEmpty() || (ticksDirty_ && !MakeTicks())) return 0;
    const pal::gui::Font_t saved = dc.SelectFont(labelFont_);
    const std::int32_t label = dc.GetTextMetrics().height;
    dc.SelectFont(titleFont_);
    const std::int32_t title = dc.GetTextExtent(AxisTitle()).cy;
    dc.SelectFont(saved);
    // The old font is already back in the device context when this is thrown.
    if (label <= 0) throw gdi::RenderFailed_t("PLT_LinearXScale", 141);
    return label + static_cast<std::int32_t>(HalfUp(lineWidth_)) + tickLength_ + title + 2;
}

void LinearXScale_t::Draw(Dc_t& dc, const Rect_t& axis)
{
    glo::Assert(!AllEmpty(), "PLT_LinearXScale", 155);
    if (ticksDirty_) MakeTicks();
    const std::int32_t a = axis.left, b = axis.top, c = axis.right, d = axis.bottom;
    const std::int32_t half = static_cast<std::int32_t>(HalfUp(lineWidth_));
    const pal::gui::Pen_t savedPen = dc.SelectPen(axisPen_);
    StraightLine(dc, {a - half, b + half}, {c, b + half});
    const pal::gui::Font_t savedFont = dc.SelectFont(titleFont_);
    const std::string title = AxisTitle();
    const pal::gui::Size_t ts = dc.GetTextExtent(title);
    dc.TextOut({a + (c - a) / 2 - ts.cx / 2, d - ts.cy}, title);
    dc.SelectFont(labelFont_);
    const std::size_t n = ticks_.size();
    std::vector<Rect_t> boxes(n);
    std::vector<std::string> texts(n);
    std::vector<std::int32_t> pixels(n);
    // The boxes are measured in a pass of their own, because the drawing pass compares a label
    // with the last one before that is drawn.
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t p = pixels[i] = ValueToPixel(c - a, ticks_[i].value);
        const bool end = i == 0 || i + 1 == n;
        texts[i] = FirstSeries().Format(ticks_[i].value, end ? endLabelDigits_ : true);
        const pal::gui::Size_t sz = dc.GetTextExtent(texts[i]);
        // The last label is pulled left until 4 pixels reach past its tick: a label 40 wide starts
        // 36 before it. The others are centred.
        const std::int32_t left = a + p - (i + 1 == n && n > 1 ? sz.cx - 4 : sz.cx / 2);
        boxes[i] = {left, b + tickLength_ + 2, left + sz.cx, b + tickLength_ + 2 + sz.cy};
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The end labels take precedence. The second and the next to last tick are dropped, line
        // and label, when their text touches an end label, which happens when an exact end lies
        // close to a step.
        if (n > 2 && i == 1 && !(boxes[0].right < boxes[1].left)) continue;
        if (n > 2 && i + 2 == n && !(boxes[i].right < boxes[n - 1].left)) continue;
        StraightLine(dc, {a + pixels[i], b + tickLength_}, {a + pixels[i], b});
        dc.TextOut({boxes[i].left, boxes[i].top}, texts[i]);
    }
    dc.SelectFont(savedFont);
    dc.SelectPen(savedPen);
}

void LinearXScale_t::Scroll(ScrollCode_t code, std::int32_t position)
{
    if (TickCount() < 2) return;
    const double ticks = static_cast<double>(TickCount()) - 1;
    const double e = (rangeMax_ - rangeMin_) / ticks;
    double n = 0;
    switch (code) {
    case ScrollCode_t::kLineUp: n = -1; break;
    case ScrollCode_t::kLineDown: n = 1; break;
    case ScrollCode_t::kPageUp: n = -ticks; break;
    case ScrollCode_t::kPageDown: n = ticks; break;
    case ScrollCode_t::kThumbTrack:
        // The thumb position becomes a value between the limits, and its distance from the current
        // minimum is counted in ticks. Halfway in 0 to 100 is 50; with a minimum of 20 and ticks
        // 10 apart, n is 3.
        n = RoundHalfAway((ScrollMin() + (ScrollMax() - ScrollMin()) * position / kScrollUnits - rangeMin_) / e);
        break;
    default: return;
    }
    ShiftTicks(n, ScrollMin(), ScrollMax());
}

pal::gui::ScrollInfo_t LinearXScale_t::GetScrollInfo() const
{
    const double span = DataMax() - DataMin();
    pal::gui::ScrollInfo_t info;
    info.min = 0;
    info.max = 0xFFFE;
    if (span > 0) {
        // Page and position are shares of the data span: showing 25 to 75 of 0 to 100 gives half
        // and a quarter of kScrollUnits.
        info.page = static_cast<std::int32_t>((rangeMax_ - rangeMin_) / span * kScrollUnits);
        info.pos = static_cast<std::int32_t>((rangeMin_ - DataMin()) / span * kScrollUnits);
    }
    return info;
}

// --- LinearYScale_t

double LinearYScale_t::Margin() const { return std::fabs(DataMax() - DataMin()) * 0.1; }

bool LinearYScale_t::MakeTicks()
{
    if (!BeginTicks()) return false;
    MakeWidenedTicks();
    return true;
}

void LinearYScale_t::Resize(std::int32_t width, std::int32_t height)
{
    SetIntervals(height);
    MakeFonts(width, height, true);
}

bool LinearYScale_t::CanZoomOutWithMargin() const
{
    const double m = Margin();
    return DataMin() - m + kTiny < visibleMin_ || DataMax() + m - kTiny > visibleMax_;
}

void LinearYScale_t::ZoomOut()
{
    ticksDirty_ = true;
    const double m = Margin();
    const double q = (visibleMax_ - visibleMin_) / 4;
    visibleMin_ = std::max(visibleMin_ - q, DataMin() - m);
    visibleMax_ += q;
    if (DataMax() + m < visibleMax_) visibleMax_ = Degenerate() ? DataMin() + Resolution() : DataMax() + m;
}

void LinearYScale_t::ZoomFull()
{
    ticksDirty_ = true;
    if (Degenerate()) {
        visibleMin_ = DataMin();
        visibleMax_ = DataMin() + Resolution();
        return;
    }
    // A tenth of the data span is added at both ends, so the curve keeps clear of the edges: 20 to
    // 70 becomes 15 to 75.
    const double m = Margin();
    visibleMin_ = DataMin() - m;
    visibleMax_ = DataMax() + m;
}

void LinearYScale_t::ScrollLimits(double& lower, double& upper) const
{
    double a = DataMin(), b = DataMin() + Resolution();
    if (!Degenerate()) {
        a = DataMin() - Margin();
        b = DataMax() + Margin();
    }
    const double e = TickCount() > 1 ? (rangeMax_ - rangeMin_) / static_cast<double>(TickCount() - 1) : 0;
    // The limits go outwards to whole steps, as the widened range does, so that scrolling by whole
    // ticks can reach them: 15 to 75 with step 20 gives 0 to 80.
    lower = e > 0 ? std::floor(a / e) * e : a;
    upper = e > 0 ? std::ceil(b / e) * e : b;
}

std::int32_t LinearYScale_t::Measure(Dc_t& dc)
{
    if (AllEmpty() || (ticksDirty_ && !MakeTicks())) return 0;
    const pal::gui::Font_t saved = dc.SelectFont(labelFont_);
    std::int32_t widest = 0;
    for (const Tick_t& t : ticks_) widest = std::max(widest, dc.GetTextExtent(FirstSeries().Format(t.value, true)).cx);
    dc.SelectFont(titleFont_);
    // The title runs upwards: its height is the room it takes across the axis.
    const std::int32_t title = dc.GetTextExtent(AxisTitle()).cy;
    dc.SelectFont(saved);
    return widest + static_cast<std::int32_t>(HalfUp(lineWidth_ - 1)) + tickLength_ + title + 2;
}

void LinearYScale_t::Draw(Dc_t& dc, const Rect_t& axis)
{
    glo::Assert(!AllEmpty(), "PLT_LinearYScale", 332);
    if (ticksDirty_) MakeTicks();
    const std::int32_t a = axis.left, b = axis.top, c = axis.right, d = axis.bottom;
    // Only the extra width of a thick pen shifts the line: width 1 stays at the right edge, width
    // 3 moves one pixel left.
    const std::int32_t x = c - static_cast<std::int32_t>(HalfUp(lineWidth_ - 1));
    const pal::gui::Pen_t savedPen = dc.SelectPen(axisPen_);
    StraightLine(dc, {x, d}, {x, b - static_cast<std::int32_t>(HalfUp(lineWidth_))});
    const pal::gui::Font_t savedFont = dc.SelectFont(titleFont_);
    {
        // The block ends the savers' lifetime before the labels are drawn, which are placed by
        // their top left corner and not by the baseline.
        gdi::TextSettingsSaver_t text(dc);
        gdi::BkModeSaver_t background(dc);
        dc.SetBkMode(pal::gui::BkMode_t::kTransparent);  // no box behind the turned text
        dc.SetTextColor(axisPen_.color);
        const std::string title = AxisTitle();
        const pal::gui::Size_t ts = dc.GetTextExtent(title);
        // The text runs upwards from its reference point with its top towards the left edge:
        // drawn from the baseline, one ascent in from the left edge of the axis.
        dc.SetTextAlign(pal::gui::kTaLeft | pal::gui::kTaBaseline);
        // The text grows upwards from its start, so it begins half its length below the middle: an
        // axis from 0 to 200 and a text 80 long give 140.
        dc.TextOut({a + dc.GetTextMetrics().ascent, b + (d - b) / 2 + ts.cx / 2}, title);
    }
    dc.SelectFont(labelFont_);
    const std::size_t n = ticks_.size();
    std::vector<Rect_t> boxes(n);
    std::vector<std::string> texts(n);
    std::vector<std::int32_t> pixels(n);
    for (std::size_t i = 0; i < n; ++i) {
        pixels[i] = ValueToPixel(d - b, ticks_[i].value);
        texts[i] = FirstSeries().Format(ticks_[i].value, true);
        const pal::gui::Size_t sz = dc.GetTextExtent(texts[i]);
        const std::int32_t right = c - tickLength_ - 2;
        // The top label starts 4 pixels above its tick instead of being centred, so it hardly
        // rises over the plot.
        const std::int32_t top = d - pixels[i] - (i + 1 == n ? 4 : sz.cy / 2);
        boxes[i] = {right - sz.cx, top, right, top + sz.cy};
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Rows count downwards, so a label higher on the axis must end above the top of the one
        // below it. Otherwise the inner tick gives way to the end tick.
        if (n > 2 && i == 1 && !(boxes[1].bottom < boxes[0].top)) continue;
        if (n > 2 && i + 2 == n && !(boxes[n - 1].bottom < boxes[i].top)) continue;
        StraightLine(dc, {c - tickLength_, d - pixels[i]}, {c, d - pixels[i]});
        dc.TextOut({boxes[i].left, boxes[i].top}, texts[i]);
    }
    dc.SelectFont(savedFont);
    dc.SelectPen(savedPen);
}

void LinearYScale_t::Scroll(ScrollCode_t code, std::int32_t position)
{
    if (TickCount() < 2) return;
    const double ticks = static_cast<double>(TickCount()) - 1;
    const double e = (rangeMax_ - rangeMin_) / ticks;
    double lower = 0, upper = 0;
    ScrollLimits(lower, upper);
    double n = 0;
    switch (code) {
    // The signs are opposite to those of the X axis, because the top of the scroll bar stands for
    // the upper limit: a line up moves to larger values.
    case ScrollCode_t::kLineUp: n = 1; break;
    case ScrollCode_t::kLineDown: n = -1; break;
    case ScrollCode_t::kPageUp: n = ticks; break;
    case ScrollCode_t::kPageDown: n = -ticks; break;
    case ScrollCode_t::kThumbTrack:
        n = RoundHalfAway((upper - (upper - lower) * position / kScrollUnits - rangeMax_) / e);
        break;
    default: return;
    }
    ShiftTicks(n, lower, upper);
}

pal::gui::ScrollInfo_t LinearYScale_t::GetScrollInfo() const
{
    double lower = 0, upper = 0;
    ScrollLimits(lower, upper);
    pal::gui::ScrollInfo_t info;
    info.min = 0;
    info.max = 0xFFFE;
    if (upper > lower) {
        info.page = static_cast<std::int32_t>((rangeMax_ - rangeMin_) / (upper - lower) * kScrollUnits);
        // The position is the distance from the upper limit down: showing 20 to 60 of 0 to 80
        // gives a quarter of kScrollUnits.
        info.pos = static_cast<std::int32_t>((upper - rangeMax_) / (upper - lower) * kScrollUnits);
    }
    return info;
}

} // namespace plt
