// Turn restrictions with a via road (a ban along three links or more): the search honours them
// in both directions, where its two sides meet inside one, at route ends that lie on their
// first or last link, and when a map lists them only at the node of their last turn. The
// reference is Boost's Dijkstra over the graph whose vertices are a directed edge with, for
// each restriction, how many of its first links the path ends with.

#include "MDB_RouteMaps.h"
#include "MDB_RouteStateGraph.h"

#include "mapengine/queries/MDB_RoadPos.h"
#include "mapengine/queries/MDB_RouteLongBans.h"

#include "support/SUP_RoadNetwork.h"

#ifdef VELMOR_ROUTE_MAPGEN
#include "MapgenOsm.h"

#include "support/TestSupport.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

using routetest::RouteMaps_t;
using routetest::RouteRun_t;
using support::RnOptions_t;
using support::RnPathBan_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

// A directed link of the description: junction a to b along a road.
struct BanLink_t {
    std::uint32_t a, b, road;
    bool operator==(const BanLink_t& o) const { return a == o.a && b == o.b && road == o.road; }
    bool operator<(const BanLink_t& o) const { return std::tie(a, b, road) < std::tie(o.a, o.b, o.road); }
};
using BanLinks_t = std::vector<BanLink_t>;

// Every restriction of the description as the links it forbids in a row: the turn bans (any
// link of the road the ban comes from into its junction, then any of the road it goes to) and
// the bans along a path.
std::vector<BanLinks_t> BanRestrictions(const RoadNetwork_t& net, const std::vector<BanLink_t>& edges)
{
    std::vector<BanLinks_t> out;
    for (const support::RnTurnBan_t& t : net.bans)
        for (const BanLink_t& in : edges)
            for (const BanLink_t& on : edges)
                if (in.b == t.via && in.road == t.from && on.a == t.via && on.road == t.to) out.push_back({in, on});
    for (const RnPathBan_t& p : net.pathBans) {
        BanLinks_t r;
        for (std::size_t i = 0; i + 1 < p.junctions.size(); ++i) r.push_back({p.junctions[i], p.junctions[i + 1], p.roads[i]});
        out.push_back(r);
    }
    return out;
}

struct BanRef_t {
    bool found = false;
    double cost = 0;
    BanLinks_t links;
};

// Dijkstra over edges x restriction progress. A path's progress on restriction r is the most
// first links of r that the path ends with (worked out afresh from r for each step); a step
// that would complete r is no edge of the graph.
class ExpandedReference_t {
public:
    ExpandedReference_t(const RoadNetwork_t& net, std::function<double(const RnRoad_t&, std::uint32_t)> cost, bool uTurns)
    {
        for (std::uint32_t r = 0; r < net.roads.size(); ++r) {
            const RnRoad_t& road = net.roads[r];
            for (std::size_t i = 0; i + 1 < road.junctions.size(); ++i) {
                const double c = cost(road, support::RnEdgeMetres(net, road, i));
                edges_.push_back({road.junctions[i], road.junctions[i + 1], r});
                costs_.push_back(c);
                if (road.oneWay) continue;
                edges_.push_back({road.junctions[i + 1], road.junctions[i], r});
                costs_.push_back(c);
            }
        }
        bans_ = BanRestrictions(net, edges_);
        junctions_ = static_cast<std::uint32_t>(net.junctions.size());
        // States reachable from any first edge, numbered as they are found; junction j's source
        // is vertex j.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> arcs;  // (from vertex, to vertex)
        std::vector<double> weights;
        std::vector<State_t> queue;
        for (std::uint32_t e = 0; e < edges_.size(); ++e) {
            if (std::isinf(costs_[e])) continue;
            State_t s{e, std::vector<std::uint8_t>(bans_.size(), 0)};
            if (!Advance(s.progress, e, &s.progress)) continue;
            arcs.push_back({edges_[e].a, Vertex(s, &queue)});
            weights.push_back(costs_[e]);
        }
        std::vector<std::vector<std::uint32_t>> leaving(junctions_);
        for (std::uint32_t e = 0; e < edges_.size(); ++e) leaving[edges_[e].a].push_back(e);
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const State_t s = queue[q];
            const std::uint32_t from = states_.at(s);
            for (const std::uint32_t e : leaving[edges_[s.edge].b]) {
                const BanLink_t& l = edges_[e];
                const BanLink_t& prev = edges_[s.edge];
                if (std::isinf(costs_[e]) || (!uTurns && l.road == prev.road && l.b == prev.a)) continue;
                State_t n{e, {}};
                if (!Advance(s.progress, e, &n.progress)) continue;
                arcs.push_back({from, Vertex(n, &queue)});
                weights.push_back(costs_[e]);
            }
        }
        graph_ = Graph_t(arcs.begin(), arcs.end(), weights.begin(), junctions_ + states_.size());
        edgeOf_.resize(junctions_ + states_.size(), 0xFFFFFFFFu);
        for (const auto& [s, v] : states_) edgeOf_[v] = s.edge;
    }

    std::size_t States() const { return states_.size(); }

    BanRef_t Route(std::uint32_t from, std::uint32_t to) const
    {
        const routetest::StatePath_t path =
            routetest::CheapestStatePath(graph_, from, junctions_, [&](std::size_t v) { return edges_[edgeOf_[v]].b == to; });
        BanRef_t ref;
        ref.found = path.found;
        ref.cost = path.cost;
        for (const std::size_t v : path.states) ref.links.push_back(edges_[edgeOf_[v]]);
        return ref;
    }

    const std::vector<BanLinks_t>& Bans() const { return bans_; }

