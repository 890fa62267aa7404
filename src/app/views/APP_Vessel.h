#ifndef APP_VESSEL_H
#define APP_VESSEL_H
// APP_Vessel.h - the marker that shows the vessel on a map window: a filled triangle centred on
// the vessel's screen point and pointing along its heading, with a white outline and a white
// centre pixel, and the no-fix label over it while no heading is known. A move or turn repaints
// only the pixels that change (and, with the track log shown, the stretch between the log's
// second-to-last point and the marker).

#include "geo/GEO_Position.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_GuiTypes.h"

#include <array>
#include <cstdint>

namespace map {
class Window_t;
}

namespace app {

// The marker's screen shape: centre, tip, right base corner, left base corner.
struct VesselShape_t {
    pal::gui::Point_t centre{}, tip{}, right{}, left{};
    bool SameTriangle(const VesselShape_t& other) const noexcept;
    // The smallest rectangle holding the three corners, grown by 1 pixel on each side.
    pal::gui::Rect_t GetBounds() const noexcept;
};

// The shape of a marker at a screen point: heading in degrees clockwise from the window's up
// direction; length and width in pixels.
VesselShape_t ComputeVesselShape(pal::gui::Point_t centre, double headingDegrees, std::uint32_t length,
                                 std::uint32_t width);

// Main marker and raw-fix marker sizes by "VesselSize" (0 to 3): (length, width).
struct VesselSizes_t {
    std::uint32_t mainLength, mainWidth, pvtLength, pvtWidth;
};
// Throws glo::OutOfRange_t outside 0 to 3.
VesselSizes_t VesselSizeFor(int vesselSize);

constexpr std::uint32_t kVesselRed = 0x0000FF;   // COLORREF of the main marker
constexpr std::uint32_t kVesselBlue = 0xFF0000;  // COLORREF of the raw-fix marker

class Vessel_t {
public:
    // Draws nothing yet: computes the shape and invalidates the whole window.
    Vessel_t(map::Window_t& window, const geo::Position_t& position, double headingDegrees, std::uint32_t colour,
             std::uint32_t length, std::uint32_t width);
    virtual ~Vessel_t() = default;
    Vessel_t(const Vessel_t&) = delete;
    Vessel_t& operator=(const Vessel_t&) = delete;

    void MoveTo(const geo::Position_t& position);
    void SetHeading(double degrees);
    // The shape from the window's current projection; invalidates nothing (before each paint).
    void UpdateShape();
    virtual void Draw(pal::gui::Dc_t& dc);

    const geo::Position_t& GetPosition() const noexcept { return position_; }
    const VesselShape_t& GetShape() const noexcept { return shape_; }
    std::uint32_t GetColour() const noexcept { return colour_; }
    double GetHeadingSine() const noexcept { return sine_; }
    double GetHeadingCosine() const noexcept { return cosine_; }

    bool hasHeading = true;
    std::uint32_t length;
    std::uint32_t width;

private:
    VesselShape_t ComputeShape() const;
    void Repaint(const VesselShape_t& shape);
    void InvalidateMove(const VesselShape_t& oldShape, const VesselShape_t& newShape);

    map::Window_t* window_;
    geo::Position_t position_;
    double sine_ = 0;
    double cosine_ = 1;
    VesselShape_t shape_;
    std::uint32_t colour_;
};

} // namespace app

#endif
