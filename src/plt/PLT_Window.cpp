// PLT_Window.cpp - the plot window: scales, series, background and selector.
#include "plt/PLT_Window.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace plt {

namespace {

const pal::gui::Color_t kPlotAxisColor = pal::gui::Rgb(0, 0, 0);
const pal::gui::Color_t kPlotSelectorColor = pal::gui::Rgb(220, 0, 0);
// Far beyond any window, small enough that a line to it cannot overflow.
constexpr double kPlotPixelLimit = 1e6;

bool IsPlotPoint(const PlotPoint_t& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::int32_t PlotPixel(double value)
{
    return static_cast<std::int32_t>(std::lround(std::clamp(value, -kPlotPixelLimit, kPlotPixelLimit)));
}

} // namespace

std::size_t Window_t::AddSeries(Series_t series)
{
    series_.push_back(std::move(series));
    FitScales();
    Invalidate(false);
    return series_.size() - 1;
}

void Window_t::ClearSeries()
{
    series_.clear();
    FitScales();
    Invalidate(false);
}

void Window_t::SetBackground(pal::gui::Color_t color)
{
    background_ = color;
    Invalidate(false);
}

void Window_t::SetSelectedX(std::optional<double> x)
{
    if (x && !(*x >= xScale_.DataMin() && *x <= xScale_.DataMax())) x.reset();
    selectedX_ = x;
    Invalidate(false);
}

void Window_t::ZoomIn()
{
    xScale_.ZoomIn();
    yScale_.ZoomIn();
    Invalidate(false);
}

void Window_t::ZoomOut()
{
    xScale_.ZoomOut();
    yScale_.ZoomOut();
    Invalidate(false);
}

void Window_t::ZoomAll()
{
    xScale_.ZoomAll();
    yScale_.ZoomAll();
    Invalidate(false);
}

bool Window_t::CanZoomIn() const { return xScale_.CanZoomIn() && yScale_.CanZoomIn(); }

bool Window_t::CanZoomOut() const { return xScale_.CanZoomOut() || yScale_.CanZoomOut(); }

void Window_t::Initialise() { FitScales(); }

void Window_t::Resize(std::int32_t width, std::int32_t height)
{
    area_ = {kMarginLeft, kMarginTop, std::max(kMarginLeft + 1, width - kMarginRight),
             std::max(kMarginTop + 1, height - kMarginBottom)};
    xScale_.SetPixels(area_.left, area_.right - 1);
    yScale_.SetPixels(area_.bottom - 1, area_.top);
    Invalidate(false);
}

void Window_t::Draw(Dc_t& dc)
{
    dc.FillSolidRect(GetClientRect(), background_);
    const int saved = dc.Save();
    dc.IntersectClipRect(area_);
    for (const Series_t& s : series_) DrawSeries(dc, s);
    DrawSelector(dc);
    dc.Restore(saved);
    DrawAxes(dc);
}

void Window_t::DrawAxes(Dc_t& dc) const
{
    dc.SelectPen(pal::gui::Pen_t{pal::gui::PenStyle_t::kSolid, 1, kPlotAxisColor});
    dc.MoveTo({area_.left - 1, area_.top});
    dc.LineTo({area_.left - 1, area_.bottom});
    dc.LineTo({area_.right, area_.bottom});
}

void Window_t::DrawSeries(Dc_t& dc, const Series_t& series) const
{
    dc.SelectPen(pal::gui::Pen_t{pal::gui::PenStyle_t::kSolid, 1, series.color});
    std::vector<pal::gui::Point_t> piece;
    const auto flush = [&] {
        if (piece.size() >= 2) dc.Polyline(piece);
        piece.clear();
    };
    for (const PlotPoint_t& p : series.points) {
        if (IsPlotPoint(p))
            piece.push_back(ToPixel(p));
        else
            flush();
    }
    flush();
}

void Window_t::DrawSelector(Dc_t& dc) const
{
    if (!selectedX_) return;
    const std::int32_t x = PlotPixel(xScale_.ToPixel(*selectedX_));
    dc.SelectPen(pal::gui::Pen_t{pal::gui::PenStyle_t::kSolid, 1, kPlotSelectorColor});
    dc.MoveTo({x, area_.top});
    dc.LineTo({x, area_.bottom});
}

pal::gui::Point_t Window_t::ToPixel(const PlotPoint_t& p) const
{
    return {PlotPixel(xScale_.ToPixel(p.x)), PlotPixel(yScale_.ToPixel(p.y))};
}

void Window_t::OnLeftDown(std::int32_t x, std::int32_t y)
{
    if (!area_.Contains({x, y}) || series_.empty()) return;
    dragging_ = true;
    MoveSelectorTo(x);
}

void Window_t::OnLeftUp(std::int32_t, std::int32_t) { dragging_ = false; }

void Window_t::OnMouseMove(std::int32_t x, std::int32_t, std::uint32_t flags)
{
    if (!(flags & pal::gui::kMkLButton)) dragging_ = false;
    if (dragging_) MoveSelectorTo(x);
}

void Window_t::OnRightDown(std::int32_t, std::int32_t) {}

void Window_t::OnRightUp(std::int32_t x, std::int32_t y)
{
    if (!area_.Contains({x, y}) || !selectedX_) return;
    selectedX_.reset();
    Invalidate(false);
    SelectorMoved();
}

void Window_t::SetCursorAt(std::int32_t x, std::int32_t y)
{
    if (QWidget* widget = GetWidget()) widget->setCursor(area_.Contains({x, y}) ? Qt::CrossCursor : Qt::ArrowCursor);
}

void Window_t::OnVScroll(pal::gui::ScrollCode_t code, std::int32_t, pal::gui::ScrollBar_t)
{
    Scroll(yScale_, code, -1.0);  // up the bar is up the values
    Invalidate(false);
}

void Window_t::OnHScroll(pal::gui::ScrollCode_t code, std::int32_t, pal::gui::ScrollBar_t)
{
    Scroll(xScale_, code, 1.0);
    Invalidate(false);
}

void Window_t::Scroll(LinearScale_t& scale, pal::gui::ScrollCode_t code, double sign)
{
    using pal::gui::ScrollCode_t;
    switch (code) {
    case ScrollCode_t::kLineUp: scale.Pan(-0.1 * sign); break;
    case ScrollCode_t::kLineDown: scale.Pan(0.1 * sign); break;
    case ScrollCode_t::kPageUp: scale.Pan(-0.9 * sign); break;
    case ScrollCode_t::kPageDown: scale.Pan(0.9 * sign); break;
    case ScrollCode_t::kTop: scale.Pan(-HUGE_VAL * sign); break;
    case ScrollCode_t::kBottom: scale.Pan(HUGE_VAL * sign); break;
    default: break;
    }
}

void Window_t::FitScales()
{
    double lowX = HUGE_VAL, highX = -HUGE_VAL, lowY = HUGE_VAL, highY = -HUGE_VAL;
    for (const Series_t& s : series_)
        for (const PlotPoint_t& p : s.points) {
            if (!IsPlotPoint(p)) continue;
            lowX = std::min(lowX, p.x);
            highX = std::max(highX, p.x);
            lowY = std::min(lowY, p.y);
            highY = std::max(highY, p.y);
        }
    xScale_.Fit(lowX, highX);  // no points: the default range
    yScale_.Fit(lowY, highY);
    if (selectedX_ && !(*selectedX_ >= xScale_.DataMin() && *selectedX_ <= xScale_.DataMax())) selectedX_.reset();
}

void Window_t::MoveSelectorTo(std::int32_t x)
{
    const std::int32_t inside = std::clamp(x, area_.left, area_.right - 1);
    selectedX_ = xScale_.FromPixel(inside);
    Invalidate(false);
    SelectorMoved();
}

} // namespace plt
