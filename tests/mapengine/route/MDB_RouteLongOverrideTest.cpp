// Road-class overrides along three links or more: a route that drove every link of one but the
// last takes the last with the override's class. The search gives the link that class exactly
// where the route drives the path whole, whichever side of the search drives it and where
// the two sides meet along it, also when a map lists the override only at the node its last
// link leaves. The reference is Boost's Dijkstra over the graph whose vertices are a directed
// edge with the edges the path took before it (as many as the longest override needs): an
// edge's class is the lowest of the overrides whose links the path ends with, its own without.

#include "MDB_RouteMaps.h"
#include "MDB_RouteStateGraph.h"

#include "mapengine/queries/MDB_RouteLongBans.h"

#include "support/SUP_RoadNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace {

using routetest::RouteMaps_t;
using routetest::RouteRun_t;
using support::RnOptions_t;
using support::RnPathBan_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

// The cost of an edge of a road in a class, its metres given.
using OverCost_t = std::function<double(const RnRoad_t&, std::uint32_t metres, int cls)>;

struct OverRef_t {
    bool found = false;
    double cost = 0;
    std::vector<std::uint32_t> junctions;
};

class OverReference_t {
public:
    OverReference_t(const RoadNetwork_t& net, const OverCost_t& cost)
    {
        for (std::uint32_t r = 0; r < net.roads.size(); ++r) {
            const RnRoad_t& road = net.roads[r];
            for (std::size_t i = 0; i + 1 < road.junctions.size(); ++i) {
                const std::uint32_t m = support::RnEdgeMetres(net, road, i);
                edges_.push_back({road.junctions[i], road.junctions[i + 1], r, m});
                if (!road.oneWay) edges_.push_back({road.junctions[i + 1], road.junctions[i], r, m});
            }
        }
        std::size_t history = 1;
        for (std::size_t k = 0; k < net.pathClasses.size(); ++k) {
            const RnPathBan_t& p = net.pathClasses[k];
            Over_t o{{}, net.pathClassOf.at(k)};
            for (std::size_t i = 0; i + 1 < p.junctions.size(); ++i) o.edges.push_back(EdgeOf(p.junctions[i], p.junctions[i + 1], p.roads[i]));
            history = std::max(history, o.edges.size());
            overs_.push_back(o);
        }
        junctions_ = static_cast<std::uint32_t>(net.junctions.size());
        std::vector<std::vector<std::uint32_t>> leaving(junctions_);
        for (std::uint32_t e = 0; e < edges_.size(); ++e) leaving[edges_[e].a].push_back(e);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> arcs;
        std::vector<double> weights;
        std::vector<std::vector<std::uint32_t>> queue;
        const auto weight = [&](const std::vector<std::uint32_t>& path) {
            const Edge_t& e = edges_[path.back()];
            const RnRoad_t& road = net.roads[e.road];
            int cls = road.roadClass;
            bool overridden = false;
            for (const Over_t& o : overs_)
                if (o.edges.size() <= path.size() && std::equal(o.edges.begin(), o.edges.end(), path.end() - o.edges.size()) &&
                    (!overridden || o.cls < cls)) {
                    cls = o.cls;
                    overridden = true;
                }
            return cost(road, e.metres, cls);
        };
        for (std::uint32_t e = 0; e < edges_.size(); ++e) {
            arcs.push_back({edges_[e].a, Vertex({e}, &queue)});
            weights.push_back(weight({e}));
        }
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const std::vector<std::uint32_t> h = queue[q];
            const std::uint32_t from = states_.at(h);
            const Edge_t& last = edges_[h.back()];
            for (const std::uint32_t e : leaving[last.b]) {
                if (edges_[e].road == last.road && edges_[e].b == last.a) continue;  // no U-turns
                std::vector<std::uint32_t> path = h;
                path.push_back(e);
                const double w = weight(path);
                // What the next edges' classes depend on: the edges before them an override names.
                const std::size_t keep = std::max<std::size_t>(history - 1, 1);
                if (path.size() > keep) path.erase(path.begin(), path.end() - static_cast<std::ptrdiff_t>(keep));
                arcs.push_back({from, Vertex(path, &queue)});
                weights.push_back(w);
            }
        }
        graph_ = Graph_t(arcs.begin(), arcs.end(), weights.begin(), junctions_ + states_.size());
        lastOf_.resize(junctions_ + states_.size(), 0);
        for (const auto& [h, v] : states_) lastOf_[v] = h.back();
    }

    OverRef_t Route(std::uint32_t from, std::uint32_t to) const
    {
        const routetest::StatePath_t path =
            routetest::CheapestStatePath(graph_, from, junctions_, [&](std::size_t v) { return edges_[lastOf_[v]].b == to; });
        OverRef_t ref;
        ref.found = path.found;
        ref.cost = path.cost;
        if (path.found) ref.junctions.push_back(from);
        for (const std::size_t v : path.states) ref.junctions.push_back(edges_[lastOf_[v]].b);
        return ref;
    }

