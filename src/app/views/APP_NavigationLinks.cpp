// APP_NavigationLinks.cpp - the entry points into guidance (the navigator's state, and the map
// following the vehicle and the next turn while guiding) and into map matching.

#include "APP_NavigationLinks.h"

#include "APP_MapWindow.h"
#include "app/nav/APP_MmpServer.h"
#include "app/nav/APP_NavPreferences.h"
#include "app/nav/APP_Navigator.h"
#include "app/route/APP_AvoidanceOverlay.h"
#include "tdb/TDB_Product.h"

#include <algorithm>
#include <cstdint>

namespace app {

std::function<int()> navigatorStateForTests;

int NavigatorState()
{
    if (navigatorStateForTests) return navigatorStateForTests();
    const Navigator_t* navigator = Navigator_t::Find();
    return navigator ? navigator->GetState() : 0;
}

bool IsGuidanceActive()
{
    const int state = NavigatorState();
    return state == 5 || state == 6 || state == 7 || state == 9;
}

bool IsActiveRouteShown()
{
    return NavigatorState() == 2 || IsGuidanceActive();
}

namespace {

// The map's least detailed level the auto zoom may not pass towards the detailed end: the two
// most detailed levels are never chosen.
constexpr unsigned kGuidanceFinestLevels = 2;

// The road from the vehicle to the next turn with a twentieth of the view beyond both ends; in
// track up its width is made even about the vehicle, so that it stays on the vertical centre
// line.
geo::Box_t GuidanceBox(MapWindow_t& window, const std::vector<geo::Position_t>& path)
{
    geo::Box_t box;
    for (const geo::Position_t& p : path) box.Extend(geo::Box_t(p, p));
    const geo::Box_t view = window.GetProjector().GetVisibleBox();
    if (view.IsEmpty() || box.IsEmpty()) return box;
    const geo::PositionOffset_t size = view.Size();
    const auto latHalf = static_cast<std::uint32_t>(std::abs(std::int64_t(size.latitude)) / 20);
    const auto lonHalf = static_cast<std::uint32_t>(std::abs(std::int64_t(size.longitude)) / 20);
    for (const geo::Position_t& end : {path.front(), path.back()}) {
        geo::Box_t margin;
        margin.SetAround(end, latHalf, lonHalf);
        box.Extend(margin);
    }
    if (window.IsTrackUp()) {
        const std::int64_t x = path.front().GetLongitude();
        const std::int64_t west = box.West(), east = box.East();
        const std::int64_t half = std::max(x - west, east - x);
        box = geo::Box_t(box.North(), box.South(), static_cast<std::int32_t>(std::min<std::int64_t>(x + half, INT32_MAX)),
                         static_cast<std::int32_t>(std::max<std::int64_t>(x - half, INT32_MIN)));
    }
    return box;
}

// The most detailed level at which the box fits the window, but not one of the two finest.
unsigned GuidanceFitLevel(MapWindow_t& window, const geo::Box_t& box)
{
    map::Scale_t& scale = window.GetScale();
    const auto& table = scale.GetTable();
    const unsigned count = table.GetLevelCount();
    const std::unique_ptr<map::Projector_t> probe = window.GetProjector().Clone();
    const map::IntRect_t screen = probe->GetScreenRect();
    const std::int64_t width = std::int64_t(screen.right) - screen.left, height = std::int64_t(screen.bottom) - screen.top;
    const auto latSpan = static_cast<std::uint32_t>(box.North()) - static_cast<std::uint32_t>(box.South());
    const auto lonSpan = static_cast<std::uint32_t>(box.East()) - static_cast<std::uint32_t>(box.West());
    unsigned level = std::min(kGuidanceFinestLevels, count - 1);
    for (; level + 1 < count; ++level) {
        probe->SetScale(table.GetMapScale(level));
        const map::PixelSize_t size = probe->ExtentToPixelSize(latSpan, lonSpan);
        if (size.width < width && size.height < height) break;
    }
    return level;
}

// True when the zoom changed: the map then shows the box's centre.
bool GuidanceZoomToBox(MapWindow_t& window, const geo::Box_t& box)
{
    map::Scale_t& scale = window.GetScale();
    const unsigned count = scale.GetTable().GetLevelCount();
    if (count == 0) return false;
    const unsigned level = GuidanceFitLevel(window, box);
    if (level == scale.GetLevel()) return false;
    scale.SetZoomIndex(count - 1 - level);
    window.InvalidateMaps();
    if (window.HasWindow()) window.Invalidate(true);
    window.CenterKeepingFollow(box.Center());
    return true;
}

bool GuidanceBoxInView(const geo::Box_t& view, const geo::Box_t& box)
{
    const std::int64_t viewHeight = std::int64_t(view.North()) - view.South();
    const std::int64_t boxHeight = std::int64_t(box.North()) - box.South();
    const std::uint32_t viewWidth = static_cast<std::uint32_t>(view.East()) - static_cast<std::uint32_t>(view.West());
    const std::uint32_t boxWidth = static_cast<std::uint32_t>(box.East()) - static_cast<std::uint32_t>(box.West());
    if (boxHeight > viewHeight || boxWidth > viewWidth) return true;  // cannot do better by moving
    return box.North() <= view.North() && box.South() >= view.South() && view.ContainsLongitude(box.West()) &&
           view.ContainsLongitude(box.East());
}

} // namespace

void NavigatorFollowOnMap(MapWindow_t& window)
{
    Navigator_t* navigator = Navigator_t::Find();
    const bool follow = window.GetFollowFlags().follow;
    if (navigator == nullptr || !window.IsAutoZoomActive()) {
        if (follow) window.CenterOnVessel();
        return;
    }
    if (!follow) {
        const auto next = navigator->GetNextManeuverPosition();
        if (next.IsSet() && !(next.Get() == window.GetProjector().GetCenter())) window.CenterKeepingFollow(next.Get());
        return;
    }
    const geo::Box_t box = GuidanceBox(window, navigator->GuidancePath());
    if (box.IsEmpty() || GuidanceZoomToBox(window, box)) return;
    if (navigator->TakeRecentre()) {
        window.CenterKeepingFollow(box.Center());
        return;
    }
    if (!GuidanceBoxInView(window.GetProjector().GetVisibleBox(), box)) window.CenterKeepingFollow(box.Center());
}

void ResetMapMatcher() { MmpServer_t::Instance().GetMatcher().Reset(); }

glo::Optional_t<SearchCircle_t> MapMatcherSearchCircle()
{
    const geo::Circle_t& circle = MmpServer_t::Instance().GetMatcher().GetSearchCircle();
    if (circle.GetRadius() == 0) return {};
    return SearchCircle_t{circle.GetCentre(), double(circle.GetRadius())};
}

bool ShowSearchCircle() { return NavPreferences_t::Instance().showSearchCircle.Get(); }

glo::Optional_t<geo::Position_t> MatchedPosition()
{
    const glo::Optional_t<MmpData_t>& last = MmpServer_t::Instance().GetLastData();
    if (!last.IsSet()) return {};
    return last.Get().position;
}

std::vector<std::vector<geo::Position_t>> AvoidedRoads(const tdb::Product_t& product)
{
    std::vector<std::vector<geo::Position_t>> lines;
    for (const AvoidanceOverlay_t::Road_t& road : AvoidanceOverlay_t::Instance().LoadRoads(product.GetCode()))
        lines.push_back(road.polyline);
    return lines;
}

std::vector<std::vector<geo::Position_t>> AvoidedAreas(const tdb::Product_t& product)
{
    // Areas are drawn only over a product that takes avoidances.
    if (!SupportsRouteAvoidances(product)) return {};
    std::vector<std::vector<geo::Position_t>> rings;
    for (const geo::Box_t& box : AvoidanceOverlay_t::Instance().LoadAreas()) rings.push_back(BoxRing(box));
    return rings;
}

} // namespace app
