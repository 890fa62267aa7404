// APP_MapObjects.cpp - the user's waypoints, routes and tracks under a point of a map window.

#include "APP_MapObjects.h"

#include "geo/GEO_Vector.h"
#include "map/MAP_NearbyFeatures.h"
#include "map/MAP_Projector.h"
#include "app/shell/APP_Text.h"
#include "udb/gui/UDB_WaypointImages.h"
#include "APP_MapWindow.h"
#include "APP_NavigationLinks.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "map/MAP_NearbyFeatures.h"
#include "pal/gui/PAL_Menu.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Metres per semicircle of a great circle on the map's sphere (pi x 6378137 / 2^31).
constexpr double kMapObjectsMetresPerSemicircle = 3.14159265358979323846 * 6378137.0 / 2147483648.0;

// Both waypoint searches skip the keys this accepts, so the nodes of a route do not come up as
// waypoints of their own; the route itself is found by the route search.
bool MapObjectsIsGenerated(const udb::WaypointId_t& key)
{
    return key.IsRouteNode();
}

// The nearest foot within its segment over one polyline; best is the distance to beat.
void MapObjectsNearestOnPolyline(const std::vector<geo::Position_t>& points, const geo::Position_t& position,
                                 double& best, glo::Optional_t<geo::Position_t>& found)
{
    // Starting at 1 pairs each point with the one before it. A polyline of no points or one point
    // has no segment and leaves best and found as they were.
    for (std::size_t i = 1; i < points.size(); ++i) {
        double crossTrack = 0;
        geo::Position_t foot;
        std::int32_t where = geo::kBeforeStart;
        geo::DistanceToSegment(geo::PositionPair_t(points[i - 1], points[i]), position, crossTrack, foot, where);
        // A foot that falls before the start or past the end of the segment is not on the drawn
        // line, so the segment is passed over. The end points are not tried in its place: a
        // position just beyond the end of a lone segment finds nothing.
        if (where != geo::kOnSegment) continue;
        const double distance = std::fabs(crossTrack);
        // The comparison includes equality, so a foot exactly at the tolerance still counts, and
        // of two equal distances the later segment wins. With best at 30 and feet at 30, 12 and
        // 12, all three are accepted in turn and the third stays. best is the caller's variable,
        // so the next polyline has to beat 12.
        if (distance <= best) {
            best = distance;
            found = foot;
        }
    }
}

} // namespace

// Gathers the state of one moment: the settings are copied as numbers, while the projector and the
// databases are plain pointers that the scope does not own. It must not outlive the window or the
// document; the window's methods build a new one for each query.
MapObjectScope_t MapObjectScope_t::Of(const map::Window_t& window)
{
    MapObjectScope_t scope;
    scope.projector = &window.GetProjector();
    // Without a document both pointers stay null. The searches test them before use and return
    // empty sets for the database that is missing.
    if (Document_t::Exists()) {
        scope.activeRoute = &Document_t::GetActiveRouteDatabase();
        scope.user = &Document_t::GetDatabase();
    }
    scope.guidanceActive = IsActiveRouteShown();
    scope.category = CurrentWaypointCategory();
    scope.displayRoutes = static_cast<int>(MapSettings().displayRoutes.Get());
    scope.displayTracks = static_cast<int>(MapSettings().displayTracks.Get());
    return scope;
}

geo::Box_t PixelBoxAround(const map::Projector_t& projector, pal::gui::Point_t point, unsigned pixels)
{
    // The conversion to signed comes first because the subtraction may go below zero near the left
    // or top edge. The point (3, 50) with 8 pixels gives the rectangle from (-5, 42) to (11, 58);
    // in unsigned arithmetic the left edge would wrap to a huge number.
    const int p = static_cast<int>(pixels);
    geo::Box_t box = projector.RectToBox(map::IntRect_t{point.x - p, point.y - p, point.x + p, point.y + p});
    return box;
}

double PixelsAsMetres(const map::Projector_t& projector, unsigned pixels)
{
    // The scale counts semicircles per pixel, and a semicircle is about 0.00933 metres on this
    // sphere. At a scale of 1000, 6 pixels are 6 x 1000 x 0.00933, about 56 metres.
    return static_cast<double>(pixels) * projector.GetScale() * kMapObjectsMetresPerSemicircle;
}

