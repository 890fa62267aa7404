// Merging another database into this one: waypoints that collide get new names, routes follow
// their waypoints' new keys, and what cannot be decided here is handed back as conflicts.

#include "udb/UDB_Database.h"

namespace udb {

namespace {

// Only the names are compared, by collation and in order. Types, legs and boxes may differ, and
// two routes without points count as the same.
bool SameRoute(const Route_t& a, const Route_t& b)
{
    // Equal sizes are checked first because the loop indexes b with a's range.
    if (a.points.size() != b.points.size()) return false;
    for (std::size_t i = 0; i < a.points.size(); ++i)
        if (Name_t::IsDifferent(a.points[i].id.name, b.points[i].id.name)) return false;
    return true;
}

// True when at least one end is not a user waypoint. An empty route gives false, and that test
// must come first because front() and back() need a point.
bool EndIsMapWaypoint(const Route_t& route)
{
    return !route.points.empty() &&
           (route.points.front().id.type != WaypointId_t::kUser || route.points.back().id.type != WaypointId_t::kUser);
}

// Gives an existing waypoint a unique new key (its automatic routes are renamed with it).
void MoveExistingWaypointAside(Database_t& target, const WaypointId_t& existing)
{
    WaypointId_t fresh = existing;
    MakeWaypointNameUnique(target, fresh);
    target.ChangeWaypointKeyIfDifferent(existing, fresh);
}

} // namespace

// Reports user waypoints whose records differ and leaves them unmerged. A key of another type that
// is absent here is skipped, because MergeRouteWaypoints brings it in when a route needs it.
WaypointIdSet_t Database_t::MergeWaypoints(const Database_t& source, WaypointRemap_t& remap)
{
    WaypointIdSet_t conflicts;
    for (const auto& entry : source.waypoints_) {
        const WaypointId_t& key = entry.first;
        const auto existing = waypoints_.find(key);
        if (existing == waypoints_.end()) {
            if (key.type == WaypointId_t::kUser) InsertWaypoint(key, entry.second);
            continue;
        }
        if (existing->second == entry.second) continue;
        if (key.type != WaypointId_t::kUser) {
            // The unset value is a mark, not a new key: RouteUsesRemappedWaypoint finds the name,
            // while MergeRouteWaypoints sees IsSet() false and settles the waypoint itself.
            remap.emplace(key, glo::Optional_t<WaypointId_t>());
        } else if (existing->first.type == WaypointId_t::kUser) {
            conflicts.insert(existing->first);
        } else {
            // The key is passed as a copy, because existing->first lives in the entry whose key is
            // about to change.
            MoveExistingWaypointAside(*this, WaypointId_t(existing->first));
            InsertWaypoint(key, entry.second);
        }
    }
    return conflicts;
}

// Brings in the waypoints the route needs and points it at their final keys. The route is the
// caller's copy, so source stays as it was.
void Database_t::MergeRouteWaypoints(const Database_t& source, Route_t& route, WaypointRemap_t& remap, bool rename)
{
    for (RouteWaypoint_t& point : route.points) {
        const auto mapped = remap.find(point.id);
        // A set mapping comes from an earlier point or route, so repeated uses of a waypoint end
        // at the same key instead of making another copy.
        if (mapped != remap.end() && mapped->second.IsSet()) {
            point.id = mapped->second.Get();
            continue;
        }
        const auto own = source.waypoints_.find(point.id);
        glo::Assert(own != source.waypoints_.end(), "UDB_Database", __LINE__);
        const WaypointId_t key = own->first;
        const auto existing = waypoints_.find(key);
        if (existing == waypoints_.end()) {
            InsertWaypoint(key, own->second);
            continue;
        }
        if (existing->second == own->second) continue;
        const bool incomingUser = key.type == WaypointId_t::kUser;
        const bool existingUser = existing->first.type == WaypointId_t::kUser;
        // Between two user waypoints the existing record stays, and the route is turned to it.
        if (incomingUser && existingUser) {
            point.id = existing->first;
            remap[key] = existing->first;
        } else if (!incomingUser && (existingUser || rename)) {
            WaypointId_t copy = key;
            // The incoming waypoint takes the new name here. Storing the copy in remap also
            // replaces an unset mark left by MergeWaypoints.
            MakeWaypointNameUnique(*this, copy);
            InsertWaypoint(copy, own->second);
            point.id = copy;
            remap[key] = copy;
        } else {
            // Here the incoming waypoint keeps its key: it is a user waypoint meeting another
            // type, or neither is a user's and rename is false.
            MoveExistingWaypointAside(*this, WaypointId_t(existing->first));
            InsertWaypoint(key, own->second);
        }
    }
}

RouteIdSet_t Database_t::MergeRoutes(const Database_t& source, WaypointRemap_t& remap)
{
    RouteIdSet_t conflicts;
    for (const auto& entry : source.routes_) {
        RouteId_t key = entry.first;
        Route_t copy = entry.second;
        const auto existing = routes_.find(key);
        if (existing == routes_.end()) {
            MergeRouteWaypoints(source, copy, remap, key.IsAutomatic());
            InsertRoute(key, copy);
        } else if (SameRoute(existing->second, entry.second) && !RouteUsesRemappedWaypoint(remap, entry.second)) {
            // Copied before the change for the same reason as a waypoint's key. The route stays,
            // but takes the source's form of the key.
            const RouteId_t existingKey = existing->first;
            ChangeRouteKey(existingKey, key);
        } else if (key.IsAutomatic() && EndIsMapWaypoint(entry.second)) {
            MergeRouteWaypoints(source, copy, remap, true);
            // The new key is made from the copy, so its waypoints must have been renamed first.
            key = NewRouteId(copy);
            InsertRoute(key, copy);
        } else if (existing->first.IsAutomatic() && EndIsMapWaypoint(existing->second)) {
            // With rename false, map waypoints in the way move aside and this database's automatic
            // routes are renamed with them, before the incoming route goes in under its own key.
            MergeRouteWaypoints(source, copy, remap, false);
            InsertRoute(key, copy);
        } else {
            // Nothing of a conflicting route is merged, not even its waypoints.
            conflicts.insert(key);
        }
    }
    return conflicts;
}

// A track equal to the stored one is passed over; one with the same key but other contents is
// reported and the stored one stays.
TrackIdSet_t Database_t::MergeTracks(const Database_t& source)
{
    TrackIdSet_t conflicts;
    for (const auto& entry : source.tracks_) {
        const auto existing = tracks_.find(entry.first);
        if (existing == tracks_.end())
            InsertTrack(entry.first, entry.second);
        else if (!SameTrack(existing->second, entry.second))
            conflicts.insert(entry.first);
    }
    return conflicts;
}

void Database_t::InsertMaps(const Database_t& source)
{
    for (const Map_t& map : source.maps_)
        if (maps_.count(map) == 0) InsertMap(map);
}

// Compares names alone, so an entry counts whether or not it has a new key yet.
bool Database_t::RouteUsesRemappedWaypoint(const WaypointRemap_t& remap, const Route_t& route)
{
    for (const RouteWaypoint_t& p : route.points)
        for (const auto& entry : remap)
            if (Name_t::IsEquivalent(p.id.name, entry.first.name)) return true;
    return false;
}

} // namespace udb
