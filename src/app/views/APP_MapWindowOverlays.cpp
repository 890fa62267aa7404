// APP_MapWindowOverlays.cpp - the user's data over the main map, in a fixed order: avoidances,
// then tracks and routes (unselected first, the track log, selected ones, the active route) under
// the map's labels; waypoints over the labels; and on the window the markers, the map display's
// own overlays, the cross-hair, the north arrow and the matcher's search circle.

#include "APP_MapWindow.h"

#include "APP_NavigationEntry.h"
#include "APP_NavigationLinks.h"
#include "APP_OpenTrackView.h"
#include "APP_Selection.h"
#include "APP_Vessel.h"
#include "APP_VesselUpdater.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Registry.h"
#include "map/gui/MAP_DirectionArrow.h"
#include "udb/gui/UDB_DrawRoute.h"
#include "udb/gui/UDB_RenderPolyline.h"

#include <algorithm>
#include <iterator>

namespace app {

namespace {

// The matcher's search circle gives its radius in map units; DrawWindowOverlays multiplies by this
// factor just before drawing, and nothing else in the file uses it.
constexpr double kMapWindowOverlayMetresPerUnit = 0.009330691929342794;
// Compared with the projector's detail bits under the Automatic setting only: at 19 bits
// avoidances are left out, at 20 they are drawn.
constexpr int kMapWindowAvoidanceDetail = 20;
constexpr pal::gui::Color_t kMapWindowAvoidanceColour = 0x0000FF;

using MapWindowDisplay_t = map::Registry_t::DisplayUserData_t;

// Both sets must be sorted by the same order, which is why a's own comparator is handed to the
// algorithm; keys count as equal when neither sorts before the other. Results arrive in ascending
// order, so inserting at the end is cheap. {1,2,3} and {2,3,4} give {2,3}.
template <class Set>
Set MapWindowIntersection(const Set& a, const Set& b)
{
    Set out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()), a.key_comp());
    return out;
}

// Argument order matters here: the result is what a has and b lacks, so {1,2,3} and {2,3,4} give
// {1}. Callers pass the whole set first and its selected part second, which leaves the unselected
// rest.
template <class Set>
Set MapWindowDifference(const Set& a, const Set& b)
{
    Set out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()), a.key_comp());
    return out;
}

// The positions of the points from first to last (both included; all of them by default).
std::vector<geo::Position_t> MapWindowTrackPositions(const udb::Track_t& track, std::size_t first = 0,
                                                     std::size_t last = static_cast<std::size_t>(-1))
{
    std::vector<geo::Position_t> positions;
    // Also catches a track without points, for which PointCount() - 1 on the next line would wrap
    // round to a huge value.
    if (first >= track.PointCount()) return positions;
    // The default last is the largest size_t and is cut down to the final index here. With 5
    // points, first 1 and the default last, last becomes 4 and four positions are copied. A caller
    // that names last must keep it at or above first, or the reserve size wraps.
    last = std::min(last, track.PointCount() - 1);
    positions.reserve(last - first + 1);
    auto it = track.IteratorAt(first);
    for (std::size_t i = first; i <= last && !it.IsEnd(); ++i, ++it) positions.push_back(it->position);
    return positions;
}

void MapWindowDrawTrack(pal::gui::Dc_t& dc, const map::Projector_t& projector, const udb::Track_t& track,
                        const geo::Box_t& box, bool highlighted)
{
    udb::RenderPolyline(dc, projector, MapWindowTrackPositions(track), box, highlighted ? 1 : 0);
}

// The key must come from this same database, as it does when the callers take it from a box query;
// a missing key fails the assertion. The result refers to the stored track, so it holds only while
// that entry stays in the database.
const udb::Track_t& MapWindowTrackOf(const udb::Database_t& database, const udb::TrackId_t& key)
{
    const auto it = database.GetTracks().find(key);
    glo::Assert(it != database.GetTracks().end(), "MapWindow", __LINE__);
    return it->second;
}