udb::WaypointIdSet_t UserWaypointsAt(const MapObjectScope_t& scope, pal::gui::Point_t point)
{
    udb::WaypointIdSet_t result;
    // An empty set is the answer both when there is no projector to turn pixels into a position
    // and when there is no document.
    if (!scope.projector || !scope.user) return result;
    const geo::Box_t box = PixelBoxAround(*scope.projector, point, kWaypointPickPixels);
    const udb::WaypointTable_t& table = scope.user->GetWaypoints();
    for (const udb::WaypointId_t& key : scope.user->WaypointsInBox(box)) {
        // The box search yields keys only, but the category test needs the waypoint itself, so it
        // is looked up in the table. A key without an entry is skipped, since the end iterator
        // must not be dereferenced.
        const auto it = table.find(key);
        if (it == table.end()) continue;
        if (!InWaypointCategory(it->first, it->second, scope.category)) continue;
        if (MapObjectsIsGenerated(it->first)) continue;
        if (scope.displayRoutes == 1 && it->first.type != udb::WaypointId_t::kUser) continue;
        // The end position is only a hint: keys that arrive in ascending order are added without a
        // search, and any other order costs time but gives the same set.
        result.insert(result.end(), it->first);
    }
    return result;
}

// Index 0 of the result is the active route database and index 1 the user's. The callers use the
// same index to pick the database that a key must be looked up in, so the two orders have to stay
// in step.
PerDatabase_t<udb::WaypointIdSet_t> WaypointsAtBoth(const MapObjectScope_t& scope, pal::gui::Point_t point)
{
    PerDatabase_t<udb::WaypointIdSet_t> result;
    if (!scope.projector) return result;
    // Waypoints of the active route count only while guidance is active. The category and the
    // route display setting are not applied to them, unlike the user's waypoints below.
    if (scope.activeRoute && scope.guidanceActive) {
        const geo::Box_t box = PixelBoxAround(*scope.projector, point, kWaypointPickPixels);
        for (const udb::WaypointId_t& key : scope.activeRoute->WaypointsInBox(box))
            if (!MapObjectsIsGenerated(key)) result[0].insert(result[0].end(), key);
    }
    result[1] = UserWaypointsAt(scope, point);
    return result;
}

PerDatabase_t<udb::RouteIdSet_t> RoutesAtBoth(const MapObjectScope_t& scope, pal::gui::Point_t point)
{
    PerDatabase_t<udb::RouteIdSet_t> result;
    // A setting other than 0 or 1 means that no routes are shown, so none can be picked from
    // either database.
    if (!scope.projector || (scope.displayRoutes != 0 && scope.displayRoutes != 1)) return result;
    const geo::Box_t box = PixelBoxAround(*scope.projector, point, kLinePickPixels);
    if (scope.activeRoute && scope.guidanceActive) result[0] = scope.activeRoute->RoutesInBox(box);
    // The user's routes need the setting 0. With 1 the array keeps an empty set at index 1, and
    // only the active route can be found.
    if (scope.displayRoutes == 0 && scope.user) result[1] = scope.user->RoutesInBox(box);
    return result;
}

PerDatabase_t<udb::TrackIdSet_t> TracksAtBoth(const MapObjectScope_t& scope, pal::gui::Point_t point)
{
    PerDatabase_t<udb::TrackIdSet_t> result;
    if (!scope.projector || (scope.displayTracks != 0 && scope.displayTracks != 1)) return result;
    const geo::Box_t box = PixelBoxAround(*scope.projector, point, kLinePickPixels);
    // Guidance is not asked for here, unlike in the route search: the tracks of the active route
    // database are found whenever a document exists and the setting is 0 or 1.
    if (scope.activeRoute) result[0] = scope.activeRoute->TracksInBox(box);
    if (scope.displayTracks == 0 && scope.user) result[1] = scope.user->TracksInBox(box);
    return result;
}

