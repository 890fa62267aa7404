// APP_NavigationLinks.cpp - the entry points into guidance (the navigator's state, and the map
// following the vehicle and the next turn while guiding) and into map matching.

#include "APP_NavigationLinks.h"

#include "APP_MapWindow.h"
#include "app/nav/APP_GuidanceBox.h"
#include "app/nav/APP_MmpServer.h"
#include "app/nav/APP_NavPreferences.h"
#include "app/nav/APP_Navigator.h"
#include "app/route/APP_AvoidanceOverlay.h"
#include "tdb/TDB_Product.h"


namespace app {

// Answers the map views' questions from the navigator, the map matcher, the navigation preferences
// and the avoidance overlay, and moves the map while guiding. The two state predicates both go
// through NavigatorState, so the test hook changes them together. NavigatorFollowOnMap asks the
// navigator itself and does not see the hook. The navigator is looked up with Find and may be
// absent, whereas the matcher, preferences and overlay are reached through Instance.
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

// The most detailed level the auto zoom may choose, counted from the most detailed end: the two
// most detailed levels are never chosen.
constexpr unsigned kGuidanceFinestLevels = 2;

// True when the zoom changed: the map then shows the box's centre.
bool GuidanceZoomToBox(MapWindow_t& window, const map::GenericMapBox_t& box)
{
    map::Scale_t& scale = window.GetScale();
    const unsigned count = scale.GetTable().GetLevelCount();
    if (count == 0) return false;
    const unsigned level = GuidanceFitLevel(window.GetProjector(), scale.GetTable(), box, kGuidanceFinestLevels);
    // An unchanged level returns false, which leaves it to the caller to decide whether the map
    // still has to be centred.
    if (level == scale.GetLevel()) return false;
    // The zoom index runs opposite to the level: with 10 levels, level 3 becomes index 10 - 1 - 3
    // = 6.
    scale.SetZoomIndex(count - 1 - level);
    window.InvalidateMaps();
    if (window.HasWindow()) window.Invalidate(true);
    window.CenterKeepingFollow(GuidanceBoxCentre(box));
    return true;
}

} // namespace

void NavigatorFollowOnMap(MapWindow_t& window)
{
    Navigator_t* navigator = Navigator_t::Find();
    const bool follow = window.GetFollowFlags().follow;
    // Without a navigator or active auto zoom, just the plain vessel step is left, and that only
    // while following.
    if (navigator == nullptr || !window.IsAutoZoomActive()) {
        if (follow) window.CenterOnVessel();
        return;
    }
    if (!follow) {
        const auto next = navigator->GetNextManeuverPosition();
        // The comparison with the present centre keeps repeated calls from moving the map again
        // while the next maneuver stays the same.
        if (next.IsSet() && !(next.Get() == window.GetProjector().GetCenter())) window.CenterKeepingFollow(next.Get());
        return;
    }
    const map::GenericMapBox_t box = ComputeGuidanceBox(window.GetProjector(), window.GetScale().GetTable(),
                                                        navigator->GuidancePath(), window.IsTrackUp());
    // A zoom change has already centred the map on the box, so the step ends here and TakeRecentre
    // is not called this time.
    if (box.IsEmpty() || GuidanceZoomToBox(window, box)) return;
    if (navigator->TakeRecentre()) {
        window.CenterKeepingFollow(GuidanceBoxCentre(box));
        return;
    }
    // While the box is still in view the map stays where it is, so it does not shift on each fix.
    if (!GuidanceBoxInView(window.GetProjector(), box)) window.CenterKeepingFollow(GuidanceBoxCentre(box));
}

void ResetMapMatcher() { MmpServer_t::Instance().GetMatcher().Reset(); }

glo::Optional_t<SearchCircle_t> MapMatcherSearchCircle()
{
    const geo::Circle_t& circle = MmpServer_t::Instance().GetMatcher().GetSearchCircle();
    // A radius of 0 stands for no circle, so the result is left unset instead of being a circle
    // without extent.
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
