// APP_MapWindowFollow.cpp - following the vessel (the keep-in-view box), auto zoom, north up and
// track up, and the markers' reaction to each vessel update.

#include "APP_MapWindow.h"

#include "APP_NavigationLinks.h"
#include "APP_Vessel.h"
#include "APP_VesselUpdater.h"
#include "app/shell/APP_Registry.h"
#include "glo/GLO_Exception.h"
#include "map/gui/MAP_DirectionArrow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace app {

namespace {

// Keeps the map placed, zoomed and turned in relation to the vessel marker. UpdateVessel takes in
// position and heading, moves or creates the marker, and then turns either the marker or the map,
// depending on the orientation held in the registry. The flags follow_ and autoZoom_ are shared by
// the updates, the commands and the zoom hooks. SetCenter clears both, so code that recentres on
// the vessel's behalf uses CenterPlain or CenterKeepingFollow instead. The command handlers
// further down switch the flags and the orientation, and the update handlers show them in the
// menu.
constexpr unsigned kMapWindowFollowLevel = 23;   // counted from the least detailed level
constexpr double kMapWindowTurnThreshold = 5.0;  // degrees
// A full circle is 2^32 position units (longitudes wrap in 32 bits), so 2^30 units are 360 / 4 =
// 90 degrees, the pole.
constexpr std::int64_t kMapWindowLatitudeLimit = std::int64_t(1) << 30;

// An angle folded into [0, 360).
double MapWindowFold(double degrees)
{
    // fmod keeps the sign of its argument: -90 stays -90 here and becomes 270 by the next step.
    double folded = std::fmod(degrees, 360.0);
    if (folded < 0) folded += 360.0;
    // A tiny negative such as -1e-20 rounds to exactly 360.0 when 360 is added; this step brings
    // it back to 0 and keeps the range half open.
    if (folded >= 360.0) folded -= 360.0;
    return folded;
}

// The turn between two directions the short way round (0 to 180 degrees): 359 and 1 are 2
// degrees apart.
double MapWindowTurnBetween(double a, double b)
{
    // Folding first keeps d below 360, so the minimum is right for angles of either sign: 350 and
    // -350 fold to 350 and 10, d is 340, and the turn is 20.
    const double d = std::fabs(MapWindowFold(a) - MapWindowFold(b));
    return std::min(d, 360.0 - d);
}

} // namespace

bool MapWindow_t::IsTrackUp() const
{
    // Read from the registry at each call, and any value other than 0 counts as track up.
    return static_cast<int>(Registry_t::Instance().orientation.Get()) != 0;
}

bool MapWindow_t::IsAutoZoomActive() const
{
    // autoZoom_ records the choice; it has effect only while guidance is active, so the flag can
    // be set with this returning false.
    return autoZoom_ && IsGuidanceActive();
}

// Recentring through this override ends following and auto zoom. Use CenterPlain to leave the
// flags alone.
void MapWindow_t::SetCenter(const geo::Position_t& centre)
{
    follow_ = false;
    autoZoom_ = false;
    map::Window_t::SetCenter(centre);
}

void MapWindow_t::CenterPlain(const geo::Position_t& centre)
{
    map::Window_t::SetCenter(centre);
}

// SetCenter clears both flags, so they are saved and put back around it; otherwise the first turn
// of a followed map would end the following.
void MapWindow_t::CenterKeepingFollow(const geo::Position_t& centre)
{
    const FollowFlags_t flags = GetFollowFlags();
    SetCenter(centre);
    SetFollowFlags(flags);
}

// Returns the box in which the vessel may move without the map being recentred, and the anchor
// point at which a recentred vessel is aimed. For a 900 by 600 client with north up, the box is
// 300 to 600 across and 200 to 400 down, with the anchor in its middle at (450, 300).
std::pair<pal::gui::Rect_t, pal::gui::Point_t> MapWindow_t::KeepInViewBox(const pal::gui::Rect_t& client, bool trackUp)
{
    const std::int32_t width = client.right - client.left;
    const std::int32_t height = client.bottom - client.top;
    pal::gui::Rect_t box = client;
    box.left += width / 3;
    box.right -= width / 3;
    if (!trackUp) {
        box.top += height / 3;
        box.bottom -= height / 3;
        return {box, {(box.left + box.right) / 2, (box.top + box.bottom) / 2}};
    }
    // With track up the box is the lower half of the middle third, so more of the map lies ahead.
    // In a 900 by 600 client it runs from 300 to 600 down, and the anchor is at 600 - 300 / 16 =
    // 582.
    box.top = client.top + (client.bottom - client.top) / 2;
    return {box, {(box.left + box.right) / 2, box.bottom - (box.bottom - box.top) / 16}};
}