glo::Optional_t<geo::Position_t> NearestOnRoute(const udb::Route_t& route, const geo::Position_t& position,
                                                double tolerance)
{
    glo::Optional_t<geo::Position_t> found;
    // One best distance runs through all legs, so a later leg replaces the foot of an earlier one
    // only when it is at least as near. Starting at the tolerance also makes it the upper limit;
    // the result stays unset when no foot lies within it.
    double best = tolerance;
    for (const udb::RouteWaypoint_t& point : route.points)
        MapObjectsNearestOnPolyline(point.leg.points, position, best, found);
    return found;
}

glo::Optional_t<geo::Position_t> NearestOnTrack(const udb::Track_t& track, const geo::Position_t& position,
                                                double tolerance)
{
    glo::Optional_t<geo::Position_t> found;
    double best = tolerance;
    // Kept outside the block loop, so the last point of one block and the first of the next form a
    // segment too. It is null only for the very first point of the track, which has no segment
    // leading to it.
    const geo::Position_t* previous = nullptr;
    for (const udb::Track_t::Block_t& block : track.Blocks()) {
        for (const udb::Trackpoint_t& p : block.points) {
            const double d = geo::Distance(p.position, position);
            // Strictly nearer is required here, so a point exactly at the tolerance does not win
            // by itself. With a tolerance of 50 and points at 40 and 45 metres, the first wins;
            // for the second, the segment between them is tried and may bring a foot nearer than
            // 40.
            if (d < best) {
                best = d;
                found = p.position;
            } else if (previous) {
                MapObjectsNearestOnPolyline({*previous, p.position}, position, best, found);
            }
            previous = &p.position;
        }
    }
    return found;
}

// Runs the three searches one after another and turns their keys into records, the active route
// database before the user's within each kind. An empty list means that nothing lies here; no list
// at all means that the search was interrupted, and the caller must tell the two apart.
std::optional<std::vector<map::NrstFeature_t>> UserObjectRecordsAt(const MapObjectScope_t& scope, pal::gui::Point_t point,
                                                                    const std::function<bool()>& inputWaiting,
                                                                    map::Window_t* window, const void* waypointImages)
{
    std::vector<map::NrstFeature_t> records;
    if (!scope.projector) return records;
    // An empty function means that the search cannot be interrupted. It is tested before the call
    // because calling an empty std::function throws.
    const auto interrupted = [&inputWaiting] { return inputWaiting && inputWaiting(); };
    // The order must match the indexes of the result arrays. Either pointer may be null, but then
    // its set is empty too and the loops below never reach it.
    const udb::Database_t* databases[2] = {scope.activeRoute, scope.user};

    const PerDatabase_t<udb::WaypointIdSet_t> waypoints = WaypointsAtBoth(scope, point);
    for (int d = 0; d < 2; ++d)
        for (const udb::WaypointId_t& key : waypoints[static_cast<std::size_t>(d)]) {
            const auto it = databases[d]->GetWaypoints().find(key);
            // The key came from a search of this same database a moment ago, so a missing entry
            // would mean that its index and its table disagree.
            glo::Assert(it != databases[d]->GetWaypoints().end(), __FILE__, __LINE__);
            const udb::Waypoint_t& w = it->second;
            // Without an image list the image index is -1. With one, the index is taken from the
            // waypoint's symbol, and the list goes into the record beside it.
            records.emplace_back(window, map::NrstFeature_t::kWaypoint, key.name.GetText(), 0xFFFFFFFFu, nullptr, 0, 0,
                                 waypointImages ? static_cast<int>(udb::SymbolImageIndex(w)) : -1, waypointImages, w.position,
                                 std::nullopt, std::string(), std::nullopt);
        }
    if (interrupted()) return std::nullopt;

    const geo::Position_t at = scope.projector->ScreenToPosition(map::IntPoint_t{point.x, point.y});
    // The same 6 pixels that size the search box become the distance limit in metres for the
    // routes and the tracks below.
    const double tolerance = PixelsAsMetres(*scope.projector, kLinePickPixels);
    const PerDatabase_t<udb::RouteIdSet_t> routes = RoutesAtBoth(scope, point);
    for (int d = 0; d < 2; ++d)
        for (const udb::RouteId_t& key : routes[static_cast<std::size_t>(d)]) {
            const auto it = databases[d]->GetRoutes().find(key);
            glo::Assert(it != databases[d]->GetRoutes().end(), __FILE__, __LINE__);
            const glo::Optional_t<geo::Position_t> nearest = NearestOnRoute(it->second, at, tolerance);
            // A route can be in the search box and still have no foot within the tolerance, for
            // instance when it only clips a corner of the square, which is about 8.5 pixels from
            // the centre. It then gets a record without a position instead of being dropped.
            std::optional<geo::Position_t> position;
            if (nearest.IsSet()) position = nearest.Get();
            records.emplace_back(window, map::NrstFeature_t::kRoute, key.name.GetText(), 0xFFFFFFFFu, nullptr, 0, 0, -1,
                                 nullptr, position, std::nullopt, std::string(), std::nullopt);
        }
    if (interrupted()) return std::nullopt;

    const PerDatabase_t<udb::TrackIdSet_t> tracks = TracksAtBoth(scope, point);
    for (int d = 0; d < 2; ++d)
        for (const udb::TrackId_t& key : tracks[static_cast<std::size_t>(d)]) {
            const auto it = databases[d]->GetTracks().find(key);
            glo::Assert(it != databases[d]->GetTracks().end(), __FILE__, __LINE__);
            const glo::Optional_t<geo::Position_t> nearest = NearestOnTrack(it->second, at, tolerance);
            // As with routes, a track without a near enough point or foot keeps its record and
            // only lacks the position.
            std::optional<geo::Position_t> position;
            if (nearest.IsSet()) position = nearest.Get();
            records.emplace_back(window, map::NrstFeature_t::kTrack, key.Text(), 0xFFFFFFFFu, nullptr, 0, 0, -1, nullptr,
                                 position, std::nullopt, std::string(), std::nullopt);
        }
    if (interrupted()) return std::nullopt;
    return records;
}

