// APP_DirectionRows.cpp - the rows of the driving directions and of the active route page.

#include "app/guide/APP_DirectionRows.h"

#include "geo/GEO_Settings.h"
#include "glo/GLO_Exception.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_Thread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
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
        for (const auto& entry : waypoints) {
            const std::size_t hash = Hash(entry.first.name.GetText());
            std::size_t i = hash & mask_;
            while (slots_[i].entry != nullptr) i = (i + 1) & mask_;
            slots_[i] = {&entry, static_cast<std::uint32_t>(hash)};
        }
    }

    // Null when the table holds no record of that name.
    const udb::Waypoint_t* Find(const udb::WaypointId_t& key) const
    {
        if (!slots_.empty()) {
            const std::string& name = key.name.GetText();
            const std::size_t hash = Hash(name);
            for (std::size_t i = hash & mask_; slots_[i].entry != nullptr; i = (i + 1) & mask_)
                if (slots_[i].hash == static_cast<std::uint32_t>(hash) && slots_[i].entry->first.name.GetText() == name) return &slots_[i].entry->second;
        }
        const auto found = waypoints_.find(key);
        return found == waypoints_.end() ? nullptr : &found->second;
    }

private:
    // A table entry and the low half of its name's hash: small, so that the slots of a long
    // route stay in the caches.
    struct Slot_t {
        const udb::WaypointTable_t::value_type* entry = nullptr;
        std::uint32_t hash = 0;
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
    // The running sums up to the point (see PointStep_t).
    double fromStart = 0, sinceRow = 0, timeSinceRow = 0;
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

// How [0, count) is cut for workers threads: a few chunks for each thread, taken in turn, so
// that a thread that the machine is slow to give a processor leaves its share to the others
// instead of holding up the end.
struct Chunks_t {
    std::size_t count = 0, per = 0;
    unsigned chunks = 1;
    Chunks_t(std::size_t n, unsigned workers) : count(n)
    {
        constexpr std::size_t kChunksPerWorker = 4;
        workers = static_cast<unsigned>(std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1)));
        const std::size_t wanted = workers == 1 ? 1 : std::min(count, workers * kChunksPerWorker);
        per = (count + wanted - 1) / std::max<std::size_t>(wanted, 1);
        chunks = per == 0 ? 1 : static_cast<unsigned>((count + per - 1) / per);
    }
};

// One run over the chunks, shared by the caller and its threads: a thread that starts after
// every chunk is taken finds none and only lets go of this.
struct ChunkRun_t {
    Chunks_t plan;
    std::function<void(unsigned, std::size_t, std::size_t)> work;
    std::atomic<unsigned> next{0};
    std::mutex mutex;
    std::condition_variable ended;
    unsigned done = 0;
    std::vector<std::exception_ptr> errors;

    ChunkRun_t(const Chunks_t& p, std::function<void(unsigned, std::size_t, std::size_t)> w)
        : plan(p), work(std::move(w)), errors(p.chunks) {}
    void Run()
    {
        for (unsigned c = next.fetch_add(1); c < plan.chunks; c = next.fetch_add(1)) {
            try {
                work(c, std::min(plan.count, c * plan.per), std::min(plan.count, (c + 1) * plan.per));
            } catch (...) {
                errors[c] = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(mutex);
            if (++done == plan.chunks) ended.notify_all();
        }
    }
};

// Runs work(chunk, begin, end) over the chunks of the plan: up to workers - 1 kept threads
// start on them at once (those that wait from earlier work first; a thread that cannot start
// leaves its part to the others) and the calling thread takes the chunks left when it calls
// Finish (the destructor too, without throwing), which returns once every chunk has ended and
// throws the first exception of a chunk.
class ChunkWork_t {
public:
    ChunkWork_t(const Chunks_t& plan, unsigned workers, std::function<void(unsigned, std::size_t, std::size_t)> work)
        : run_(std::make_shared<ChunkRun_t>(plan, std::move(work)))
    {
        for (unsigned t = 1; t < std::min(workers, plan.chunks); ++t) {
            try {
                // The thread holds the run: its last look for a chunk may come after Finish.
                threads_.push_back(std::make_unique<pal::Thread_t>([run = run_] { run->Run(); return 0u; }, false, true));
            } catch (const pal::SystemError_t&) {
                break;
            }
        }
    }
    ChunkWork_t(const ChunkWork_t&) = delete;
    ChunkWork_t& operator=(const ChunkWork_t&) = delete;
    ~ChunkWork_t()
    {
        if (finished_) return;
        try {
            Finish();
        } catch (...) {
            // Thrown by a chunk while another exception leaves the caller.
        }
    }

