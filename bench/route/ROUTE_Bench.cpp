// bench_route: route calculations side by side in one run. Liechtenstein (velmor-mapgen from the
// shared OpenStreetMap extract): 1,000 random pairs of road positions, fastest and shortest,
// through the engine, Routino (its database built from the same extract) and Boost's Dijkstra
// over the same network, the last giving the exact optimum; the engine inside one 4 MB work
// buffer ("engine") and as the map product library runs it, through its buffer ladder, which
// gives every leg the largest buffer, 4 MB, first ("engine library"); the whole leg as the
// program gets it, mpl::CalculateRoute over the installed product's maps with the conversion
// into route nodes and their texts ("library (mpl)"); and the placing of the routes' ends on
// their roads alone ("engine ends"). A generated country of about a
// million junctions over 16 maps and one of about four million over 64 ("country4m"): the engine
// against its goals, Boost on a subset of the pairs.
// Boost routes over the tests' route reference: the same speeds, roads closed to cars closed, the
// same turn bans and the engine's rule against turning back. Every goal is printed with its
// figure: each mode's measure over the optimum, pairs without a route refused within 1 ms, a
// settled state against Boost's time per vertex, the speed before, neither mode beaten by the
// other pair by pair, and (Liechtenstein) 2,000 ends off the junctions placed on their road.
// After each mode's rows, where the search's time goes: the engine's routes again, sampled
// from a second thread through the search's probe, part by part of its loop, and its heap
// replayed alone from their trace (ROUTE_BENCH_PROFILE=0 leaves this out).
// ROUTE_BENCH_OVER_DEBUG lists the pairs more than 5 % over the optimum, ROUTE_BENCH_ENDS_DEBUG
// the ends placed more than 2 m off.
// Map data (c) OpenStreetMap contributors, ODbL.

#include "ROUTE_Engine.h"
#include "ROUTE_Library.h"
#include "ROUTE_Peers.h"

#include "MapgenCountry.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "OsmCountry.h"

#include "mapengine/network/MDB_RouteCost.h"
#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/queries/MDB_RouteSearch.h"
#include "support/SUP_EngineTurnRule.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kBenchPairs = 1000;
constexpr std::uint32_t kCountryReferencePairs = 100;  // Boost on a 4-million-step graph is slow
constexpr std::uint32_t kWorkBuffer = 4u << 20;
// The decoded nodes the calculation context keeps across routes (a desktop program's share).
constexpr std::size_t kNodeCache = std::size_t{256} << 20;

// With ROUTE_BENCH_REFERENCE_CACHE naming a file, Boost's optimum of each pair is kept there
// (keyed on the data set's full name, which carries its junction count, the mode and the pair's
// two junctions; the time it took with it) and read back by later runs of the same build's
// products instead of routing again: for quick rounds of a change on the 4 M
// country, whose optimum takes Boost seconds a pair. Boost's times printed are then those of
// the run that routed it.
class ReferenceCache_t {
public:
    ReferenceCache_t() : name_(std::getenv("ROUTE_BENCH_REFERENCE_CACHE") ? std::getenv("ROUTE_BENCH_REFERENCE_CACHE") : "")
    {
        std::FILE* f = name_.empty() ? nullptr : std::fopen(name_.c_str(), "r");
        if (!f) return;
        char key[256];
        int found = 0;
        unsigned long long settled = 0;
        routebench::PeerRoute_t r;
        while (std::fscanf(f, "%255s %d %lf %lf %lf %llu %lf %lf", key, &found, &r.cost, &r.metres, &r.seconds, &settled, &r.ms, &r.cpuMs) == 8) {
            r.found = found != 0;
            r.settled = settled;
            kept_[key] = r;
        }
        std::fclose(f);
    }

    template <class Route_t>
    routebench::PeerRoute_t Route(const std::string& set, bool fastest, std::uint32_t from, std::uint32_t to, Route_t route)
    {
        if (name_.empty()) return route();
        std::string key = set + (fastest ? "/fastest/" : "/shortest/") + std::to_string(from) + "-" + std::to_string(to);
        std::replace(key.begin(), key.end(), ' ', '_');
        if (const auto it = kept_.find(key); it != kept_.end()) return it->second;
        const routebench::PeerRoute_t r = kept_[key] = route();
        if (std::FILE* f = std::fopen(name_.c_str(), "a")) {
            std::fprintf(f, "%s %d %.6f %.6f %.6f %llu %.6f %.6f\n", key.c_str(), r.found ? 1 : 0, r.cost, r.metres, r.seconds,
                         static_cast<unsigned long long>(r.settled), r.ms, r.cpuMs);
            std::fclose(f);
        }
        return r;
    }

private:
    std::string name_;
    std::map<std::string, routebench::PeerRoute_t> kept_;
};

struct Pair_t {
    std::uint32_t from, to;
};

double Degrees(std::int32_t units) { return units * (360.0 / (1 << 24)); }

std::vector<Pair_t> RandomPairs(const support::RoadNetwork_t& net, std::uint32_t n, std::uint32_t seed)
{
    const std::vector<std::uint32_t> candidates = routebench::JunctionsOnRoads(net);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    std::vector<Pair_t> pairs;
    while (pairs.size() < n) {
        const Pair_t p{candidates[pick(random)], candidates[pick(random)]};
        if (p.from != p.to) pairs.push_back(p);
    }
    return pairs;
}

struct Stats_t {
    std::map<int, std::uint32_t> statuses;
    std::map<int, std::uint32_t> levels;  // routes by the highest level a side climbed to
    std::vector<double> evicted;
    std::vector<double> closedShare, openShare;  // of the search's pool, per route
    std::vector<double> ms, cpu, settled, buffer, retries, over;
    std::uint32_t found = 0, tried = 0;
};

double Quantile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5));
    return v[i];
}
double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
double Mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

void PrintRow(const char* name, const Stats_t& s, bool engine)
{
    std::printf("  %-15s %5u/%-5u %9.3f %8.3f %8.3f %7.3f/%-7.3f", name, s.found, s.tried, Quantile(s.ms, 0.5), Quantile(s.ms, 0.95), Max(s.ms),
                Quantile(s.cpu, 0.5), Quantile(s.cpu, 0.95));
    if (!s.settled.empty())
        std::printf(" %9.0f", Quantile(s.settled, 0.5));
    else
        std::printf(" %9s", "-");
    if (engine)
        std::printf(" %7.0f/%-7.0f %5.0f", Quantile(s.buffer, 0.5) / 1024, Max(s.buffer) / 1024, Max(s.retries));
    else
        std::printf(" %15s %5s", "-", "-");
    if (!s.over.empty())
        std::printf(" %+8.2f%% %+8.2f%%\n", Quantile(s.over, 0.5), Quantile(s.over, 0.95));
    else
        std::printf(" %9s %9s\n", "-", "-");
}

void PrintHeader()
{
    std::printf("  %-15s %11s %9s %8s %8s %15s %9s %15s %5s %9s %9s\n", "", "found", "median ms", "p95 ms", "max ms", "cpu ms med/p95", "settled",
                "buffer KB med/max", "retry", "over opt", "p95 over");
}

std::string Verdict(bool ok) { return ok ? "met" : "NOT met"; }

// The cost of a step for Boost: metres, or the engine's travel time of the class and speed code.
// Roads closed to cars (their access bit 0, unless only a carpool lane) are closed to Boost too.
bool ClosedToCars(const support::RnRoad_t& r)
{
    return (r.access & 1) && (r.access & ~2u) != 0x1F5;
}

std::function<double(const support::RnRoad_t&, std::uint32_t)> StepCost(bool fastest)
{
    constexpr double kClosed = std::numeric_limits<double>::infinity();
    if (!fastest) return [](const support::RnRoad_t& r, std::uint32_t m) { return ClosedToCars(r) ? kClosed : double(m); };
    auto ctx = std::make_shared<MDB_route_ctx_type>();
    MDB_rte_cfg_type cfg;
    cfg.fastest = 1;
    MDB_route_cost_setup(ctx.get(), &cfg, 0x80000000u);
    return [ctx](const support::RnRoad_t& r, std::uint32_t m) {
        if (ClosedToCars(r)) return kClosed;
        return double(MDB_link_time(ctx.get(), m, r.roadClass, r.speed, false));
    };
}

struct DataSet_t {
    std::string name;
    mapgen::Extract_t extract;
    mapgen::Summary_t product;
    std::string osm;  // the extract, for Routino; empty for a generated network
    std::uint32_t referencePairs = kBenchPairs;
    std::uint32_t productCode = 0;
};

std::vector<std::string> Images(const mapgen::Summary_t& s)
{
    std::vector<std::string> images;
    for (const mapgen::MapSummary_t& m : s.maps) images.push_back(m.image);
    return images;
}

// Where each junction lies in the product: its map's index and node id (-1 when in none).
struct NodeAt_t {
    int map = -1;
    std::int32_t node = -1;
};
std::vector<NodeAt_t> JunctionNodes(const DataSet_t& d)
{
    std::vector<NodeAt_t> at(d.extract.network.junctions.size());
    for (std::size_t m = 0; m < d.product.plans.size(); ++m) {
        const support::RnMap_t& plan = d.product.plans[m];
        for (std::size_t j = 0; j < plan.junctionNode.size() && j < at.size(); ++j)
            if (plan.junctionNode[j] != support::kRnNone) at[j] = {static_cast<int>(m), plan.nodes[plan.junctionNode[j]].id};
    }
    return at;
}

