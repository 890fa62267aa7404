// APP_NavDebugLog.cpp - the route listing of the navigator's debug log.

#include "app/nav/APP_NavDebugLog.h"

#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_DebugServer.h"

namespace app {

// Walks the route once and writes one block of text per point, joining each point to its database
// record by waypoint id. The record supplies time, manoeuvre and road name, while length and
// position count come from the route's own leg.
void WriteNavRouteListing(DebugServer_t& log, const udb::Route_t& route, const udb::Database_t& database)
{
    if (!win::DebugLoggingOn.load()) return;
    // Calling front() on an empty vector is undefined, so a route without points reports 0
    // positions.
    const std::size_t firstLeg = route.points.empty() ? 0 : route.points.front().leg.points.size();
    log.Write("There are ").Write(static_cast<std::int64_t>(route.points.size())).Write(" wpts in route. There are ");
    log.Write(static_cast<std::int64_t>(firstLeg)).Write(" positions in first leg\n");
    const auto& waypoints = database.GetWaypoints();
    std::int64_t number = 0;
    for (const udb::RouteWaypoint_t& point : route.points) {
        const auto found = waypoints.find(point.id);
        glo::Assert(found != waypoints.end(), __FILE__, __LINE__);
        const udb::Waypoint_t& record = found->second;
        const double length = point.leg.Distance();
        // Metres per second become miles per hour at 1609 m to the mile: 1609 m in 120 s gives 30.
        const double mph = length * 3600.0 / 1609.0 / record.ete;
        log.Write(++number).Write(") Waypoint ").Write(point.id.name.GetText()).Write("\t");
        log.Write(static_cast<std::int64_t>(point.leg.points.size())).Write("\t").Write(length).Write("m\t");
        log.Write(record.ete).Write("s\t").Write(mph).Write("mph");
        // An unset manoeuvre prints as 0; a set one is cut to its low five bits, so byte 0x2E
        // prints 14.
        if (point.id.IsRouteNode())
            log.Write("\t").Write(static_cast<std::int64_t>(record.maneuver.IsSet() ? record.maneuver.Get() & 0x1F : 0))
                .Write("\t").Write(record.roadName);
        log.Write("\n");
        // A link needs two positions; a shorter leg has no points[1] to read.
        if (point.leg.points.size() >= 2) {
            const geo::Vector_t first(geo::PositionPair_t(point.leg.points[0], point.leg.points[1]));
            log.Write("   First link is ").Write(first.GetDistance()).Write("m with ").Write(first.GetBearing()).Write(" bearing\n");
        }
    }
}

} // namespace app
