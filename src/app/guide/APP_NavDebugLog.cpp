// APP_NavDebugLog.cpp - the navigator's debug log entries.

#include "app/guide/APP_NavDebugLog.h"

#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_DebugServer.h"

namespace app {

// Turns guidance events into text and passes it piece by piece to one debug server. Fixed phrases
// go through Text; the entries with numbers test IsOn themselves, so nothing is converted or
// looked up while logging is off. Phrases without a line end stay open until the next entry, so
// the order of calls shapes the lines.
NavDebugLog_t::NavDebugLog_t(std::string folder) : server_("NavDbg.txt", std::move(folder)) {}

// The log is built on the first call, with the default folder, and then shared by later callers.
NavDebugLog_t& NavDebugLog()
{
    static NavDebugLog_t log;
    return log;
}

bool NavDebugLog_t::IsOn() { return win::DebugLoggingOn.load(); }

void NavDebugLog_t::Text(const std::string& text)
{
    if (IsOn()) server_.Write(text);
}

void NavDebugLog_t::GotFix() { Text("Got a fix: starting timer\n"); }
void NavDebugLog_t::OffRoute() { Text("Off route: starting timer\n"); }
void NavDebugLog_t::NextManeuver() { Text("Next maneuver: "); }
void NavDebugLog_t::Destination() { Text("Destination: "); }
void NavDebugLog_t::Arriving() { Text("Arriving: "); }
void NavDebugLog_t::Approaching() { Text("Approaching: "); }
void NavDebugLog_t::Request() { Text("Request: "); }

void NavDebugLog_t::RecalcTimer(std::int32_t state)
{
    if (!IsOn()) return;
    server_.Write("Recalc Timer: state is ").Write(static_cast<std::int64_t>(state)).Write("\n");
}

void NavDebugLog_t::AnnounceManeuver(std::int32_t kind, double metres)
{
    if (!IsOn()) return;
    server_.Write("Announcing maneuver ").Write(static_cast<std::int64_t>(kind)).Write(" in ").Write(metres).Write("m\n");
}

void NavDebugLog_t::Approach(double far, double near, double destination, double stretch, double averageMph)
{
    if (!IsOn()) return;
    server_.Write("Approaching = ").Write(far).Write(" Arrival = ").Write(near).Write(" Dest dist = ").Write(destination);
    server_.Write(" link dist = ").Write(stretch).Write(" Ave speed = ").Write(averageMph).Write("\n");
}

void NavDebugLog_t::RouteListing(const udb::Route_t& route, const udb::Database_t& database)
{
    if (!IsOn()) return;
    // front() on an empty vector is undefined, so a route without points reports 0 positions.
    const std::size_t firstLeg = route.points.empty() ? 0 : route.points.front().leg.points.size();
    server_.Write("There are ").Write(static_cast<std::int64_t>(route.points.size())).Write(" wpts in route. There are ");
    server_.Write(static_cast<std::int64_t>(firstLeg)).Write(" positions in first leg\n");
    const auto& waypoints = database.GetWaypoints();
    std::int64_t number = 0;
    for (const udb::RouteWaypoint_t& point : route.points) {
        const auto found = waypoints.find(point.id);
        // The check must come before found is dereferenced below.
        glo::Assert(found != waypoints.end(), __FILE__, __LINE__);
        const udb::Waypoint_t& record = found->second;
        const double length = point.leg.Distance();
        // A leg time of 0 gives an infinite (or undefined) speed: IEEE arithmetic prints "inf".
        const double mph = length * 3600.0 / 1609.0 / record.ete;
        server_.Write(++number).Write(") Waypoint ").Write(point.id.name.GetText()).Write("\t");
        server_.Write(static_cast<std::int64_t>(point.leg.points.size())).Write("\t").Write(length).Write("m\t");
        server_.Write(record.ete).Write("s\t").Write(mph).Write("mph");
        // Only the low five bits of the manoeuvre are printed, so 0x25 appears as 5; an unset
        // manoeuvre prints 0.
        if (point.id.IsRouteNode())
            server_.Write("\t").Write(static_cast<std::int64_t>(record.maneuver.IsSet() ? record.maneuver.Get() & 0x1F : 0))
                .Write("\t").Write(record.roadName);
        server_.Write("\n");
        // A link needs two positions; a shorter leg has no first link to measure.
        if (point.leg.points.size() >= 2) {
            const geo::Vector_t first(geo::PositionPair_t(point.leg.points[0], point.leg.points[1]));
            server_.Write("   First link is ").Write(first.GetDistance()).Write("m with ").Write(first.GetBearing()).Write(" bearing\n");
        }
    }
}

} // namespace app