// With ROUTE_BENCH_DUMP set to a file name, every engine route's status, length, time, states
// settled, the result's cost and a hash of its node chain are written there, one line each, so
// that two builds can be compared route by route.
std::FILE* DumpFile()
{
    static std::FILE* f = [] {
        const char* name = std::getenv("ROUTE_BENCH_DUMP");
        return name && *name ? std::fopen(name, "w") : nullptr;
    }();
    return f;
}

void AddEngine(Stats_t& s, const routebench::EngineRoute_t& r, const routebench::PeerRoute_t& best)
{
    if (std::FILE* f = DumpFile()) std::fprintf(f, "%d %.0f %.0f %llu %u %016llx\n", r.status, r.metres, r.seconds, static_cast<unsigned long long>(r.settled),
                                              r.resultCost, static_cast<unsigned long long>(r.chain));
    ++s.tried;
    s.ms.push_back(r.ms);
    s.cpu.push_back(r.cpuMs);
    s.settled.push_back(double(r.settled));
    s.buffer.push_back(double(r.bufferUsed));
    s.retries.push_back(r.retries);
    ++s.statuses[r.status];
    ++s.levels[r.topLevel];
    s.evicted.push_back(double(r.evicted));
    s.closedShare.push_back(r.closedShare);
    s.openShare.push_back(r.openShare);
    if (r.found) ++s.found;
    if (r.found && best.found && best.cost > 0) {
        s.over.push_back(100.0 * (r.cost - best.cost) / best.cost);
        if (std::getenv("ROUTE_BENCH_OVER_DEBUG") && s.over.back() > 5)
            std::printf("    over %+.1f %%: pair %u engine %.0f m %.0f s settled %llu, optimum %.0f m %.0f s\n", s.over.back(), s.tried - 1,
                        r.metres, r.seconds, static_cast<unsigned long long>(r.settled), best.metres, best.seconds);
    }
}

void PrintEngine(const char* name, const Stats_t& s)
{
    PrintRow(name, s, true);
    std::printf("  %-15s", "  statuses");
    for (const auto& [status, n] : s.statuses) std::printf(" %d: %u", status, n);
    std::printf("\n  %-15s", "  top level");
    for (const auto& [level, n] : s.levels) std::printf(" %d: %u", level, n);
    std::vector<double> evicted = s.evicted;
    std::sort(evicted.begin(), evicted.end());
    const std::size_t some = static_cast<std::size_t>(std::count_if(evicted.begin(), evicted.end(), [](double e) { return e > 0; }));
    std::printf("; open states evicted in %zu routes, p95 %.0f\n", some, evicted.empty() ? 0.0 : evicted[evicted.size() * 95 / 100]);
    // What the pool held: the search climbs by the share of settled-state records in use.
    const std::size_t full = static_cast<std::size_t>(std::count_if(s.closedShare.begin(), s.closedShare.end(), [](double c) { return c >= 0.99; }));
    std::printf("  %-15s settled records used median %.0f %%, p95 %.0f %%, full in %zu routes; open states at most median %.0f %%, max %.0f %% of their room\n",
                "  pool", 100 * Quantile(s.closedShare, 0.5), 100 * Quantile(s.closedShare, 0.95), full, 100 * Quantile(s.openShare, 0.5),
                100 * Max(s.openShare));
}

// One mode over one data set; returns the engine's median and p95 ms and the Routino median.
struct ModeFigures_t {
    double engineMedian = 0, engineP95 = 0, routinoMedian = 0, overMedian = 0;
    // The same as the map product library runs it (through its buffer ladder: 4 MB first).
    double libraryMedian = 0, libraryP95 = 0, libraryCpuMedian = 0, libraryOverMedian = 0, libraryBufferMax = 0;
    bool library = false;
    // The whole leg as the program gets it from the library (mpl::CalculateRoute: the engine
    // and the route nodes with their texts).
    double mplMedian = 0, mplP95 = 0;
    bool mpl = false;
    double engineCpuMedian = 0, routinoCpuMedian = 0;  // processor time of the thread
    bool engine = false, routino = false;
    const char* judged = "";
    bool plain = false;
    double plainOver = 0;  // distance alone
    double engineBufferMax = 0;
    // The search driver alone between the pairs' nodes (no end placing: a map's first ends
    // build its road index and its parts, once a run).
    double searchMedian = 0, searchP95 = 0;
    // Over the optimum (per cent) at the 95th percentile and worst, and the share within 1 %.
    double overP95 = 0, overMax = 0, overWithin1 = 0, libraryOverP95 = 0, libraryOverMax = 0, libraryOverWithin1 = 0;
    // Per pair (NaN without a route): the engine's and the library run's seconds and metres.
    std::vector<double> seconds, metres, librarySeconds, libraryMetres;
    // The pairs without a route (Boost finds none, and neither does the engine, whose retries
    // may open roads closed to cars): the time to refuse them.
    std::vector<double> refusedMs, libraryRefusedMs, routinoRefusedMs;
    // Milliseconds per settled state: the search driver's and Boost's.
    double perState = 0, perVertex = 0;
    // Per pair: whether Routino found a route (empty without Routino).
    std::vector<bool> routinoFound;
};

double Within(const std::vector<double>& over, double limit)
{
    if (over.empty()) return 0;
    std::size_t n = 0;
    for (double o : over)
        if (o <= limit) ++n;
    return 100.0 * double(n) / double(over.size());
}

double Sum(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v) sum += x;
    return sum;
}

// The first 300 pairs, fastest, with 20 closed areas of about 280 m by 280 m around random
// junctions and without them, in turns over three rounds: the time the avoided-area checks
// add. Not written to the dump (its routes are those without areas); the areas' routes get a
// hash of their chains and their summed seconds, for comparing builds.
void RunAvoidedAreas(const support::RoadNetwork_t& net, const std::vector<Pair_t>& pairs, routebench::EngineRouter_t& engine)
{
    constexpr std::size_t kAreaPairs = 300, kAreas = 20;
    const std::vector<std::uint32_t> candidates = routebench::JunctionsOnRoads(net);
    std::mt19937 random(21);
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    std::vector<routebench::EngineArea_t> areas;
    for (std::size_t i = 0; i < kAreas; ++i) {
        const support::RnPos_t& c = net.junctions[candidates[pick(random)]];
        const double lat = Degrees(c.lat), lon = Degrees(c.lon);
        areas.push_back({lat + 0.00125, lon + 0.0019, lat - 0.00125, lon - 0.0019});
    }
    std::vector<double> with, without;
    std::uint64_t hash = 1469598103934665603ull;
    double seconds = 0, settled[2] = {0, 0};
    std::uint32_t found = 0, retried = 0;
    for (int round = 0; round < 3; ++round)
        for (const bool avoid : {false, true}) {
            engine.SetAvoidedAreas(avoid ? areas : std::vector<routebench::EngineArea_t>{});
            for (std::size_t i = 0; i < kAreaPairs && i < pairs.size(); ++i) {
                const support::RnPos_t& a = net.junctions[pairs[i].from];
                const support::RnPos_t& b = net.junctions[pairs[i].to];
                const routebench::EngineRoute_t r = engine.Route(Degrees(a.lat), Degrees(a.lon), Degrees(b.lat), Degrees(b.lon), true);
                (avoid ? with : without).push_back(r.ms);
                if (round != 0) continue;
                settled[avoid ? 1 : 0] += double(r.settled);
                if (!avoid) continue;
                retried += r.retries > 0 ? 1 : 0;
                hash = (hash ^ r.chain ^ static_cast<std::uint64_t>(r.status)) * 1099511628211ull;
                seconds += r.found ? r.seconds : 0;
                found += r.found ? 1 : 0;
            }
        }
    engine.SetAvoidedAreas({});
    std::printf("\nLiechtenstein, %zu fastest routes with %zu closed avoided areas and without, three rounds in turns\n", kAreaPairs, kAreas);
    std::printf("  %-15s median %.3f ms, p95 %.3f ms, sum %.0f ms; %.0f states settled\n", "without areas", Quantile(without, 0.5),
                Quantile(without, 0.95), Sum(without), settled[0]);
    std::printf("  %-15s median %.3f ms, p95 %.3f ms, sum %.0f ms (%+.1f %% in sum); %.0f states settled, %u routes retried; %u found, "
                "%.0f s in all, routes hash %016llx\n",
                "with areas", Quantile(with, 0.5), Quantile(with, 0.95), Sum(with), 100.0 * (Sum(with) / std::max(1e-9, Sum(without)) - 1),
                settled[1], retried, found, seconds, static_cast<unsigned long long>(hash));
}

// The open states' heap alone, over the operations the searches of a pass made (their trace
// from the probe), replayed by the engine's binary heap and by a heap of four children an
// entry over the same entries and records, in turns; the fastest of three replays of each. A climb keeps the least keys of as many states as the search kept.
struct HeapOps_t {
    bool (*push)(MDB_search_side_type*, const MDB_search_node_type&, std::uint32_t);
    MDB_search_node_type (*pop)(MDB_search_side_type*);
};