private:
    struct State_t {
        std::uint32_t edge;
        std::vector<std::uint8_t> progress;
        bool operator<(const State_t& o) const { return std::tie(edge, progress) < std::tie(o.edge, o.progress); }
    };
    using Graph_t = routetest::StateGraph_t;

    std::uint32_t Vertex(const State_t& s, std::vector<State_t>* queue)
    {
        const auto [it, added] = states_.emplace(s, junctions_ + static_cast<std::uint32_t>(states_.size()));
        if (added) queue->push_back(s);
        return it->second;
    }

    // The progress on every restriction after the path (ending with its progress `was`) takes
    // edge e: for restriction r with p links matched, the largest m <= p + 1 such that r's first
    // m links are the path's last m ones. false when a restriction is completed.
    bool Advance(const std::vector<std::uint8_t>& was, std::uint32_t e, std::vector<std::uint8_t>* out) const
    {
        std::vector<std::uint8_t> next(bans_.size(), 0);
        for (std::size_t r = 0; r < bans_.size(); ++r) {
            const BanLinks_t& ban = bans_[r];
            const std::size_t p = was[r];
            for (std::size_t m = std::min(p + 1, ban.size()); m > 0; --m) {
                // The path's last m links: ban[p - m + 1 .. p - 1], then e.
                bool match = ban[m - 1] == edges_[e];
                for (std::size_t t = 0; match && t + 1 < m; ++t) match = ban[t] == ban[p - m + 1 + t];
                if (!match) continue;
                if (m == ban.size()) return false;
                next[r] = static_cast<std::uint8_t>(m);
                break;
            }
        }
        *out = next;
        return true;
    }

    std::vector<BanLink_t> edges_;
    std::vector<double> costs_;
    std::vector<BanLinks_t> bans_;
    std::uint32_t junctions_ = 0;
    std::map<State_t, std::uint32_t> states_;
    std::vector<std::uint32_t> edgeOf_;
    Graph_t graph_;
};

// The links of an engine route, by description junction and road.
BanLinks_t BanRouteLinks(RouteMaps_t& maps, const RouteRun_t& run)
{
    BanLinks_t out;
    for (std::size_t i = 0; i + 1 < run.steps.size(); ++i) {
        const routetest::Step_t& s = run.steps[i];
        const std::uint32_t a = maps.JunctionOf(s.map, s.node), b = maps.JunctionOf(run.steps[i + 1].map, run.steps[i + 1].node);
        const auto road = maps.Map(s.map).roadOfOffset.find(s.road);
        out.push_back({a, b, road == maps.Map(s.map).roadOfOffset.end() ? support::kRnNone : road->second});
    }
    return out;
}

// Whether the links hold a restriction's links in a row.
bool BanPasses(const BanLinks_t& route, const BanLinks_t& ban)
{
    return std::search(route.begin(), route.end(), ban.begin(), ban.end()) != route.end();
}

// The engine's route between two junctions against the reference's: found where it finds one,
// at its cost, through no ban. (A route that drives a link twice, round a roundabout once more
// to get past a ban at no cost of time, reads back from its records as if it went round once:
// its links are not checked then, its cost is.) *ref receives the reference's route.
void ExpectAsReference(RouteMaps_t& maps, const ExpandedReference_t& reference, const MDB_rte_cfg_type& cfg, std::uint32_t a,
                       std::uint32_t b, BanRef_t* ref)
{
    SCOPED_TRACE(testing::Message() << a << " -> " << b);
    *ref = reference.Route(a, b);
    const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
    ASSERT_EQ(ref->found ? MDB_OK : MDB_NOT_FOUND, run.status);
    if (!ref->found) return;
    EXPECT_NEAR(ref->cost, run.cost, 0.5);
    std::set<BanLink_t> driven;
    for (const BanLink_t& l : ref->links)
        if (!driven.insert(l).second) return;
    const BanLinks_t links = BanRouteLinks(maps, run);
    for (const BanLinks_t& ban : reference.Bans()) EXPECT_FALSE(BanPasses(links, ban)) << "a ban passed";
}

} // namespace