pal::gui::Point_t MapWindow_t::VesselScreenPoint() const
{
    // Without a vessel the result is a default point that looks like a real one, so callers check
    // for the marker first.
    if (!vessel_) return {};
    const map::IntPoint_t p = GetProjector().PositionToScreen(vessel_->GetPosition());
    return {p.x, p.y};
}

bool MapWindow_t::OnScreen(const pal::gui::Point_t& p) const
{
    const map::IntRect_t screen = GetProjector().GetScreenRect();
    // The right and bottom edges are outside: a screen from 0 to 800 takes x from 0 to 799.
    return p.x >= screen.left && p.x < screen.right && p.y >= screen.top && p.y < screen.bottom;
}

void MapWindow_t::CenterOnVessel()
{
    if (!vessel_) return;
    map::Projector_t& projector = GetProjector();
    const map::IntRect_t screen = projector.GetScreenRect();
    const auto [box, anchor] = KeepInViewBox({screen.left, screen.top, screen.right, screen.bottom}, IsTrackUp());
    const geo::Box_t mapBox = projector.RectToBox({box.left, box.top, box.right, box.bottom});
    const geo::Position_t anchorPosition = projector.ScreenToPosition({anchor.x, anchor.y});
    const geo::Position_t& vessel = vessel_->GetPosition();
    // A vessel still inside the box leaves the map where it is, which avoids a scroll at each
    // small movement. An empty box counts as outside.
    if (!mapBox.IsEmpty() && vessel.GetLatitude() <= mapBox.North() && vessel.GetLatitude() >= mapBox.South() &&
        mapBox.ContainsLongitude(vessel.GetLongitude()))
        return;
    const geo::Position_t centre = projector.GetCenter();
    // The centre moves by the difference between vessel and anchor: centre 1000, vessel 1300 and
    // anchor 900 give 1400. The sum is made in 64 bits because it can exceed 32 bits before the
    // clamp.
    const std::int64_t latitude = std::clamp<std::int64_t>(std::int64_t(centre.GetLatitude()) + vessel.GetLatitude() -
                                                               anchorPosition.GetLatitude(),
                                                           -kMapWindowLatitudeLimit, kMapWindowLatitudeLimit);
    // Longitudes add in 32-bit wrap-around (unsigned, so that 180 degrees never overflows).
    const std::uint32_t longitude = static_cast<std::uint32_t>(centre.GetLongitude()) +
                                    static_cast<std::uint32_t>(vessel.GetLongitude()) -
                                    static_cast<std::uint32_t>(anchorPosition.GetLongitude());
    // CenterPlain leaves follow_ and autoZoom_ as they were.
    CenterPlain(geo::Position_t(static_cast<std::int32_t>(latitude), static_cast<std::int32_t>(longitude)));
}

// Zooms in to at least the given level and never out. The argument counts from the least detailed
// level while GetLevel counts from the most detailed: with 28 levels and GetLevel 10, current is
// 17, so a request for 23 zooms in.
void MapWindow_t::ZoomInToLevel(unsigned levelFromLeastDetailed)
{
    map::Scale_t& scale = GetScale();
    const unsigned count = scale.GetTable().GetLevelCount();
    // With no levels, count - 1 would wrap round to a huge unsigned number.
    if (count == 0) return;
    const unsigned target = std::min(levelFromLeastDetailed, count - 1);
    const unsigned current = count - 1 - scale.GetLevel();
    if (current >= target) return;
    scale.SetZoomIndex(target);
    InvalidateMaps();
    if (HasWindow()) Invalidate(true);
}

// Rebuilds the projector for the new orientation. With a last heading of 90, track up turns the
// map to -90 and points the marker at 0; north up keeps the map at 0 and points the marker at 90.
// Before any heading has arrived the angle is 0 either way.
void MapWindow_t::ApplyOrientation(int orientation)
{
    const bool trackUp = orientation != 0;
    double angle = 0;
    if (lastHeading_.IsSet()) {
        angle = trackUp ? -lastHeading_.Get() : 0.0;
        if (vessel_) vessel_->SetHeading(trackUp ? 0.0 : lastHeading_.Get());
    }
    ReplaceProjector(trackUp, angle);
    // The arrow reads its angle from the projector, so this has to come after the replacement.
    if (directionArrow_) directionArrow_->SetDirection(GetProjector().GetAngle());
    NavigatorFollowOnMap(*this);
}