// A heap of four children an entry: half as many levels as a binary heap, the least of four
// children found with three comparisons, without branches.
constexpr std::uint32_t FourAryParent(std::uint32_t i) { return (i - 1) / 4; }

bool FourAryHeapPush(MDB_search_side_type* side, const MDB_search_node_type& n, std::uint32_t hint)
{
    MDB_search_side_type& s = *side;
    if (s.heap_count >= s.heap_room) return false;
    const std::uint32_t r = MDB_open_store(s, n);
    MDB_open_key_type* const h = s.heap;
    std::uint32_t i = s.heap_count++;
    while (i > 0) {
        const std::uint32_t p = FourAryParent(i);
        if (!(n.key < h[p].key)) break;
        h[i] = h[p];
        i = p;
    }
    h[i] = MDB_open_key_type{n.key, r, hint};
    return true;
}

MDB_search_node_type FourAryHeapPop(MDB_search_side_type* side)
{
    MDB_search_side_type& s = *side;
    MDB_open_key_type* const h = s.heap;
    const MDB_open_key_type top = h[0];
    const MDB_open_key_type last = h[--s.heap_count];
    std::uint32_t i = 0;
    const std::uint32_t n = s.heap_count;
    for (std::uint32_t c = 1; c + 3 < n; c = 4 * i + 1) {
        const std::uint32_t a = c + (h[c + 1].key < h[c].key ? 1u : 0u);
        const std::uint32_t b = c + 2 + (h[c + 3].key < h[c + 2].key ? 1u : 0u);
        const std::uint32_t m = a + (b - a) * static_cast<std::uint32_t>(h[b].key < h[a].key);
        h[i] = h[m];
        i = m;
    }
    if (std::uint32_t c = 4 * i + 1; c < n) {
        std::uint32_t m = c;
        for (std::uint32_t j = c + 1; j < n; ++j)
            if (h[j].key < h[m].key) m = j;
        h[i] = h[m];
        i = m;
    }
    while (i > 0) {
        const std::uint32_t p = FourAryParent(i);
        if (h[p].key < last.key) break;
        h[i] = h[p];
        i = p;
    }
    if (n > 0) h[i] = last;
    return MDB_open_take(s, top);
}

// No heap: the replay's own work (reading the trace, the calls), taken off the heaps' times.
bool NoHeapPush(MDB_search_side_type* side, const MDB_search_node_type&, std::uint32_t)
{
    ++side->heap_count;
    return true;
}
MDB_search_node_type NoHeapPop(MDB_search_side_type* side)
{
    MDB_search_node_type out;
    out.key = --side->heap_count;
    return out;
}

// Milliseconds of one replay of the trace (sink: what the pops gave, so that nothing is left out).
double ReplayHeap(const std::vector<MDB_route_heap_op_type>& trace, const HeapOps_t& ops, std::uint32_t room, double* sink)
{
    std::vector<MDB_open_key_type> heap[2] = {std::vector<MDB_open_key_type>(room), std::vector<MDB_open_key_type>(room)};
    std::vector<MDB_open_rec_type> recs[2] = {std::vector<MDB_open_rec_type>(room), std::vector<MDB_open_rec_type>(room)};
    MDB_search_side_type sides[2];
    for (int i = 0; i < 2; ++i) {
        sides[i].heap = heap[i].data();
        sides[i].recs = recs[i].data();
        sides[i].heap_room = room;
    }
    MDB_search_node_type n;
    double sum = 0;
    std::uint32_t id = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const MDB_route_heap_op_type& o : trace) {
        MDB_search_side_type& side = sides[o.side & 1];
        switch (o.op) {
        case MDB_route_heap_op_type::START:
            for (MDB_search_side_type& s : sides) {
                s.heap_count = s.recs_used = 0;
                s.free_rec = MDB_NO_INDEX;
            }
            break;
        case MDB_route_heap_op_type::PUSH:
            n.key = o.key;
            n.node = ++id;
            n.cost = id;
            ops.push(&side, n, id);
            break;
        case MDB_route_heap_op_type::POP:
            if (side.heap_count) sum += ops.pop(&side).key;
            break;
        case MDB_route_heap_op_type::CLIMB:
        case MDB_route_heap_op_type::EVICT: {
            const std::uint32_t keep = o.op == MDB_route_heap_op_type::CLIMB ? std::min(o.count, side.heap_count)
                                                                          : side.heap_count - (side.heap_count ? 1 : 0);
            std::sort(side.heap, side.heap + side.heap_count,
                      [](const MDB_open_key_type& a, const MDB_open_key_type& b) { return a.key < b.key; });
            for (std::uint32_t i = keep; i < side.heap_count; ++i) {
                side.recs[side.heap[i].rec].node = side.free_rec;
                side.free_rec = side.heap[i].rec;
            }
            side.heap_count = keep;
            break;
        }
        default:
            break;
        }
    }
    *sink += sum;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Where the search's time goes: the engine's routes of a mode run again with the search's probe
// set, while a second thread reads the part of the loop the search is in every few
// microseconds (of wall time, while a route runs) and counts the samples per part. The shares
// are of the samples inside the route calls; the time per settled state of each part is its
// share of the routes' time over the states they settled. The probe's marks cost the search a
// test of a pointer at each part, and with the probe set a store: the pass is apart from the
// rows above, which run without it. The time outside the search is told by the calculation's
// stage (MDB_route_calc_stage_set) the same way: the ends placed on their roads, the check that
// a road can join them, the driver runs around the search, the result and its finishing, the
// maps gathered before and released after.
class LoopProfile_t {
public:
    LoopProfile_t() : sampler_([this] { Sample(); })
    {
        MDB_route_probe_set(&probe_);
        MDB_route_calc_stage_set(&stage_);
    }
    ~LoopProfile_t()
    {
        MDB_route_probe_set(nullptr);
        MDB_route_calc_stage_set(nullptr);
        stop_.store(true);
        sampler_.join();
    }
    LoopProfile_t(const LoopProfile_t&) = delete;
    LoopProfile_t& operator=(const LoopProfile_t&) = delete;

    template <class Route_t>
    void Time(Route_t route)
    {
        inRoute_.store(true);
        const auto t0 = std::chrono::steady_clock::now();
        route();
        ms_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        inRoute_.store(false);
        ++routes_;
    }

    // Prints the table (call after the routes, before the destructor).
    void Print(const char* mode)
    {
        MDB_route_probe_set(nullptr);
        MDB_route_calc_stage_set(nullptr);
        stop_.store(true);
        sampler_.join();
        sampler_ = std::thread([] {});
        std::uint64_t all = 0;
        for (std::uint64_t n : samples_) all += n;
        const std::uint64_t inSearch = all - samples_[MDB_ROUTE_PART_NONE];
        const double settled = double(std::max<std::uint64_t>(probe_.settled, 1));
        std::printf("  where the search's time goes (%s, the engine row's %u routes again with the loop's probe set; %llu samples from "
                    "a second thread every %.1f us of the routes' %.0f ms, %.1f %% of them inside the search; %.0f states settled, "
                    "%.2f links looked at each):\n",
                    mode, routes_, static_cast<unsigned long long>(all), all ? 1e3 * ms_ / double(all) : 0.0, ms_,
                    all ? 100.0 * double(inSearch) / double(all) : 0.0, double(probe_.settled), double(probe_.links) / settled);
        static const char* const names[MDB_ROUTE_PART_COUNT] = {
            "outside the search (ends, result, finishing)",
            "loop: turns, stop test, pending lists",
            "heap: least key out (sift down)",
            "settled records and bits: look-up, write, hash",
            "node read answered by the node cache",
            "node or target position decoded from its map",
            "link checks: level, direction, settled test",
            "link cost: class, connection, overrides, bans",
            "target's position and record (cache table)",
            "state's key (potentials) and record",
            "heap: state in (sift up)",
            "meetings with the other side",
            "progress estimates, start free distance, climb",
        };
        // The time outside the search by the calculation's stage, with its time per route.
        static const char* const stages[MDB_ROUTE_STAGE_COUNT] = {
            "  not in a calculation (the bench's own calls)",
            "  request checked, maps gathered and opened",
            "  both ends placed on their roads (the rest)",
            "    the lines nearest to the ends",
            "    the candidates' roads and positions",
            "  the ends' parts of the graph (island check)",
            "  driver runs: work area, map table, legs",
            "  result records and turn times",
            "  finishing steps (manoeuvres, passed nodes)",
            "  result moved, maps released",
        };
        const auto row = [&](const char* name, std::uint64_t n, bool perRoute) {
            const double share = all ? double(n) / double(all) : 0.0;
            std::printf("    %-48s %8llu %7.1f%% %12.1f", name, static_cast<unsigned long long>(n), 100 * share, 1e6 * ms_ * share / settled);
            if (perRoute) std::printf("   %.1f us a route", 1e3 * ms_ * share / std::max(1u, routes_));
            std::printf("\n");
        };
        std::printf("    %-48s %8s %8s %12s\n", "part", "samples", "share", "ns/settled");
        for (int p = 1; p < MDB_ROUTE_PART_COUNT; ++p) row(names[p], samples_[p], false);
        row(names[0], samples_[0], true);
        for (int s = 1; s <= MDB_ROUTE_STAGE_COUNT; ++s) {
            const int i = s % MDB_ROUTE_STAGE_COUNT;  // time outside any calculation last
            if (i != 0 || stageSamples_[0] != 0) row(stages[i], stageSamples_[i], true);
        }
        const double reads = double(probe_.nodes_kept + probe_.nodes_decoded), positions = double(probe_.positions_kept + probe_.positions_read);
        std::printf("    node reads: %.0f, %.1f %% answered by the node cache (%.1f %% of them at the record the state's heap entry "
                    "named, the rest through its table; %.2f reads per settled state); target positions looked up in its table: %.0f, "
                    "%.1f %% of them read from the map\n",
                    reads, reads > 0 ? 100.0 * double(probe_.nodes_kept) / reads : 0.0,
                    probe_.nodes_kept ? 100.0 * double(probe_.nodes_hinted) / double(probe_.nodes_kept) : 0.0, reads / settled, positions,
                    positions > 0 ? 100.0 * double(probe_.positions_read) / positions : 0.0);
    }

