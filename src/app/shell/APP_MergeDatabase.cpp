// APP_MergeDatabase.cpp - merging user data with renamed waypoints.

#include "APP_MergeDatabase.h"

#include "app/shell/APP_Text.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Track.h"

#include <map>

namespace app {

namespace {

bool SameTrackPoints(const udb::Track_t& a, const udb::Track_t& b)
{
    if (a.name != b.name || a.PointCount() != b.PointCount()) return false;
    auto p = a.BeginPoints(), q = b.BeginPoints();
    for (; !(p == a.EndPoints()) && !(q == b.EndPoints()); ++p, ++q)
        if (!(*p == *q)) return false;
    return true;
}

} // namespace

udb::WaypointIdConversions_t MergeDatabase(const udb::Database_t& source, udb::Database_t& database, MergeSummary_t* summary)
{
    MergeSummary_t counts;
    udb::WaypointIdConversions_t renamed;
    std::map<udb::WaypointId_t, udb::WaypointId_t, udb::LessAllFields_t> keyOf;
    for (const auto& [key, record] : source.GetWaypoints()) {
        const auto existing = database.GetWaypoints().find(key);
        if (existing == database.GetWaypoints().end()) {
            keyOf[key] = database.InsertWaypoint(key, record)->first;
        } else if (existing->second == record && udb::IdenticalKeys(existing->first, key)) {
            keyOf[key] = existing->first;
            ++counts.waypointsThere;
            continue;
        } else {
            udb::WaypointId_t fresh = key;
            udb::MakeWaypointNameUnique(database, fresh);
            keyOf[key] = database.InsertWaypoint(fresh, record)->first;
            renamed[key] = keyOf[key];
        }
        ++counts.waypointsAdded;
        counts.added.Extend(geo::Box_t(record.position, record.position));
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
            if (same) {
                ++counts.routesThere;
                continue;
            }
            database.MakeRouteKeyUnique(newKey);
        }
        counts.added.Extend(database.InsertRoute(newKey, copy)->second.box);
        ++counts.routesAdded;
    }
    for (const auto& [key, track] : source.GetTracks()) {
        udb::TrackId_t newKey = key;
        const auto existing = database.GetTracks().find(newKey);
        if (existing != database.GetTracks().end()) {
            if (SameTrackPoints(existing->second, track)) {
                ++counts.tracksThere;
                continue;
            }
            database.MakeTrackKeyUnique(newKey);
        }
        database.InsertTrack(newKey, track);
        counts.added.Extend(track.GetSummary().box);
        ++counts.tracksAdded;
    }
    database.InsertMaps(source);
    if (summary) *summary = counts;
    return renamed;
}

std::string DescribeImport(const std::string& fileName, const MergeSummary_t& summary)
{
    const auto counts = [](std::size_t waypoints, std::size_t routes, std::size_t tracks) {
        std::string text;
        const std::pair<std::size_t, std::uint32_t> parts[] = {{waypoints, 62004}, {routes, 62006}, {tracks, 62008}};
        for (const auto& [n, one] : parts) {
            if (n == 0) continue;
            if (!text.empty()) text += Text(62010);
            text += n == 1 ? Text(one) : Text(one + 1, {std::to_string(n)});
        }
        return text;
    };
    if (summary.Added() == 0 && summary.There() != 0) return Text(62002, {fileName});
    std::string text = Text(62001, {fileName, summary.Added() == 0 ? std::string("0") : counts(summary.waypointsAdded, summary.routesAdded, summary.tracksAdded)});
    if (summary.There() != 0) text += "\n" + Text(62003, {counts(summary.waypointsThere, summary.routesThere, summary.tracksThere)});
    return text;
}

} // namespace app
