#ifndef APP_MAPOBJECTS_H
#define APP_MAPOBJECTS_H
// APP_MapObjects.h - what lies under a point of a map window among the user's own data: the
// waypoints (8 pixels around the point), routes and tracks (6 pixels) of the document's two
// databases, the active route database (0) first, and the records the map window shows and
// picks for them (kind 0 waypoint, 1 route, 2 track).

#include "APP_Selection.h"

#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"
#include "map/MAP_NrstFeature.h"
#include "pal/gui/PAL_GuiTypes.h"
#include "udb/UDB_Database.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace map {
class Projector_t;
}

namespace app {

constexpr unsigned kWaypointPickPixels = 8;
constexpr unsigned kLinePickPixels = 6;

// What a search at a point looks at: the window's projector, the two databases and the settings
// that decide what the map shows.
struct MapObjectScope_t {
    // The main map window's view of the document (its projector, the document's databases, the
    // navigator and the display settings); empty databases when there is no document.
    static MapObjectScope_t Of(const map::Window_t& window);

    const map::Projector_t* projector = nullptr;
    const udb::Database_t* activeRoute = nullptr;  // database 0
    const udb::Database_t* user = nullptr;         // database 1
    bool guidanceActive = false;
    int category = kAllWaypointCategories;         // the waypoint lists' category
    int displayRoutes = 0;  // "DisplayRoutes  ": 0 all, 1 the active route only, else none
    int displayTracks = 0;  // "DisplayTracks  ": 0 all, 1 the active route database's only, else none
};

template <class Set>
using PerDatabase_t = std::array<Set, 2>;

// The box of so many pixels around the point (the square from point - pixels to point + pixels).
geo::Box_t PixelBoxAround(const map::Projector_t& projector, pal::gui::Point_t point, unsigned pixels);
// So many pixels as metres at the projector's scale.
double PixelsAsMetres(const map::Projector_t& projector, unsigned pixels);

// The user database's waypoints under the point: in the 8-pixel box, of the shown category, not
// generated route points; with "DisplayRoutes  " 1 only user waypoints (key type 0).
udb::WaypointIdSet_t UserWaypointsAt(const MapObjectScope_t& scope, pal::gui::Point_t point);
// Database 0's waypoints under the point (not generated route points) while guidance is active,
// then the user database's as above.
PerDatabase_t<udb::WaypointIdSet_t> WaypointsAtBoth(const MapObjectScope_t& scope, pal::gui::Point_t point);
PerDatabase_t<udb::RouteIdSet_t> RoutesAtBoth(const MapObjectScope_t& scope, pal::gui::Point_t point);
PerDatabase_t<udb::TrackIdSet_t> TracksAtBoth(const MapObjectScope_t& scope, pal::gui::Point_t point);

// The foot of the perpendicular from the position on the route's legs nearest to it, among the
// feet that fall within their segment and lie no farther than the tolerance (metres).
glo::Optional_t<geo::Position_t> NearestOnRoute(const udb::Route_t& route, const geo::Position_t& position,
                                                double tolerance);
// The same over a track: a track point nearer than the best so far wins, else the segment to
// the next point is tried.
glo::Optional_t<geo::Position_t> NearestOnTrack(const udb::Track_t& track, const geo::Position_t& position,
                                                double tolerance);

// Records of the user data under the point: waypoints of both databases (kind 0), routes (kind
// 1, at the nearest point when one lies within the tolerance), tracks (kind 2). inputWaiting is
// asked after each of the three phases; when it says yes the search gives up (none returned).
std::optional<std::vector<map::NrstFeature_t>> UserObjectRecordsAt(const MapObjectScope_t& scope, pal::gui::Point_t point,
                                                     const std::function<bool()>& inputWaiting,
                                                     map::Window_t* window, const void* waypointImages);

// One user-data object a pick may choose, in the pick menu's order: waypoints (database 0, then
// 1, each by name), routes, tracks.
struct PickObject_t {
    enum Kind_t { kWaypoint, kRoute, kTrack } kind = kWaypoint;
    int database = 1;
    udb::WaypointId_t waypoint;
    udb::RouteId_t route;
    udb::TrackId_t track;
    std::string name;

    bool IsSelected(const Selection_t& selection) const;
};
std::vector<PickObject_t> UserPickObjectsAt(const MapObjectScope_t& scope, pal::gui::Point_t point);

// The pick menu's text of an object (strings 9080, 9081, 9082 with its name, escaped for a menu).
std::string PickMenuText(const PickObject_t& object);

} // namespace app

#endif