bool PickObject_t::IsSelected(const Selection_t& selection) const
{
    // The selection is asked by key alone and holds objects of the user's database only. Without
    // this test an active route that has the same key as a selected user route would count as
    // selected.
    if (database != 1) return false;
    switch (kind) {
    case kWaypoint: return selection.ContainsWaypoint(waypoint);
    case kRoute: return selection.ContainsRoute(route);
    case kTrack: return selection.ContainsTrack(track);
    }
    return false;
}

// Flattens the three searches into one list. Its order is the order of the pick menu, and
// SelectFeatureAt turns the chosen menu entry back into an index of this list, so neither may be
// reordered alone.
std::vector<PickObject_t> UserPickObjectsAt(const MapObjectScope_t& scope, pal::gui::Point_t point)
{
    std::vector<PickObject_t> objects;
    const PerDatabase_t<udb::WaypointIdSet_t> waypoints = WaypointsAtBoth(scope, point);
    const PerDatabase_t<udb::RouteIdSet_t> routes = RoutesAtBoth(scope, point);
    const PerDatabase_t<udb::TrackIdSet_t> tracks = TracksAtBoth(scope, point);
    for (int d = 0; d < 2; ++d)
        for (const udb::WaypointId_t& key : waypoints[static_cast<std::size_t>(d)]) {
            // A new object for each key leaves the keys of the other two kinds at their defaults;
            // kind tells which one is valid.
            PickObject_t o;
            o.kind = PickObject_t::kWaypoint;
            o.database = d;
            o.waypoint = key;
            o.name = key.name.GetText();
            objects.push_back(std::move(o));
        }
    for (int d = 0; d < 2; ++d)
        for (const udb::RouteId_t& key : routes[static_cast<std::size_t>(d)]) {
            PickObject_t o;
            o.kind = PickObject_t::kRoute;
            o.database = d;
            o.route = key;
            o.name = key.name.GetText();
            objects.push_back(std::move(o));
        }
    for (int d = 0; d < 2; ++d)
        for (const udb::TrackId_t& key : tracks[static_cast<std::size_t>(d)]) {
            PickObject_t o;
            o.kind = PickObject_t::kTrack;
            o.database = d;
            o.track = key;
            o.name = key.Text();
            objects.push_back(std::move(o));
        }
    return objects;
}