private:
    struct Edge_t {
        std::uint32_t a, b, road, metres;
    };
    struct Over_t {
        std::vector<std::uint32_t> edges;
        int cls;
    };
    using Graph_t = routetest::StateGraph_t;

    std::uint32_t EdgeOf(std::uint32_t a, std::uint32_t b, std::uint32_t road) const
    {
        for (std::uint32_t e = 0; e < edges_.size(); ++e)
            if (edges_[e].a == a && edges_[e].b == b && edges_[e].road == road) return e;
        ADD_FAILURE() << "an override along no edge " << a << " -> " << b;
        return 0;
    }

    std::uint32_t Vertex(const std::vector<std::uint32_t>& h, std::vector<std::vector<std::uint32_t>>* queue)
    {
        const auto [it, added] = states_.emplace(h, junctions_ + static_cast<std::uint32_t>(states_.size()));
        if (added) queue->push_back(h);
        return it->second;
    }

    std::vector<Edge_t> edges_;
    std::vector<Over_t> overs_;
    std::uint32_t junctions_ = 0;
    std::map<std::vector<std::uint32_t>, std::uint32_t> states_;
    std::vector<std::uint32_t> lastOf_;
    Graph_t graph_;
};

using routetest::RestrLayout_t;
constexpr const auto& kOverLayouts = routetest::kRestrLayouts;

// The fastest mode's time of an edge in a class (classic lists round the metres).
OverCost_t OverTime(const MDB_route_ctx_type& ctx, bool classic)
{
    return [&ctx, classic](const RnRoad_t& road, std::uint32_t metres, int cls) {
        return double(MDB_link_time(&ctx, classic ? support::RnClassicMetres(metres) : metres, cls, road.speed, false));
    };
}

MDB_rte_cfg_type OverCfg()
{
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    cfg.fastest = 1;
    return cfg;
}

// A 4 x 4 grid of roads of class 3 (rows 0 to 3 east, columns 4 to 7 north; junction 4 r + c),
// 200 m between junctions but 100 m along row 0 from column 1 to 3 and up column 3 from row 0
// to 2, so that the way from junction 1 to 7 and on to 11 runs along row 0 and up column 3.
RoadNetwork_t OverGrid()
{
    RoadNetwork_t net = routetest::SquareGrid(4, 40);
    for (std::uint32_t k = 0; k < net.roads.size(); ++k) {
        RnRoad_t& road = net.roads[k];
        road.roadClass = 3;
        road.speed = 5;
        road.lengths = {200, 200, 200};
        if (k == 0) road.lengths = {200, 100, 100};
        if (k == 7) road.lengths = {100, 100, 200};
    }
    return net;
}