const udb::Route_t& MapWindowRouteOf(const udb::Database_t& database, const udb::RouteId_t& key)
{
    const auto it = database.GetRoutes().find(key);
    glo::Assert(it != database.GetRoutes().end(), "MapWindow", __LINE__);
    return it->second;
}

// An empty box meets nothing, so tracks and routes without any extent are skipped before
// Intersects is asked.
bool MapWindowMeets(const geo::Box_t& a, const geo::Box_t& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && a.Intersects(b);
}

// Identity is derived from the ordering: two keys are the same when neither is less than the other
// with all fields compared.
bool MapWindowSameKey(const udb::WaypointId_t& a, const udb::WaypointId_t& b)
{
    return !a.LessAllFields(b) && !b.LessAllFields(a);
}

// Only the first and last points count; intermediate ones do not. The emptiness test must come
// first because front() and back() are undefined on an empty vector.
bool MapWindowIsRouteEnd(const udb::Route_t& route, const udb::WaypointId_t& key)
{
    return !route.points.empty() &&
           (MapWindowSameKey(route.points.front().id, key) || MapWindowSameKey(route.points.back().id, key));
}

// The route of an open route dialog when it has points.
const udb::Route_t* MapWindowEditedRoute()
{
    const udb::Route_t* route = NavigationEntry_t::Instance().EditedRoute();
    return route != nullptr && !route->points.empty() ? route : nullptr;
}

// The waypoints of the set that are points of the route, taken out of the set.
udb::WaypointIdSet_t MapWindowTakeRoutePoints(udb::WaypointIdSet_t& set, const udb::Route_t& route)
{
    // Moves keys from the caller's set into the result. A point the route visits twice is found
    // only the first time: with set {A,B,C} and route B, D, B the result is {B} and the set keeps
    // {A,C}. The key is copied before the erase, which invalidates the iterator.
    udb::WaypointIdSet_t taken;
    for (const udb::RouteWaypoint_t& point : route.points) {
        const auto it = set.find(point.id);
        if (it == set.end()) continue;
        taken.insert(*it);
        set.erase(it);
    }
    return taken;
}

} // namespace

// Roads are drawn first as hatched lines, then areas as hatched polygons over them. Never stops at
// once, Automatic depends on the detail level, and any other setting draws at every scale.
void MapWindow_t::DrawAvoidances(pal::gui::Dc_t& target)
{
    const auto setting = MapSettings().displayRouteAvoidances.Get();
    if (setting == map::Registry_t::Display_t::Never) return;
    const map::Projector_t& projector = GetProjector();
    if (setting == map::Registry_t::Display_t::Automatic && projector.GetDetailBits() < kMapWindowAvoidanceDetail)
        return;
    // Avoidances belong to a product: without one (the base map only) there are none to draw.
    if (!HasProduct()) return;
    const tdb::Product_t& product = GetProduct();
    const geo::Box_t box = projector.GetVisibleBox();
    for (const auto& road : AvoidedRoads(product))
        udb::DrawHatchedPolyline(target, projector, road, box, kMapWindowAvoidanceColour);
    const auto areas = AvoidedAreas(product);
    if (areas.empty()) return;
    // The background colour and mode belong to the shared target, so the old values are kept and
    // put back after the last area. Transparent mode lets the map show between the hatch lines.
    const pal::gui::Color_t oldBk = target.SetBkColor(0xFFFFFF);
    const pal::gui::BkMode_t oldMode = target.SetBkMode(pal::gui::BkMode_t::kTransparent);
    const pal::gui::Brush_t hatch = pal::gui::Brush_t::Hatch(pal::gui::HatchStyle_t::kFDiagonal, kMapWindowAvoidanceColour);
    for (const auto& ring : areas) {
        std::vector<pal::gui::Point_t> points;
        for (const geo::Position_t& p : ring) {
            const map::IntPoint_t s = projector.PositionToScreen(p);
            points.push_back({s.x, s.y});
        }
        target.FillRegion(pal::gui::Region_t::Polygon(points), hatch);
    }
    target.SetBkMode(oldMode);
    target.SetBkColor(oldBk);
}