namespace {

// Two rows of four junctions (0 to 3 south, 4 to 7 north, about 100 m apart; roads 0 and 1)
// joined by four rungs (roads 2 to 5, junction c to c + 4) of about 50 m as the crow flies: the
// outer rungs go round by about 280 m, the third by 80 m, so that the way from the south row
// to the north row goes over the second rung. Lengths are those of the shapes.
RoadNetwork_t BanLadder()
{
    RoadNetwork_t net;
    for (std::int32_t r = 0; r < 2; ++r)
        for (std::int32_t c = 0; c < 4; ++c) net.junctions.push_back({2300000 + 21 * r, 400000 + 64 * c});
    for (std::uint32_t r = 0; r < 2; ++r) {
        RnRoad_t row;
        row.junctions = {4 * r, 4 * r + 1, 4 * r + 2, 4 * r + 3};
        net.roads.push_back(row);
    }
    const std::int32_t bend[4] = {-90, 0, 20, 90};  // map units east of the rung's foot, halfway up
    for (std::uint32_t c = 0; c < 4; ++c) {
        RnRoad_t rung;
        rung.junctions = {c, c + 4};
        if (bend[c] != 0) rung.shapes = {{{2300000 + 10, net.junctions[c].lon + bend[c]}}};
        net.roads.push_back(rung);
    }
    return net;
}

// An end of a route: a junction, or halfway along the edge of `road` from junction a to b.
struct BanEnd_t {
    std::uint32_t a = 0, b = support::kRnNone, road = 0;
    bool mid() const { return b != support::kRnNone; }
};

// The network with a junction halfway along an end's edge, and its index there. A ban
// through that edge takes both halves, but a start (an end) on its first (last) link has
// passed (reached) that link from wherever on it the route begins (ends): the ban takes the
// half the route drives.
std::uint32_t BanSplitEnd(RoadNetwork_t* net, const BanEnd_t& end, bool start)
{
    if (!end.mid()) return end.a;
    const std::uint32_t s = static_cast<std::uint32_t>(net->junctions.size());
    net->junctions.push_back({(net->junctions[end.a].lat + net->junctions[end.b].lat) / 2,
                              (net->junctions[end.a].lon + net->junctions[end.b].lon) / 2});
    RnRoad_t& road = net->roads[end.road];
    for (std::size_t i = 0; i + 1 < road.junctions.size(); ++i) {
        const bool here = (road.junctions[i] == end.a && road.junctions[i + 1] == end.b) ||
                          (road.junctions[i] == end.b && road.junctions[i + 1] == end.a);
        if (!here) continue;
        const std::uint32_t m = support::RnEdgeMetres(*net, road, i);
        road.junctions.insert(road.junctions.begin() + static_cast<std::ptrdiff_t>(i) + 1, s);
        // (Ends lie on straight edges: the halves are the straight lines to the new junction.)
        if (!road.shapes.empty()) road.shapes.insert(road.shapes.begin() + static_cast<std::ptrdiff_t>(i) + 1, {});
        if (!road.lengths.empty()) {
            road.lengths[i] = m / 2;
            road.lengths.insert(road.lengths.begin() + static_cast<std::ptrdiff_t>(i) + 1, m - m / 2);
        }
        break;
    }
    for (RnPathBan_t& ban : net->pathBans) {
        RnPathBan_t out;
        out.junctions.push_back(ban.junctions[0]);
        for (std::size_t i = 0; i < ban.roads.size(); ++i) {
            const std::uint32_t x = ban.junctions[i], y = ban.junctions[i + 1];
            const bool split = ban.roads[i] == end.road && ((x == end.a && y == end.b) || (x == end.b && y == end.a));
            if (split && start && i == 0) {
                out.junctions[0] = s;
            } else if (split && !start && i + 1 == ban.roads.size()) {
                out.junctions.push_back(s);
                out.roads.push_back(ban.roads[i]);
                continue;
            } else if (split) {
                out.junctions.push_back(s);
                out.roads.push_back(ban.roads[i]);
            }
            out.junctions.push_back(y);
            out.roads.push_back(ban.roads[i]);
        }
        ban = out;
    }
    return s;
}

// The road position of an end in the one map of the network.
MDB_road_pos_type BanEndPos(RouteMaps_t& maps, const RoadNetwork_t& net, const BanEnd_t& end)
{
    MDB_road_pos_type pos;
    if (!end.mid()) {
        std::size_t m = 0;
        EXPECT_TRUE(maps.PosAtJunction(end.a, &m, &pos));
        return pos;
    }
    MDB_road_query_type q;
    q.pos = {(net.junctions[end.a].lat + net.junctions[end.b].lat) * 128, (net.junctions[end.a].lon + net.junctions[end.b].lon) * 128};
    q.radius = 30;
    MDB_line_work_type work;
    MDB_line_match_type candidate;
    EXPECT_EQ(MDB_OK, MDB_find_road_pos(&maps.Map(0).slot, &q, &work, 0, &candidate, &pos));
    return pos;
}

using routetest::RestrLayout_t;
constexpr const auto& kBanLayouts = routetest::kRestrLayouts;

std::function<double(const RnRoad_t&, std::uint32_t)> BanEdgeCost(const MDB_route_ctx_type& ctx, bool fastest, bool classic)
{
    return [&ctx, fastest, classic](const RnRoad_t& road, std::uint32_t metres) {
        const std::uint32_t m = classic ? support::RnClassicMetres(metres) : metres;
        return fastest ? double(MDB_link_time(&ctx, m, road.roadClass, road.speed, false)) : double(m);
    };
}

// The cases: a ban along the rungs' way from the south row to the north row (0, 1, 5, 6 over
// roads 0, rung 1, 1) and a longer one on to 7; each row says whether the ban changes the
// route (the reference without it is cheaper). The routes leave at 08:00: a ban with a time
// window holds where the window holds then (the routes take less than a minute); one whose
// window does not is lifted, and the reference goes without it.
TEST(RouteLongBan, TheCasesOfABanAlongAViaRoad)
{
    const RnPathBan_t three{{0, 1, 5, 6}, {0, 3, 1}}, four{{0, 1, 5, 6, 7}, {0, 3, 1, 1}};
    const std::vector<support::RnTimeCond_t> morning{{0, 0, 0, 470, 490}}, noon{{0, 0, 0, 720, 780}};  // 07:50-08:10, 12:00-13:00
    const struct {
        const char* label;
        RnPathBan_t ban;
        BanEnd_t from, to;
        bool restricts;
        std::vector<support::RnTimeCond_t> when = {};
        bool lifted = false;  // its time window does not hold
    } rows[] = {
        {"through the ban", three, {0}, {6}, true},
        {"the other way along it", three, {6}, {0}, false},
        {"leaving it before its last link", three, {0}, {4}, false},
        {"from its via road's first node", three, {1}, {6}, false},
        {"from the middle of its first link", three, {0, 1, 0}, {6}, true},
        {"to the middle of its last link", three, {0}, {5, 6, 1}, true},
        {"from the middle of its via road", three, {1, 5, 3}, {6}, false},
        {"from the middle of its first link to the middle of its last", three, {0, 1, 0}, {5, 6, 1}, true},
        {"through a ban of four links", four, {0}, {7}, true},
        {"along the first three of four links", four, {0}, {6}, false},
        {"from the middle of the first of four links", four, {0, 1, 0}, {7}, true},
        {"through a ban whose time window holds", three, {0}, {6}, true, morning},
        {"through a ban whose time window does not hold", three, {0}, {6}, false, noon, true},
        {"through a ban of four links whose time window does not hold", four, {0}, {7}, false, noon, true},
    };
    const MDB_date_type date{6, 15, 2026};  // a Monday
    const MDB_time_type eight{8, 0};
    for (const RestrLayout_t& layout : kBanLayouts)
        for (const bool fastest : {false, true}) {
            SCOPED_TRACE(testing::Message() << layout.label << (fastest ? ", fastest" : ", shortest"));
            MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
            cfg.fastest = fastest ? 1 : 0;
            cfg.ignore_time_conditions = 0;
            cfg.departure_date = &date;
            cfg.departure_time = &eight;
            MDB_route_ctx_type ctx;
            ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
            for (const auto& row : rows) {
                SCOPED_TRACE(row.label);
                RoadNetwork_t net = BanLadder();
                net.pathBans = {row.ban};
                net.pathBanTimes = {row.when};
                RouteMaps_t maps(net, RnOptions_t{}, layout.compact, layout.classic, false, layout.atTurn);
                ASSERT_EQ(1u, maps.Planned()[0].pathBansWritten);
                if (row.lifted) net.pathBans.clear();
                RoadNetwork_t split = net;
                const std::uint32_t a = BanSplitEnd(&split, row.from, true);
                const std::uint32_t b = BanSplitEnd(&split, row.to, false);
                const ExpandedReference_t reference(split, BanEdgeCost(ctx, fastest, layout.classic), false);
                RoadNetwork_t free = split;
                free.pathBans.clear();
                const ExpandedReference_t unbanned(free, BanEdgeCost(ctx, fastest, layout.classic), false);
                const BanRef_t ref = reference.Route(a, b), without = unbanned.Route(a, b);
                ASSERT_TRUE(ref.found);
                EXPECT_EQ(row.restricts, ref.cost > without.cost + 1) << ref.cost << " against " << without.cost;
                const RouteRun_t run = maps.Route(0, BanEndPos(maps, net, row.from), 0, BanEndPos(maps, net, row.to), &cfg);
                ASSERT_EQ(MDB_OK, run.status);
                EXPECT_NEAR(ref.cost, run.cost, 2.0);
                if (!row.from.mid() && !row.to.mid() && !row.lifted)
                    EXPECT_FALSE(BanPasses(BanRouteLinks(maps, run), reference.Bans()[0]));
            }
        }
}

} // namespace

