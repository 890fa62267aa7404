// APP_MergeDatabase.cpp - merging user data with renamed waypoints.

#include "APP_MergeDatabase.h"

#include "udb/UDB_Key.h"

#include <map>

namespace app {

udb::WaypointIdConversions_t MergeDatabase(const udb::Database_t& source, udb::Database_t& database)
{
    udb::WaypointIdConversions_t renamed;
    std::map<udb::WaypointId_t, udb::WaypointId_t, udb::LessAllFields_t> keyOf;
    for (const auto& [key, record] : source.GetWaypoints()) {
        const auto existing = database.GetWaypoints().find(key);
        if (existing == database.GetWaypoints().end()) {
            keyOf[key] = database.InsertWaypoint(key, record)->first;
        } else if (existing->second == record && udb::IdenticalKeys(existing->first, key)) {
            keyOf[key] = existing->first;
        } else {
            udb::WaypointId_t fresh = key;
            udb::MakeWaypointNameUnique(database, fresh);
            keyOf[key] = database.InsertWaypoint(fresh, record)->first;
            renamed[key] = keyOf[key];
        }
    }
    for (const auto& [key, route] : source.GetRoutes()) {
        udb::Route_t copy = route;
        for (udb::RouteWaypoint_t& p : copy.points) {
            const auto mapped = keyOf.find(p.id);
            if (mapped != keyOf.end()) p.id = mapped->second;
        }
        udb::RouteId_t newKey = key;
        const auto existing = database.GetRoutes().find(newKey);
        if (existing != database.GetRoutes().end()) {
            bool same = existing->second.points.size() == copy.points.size();
            for (std::size_t i = 0; same && i < copy.points.size(); ++i)
                same = udb::IdenticalKeys(existing->second.points[i].id, copy.points[i].id);
            if (same) continue;
            database.MakeRouteKeyUnique(newKey);
        }
        database.InsertRoute(newKey, copy);
    }
    for (const auto& [key, track] : source.GetTracks()) {
        udb::TrackId_t newKey = key;
        if (database.GetTracks().count(newKey) != 0) database.MakeTrackKeyUnique(newKey);
        database.InsertTrack(newKey, track);
    }
    database.InsertMaps(source);
    return renamed;
}

} // namespace app
