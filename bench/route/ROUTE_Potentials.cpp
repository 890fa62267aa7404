// bench_route_potentials: how much of the top road network (levels 3 and 4: the main streets,
// the main roads between towns and the motorways) a bidirectional search settles between two of
// its junctions, by the lower bound that steers it, on the generated countries of bench_route.
// The search is the route search's own scheme on that network: both sides keyed by half the
// difference of the bounds to the end and from the start, stopped once the two first keys add
// up to the best meeting (so every row finds the exact optimum, checked against plain
// Dijkstra). The bounds: none (Dijkstra both ways), the straight line at 0.985 of the metres
// on the sphere (what the distance mode takes), and landmark bounds (the triangle inequality
// over distances from and to eight landmarks picked farthest first, with the straight line as
// a floor), each with equal keys taken in arrival order or the costlier state first. Then, on
// the countries, the climb on the whole network (Climb_t): both sides on every link until each
// settled a given number of states, then on the top network alone, with the straight line or
// with landmark bounds once both climbed. It measures the lever alone: the engine's level
// rows, its kept states, map edges and work area are not in it. Arguments: "country" (32x32x32), "country4m" (64x64x32) or "liechtenstein" (the shared
// extract as velmor-mapgen reads it, every level: its routes are searched on every level), the
// pairs (300).

#include "MapgenOsm.h"

#include "mapengine/network/MDB_Landmarks.h"
#include "support/SUP_RoadNetwork.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kLandmarks = MDB_LANDMARKS;

// The top network as adjacency arrays, forward and reversed.
struct Graph_t {
    std::vector<std::uint32_t> junction;  // network junction of each vertex
    std::vector<std::uint32_t> first[2], to[2];
    std::vector<double> metres[2];
    std::vector<std::uint8_t> top[2];  // the link is of level 3 or above
    std::vector<double> lat, lon;  // radians
    std::size_t size() const { return junction.size(); }
};

Graph_t TopNetwork(const support::RoadNetwork_t& net, int lowest)
{
    Graph_t g;
    std::vector<std::uint32_t> vertex(net.junctions.size(), 0xFFFFFFFFu);
    struct Edge_t {
        std::uint32_t a, b;
        double m;
        std::uint8_t top;
    };
    std::vector<Edge_t> edges;
    const auto add = [&](std::uint32_t j) {
        if (vertex[j] == 0xFFFFFFFFu) {
            vertex[j] = static_cast<std::uint32_t>(g.junction.size());
            g.junction.push_back(j);
        }
        return vertex[j];
    };
    for (const support::RnRoad_t& r : net.roads) {
        if (r.level < lowest) continue;
        for (std::size_t i = 0; i + 1 < r.junctions.size(); ++i) {
            const std::uint32_t a = add(r.junctions[i]), b = add(r.junctions[i + 1]);
            const double m = support::RnEdgeMetres(net, r, i);
            const std::uint8_t top = r.level >= 3 ? 1 : 0;
            edges.push_back({a, b, m, top});
            if (!r.oneWay) edges.push_back({b, a, m, top});
        }
    }
    const std::size_t n = g.size();
    for (int d = 0; d < 2; ++d) {
        g.first[d].assign(n + 1, 0);
        for (const Edge_t& e : edges) ++g.first[d][(d ? e.b : e.a) + 1];
        for (std::size_t v = 0; v < n; ++v) g.first[d][v + 1] += g.first[d][v];
        std::vector<std::uint32_t> at(g.first[d].begin(), g.first[d].end() - 1);
        g.to[d].resize(edges.size());
        g.metres[d].resize(edges.size());
        g.top[d].resize(edges.size());
        for (const Edge_t& e : edges) {
            const std::uint32_t k = at[d ? e.b : e.a]++;
            g.to[d][k] = d ? e.a : e.b;
            g.metres[d][k] = e.m;
            g.top[d][k] = e.top;
        }
    }
    for (std::uint32_t j : g.junction) {
        g.lat.push_back(net.junctions[j].lat * M_PI / 2147483648.0);
        g.lon.push_back(net.junctions[j].lon * M_PI / 2147483648.0);
    }
    return g;
}

// Metres on the sphere of the map's circumference (the network's own measure).
double Sphere(const Graph_t& g, std::uint32_t a, std::uint32_t b)
{
    const double dlat = g.lat[b] - g.lat[a], dlon = g.lon[b] - g.lon[a];
    const double h = std::sin(dlat / 2) * std::sin(dlat / 2) + std::cos(g.lat[a]) * std::cos(g.lat[b]) * std::sin(dlon / 2) * std::sin(dlon / 2);
    return 40075016.0 / M_PI * std::asin(std::min(1.0, std::sqrt(h)));
}