// The cases along the grid's fast way: an override of class 0 (slow) on the link from 3 to 7
// after 1, 2, 3 (or after 0 to 3), one on the link from 7 to 11 after 2, 3, 7 and one of five
// links from 0 to 11; and two of one path, to classes 2 and 0. Each row says whether it changes the route's cost (the reference without
// it is cheaper); the engine's cost is the reference's either way, in each layout.
TEST(RouteLongOverride, ALinkTakesItsClassWhereThePathIsDrivenWhole)
{
    const RnPathBan_t three{{1, 2, 3, 7}, {0, 0, 7}}, fromCorner{{0, 1, 2, 3, 7}, {0, 0, 0, 7}}, upper{{2, 3, 7, 11}, {0, 7, 7}},
        five{{0, 1, 2, 3, 7, 11}, {0, 0, 0, 7, 7}};
    const struct {
        const char* label;
        std::vector<RnPathBan_t> paths;
        std::uint32_t from, to;
        bool changes;
        std::vector<std::uint8_t> classes = {};  // of each path; none: 0 each
    } rows[] = {
        {"from its first node to its end (the sides meet along it)", {three}, 1, 7, true},
        {"from before it", {three}, 0, 7, true},
        {"on beyond its end", {three}, 1, 11, true},
        {"near the start, the end far from it", {three}, 0, 15, true},
        {"ending at the route's end, the start far from it", {upper}, 0, 11, true},
        {"joining it at its second node", {three}, 2, 7, false},
        {"leaving it before its last link", {three}, 1, 3, false},
        {"the other way along it", {three}, 7, 1, false},
        {"four links, the route from its second node", {fromCorner}, 1, 7, false},
        {"four links driven whole", {fromCorner}, 0, 7, true},
        {"five links driven whole", {five}, 0, 11, true},
        {"five links, the route from their second node", {five}, 1, 11, false},
        {"two overrides one after the other", {three, upper}, 1, 11, true},
        {"one path to two classes: the lower wins", {three, three}, 1, 7, true, {2, 0}},
    };
    MDB_rte_cfg_type cfg = OverCfg();
    MDB_route_ctx_type ctx;
    ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        RoadNetwork_t net = OverGrid();
        const RoadNetwork_t plain = net;
        net.pathClasses = row.paths;
        net.pathClassOf = row.classes.empty() ? std::vector<std::uint8_t>(row.paths.size(), 0) : row.classes;
        for (const RestrLayout_t& layout : kOverLayouts) {
            SCOPED_TRACE(layout.label);
            const OverReference_t reference(net, OverTime(ctx, layout.classic)), without(plain, OverTime(ctx, layout.classic));
            const OverRef_t ref = reference.Route(row.from, row.to), free = without.Route(row.from, row.to);
            ASSERT_TRUE(ref.found);
            EXPECT_EQ(row.changes, ref.cost > free.cost + 0.5) << ref.cost << " against " << free.cost;
            RouteMaps_t maps(net, RnOptions_t{}, layout.compact, layout.classic, false, layout.atTurn);
            const RouteRun_t run = maps.RouteJunctions(row.from, row.to, &cfg);
            ASSERT_EQ(MDB_OK, run.status);
            EXPECT_NEAR(ref.cost, run.cost, 0.5);
        }
    }
}

// A grid of n x n junctions whose roads have classes 2 to 4, varied speeds and lengths, some
// one-way.
RoadNetwork_t OverRandomGrid(std::uint32_t n, std::uint32_t seed)
{
    RoadNetwork_t net = routetest::SquareGrid(n, 40);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> extra(0, 60);
    for (std::uint32_t k = 0; k < net.roads.size(); ++k) {
        RnRoad_t& road = net.roads[k];
        road.oneWay = (k + seed) % 5 == 0;
        road.roadClass = static_cast<std::uint8_t>(2 + (k + seed) % 3);
        road.speed = static_cast<std::uint8_t>(3 + (k * 3 + seed) % 4);
        for (std::size_t i = 0; i + 1 < road.junctions.size(); ++i) {
            const std::uint32_t straight = support::RnMetres(net.junctions[road.junctions[i]], net.junctions[road.junctions[i + 1]]);
            road.lengths.push_back(straight + straight * extra(random) / 100 + 1);
        }
    }
    return net;
}