namespace {

// The percents a route's progress callback was told.
bool BanRecordPercent(int kind, const MDB_step_report_type*, const MDB_step_report_type*, int percent, std::uintptr_t data)
{
    if (kind == MDB_ROUTE_EVENT_PROGRESS) reinterpret_cast<std::vector<int>*>(data)->push_back(percent);
    return true;
}

// A map that lists the ban only at its last turn makes the search learn it after both sides
// left its ends behind: the search runs again, its progress going on from where the first run
// left it, and its statistics count both runs.
TEST(RouteLongBan, ASearchRunAgainNeverSetsItsProgressBack)
{
    RoadNetwork_t net = BanLadder();
    net.pathBans = {{{0, 1, 5, 6}, {0, 3, 1}}};
    const MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    for (const RestrLayout_t& layout : {kBanLayouts[0], kBanLayouts[3]}) {
        SCOPED_TRACE(layout.label);
        RouteMaps_t maps(net, RnOptions_t{}, layout.compact, layout.classic, false, layout.atTurn);
        std::vector<int> percents;
        maps.progress = BanRecordPercent;
        maps.progressData = reinterpret_cast<std::uintptr_t>(&percents);
        const RouteRun_t run = maps.RouteJunctions(0, 6, &cfg);
        ASSERT_EQ(MDB_OK, run.status);
        EXPECT_EQ(layout.atTurn ? 2u : 1u, run.stats.search_runs);
        EXPECT_EQ(0u, run.stats.long_refused);
        ASSERT_FALSE(percents.empty());
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << "the progress went back";
    }
}

// One ban a distinct set: a side tells 255 sets apart. The step that would make one more is
// not taken (as if a ban closed it) and counted, so that no route passes a ban the search lost
// track of; the sets told go on as they were, and each side has its own.
TEST(RouteLongBan, ProgressPastWhatATagCanTellIsNotTaken)
{
    MDB_long_bans_type longs;
    const auto ban = [](std::uint32_t i) {
        MDB_long_ban_type b;
        b.links = 3;
        b.penalty = MDB_CLOSED;
        for (std::uint32_t k = 0; k < 4; ++k) b.nodes[k] = 10 * i + k;
        for (std::uint32_t k = 0; k < 3; ++k) b.roads[k] = 10 * i + k;
        return b;
    };
    for (std::uint32_t i = 0; i < 256; ++i) ASSERT_EQ(static_cast<int>(i), longs.add(ban(i)));
    // Onto each ban's second link forward.
    const auto start = [&longs](std::uint32_t i, std::int64_t* penalty) {
        return longs.step(0, 0, 10 * i, 10 * i, 10 * i + 1, 10 * i + 2, 10 * i + 1, penalty, nullptr, nullptr);
    };
    std::set<std::uint8_t> tags;
    std::int64_t penalty = 0;
    for (std::uint32_t i = 0; i < 255; ++i) {
        tags.insert(start(i, &penalty));
        ASSERT_EQ(0, penalty);
    }
    EXPECT_EQ(255u, tags.size());
    EXPECT_EQ(0u, tags.count(0));
    EXPECT_EQ(0u, start(255, &penalty));
    EXPECT_EQ(-1, penalty);
    EXPECT_EQ(1u, longs.refused);
    const std::uint8_t first = start(0, &penalty);
    EXPECT_EQ(0, penalty);
    EXPECT_EQ(0u, longs.step(0, first, 1, 1, 2, 3, 2, &penalty, nullptr, nullptr));
    EXPECT_EQ(-1, penalty) << "the ban it is along closes its last link";
    EXPECT_NE(0u, longs.step(1, 0, 10 * 255 + 3, 10 * 255 + 2, 10 * 255 + 2, 10 * 255 + 1, 10 * 255 + 1, &penalty, nullptr, nullptr));
    EXPECT_EQ(0, penalty);
    EXPECT_EQ(1u, longs.refused);
}

// A ban comes from the list of each node along it: it is known once, however many list it;
// one that differs in its map, a node or a road is another.
TEST(RouteLongBan, ABanListedAtEachOfItsNodesIsKnownOnce)
{
    MDB_long_ban_type b;
    b.links = 3;
    for (std::uint32_t k = 0; k < 4; ++k) b.nodes[k] = 100 + k;
    for (std::uint32_t k = 0; k < 3; ++k) b.roads[k] = 200 + k;
    MDB_long_ban_type otherMap = b, otherNode = b, otherRoad = b, longer = b, timed = b;
    otherMap.map_no = 1;
    otherNode.nodes[3] = 999;
    otherRoad.roads[2] = 999;
    longer.links = 4;
    longer.nodes[4] = 104;
    longer.roads[3] = 203;
    timed.has_time = true;
    const struct {
        const char* label;
        MDB_long_ban_type ban;
        bool added;
    } rows[] = {
        {"the ban", b, true},
        {"the ban again", b, false},
        {"the ban with its time", timed, false},
        {"in another map", otherMap, true},
        {"to another node", otherNode, true},
        {"along another road", otherRoad, true},
        {"a link longer", longer, true},
        {"the longer ban again", longer, false},
    };
    MDB_long_bans_type longs;
    for (const auto& row : rows) EXPECT_EQ(row.added, longs.add(row.ban) >= 0) << row.label;
}

} // namespace