// First sorts the visible tracks and routes into unselected (t0, r0) and selected (t1, r1) sets,
// then paints them in a fixed order in which later items cover earlier ones. Without a document
// there is nothing to draw.
void MapWindow_t::DrawTracksAndRoutes(pal::gui::Dc_t& target, const geo::Box_t& box)
{
    if (!Document_t::Exists()) return;
    const udb::Database_t& user = Document_t::GetDatabase();
    // A separate database from the user's: the track log and the active route are each taken as
    // its first track and first route.
    const udb::Database_t& active = Document_t::GetActiveRouteDatabase();
    const Selection_t& selection = Selection_t::Instance();
    const map::Projector_t& projector = GetProjector();
    const auto tracksSetting = MapSettings().displayTracks.Get();
    const auto routesSetting = MapSettings().displayRoutes.Get();

    // A track open in the track dialog is drawn as the dialog has it, not as it is stored.
    const OpenTrackView_t* open = OpenTrackView();
    // All fills both sets, Selected fills only t1, and every other setting leaves both empty.
    udb::TrackIdSet_t t0, t1;
    if (tracksSetting == MapWindowDisplay_t::All || tracksSetting == MapWindowDisplay_t::Selected) {
        udb::TrackIdSet_t tracks = user.TracksInBox(box);
        // The stored copy is dropped because DrawOpenTrack paints the dialog's version. When the
        // dialog holds the track log instead, no stored track is removed and the log itself is
        // skipped further down.
        if (open != nullptr && !open->trackLog) tracks.erase(open->key);
        t1 = MapWindowIntersection(tracks, selection.GetTracks());
        if (tracksSetting == MapWindowDisplay_t::All) t0 = MapWindowDifference(tracks, t1);
    }
    udb::RouteIdSet_t r0, r1;
    if (routesSetting == MapWindowDisplay_t::All) {
        const udb::RouteIdSet_t routes = user.RoutesInBox(box);
        r1 = MapWindowIntersection(routes, selection.GetRoutes());
        r0 = MapWindowDifference(routes, r1);
    }

    pal::gui::Region_t savedClip;
    // The clip is lifted for the whole drawing and must be restored on both ways out, normal and
    // by exception. hadClip records whether there was one, since restoring null means no clipping.
    const bool hadClip = target.GetClipRegion(savedClip);
    target.SelectClipRegion(nullptr);
    try {
        const bool quick = IsQuickDrawing();
        for (const auto& key : t0) MapWindowDrawTrack(target, projector, MapWindowTrackOf(user, key), box, false);
        for (const auto& key : r0) udb::DrawRoute(MapWindowRouteOf(user, key), target, projector, 0, quick);
        for (const auto& key : t1) MapWindowDrawTrack(target, projector, MapWindowTrackOf(user, key), box, true);
        // Drawn whatever the track display setting says, so a track being edited stays visible
        // even when tracks are hidden.
        if (open != nullptr && open->track != nullptr) DrawOpenTrack(target, *open, box);
        if ((tracksSetting == MapWindowDisplay_t::All || tracksSetting == MapWindowDisplay_t::Active) &&
            !active.GetTracks().empty() && (open == nullptr || !open->trackLog)) {
            const udb::Track_t& log = active.GetTracks().begin()->second;
            if (MapWindowMeets(log.GetSummary().box, box)) MapWindowDrawTrack(target, projector, log, box, false);
        }
        for (const auto& key : r1) udb::DrawRoute(MapWindowRouteOf(user, key), target, projector, 1, quick);
        // The active route gets style 2, against 0 for unselected and 1 for selected routes. Its
        // waypoints come from the active database and are painted straight after it; route nodes
        // get no symbol.
        if (IsActiveRouteShown() && !active.GetRoutes().empty()) {
            const udb::Route_t& route = active.GetRoutes().begin()->second;
            if (MapWindowMeets(route.GetBox(), box)) {
                udb::DrawRoute(route, target, projector, 2, quick);
                for (const auto& key : active.WaypointsInBox(box)) {
                    if (key.IsRouteNode()) continue;
                    const auto it = active.GetWaypoints().find(key);
                    glo::Assert(it != active.GetWaypoints().end(), "MapWindow", __LINE__);
                    udb::DrawWaypointAsRoutePoint(it->second, target, projector, key.name.GetText(), key, route);
                }
            }
        }
        // With every route shown, the edited route is among them as the selected one.
        const udb::Route_t* edited = MapWindowEditedRoute();
        if (edited != nullptr && routesSetting != MapWindowDisplay_t::All && MapWindowMeets(edited->GetBox(), box))
            udb::DrawRoute(*edited, target, projector, 1, quick);
    } catch (...) {
        target.SelectClipRegion(hadClip ? &savedClip : nullptr);
        throw;
    }
    target.SelectClipRegion(hadClip ? &savedClip : nullptr);
}

