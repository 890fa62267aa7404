// MapgenLevels.cpp - the routing levels of an extract's roads joined into networks.
//
// A route search that has climbed to a level follows only the roads of that level and above, so
// each level must be a network of its own: a long route climbs onto it near its start and comes
// down near its end. The highway tags alone do not give that. A secondary road that ends at a
// village's edge, where its traffic goes on through residential streets, leaves both of its
// pieces as dead ends of its level; the two carriageways of a motorway are joined only by their
// ramps, which are tagged one level lower; a trunk road broken by a short primary piece falls
// apart on the top level. So, level by level from the top:
//
//  - a link road (motorway_link ...) that joins roads of a higher level at both ends takes their
//    level (the interchange ramps between two motorways belong to the motorways' network);
//  - from each dead end of the network of a main-road level (a node where one road of the level
//    ends and only lower roads go on) the nearest nodes of the level within a few kilometres are looked for
//    over the lower roads, and the roads of each such way are raised to the level where the
//    level's own network reaches that node only by a much longer way round;
//  - the pieces of the level that are still apart are then joined by the shortest ways over
//    lower roads between them (a minimum spanning tree over the pieces, by Kruskal).
//
// A raised road keeps its class and speed: only the level its links carry changes.

#include "MapgenOsm.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>
#include <utility>
#include <vector>