namespace {

// An n x n grid, rows and columns as roads (every fifth one-way), each edge longer than its
// straight line by a random share; the same seed gives the same grid.
RoadNetwork_t BanGrid(std::uint32_t n, std::uint32_t seed)
{
    RoadNetwork_t net = routetest::SquareGrid(n, 40);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> extra(0, 60);
    for (std::uint32_t k = 0; k < net.roads.size(); ++k) {
        RnRoad_t& road = net.roads[k];
        road.oneWay = (k + seed) % 5 == 0;
        for (std::size_t i = 0; i + 1 < road.junctions.size(); ++i) {
            const std::uint32_t straight = support::RnMetres(net.junctions[road.junctions[i]], net.junctions[road.junctions[i + 1]]);
            road.lengths.push_back(straight + straight * extra(random) / 100 + 1);
        }
    }
    return net;
}

// Bans along stretches of 3 to 6 links of the cheapest routes between random junctions (so
// that they matter; the routes of the network as it was, so that bans may overlap).
std::vector<std::pair<std::uint32_t, std::uint32_t>> AddRandomBans(RoadNetwork_t* net, std::uint32_t seed, std::size_t count,
                                                                  const std::function<double(const RnRoad_t&, std::uint32_t)>& cost)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> pick(0, static_cast<std::uint32_t>(net->junctions.size() - 1));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    const auto reference = std::make_unique<ExpandedReference_t>(*net, cost, false);
    for (int tries = 0; net->pathBans.size() < count && tries < 200; ++tries) {
        const std::uint32_t a = pick(random), b = pick(random);
        if (a == b) continue;
        const BanRef_t ref = reference->Route(a, b);
        if (!ref.found || ref.links.size() < 3) continue;
        const std::size_t size = 3 + random() % std::min<std::size_t>(4, ref.links.size() - 2);
        const std::size_t at = random() % (ref.links.size() - size + 1);
        RnPathBan_t ban;
        for (std::size_t i = at; i < at + size; ++i) {
            ban.junctions.push_back(ref.links[i].a);
            ban.roads.push_back(ref.links[i].road);
        }
        ban.junctions.push_back(ref.links[at + size - 1].b);
        net->pathBans.push_back(ban);
        pairs.push_back({a, b});
    }
    return pairs;
}