    // The same routes once more with the probe keeping the operations on the open states
    // (apart from the sampled pass: the trace's appends cost the heap's parts), and the heap
    // replayed alone from them.
    template <class Routes_t>
    void PrintHeapReplay(Routes_t routes)
    {
        std::vector<MDB_route_heap_op_type> trace;
        trace.reserve(std::size_t{1} << 20);
        MDB_route_probe_type probe;
        probe.heap_trace = &trace;
        MDB_route_probe_set(&probe);
        routes();
        MDB_route_probe_set(nullptr);
        if (probe.heap_trace == nullptr) {
            std::printf("    the heap alone: not measured (no memory for the trace)\n");
            return;
        }
        std::uint64_t pushes = 0, pops = 0;
        std::uint32_t most = 0, now[2] = {0, 0};
        for (const MDB_route_heap_op_type& o : trace) {
            if (o.op == MDB_route_heap_op_type::PUSH) {
                ++pushes;
                most = std::max(most, ++now[o.side & 1]);
            } else if (o.op == MDB_route_heap_op_type::POP) {
                ++pops;
                if (now[o.side & 1]) --now[o.side & 1];
            } else if (o.op == MDB_route_heap_op_type::CLIMB) {
                now[o.side & 1] = std::min(now[o.side & 1], o.count);
            } else if (o.op == MDB_route_heap_op_type::EVICT) {
                if (now[o.side & 1]) --now[o.side & 1];
            } else {
                now[0] = now[1] = 0;
            }
        }
        const HeapOps_t engineHeap{MDB_open_heap_push, MDB_open_heap_pop}, fourAryHeap{FourAryHeapPush, FourAryHeapPop};
        const HeapOps_t noHeap{NoHeapPush, NoHeapPop};
        const HeapOps_t* const heaps[3] = {&engineHeap, &fourAryHeap, &noHeap};
        double best[3] = {1e300, 1e300, 1e300}, sink = 0;
        for (int round = 0; round < 3; ++round)
            for (int h = 0; h < 3; ++h) best[h] = std::min(best[h], ReplayHeap(trace, *heaps[h], most + 1, &sink));
        for (int h = 0; h < 2; ++h) best[h] = std::max(best[h] - best[2], 1e-9);
        const double perPop = 1e6 / double(std::max<std::uint64_t>(pops, 1));
        std::printf("    the heap alone, replayed from the trace of the same routes (%llu states in, %llu out, at most %u open on a side; "
                    "fastest of 3 replays in turns, less the replay's own %.1f ns): the engine's binary heap %.1f ns per state out "
                    "(with the states in), one of four children an entry %.1f ns (%.2fx)%s\n",
                    static_cast<unsigned long long>(pushes), static_cast<unsigned long long>(pops), most, best[2] * perPop, best[0] * perPop, best[1] * perPop,
                    best[1] / std::max(1e-9, best[0]), sink == 0.12345 ? " " : "");
    }

private:
    void Sample()
    {
        // The shortest sleeps the kernel gives: a timer slack of a nanosecond for this thread.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        while (!stop_.load(std::memory_order_relaxed)) {
            if (inRoute_.load(std::memory_order_relaxed)) {
                const unsigned p = probe_.part.load(std::memory_order_relaxed);
                if (p < MDB_ROUTE_PART_COUNT) ++samples_[p];
                const unsigned s = stage_.load(std::memory_order_relaxed);
                if (p == MDB_ROUTE_PART_NONE && s < MDB_ROUTE_STAGE_COUNT) ++stageSamples_[s];
            }
            std::this_thread::sleep_for(std::chrono::microseconds(5));
        }
    }

    MDB_route_probe_type probe_;
    std::atomic<std::uint8_t> stage_{MDB_ROUTE_STAGE_NONE};
    std::atomic<bool> stop_{false}, inRoute_{false};
    std::uint64_t samples_[MDB_ROUTE_PART_COUNT] = {};  // written by the sampler, read once it stopped
    std::uint64_t stageSamples_[MDB_ROUTE_STAGE_COUNT] = {};  // of samples_[MDB_ROUTE_PART_NONE], by the calculation's stage
    double ms_ = 0;
    std::uint32_t routes_ = 0;
    std::thread sampler_;
};