namespace mapgen {

namespace {

struct MlEdge_t {
    std::uint32_t to;
    std::uint32_t metres;
    std::uint32_t road;
};

constexpr std::uint32_t kMlNone = std::numeric_limits<std::uint32_t>::max();
constexpr double kMlInf = std::numeric_limits<double>::infinity();

// The search radius of a dead end, by level (metres over the lower roads).
constexpr double kMlReach[5] = {0, 0, 3500, 5000, 6000};
// A target counts as served by the level's own network when it is reached over it within this
// factor of the way over lower roads.
constexpr double kMlDetour = 1.3;
// The lowest level whose dead ends are joined on: level 1 (tertiary roads) is only kept one
// network, as its ways round are short (joining on from each of its many dead ends raised
// streets all over the towns and cost the search more than it saved).
constexpr int kMlDeadEndFloor = 2;
// A way over lower roads that goes on on another road counts this much longer (metres).
constexpr double kMlTurnMetres = 30.0;
// One-way lower roads count this much longer, so that two-way streets are raised first.
constexpr double kMlOneWayFactor = 2.0;

bool MlLink(const support::RnRoad_t& r) { return r.lineType == 0x08 || r.lineType == 0x09; }

// The road can carry a route of cars.
bool MlCarRoad(const support::RnRoad_t& r) { return r.Routable() && r.junctions.size() >= 2 && (r.access & 1) == 0; }

struct MlGraph_t {
    std::vector<std::uint32_t> first;  // CSR offsets per junction
    std::vector<MlEdge_t> edges;
};

MlGraph_t MlBuild(const support::RoadNetwork_t& net)
{
    MlGraph_t g;
    const std::size_t n = net.junctions.size();
    std::vector<std::uint32_t> count(n + 1, 0);
    for (const support::RnRoad_t& r : net.roads) {
        if (!MlCarRoad(r)) continue;
        for (std::size_t i = 0; i + 1 < r.junctions.size(); ++i) ++count[r.junctions[i]], ++count[r.junctions[i + 1]];
    }
    g.first.assign(n + 1, 0);
    for (std::size_t j = 0; j < n; ++j) g.first[j + 1] = g.first[j] + count[j];
    g.edges.resize(g.first[n]);
    std::vector<std::uint32_t> at(g.first.begin(), g.first.end() - 1);
    for (std::uint32_t ri = 0; ri < net.roads.size(); ++ri) {
        const support::RnRoad_t& r = net.roads[ri];
        if (!MlCarRoad(r)) continue;
        for (std::size_t i = 0; i + 1 < r.junctions.size(); ++i) {
            const std::uint32_t a = r.junctions[i], b = r.junctions[i + 1];
            const std::uint32_t m = support::RnEdgeMetres(net, r, i);
            g.edges[at[a]++] = {b, m, ri};
            g.edges[at[b]++] = {a, m, ri};
        }
    }
    return g;
}

// Dijkstra from the sources over the edges `use` allows, up to `radius` metres; targets (when
// given) are reached but not passed through. dist and via (the edge index that reached a node)
// are filled for the nodes touched, listed in `touched` so that the next run clears only them.
struct MlSearch_t {
    std::vector<double> dist;
    std::vector<std::uint32_t> via;
    std::vector<std::uint32_t> touched;
    explicit MlSearch_t(std::size_t n) : dist(n, kMlInf), via(n, kMlNone) {}
    void Clear()
    {
        for (std::uint32_t j : touched) dist[j] = kMlInf, via[j] = kMlNone;
        touched.clear();
    }
    // turn: metres added where the way goes on on another road, so that of ways about as long
    // the one along fewest roads is taken (in a grid of streets many are equally long).
    template <class Use_t, class Stop_t>
    void Run(const MlGraph_t& g, const std::vector<std::uint32_t>& sources, double radius, Use_t use, Stop_t stop, double turn = 0)
    {
        using Item_t = std::pair<double, std::uint32_t>;
        std::priority_queue<Item_t, std::vector<Item_t>, std::greater<Item_t>> heap;
        for (std::uint32_t s : sources) {
            if (dist[s] == kMlInf) touched.push_back(s);
            dist[s] = 0;
            heap.push({0.0, s});
        }
        while (!heap.empty()) {
            const auto [d, u] = heap.top();
            heap.pop();
            if (d > dist[u]) continue;
            if (d > 0 && stop(u)) continue;
            for (std::uint32_t e = g.first[u]; e < g.first[u + 1]; ++e) {
                const MlEdge_t& edge = g.edges[e];
                double w = 0;
                if (!use(edge, w)) continue;
                if (turn > 0 && via[u] != kMlNone && g.edges[via[u]].road != edge.road) w += turn;
                const double nd = d + w;
                if (nd > radius || nd >= dist[edge.to]) continue;
                if (dist[edge.to] == kMlInf) touched.push_back(edge.to);
                dist[edge.to] = nd;
                via[edge.to] = e;
                heap.push({nd, edge.to});
            }
        }
    }
};

// The node an edge index leaves from (edges are stored by their starting node).
std::uint32_t MlFrom(const MlGraph_t& g, std::uint32_t e)
{
    return static_cast<std::uint32_t>(std::upper_bound(g.first.begin(), g.first.end(), e) - g.first.begin() - 1);
}

// Link roads joining higher roads at both ends take the lower of those roads' levels.
std::uint32_t MlLinkLevels(support::RoadNetwork_t& net, const MlGraph_t& g)
{
    std::uint32_t raised = 0;
    for (int round = 0; round < 3; ++round) {  // chains of links
        bool changed = false;
        for (support::RnRoad_t& r : net.roads) {
            if (!MlLink(r) || !MlCarRoad(r)) continue;
            int ends[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                const std::uint32_t j = k == 0 ? r.junctions.front() : r.junctions.back();
                for (std::uint32_t e = g.first[j]; e < g.first[j + 1]; ++e) {
                    const support::RnRoad_t& o = net.roads[g.edges[e].road];
                    if (&o != &r) ends[k] = std::max<int>(ends[k], o.level);
                }
            }
            const int level = std::min(ends[0], ends[1]);
            if (level > r.level) {
                ++raised;
                r.level = static_cast<std::uint8_t>(level);
                changed = true;
            }
        }
        if (!changed) break;
    }
    return raised;
}

// The road's points in order: its junctions and the shape points between them.
std::vector<support::RnPos_t> MlRoadLine(const support::RoadNetwork_t& net, const support::RnRoad_t& r)
{
    std::vector<support::RnPos_t> line;
    for (std::size_t i = 0; i < r.junctions.size(); ++i) {
        if (i > 0 && i - 1 < r.shapes.size()) line.insert(line.end(), r.shapes[i - 1].begin(), r.shapes[i - 1].end());
        line.push_back(net.junctions[r.junctions[i]]);
    }
    return line;
}

// Drops the entries of a list that `named` finds naming a dropped road, and the same entries
// of a list parallel to it (time conditions, classes: a missing entry there is its default).
template <class T, class U, class Named_t>
void MlDropNamed(std::vector<T>& list, std::vector<U>* parallel, Named_t named)
{
    const std::size_t had = parallel != nullptr ? parallel->size() : 0;
    if (parallel != nullptr) parallel->resize(std::max(had, list.size()));
    std::size_t kept = 0, keptParallel = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (named(list[i])) continue;
        if (parallel != nullptr) {
            (*parallel)[kept] = std::move((*parallel)[i]);
            if (i < had) keptParallel = kept + 1;
        }
        list[kept++] = std::move(list[i]);
    }
    list.resize(kept);
    if (parallel != nullptr) parallel->resize(keptParallel);
}

} // namespace

