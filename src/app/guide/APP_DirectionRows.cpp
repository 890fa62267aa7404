// APP_DirectionRows.cpp - the rows of the driving directions and of the active route page.

#include "app/guide/APP_DirectionRows.h"

#include "geo/GEO_Settings.h"
#include "glo/GLO_Exception.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>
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
    const std::optional<geo::Vector_t>* arriving = nullptr;  // the previous leg's direction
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

// What a route point brings on its own: its record, its leg's length and direction (none for
// fewer than two points: kept in place, not on the heap, as thousands of them are made). A leg
// of two points is one arc: its length is the direction's (the same arithmetic), not measured
// again.
struct PointFacts_t {
    const udb::Waypoint_t* record = nullptr;
    bool generated = false;
    double length = 0;
    std::optional<geo::Vector_t> vector;
};

void MeasureLeg(const udb::Path_t& leg, PointFacts_t& facts)
{
    if (leg.points.size() < 2) {
        facts.length = leg.Distance();
        return;
    }
    // What udb::Path_t::GetVector gives, without its optional's allocation.
    facts.vector.emplace(geo::PositionPair_t(leg.points.front(), leg.points.back()));
    facts.length = leg.points.size() == 2 ? facts.vector->GetDistance() : leg.Distance();
}

// Runs work(slice, begin, end) over slices of [0, count), at most workers at a time on threads
// of their own (the first slice on the calling thread); returns the number of slices. The first
// exception of a slice is thrown here, once every slice has ended; a thread that cannot start
// leaves its slice to the calling thread.
unsigned ForSlices(std::size_t count, unsigned workers, const std::function<void(unsigned, std::size_t, std::size_t)>& work)
{
    workers = static_cast<unsigned>(std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1)));
    const std::size_t per = (count + workers - 1) / std::max(workers, 1u);
    const unsigned slices = per == 0 ? 1 : static_cast<unsigned>((count + per - 1) / per);
    std::vector<std::exception_ptr> errors(slices);
    const auto run = [&](unsigned slice) {
        try {
            work(slice, std::min(count, slice * per), std::min(count, (slice + 1) * per));
        } catch (...) {
            errors[slice] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<unsigned> left;
    for (unsigned slice = 1; slice < slices; ++slice) {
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
    return slices;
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

// The running sums of the walk: each point that gives a row, with the distances and time since
// the previous row (which start again after every row) and from the start.
std::vector<PointStep_t> RowSteps(const std::vector<PointFacts_t>& facts, const char* source, unsigned line)
{
    static const std::optional<geo::Vector_t> noLeg;
    std::vector<PointStep_t> steps;
    steps.reserve(facts.size());
    double total = 0, since = 0, timeSince = 0;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        glo::Assert(facts[i].record != nullptr, source, line);
        if (i > 0) {
            since += facts[i - 1].length;
            timeSince += facts[i - 1].record->ete;
        }
        PointStep_t step;
        step.index = i;
        step.generated = facts[i].generated;
        step.record = facts[i].record;
        step.fromStart = total;
        step.sinceRow = since;
        step.timeSinceRow = timeSince;
        step.arriving = i > 0 ? &facts[i - 1].vector : &noLeg;
        total += facts[i].length;
        if (step.generated && step.record->roadName.empty()) continue;
        steps.push_back(step);
        since = 0;
        timeSince = 0;
    }
    return steps;
}

// Walks the route points in order; a generated point without a route text gives no row, and its
// leg goes into the next row. build(step, columns) fills the columns of a point's row. The
// records and legs, and then the rows, are made by up to workers threads (each slice of rows in
// a vector of its own, moved together at the end: no row is made empty and then assigned); the
// sums in one pass between.
template <typename Build>
DirectionRows_t WalkRoute(const udb::Route_t& route, const udb::Database_t& database, const char* source, unsigned line,
                          const Build& build, unsigned workers)
{
    const std::size_t count = route.points.size();
    const PointRecords_t records(route, database.GetWaypoints());
    std::vector<PointFacts_t> facts(count);
    ForSlices(count, workers, [&](unsigned, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            facts[i].record = records.Find(route.points[i].id);
            facts[i].generated = route.points[i].id.IsRouteNode();
            MeasureLeg(route.points[i].leg, facts[i]);
        }
    });
    const std::vector<PointStep_t> steps = RowSteps(facts, source, line);
    std::vector<DirectionRows_t> parts(std::max(1u, std::min<unsigned>(workers, static_cast<unsigned>(std::max<std::size_t>(steps.size(), 1)))));
    const unsigned slices = ForSlices(steps.size(), workers, [&](unsigned slice, std::size_t begin, std::size_t end) {
        DirectionRows_t& part = parts[slice];
        part.reserve(end - begin);
        for (std::size_t k = begin; k < end; ++k) {
            part.emplace_back(route.points[steps[k].index].id);
            build(steps[k], part.back().columns);
        }
    });
    if (slices == 1) return std::move(parts.front());
    DirectionRows_t rows;
    rows.reserve(steps.size());
    for (DirectionRows_t& part : parts) std::move(part.begin(), part.end(), std::back_inserter(rows));
    return rows;
}

std::string LegTime(const PointStep_t& step)
{
    return step.generated || step.timeSinceRow > 0 ? glo::TimeSpan_t(step.timeSinceRow).ToString() : std::string();
}

// The heading of the arriving leg; a leg of fewer than two points: bearing 0 at the point.
std::string HeadingText(const PointStep_t& step)
{
    return geo::FormatHeading(step.arriving->has_value() ? **step.arriving : geo::Vector_t(step.record->position, 0.0, 0.0));
}

} // namespace

DirectionColumns_t::DirectionColumns_t(std::initializer_list<value_type> cells)
{
    for (const value_type& cell : cells) emplace_back(cell.first, cell.second);
}

DirectionColumns_t::value_type& DirectionColumns_t::emplace_back(std::int32_t column, std::string text)
{
    if (count_ == kMost) throw std::length_error("a row has at most five columns");
    value_type& cell = cells_[count_++];
    cell.first = column;
    cell.second = std::move(text);
    return cell;
}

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
    return WalkRoute(route, database, "DrivingDirectionsPage", 88, [&](const PointStep_t& step, DirectionColumns_t& columns) {
        const bool first = step.index == 0;
        columns.emplace_back(1, step.generated ? step.record->roadName : route.points[step.index].id.name.GetText());
        columns.emplace_back(2, units.FormatWithUnit(step.fromStart, true));
        columns.emplace_back(3, first ? std::string() : units.FormatWithUnit(step.sinceRow, true));
        columns.emplace_back(4, first ? std::string() : LegTime(step));
        columns.emplace_back(5, first ? std::string() : HeadingText(step));
    }, workers);
}

DirectionRows_t BuildActiveRouteRows(const udb::Route_t& route, const udb::Database_t& database, const mat::UnitEntry_t& units,
                                     const std::string& viaPrefix, const std::string& destinationPrefix)
{
    return WalkRoute(route, database, "ActiveRouteDialog", 106, [&](const PointStep_t& step, DirectionColumns_t& columns) {
        std::string text;
        if (step.generated) text = step.record->roadName;
        else text = (step.index + 1 == route.points.size() ? destinationPrefix : viaPrefix) + route.points[step.index].id.name.GetText();
        const bool first = step.index == 0;
        columns.emplace_back(0, std::move(text));
        columns.emplace_back(1, first ? std::string() : units.FormatWithUnit(step.sinceRow, true));
        columns.emplace_back(2, first ? std::string() : LegTime(step));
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