// Random grids with random bans of three to six links, in both modes, with and without
// U-turns, each map in three layouts: every route costs what the reference's costs and passes
// no ban, for the pairs whose routes the bans were cut from (so that they change them) and
// for random pairs. Both sides of the search meet anywhere along a ban.
TEST(RouteLongBan, RandomGridsWithRandomBansEqualDijkstraOverTheirProgress)
{
    std::size_t changed = 0, routes = 0;
    for (std::uint32_t seed = 1; seed <= 3; ++seed)
        for (const bool fastest : {false, true}) {
            MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
            cfg.fastest = fastest ? 1 : 0;
            cfg.allow_u_turns = seed == 2 ? 1 : 0;
            MDB_route_ctx_type ctx;
            ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
            RoadNetwork_t net = BanGrid(7, seed);
            const RoadNetwork_t free = net;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs = AddRandomBans(&net, seed, 10, BanEdgeCost(ctx, fastest, false));
            ASSERT_GE(net.pathBans.size(), 5u);
            std::mt19937 random(seed * 7);
            std::uniform_int_distribution<std::uint32_t> pick(0, static_cast<std::uint32_t>(net.junctions.size() - 1));
            while (pairs.size() < 40) pairs.push_back({pick(random), pick(random)});
            for (const RestrLayout_t& layout : {kBanLayouts[0], kBanLayouts[2], kBanLayouts[3]}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << layout.label << (fastest ? ", fastest" : ", shortest")
                                                << (cfg.allow_u_turns ? ", U-turns" : ""));
                const auto cost = BanEdgeCost(ctx, fastest, layout.classic);
                const ExpandedReference_t reference(net, cost, cfg.allow_u_turns != 0), unbanned(free, cost, cfg.allow_u_turns != 0);
                RouteMaps_t maps(net, RnOptions_t{}, layout.compact, layout.classic, false, layout.atTurn);
                ASSERT_EQ(net.pathBans.size(), maps.Planned()[0].pathBansWritten);
                for (const auto& [a, b] : pairs) {
                    if (a == b) continue;
                    BanRef_t ref;
                    ExpectAsReference(maps, reference, cfg, a, b, &ref);
                    if (!ref.found) continue;
                    ++routes;
                    if (ref.cost > unbanned.Route(a, b).cost + 0.5) ++changed;
                }
            }
        }
    // (Most routes the bans were cut from go round them.)
    EXPECT_GT(changed, routes / 10);
    std::printf("%zu routes, %zu of them changed by the bans\n", routes, changed);
}

} // namespace

#ifdef VELMOR_ROUTE_MAPGEN

namespace {

// The ladder's OpenStreetMap nodes by id (latitude, longitude): the south row 1 to 4, the
// north row 5 to 8, and the bends of the rungs 20, 22 and 23.
std::map<int, std::pair<double, double>> LadderNodes()
{
    std::map<int, std::pair<double, double>> nodes;
    const double lat[2] = {47.0, 47.00045};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) nodes[1 + 4 * r + c] = {lat[r], 9.5 + 0.0013 * c};
    const double bend[4] = {-0.0025, 0, 0.0005, 0.0025};
    for (int c = 0; c < 4; ++c)
        if (bend[c] != 0) nodes[20 + c] = {47.000225, 9.5 + 0.0013 * c + bend[c]};
    return nodes;
}

