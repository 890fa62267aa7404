// APP_DirectionRows.cpp - the rows of the driving directions and of the active route page.

#include "app/guide/APP_DirectionRows.h"

#include "geo/GEO_Settings.h"
#include "glo/GLO_Exception.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string_view>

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

// The records of a route's points. The waypoint table orders its names by the collation of the
// locale, which costs a good deal for every comparison: a long route, about as long as the
// table, finds its points' records through a hash of the names as they are spelt (one pass over
// the table), and looks up in the table itself only a name spelt otherwise than in the table.
class PointRecords_t {
public:
    PointRecords_t(const udb::Route_t& route, const udb::WaypointTable_t& waypoints) : waypoints_(waypoints)
    {
        if (route.points.size() < kHashedRoute || waypoints.size() / route.points.size() > kTablePerPoint) return;
        byHash_.reserve(waypoints.size());
        for (const auto& [key, record] : waypoints) byHash_.push_back({Hash(key.name.GetText()), key.name.GetText(), &record});
        std::sort(byHash_.begin(), byHash_.end(), [](const Entry_t& a, const Entry_t& b) { return a.hash < b.hash; });
    }

    // Null when the table holds no record of that name.
    const udb::Waypoint_t* Find(const udb::WaypointId_t& key) const
    {
        if (!byHash_.empty()) {
            const std::string_view name = key.name.GetText();
            const std::size_t hash = Hash(name);
            auto it = std::lower_bound(byHash_.begin(), byHash_.end(), hash, [](const Entry_t& e, std::size_t h) { return e.hash < h; });
            for (; it != byHash_.end() && it->hash == hash; ++it)
                if (it->name == name) return it->record;
        }
        const auto found = waypoints_.find(key);
        return found == waypoints_.end() ? nullptr : &found->second;
    }

private:
    struct Entry_t {
        std::size_t hash;
        std::string_view name;
        const udb::Waypoint_t* record;
    };
    static std::size_t Hash(std::string_view name) { return std::hash<std::string_view>()(name); }
    static constexpr std::size_t kHashedRoute = 64, kTablePerPoint = 8;
    const udb::WaypointTable_t& waypoints_;
    std::vector<Entry_t> byHash_;  // by the hash of the name
};

// Walks the route points in order; build returns the row of a point or false for none. The
// distance and time since the previous row start again after every row.
void WalkRoute(const udb::Route_t& route, const udb::Database_t& database, const char* source, unsigned line,
               const std::function<bool(const PointStep_t&, DirectionRow_t&)>& build, DirectionRows_t& rows)
{
    double total = 0, since = 0, timeSince = 0, previousLength = 0, previousTime = 0;
    glo::Optional_t<geo::Vector_t> previousVector;
    const PointRecords_t records(route, database.GetWaypoints());
    rows.reserve(rows.size() + route.points.size());
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const udb::RouteWaypoint_t& point = route.points[i];
        const udb::Waypoint_t* record = records.Find(point.id);
        glo::Assert(record != nullptr, source, line);
        if (i > 0) {
            since += previousLength;
            timeSince += previousTime;
        }
        PointStep_t step;
        step.index = i;
        step.generated = point.id.IsRouteNode();
        step.record = record;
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
        previousTime = record->ete;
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

DirectionColumns_t::const_iterator DirectionColumns_t::find(std::int32_t column) const
{
    return std::find_if(begin(), end(), [column](const value_type& cell) { return cell.first == column; });
}

const std::string& DirectionColumns_t::at(std::int32_t column) const
{
    const const_iterator found = find(column);
    if (found == end()) throw std::out_of_range("no column " + std::to_string(column));
    return found->second;
}

DirectionRows_t BuildDirectionRows(const udb::Route_t& route, const udb::Database_t& database, const mat::UnitEntry_t& units)
{
    DirectionRows_t rows;
    WalkRoute(route, database, "DrivingDirectionsPage", 88, [&](const PointStep_t& step, DirectionRow_t& row) {
        std::string text = step.generated ? step.record->roadName : row.key.name.GetText();
        // A generated point without a text has no row: its leg goes into the next one.
        if (text.empty() && step.generated) return false;
        const bool first = step.index == 0;
        auto& columns = row.columns;
        columns.reserve(5);
        columns.emplace_back(1, std::move(text));
        columns.emplace_back(2, units.FormatWithUnit(step.fromStart, true));
        columns.emplace_back(3, first ? std::string() : units.FormatWithUnit(step.sinceRow, true));
        columns.emplace_back(4, first ? std::string() : LegTime(step));
        columns.emplace_back(5, first ? std::string() : HeadingText(step));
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
        if (text.empty() && step.generated) return false;
        const bool first = step.index == 0;
        row.columns.reserve(3);
        row.columns.emplace_back(0, std::move(text));
        row.columns.emplace_back(1, first ? std::string() : units.FormatWithUnit(step.sinceRow, true));
        row.columns.emplace_back(2, first ? std::string() : LegTime(step));
        return true;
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
