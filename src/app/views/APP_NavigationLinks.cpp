// APP_NavigationLinks.cpp - the entry points into guidance and map matching while neither exists.

#include "APP_NavigationLinks.h"

#include "APP_MapWindow.h"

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

void ResetMapMatcher() {}

glo::Optional_t<SearchCircle_t> MapMatcherSearchCircle()
{
    return {};
}

bool ShowSearchCircle()
{
    return false;
}

glo::Optional_t<geo::Position_t> MatchedPosition()
{
    return {};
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