// The ladder as OpenStreetMap ways (residential streets): the south row (way 100), the north
// row in two ways (101 over its first two nodes, 106 on to its end) and the four rungs (102 to
// 105, the outer ones and the third bent), with the relations given and the oneway tags of
// `oneWays` (by way id).
std::string LadderOsm(const support::TempDir_t& dir, const std::string& relations, const std::map<int, std::string>& oneWays = {})
{
    std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='test'>\n";
    for (const auto& [id, at] : LadderNodes())
        xml += "<node id='" + std::to_string(id) + "' version='1' lat='" + std::to_string(at.first) + "' lon='" + std::to_string(at.second) +
               "'/>\n";
    const auto way = [&xml, &oneWays](int id, const std::vector<int>& nodes) {
        xml += "<way id='" + std::to_string(id) + "' version='1'>";
        for (int n : nodes) xml += "<nd ref='" + std::to_string(n) + "'/>";
        const auto oneWay = oneWays.find(id);
        if (oneWay != oneWays.end()) xml += "<tag k='oneway' v='" + oneWay->second + "'/>";
        xml += "<tag k='highway' v='residential'/></way>\n";
    };
    way(100, {1, 2, 3, 4});
    way(101, {5, 6});
    for (int c = 0; c < 4; ++c) way(102 + c, c == 1 ? std::vector<int>{1 + c, 5 + c} : std::vector<int>{1 + c, 20 + c, 5 + c});
    way(106, {6, 7, 8});
    xml += relations + "</osm>\n";
    const std::string path = dir / "ladder.osm";
    std::ofstream(path) << xml;
    return path;
}

// The OpenStreetMap node at each junction of an extract of the ladder (the nearest one).
std::vector<int> LadderNodeOfJunction(const RoadNetwork_t& net)
{
    std::vector<int> out;
    for (const support::RnPos_t& p : net.junctions) {
        int best = 0;
        double bestSq = std::numeric_limits<double>::max();
        for (const auto& [id, at] : LadderNodes()) {
            const double dLat = mapgen::ToUnits(at.first) - p.lat, dLon = mapgen::ToUnits(at.second) - p.lon;
            if (dLat * dLat + dLon * dLon < bestSq) best = id, bestSq = dLat * dLat + dLon * dLon;
        }
        out.push_back(best);
    }
    return out;
}

std::string Restriction(int id, const std::string& what, int from, const std::vector<int>& via, int to, const std::string& more = "")
{
    std::string r = "<relation id='" + std::to_string(id) + "' version='1'><member type='way' ref='" + std::to_string(from) + "' role='from'/>";
    for (int v : via) r += "<member type='way' ref='" + std::to_string(v) + "' role='via'/>";
    r += "<member type='way' ref='" + std::to_string(to) + "' role='to'/><tag k='type' v='restriction'/><tag k='restriction' v='" +
         what + "'/>" + more + "</relation>\n";
    return r;
}

// velmor-mapgen's restrictions with via ways: the bans it writes (every way into the via road
// along the from way, the via ways joined end to end, every way out along the to way, or for
// a mandatory one out along every other road; a one-way road only in its direction), and
// routes over the maps written from them against the reference in both modes. The bans are
// the OpenStreetMap nodes they pass, read off the relation and the ways' node order by hand.
TEST(RouteLongBan, MapgenWritesRestrictionsWithViaWays)
{
    using Nodes_t = std::vector<std::vector<int>>;
    const struct {
        const char* label;
        std::string relations;
        std::map<int, std::string> oneWays;  // oneway tags by way id
        Nodes_t bans;  // along the via road, by node id, in sorted order
        std::uint64_t used;
        bool matters;  // a cheapest route without the bans passes one
    } rows[] = {
        {"no_left_turn from the south row over the second rung to way 101", Restriction(900, "no_left_turn", 100, {103}, 101), {},
         {{1, 2, 6, 5}, {3, 2, 6, 5}}, 1, true},
        {"only_straight_on onto way 106: the ways out onto 101 and back banned", Restriction(901, "only_straight_on", 100, {103}, 106), {},
         {{1, 2, 6, 2}, {1, 2, 6, 5}, {3, 2, 6, 2}, {3, 2, 6, 5}}, 1, true},
        {"two via ways, from the first rung round to the south row", Restriction(902, "no_straight_on", 102, {101, 103}, 100), {},
         {{1, 5, 6, 2, 1}, {1, 5, 6, 2, 3}}, 1, false},
        {"via ways that do not reach the to way", Restriction(903, "no_left_turn", 100, {105}, 101), {}, {}, 0, false},
        {"a restriction cars are exempt from", Restriction(904, "no_left_turn", 100, {103}, 101, "<tag k='except' v='motorcar'/>"), {}, {}, 0,
         false},
        {"restriction:motorcar before restriction",
         Restriction(905, "only_left_turn", 100, {103}, 101, "<tag k='restriction:motorcar' v='no_left_turn'/>"), {},
         {{1, 2, 6, 5}, {3, 2, 6, 5}}, 1, true},
        {"a one-way from way: only from the node before the via road", Restriction(906, "no_left_turn", 100, {103}, 101), {{100, "yes"}},
         {{1, 2, 6, 5}}, 1, true},
        {"a from way one-way against its nodes: only from the node after it", Restriction(907, "no_left_turn", 100, {103}, 101),
         {{100, "-1"}}, {{3, 2, 6, 5}}, 1, true},
        {"a one-way to way", Restriction(908, "no_right_turn", 100, {103}, 106), {{106, "yes"}}, {{1, 2, 6, 7}, {3, 2, 6, 7}}, 1, true},
        {"a to way one-way against its nodes", Restriction(909, "no_left_turn", 100, {103}, 101), {{101, "-1"}},
         {{1, 2, 6, 5}, {3, 2, 6, 5}}, 1, true},
        {"only_straight_on where the other way is one-way into the via road's end",
         Restriction(910, "only_straight_on", 100, {103}, 106), {{101, "yes"}}, {{1, 2, 6, 2}, {3, 2, 6, 2}}, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        support::TempDir_t dir;
        const mapgen::Extract_t e = mapgen::ReadOsm(LadderOsm(dir, row.relations, row.oneWays));
        const RoadNetwork_t& net = e.network;
        EXPECT_EQ(row.used, e.viaWaysUsed);
        const std::vector<int> nodeOf = LadderNodeOfJunction(net);
        Nodes_t bans;
        for (const RnPathBan_t& b : net.pathBans) {
            std::vector<int> nodes;
            for (const std::uint32_t j : b.junctions) nodes.push_back(nodeOf[j]);
            bans.push_back(nodes);
        }
        std::sort(bans.begin(), bans.end());
        EXPECT_EQ(row.bans, bans);
        if (net.pathBans.empty()) continue;
        for (const bool fastest : {false, true}) {
            SCOPED_TRACE(fastest ? "fastest" : "shortest");
            MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
            cfg.fastest = fastest ? 1 : 0;
            MDB_route_ctx_type ctx;
            ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
            const ExpandedReference_t reference(net, BanEdgeCost(ctx, fastest, false), false);
            RouteMaps_t maps(net, RnOptions_t{}, false);
            ASSERT_EQ(net.pathBans.size(), maps.Planned()[0].pathBansWritten);
            std::size_t passedBefore = 0;
            RoadNetwork_t free = net;
            free.pathBans.clear();
            const ExpandedReference_t unbanned(free, BanEdgeCost(ctx, fastest, false), false);
            for (std::uint32_t a = 0; a < net.junctions.size(); ++a)
                for (std::uint32_t b = 0; b < net.junctions.size(); ++b) {
                    if (a == b) continue;
                    BanRef_t ref;
                    ExpectAsReference(maps, reference, cfg, a, b, &ref);
                    if (!ref.found) continue;
                    const BanRef_t without = unbanned.Route(a, b);
                    for (const BanLinks_t& ban : reference.Bans()) passedBefore += BanPasses(without.links, ban) ? 1 : 0;
                }
            if (row.matters) EXPECT_GT(passedBefore, 0u) << "no route the bans change";
        }
    }
}

} // namespace