// library: a router of its own (its own calculation context and decoded nodes, so that neither
// row reads nodes the other decoded for the same pair) for the calculation as the map product
// library runs it; mplLibrary (when given) the library's own calculation over its route maps.
ModeFigures_t RunMode(const DataSet_t& d, const std::vector<Pair_t>& pairs, bool fastest, routebench::EngineRouter_t& engine,
                      routebench::EngineRouter_t& library, const routebench::RoutinoRouter_t* routino,
                      routebench::LibraryRouter_t* mplLibrary = nullptr)
{
    const support::RoadNetwork_t& net = d.extract.network;
    const std::vector<NodeAt_t> nodes = JunctionNodes(d);
    const auto t0 = std::chrono::steady_clock::now();
    const routebench::BoostRouter_t boost(net, StepCost(fastest), support::EngineTurnRule(net));
    const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    Stats_t se, sl, sm, sd, sp, sr, sb, sx;
    ModeFigures_t f;
    // ROUTE_BENCH_REFERENCE_PAIRS caps the pairs Boost routes (0: none, for a quick profile).
    std::uint32_t referencePairs = d.referencePairs;
    if (const char* cap = std::getenv("ROUTE_BENCH_REFERENCE_PAIRS"); cap && *cap)
        referencePairs = std::min<std::uint32_t>(referencePairs, static_cast<std::uint32_t>(std::strtoul(cap, nullptr, 10)));
    const bool plainRow = !fastest && referencePairs >= pairs.size();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const support::RnPos_t a = net.junctions[pairs[i].from], b = net.junctions[pairs[i].to];
        const double lat1 = Degrees(a.lat), lon1 = Degrees(a.lon), lat2 = Degrees(b.lat), lon2 = Degrees(b.lon);
        if (std::getenv("ROUTE_BENCH_OVER_DEBUG")) std::printf("  pair %zu: %.7f %.7f %.7f %.7f\n", i, lat1, lon1, lat2, lon2);
        routebench::PeerRoute_t best;
        if (i < referencePairs) {
            static ReferenceCache_t cache;
            best = cache.Route(d.name, fastest, pairs[i].from, pairs[i].to, [&] { return boost.Route(pairs[i].from, pairs[i].to); });
            ++sb.tried;
            sb.ms.push_back(best.ms);
            sb.cpu.push_back(best.cpuMs);
            sb.settled.push_back(double(best.settled));
            if (best.found) ++sb.found;
        }
        const double none = std::nan("");
        const bool noRoute = i < referencePairs && !best.found;
        // One engine route's figures; a refusal slower than 1 ms is named with ROUTE_BENCH_OVER_DEBUG.
        const auto add = [&](Stats_t& stats, const routebench::EngineRoute_t& r, std::vector<double>& seconds, std::vector<double>& metres,
                             std::vector<double>& refused) {
            AddEngine(stats, r, best);
            seconds.push_back(r.found ? r.seconds : none);
            metres.push_back(r.found ? r.metres : none);
            if (!noRoute || r.found) return;
            refused.push_back(r.ms);
            if (r.ms > 1 && std::getenv("ROUTE_BENCH_OVER_DEBUG"))
                std::printf("    refused in %.3f ms (status %d, settled %llu): pair %zu: %.7f %.7f %.7f %.7f\n", r.ms, r.status,
                            static_cast<unsigned long long>(r.settled), i, lat1, lon1, lat2, lon2);
        };
        if (engine.Ready()) {
            add(se, engine.Route(lat1, lon1, lat2, lon2, fastest), f.seconds, f.metres, f.refusedMs);
            if (library.Ready())
                add(sl, library.RouteAsLibrary(lat1, lon1, lat2, lon2, fastest), f.librarySeconds, f.libraryMetres, f.libraryRefusedMs);
            if (mplLibrary && mplLibrary->Ready()) AddEngine(sm, mplLibrary->Route(lat1, lon1, lat2, lon2, fastest), best);
            const routebench::EngineRoute_t ends = engine.PlaceEnds(lat1, lon1, lat2, lon2);
            ++sx.tried;
            sx.ms.push_back(ends.ms);
            sx.cpu.push_back(ends.cpuMs);
            if (ends.found) ++sx.found;
            const NodeAt_t na = nodes[pairs[i].from], nb = nodes[pairs[i].to];
            AddEngine(sd, engine.RouteAtNodes(na.map, na.node, nb.map, nb.node, fastest), best);
            if (plainRow) AddEngine(sp, engine.Route(lat1, lon1, lat2, lon2, fastest, true), best);
        }
        if (routino && routino->Ready()) {
            const routebench::PeerRoute_t r = routino->Route(lat1, lon1, lat2, lon2, fastest);
            ++sr.tried;
            sr.ms.push_back(r.ms);
            sr.cpu.push_back(r.cpuMs);
            if (r.found) ++sr.found;
            f.routinoFound.push_back(r.found);
            if (noRoute) f.routinoRefusedMs.push_back(r.ms);
            // Routino routes over its own reading of the extract and its own speeds: its length
            // over the optimum's length tells how alike the two networks are.
            if (r.found && best.found && best.metres > 0 && !fastest) sr.over.push_back(100.0 * (r.metres - best.metres) / best.metres);
        }
    }
    // The engine's routes again, sampled (ROUTE_BENCH_PROFILE=0 leaves the pass out).
    std::unique_ptr<LoopProfile_t> profile;
    if (const char* p = std::getenv("ROUTE_BENCH_PROFILE"); engine.Ready() && !(p && std::string(p) == "0")) {
        profile = std::make_unique<LoopProfile_t>();
        for (const Pair_t& pair : pairs) {
            const support::RnPos_t a = net.junctions[pair.from], b = net.junctions[pair.to];
            profile->Time([&] { engine.Route(Degrees(a.lat), Degrees(a.lon), Degrees(b.lat), Degrees(b.lon), fastest); });
        }
    }
    std::printf("\n%s, %zu pairs, %s (Boost's graph built in %.0f ms; Boost on the first %u pairs)\n", d.name.c_str(),
                pairs.size(), fastest ? "fastest" : "shortest", buildMs, std::min<std::uint32_t>(referencePairs, std::uint32_t(pairs.size())));
    PrintHeader();
    if (engine.Ready()) {
        PrintEngine("engine", se);
        if (library.Ready()) PrintEngine("engine library", sl);
        if (mplLibrary && mplLibrary->Ready()) PrintEngine("library (mpl)", sm);
        PrintEngine("engine search", sd);
        PrintRow("engine ends", sx, false);
        if (plainRow) PrintEngine("engine plain", sp);
    }
    else
        std::printf("  %-15s %s\n", "engine", engine.Why().c_str());
    if (routino) {
        if (routino->Ready())
            PrintRow("Routino", sr, false);
        else
            std::printf("  %-15s %s\n", "Routino", routino->Why().c_str());
    }
    PrintRow("Boost Dijkstra", sb, false);
    if (engine.Ready()) std::printf("  kept across the calculations: %s\n", engine.Kept().c_str());
    if (profile) {
        profile->Print(fastest ? "fastest" : "shortest");
        profile->PrintHeapReplay([&] {
            for (const Pair_t& pair : pairs) {
                const support::RnPos_t a = net.junctions[pair.from], b = net.junctions[pair.to];
                engine.Route(Degrees(a.lat), Degrees(a.lon), Degrees(b.lat), Degrees(b.lon), fastest);
            }
        });
    }
    if (engine.Ready() && !se.ms.empty())
        std::printf("  placing both ends (engine ends, apart from the calculation): median %.3f ms, mean %.3f ms, %.1f %% of "
                    "the calculation's mean; the first pair %.3f ms (a cold road finder in the first mode)\n",
                    Quantile(sx.ms, 0.5), Mean(sx.ms), 100.0 * Mean(sx.ms) / std::max(1e-9, Mean(se.ms)), sx.ms.empty() ? 0.0 : sx.ms.front());
    // The goals are judged on the whole calculation when it finds routes, else on its search.
    const Stats_t& judged = se.found > 0 ? se : sd;
    f.judged = se.found > 0 ? "MDB_calc_route" : "its search driver between the pairs' nodes";
    f.engine = engine.Ready() && judged.found > 0;
    f.engineMedian = Quantile(judged.ms, 0.5);
    f.engineCpuMedian = Quantile(judged.cpu, 0.5);
    f.engineP95 = Quantile(judged.ms, 0.95);
    f.engineBufferMax = Max(judged.buffer);
    f.searchMedian = Quantile(sd.ms, 0.5);
    f.searchP95 = Quantile(sd.ms, 0.95);
    f.overMedian = Quantile(judged.over, 0.5);
    f.library = library.Ready() && sl.found > 0;
    f.libraryMedian = Quantile(sl.ms, 0.5);
    f.libraryP95 = Quantile(sl.ms, 0.95);
    f.libraryCpuMedian = Quantile(sl.cpu, 0.5);
    f.libraryOverMedian = Quantile(sl.over, 0.5);
    f.libraryBufferMax = Max(sl.buffer);
    f.mpl = mplLibrary && mplLibrary->Ready() && sm.found > 0;
    f.mplMedian = Quantile(sm.ms, 0.5);
    f.mplP95 = Quantile(sm.ms, 0.95);
    f.overP95 = Quantile(se.over, 0.95);
    f.overMax = Max(se.over);
    f.overWithin1 = Within(se.over, 1.0);
    f.libraryOverP95 = Quantile(sl.over, 0.95);
    f.libraryOverMax = Max(sl.over);
    f.libraryOverWithin1 = Within(sl.over, 1.0);
    f.perState = Sum(sd.ms) / std::max(1.0, Sum(sd.settled));
    // Boost's vertices settled over the pairs the search driver also ran.
    f.perVertex = Sum(sb.ms) / std::max(1.0, Sum(sb.settled));
    f.plain = plainRow && !sp.over.empty();
    f.plainOver = Quantile(sp.over, 0.5);
    f.routino = routino && routino->Ready() && !sr.ms.empty();
    f.routinoMedian = Quantile(sr.ms, 0.5);
    f.routinoCpuMedian = Quantile(sr.cpu, 0.5);
    return f;
}

// Route ends off the junctions: points on roads open to cars, at a random place along a random
// edge's shape, moved off the road sideways by up to 15 m; each end's placing against the
// nearest point of a road open to cars (by a search over every segment of the network).
struct EndFigures_t {
    std::uint32_t tried = 0, placed = 0, within = 0;
    std::vector<double> off;  // metres from the nearest road point
};

