// MAP_DirectionArrow.cpp - the north arrow.

#include "MAP_DirectionArrow.h"

#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"

#include <cmath>
#include <string>

namespace map {

namespace {

constexpr double kDirectionArrowPi = 3.14159265358979323846;
constexpr std::uint32_t kDirectionArrowLabel = 5310;

// A point at (along, across) of the arrow's own frame (along towards the tip, across to the
// right), turned by the direction and placed at the centre.
pal::gui::Point_t DirectionArrowPlace(pal::gui::Point_t centre, double s, double c, double along, double across)
{
    // Screen y grows downwards: "up" is (0, -1); a clockwise turn by d maps up to (sin d, -cos d).
    const double x = along * s + across * c;
    const double y = -along * c + across * s;
    return {centre.x + static_cast<std::int32_t>(std::lround(x)), centre.y + static_cast<std::int32_t>(std::lround(y))};
}

} // namespace

DirectionArrow_t::DirectionArrow_t(pal::gui::Window_t& window, double directionDegrees, pal::gui::Color_t fill,
                                   pal::gui::Color_t outline, std::int32_t offsetX, std::int32_t offsetY,
                                   std::int32_t length, std::int32_t width)
    : window_(window), direction_(directionDegrees), fill_(fill), outline_(outline), offsetX_(offsetX),
      offsetY_(offsetY), length_(length), width_(width)
{
    UpdateShape();
}

void DirectionArrow_t::SetDirection(double degrees)
{
    direction_ = degrees;
    UpdateShape();
}

void DirectionArrow_t::UpdateShape()
{
    // The arrow turns inside a square of side `length` whose top left is the offset.
    const pal::gui::Rect_t client = window_.HasWindow() ? window_.GetClientRect() : pal::gui::Rect_t{};
    centre_ = {client.left + offsetX_ + length_ / 2, client.top + offsetY_ + length_ / 2};
    const double radians = direction_ * kDirectionArrowPi / 180.0;
    const double s = std::sin(radians), c = std::cos(radians);
    const double half = length_ / 2.0, halfWidth = width_ / 2.0;
    shape_[0] = DirectionArrowPlace(centre_, s, c, half, 0);
    shape_[1] = DirectionArrowPlace(centre_, s, c, -half, halfWidth);
    shape_[2] = DirectionArrowPlace(centre_, s, c, -half / 2.0, 0);
    shape_[3] = DirectionArrowPlace(centre_, s, c, -half, -halfWidth);
    label_ = DirectionArrowPlace(centre_, s, c, half + 9, 0);
}

void DirectionArrow_t::Draw(pal::gui::Dc_t& dc) const
{
    const pal::gui::Pen_t oldPen = dc.SelectPen({pal::gui::PenStyle_t::kSolid, 1, outline_});
    const pal::gui::Brush_t oldBrush = dc.SelectBrush(pal::gui::Brush_t::Solid(fill_));
    dc.Polygon({shape_.begin(), shape_.end()});
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    std::string text = "N";
    try {
        text = glo::LoadString(kDirectionArrowLabel);
    } catch (...) {
        // without the language library the letter stands
    }
    const pal::gui::Size_t extent = dc.GetTextExtent(text);
    const pal::gui::Color_t oldText = dc.SetTextColor(outline_);
    const pal::gui::BkMode_t oldMode = dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
    dc.TextOut({label_.x - extent.cx / 2, label_.y - extent.cy / 2}, text);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
}

} // namespace map
