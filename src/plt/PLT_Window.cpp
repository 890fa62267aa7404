// PLT_Window.cpp - the plot window: layout, painting, and the input it forwards.
#include "plt/PLT_Window.h"

#include "gdi/GDI_Font.h"

#include <QWidget>

namespace plt {

namespace {

// The smaller side decides, since either one below a limit is enough: 650 by 350 gives 22.
std::int32_t TitleFontHeight(std::int32_t w, std::int32_t h)
{
    if (w < 200 || h < 200) return 18;
    if (w < 300 || h < 300) return 20;
    if (w < 400 || h < 400) return 22;
    if (w < 500 || h < 500) return 24;
    if (w < 600 || h < 600) return 26;
    return 28;
}

} // namespace

Window_t::Window_t(const WindowSettings_t& settings) : settings_(settings) {}

Window_t::~Window_t()
{
    // The plots first: they point into the scales and the projector.
    plots_.clear();
    // Explicit resets fix the order of release whatever the order in which the members are
    // declared; the projector must outlast the plots that point into it.
    selector_.reset();
    background_.reset();
    projector_.reset();
}

void Window_t::ZoomIn()
{
    // Needs both scales to be set, whereas Reset and Resize accept a window without them.
    xScale_->ZoomIn();
    yScale_->ZoomIn();
    Invalidate(true);
}

void Window_t::ZoomOut()
{
    xScale_->ZoomOut();
    yScale_->ZoomOut();
    Invalidate(true);
}

void Window_t::ZoomAll()
{
    xScale_->ZoomFull();
    yScale_->ZoomFull();
    Invalidate(true);
}

// ZoomIn steps both axes together, so one axis at its limit is enough to refuse it.
bool Window_t::CanZoomIn() const { return xScale_->CanZoomIn() && yScale_->CanZoomIn(); }

// One axis is enough here: with x at its full range and y still zoomed, zooming out still has an
// effect.
bool Window_t::CanZoomOut() const { return xScale_->CanZoomOut() || yScale_->CanZoomOut(); }

void Window_t::Reset()
{
    if (background_) background_->Reset();
    if (xScale_) xScale_->Reset();
    if (yScale_) yScale_->Reset();
    // The other parts may be absent, but a null entry in the list of plots is an error.
    for (const auto& plot : plots_) {
        glo::Assert(plot != nullptr, "PLT_Window", 456);
        plot->Reset();
    }
}

void Window_t::Resize(std::int32_t width, std::int32_t height)
{
    pal::gui::LogFont_t lf = gdi::MakeDefaultLogFont();
    // Added to the default font's weight, so the title is heavier than default text.
    lf.weight += 300;
    lf.height = TitleFontHeight(width, height);
    // Layout takes the title row's height from this font and Paint draws with it, so a new window
    // size reaches the title only through here.
    titleFont_ = pal::gui::Font_t(lf);
    if (xScale_) xScale_->Resize(width, height);
    if (yScale_) yScale_->Resize(width, height);
    for (const auto& plot : plots_) {
        glo::Assert(plot != nullptr, "PLT_Window", 511);
        plot->Resize(width, height);
    }
    if (selector_) selector_->Resize(width, height);
}

bool Window_t::Layout(Dc_t& dc, std::int32_t width, std::int32_t height)
{
    const std::int32_t xh = xScale_->Measure(dc);
    const std::int32_t yw = yScale_->Measure(dc);
    // A zero size from either axis ends the layout before any rectangle is changed.
    if (xh == 0 || yw == 0) return false;
    const pal::gui::Font_t saved = dc.SelectFont(titleFont_);
    // An empty title is measured as a space, so its row keeps a height and the axes do not move
    // up.
    const std::int32_t th = settings_.title.empty() ? dc.GetTextExtent(" ").cy : dc.GetTextExtent(settings_.title).cy;
    dc.SelectFont(saved);
    const std::int32_t l = 6, t = 6, r = width - 6, b = height - 6;
    // For 400 by 300 with yw 50, xh 40 and th 20, the x axis is (56, 254, 394, 294), the y axis
    // (6, 32, 56, 254) and the plot (57, 32, 393, 253).
    xAxisRect_ = {l + yw, b - xh, r, b};
    yAxisRect_ = {l, t + th + 6, l + yw, b - xh};
    plotRect_ = {yAxisRect_.right + 1, yAxisRect_.top, xAxisRect_.right - 1, xAxisRect_.top - 1};
    // These are the plot's width and height, 336 and 221 in that example. In too small a window
    // the result is false, though the rectangles are already stored.
    return xAxisRect_.right - yAxisRect_.right - 2 > 0 && xAxisRect_.top - yAxisRect_.top - 1 > 0;
}

void Window_t::Paint(Dc_t& dc, std::int32_t width, std::int32_t height)
{
    const pal::gui::Pen_t savedPen = dc.SelectPen(settings_.frame.Pen());
    const pal::gui::Brush_t savedBrush = dc.SelectBrush(pal::gui::Brush_t::Solid(settings_.background));
    // Frame and background are painted even when the layout fails, so a tiny window still gets its
    // surface.
    dc.Rectangle({0, 0, width, height});
    // Layout runs only with both scales present, and it must come before the drawing below, which
    // uses the rectangles it sets.
    if (xScale_ && yScale_ && Layout(dc, width, height)) {
        const pal::gui::Font_t savedFont = dc.SelectFont(titleFont_);
        dc.TextOut({width / 2 - dc.GetTextExtent(settings_.title).cx / 2, 6}, settings_.title);
        dc.SelectFont(savedFont);
        // Later parts cover earlier ones: background, axes, plots in list order, then the selector
        // on top.
        if (background_) background_->Draw(dc, plotRect_);
        DrawAxes(dc);
        for (const auto& plot : plots_) {
            glo::Assert(plot != nullptr, "PLT_Window", 563);
            plot->Draw(dc, plotRect_);
        }
        if (selector_) selector_->Draw(dc);
        using pal::gui::ScrollBar_t;
        // Zooming and scrolling only invalidate the window; the scroll bars pick up the new ranges
        // here, at the next paint. Without a widget or without both bars this is skipped.
        if (GetWidget() != nullptr && HasScrollBar(ScrollBar_t::kHorizontal) && HasScrollBar(ScrollBar_t::kVertical)) {
            SetScrollInfo(ScrollBar_t::kHorizontal, xScale_->GetScrollInfo());
            SetScrollInfo(ScrollBar_t::kVertical, yScale_->GetScrollInfo());
        }
    }
    dc.SelectBrush(savedBrush);
    dc.SelectPen(savedPen);
}

void Window_t::Draw(Dc_t& dc)
{
    // Paint takes its size from the caller; only this entry ties it to the client area.
    const Rect_t client = GetClientRect();
    Paint(dc, client.Width(), client.Height());
}

void Window_t::DrawAxes(Dc_t& dc)
{
    yScale_->Draw(dc, yAxisRect_);
    xScale_->Draw(dc, xAxisRect_);
}

void Window_t::OnLeftDown(std::int32_t x, std::int32_t y)
{
    if (selector_) selector_->OnLButtonDown(*this, x, y);
}

void Window_t::OnLeftUp(std::int32_t x, std::int32_t y)
{
    if (selector_) selector_->OnLButtonUp(*this, x, y);
}

void Window_t::OnMouseMove(std::int32_t x, std::int32_t y, std::uint32_t flags)
{
    if (selector_) selector_->OnMouseMove(*this, x, y, flags);
}

void Window_t::OnRightDown(std::int32_t x, std::int32_t y)
{
    if (selector_) selector_->OnRButtonDown(*this, x, y);
}

void Window_t::OnRightUp(std::int32_t x, std::int32_t y)
{
    if (selector_) selector_->OnRButtonUp(*this, x, y);
}

void Window_t::SetCursorAt(std::int32_t x, std::int32_t y)
{
    // With a selector the cursor is left to it; the plain arrow is set only when there is none.
    if (selector_)
        selector_->OnSetCursor(*this, x, y);
    else if (QWidget* widget = GetWidget())
        widget->setCursor(Qt::ArrowCursor);
}

void Window_t::OnVScroll(pal::gui::ScrollCode_t code, std::int32_t position, pal::gui::ScrollBar_t)
{
    // The scale moves its own visible range; the repaint then draws it and writes the resulting
    // position back to the bar.
    yScale_->Scroll(code, position);
    Invalidate(true);
}

void Window_t::OnHScroll(pal::gui::ScrollCode_t code, std::int32_t position, pal::gui::ScrollBar_t)
{
    xScale_->Scroll(code, position);
    Invalidate(true);
}

} // namespace plt