std::uint32_t DropRoadIslands(support::RoadNetwork_t& net, double metres)
{
    const std::size_t n = net.junctions.size();
    std::vector<std::uint32_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0u);
    const auto find = [&](std::uint32_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    std::vector<double> length(net.roads.size(), 0);
    for (std::size_t ri = 0; ri < net.roads.size(); ++ri) {
        const support::RnRoad_t& r = net.roads[ri];
        if (!r.Routable()) continue;
        for (std::size_t i = 0; i + 1 < r.junctions.size(); ++i) {
            length[ri] += support::RnEdgeMetres(net, r, i);
            const std::uint32_t a = find(r.junctions[i]), b = find(r.junctions[i + 1]);
            if (a != b) parent[a] = b;
        }
    }
    // Per piece (its root junction): the length of its roads.
    std::vector<double> pieceMetres(n, 0);
    for (std::size_t ri = 0; ri < net.roads.size(); ++ri) {
        const support::RnRoad_t& r = net.roads[ri];
        if (r.Routable() && !r.junctions.empty()) pieceMetres[find(r.junctions.front())] += length[ri];
    }
    // The longest piece is kept whatever its length (an extract of one short street).
    std::uint32_t longest = kMlNone;
    for (std::uint32_t j = 0; j < n; ++j)
        if (parent[j] == j && (longest == kMlNone || pieceMetres[j] > pieceMetres[longest])) longest = j;
    std::vector<bool> gone(net.roads.size(), false);
    std::uint32_t dropped = 0;
    for (std::size_t ri = 0; ri < net.roads.size(); ++ri) {
        support::RnRoad_t& r = net.roads[ri];
        if (!r.Routable() || r.junctions.empty()) continue;
        const std::uint32_t root = find(r.junctions.front());
        if (root == longest || pieceMetres[root] >= metres) continue;
        std::vector<support::RnPos_t> line = MlRoadLine(net, r);
        if (line.size() < 2) continue;
        r.line = std::move(line);
        r.junctions.clear();
        r.shapes.clear();
        r.lengths.clear();
        r.markedAt = -1;
        r.marks = 0;
        gone[ri] = true;
        ++dropped;
    }
    if (dropped == 0) return 0;
    const auto turnGone = [&](const support::RnTurnBan_t& b) { return gone[b.from] || gone[b.to]; };
    const auto pathGone = [&](const support::RnPathBan_t& p) {
        return std::any_of(p.roads.begin(), p.roads.end(), [&](std::uint32_t r) { return gone[r]; });
    };
    MlDropNamed(net.bans, &net.banTimes, turnGone);
    MlDropNamed(net.classTurns, &net.classOf, turnGone);
    MlDropNamed(net.paths, static_cast<std::vector<int>*>(nullptr), turnGone);
    MlDropNamed(net.signs, static_cast<std::vector<int>*>(nullptr), [&](const support::RnSign_t& s) { return gone[s.road] || gone[s.exit]; });
    MlDropNamed(net.pathBans, &net.pathBanTimes, pathGone);
    MlDropNamed(net.longPaths, static_cast<std::vector<int>*>(nullptr), pathGone);
    MlDropNamed(net.pathClasses, &net.pathClassOf, pathGone);
    return dropped;
}