EndFigures_t MeasureEnds(const support::RoadNetwork_t& net, routebench::EngineRouter_t& engine, std::uint32_t n, std::uint32_t seed, const support::RnMap_t* plan = nullptr)
{
    struct Segment_t {
        double lat1, lon1, lat2, lon2;
        std::uint32_t road;
    };
    std::vector<Segment_t> segments;
    std::vector<std::uint32_t> open;
    for (std::uint32_t r = 0; r < net.roads.size(); ++r) {
        const support::RnRoad_t& road = net.roads[r];
        if (ClosedToCars(road)) continue;
        open.push_back(r);
        for (std::size_t e = 0; e + 1 < road.junctions.size(); ++e) {
            std::vector<support::RnPos_t> pts{net.junctions[road.junctions[e]]};
            if (e < road.shapes.size()) pts.insert(pts.end(), road.shapes[e].begin(), road.shapes[e].end());
            pts.push_back(net.junctions[road.junctions[e + 1]]);
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                segments.push_back({Degrees(pts[i].lat), Degrees(pts[i].lon), Degrees(pts[i + 1].lat), Degrees(pts[i + 1].lon), r});
        }
    }
    EndFigures_t f;
    if (segments.empty()) return f;
    constexpr double kMetresPerDegree = 40075016.0 / 360.0;
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pickSegment(0, segments.size() - 1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (std::uint32_t k = 0; k < n; ++k) {
        const Segment_t& s = segments[pickSegment(random)];
        const double c = std::cos(s.lat1 * M_PI / 180);
        const double t = unit(random), side = (unit(random) * 2 - 1) * 15.0;
        double dy = (s.lat2 - s.lat1) * kMetresPerDegree, dx = (s.lon2 - s.lon1) * kMetresPerDegree * c;
        const double len = std::hypot(dx, dy);
        if (len < 1) continue;
        const double lat = s.lat1 + t * (s.lat2 - s.lat1) + side * (dx / len) / kMetresPerDegree;
        const double lon = s.lon1 + t * (s.lon2 - s.lon1) - side * (dy / len) / (kMetresPerDegree * c);
        // The nearest point of a road open to cars to a position: its distance squared (metres),
        // the point and the road.
        double nLat = 0, nLon = 0;
        std::uint32_t nRoad = 0;
        const auto nearestTo = [&](double qLat, double qLon, double* atLat, double* atLon, std::uint32_t* atRoad) {
            double nearest = 1e18;
            for (const Segment_t& g : segments) {
                const double ax = (g.lon1 - qLon) * kMetresPerDegree * c, ay = (g.lat1 - qLat) * kMetresPerDegree;
                const double bx = (g.lon2 - qLon) * kMetresPerDegree * c, by = (g.lat2 - qLat) * kMetresPerDegree;
                const double vx = bx - ax, vy = by - ay, vv = vx * vx + vy * vy;
                const double u = vv > 0 ? std::clamp(-(ax * vx + ay * vy) / vv, 0.0, 1.0) : 0.0;
                const double px = ax + u * vx, py = ay + u * vy, d = px * px + py * py;
                if (d < nearest) {
                    nearest = d;
                    *atLat = g.lat1 + u * (g.lat2 - g.lat1);
                    *atLon = g.lon1 + u * (g.lon2 - g.lon1);
                    *atRoad = g.road;
                }
            }
            return nearest;
        };
        const double nearest = std::sqrt(nearestTo(lat, lon, &nLat, &nLon, &nRoad));
        ++f.tried;
        double onLat = 0, onLon = 0;
        if (!engine.PlaceEnd(lat, lon, (k & 1) == 0, &onLat, &onLon)) {
            f.off.push_back(1e9);
            if (std::getenv("ROUTE_BENCH_ENDS_DEBUG")) {
                const support::RnRoad_t& r = net.roads[nRoad];
                std::printf("    not placed: %.7f %.7f (%s), nearest road %u at %.1f m: %.7f %.7f type %u class %u access %x oneway %d junctions %zu\n", lat,
                            lon, (k & 1) == 0 ? "start" : "end", nRoad, nearest, nLat, nLon, r.lineType, r.roadClass, r.access, r.oneWay,
                            r.junctions.size());
            }
            continue;
        }
        ++f.placed;
        // How far the end lies off the road it was placed on, or beyond the nearest road's
        // distance (another road exactly as near is as good a place).
        double pLat = 0, pLon = 0;
        std::uint32_t pRoad = 0;
        const double offRoad = std::sqrt(nearestTo(onLat, onLon, &pLat, &pLon, &pRoad));
        const double farther = std::hypot((onLat - lat) * kMetresPerDegree, (onLon - lon) * kMetresPerDegree * c) - nearest;
        const double off = std::max(offRoad, farther);
        f.off.push_back(off);
        if (off <= 2.0) ++f.within;
        else if (std::getenv("ROUTE_BENCH_ENDS_DEBUG")) {
            const support::RnRoad_t& r = net.roads[nRoad];
            std::printf("    off %.1f m: %.7f %.7f placed %.7f %.7f nearest %.7f %.7f road %u (NET %u) type %u class %u access %x oneway %d junctions %zu\n", off, lat, lon, onLat, onLon, nLat, nLon, nRoad, plan && nRoad < plan->roadOffsets.size() ? plan->roadOffsets[nRoad] : 0u, r.lineType, r.roadClass, r.access, r.oneWay, r.junctions.size());
        }
    }
    return f;
}

void PrintEnds(const EndFigures_t& f)
{
    std::printf("  goal: every end within 20 m of a road open to cars placed on that road (or one as near) within 2 m: %u of %u placed, %u within 2 m, "
                "median %.2f m, p95 %.2f m, worst %.2f m: %s\n",
                f.placed, f.tried, f.within, Quantile(f.off, 0.5), Quantile(f.off, 0.95), Max(f.off),
                Verdict(f.tried > 0 && f.within == f.tried).c_str());
}

// The goals of one mode: its own measure over the exact optimum, the time to refuse a pair
// without a route, the cost of a settled state beside Boost's per vertex, and the speed
// against the figure before the ends and the cost model were reworked.
void PrintModeGoals(const ModeFigures_t& f, bool fastest, double before)
{
    const char* measure = fastest ? "time" : "length";
    if (f.engine)
        std::printf("  goal: %s within 1 %% of the exact optimum for 95 %% of pairs, never above 5 %%: %.1f %% within 1 %%, p95 %+.2f %%, "
                    "worst %+.2f %%: %s\n",
                    measure, f.overWithin1, f.overP95, f.overMax, Verdict(f.overWithin1 >= 95 && f.overMax <= 5).c_str());
    if (f.library)
        std::printf("        as the map product library runs it: %.1f %% within 1 %%, p95 %+.2f %%, worst %+.2f %%: %s\n", f.libraryOverWithin1,
                    f.libraryOverP95, f.libraryOverMax, Verdict(f.libraryOverWithin1 >= 95 && f.libraryOverMax <= 5).c_str());
    if (!f.refusedMs.empty())
        std::printf("  goal: a pair without a route refused within 1 ms (%zu pairs): %.0f %% within, median %.3f ms, worst %.3f ms, %s; "
                    "library worst %.3f ms, %s; Routino median %.3f ms\n",
                    f.refusedMs.size(), Within(f.refusedMs, 1.0), Quantile(f.refusedMs, 0.5), Max(f.refusedMs), Verdict(Max(f.refusedMs) <= 1).c_str(),
                    Max(f.libraryRefusedMs), Verdict(Max(f.libraryRefusedMs) <= 1).c_str(), Quantile(f.routinoRefusedMs, 0.5));
    if (f.perVertex > 0)
        std::printf("  goal: a settled state at most 1.5 times Boost's time per vertex: %.3f us against %.3f us, %.2f times, %s\n",
                    f.perState * 1e3, f.perVertex * 1e3, f.perState / f.perVertex, Verdict(f.perState <= 1.5 * f.perVertex).c_str());
    if (f.library && before > 0)
        std::printf("  goal: no slower than before (%.2f ms median as the library runs it): %.3f ms, %s\n", before, f.libraryMedian,
                    Verdict(f.libraryMedian <= before).c_str());
    if (f.mpl && before > 0)
        std::printf("        the whole leg through mpl::CalculateRoute (route nodes and texts): median %.3f ms, p95 %.3f ms, %s\n",
                    f.mplMedian, f.mplP95, Verdict(f.mplMedian <= before).c_str());
}

// Neither mode loses to the other on its own measure, pair by pair.
void PrintModesAgainstEachOther(const ModeFigures_t& fast, const ModeFigures_t& shortest)
{
    const auto compare = [](const char* row, const std::vector<double>& fs, const std::vector<double>& fm, const std::vector<double>& ss,
                            const std::vector<double>& sm) {
        std::uint32_t both = 0, slower = 0, longer = 0;
        double worstSlower = 0, worstLonger = 0;
        for (std::size_t i = 0; i < fs.size() && i < ss.size(); ++i) {
            if (std::isnan(fs[i]) || std::isnan(ss[i])) continue;
            ++both;
            if (fs[i] > ss[i]) {
                ++slower;
                worstSlower = std::max(worstSlower, 100.0 * (fs[i] - ss[i]) / std::max(1.0, ss[i]));
            }
            if (sm[i] > fm[i]) {
                ++longer;
                worstLonger = std::max(worstLonger, 100.0 * (sm[i] - fm[i]) / std::max(1.0, fm[i]));
            }
            if ((fs[i] > ss[i] || sm[i] > fm[i]) && std::getenv("ROUTE_BENCH_OVER_DEBUG"))
                std::printf("    %s: pair %zu: fastest %.0f s %.0f m, shortest %.0f s %.0f m\n", row, i, fs[i], fm[i], ss[i], sm[i]);
        }
        std::printf("  goal: no mode loses to the other on its own measure (%s, %u pairs): fastest slower than shortest in %u (worst "
                    "+%.2f %%), shortest longer than fastest in %u (worst +%.2f %%): %s\n",
                    row, both, slower, worstSlower, longer, worstLonger, Verdict(slower == 0 && longer == 0).c_str());
    };
    std::printf("\nBoth modes, pair by pair\n");
    compare("MDB_calc_route", fast.seconds, fast.metres, shortest.seconds, shortest.metres);
    if (fast.library && shortest.library)
        compare("as the library runs it", fast.librarySeconds, fast.libraryMetres, shortest.librarySeconds, shortest.libraryMetres);
}

DataSet_t Liechtenstein(const std::string& data, const std::string& work)
{
    DataSet_t d;
    d.osm = data + "/osm/liechtenstein-2013-08-03.osm.pbf";
    d.name = "Liechtenstein";
    if (!std::filesystem::exists(d.osm)) return d;
    d.extract = mapgen::ReadOsm(d.osm);
    mapgen::Options_t o;
    o.folder = work + "/liechtenstein";
    o.productName = "Liechtenstein";
    d.productCode = o.productCode;
    d.product = mapgen::MakeProduct(d.extract, o);
    return d;
}

// A generated country of towns (SIZE as velmor-mapgen's --country) over a grid of maps, written
// into its own folder of the work folder; the time it took and the disk it takes are printed.
DataSet_t Country(const std::string& work, const char* size, std::uint32_t grid, const char* folder)
{
    const auto t0 = std::chrono::steady_clock::now();
    DataSet_t d;
    support::CountryOptions_t c;
    mapgen::ParseCountry(size, c);
    d.extract = mapgen::CountryExtract(c);
    mapgen::Options_t o;
    o.folder = work + "/" + folder;
    o.productName = "Generated Country";
    o.columns = grid;
    o.rows = grid;
    d.product = mapgen::MakeProduct(d.extract, o);
    d.name = "Generated country " + std::string(size) + " (" + std::to_string(d.extract.network.junctions.size()) + " junctions, " +
             std::to_string(d.product.maps.size()) + " maps)";
    d.referencePairs = kCountryReferencePairs;
    std::printf("\n%s: made in %.1f s, %.1f MB on disk in %s\n", d.name.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), d.product.bytes / 1048576.0, o.folder.c_str());
    return d;
}

