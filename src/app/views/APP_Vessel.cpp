// APP_Vessel.cpp - the vessel marker: its shape, the small repaints of a move and its drawing.

#include "app/views/APP_Vessel.h"

#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/views/APP_MapWindow.h"
#include "gdi/GDI_Exception.h"
#include "gdi/GDI_Savers.h"
#include "gdi/GDI_Selectors.h"
#include "glo/GLO_Exception.h"
#include "map/draw/MAP_LabelDraw.h"
#include "map/gui/MAP_Tool.h"
#include "map/gui/MAP_Window.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// This is 180 divided by pi: dividing degrees by it gives radians, and multiplying radians by it
// gives degrees.
constexpr double kVesselDegreesPerRadian = 57.29577951308239;
constexpr std::uint32_t kVesselNoFixString = 9119;

// The integer nearest to v, halves away from zero.
std::int32_t VesselNear(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// The points may come in any order, since the smaller and larger coordinates are sorted out first.
// For (30, 20) and (10, 10) with a growth of 2 the result is left 8, top 8, right 32, bottom 22.
pal::gui::Rect_t VesselSpan(pal::gui::Point_t a, pal::gui::Point_t b, std::int32_t grow)
{
    const pal::gui::Rect_t span{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return span.Inflate(grow, grow);
}

pal::gui::Point_t VesselScreenPoint(const map::Window_t& window, const geo::Position_t& position)
{
    const map::IntPoint_t p = window.GetProjector().PositionToScreen(position);
    return {p.x, p.y};
}

} // namespace

bool VesselShape_t::SameTriangle(const VesselShape_t& other) const noexcept
{
    return tip == other.tip && right == other.right && left == other.left;
}

pal::gui::Rect_t VesselShape_t::GetBounds() const noexcept
{
    const std::int32_t l = std::min({tip.x, right.x, left.x});
    const std::int32_t t = std::min({tip.y, right.y, left.y});
    const std::int32_t r = std::max({tip.x, right.x, left.x});
    const std::int32_t b = std::max({tip.y, right.y, left.y});
    // The extra pixel takes in the outline that Draw puts around the triangle, which would
    // otherwise leave traces when the marker moves.
    return pal::gui::Rect_t{l, t, r, b}.Inflate(1, 1);
}

VesselShape_t ComputeVesselShape(pal::gui::Point_t centre, double headingDegrees, std::uint32_t length,
                                 std::uint32_t width)
{
    const double theta = headingDegrees / kVesselDegreesPerRadian;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    VesselShape_t shape;
    shape.centre = centre;
    const std::int32_t h = static_cast<std::int32_t>(length / 2);
    // The tip lies 6 pixels farther from the centre than the base does. For length 20, width 13,
    // heading 0 and centre (100, 100), the tip is (100, 87), the base middle (100, 107), and the
    // base corners (106, 107) and (94, 107). An odd length loses a pixel to the integer halving:
    // 35 gives 20 + 14 = 34.
    const std::int32_t a = h + 3;
    const std::int32_t b = h - 3;
    // The cosine is negated because screen y grows downwards while heading 0 points up. Heading 90
    // moves the tip to the right.
    shape.tip = {centre.x + VesselNear(a * s), centre.y + VesselNear(-a * c)};
    const pal::gui::Point_t base{centre.x - VesselNear(b * s), centre.y - VesselNear(-b * c)};
    const std::int32_t w = static_cast<std::int32_t>(width / 2);
    // The offsets are rounded once and then added and subtracted, so both base corners stay
    // equally far from the base middle.
    const std::int32_t dx = VesselNear(w * c);
    const std::int32_t dy = VesselNear(w * s);
    shape.right = {base.x + dx, base.y + dy};
    shape.left = {base.x - dx, base.y - dy};
    return shape;
}

VesselSizes_t VesselSizeFor(int vesselSize)
{
    static constexpr VesselSizes_t kSizes[] = {
        {20, 13, 20, 13},
        {35, 20, 30, 17},
        {50, 27, 43, 23},
        {200, 130, 150, 90},
    };
    // The check must precede the table access, as the value is used directly as the row index. A
    // size of 2 gives 50 by 27 for the main marker and 43 by 23 for the raw-fix marker.
    if (vesselSize < 0 || vesselSize > 3) throw glo::OutOfRange_t("APP_Vessel", __LINE__);
    return kSizes[vesselSize];
}

// Only a pointer to the window is kept, so the window must outlive the marker. Sine and cosine are
// set before ComputeShape, which reads them.
Vessel_t::Vessel_t(map::Window_t& window, const geo::Position_t& position, double headingDegrees, std::uint32_t colour,
                   std::uint32_t length_, std::uint32_t width_)
    : length(length_), width(width_), window_(&window), position_(position), colour_(colour)
{
    sine_ = std::sin(headingDegrees / kVesselDegreesPerRadian);
    cosine_ = std::cos(headingDegrees / kVesselDegreesPerRadian);
    shape_ = ComputeShape();
    if (window_->HasWindow()) window_->Invalidate(true);
}

VesselShape_t Vessel_t::ComputeShape() const
{
    // The heading comes back in the range -180 to 180, so 270 returns as -90. The shape is the
    // same, since only the sine and cosine of the angle matter there.
    const double heading = std::atan2(sine_, cosine_) * kVesselDegreesPerRadian;
    return ComputeVesselShape(VesselScreenPoint(*window_, position_), heading, length, width);
}

void Vessel_t::MoveTo(const geo::Position_t& position)
{
    // The position is stored first because ComputeShape reads it, while shape_ keeps the old
    // outline until Repaint has invalidated it.
    position_ = position;
    Repaint(ComputeShape());
}

void Vessel_t::SetHeading(double degrees)
{
    sine_ = std::sin(degrees / kVesselDegreesPerRadian);
    cosine_ = std::cos(degrees / kVesselDegreesPerRadian);
    Repaint(ComputeShape());
}

void Vessel_t::UpdateShape() { shape_ = ComputeShape(); }

void Vessel_t::Repaint(const VesselShape_t& shape)
{
    // Moves too small to shift a corner by a whole pixel cost no repaint, though the exact
    // position and heading are already stored and the next move builds on them.
    if (shape.SameTriangle(shape_)) return;
    if (window_->HasWindow()) {
        const map::Tool_t* tool = window_->GetTool();
        // While a tool shows feedback the whole window is repainted instead of the small areas.
        if (tool != nullptr && tool->HasFeedback())
            window_->Invalidate(true);
        else
            InvalidateMove(shape_, shape);
    }
    shape_ = shape;
}

void Vessel_t::InvalidateMove(const VesselShape_t& oldShape, const VesselShape_t& newShape)
{
    // The old area has to be repainted to remove the marker and the new one to show it.
    window_->InvalidateRect(oldShape.GetBounds(), true);
    window_->InvalidateRect(newShape.GetBounds(), true);
    const auto shown = MapSettings().displayTracks.Get();
    // The rest concerns the line from the track log to the marker, which matters only when the
    // setting shows all tracks or the active one.
    if (shown != map::Registry_t::DisplayUserData_t::All && shown != map::Registry_t::DisplayUserData_t::Active) return;
    if (!Document_t::Exists()) return;
    const udb::Database_t& log = Document_t::GetActiveRouteDatabase();
    if (!log.GetTrackLogKey().IsSet()) return;
    const auto found = log.GetTracks().find(log.GetTrackLogKey().Get());
    if (found == log.GetTracks().end()) throw glo::Assert_t("APP_Vessel", __LINE__);
    const udb::Track_t& track = found->second;
    const std::size_t count = track.PointCount();
    if (count == 0) return;
    if (count == 1) {
        const pal::gui::Point_t p = VesselScreenPoint(*window_, track.BeginPoints()->position);
        window_->InvalidateRect(VesselSpan(p, p, 2), true);
    } else {
        // The end iterator stepped back twice stands on the second-to-last point. At least two
        // points are certain here, so both steps stay within the track; with exactly two it
        // reaches the first.
        auto before = track.EndPoints();
        --before;
        --before;
        const pal::gui::Point_t p = VesselScreenPoint(*window_, before->position);
        // Both stretches are needed: the first removes the line to the old centre and the second
        // shows the one to the new centre.
        window_->InvalidateRect(VesselSpan(p, oldShape.centre, 2), true);
        window_->InvalidateRect(VesselSpan(p, newShape.centre, 2), true);
    }
    // The track log is drawn with the overlays: they are composed again at the next paint.
    if (auto* main = dynamic_cast<MapWindow_t*>(window_))
        main->MarkForRedraw();
    else
        window_->InvalidateMaps();
}

void Vessel_t::Draw(pal::gui::Dc_t& dc)
{
    const pal::gui::Rect_t client = window_->GetClientRect();
    if (!client.Contains(shape_.tip) && !client.Contains(shape_.right) && !client.Contains(shape_.left)) return;
    {
        gdi::SmartBrush_t brush(dc, colour_);
        gdi::SmartPen_t pen(dc, pal::gui::PenStyle_t::kSolid, 1, pal::gui::Rgb(255, 255, 255));
        dc.Polygon({shape_.tip, shape_.right, shape_.left});
        dc.SetPixel(shape_.centre, pal::gui::Rgb(255, 255, 255));
    }
    // The label below appears only while no heading is known. The inner block has ended by now, so
    // the triangle's brush and pen selectors are already gone.
    if (hasHeading) return;
    const std::string text = glo::LoadString(kVesselNoFixString);
    pal::gui::LogFont_t lf = map::LabelMapFont();
    // The size is in tenths of a point, 100 for 10 points, and adding half of 720 rounds to
    // nearest: 9960 / 720 gives 13. The negative sign asks for character height rather than cell
    // height.
    lf.height = -((100 * 96 + 360) / 720);  // 10 points on a 96 dots-per-inch screen
    lf.weight = 700;
    // The font is declared before the selectors, so it is destroyed after them and is no longer
    // selected in the device context when it goes.
    const pal::gui::Font_t font(lf);
    gdi::TextSettingsSaver_t textSettings(dc);
    gdi::BkModeSaver_t bkMode(dc);
    gdi::SmartFont_t selected(dc, &font);
    dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
    dc.SetTextColor(pal::gui::Rgb(255, 255, 255));
    dc.SetTextAlign(0);  // left, top
    // The extent must be measured after the font is selected. A text of 80 by 16 pixels around the
    // centre (200, 100) starts at (160, 92).
    const pal::gui::Size_t extent = dc.GetTextExtent(text);
    dc.TextOut({shape_.centre.x - extent.cx / 2, shape_.centre.y - extent.cy / 2}, text);
}

} // namespace app