// Overrides along stretches of 3 to 5 links of the cheapest routes between random junctions,
// to a class below their last link's (slower) or, with faster, above it, so that they matter:
// the pairs they were cut from.
std::vector<std::pair<std::uint32_t, std::uint32_t>> AddRandomOverrides(RoadNetwork_t* net, std::uint32_t seed, std::size_t count,
                                                                       const OverCost_t& cost, bool faster)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> pick(0, static_cast<std::uint32_t>(net->junctions.size() - 1));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    const OverReference_t reference(*net, cost);
    for (int tries = 0; net->pathClasses.size() < count && tries < 200; ++tries) {
        const std::uint32_t a = pick(random), b = pick(random);
        if (a == b) continue;
        const OverRef_t ref = reference.Route(a, b);
        if (!ref.found || ref.junctions.size() < 4) continue;
        const std::size_t links = ref.junctions.size() - 1;
        const std::size_t size = 3 + random() % std::min<std::size_t>(3, links - 2);
        const std::size_t at = random() % (links - size + 1);
        RnPathBan_t path;
        for (std::size_t i = at; i <= at + size; ++i) path.junctions.push_back(ref.junctions[i]);
        // The road of each link: the one joining the two junctions (a grid has one).
        for (std::size_t i = 0; i < size; ++i)
            for (std::uint32_t r = 0; r < net->roads.size(); ++r) {
                const std::vector<std::uint32_t>& j = net->roads[r].junctions;
                for (std::size_t k = 0; k + 1 < j.size(); ++k)
                    if ((j[k] == path.junctions[i] && j[k + 1] == path.junctions[i + 1]) ||
                        (j[k + 1] == path.junctions[i] && j[k] == path.junctions[i + 1]))
                        path.roads.push_back(r);
            }
        EXPECT_EQ(size, path.roads.size()) << "a grid joins two junctions by one road";
        if (path.roads.size() != size) continue;
        const std::uint8_t own = net->roads[path.roads.back()].roadClass;
        net->pathClasses.push_back(path);
        net->pathClassOf.push_back(static_cast<std::uint8_t>(faster ? own + 1 + random() % (7 - own) : random() % own));
        pairs.push_back({a, b});
    }
    return pairs;
}

// Random grids with random overrides of three to five links (some overlapping, some of one last
// link), to slower and to faster classes, in three layouts: every route costs what the
// reference's costs, for the pairs the overrides were cut from and for random pairs. The two
// sides meet anywhere along them.
TEST(RouteLongOverride, RandomGridsWithRandomOverridesEqualDijkstraOverTheirPaths)
{
    std::size_t changed = 0, routes = 0;
    for (const bool faster : {false, true})
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(faster ? "to faster classes" : "to slower classes");
        MDB_rte_cfg_type cfg = OverCfg();
        MDB_route_ctx_type ctx;
        ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
        RoadNetwork_t net = OverRandomGrid(7, seed);
        const RoadNetwork_t plain = net;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs = AddRandomOverrides(&net, seed, 12, OverTime(ctx, false), faster);
        ASSERT_GE(net.pathClasses.size(), 6u);
        std::mt19937 random(seed * 7);
        std::uniform_int_distribution<std::uint32_t> pick(0, static_cast<std::uint32_t>(net.junctions.size() - 1));
        while (pairs.size() < 40) pairs.push_back({pick(random), pick(random)});
        for (const RestrLayout_t& layout : {kOverLayouts[0], kOverLayouts[2], kOverLayouts[3]}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << layout.label);
            const OverReference_t reference(net, OverTime(ctx, layout.classic)), without(plain, OverTime(ctx, layout.classic));
            RouteMaps_t maps(net, RnOptions_t{}, layout.compact, layout.classic, false, layout.atTurn);
            for (const auto& [a, b] : pairs) {
                if (a == b) continue;
                SCOPED_TRACE(testing::Message() << a << " -> " << b);
                const OverRef_t ref = reference.Route(a, b);
                const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                ASSERT_EQ(ref.found ? MDB_OK : MDB_NOT_FOUND, run.status);
                if (!ref.found) continue;
                ++routes;
                EXPECT_NEAR(ref.cost, run.cost, 0.5);
                if (std::fabs(ref.cost - without.Route(a, b).cost) > 0.5) ++changed;
            }
        }
    }
    EXPECT_GT(changed, routes / 10);
    std::printf("%zu routes, %zu of them changed by the overrides\n", routes, changed);
}

// The cost change of a last link as its class goes from one rank to another: 10 a class, its
// own class 5.
std::int64_t OverTenAClass(const void*, const MDB_long_link_type&, int from, int to)
{
    return 10 * (to & 7) - 10 * (from < 0 ? 5 : from & 7);
}

