// APP_GuidanceBox.cpp - the guidance box, its fitting level and the in-view test.

#include "app/nav/APP_GuidanceBox.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace app {

namespace {

// Screen extent of a set of corners, in doubles.
struct ScreenExtent_t {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double Width() const noexcept { return x2 - x1; }
    double Height() const noexcept { return y2 - y1; }
};

using Corners_t = std::array<geo::Position_t, 4>;

// Map coordinates as a position: the longitude wraps (a box across the 180-degree meridian
// keeps x beyond it), the latitude saturates at the poles.
geo::Position_t PositionOfPoint(const map::Point_t& p)
{
    const auto longitude = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::llround(p.x)));
    const auto latitude = static_cast<std::int32_t>(std::clamp<double>(std::round(p.y), -(1 << 30), 1 << 30));
    return geo::Position_t(latitude, longitude);
}

Corners_t CornersOf(const geo::Box_t& b)
{
    return {geo::Position_t(b.North(), b.West()), geo::Position_t(b.North(), b.East()),
            geo::Position_t(b.South(), b.East()), geo::Position_t(b.South(), b.West())};
}

Corners_t CornersOf(const map::GenericMapBox_t& box)
{
    return {PositionOfPoint(box.First()), PositionOfPoint(box.Second()), PositionOfPoint(box.Third()),
            PositionOfPoint(box.Fourth())};
}

double ClampToScreenLimits(double v) { return std::clamp(v, kGuidanceScreenLow, kGuidanceScreenHigh); }

// The normalised screen box of the corners; clamped, each coordinate lies within the limits.
ScreenExtent_t ProjectCorners(const map::Projector_t& projector, const Corners_t& corners, bool clamped)
{
    ScreenExtent_t e{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const geo::Position_t& c : corners) {
        map::ScrnPoint_t p = projector.PositionToScreenExact(c);
        if (clamped) p = {ClampToScreenLimits(p.x), ClampToScreenLimits(p.y)};
        e = {std::min(e.x1, p.x), std::min(e.y1, p.y), std::max(e.x2, p.x), std::max(e.y2, p.y)};
    }
    return e;
}

bool OnScreenLimit(const ScreenExtent_t& e)
{
    for (const double v : {e.x1, e.y1, e.x2, e.y2}) {
        if (v <= kGuidanceScreenLow || v >= kGuidanceScreenHigh) return true;
    }
    return false;
}

geo::Box_t PathBox(const std::vector<geo::Position_t>& path)
{
    geo::Box_t box;
    for (const geo::Position_t& p : path) box.Extend(geo::Box_t(p, p));
    return box;
}

// A box of a tenth of the view's height and width centred on each end.
void AddEndMargins(const geo::Box_t& view, const std::vector<geo::Position_t>& path, geo::Box_t& box)
{
    const geo::PositionOffset_t size = view.Size();
    const auto latHalf = static_cast<std::uint32_t>(std::abs(std::int64_t(size.latitude)) / 20);
    const auto lonHalf = static_cast<std::uint32_t>(std::abs(std::int64_t(size.longitude)) / 20);
    for (const geo::Position_t& end : {path.front(), path.back()}) {
        geo::Box_t margin;
        margin.SetAround(end, latHalf, lonHalf);
        box.Extend(margin);
    }
}

// The first level from the most detailed at which no corner of b lies on the screen limits (the
// coarsest when there is none); the copy is left at that level.
ScreenExtent_t TrackUpScreenBox(map::Projector_t& copy, const map::UnitsZoomScaleIntf_t& table, const geo::Box_t& b)
{
    const Corners_t corners = CornersOf(b);
    ScreenExtent_t screen = ProjectCorners(copy, corners, true);
    for (unsigned level = 0; level < table.GetLevelCount(); ++level) {
        copy.SetScale(table.GetMapScale(level));
        screen = ProjectCorners(copy, corners, true);
        if (!OnScreenLimit(screen)) break;
    }
    return screen;
}

map::GenericMapBox_t TrackUpBox(const map::Projector_t& view, const map::UnitsZoomScaleIntf_t& table,
                                const geo::Box_t& b, const geo::Position_t& vehicle)
{
    const std::unique_ptr<map::Projector_t> copy = view.Clone();
    copy->SetCenter(b.Center());
    ScreenExtent_t screen = TrackUpScreenBox(*copy, table, b);
    const double x = ClampToScreenLimits(copy->PositionToScreenExact(vehicle).x);
    if (x - screen.x1 < screen.x2 - x) screen.x1 = 2 * x - screen.x2;
    else screen.x2 = 2 * x - screen.x1;
    return copy->RectToMapBox(map::ScrnRect_t(screen.x1, screen.y1, screen.x2, screen.y2).Round());
}

// From finest towards the coarse end, the first level at which the maps still have detail to
// show: map coordinates carry 24 bits, so a level drawing more than one bit beyond them is
// "zoomed in beyond the map detail" on every product.
unsigned FinestLevelWithDetail(map::Projector_t& probe, const map::UnitsZoomScaleIntf_t& table, unsigned finest)
{
    unsigned level = finest;
    for (; level + 1 < table.GetLevelCount(); ++level) {
        probe.SetScale(table.GetMapScale(level));
        if (probe.GetAdjustedDetailBits() <= kGuidanceMapBits + 1) break;
    }
    return level;
}

} // namespace

map::GenericMapBox_t ComputeGuidanceBox(const map::Projector_t& view, const map::UnitsZoomScaleIntf_t& table,
                                        const std::vector<geo::Position_t>& path, bool trackUp)
{
    if (path.empty()) return {};
    geo::Box_t b = PathBox(path);
    const geo::Box_t visible = view.GetVisibleBox();
    if (!visible.IsEmpty()) AddEndMargins(visible, path, b);
    if (!trackUp) return map::GenericMapBox_t(b);
    return TrackUpBox(view, table, b, path.front());
}

unsigned GuidanceFitLevel(const map::Projector_t& view, const map::UnitsZoomScaleIntf_t& table,
                          const map::GenericMapBox_t& box, unsigned finest)
{
    const unsigned count = table.GetLevelCount();
    if (count == 0 || box.IsEmpty()) return 0;
    const std::unique_ptr<map::Projector_t> probe = view.Clone();
    probe->SetCenter(GuidanceBoxCentre(box));
    const map::IntRect_t window = probe->GetScreenRect();
    const double width = double(window.right) - window.left, height = double(window.bottom) - window.top;
    const Corners_t corners = CornersOf(box);
    unsigned level = FinestLevelWithDetail(*probe, table, std::min(finest, count - 1));
    for (; level + 1 < count; ++level) {
        probe->SetScale(table.GetMapScale(level));
        const ScreenExtent_t e = ProjectCorners(*probe, corners, false);
        if (e.Width() < width && e.Height() < height) break;
    }
    return level;
}

bool GuidanceBoxInView(const map::Projector_t& view, const map::GenericMapBox_t& box)
{
    if (box.IsEmpty()) return true;
    const map::IntRect_t r = view.GetVisibleRect();
    const ScreenExtent_t e = ProjectCorners(view, CornersOf(box), false);
    if (e.Width() > double(r.right) - r.left || e.Height() > double(r.bottom) - r.top) return true;
    return e.x1 >= r.left && e.x2 <= r.right && e.y1 >= r.top && e.y2 <= r.bottom;
}

geo::Position_t GuidanceBoxCentre(const map::GenericMapBox_t& box) { return PositionOfPoint(box.Center()); }

} // namespace app