std::string PickMenuText(const PickObject_t& object)
{
    const std::uint32_t id = object.kind == PickObject_t::kWaypoint ? 9080 : object.kind == PickObject_t::kRoute ? 9081 : 9082;
    // The name is escaped before it goes into the text, so that characters with a meaning in menus
    // show as they are. The comparison below uses the escaped form as well, since that is what
    // gets returned.
    const std::string escaped = map::EscapeMenuText(object.name);
    // The kind's word before the name ("Track %0") is left out when the name already begins with
    // it, as the generated names do ("Track 001"), so that the item does not read "Track Track 001".
    std::string word = Text(id, {""});
    while (!word.empty() && word.back() == ' ') word.pop_back();
    // The marker character stands in for the name to find out whether the word really comes first.
    // "Track %0" gives "Track" and then the marker, which begins with the word; a translation with
    // the name first begins with the marker and fails the test, and the full text is then used.
    const bool wordFirst = !word.empty() && Text(id, {"\x01"}).rfind(word, 0) == 0;
    // The word must end where the name ends or at a space. "Track 001" is returned as it is, while
    // "Trackside" goes on with an "s" and becomes "Track Trackside".
    if (wordFirst && escaped.rfind(word, 0) == 0 && (escaped.size() == word.size() || escaped[word.size()] == ' '))
        return escaped;
    return Text(id, {escaped});
}

// --- the main map window's searches and its pick

namespace {

// Keeps only the map features a pick offers beside user data: object type 135 or 129, subtype 4.
map::NearbyResult_t MapObjectsFeaturesBesideUserData(const map::NearbyResult_t& all)
{
    const auto keep = [](std::uint16_t type, std::uint8_t subtype) { return (type == 135 || type == 129) && subtype == 4; };
    map::NearbyResult_t kept;
    for (const auto& p : all.points)
        if (keep(p.type, p.subtype)) kept.points.push_back(p);
    for (const auto& p : all.specialPoints)
        if (keep(p.type, p.subtype)) kept.specialPoints.push_back(p);
    // The junction is a single slot with a flag, not a list, so its flag and its text must be
    // carried over together with it. One of another type leaves the flag of the result unset.
    if (all.junctionFound && keep(all.junction.type, all.junction.subtype)) {
        kept.junction = all.junction;
        kept.junctionFound = true;
        kept.junctionText = all.junctionText;
    }
    for (const auto& l : all.lines)
        if (keep(l.type, l.subtype)) kept.lines.push_back(l);
    for (const auto& a : all.areas)
        if (keep(a.type, a.subtype)) kept.areas.push_back(a);
    return kept;
}

void MapObjectsUpdateViews()
{
    // The callback is optional, and without a document there is nothing to update; in both cases
    // the call does nothing.
    if (Document_t::Exists() && Document_t::Get().updateViews) Document_t::Get().updateViews(0);
}

} // namespace

std::vector<map::NrstFeature_t> MapWindow_t::FindFeaturesAt(pal::gui::Point_t point, bool quietCheck)
{
    const MapObjectScope_t scope = MapObjectScope_t::Of(*this);
    std::function<bool()> inputWaiting;
    // The user-data search wants to know whether input is waiting, while WaitQuiet tells whether
    // it is quiet, hence the negation. Without quietCheck the function stays empty and the search
    // runs to its end.
    if (quietCheck) inputWaiting = [this] { return !WaitQuiet(0); };
    std::optional<std::vector<map::NrstFeature_t>> records =
        UserObjectRecordsAt(scope, point, inputWaiting, this, udb::GetWaypointImages().GetImages());
    // An interrupted search gives an empty list, and the map's own features are not looked for
    // either.
    if (!records) return {};
    std::vector<map::NrstFeature_t> features = map::Window_t::FindFeaturesAt(point, quietCheck);
    // The user's objects stay in front of the map's features. The elements are moved, as the
    // second list is not used again.
    records->insert(records->end(), std::make_move_iterator(features.begin()), std::make_move_iterator(features.end()));
    // The vector sits inside the optional, so without the explicit move it would be copied on
    // return.
    return std::move(*records);
}

