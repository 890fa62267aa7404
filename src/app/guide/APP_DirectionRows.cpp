// APP_DirectionRows.cpp - the rows of the driving directions and of the active route page.

#include "app/guide/APP_DirectionRows.h"

#include "geo/GEO_Settings.h"
#include "glo/GLO_Exception.h"

#include <functional>

namespace app {

namespace {

// What the walk over the route points hands to a row builder for one point.
struct PointStep_t {
    std::size_t index = 0;
    bool generated = false;
    const udb::Waypoint_t* record = nullptr;
    double fromStart = 0;       // metres driven before the point
    double sinceRow = 0;        // metres since the previous row
    double timeSinceRow = 0;    // seconds since the previous row
    const glo::Optional_t<geo::Vector_t>* arriving = nullptr;  // the previous leg's vector
};

// Walks the route points in order; build returns the row of a point or false for none. The
// distance and time since the previous row start again after every row.
void WalkRoute(const udb::Route_t& route, const udb::Database_t& database, const char* source, unsigned line,
               const std::function<bool(const PointStep_t&, DirectionRow_t&)>& build, DirectionRows_t& rows)
{
    double total = 0, since = 0, timeSince = 0, previousLength = 0, previousTime = 0;
    glo::Optional_t<geo::Vector_t> previousVector;
    const auto& waypoints = database.GetWaypoints();
    rows.reserve(rows.size() + route.points.size());
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const udb::RouteWaypoint_t& point = route.points[i];
        const auto found = waypoints.find(point.id);
        glo::Assert(found != waypoints.end(), source, line);
        if (i > 0) {
            since += previousLength;
            timeSince += previousTime;
        }
        PointStep_t step;
        step.index = i;
        step.generated = point.id.IsRouteNode();
        step.record = &found->second;
        step.fromStart = total;
        step.sinceRow = since;
        step.timeSinceRow = timeSince;
        step.arriving = &previousVector;
        DirectionRow_t row;
        row.key = point.id;
        const bool shown = build(step, row);
        // A leg of fewer than two points has no direction.
        previousVector = point.leg.points.size() >= 2 ? point.leg.GetVector() : glo::Optional_t<geo::Vector_t>();
        previousLength = point.leg.Distance();
        total += previousLength;
        previousTime = found->second.ete;
        if (shown) {
            rows.push_back(std::move(row));
            since = 0;
            timeSince = 0;
        }
    }
}

std::string LegTime(const PointStep_t& step)
{
    return step.generated || step.timeSinceRow > 0 ? glo::TimeSpan_t(step.timeSinceRow).ToString() : std::string();
}

// The heading of the arriving leg; a leg of fewer than two points: bearing 0 at the point.
std::string HeadingText(const PointStep_t& step)
{
    return geo::FormatHeading(step.arriving->IsSet() ? step.arriving->Get() : geo::Vector_t(step.record->position, 0.0, 0.0));
}

} // namespace

DirectionRows_t BuildDirectionRows(const udb::Route_t& route, const udb::Database_t& database, const mat::UnitEntry_t& units)
{
    DirectionRows_t rows;
    WalkRoute(route, database, "DrivingDirectionsPage", 88, [&](const PointStep_t& step, DirectionRow_t& row) {
        std::string text = step.generated ? step.record->roadName : row.key.name.GetText();
        // A generated point without a text has no row: its leg goes into the next one.
        if (text.empty() && step.generated) return false;
        const bool first = step.index == 0;
        auto& columns = row.columns;
        columns.emplace_hint(columns.end(), 1, std::move(text));
        columns.emplace_hint(columns.end(), 2, units.FormatWithUnit(step.fromStart, true));
        columns.emplace_hint(columns.end(), 3, first ? std::string() : units.FormatWithUnit(step.sinceRow, true));
        columns.emplace_hint(columns.end(), 4, first ? std::string() : LegTime(step));
        columns.emplace_hint(columns.end(), 5, first ? std::string() : HeadingText(step));
        return true;
    }, rows);
    return rows;
}

DirectionRows_t BuildActiveRouteRows(const udb::Route_t& route, const udb::Database_t& database, const mat::UnitEntry_t& units,
                                     const std::string& viaPrefix, const std::string& destinationPrefix)
{
    DirectionRows_t rows;
    WalkRoute(route, database, "ActiveRouteDialog", 106, [&](const PointStep_t& step, DirectionRow_t& row) {
        std::string text;
        if (step.generated) text = step.record->roadName;
        else text = (step.index + 1 == route.points.size() ? destinationPrefix : viaPrefix) + row.key.name.GetText();
        row.columns = {{0, text}, {1, {}}, {2, {}}};
        if (step.index > 0) {
            row.columns[1] = units.FormatWithUnit(step.sinceRow, true);
            row.columns[2] = LegTime(step);
        }
        return !text.empty() || !step.generated;
    }, rows);
    return rows;
}

RouteTotals_t RouteTotals(const udb::Route_t& route, const udb::Database_t& database, const mat::UnitEntry_t& units)
{
    RouteTotals_t totals;
    totals.distance = units.FormatWithUnit(route.GetLength(), true);
    const glo::Optional_t<glo::TimeSpan_t> duration = route.Duration(database);
    if (duration.IsSet()) totals.duration = duration.Get().ToString();
    return totals;
}

std::string DirectionRowsText(const DirectionRows_t& rows, const std::vector<std::size_t>& selected)
{
    std::string text;
    for (const std::size_t i : selected) {
        if (i >= rows.size()) continue;
        text += std::to_string(i + 1) + ".";
        for (const auto& [column, cell] : rows[i].columns) {
            static_cast<void>(column);
            text += '\t';
            text += cell;
        }
        text += "\r\n";
    }
    return text;
}

} // namespace app