// Distances from one vertex over direction d (0 forward, 1 reversed: distances to it), over
// the links of level 3 and above alone with topOnly; with a target, only until it is settled.
std::vector<double> Dijkstra(const Graph_t& g, std::uint32_t from, int d, bool topOnly = false, std::uint32_t target = 0xFFFFFFFFu)
{
    std::vector<double> dist(g.size(), kInf);
    using Item_t = std::pair<double, std::uint32_t>;
    std::priority_queue<Item_t, std::vector<Item_t>, std::greater<>> q;
    dist[from] = 0;
    q.push({0, from});
    while (!q.empty()) {
        const auto [c, v] = q.top();
        q.pop();
        if (c > dist[v]) continue;
        if (v == target) break;
        for (std::uint32_t k = g.first[d][v]; k < g.first[d][v + 1]; ++k) {
            if (topOnly && !g.top[d][k]) continue;
            const double nc = c + g.metres[d][k];
            if (nc < dist[g.to[d][k]]) {
                dist[g.to[d][k]] = nc;
                q.push({nc, g.to[d][k]});
            }
        }
    }
    return dist;
}

using Landmarks_t = MDB_landmark_table_type;

// Landmarks farthest first over the links of the network (of level 3 and above alone with
// topOnly: other vertices then have no distances), at their whole metres (rounded down, so
// that the bounds stay below the network's own metres).
Landmarks_t PickLandmarks(const Graph_t& g, bool topOnly = false)
{
    std::vector<MDB_landmark_link_type> links;
    for (std::uint32_t v = 0; v < g.size(); ++v)
        for (std::uint32_t k = g.first[0][v]; k < g.first[0][v + 1]; ++k)
            if (!topOnly || g.top[0][k]) links.push_back({v, g.to[0][k], static_cast<std::uint32_t>(std::floor(g.metres[0][k]))});
    return MDB_landmarks_pick(MDB_landmark_graph(static_cast<std::uint32_t>(g.size()), links));
}

enum Bound_t { kNone, kLine, kLandmark };

struct Item_t {
    double key, cost;
    std::uint32_t v;
};
// Heap order: the lower key first; of equal keys, with costlier set, the costlier state.
struct Later_t {
    bool costlier = false;
    bool operator()(const Item_t& a, const Item_t& b) const
    {
        if (a.key != b.key) return a.key > b.key;
        return costlier && a.cost < b.cost;
    }
};

// Both sides' labels: the metres from the origin (infinite: none) and whether settled, cleared
// between searches where a search touched them.
struct Labels_t {
    std::vector<double> dist[2];
    std::vector<std::uint8_t> settled[2];
    std::vector<std::uint32_t> touched;

    void Reset(std::size_t n)
    {
        for (int d = 0; d < 2; ++d)
            if (dist[d].size() != n) {
                dist[d].assign(n, kInf);
                settled[d].assign(n, 0);
            }
        for (std::uint32_t v : touched)
            for (int d = 0; d < 2; ++d) {
                dist[d][v] = kInf;
                settled[d][v] = 0;
            }
        touched.clear();
    }
};

struct Search_t : Labels_t {
    const Graph_t& g;
    const Landmarks_t& l;
    Bound_t bound;
    bool costlierFirst;

    // A lower bound of the metres from v to w (forward graph).
    double Lower(std::uint32_t v, std::uint32_t w) const
    {
        if (bound == kNone) return 0;
        const double b = 0.985 * Sphere(g, v, w);
        return bound == kLandmark ? std::max(b, MDB_landmark_bound(l, v, w)) : b;
    }