// The goals of a generated country: inside the 4 MB work buffer its median and p95 under the
// given figures; as the library runs it, the figures are printed beside the same goals.
struct CountryGoals_t {
    const char* size;
    std::uint32_t grid;
    const char* folder;
    double median, p95;                    // ms inside the 4 MB work buffer
    double libraryFastest, libraryShortest; // ms median as the library runs it before (0: none)
};

void RunCountry(const std::string& work, const CountryGoals_t& g, std::uint32_t countryPairs)
{
    const DataSet_t country = Country(work, g.size, g.grid, g.folder);
    routebench::EngineRouter_t engine(Images(country.product), kWorkBuffer, kNodeCache);
    routebench::EngineRouter_t library(Images(country.product), kWorkBuffer, kNodeCache);
    const std::vector<Pair_t> pairs = RandomPairs(country.extract.network, countryPairs, 16);
    ModeFigures_t both[2];
    for (bool fastest : {true, false}) {
        // ROUTE_BENCH_MODE=fastest or shortest runs that mode alone (the modes are then not
        // compared pair by pair).
        if (const char* only = std::getenv("ROUTE_BENCH_MODE"); only && *only && std::string(only) != (fastest ? "fastest" : "shortest"))
            continue;
        const ModeFigures_t& f = both[fastest ? 0 : 1] = RunMode(country, pairs, fastest, engine, library, nullptr);
        PrintModeGoals(f, fastest, fastest ? g.libraryFastest : g.libraryShortest);
        if (f.engine) std::printf("  goals judged on %s\n", f.judged);
        if (f.engine) {
            std::printf("  goal: median < %.0f ms: %.3f ms, %s; p95 < %.0f ms: %.3f ms, %s; inside %u KB: %.0f KB, %s\n", g.median, f.engineMedian,
                        Verdict(f.engineMedian < g.median).c_str(), g.p95, f.engineP95, Verdict(f.engineP95 < g.p95).c_str(), kWorkBuffer / 1024,
                        f.engineBufferMax / 1024, Verdict(f.engineBufferMax <= kWorkBuffer).c_str());
            std::printf("        the search alone between the pairs' nodes: median %.3f ms, p95 %.3f ms\n", f.searchMedian, f.searchP95);
        } else {
            std::printf("  goal: median < %.0f ms, p95 < %.0f ms inside the 4 MB work buffer: not measured\n", g.median, g.p95);
        }
        if (f.library)
            std::printf("        as the map product library runs it (its buffer ladder, 4 MB first): median %.3f ms, %s; "
                        "p95 %.3f ms, %s; at most %.0f KB used\n",
                        f.libraryMedian, Verdict(f.libraryMedian < g.median).c_str(), f.libraryP95, Verdict(f.libraryP95 < g.p95).c_str(),
                        f.libraryBufferMax / 1024);
    }
    PrintModesAgainstEachOther(both[0], both[1]);
}

// A program run as a child process: its wall time and peak memory (MiB), false when it failed.
struct ChildRun_t {
    bool ok = false;
    double seconds = 0, peakMiB = 0;
};

