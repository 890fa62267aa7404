#ifndef MAP_DIRECTIONARROW_H
#define MAP_DIRECTIONARROW_H
// MAP_DirectionArrow.h - the north arrow of a turned map: an arrow at a fixed place of the
// window's client area that points in a direction (degrees clockwise from screen up), with the
// label "N" beyond its tip.

#include "pal/gui/PAL_GuiTypes.h"

#include <array>
#include <cstdint>

namespace pal::gui {
class Dc_t;
class Window_t;
} // namespace pal::gui

namespace map {

class DirectionArrow_t {
public:
    // The arrow turns about the middle of a square of side `length` whose top left corner lies
    // (offsetX, offsetY) from the client area's; length along the arrow, width across it.
    DirectionArrow_t(pal::gui::Window_t& window, double directionDegrees, pal::gui::Color_t fill,
                     pal::gui::Color_t outline, std::int32_t offsetX, std::int32_t offsetY, std::int32_t length,
                     std::int32_t width);

    void SetDirection(double degrees);
    double GetDirection() const noexcept { return direction_; }
    // Computes the screen shape from the direction and the size.
    void UpdateShape();
    void Draw(pal::gui::Dc_t& dc) const;

    // The arrow's centre and its four corners: tip, right barb, notch, left barb.
    pal::gui::Point_t GetCentre() const noexcept { return centre_; }
    const std::array<pal::gui::Point_t, 4>& GetShape() const noexcept { return shape_; }
    // Where the label's middle goes (beyond the tip).
    pal::gui::Point_t GetLabelPoint() const noexcept { return label_; }

private:
    pal::gui::Window_t& window_;
    double direction_;
    pal::gui::Color_t fill_, outline_;
    std::int32_t offsetX_, offsetY_, length_, width_;
    pal::gui::Point_t centre_{};
    std::array<pal::gui::Point_t, 4> shape_{};
    pal::gui::Point_t label_{};
};

} // namespace map

#endif