    // Settled states and the metres of the best route.
    std::pair<std::uint64_t, double> Run(std::uint32_t s, std::uint32_t t)
    {
        Reset(g.size());
        const auto pot = [&](std::uint32_t v) { return (Lower(v, t) - Lower(s, v)) / 2; };
        std::priority_queue<Item_t, std::vector<Item_t>, Later_t> q[2] = {std::priority_queue<Item_t, std::vector<Item_t>, Later_t>(Later_t{costlierFirst}),
                                                                           std::priority_queue<Item_t, std::vector<Item_t>, Later_t>(Later_t{costlierFirst})};
        dist[0][s] = 0;
        dist[1][t] = 0;
        touched.push_back(s);
        touched.push_back(t);
        q[0].push({pot(s), 0, s});
        q[1].push({-pot(t), 0, t});
        double best = s == t ? 0 : kInf;
        std::uint64_t count = 0;
        int side = 0;
        while (!q[0].empty() && !q[1].empty()) {
            if (q[0].top().key + q[1].top().key >= best) break;
            side = q[0].size() <= q[1].size() ? 0 : 1;
            const Item_t it = q[side].top();
            q[side].pop();
            if (settled[side][it.v] || it.cost > dist[side][it.v]) continue;
            settled[side][it.v] = 1;
            ++count;
            for (std::uint32_t k = g.first[side][it.v]; k < g.first[side][it.v + 1]; ++k) {
                const std::uint32_t w = g.to[side][k];
                const double nc = it.cost + g.metres[side][k];
                if (nc < dist[side][w]) {
                    if (dist[0][w] == kInf && dist[1][w] == kInf) touched.push_back(w);
                    dist[side][w] = nc;
                    q[side].push({nc + (side == 0 ? pot(w) : -pot(w)), nc, w});
                }
                if (dist[1 - side][w] != kInf) best = std::min(best, nc + dist[1 - side][w]);
            }
        }
        return {count, best};
    }
};

// The route search's climb on the whole network: both sides first on every link with the
// straight line, each taking the links of level 3 and above alone once it has settled `climb`
// states (its open states off that network given up). Once both have climbed, with landmarks
// set, both heaps are keyed again by landmark bounds over the top network towards a top-network
// state of the other side (each side's least-keyed open state: the bound need not hold for the
// end itself, the potential has only to keep every top link's reduced cost non-negative, which
// the triangle inequality of landmark distances over those links gives), floored by the
// straight line. Either way the climbed search stops by the same test and finds the same,
// exact, optimum of the climbed problem.
struct Climb_t : Labels_t {
    const Graph_t& g;
    const Landmarks_t& l;  // over the top network
    bool landmarks;
    std::uint32_t climb;
    std::uint32_t s = 0, t = 0, star[2] = {0, 0};
    bool rekeyed = false;
    std::uint64_t beforeBoth = 0;  // states settled before both sides had climbed

    double Line(std::uint32_t v, std::uint32_t w) const { return 0.985 * Sphere(g, v, w); }
    // Landmark bound of the top-network metres from v to w.
    double Alt(std::uint32_t v, std::uint32_t w) const { return MDB_landmark_bound(l, v, w); }
    double Pot(std::uint32_t v) const
    {
        if (!rekeyed) return (Line(v, t) - Line(s, v)) / 2;
        return (std::max(Line(v, t), Alt(v, star[1])) - std::max(Line(s, v), Alt(star[0], v))) / 2;
    }

    // Settled states, the metres of the route found.
    std::pair<std::uint64_t, double> Run(std::uint32_t from, std::uint32_t to)
    {
        s = from;
        t = to;
        rekeyed = false;
        beforeBoth = 0;
        Reset(g.size());
        std::vector<Item_t> heap[2];
        const Later_t later{false};
        const auto push = [&](int d, const Item_t& it) {
            heap[d].push_back(it);
            std::push_heap(heap[d].begin(), heap[d].end(), later);
        };
        dist[0][s] = 0;
        dist[1][t] = 0;
        touched.push_back(s);
        touched.push_back(t);
        push(0, {Pot(s), 0, s});
        push(1, {-Pot(t), 0, t});
        double best = s == t ? 0 : kInf;
        std::uint64_t count[2] = {0, 0};
        bool up[2] = {false, false};
        const auto isTop = [&](std::uint32_t v) {
            for (std::uint32_t k = g.first[0][v]; k < g.first[0][v + 1]; ++k)
                if (g.top[0][k]) return true;
            for (std::uint32_t k = g.first[1][v]; k < g.first[1][v + 1]; ++k)
                if (g.top[1][k]) return true;
            return false;
        };
        while (!heap[0].empty() && !heap[1].empty()) {
            if (heap[0].front().key + heap[1].front().key >= best) break;
            // As in the route search, a side on a higher level hands over to the one below it.
            const int side = up[0] != up[1] ? (up[0] ? 1 : 0) : heap[0].size() <= heap[1].size() ? 0 : 1;
            std::pop_heap(heap[side].begin(), heap[side].end(), later);
            const Item_t it = heap[side].back();
            heap[side].pop_back();
            if (settled[side][it.v] || it.cost > dist[side][it.v]) continue;
            settled[side][it.v] = 1;
            ++count[side];
            for (std::uint32_t k = g.first[side][it.v]; k < g.first[side][it.v + 1]; ++k) {
                if (up[side] && !g.top[side][k]) continue;
                const std::uint32_t w = g.to[side][k];
                const double nc = it.cost + g.metres[side][k];
                if (nc < dist[side][w]) {
                    if (dist[0][w] == kInf && dist[1][w] == kInf) touched.push_back(w);
                    dist[side][w] = nc;
                    push(side, {nc + (side == 0 ? Pot(w) : -Pot(w)), nc, w});
                }
                if (dist[1 - side][w] != kInf) best = std::min(best, nc + dist[1 - side][w]);
            }
            if (!up[side] && count[side] >= climb) {
                // The climb: open states off the top network go (their entries stay behind as
                // stale ones in neither variant: they are dropped here).
                up[side] = true;
                std::vector<Item_t> kept;
                for (const Item_t& e : heap[side])
                    if (!settled[side][e.v] && e.cost <= dist[side][e.v] && isTop(e.v)) kept.push_back(e);
                heap[side] = std::move(kept);
                std::make_heap(heap[side].begin(), heap[side].end(), later);
                if (heap[side].empty()) break;
            }
            if (up[0] && up[1] && beforeBoth == 0) beforeBoth = count[0] + count[1];
            if (landmarks && up[0] && up[1] && !rekeyed && !heap[0].empty() && !heap[1].empty()) {
                star[0] = heap[0].front().v;
                star[1] = heap[1].front().v;
                rekeyed = true;
                for (int d = 0; d < 2; ++d) {
                    for (Item_t& e : heap[d]) e.key = e.cost + (d == 0 ? Pot(e.v) : -Pot(e.v));
                    std::make_heap(heap[d].begin(), heap[d].end(), later);
                }
            }
        }
        return {count[0] + count[1], best};
    }
};