void MapWindow_t::SetVesselHeadingKnown(Vessel_t& marker, bool known)
{
    // Updates keep arriving with the same state, so the early return spares a redraw of the maps
    // when nothing has changed.
    if (marker.hasHeading == known) return;
    marker.hasHeading = known;
    InvalidateMaps();
    if (HasWindow()) Invalidate(true);
}

void MapWindow_t::UpdateVessel(const glo::Optional_t<geo::Position_t>& position, const glo::Optional_t<double>& heading)
{
    if (!position.IsSet()) {
        // Losing the position keeps the marker at its last place and marks its heading as unknown.
        if (vessel_) SetVesselHeadingKnown(*vessel_, false);
        return;
    }
    if (vessel_) {
        vessel_->MoveTo(position.Get());
    } else {
        // The marker is created at the first known position; ApplyVesselSize comes after it
        // because it needs the marker to exist.
        vessel_ = std::make_unique<Vessel_t>(*this, position.Get(), 0.0, kVesselColour, 35u, 20u);
        ApplyVesselSize();
    }
    if (!heading.IsSet()) {
        SetVesselHeadingKnown(*vessel_, false);
        NavigatorFollowOnMap(*this);
        return;
    }
    const double h = heading.Get();
    // Remembered so that ApplyOrientation can turn the map between two updates.
    lastHeading_ = h;
    map::Projector_t& projector = GetProjector();
    if (!IsTrackUp()) {
        vessel_->SetHeading(h);
        if (directionArrow_) directionArrow_->SetDirection(-h);
    } else {
        // The map turns only when the direction of travel differs by more than the threshold
        // from the map's, measured the short way round (359 and 1 degrees are 2 apart).
        const bool differs = MapWindowTurnBetween(projector.GetAngle(), -h) > kMapWindowTurnThreshold;
        if (follow_) {
            if (differs) {
                pal::gui::Point_t p1 = VesselScreenPoint();
                // The turn below keeps the vessel at pixel p1, so a vessel off the screen is first
                // brought into view and p1 is taken again.
                if (!OnScreen(p1)) {
                    CenterOnVessel();
                    p1 = VesselScreenPoint();
                }
                if (GetProjector().GetAngle() != -h) {
                    GetProjector().SetAngle(-h);
                    InvalidateMaps();
                    if (HasWindow()) Invalidate(true);
                }
                const pal::gui::Point_t p2 = VesselScreenPoint();
                const map::IntRect_t r = GetProjector().GetScreenRect();
                // Picks the point that must become the centre for the vessel to return to p1. With
                // the middle at (400, 300), p1 (400, 560) and p2 (660, 300), it is (660, 40);
                // centring there shifts the picture by (-260, 260) and puts p2 back on p1.
                const map::IntPoint_t middle{(r.left + r.right) / 2 + p2.x - p1.x, (r.top + r.bottom) / 2 + p2.y - p1.y};
                CenterKeepingFollow(GetProjector().ScreenToPosition(middle));
            }
        } else if (IsAutoZoomActive() && differs && GetProjector().GetAngle() != -h) {
            // Without following, the map turns about its own centre and the vessel's pixel may
            // change.
            GetProjector().SetAngle(-h);
            InvalidateMaps();
            if (HasWindow()) Invalidate(true);
        }
        const double angle = GetProjector().GetAngle();
        if (directionArrow_) directionArrow_->SetDirection(angle);
        // The marker shows what the map has not turned: map at -90 and heading 93 give 3 degrees,
        // which is under the threshold.
        vessel_->SetHeading(angle + h);
    }
    SetVesselHeadingKnown(*vessel_, true);
    NavigatorFollowOnMap(*this);
}