#endif

#ifdef VELMOR_ROUTE_MAPGEN

namespace {

// The roads of an extract a car may not drive (as the extracts' reference tests have them).
bool BanClosedToCars(const RnRoad_t& r) { return (r.access & 1) && (r.access & ~2u) != 0x1F5; }

// Liechtenstein's road network as velmor-mapgen reads it (map data © OpenStreetMap
// contributors, ODbL), with bans along stretches of 3 to 6 links of real routes added (its
// extract has no restriction with a via way): routes between the pairs they were cut from and
// random pairs cost what the reference's cost and pass no ban, in both modes.
TEST(RouteLongBan, LiechtensteinWithBansAlongItsRoutes)
{
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) GTEST_SKIP() << "no " << pbf << " (the shared data folder is absent)";
    const mapgen::Extract_t extract = mapgen::ReadOsm(pbf);
    for (const bool fastest : {false, true}) {
        SCOPED_TRACE(fastest ? "fastest" : "shortest");
        MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
        cfg.fastest = fastest ? 1 : 0;
        MDB_route_ctx_type ctx;
        ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
        const auto plain = BanEdgeCost(ctx, fastest, false);
        const auto cost = [&plain](const RnRoad_t& r, std::uint32_t m) {
            return BanClosedToCars(r) ? std::numeric_limits<double>::infinity() : plain(r, m);
        };
        RoadNetwork_t net = extract.network;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs = AddRandomBans(&net, fastest ? 37 : 36, 12, cost);
        ASSERT_GE(net.pathBans.size(), 8u);
        std::vector<std::uint32_t> open;
        for (const RnRoad_t& r : net.roads)
            if (r.Routable() && !BanClosedToCars(r)) open.insert(open.end(), r.junctions.begin(), r.junctions.end());
        std::mt19937 random(fastest ? 7 : 8);
        std::uniform_int_distribution<std::size_t> pick(0, open.size() - 1);
        while (pairs.size() < 24) pairs.push_back({open[pick(random)], open[pick(random)]});
        const ExpandedReference_t reference(net, cost, false);
        RouteMaps_t maps(net, RnOptions_t{}, false);
        ASSERT_EQ(net.pathBans.size(), maps.Planned()[0].pathBansWritten);
        std::size_t routes = 0;
        for (const auto& [a, b] : pairs) {
            if (a == b) continue;
            BanRef_t ref;
            ExpectAsReference(maps, reference, cfg, a, b, &ref);
            routes += ref.found ? 1 : 0;
        }
        EXPECT_GE(routes, 12u);
    }
}

} // namespace

#endif