udb::WaypointIdSet_t MapWindow_t::WaypointsAtPoint(pal::gui::Point_t point) const
{
    return UserWaypointsAt(MapObjectScope_t::Of(*this), point);
}

std::pair<udb::WaypointIdSet_t, udb::WaypointIdSet_t> MapWindow_t::WaypointsAtPointBothDatabases(pal::gui::Point_t point) const
{
    PerDatabase_t<udb::WaypointIdSet_t> found = WaypointsAtBoth(MapObjectScope_t::Of(*this), point);
    // The pair has the user's database first, the reverse of the array's order, so the indexes are
    // swapped on purpose. The route and track versions below do the same.
    return {std::move(found[1]), std::move(found[0])};
}

std::pair<udb::RouteIdSet_t, udb::RouteIdSet_t> MapWindow_t::RoutesAtPoint(pal::gui::Point_t point) const
{
    PerDatabase_t<udb::RouteIdSet_t> found = RoutesAtBoth(MapObjectScope_t::Of(*this), point);
    return {std::move(found[1]), std::move(found[0])};
}

std::pair<udb::TrackIdSet_t, udb::TrackIdSet_t> MapWindow_t::TracksAtPoint(pal::gui::Point_t point) const
{
    PerDatabase_t<udb::TrackIdSet_t> found = TracksAtBoth(MapObjectScope_t::Of(*this), point);
    return {std::move(found[1]), std::move(found[0])};
}

