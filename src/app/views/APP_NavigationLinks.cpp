// APP_NavigationLinks.cpp - the entry points into guidance (idle while route following does not
// exist) and into map matching.

#include "APP_NavigationLinks.h"

#include "APP_MapWindow.h"
#include "app/nav/APP_MmpServer.h"
#include "app/nav/APP_NavPreferences.h"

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

std::vector<std::vector<geo::Position_t>> AvoidedRoads(const tdb::Product_t&)
{
    return {};
}

std::vector<std::vector<geo::Position_t>> AvoidedAreas(const tdb::Product_t&)
{
    return {};
}

} // namespace app