// The caller has checked that open.track is not null. The whole track is painted first, then the
// chosen run again on top in the highlighted style.
void MapWindow_t::DrawOpenTrack(pal::gui::Dc_t& target, const OpenTrackView_t& open, const geo::Box_t& box)
{
    const udb::Track_t& track = *open.track;
    if (!MapWindowMeets(track.GetSummary().box, box)) return;
    // Plain, so that the run stands out from it (also while the track is selected on the map).
    const map::Projector_t& projector = GetProjector();
    udb::RenderPolyline(target, projector, MapWindowTrackPositions(track), box, 0);
    // A run needs two different ends to make a line: (3,6) highlights the four points 3 to 6,
    // while (3,3) highlights nothing.
    if (open.run && open.run->second > open.run->first)
        udb::RenderPolyline(target, projector, MapWindowTrackPositions(track, open.run->first, open.run->second), box, 1);
}

void MapWindow_t::DrawWaypoints(pal::gui::Dc_t& target, const geo::Box_t& box)
{
    if (!Document_t::Exists()) return;
    const udb::Database_t& user = Document_t::GetDatabase();
    const Selection_t& selection = Selection_t::Instance();
    const map::Projector_t& projector = GetProjector();
    const bool allRoutes = MapSettings().displayRoutes.Get() == MapWindowDisplay_t::All;
    const udb::Route_t* edited = MapWindowEditedRoute();

    // The two queries may return the same waypoint; merging them in a set keeps each key once, so
    // none is drawn twice.
    udb::WaypointIdSet_t all = user.WaypointsInBox(box);
    const udb::WaypointIdSet_t near = user.WaypointsNear(box);
    all.insert(near.begin(), near.end());
    udb::WaypointIdSet_t shown;
    for (const auto& key : all) {
        const auto it = user.GetWaypoints().find(key);
        glo::Assert(it != user.GetWaypoints().end(), "MapWindow", __LINE__);
        // The category test comes before the edited route's points are taken out, so it applies to
        // those points as well.
        if (InCurrentWaypointCategory(key, it->second)) shown.insert(key);
    }
    // While the user's routes are hidden, the edited route's points are still drawn, first and
    // whatever their kind; they are drawn only once.
    const udb::WaypointIdSet_t editedPoints =
        edited != nullptr && !allRoutes ? MapWindowTakeRoutePoints(shown, *edited) : udb::WaypointIdSet_t();
    // Split only after the edited points have left shown, which keeps the three sets apart.
    const udb::WaypointIdSet_t v1 = MapWindowIntersection(shown, selection.GetWaypoints());
    const udb::WaypointIdSet_t v0 = MapWindowDifference(shown, v1);
    // Route nodes are skipped in every case; the flag every only lifts the limit to user
    // waypoints. The tests that follow are in order of precedence: selected, end of the edited
    // route, end of a stored route, plain.
    const auto drawSet = [&](const udb::WaypointIdSet_t& keys, bool every) {
        for (const auto& key : keys) {
            if (key.IsRouteNode()) continue;
            if (!every && key.type != udb::WaypointId_t::kUser) continue;
            const auto it = user.GetWaypoints().find(key);
            glo::Assert(it != user.GetWaypoints().end(), "MapWindow", __LINE__);
            const udb::Waypoint_t& waypoint = it->second;
            const std::string name = key.name.GetText();
            if (selection.ContainsWaypoint(key)) {
                udb::DrawWaypoint(waypoint, target, projector, true, name);
                continue;
            }
            if (edited != nullptr && MapWindowIsRouteEnd(*edited, key)) {
                udb::DrawWaypointAsRoutePoint(waypoint, target, projector, name, key, *edited);
                continue;
            }
            if (!allRoutes) {
                udb::DrawWaypoint(waypoint, target, projector, false, name);
                continue;
            }
            // Reached only while all routes are shown. A waypoint that ends several routes is
            // drawn for the first one in the database's order, and the search runs over the routes
            // again for each such waypoint.
            const udb::Route_t* ending = nullptr;
            for (const auto& [routeKey, route] : user.GetRoutes()) {
                (void)routeKey;
                if (MapWindowIsRouteEnd(route, key)) {
                    ending = &route;
                    break;
                }
            }
            if (ending) udb::DrawWaypointAsRoutePoint(waypoint, target, projector, name, key, *ending);
            else udb::DrawWaypoint(waypoint, target, projector, false, name);
        }
    };
    // Selected waypoints go last so that they lie on top. Passing allRoutes as the flag means
    // waypoints of other types appear only together with the routes.
    drawSet(editedPoints, true);
    drawSet(v0, allRoutes);
    drawSet(v1, allRoutes);
}