    void Finish()
    {
        finished_ = true;
        run_->Run();
        std::unique_lock<std::mutex> lock(run_->mutex);
        run_->ended.wait(lock, [this] { return run_->done == run_->plan.chunks; });
        for (const std::exception_ptr& e : run_->errors)
            if (e) std::rethrow_exception(e);
    }

private:
    std::shared_ptr<ChunkRun_t> run_;
    std::vector<std::unique_ptr<pal::Thread_t>> threads_;
    bool finished_ = false;
};

void ForChunks(const Chunks_t& plan, unsigned workers, std::function<void(unsigned, std::size_t, std::size_t)> work)
{
    ChunkWork_t(plan, workers, std::move(work)).Finish();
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

// The running sums of the walk, into each point's facts; returns the points that give a row.
// The distance and time since the previous row start again after every row.
std::vector<std::size_t> RowPoints(std::vector<PointFacts_t>& facts, const char* source, unsigned line)
{
    std::vector<std::size_t> rows;
    rows.reserve(facts.size());
    double total = 0, since = 0, timeSince = 0;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        PointFacts_t& point = facts[i];
        glo::Assert(point.record != nullptr, source, line);
        if (i > 0) {
            since += facts[i - 1].length;
            timeSince += facts[i - 1].record->ete;
        }
        point.fromStart = total;
        point.sinceRow = since;
        point.timeSinceRow = timeSince;
        total += point.length;
        if (point.generated && point.record->roadName.empty()) continue;
        rows.push_back(i);
        since = 0;
        timeSince = 0;
    }
    return rows;
}

// Walks the route points in order; a generated point without a route text gives no row, and its
// leg goes into the next row. build(step, columns) fills the columns of a point's row. The
// legs, the records and then the rows are made by up to workers threads (each chunk of rows in
// a vector of its own, moved together at the end: no row is made empty and then assigned); the
// sums in one pass between.
template <typename Build>
DirectionRows_t WalkRoute(const udb::Route_t& route, const udb::Database_t& database, const char* source, unsigned line,
                          const Build& build, unsigned workers)
{
    const std::size_t count = route.points.size();
    std::vector<PointFacts_t> facts(count);
    const Chunks_t pointChunks(count, workers);
    // The legs are measured while this thread makes the names' hash; then the records are found.
    ChunkWork_t legs(pointChunks, workers, [&](unsigned, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            facts[i].generated = route.points[i].id.IsRouteNode();
            MeasureLeg(route.points[i].leg, facts[i]);
        }
    });
    const PointRecords_t records(route, database.GetWaypoints());
    legs.Finish();
    ForChunks(pointChunks, workers, [&](unsigned, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) facts[i].record = records.Find(route.points[i].id);
    });
    const std::vector<std::size_t> points = RowPoints(facts, source, line);
    const Chunks_t plan(points.size(), workers);
    std::vector<DirectionRows_t> parts(plan.chunks);
    static const std::optional<geo::Vector_t> noLeg;
    ForChunks(plan, workers, [&](unsigned chunk, std::size_t begin, std::size_t end) {
        DirectionRows_t& part = parts[chunk];
        part.reserve(end - begin);
        for (std::size_t k = begin; k < end; ++k) {
            const std::size_t i = points[k];
            const PointFacts_t& point = facts[i];
            const PointStep_t step{i, point.generated, point.record, point.fromStart, point.sinceRow, point.timeSinceRow,
                                   i > 0 ? &facts[i - 1].vector : &noLeg};
            part.emplace_back(route.points[i].id);
            build(step, part.back().columns);
        }
    });
    if (parts.size() == 1) return std::move(parts.front());
    DirectionRows_t rows;
    rows.reserve(points.size());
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
