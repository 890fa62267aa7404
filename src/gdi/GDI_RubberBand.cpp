/*
 * Draws drag feedback by inverting pixels, with a pattern blit for the marquee and the NOT raster
 * operation for the line. Both constructors draw once; after that a move draws at the old place,
 * stores the new point and draws again. An extra call of Draw therefore hides the shape until a
 * second one follows.
 */
#include "gdi/GDI_RubberBand.h"

#include "gdi/GDI_Exception.h"
#include "gdi/GDI_Savers.h"
#include "gdi/GDI_Selectors.h"

#include <algorithm>

namespace gdi {

using pal::gui::Point_t;
using pal::gui::Rect_t;

namespace {

// A blit rectangle given by a corner and signed extents, as the band table gives it.
Rect_t Extent(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    return {std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
}

} // namespace

Point_t ClampToClient(const pal::gui::Window_t& window, Point_t point, std::int32_t inset)
{
    const Rect_t client = window.GetClientRect().Inflate(-inset, -inset);
    // The lower limit is applied last, so left and top win when the inset leaves no room. The
    // right and bottom limits themselves are allowed.
    point.x = std::max(std::min(point.x, client.right), client.left);
    point.y = std::max(std::min(point.y, client.bottom), client.top);
    return point;
}

Marquee_t::Marquee_t(pal::gui::Window_t& window, Point_t start, const pal::gui::Brush_t& brush, std::int32_t width,
                     bool clamp)
    : first_(start), second_(start), brush_(brush), window_(&window), width_(width), clamp_(clamp)
{
    window_->SetCapture();
    Draw();
}

Marquee_t::~Marquee_t()
{
    try {
        Draw();
    } catch (...) {
    }
    // A separate try, so that the capture is released even when erasing fails.
    try {
        window_->ReleaseCapture();
    } catch (...) {
    }
}

void Marquee_t::Draw()
{
    pal::gui::ClientDc_t dc(*window_);
    SmartBrush_t brush(dc, brush_);
    const std::int32_t x1 = first_.x, y1 = first_.y, x2 = second_.x, y2 = second_.y;
    const std::int32_t dx = x2 - x1, dy = y2 - y1;
    const std::int32_t sx = dx >= 0 ? width_ : -width_;
    const std::int32_t sy = dy >= 0 ? width_ : -width_;
    // The bands run round like a pinwheel without overlapping, since a pixel inverted twice would
    // drop out of the frame. With width 2 and corners (10,10) and (50,30) they cover x 10-52 by y
    // 8-10, x 8-10 by y 8-30, x 8-50 by y 30-32 and x 50-52 by y 10-32.
    const Rect_t bands[4] = {
        Extent(x1, y1, dx + sx, -sy),
        Extent(x1, y2, -sx, -(dy + sy)),
        Extent(x2, y2, -(dx + sx), sy),
        Extent(x2, y1, sx, dy + sy),
    };
    for (const Rect_t& band : bands) {
        if (band.IsEmpty()) continue;
        VerifyGdiCall(dc.PatBlt(band, pal::gui::Rop_t::kPatInvert), __FILE__, __LINE__);
    }
}

Point_t Marquee_t::ClampPoint(Point_t point) const
{
    // The band width serves as the inset, which leaves room in the client area for bands lying
    // outside the rectangle.
    return clamp_ ? ClampToClient(*window_, point, width_) : point;
}

void Marquee_t::MoveCorner(Point_t point)
{
    // Erases with the old corner, so this must come before second_ changes.
    Draw();
    second_ = ClampPoint(point);
    Draw();
}

Rect_t Marquee_t::GetRect() const
{
    return {std::min(first_.x, second_.x), std::min(first_.y, second_.y), std::max(first_.x, second_.x),
            std::max(first_.y, second_.y)};
}

XorLine_t::XorLine_t(pal::gui::Window_t& window, Point_t point, std::int32_t width, bool clamp)
    : start_(point), end_(point), window_(&window), width_(width), clamp_(clamp)
{
    Draw();
}

void XorLine_t::Draw()
{
    pal::gui::ClientDc_t dc(*window_);
    // NOT ignores the pen colour, so only the style and width given below matter.
    Rop2Saver_t rop(dc, pal::gui::Rop2_t::kNot);
    SmartPen_t pen(dc, pal::gui::PenStyle_t::kSolid, width_, pal::gui::Rgb(0, 0, 0));
    dc.MoveTo(start_);
    dc.LineTo(end_);
}

void XorLine_t::MoveEnd(Point_t point)
{
    if (clamp_) point = ClampToClient(*window_, point, width_);
    Draw();
    end_ = point;
    Draw();
}

// The class has no destructor that erases, so its owner must call this when the drag ends.
void XorLine_t::EraseNoThrow() noexcept
{
    try {
        Draw();
    } catch (...) {
    }
}

} // namespace gdi