void MapWindow_t::DrawOverlaysUnderLabels(pal::gui::Dc_t& target)
{
    const geo::Box_t box = GetProjector().GetVisibleBox();
    // Avoidances come first so that tracks and routes cover them, and are left out altogether
    // during quick drawing.
    if (!IsQuickDrawing()) DrawAvoidances(target);
    DrawTracksAndRoutes(target, box);
}

void MapWindow_t::DrawOverlaysOverLabels(pal::gui::Dc_t& target)
{
    DrawWaypoints(target, GetProjector().GetVisibleBox());
}

void MapWindow_t::DrawWindowOverlays(pal::gui::Dc_t& target)
{
    // Both markers are optional, and the second also needs its preference switched on. They are
    // painted before the base class's overlays, so those, the cross-hair and the arrow lie above
    // them.
    if (vessel_) vessel_->Draw(target);
    if (pvtVessel_ && NavPreferences_t::Instance().GetShowPvtVessel()) pvtVessel_->Draw(target);
    map::Window_t::DrawWindowOverlays(target);
    if (Registry_t::Instance().showCrossHair.Get()) {
        // The centre is the integer midpoint of the screen rectangle: edges 0 and 801 give 400.
        const map::IntRect_t r = GetProjector().GetScreenRect();
        DrawCrosshair(target, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    if (IsTrackUp() && directionArrow_) directionArrow_->Draw(target);
    if (ShowSearchCircle()) {
        // The circle may be unset even while its display is switched on; then nothing is drawn.
        const glo::Optional_t<SearchCircle_t> circle = MapMatcherSearchCircle();
        if (circle.IsSet())
            udb::DrawGeoCircle(target, circle.Get().centre, circle.Get().radius * kMapWindowOverlayMetresPerUnit,
                               GetProjector());
    }
}

} // namespace app