// Two overrides of one last link (3 to 4): A along 1, 2, 3, 4 and B along 0, 1, 2, 3, 4. A
// route along 0 to 4 takes the last link with the lower of their classes (and of the class the
// overrides at node 3 give it, base), whether the forward side completes both at once, the
// backward side one after the other (A first, B on at node 1), or a meeting at node 2 both.
// The sum of the changes each way is the one change from the link's class to the winner's.
TEST(RouteLongOverride, OverridesOfOneLastLinkCompeteHoweverTheSearchCompletesThem)
{
    const struct {
        int a, b, base;
    } rows[] = {{1, 3, -1}, {3, 1, -1}, {2, 2, -1}, {4, 3, 2}, {1, 3, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "A class " << row.a << ", B class " << row.b << ", base " << row.base);
        MDB_long_bans_type longs;
        MDB_long_link_type last;
        last.node = 3;
        last.link.target = 4;
        last.link.road = 12;
        const auto over = [&](std::vector<std::uint32_t> nodes, std::vector<std::uint32_t> roads, int cls) {
            MDB_long_ban_type b;
            b.links = static_cast<std::uint8_t>(roads.size());
            std::copy(nodes.begin(), nodes.end(), b.nodes);
            std::copy(roads.begin(), roads.end(), b.roads);
            b.over = true;
            b.rank = static_cast<std::uint8_t>(cls);
            b.base = static_cast<std::int16_t>(row.base);
            b.last = longs.link(last);
            return b;
        };
        ASSERT_EQ(0, longs.add(over({1, 2, 3, 4}, {10, 11, 12}, row.a)));
        ASSERT_EQ(1, longs.add(over({0, 1, 2, 3, 4}, {9, 10, 11, 12}, row.b)));
        const int winner = std::min({row.a, row.b, row.base < 0 ? 7 : row.base});
        const std::int64_t whole = 10 * winner - 10 * (row.base < 0 ? 5 : row.base);
        std::int64_t penalty = 0, change = 0, sum = 0;
        // Forward, from 0.
        std::uint8_t tag = 0;
        const std::uint32_t fwd[][3] = {{0, 9, 1}, {1, 10, 2}, {2, 11, 3}};  // before, its road, node
        const std::uint32_t onto[][2] = {{2, 10}, {3, 11}, {4, 12}};         // after, its road
        std::uint8_t atTwo = 0;
        for (int i = 0; i < 3; ++i) {
            tag = longs.step(0, tag, fwd[i][0], fwd[i][1], fwd[i][2], onto[i][0], onto[i][1], &penalty, nullptr, nullptr, &change,
                             OverTenAClass);
            EXPECT_EQ(0, penalty);
            EXPECT_EQ(i == 2 ? whole : 0, change) << "step " << i;
            if (i == 0) atTwo = tag;
        }
        EXPECT_EQ(0, tag) << "nothing under way past the last link";
        // Backward, from 4.
        tag = 0;
        std::uint8_t backAtTwo = 0;
        const std::uint32_t bwd[][3] = {{4, 12, 3}, {3, 11, 2}, {2, 10, 1}};  // before (after it on the route), its road, node
        const std::uint32_t back[][2] = {{2, 11}, {1, 10}, {0, 9}};
        for (int i = 0; i < 3; ++i) {
            tag = longs.step(1, tag, bwd[i][0], bwd[i][1], bwd[i][2], back[i][0], back[i][1], &penalty, nullptr, nullptr, &change,
                             OverTenAClass);
            EXPECT_EQ(0, penalty);
            sum += change;
            if (i == 1) {
                EXPECT_EQ(10 * std::min(row.a, row.base < 0 ? 7 : row.base) - 10 * (row.base < 0 ? 5 : row.base), change)
                    << "A completed first";
            }
            if (i == 0) backAtTwo = tag;
        }
        EXPECT_EQ(whole, sum);
        // Met at node 2: forward from 1 by road 10, backward from 3 by road 11.
        EXPECT_EQ(0, longs.meet(atTwo, 1, 10, 2, backAtTwo, 3, 11, nullptr, nullptr, &change, OverTenAClass));
        EXPECT_EQ(whole, change);
        // A route that came to 1 another way completes neither.
        EXPECT_EQ(0, longs.meet(0, 7, 10, 2, backAtTwo, 3, 11, nullptr, nullptr, &change, OverTenAClass));
        EXPECT_EQ(0, change);
    }
}

} // namespace
