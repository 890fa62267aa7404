// APP_DirectionRows.cpp - the rows of the driving directions and of the active route page.

#include "app/guide/APP_DirectionRows.h"

#include "geo/GEO_Settings.h"
#include "glo/GLO_Exception.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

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
// table, finds its points' records through an open hash of the names as they are spelt (one
// pass over the table), and looks up in the table itself only a name spelt otherwise than in
// the table.
class PointRecords_t {
public:
    PointRecords_t(const udb::Route_t& route, const udb::WaypointTable_t& waypoints) : waypoints_(waypoints)
    {
        if (route.points.size() < kHashedRoute || waypoints.size() / route.points.size() > kTablePerPoint) return;
        std::size_t slots = 16;
        while (slots < 2 * waypoints.size()) slots *= 2;
        slots_.resize(slots);
        mask_ = slots - 1;
        for (const auto& [key, record] : waypoints) {
            const std::string& name = key.name.GetText();
            const std::size_t hash = Hash(name);
            std::size_t i = hash & mask_;
            while (slots_[i].record != nullptr) i = (i + 1) & mask_;
            slots_[i] = {hash, name, &record};
        }
    }

    // Null when the table holds no record of that name.
    const udb::Waypoint_t* Find(const udb::WaypointId_t& key) const
    {
        if (!slots_.empty()) {
            const std::string_view name = key.name.GetText();
            const std::size_t hash = Hash(name);
            for (std::size_t i = hash & mask_; slots_[i].record != nullptr; i = (i + 1) & mask_)
                if (slots_[i].hash == hash && slots_[i].name == name) return slots_[i].record;
        }
        const auto found = waypoints_.find(key);
        return found == waypoints_.end() ? nullptr : &found->second;
    }

private:
    struct Slot_t {
        std::size_t hash = 0;
        std::string_view name;
        const udb::Waypoint_t* record = nullptr;
    };
    static std::size_t Hash(std::string_view name) { return std::hash<std::string_view>()(name); }
    static constexpr std::size_t kHashedRoute = 64, kTablePerPoint = 8;
    const udb::WaypointTable_t& waypoints_;
    std::vector<Slot_t> slots_;  // a power of two, at most half full
    std::size_t mask_ = 0;
};

// The direction of a leg (none for fewer than two points) and its length. A leg of two points
// is one arc: its length is the direction's (the same arithmetic), not measured again.
struct LegGeometry_t {
    glo::Optional_t<geo::Vector_t> vector;
    double length = 0;
};

LegGeometry_t MeasureLeg(const udb::Path_t& leg)
{
    LegGeometry_t g;
    if (leg.points.size() < 2) {
        g.length = leg.Distance();
        return g;
    }
    g.vector = leg.GetVector();
    g.length = leg.points.size() == 2 ? g.vector.Get().GetDistance() : leg.Distance();
    return g;
}

// What a route point brings on its own: its record and its leg.
struct PointFacts_t {
    const udb::Waypoint_t* record = nullptr;
    LegGeometry_t leg;
};

