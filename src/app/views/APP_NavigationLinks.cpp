// APP_NavigationLinks.cpp - the entry points into guidance (idle while route following does not
// exist) and into map matching.

#include "APP_NavigationLinks.h"

#include "APP_MapWindow.h"
#include "app/nav/APP_MmpServer.h"
#include "app/nav/APP_NavPreferences.h"
#include "app/route/APP_AvoidanceOverlay.h"
#include "tdb/TDB_Product.h"

namespace app {

std::function<int()> navigatorStateForTests;

int NavigatorState()
{
    return navigatorStateForTests ? navigatorStateForTests() : 0;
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

void NavigatorFollowOnMap(MapWindow_t& window)
{
    // Until guidance chooses the zoom, the follow step keeps the vessel in view.
    if (window.GetFollowFlags().follow) window.CenterOnVessel();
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