// Mirrors UpdateVessel for the second marker but does not turn the map or store the heading.
void MapWindow_t::UpdatePvtVessel(const glo::Optional_t<geo::Position_t>& position,
                                  const glo::Optional_t<double>& heading)
{
    if (!position.IsSet()) {
        if (pvtVessel_) SetVesselHeadingKnown(*pvtVessel_, false);
        return;
    }
    if (pvtVessel_) {
        pvtVessel_->MoveTo(position.Get());
    } else {
        pvtVessel_ = std::make_unique<Vessel_t>(*this, position.Get(), 0.0, kPvtVesselColour, 30u, 17u);
        ApplyVesselSize();
    }
    if (!heading.IsSet()) {
        SetVesselHeadingKnown(*pvtVessel_, false);
        return;
    }
    // The map's angle is added so that the marker points correctly in either orientation: map at
    // -90 and heading 90 give 0, straight up.
    pvtVessel_->SetHeading(GetProjector().GetAngle() + heading.Get());
    SetVesselHeadingKnown(*pvtVessel_, true);
}

void MapWindow_t::RemoveVessel()
{
    if (!vessel_) return;
    // lastHeading_ stays set, so a later orientation change still turns the map by it.
    vessel_.reset();
    if (HasWindow()) Invalidate(true);
}

void MapWindow_t::RemovePvtVessel()
{
    if (!pvtVessel_) return;
    pvtVessel_.reset();
    if (HasWindow()) Invalidate(true);
}

// ----- commands

void MapWindow_t::OnCenterOnVessel()
{
    // Goes through SetCenter, so this command also ends following and auto zoom.
    if (vessel_) SetCenter(vessel_->GetPosition());
}

void MapWindow_t::OnFollowVessel()
{
    if (follow_) {
        follow_ = false;
        if (IsAutoZoomActive()) ZoomInToLevel(kMapWindowFollowLevel);
    } else {
        ZoomInToLevel(kMapWindowFollowLevel);
        // While auto zoom is in effect the map is not recentred here; just the flag is set.
        if (!IsAutoZoomActive()) CenterOnVessel();
        follow_ = true;
    }
    if (HasWindow()) Invalidate(true);
}

void MapWindow_t::OnAutoZoom()
{
    if (autoZoom_) {
        autoZoom_ = false;
        // When following goes on without auto zoom, the map is brought to at least the following
        // level.
        if (follow_) ZoomInToLevel(kMapWindowFollowLevel);
    } else {
        ZoomInToLevel(kMapWindowFollowLevel);
        autoZoom_ = true;
    }
    if (HasWindow()) Invalidate(true);
}

void MapWindow_t::OnFollowWithAutoZoom()
{
    // Unlike the two toggles, this command just switches on, so a repeat while both are in effect
    // does nothing.
    if (follow_ && autoZoom_ && IsGuidanceActive()) return;
    follow_ = true;
    autoZoom_ = true;
    if (HasWindow()) Invalidate(true);
}

void MapWindow_t::OnToggleOrientation()
{
    const int next = IsTrackUp() ? 0 : 1;
    // The registry value and the projector are changed together, since IsTrackUp reads the first
    // and the drawn angle comes from the second.
    Registry_t::Instance().orientation.Set(static_cast<Registry_t::Orientation_t>(next));
    ApplyOrientation(next);
    if (HasWindow()) Invalidate(true);
}

void MapWindow_t::OnUpdateFollowVessel(CmdUi_t& ui)
{
    ui.checked = follow_;
}

void MapWindow_t::OnUpdateAutoZoom(CmdUi_t& ui)
{
    // The check mark can show auto zoom as chosen even while the item is disabled for lack of
    // guidance.
    ui.enabled = IsGuidanceActive();
    ui.checked = autoZoom_;
}

void MapWindow_t::OnUpdateOrientationMenu(CmdUi_t& ui)
{
    std::string text, which;
    try {
        text = glo::LoadString(490);
        // The item names the orientation it switches to, not the present one.
        which = glo::LoadString(IsTrackUp() ? 480 : 481);
    } catch (...) {
        // Both strings are set again, so a failure at the second load does not mix loaded and
        // built-in words.
        text = "%0";
        which = IsTrackUp() ? "North Up" : "Track Up";
    }
    const auto at = text.find("%0");
    if (at != std::string::npos) text.replace(at, 2, which);
    ui.text = text;
}

void MapWindow_t::OnUpdateOrientationButton(CmdUi_t& ui)
{
    // The button shows north up, so it is checked for any value but 1.
    ui.checked = static_cast<int>(Registry_t::Instance().orientation.Get()) != 1;
}

} // namespace app