// A left click's pick, in two stages. When exactly one selected object lies here, it stays and the
// rest of the selection goes, without a menu. Otherwise the selection is emptied, and the only
// candidate, or the one chosen from a menu, is selected or held. False is returned only when the
// menu was left without a choice.
bool MapWindow_t::SelectFeatureAt(pal::gui::Point_t point)
{
    const MapObjectScope_t scope = MapObjectScope_t::Of(*this);
    const std::vector<PickObject_t> objects = UserPickObjectsAt(scope, point);
    map::NearbyResult_t nearby = FindNearbyFeatures(point);
    // Under a track (which runs over whatever the vessel passed) the map's features stay on
    // offer beside it: a track laid over a place left its features out of reach.
    const bool onlyTracks = std::all_of(objects.begin(), objects.end(), [](const PickObject_t& o) { return o.kind == PickObject_t::kTrack; });
    // all_of is true for an empty list, so the test for emptiness is needed to tell "only tracks"
    // from "nothing". With a waypoint or a route here, most map features are withheld; with
    // nothing or only tracks, all of them stay.
    if (!objects.empty() && !onlyTracks) nearby = MapObjectsFeaturesBesideUserData(nearby);

    Selection_t& selection = Selection_t::Instance();
    const PickObject_t* selectedHere = nullptr;
    std::size_t selectedCount = 0;
    for (const PickObject_t& o : objects)
        if (o.IsSelected(selection)) {
            ++selectedCount;
            // Points into the objects list, which is not changed after this, so the pointer stays
            // good. It is used only when the count is exactly one.
            selectedHere = &o;
        }
    if (selectedCount == 1) {
        // Must be read before the selection is cleared. With three objects selected the total is 3
        // and the views are updated; a second click on the only selected object finds 1 and spares
        // them the update.
        const bool changed = selection.Total() != 1;
        selection.Clear();
        switch (selectedHere->kind) {
        case PickObject_t::kWaypoint:
            selection.AddWaypoint(selectedHere->waypoint);
            SetHeldWaypoint(selectedHere->waypoint);
            break;
        case PickObject_t::kRoute:
            selection.AddRoute(selectedHere->route);
            SetHeldRoute(selectedHere->route);
            break;
        case PickObject_t::kTrack: selection.AddTrack(selectedHere->track); break;
        }
        if (changed) MapObjectsUpdateViews();
        return true;
    }

    const bool wasSelected = selection.Total() != 0;
    // Done before the menu opens, so leaving the menu without a choice still loses the old
    // selection.
    selection.Clear();
    if (wasSelected) MapObjectsUpdateViews();
    // One index runs over both lists: first the user's objects, then the map's features. A single
    // candidate is taken at index 0 without asking.
    const std::size_t candidates = objects.size() + nearby.Count();
    std::size_t index = 0;
    if (candidates > 1) {
        std::vector<pal::MenuItem_t> menu;
        const auto add = [&menu](std::string text) {
            pal::MenuItem_t item;
            // The size before the entry is added is its index, so subtracting the base from the
            // chosen id gives the candidate's index directly.
            item.id = kChoiceCommandBase + static_cast<std::uint32_t>(menu.size());
            item.text = std::move(text);
            menu.push_back(std::move(item));
        };
        for (const PickObject_t& o : objects) add(PickMenuText(o));
        // The texts must come one for each counted feature and in the order HoldNearbyFeature
        // counts them, or the choice would hold another feature than the one shown.
        for (std::string& text : map::FeatureChoiceTexts(nearby)) add(std::move(text));
        const std::uint32_t chosen = pal::gui::TrackPopupMenu(this, HasWindow() ? ClientToScreen(point) : point, menu);
        // A menu closed without a choice gives an id outside the range of its entries. The check
        // also keeps the subtraction below from wrapping.
        if (chosen < kChoiceCommandBase || chosen >= kChoiceCommandBase + menu.size()) return false;
        index = chosen - kChoiceCommandBase;
    }
    // A click on an empty spot ends here as handled, with the selection already emptied.
    if (candidates == 0) return true;

    bool held = false;
    if (index < objects.size()) {
        const PickObject_t& o = objects[index];
        // A null pointer cannot come up here: an object of a database is listed only when that
        // database was there to be searched.
        const udb::Database_t* database = o.database == 0 ? scope.activeRoute : scope.user;
        const geo::Position_t clicked = GetProjector().ScreenToPosition(map::IntPoint_t{point.x, point.y});
        switch (o.kind) {
        case PickObject_t::kWaypoint: {
            if (o.database == 1) {
                selection.AddWaypoint(o.waypoint);
                SetHeldWaypoint(o.waypoint);
            } else {
                // The selection holds keys of the user's database only, so a waypoint of the
                // active route is not selected, and an empty key is handed over in place of its
                // own. Its record is still held below.
                SetHeldWaypoint({});
            }
            const auto found = database->GetWaypoints().find(o.waypoint);
            glo::Assert(found != database->GetWaypoints().end(), __FILE__, __LINE__);
            SetHeldFeature(map::NrstFeature_t(this, map::NrstFeature_t::kWaypoint, o.name, 0xFFFFFFFFu, nullptr, 0, 0, -1,
                                              nullptr, found->second.position, std::nullopt, std::string(), std::nullopt));
            held = true;
            break;
        }
        case PickObject_t::kRoute:
            // A route of the active route database is neither selected nor held, so this pick
            // leaves held false and updates no views.
            if (o.database == 1) {
                selection.AddRoute(o.route);
                SetHeldRoute(o.route);
                SetHeldFeature(map::NrstFeature_t(this, map::NrstFeature_t::kRoute, o.name, 0xFFFFFFFFu, nullptr, 0, 0, -1,
                                                  nullptr, clicked, std::nullopt, std::string(), std::nullopt));
                held = true;
            }
            break;
        case PickObject_t::kTrack:
            // Only the selection depends on the database; a track of either one becomes the held
            // feature, placed at the clicked position.
            if (o.database == 1) selection.AddTrack(o.track);
            SetHeldFeature(map::NrstFeature_t(this, map::NrstFeature_t::kTrack, o.name, 0xFFFFFFFFu, nullptr, 0, 0, -1,
                                              nullptr, clicked, std::nullopt, std::string(), std::nullopt));
            held = true;
            break;
        }
    } else {
        // Taking off the user's objects gives the position among the map's features: with 2
        // objects, index 3 is feature 1.
        HoldNearbyFeature(nearby, index - objects.size(), point);
        // Holding may leave nothing held, so the result is read back instead of assumed.
        held = GetFeatureUnderCursor().kind != map::NrstFeature_t::kNone;
    }
    if (selection.Total() != 0 || held) MapObjectsUpdateViews();
    return true;
}

} // namespace app
