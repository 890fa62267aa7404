#ifndef APP_NAVIGATIONLINKS_H
#define APP_NAVIGATIONLINKS_H
// APP_NavigationLinks.h - the map views' entry points into guidance, map matching and avoidances.
// Guidance answers through the program's navigator (idle, state 0, until the main frame builds
// it); map matching through the map-matching server.

#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"

#include <functional>
#include <vector>

namespace tdb {
class Product_t;
}

namespace app {

class MapWindow_t;

// The navigator's states; guidance is active in 5, 6, 7 and 9.
int NavigatorState();
bool IsGuidanceActive();
// Whether the active route is drawn (states 2, 5, 6, 7, 9).
bool IsActiveRouteShown();
// The navigator's follow step after each fix, vessel update and view change. With auto zoom
// during guidance: following, the map zooms to fit the road from the vehicle to the next turn
// (never to the two most detailed levels, nor beyond the map detail; in track up with the
// vehicle on the vertical centre line) and centres on it after an announcement or when it
// leaves the view; not following, it centres on the next turn when that changes. Otherwise,
// while following, the keep-in-view step.
void NavigatorFollowOnMap(MapWindow_t& window);
// Starts map matching afresh (after a product change).
void ResetMapMatcher();
// The map matcher's search circle: centre and radius in map units (none without a match).
struct SearchCircle_t {
    geo::Position_t centre;
    double radius = 0;
};
glo::Optional_t<SearchCircle_t> MapMatcherSearchCircle();
// The navigation setting "ShowSearchCircle".
bool ShowSearchCircle();
// The map-matched position (the last fix while nothing is matched).
glo::Optional_t<geo::Position_t> MatchedPosition();
// The avoided roads of a product (polylines) and its avoided areas (rings).
std::vector<std::vector<geo::Position_t>> AvoidedRoads(const tdb::Product_t& product);
std::vector<std::vector<geo::Position_t>> AvoidedAreas(const tdb::Product_t& product);

// Tests set the navigator's state through this hook (none: idle, state 0).
extern std::function<int()> navigatorStateForTests;

} // namespace app

#endif