std::uint32_t JoinRoutingLevels(support::RoadNetwork_t& net)
{
    const MlGraph_t g = MlBuild(net);
    const std::size_t n = net.junctions.size();
    std::vector<std::uint8_t> before(net.roads.size());
    for (std::size_t r = 0; r < net.roads.size(); ++r) before[r] = net.roads[r].level;
    MlLinkLevels(net, g);
    MlSearch_t low(n), high(n);
    for (int level = 4; level >= 1; --level) {
        const auto onLevel = [&](const MlEdge_t& e) { return net.roads[e.road].level >= level; };
        std::vector<std::uint32_t> degree(n, 0);
        std::vector<bool> lower(n, false);
        for (std::uint32_t j = 0; j < n; ++j)
            for (std::uint32_t e = g.first[j]; e < g.first[j + 1]; ++e) {
                if (onLevel(g.edges[e])) ++degree[j];
                else lower[j] = true;
            }
        std::vector<std::uint32_t> raise;  // roads to raise to this level
        const auto lowerUse = [&](const MlEdge_t& e, double& w) {
            if (onLevel(e)) return false;
            w = e.metres * (net.roads[e.road].oneWay ? kMlOneWayFactor : 1.0);
            return true;
        };
        const auto levelUse = [&](const MlEdge_t& e, double& w) {
            if (!onLevel(e)) return false;
            w = e.metres;
            return true;
        };
        const auto raisePath = [&](std::uint32_t t) {
            for (std::uint32_t e = low.via[t]; e != kMlNone; e = low.via[MlFrom(g, e)]) raise.push_back(g.edges[e].road);
        };
        // Dead ends of the level: ways over lower roads to the level's nodes near them.
        for (std::uint32_t u = 0; u < n && level >= kMlDeadEndFloor; ++u) {
            if (degree[u] != 1 || !lower[u]) continue;
            low.Clear();
            std::vector<std::uint32_t> targets;
            low.Run(
                g, {u}, kMlReach[level], lowerUse,
                [&](std::uint32_t j) {
                    if (degree[j] == 0) return false;
                    targets.push_back(j);
                    return true;
                },
                kMlTurnMetres);
            if (targets.empty()) continue;
            double far = 0;
            for (std::uint32_t t : targets) far = std::max(far, low.dist[t]);
            high.Clear();
            high.Run(g, {u}, far * kMlDetour, levelUse, [](std::uint32_t) { return false; });
            for (std::uint32_t t : targets)
                if (!(high.dist[t] <= low.dist[t] * kMlDetour)) raisePath(t);
        }
        for (std::uint32_t r : raise) net.roads[r].level = static_cast<std::uint8_t>(std::max<int>(net.roads[r].level, level));
        raise.clear();
        // The pieces still apart: union-find over the level's edges, then the shortest ways
        // between pieces from a search started at every node of the level at once.
        std::vector<std::uint32_t> parent(n);
        std::iota(parent.begin(), parent.end(), 0u);
        const std::function<std::uint32_t(std::uint32_t)> find = [&](std::uint32_t x) {
            while (parent[x] != x) x = parent[x] = parent[parent[x]];
            return x;
        };
        std::vector<std::uint32_t> sources;
        for (std::uint32_t j = 0; j < n; ++j) {
            bool on = false;
            for (std::uint32_t e = g.first[j]; e < g.first[j + 1]; ++e)
                if (onLevel(g.edges[e])) {
                    on = true;
                    const std::uint32_t a = find(j), b = find(g.edges[e].to);
                    if (a != b) parent[a] = b;
                }
            if (on) sources.push_back(j);
        }
        std::vector<std::uint32_t> pieceOf(n, kMlNone);
        std::uint32_t pieces = 0;
        {
            std::vector<std::uint32_t> seen(n, kMlNone);
            for (std::uint32_t j : sources) {
                const std::uint32_t root = find(j);
                if (seen[root] == kMlNone) seen[root] = pieces++;
                pieceOf[j] = seen[root];
            }
        }
        if (pieces < 2) continue;
        // Every node takes the piece whose node is nearest over the lower roads.
        low.Clear();
        low.Run(g, sources, kMlInf, lowerUse, [](std::uint32_t) { return false; }, kMlTurnMetres);
        std::vector<std::uint32_t> label(n, kMlNone);
        {
            std::vector<std::uint32_t> order(low.touched);
            std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return low.dist[a] < low.dist[b]; });
            for (std::uint32_t j : order) label[j] = pieceOf[j] != kMlNone ? pieceOf[j] : (low.via[j] != kMlNone ? label[MlFrom(g, low.via[j])] : kMlNone);
        }
        struct Join_t {
            double cost;
            std::uint32_t edge;
        };
        std::vector<Join_t> joins;
        for (std::uint32_t j = 0; j < n; ++j)
            for (std::uint32_t e = g.first[j]; e < g.first[j + 1]; ++e) {
                const MlEdge_t& edge = g.edges[e];
                if (onLevel(edge) || label[j] == kMlNone || label[edge.to] == kMlNone || label[j] >= label[edge.to]) continue;
                joins.push_back({low.dist[j] + edge.metres + low.dist[edge.to], e});
            }
        std::sort(joins.begin(), joins.end(), [](const Join_t& a, const Join_t& b) { return a.cost < b.cost; });
        std::vector<std::uint32_t> piece(pieces);
        std::iota(piece.begin(), piece.end(), 0u);
        const std::function<std::uint32_t(std::uint32_t)> findPiece = [&](std::uint32_t x) {
            while (piece[x] != x) x = piece[x] = piece[piece[x]];
            return x;
        };
        for (const Join_t& join : joins) {
            const std::uint32_t a = MlFrom(g, join.edge), b = g.edges[join.edge].to;
            const std::uint32_t pa = findPiece(label[a]), pb = findPiece(label[b]);
            if (pa == pb) continue;
            piece[pa] = pb;
            raise.push_back(g.edges[join.edge].road);
            raisePath(a);
            raisePath(b);
        }
        for (std::uint32_t r : raise) net.roads[r].level = static_cast<std::uint8_t>(std::max<int>(net.roads[r].level, level));
    }
    std::uint32_t raised = 0;
    for (std::size_t r = 0; r < net.roads.size(); ++r) raised += net.roads[r].level != before[r] ? 1 : 0;
    return raised;
}

} // namespace mapgen