double Quantile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv)
{
    const std::string which = argc > 1 ? argv[1] : "country";
    const std::uint32_t pairs = argc > 2 ? static_cast<std::uint32_t>(std::clamp(std::atol(argv[2]), 10L, 100000L)) : 300;
    support::RoadNetwork_t net;
    if (which == "liechtenstein") {
        const std::string osm = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
        try {
            net = mapgen::ReadOsm(osm).network;
        } catch (const std::exception& e) {
            std::printf("bench_route_potentials: Liechtenstein skipped (%s)\n", e.what());
            return 0;
        }
    } else {
        support::CountryOptions_t o;
        o.townsX = o.townsY = which == "country4m" ? 64 : 32;
        o.streets = 32;
        net = support::GeneratedCountry(o);
    }
    const Graph_t g = TopNetwork(net, which == "liechtenstein" ? 0 : 3);
    const auto t0 = std::chrono::steady_clock::now();
    const Landmarks_t lm = PickLandmarks(g);
    const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("bench_route_potentials: %s (%zu junctions), top network %zu junctions, %zu links; %d landmarks in %.0f ms, %.1f MB\n",
                which.c_str(), net.junctions.size(), g.size(), g.to[0].size(), kLandmarks, buildMs,
                2.0 * g.size() * kLandmarks * sizeof(std::uint32_t) / 1048576.0);
    std::mt19937 random(16);
    std::uniform_int_distribution<std::uint32_t> pick(0, static_cast<std::uint32_t>(g.size() - 1));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;
    for (std::uint32_t i = 0; i < pairs; ++i) ends.push_back({pick(random), pick(random)});
    struct Row_t {
        const char* name;
        Bound_t bound;
        bool costlierFirst;
    };
    const Row_t rows[] = {
        {"none (Dijkstra both ways)", kNone, false},
        {"straight line", kLine, false},
        {"straight line, costlier first", kLine, true},
        {"landmarks", kLandmark, false},
        {"landmarks, costlier first", kLandmark, true},
    };
    std::vector<double> exact;
    std::printf("%-32s %12s %12s %10s %10s  %s\n", "bound", "settled med", "settled p95", "us med", "us p95", "exact");
    for (const Row_t& row : rows) {
        Search_t search{{}, g, lm, row.bound, row.costlierFirst};
        std::vector<double> settled, us;
        std::uint32_t wrong = 0;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            const auto a = std::chrono::steady_clock::now();
            const auto [count, metres] = search.Run(ends[i].first, ends[i].second);
            us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
            settled.push_back(double(count));
            if (exact.size() <= i) exact.push_back(metres);
            else if (std::fabs(exact[i] - metres) > 0.5) ++wrong;
        }
        std::printf("%-32s %12.0f %12.0f %10.0f %10.0f  %s\n", row.name, Quantile(settled, 0.5), Quantile(settled, 0.95), Quantile(us, 0.5),
                    Quantile(us, 0.95), wrong ? (std::to_string(wrong) + " pairs off the optimum").c_str() : "every pair");
    }
    if (which == "liechtenstein") return 0;
    // The climb on the whole network, from and to any junction.
    const Graph_t whole = TopNetwork(net, 0);
    const Landmarks_t top = PickLandmarks(whole, true);
    std::uniform_int_distribution<std::uint32_t> any(0, static_cast<std::uint32_t>(whole.size() - 1));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> climbEnds;
    for (std::uint32_t i = 0; i < pairs; ++i) climbEnds.push_back({any(random), any(random)});
    std::vector<double> optimum;
    for (const auto& [a, b] : climbEnds) optimum.push_back(Dijkstra(whole, a, 0, false, b)[b]);
    {
        // Without a climb: the exact search over the whole network, with the straight line and
        // with landmarks over the whole network (what they would take for every junction).
        const auto t1 = std::chrono::steady_clock::now();
        const Landmarks_t all = PickLandmarks(whole);
        std::printf("\nwhole network %zu junctions, no climb; %d landmarks over it in %.0f ms, %.1f MB\n", whole.size(), kLandmarks,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count(),
                    2.0 * whole.size() * kLandmarks * sizeof(std::uint32_t) / 1048576.0);
        std::printf("%-32s %12s %12s %10s %10s\n", "bound", "settled med", "settled p95", "us med", "us p95");
        for (const Bound_t bound : {kLine, kLandmark}) {
            Search_t search{{}, whole, all, bound, false};
            std::vector<double> settled, us;
            std::uint32_t wrong = 0;
            for (std::size_t i = 0; i < climbEnds.size(); ++i) {
                const auto a = std::chrono::steady_clock::now();
                const auto [count, metres] = search.Run(climbEnds[i].first, climbEnds[i].second);
                us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
                settled.push_back(double(count));
                if (std::fabs(metres - optimum[i]) > 0.5) ++wrong;
            }
            std::printf("%-32s %12.0f %12.0f %10.0f %10.0f  %s\n", bound == kLine ? "straight line" : "landmarks", Quantile(settled, 0.5),
                        Quantile(settled, 0.95), Quantile(us, 0.5), Quantile(us, 0.95),
                        wrong ? (std::to_string(wrong) + " pairs off the optimum").c_str() : "every pair exact");
        }
    }
    for (const std::uint32_t climb : {2000u, 6000u}) {
        std::printf("\nwhole network %zu junctions, each side on the top network after %u states\n", whole.size(), climb);
        std::printf("%-32s %12s %12s %10s %10s  %s\n", "bound once both climbed", "settled med", "settled p95", "us med", "us p95",
                    "over the optimum: median, p95, within 1 %");
        std::vector<double> first;
        for (const bool landmarks : {false, true}) {
            Climb_t search{{}, whole, top, landmarks, climb};
            std::vector<double> settled, us, over, before;
            std::uint32_t differ = 0, within = 0;
            for (std::size_t i = 0; i < climbEnds.size(); ++i) {
                const auto a = std::chrono::steady_clock::now();
                const auto [count, metres] = search.Run(climbEnds[i].first, climbEnds[i].second);
                us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
                settled.push_back(double(count));
                before.push_back(double(search.beforeBoth ? search.beforeBoth : count));
                if (first.size() <= i) first.push_back(metres);
                else if (std::fabs(first[i] - metres) > 0.5) ++differ;
                if (optimum[i] > 0 && std::isfinite(optimum[i])) {
                    over.push_back(100 * (metres - optimum[i]) / optimum[i]);
                    if (over.back() <= 1) ++within;
                }
            }
            std::printf("%-32s %12.0f %12.0f %10.0f %10.0f  %+.2f %%, %+.2f %%, %.1f %%%s\n", landmarks ? "landmarks" : "straight line",
                        Quantile(settled, 0.5), Quantile(settled, 0.95), Quantile(us, 0.5), Quantile(us, 0.95), Quantile(over, 0.5),
                        Quantile(over, 0.95), over.empty() ? 0.0 : 100.0 * within / over.size(),
                        landmarks ? (differ ? (", " + std::to_string(differ) + " pairs not as the straight line's").c_str() : ", as the straight line's")
                                  : "");
            std::printf("  %-30s %12.0f %12.0f\n", "settled before both climbed", Quantile(before, 0.5), Quantile(before, 0.95));
        }
    }
    return 0;
}