// Runs work(begin, end) over slices of [0, count), at most workers at a time on threads of their
// own (the first slice on the calling thread). The first exception of a slice is thrown here,
// once every slice has ended; a thread that cannot start leaves its slice to the calling thread.
void ForSlices(std::size_t count, unsigned workers, const std::function<void(std::size_t, std::size_t)>& work)
{
    workers = static_cast<unsigned>(std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1)));
    const std::size_t per = (count + workers - 1) / std::max(workers, 1u);
    std::vector<std::exception_ptr> errors(workers);
    const auto run = [&](unsigned slice) {
        try {
            work(slice * per, std::min(count, (slice + 1) * per));
        } catch (...) {
            errors[slice] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<unsigned> left;
    for (unsigned slice = 1; slice < workers && slice * per < count; ++slice) {
        try {
            threads.emplace_back(run, slice);
        } catch (const std::system_error&) {
            left.push_back(slice);
        }
    }
    run(0);
    for (const unsigned slice : left) run(slice);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

// Long routes share their rows among a few threads.
unsigned WorkersFor(std::size_t points)
{
    constexpr std::size_t kPointsPerWorker = 2048;
    constexpr unsigned kMostWorkers = 4;
    if (points < 2 * kPointsPerWorker) return 1;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>({kMostWorkers, cores, points / kPointsPerWorker}));
}

// Walks the route points in order; a generated point without a route text gives no row, and its
// leg goes into the next row. build fills the row of a point. The distance and time since the
// previous row start again after every row. The records and legs, and then the rows, are made
// by up to workers threads; the sums in one pass between.
DirectionRows_t WalkRoute(const udb::Route_t& route, const udb::Database_t& database, const char* source, unsigned line,
                          const std::function<void(const PointStep_t&, DirectionRow_t&)>& build, unsigned workers)
{
    const std::size_t count = route.points.size();
    const PointRecords_t records(route, database.GetWaypoints());
    std::vector<PointFacts_t> facts(count);
    ForSlices(count, workers, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            facts[i].record = records.Find(route.points[i].id);
            facts[i].leg = MeasureLeg(route.points[i].leg);
        }
    });
    const glo::Optional_t<geo::Vector_t> noLeg;
    std::vector<PointStep_t> steps;
    steps.reserve(count);
    double total = 0, since = 0, timeSince = 0;
    for (std::size_t i = 0; i < count; ++i) {
        glo::Assert(facts[i].record != nullptr, source, line);
        if (i > 0) {
            since += facts[i - 1].leg.length;
            timeSince += facts[i - 1].record->ete;
        }
        PointStep_t step;
        step.index = i;
        step.generated = route.points[i].id.IsRouteNode();
        step.record = facts[i].record;
        step.fromStart = total;
        step.sinceRow = since;
        step.timeSinceRow = timeSince;
        step.arriving = i > 0 ? &facts[i - 1].leg.vector : &noLeg;
        total += facts[i].leg.length;
        if (step.generated && step.record->roadName.empty()) continue;
        steps.push_back(step);
        since = 0;
        timeSince = 0;
    }
    DirectionRows_t rows(steps.size());
    ForSlices(steps.size(), workers, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            rows[k].key = route.points[steps[k].index].id;
            build(steps[k], rows[k]);
        }
    });
    return rows;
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
    return BuildDirectionRows(route, database, units, WorkersFor(route.points.size()));
}

DirectionRows_t BuildDirectionRows(const udb::Route_t& route, const udb::Database_t& database, const mat::UnitEntry_t& units,
                                   unsigned workers)
{
    return WalkRoute(route, database, "DrivingDirectionsPage", 88, [&](const PointStep_t& step, DirectionRow_t& row) {
        const bool first = step.index == 0;
        auto& columns = row.columns;
        columns.reserve(5);
        columns.emplace_back(1, step.generated ? step.record->roadName : row.key.name.GetText());
        columns.emplace_back(2, units.FormatWithUnit(step.fromStart, true));
        columns.emplace_back(3, first ? std::string() : units.FormatWithUnit(step.sinceRow, true));
        columns.emplace_back(4, first ? std::string() : LegTime(step));
        columns.emplace_back(5, first ? std::string() : HeadingText(step));
    }, workers);
}

DirectionRows_t BuildActiveRouteRows(const udb::Route_t& route, const udb::Database_t& database, const mat::UnitEntry_t& units,
                                     const std::string& viaPrefix, const std::string& destinationPrefix)
{
    return WalkRoute(route, database, "ActiveRouteDialog", 106, [&](const PointStep_t& step, DirectionRow_t& row) {
        std::string text;
        if (step.generated) text = step.record->roadName;
        else text = (step.index + 1 == route.points.size() ? destinationPrefix : viaPrefix) + row.key.name.GetText();
        const bool first = step.index == 0;
        row.columns.reserve(3);
        row.columns.emplace_back(0, std::move(text));
        row.columns.emplace_back(1, first ? std::string() : units.FormatWithUnit(step.sinceRow, true));
        row.columns.emplace_back(2, first ? std::string() : LegTime(step));
    }, WorkersFor(route.points.size()));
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