// Runs `args` with stdout and stderr into `log`, from the calling process; waits for it.
ChildRun_t ForkAndWait(const std::vector<std::string>& args, const std::string& log)
{
    ChildRun_t out;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return out;
    if (pid == 0) {
        if (std::FILE* f = std::freopen(log.c_str(), "w", stdout)) (void)f;
        dup2(fileno(stdout), 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid) return out;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.peakMiB = use.ru_maxrss / 1024.0;
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

// The timed programs are started by a small launcher process, forked before the bench holds any
// data. Linux carries a process's peak memory over fork and exec, so a program forked from the
// bench once it holds a product and Boost's graph would report the bench's pages as its own peak.
class ChildLauncher_t {
public:
    static ChildLauncher_t& Instance()
    {
        static ChildLauncher_t launcher;
        return launcher;
    }

    void Start()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            close(ends[0]);
            close(ends[1]);
            return;
        }
        if (pid == 0) {
            close(ends[0]);
            Serve(ends[1]);
        }
        close(ends[1]);
        socket_ = ends[0];
    }

    ChildRun_t Run(const std::vector<std::string>& args, const std::string& log)
    {
        if (socket_ < 0) return ForkAndWait(args, log);
        std::string request;
        auto put = [&request](const std::string& text) {
            const std::uint32_t n = static_cast<std::uint32_t>(text.size());
            request.append(reinterpret_cast<const char*>(&n), sizeof n);
            request += text;
        };
        put(std::to_string(args.size()));
        put(log);
        for (const std::string& a : args) put(a);
        ChildRun_t out;
        if (!WriteAll(socket_, request.data(), request.size()) || !ReadAll(socket_, &out, sizeof out)) return ForkAndWait(args, log);
        return out;
    }

private:
    static bool WriteAll(int fd, const void* data, std::size_t size)
    {
        const char* p = static_cast<const char*>(data);
        while (size != 0) {
            const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    static bool ReadAll(int fd, void* data, std::size_t size)
    {
        char* p = static_cast<char*>(data);
        while (size != 0) {
            const ssize_t n = recv(fd, p, size, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    static bool ReadText(int fd, std::string* text)
    {
        std::uint32_t n = 0;
        if (!ReadAll(fd, &n, sizeof n) || n > (1u << 20)) return false;
        text->assign(n, '\0');
        return n == 0 || ReadAll(fd, text->data(), n);
    }

    [[noreturn]] static void Serve(int fd)
    {
        for (;;) {
            std::string count, log;
            if (!ReadText(fd, &count) || !ReadText(fd, &log)) _exit(0);
            std::vector<std::string> args(std::min<unsigned long>(std::strtoul(count.c_str(), nullptr, 10), 1000));
            for (std::string& a : args)
                if (!ReadText(fd, &a)) _exit(0);
            const ChildRun_t run = ForkAndWait(args, log);
            if (!WriteAll(fd, &run, sizeof run)) _exit(0);
        }
    }

    int socket_ = -1;
};

ChildRun_t RunChild(const std::vector<std::string>& args, const std::string& log)
{
    return ChildLauncher_t::Instance().Run(args, log);
}

// A synthetic country written as an OpenStreetMap file (about `nodes` nodes), made into a product
// by velmor-mapgen and into a Routino database by planetsplitter, both timed as programs on the
// same file; then the random pairs through the engine, Routino and Boost in both modes. Goals:
// every pair Routino routes is routed in both modes; velmor-mapgen within 3x of planetsplitter's
// time and memory.
void RunOsmCountry(const std::string& work, std::uint64_t nodes, std::uint32_t pairCount)
{
    const std::string tag = std::to_string(nodes / 1000) + "k";
    const std::string osm = work + "/osm-country-" + tag + ".osm";
    const osmcountry::Options_t options = osmcountry::ForNodes(nodes);
    const auto t0 = std::chrono::steady_clock::now();
    const osmcountry::Counts_t c = osmcountry::Write(options, osm);
    std::printf("\nSynthetic OpenStreetMap country %s: %ux%u towns, %llu nodes, %llu ways (%llu of motorway, %llu ramps), "
                "%llu restrictions, %llu addresses; written in %.1f s, %.0f MB\n",
                tag.c_str(), options.townsX, options.townsY, static_cast<unsigned long long>(c.nodes), static_cast<unsigned long long>(c.ways),
                static_cast<unsigned long long>(c.motorwayWays), static_cast<unsigned long long>(c.rampWays),
                static_cast<unsigned long long>(c.restrictions), static_cast<unsigned long long>(c.addresses),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), std::filesystem::file_size(osm) / 1e6);
    // Both tools as programs on the same file, one after the other.
    const std::string mapgenDir = work + "/osm-country-" + tag + "-mapgen", routinoDir = work + "/osm-country-" + tag + "-timed";
    std::filesystem::create_directories(routinoDir);
    const ChildRun_t mg = RunChild({VELMOR_MAPGEN_PROGRAM, osm, mapgenDir}, work + "/velmor-mapgen-" + tag + ".log");
    const ChildRun_t ps = RunChild({"planetsplitter", "--dir=" + routinoDir, "--tagging=/usr/share/routino/tagging.xml", osm},
                                   work + "/planetsplitter-" + tag + ".log");
    std::error_code ec;
    std::filesystem::remove_all(mapgenDir, ec);
    std::filesystem::remove_all(routinoDir, ec);
    if (mg.ok && ps.ok)
        std::printf("  velmor-mapgen %.1f s, %.0f MiB; planetsplitter %.1f s, %.0f MiB: time %.1fx, %s; memory %.1fx, %s "
                    "(goal: within 3x of planetsplitter)\n",
                    mg.seconds, mg.peakMiB, ps.seconds, ps.peakMiB, mg.seconds / std::max(1e-6, ps.seconds),
                    Verdict(mg.seconds <= 3 * ps.seconds).c_str(), mg.peakMiB / std::max(1e-6, ps.peakMiB),
                    Verdict(mg.peakMiB <= 3 * ps.peakMiB).c_str());
    else
        std::printf("  velmor-mapgen %s, planetsplitter %s: not measured (see the logs in %s)\n", mg.ok ? "ran" : "failed",
                    ps.ok ? "ran" : "failed", work.c_str());
    DataSet_t d;
    d.osm = osm;
    d.extract = mapgen::ReadOsm(osm);
    mapgen::Options_t o;
    o.folder = work + "/osm-country-" + tag;
    o.productName = "Synthetic Country";
    d.product = mapgen::MakeProduct(d.extract, o);
    d.name = "Synthetic country " + tag + " (" + std::to_string(d.extract.network.junctions.size()) + " junctions, " +
             std::to_string(d.product.maps.size()) + " maps)";
    d.referencePairs = kCountryReferencePairs;
    const routebench::RoutinoRouter_t routino(osm, work + "/routino-osm-country-" + tag);
    routebench::EngineRouter_t engine(Images(d.product), kWorkBuffer, kNodeCache);
    routebench::EngineRouter_t library(Images(d.product), kWorkBuffer, kNodeCache);
    const std::vector<Pair_t> pairs = RandomPairs(d.extract.network, pairCount, 18);
    ModeFigures_t both[2];
    for (bool fastest : {true, false}) {
        const ModeFigures_t& f = both[fastest ? 0 : 1] = RunMode(d, pairs, fastest, engine, library, &routino);
        std::uint32_t routed = 0, missed = 0;
        for (std::size_t i = 0; i < f.routinoFound.size() && i < f.metres.size(); ++i) {
            if (!f.routinoFound[i]) continue;
            ++routed;
            if (std::isnan(f.metres[i])) ++missed;
        }
        if (f.routino && f.engine)
            std::printf("  goal: every pair Routino routes is routed (%s): Routino %u, engine missed %u, %s\n", fastest ? "fastest" : "shortest",
                        routed, missed, Verdict(missed == 0).c_str());
        else
            std::printf("  goal: every pair Routino routes is routed: not measured (%s)\n", routino.Ready() ? "no engine" : routino.Why().c_str());
        if (f.engine)
            std::printf("  over Boost's optimum: median %+.2f %%, p95 %+.2f %%, worst %+.2f %%, %.1f %% within 1 %%\n", f.overMedian, f.overP95,
                        f.overMax, f.overWithin1);
    }
    PrintModesAgainstEachOther(both[0], both[1]);
    std::filesystem::remove(osm, ec);
}

} // namespace

// Arguments: "liechtenstein", "country", "country4m" or "osm" runs that data set alone (all of
// them by default); a number after it sets the pairs of that data set (1,000 by default; the first
// pairs of the same sequence, for a profile of a few routes). "osm" takes the size of its
// synthetic country in nodes as well ("osm 2000000 200"; by default 250,000 and 1,000,000 nodes,
// 200 pairs each). The products and databases go into a temporary folder, removed at the end
// (kept with ROUTE_BENCH_KEEP set).
int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    const std::uint32_t countryPairs = only != "osm" && argc > 2 ? static_cast<std::uint32_t>(std::clamp(std::atol(argv[2]), 10L, 100000L))
                                                                 : kBenchPairs;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures appear as they are measured, also into a file
    ChildLauncher_t::Instance().Start();
    const std::string data = std::string(VELMOR_SOURCE_DIR) + "/../shared/data";
    const routebench::WorkFolder_t workFolder("bench_route");
    if (workFolder.Empty()) {
        std::fprintf(stderr, "bench_route: cannot make a temporary folder in %s\n", std::filesystem::temp_directory_path().c_str());
        return 1;
    }
    const std::string& work = workFolder.Path();
    std::printf("bench_route: work buffer %u KB, decoded nodes kept up to %zu MB; data in %s; %s\n", kWorkBuffer / 1024, kNodeCache >> 20,
                work.c_str(), mapgen::kAttribution);
    try {
        if (only == "osm") {
            const std::uint64_t nodes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
            const std::uint32_t pairs = argc > 3 ? static_cast<std::uint32_t>(std::clamp(std::atol(argv[3]), 10L, 100000L)) : 200;
            if (nodes != 0) {
                RunOsmCountry(work, nodes, pairs);
            } else {
                RunOsmCountry(work, 250000, pairs);
                RunOsmCountry(work, 1000000, pairs);
            }
            return 0;
        }
        const bool countryOnly = only == "country" || only == "country4m";
        const DataSet_t li = countryOnly ? DataSet_t{} : Liechtenstein(data, work);
        if (countryOnly) {
        } else if (li.extract.network.junctions.empty()) {
            std::printf("\nLiechtenstein: skipped, no %s\n", li.osm.c_str());
        } else {
            std::printf("\nLiechtenstein: %zu junctions, %zu roads, %zu maps\n", li.extract.network.junctions.size(),
                        li.extract.network.roads.size(), li.product.maps.size());
            const routebench::RoutinoRouter_t routino(li.osm, work + "/routino-liechtenstein");
            routebench::EngineRouter_t engine(Images(li.product), kWorkBuffer, kNodeCache);
            routebench::EngineRouter_t library(Images(li.product), kWorkBuffer, kNodeCache);
            // The library opens the maps of the installed product.
            ::setenv("VELMOR_REGISTRY_DIR", li.product.registry.c_str(), 1);
            routebench::LibraryRouter_t mplLibrary(li.productCode, Images(li.product));
            const std::vector<Pair_t> pairs = RandomPairs(li.extract.network, only == "liechtenstein" && argc > 2 ? countryPairs : kBenchPairs, 15);
            ModeFigures_t both[2];
            for (bool fastest : {true, false}) {
                const ModeFigures_t& f = both[fastest ? 0 : 1] = RunMode(li, pairs, fastest, engine, library, &routino, &mplLibrary);
                PrintModeGoals(f, fastest, fastest ? 0.42 : 0.37);
                if (f.engine) std::printf("  goals judged on %s\n", f.judged);
                if (f.engine && f.routino)
                    std::printf("  goal: engine >= 10x faster than Routino per route (median): %.1fx, %s (processor time %.1fx)\n",
                                f.routinoMedian / std::max(1e-6, f.engineMedian),
                                Verdict(f.routinoMedian >= 10 * f.engineMedian).c_str(),
                                f.routinoCpuMedian / std::max(1e-6, f.engineCpuMedian));
                else
                    std::printf("  goal: engine >= 10x faster than Routino per route: not measured\n");
                if (f.library && f.routino)
                    std::printf("        as the map product library runs it (engine library): %.1fx, %s (processor time %.1fx)\n",
                                f.routinoMedian / std::max(1e-6, f.libraryMedian), Verdict(f.routinoMedian >= 10 * f.libraryMedian).c_str(),
                                f.routinoCpuMedian / std::max(1e-6, f.libraryCpuMedian));
                if (!fastest) {
                    if (f.engine)
                        std::printf("  goal: cost within 1 %% of the optimum at the median (distance): %+.2f %%, %s\n", f.overMedian,
                                    Verdict(f.overMedian <= 1.0).c_str());
                    if (f.library)
                        std::printf("        as the map product library runs it: %+.2f %%, %s\n", f.libraryOverMedian,
                                    Verdict(f.libraryOverMedian <= 1.0).c_str());
                    // The default configuration adds class, turn and road-change costs to the
                    // metres in distance mode; with them off the route is the shortest one.
                    if (f.plain)
                        std::printf("        distance alone (class, turn and road-change costs off): %+.2f %%, %s\n", f.plainOver,
                                    Verdict(f.plainOver <= 1.0).c_str());
                    else
                        std::printf("  goal: cost within 1 %% of the optimum at the median (distance): not measured\n");
                }
            }
            PrintModesAgainstEachOther(both[0], both[1]);
            std::printf("\nLiechtenstein, route ends off the junctions\n");
            PrintEnds(MeasureEnds(li.extract.network, engine, 2000, 17, &li.product.plans[0]));
            RunAvoidedAreas(li.extract.network, pairs, engine);
        }
        if (only == "liechtenstein") return 0;
        // About a million junctions over 16 maps, and about four million over 64.
        if (only != "country4m") RunCountry(work, {"32x32x32", 4, "country", 5, 25, 4.3, 3.2}, countryPairs);
        if (only != "country") RunCountry(work, {"64x64x32", 8, "country4m", 10, 30, 0, 0}, countryPairs);
        if (only.empty()) {
            RunOsmCountry(work, 250000, 200);
            RunOsmCountry(work, 1000000, 200);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_route: %s\n", e.what());
        return 1;
    }
    return 0;
}
