// The route search and its driver against Boost Graph's Dijkstra over the network descriptions
// (never over decoded maps): equal costs on grids in the distance mode with turn and class
// costs off, in one map and across map edges, in both link-list forms; random networks with
// the level climbing within a measured tolerance; turn bans never taken and turn costs equal to
// the graph of directed edges; every path a chain of links; and the driver's status codes.

#include "MDB_RouteMaps.h"

#include "mapengine/queries/MDB_Maneuver.h"
#include "mapengine/network/MDB_RouteCost.h"

#include "support/SUP_RouteReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace {

using routetest::PlainDistanceCfg;
using routetest::RouteMaps_t;
using routetest::RouteRun_t;
using support::RnOptions_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

// n x n junctions `step` map units apart; rows west to east and columns south to north, every
// third one-way, classes, speeds and levels varied, lengths longer than the straight lines.
RoadNetwork_t Grid(std::uint32_t n, std::int32_t step = 40)
{
    RoadNetwork_t net;
    const std::int32_t lat0 = 2300000, lon0 = 400000;
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c)
            net.junctions.push_back({lat0 + static_cast<std::int32_t>(r) * step, lon0 + static_cast<std::int32_t>(c) * step});
    for (std::uint32_t k = 0; k < 2 * n; ++k) {
        RnRoad_t road;
        for (std::uint32_t i = 0; i < n; ++i) road.junctions.push_back(k < n ? k * n + i : i * n + (k - n));
        road.roadClass = static_cast<std::uint8_t>(k % 5);
        road.speed = static_cast<std::uint8_t>((k * 3) % 8);
        road.level = static_cast<std::uint8_t>(k % 3);
        road.oneWay = k % 3 == 1;
        for (std::uint32_t i = 0; i + 1 < n; ++i) road.lengths.push_back(100 + (7 * i + 13 * k) % 60);
        net.roads.push_back(road);
    }
    return net;
}

// Junctions scattered over a box, each joined to its nearest neighbours by roads of one or two
// edges, some one-way; the same seed gives the same network.
RoadNetwork_t RandomNetwork(std::uint32_t seed, std::uint32_t junctions)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> coord(0, 1600);
    RoadNetwork_t net;
    std::set<std::pair<std::int32_t, std::int32_t>> used;
    while (net.junctions.size() < junctions) {
        const std::int32_t lat = 2300000 + coord(random), lon = 400000 + coord(random);
        if (used.insert({lat, lon}).second) net.junctions.push_back({lat, lon});
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> joined;
    std::uniform_int_distribution<int> percent(0, 99);
    for (std::uint32_t a = 0; a < junctions; ++a) {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> near;
        for (std::uint32_t b = 0; b < junctions; ++b)
            if (b != a) {
                const std::int64_t dl = net.junctions[a].lat - net.junctions[b].lat, dn = net.junctions[a].lon - net.junctions[b].lon;
                near.push_back({static_cast<std::uint64_t>(dl * dl + dn * dn), b});
            }
        std::sort(near.begin(), near.end());
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t b = near[static_cast<std::size_t>(k)].second;
            if (!joined.insert({std::min(a, b), std::max(a, b)}).second) continue;
            RnRoad_t road;
            road.junctions = {a, b};
            road.roadClass = static_cast<std::uint8_t>(percent(random) % 5);
            road.speed = static_cast<std::uint8_t>(percent(random) % 8);
            road.level = static_cast<std::uint8_t>(percent(random) < 20 ? 1 + percent(random) % 2 : 0);
            road.oneWay = percent(random) < 15;
            const std::uint32_t straight = support::RnMetres(net.junctions[a], net.junctions[b]);
            road.lengths = {straight + static_cast<std::uint32_t>(percent(random)) * straight / 200};
            net.roads.push_back(road);
        }
    }
    return net;
}

struct Layout_t {
    const char* label;
    std::uint32_t columns, rows;
    bool compact;
    bool classic;
};
const Layout_t kLayouts[] = {
    {"one map, full form", 1, 1, false, false},
    {"one map, compact form", 1, 1, true, false},
    {"2 x 2 maps, full form", 2, 2, false, false},
    {"3 x 1 maps, compact form", 3, 1, true, false},
    {"one map, classic node groups", 1, 1, false, true},
    {"2 x 2 maps, classic node groups", 2, 2, false, true},
};

RnOptions_t Cut(const Layout_t& l)
{
    RnOptions_t o;
    o.columns = l.columns;
    o.rows = l.rows;
    return o;
}

// A settled record keeps its parent's index and its arriving link's class byte in one word:
// "no parent" (a start state) reads back as such and the largest index a work area can hold as
// itself, whichever of the two was written last.
TEST(RouteSearch, SettledRecordKeepsItsParentAndClassByteApart)
{
    const struct {
        std::uint32_t parent;
        std::uint8_t class_byte;
    } rows[] = {{MDB_NO_INDEX, 0}, {MDB_NO_INDEX, 0xFF}, {0, 0xFF}, {MDB_CLOSED_MAX_RECORDS - 1, 0x80}, {0x00ABCDEF, 0x5A}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.parent << " " << int(row.class_byte));
        MDB_closed_node_type c;
        EXPECT_EQ(MDB_NO_INDEX, c.parent()) << "a fresh record has no parent";
        c.set_parent(row.parent);
        c.set_class_byte(row.class_byte);
        EXPECT_EQ(row.parent, c.parent());
        EXPECT_EQ(row.class_byte, c.class_byte());
        c.set_class_byte(static_cast<std::uint8_t>(~row.class_byte));
        c.set_parent(row.parent);
        EXPECT_EQ(row.parent, c.parent());
        EXPECT_EQ(static_cast<std::uint8_t>(~row.class_byte), c.class_byte());
    }
}

TEST(RouteSearch, GridsInDistanceModeEqualDijkstra)
{
    const RoadNetwork_t net = Grid(6);
    support::RefOptions_t refOptions;
    refOptions.bans = false;
    const support::RouteReference_t reference(net, refOptions);
    // The classic format rounds link lengths to its units: the reference over rounded edges.
    support::RefOptions_t classicOptions = refOptions;
    classicOptions.cost = [](const RnRoad_t&, std::uint32_t metres) { return double(support::RnClassicMetres(metres)); };
    const support::RouteReference_t classicReference(net, classicOptions);
    const MDB_rte_cfg_type cfg = PlainDistanceCfg();
    for (const Layout_t& layout : kLayouts) {
        SCOPED_TRACE(layout.label);
        RouteMaps_t maps(net, Cut(layout), layout.compact, layout.classic);
        unsigned crossingRoutes = 0;
        for (std::uint32_t a = 0; a < net.junctions.size(); a += 1)
            for (std::uint32_t b = 0; b < net.junctions.size(); b += 5) {
                if (a == b) continue;
                SCOPED_TRACE(testing::Message() << a << " -> " << b);
                const support::RefRoute_t ref = (layout.classic ? classicReference : reference).Route(a, b);
                const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                if (!ref.found) {
                    EXPECT_EQ(MDB_NOT_FOUND, run.status);
                    continue;
                }
                ASSERT_EQ(MDB_OK, run.status);
                unsigned crossings = 0;
                for (std::size_t i = 1; i < run.steps.size(); ++i)
                    if (run.steps[i].map != run.steps[i - 1].map) ++crossings;
                crossingRoutes += crossings ? 1 : 0;
                if (layout.classic && crossings) {
                    // An edge cut at a map edge is two links, each rounded: 2.4 m per cut at most.
                    EXPECT_NEAR(ref.cost, run.cost, 2.4 * crossings + 1);
                } else {
                    EXPECT_EQ(static_cast<std::uint32_t>(ref.cost), run.cost);
                    if (!layout.classic) {
                        EXPECT_EQ(ref.metres, run.length);
                    }
                }
                maps.ExpectChainOfLinks(run);
            }
        if (maps.Count() > 1) {
            EXPECT_GT(crossingRoutes, 0u);
        }
    }
}

// Class speeds raised above the defaults, as the strongest preference for main roads raises
// them, make the distance mode's links of those classes cost less than their length (the class
// length ratio, in 1/128): the search's bound must stay below that, or it stops before the
// cheapest route. The reference costs each edge as the cost model does.
TEST(RouteSearch, RaisedClassSpeedsInDistanceModeEqualDijkstra)
{
    const RoadNetwork_t net = Grid(8);
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    const double factor[5] = {5.0, 4.0, 3.0, 2.0, 0.8};
    std::uint32_t ratio[5];
    for (int c = 0; c < 5; ++c) {
        cfg.search_speed[c] = static_cast<std::uint16_t>(MDB_default_class_speed[c] * factor[c]);
        ratio[c] = MDB_default_class_speed[c] * 128u / cfg.search_speed[c];
    }
    support::RefOptions_t refOptions;
    refOptions.bans = false;
    refOptions.cost = [&ratio](const RnRoad_t& road, std::uint32_t metres) {
        return double(std::uint64_t{ratio[road.roadClass]} * metres / 128);
    };
    const support::RouteReference_t reference(net, refOptions);
    for (const Layout_t& layout : {kLayouts[0], kLayouts[1]}) {
        SCOPED_TRACE(layout.label);
        RouteMaps_t maps(net, Cut(layout), layout.compact, layout.classic);
        for (std::uint32_t a = 0; a < net.junctions.size(); a += 3)
            for (std::uint32_t b = 1; b < net.junctions.size(); b += 4) {
                if (a == b) continue;
                SCOPED_TRACE(testing::Message() << a << " -> " << b);
                const support::RefRoute_t ref = reference.Route(a, b);
                const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                ASSERT_EQ(ref.found ? MDB_OK : MDB_NOT_FOUND, run.status);
                if (ref.found) EXPECT_EQ(static_cast<std::uint32_t>(ref.cost), run.cost);
            }
    }
}

// Distance mode with level climbing (top level 4): the engine's route is never cheaper than the
// optimum (it is a path of the network) and stays within the tolerance measured over these
// networks.
// Routes `pairs` seeded random pairs over the random network of each seed from 1 to seeds
// (cut into maps as cut says for the seed) with cfg, and hands each route found with Dijkstra's
// to check; a pair Dijkstra finds no route for is refused.
template <class Check>
void RouteRandomPairs(std::uint32_t seeds, std::uint32_t junctions, int pairs, const MDB_rte_cfg_type& cfg,
                      RnOptions_t (*cut)(std::uint32_t seed), Check check)
{
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(seed);
        const RoadNetwork_t net = RandomNetwork(seed, junctions);
        support::RefOptions_t refOptions;
        refOptions.bans = false;
        const support::RouteReference_t reference(net, refOptions);
        RouteMaps_t maps(net, cut(seed), false);  // the compact form is for simpler networks (one link back per neighbour)
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::uint32_t> pick(0, static_cast<std::uint32_t>(net.junctions.size() - 1));
        for (int k = 0; k < pairs; ++k) {
            const std::uint32_t a = pick(random), b = pick(random);
            if (a == b) continue;
            const support::RefRoute_t ref = reference.Route(a, b);
            const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
            if (!ref.found) {
                EXPECT_NE(MDB_OK, run.status);
                continue;
            }
            ASSERT_EQ(MDB_OK, run.status) << a << " -> " << b;
            maps.ExpectChainOfLinks(run);
            check(run, ref, a, b);
        }
    }
}

TEST(RouteSearch, RandomNetworksWithLevelClimbingWithinTolerance)
{
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.top_level = 4;
    cfg.climb_floor = 0;  // climbing at any distance
    double worst = 1.0;
    std::vector<double> ratios;
    const auto cut = [](std::uint32_t seed) {
        RnOptions_t o;
        o.columns = 1 + seed / 2;  // 1, 2, 2 and 3 columns of two rows
        o.rows = 2;
        return o;
    };
    RouteRandomPairs(4, 400, 40, cfg, cut, [&](const RouteRun_t& run, const support::RefRoute_t& ref, std::uint32_t, std::uint32_t) {
        EXPECT_GE(run.cost, static_cast<std::uint32_t>(ref.cost));
        const double ratio = ref.cost > 0 ? run.cost / ref.cost : 1.0;
        ratios.push_back(ratio);
        worst = std::max(worst, ratio);
    });
    std::sort(ratios.begin(), ratios.end());
    ASSERT_FALSE(ratios.empty());
    const double median = ratios[ratios.size() / 2];
    RecordProperty("worst_ratio", std::to_string(worst));
    RecordProperty("median_ratio", std::to_string(median));
    std::printf("random networks: %zu routes, median cost ratio %.4f, worst %.4f\n", ratios.size(), median, worst);
    // Measured over these 105 routes: median 1.0000, worst 1.0124 (1.0201 before the distance
    // mode's bound took each position's own latitude). (Worst 1.0022 before the
    // states reached across map edges waited in the pending lists: a side settles the states of
    // its own map first, some of them dearer than through the neighbouring map.)
    EXPECT_LE(median, 1.001);
    EXPECT_LE(worst, 1.03);
}

// The distance mode with its default turn, road-change and class costs between a minor street
// (class 1: its surcharge is a fifth of its length before the bound) and a main road round a
// bend beside it: the costs choose the main road only when it is within their share (1/512)
// of the street's length. With 1/64 they took a main road 1 % longer: the route the fastest
// mode takes too, where the shortest mode must give the shorter one.
TEST(RouteSearch, DistanceModeCostsChooseOnlyBetweenNearlyEqualRoutes)
{
    struct Row {
        const char* label;
        std::uint32_t street, mainHalf;  // metres of the street, of each half of the main road
        bool mainTaken;
    };
    const Row rows[] = {
        {"main road 2 m longer on 2 km: the street's costs, 6 m, are more", 2000, 1001, true},
        {"main road 20 m longer on 2 km: the street", 2000, 1010, false},
        {"main road 1 % longer on 10 km: the street", 10000, 5050, false},
    };
    MDB_rte_cfg_type cfg;
    cfg.fastest = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        RoadNetwork_t net;
        const std::int32_t lat0 = 2300000, lon0 = 400000;
        const std::int32_t span = static_cast<std::int32_t>(row.street * 9 / 20);  // the ends about 0.7 of the street apart
        // The main road runs from 3 through 0, round a slight bend at 2 and through 1 to 4; the
        // street leaves it at 0 and joins it again at 1.
        net.junctions = {{lat0, lon0}, {lat0, lon0 + span}, {lat0 + span / 16, lon0 + span / 2}, {lat0, lon0 - 100}, {lat0, lon0 + span + 100}};
        RnRoad_t street;
        street.junctions = {0, 1};
        street.lengths = {row.street};
        street.roadClass = 1;
        RnRoad_t main;
        main.junctions = {3, 0, 2, 1, 4};
        main.lengths = {0, row.mainHalf, row.mainHalf, 0};
        main.roadClass = 4;
        net.roads = {street, main};
        RouteMaps_t maps(net, RnOptions_t{}, false);
        const RouteRun_t run = maps.RouteJunctions(3, 4, &cfg);
        ASSERT_EQ(MDB_OK, run.status);
        const std::uint32_t ends = support::RnEdgeMetres(net, main, 0) + support::RnEdgeMetres(net, main, 3);
        EXPECT_EQ(ends + (row.mainTaken ? 2 * row.mainHalf : row.street), run.length);
    }
}

// The same with turns and random minor and main roads: every route within the costs' share of
// the shortest (1/512 of each link for its own costs and 1/512 for the turn onto it).
TEST(RouteSearch, DistanceModeWithItsCostsStaysWithinTheirShareOfTheShortest)
{
    MDB_rte_cfg_type cfg;
    cfg.fastest = 0;
    cfg.allow_u_turns = 1;  // a sharp turn costs its share instead of being refused
    RouteRandomPairs(2, 300, 50, cfg, [](std::uint32_t) { return RnOptions_t{}; },
                     [](const RouteRun_t& run, const support::RefRoute_t& ref, std::uint32_t a, std::uint32_t b) {
                         EXPECT_LE(run.length, ref.metres * (1 + 2.0 / 512) + 1) << a << " -> " << b;
                     });
}

// A generated country with turn bans, cut into four maps: the cost equals the reference over the
// graph of directed edges without the banned turns, and no route takes a banned turn.
TEST(RouteSearch, TurnBansAreNeverTaken)
{
    support::CountryOptions_t country;
    country.townsX = 2;
    country.townsY = 2;
    country.streets = 6;
    const RoadNetwork_t net = support::GeneratedCountry(country);
    ASSERT_FALSE(net.bans.empty());
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> banned;
    for (const auto& b : net.bans) banned.insert({b.from, b.via, b.to});
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.allow_u_turns = 1;  // the reference may turn back at a junction to get round a ban
    cfg.toll_factor = 0;
    support::RefOptions_t classicOptions;
    classicOptions.cost = [](const RnRoad_t&, std::uint32_t metres) { return double(support::RnClassicMetres(metres)); };
    for (const Layout_t& layout : {kLayouts[0], kLayouts[2], kLayouts[4]}) {
        SCOPED_TRACE(layout.label);
        RouteMaps_t maps(net, Cut(layout), layout.compact, layout.classic);
        const support::RouteReference_t reference(net, layout.classic ? classicOptions : support::RefOptions_t{});
        unsigned viaBanned = 0;
        // Routes through every junction with a ban: from each of its neighbours to the others.
        std::set<std::uint32_t> vias;
        for (const auto& b : net.bans) vias.insert(b.via);
        for (std::uint32_t via : vias) {
            std::set<std::uint32_t> around;
            for (const RnRoad_t& road : net.roads)
                for (std::size_t i = 0; i < road.junctions.size(); ++i)
                    if (road.junctions[i] == via) {
                        if (i > 0) around.insert(road.junctions[i - 1]);
                        if (i + 1 < road.junctions.size()) around.insert(road.junctions[i + 1]);
                    }
            for (std::uint32_t a : around)
                for (std::uint32_t b : around) {
                    if (a == b) continue;
                    SCOPED_TRACE(testing::Message() << a << " -> " << b << " around " << via);
                    const support::RefRoute_t ref = reference.Route(a, b);
                    const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                    ASSERT_EQ(ref.found ? MDB_OK : MDB_NOT_FOUND, run.status);
                    if (!ref.found) continue;
                    EXPECT_EQ(static_cast<std::uint32_t>(ref.cost), run.cost);
                    maps.ExpectChainOfLinks(run);
                    for (const support::RnTurnBan_t& t : maps.Turns(run)) {
                        EXPECT_EQ(0u, banned.count({t.from, t.via, t.to}))
                            << "banned turn from road " << t.from << " at " << t.via << " onto " << t.to;
                        if (t.via == via) ++viaBanned;
                    }
                }
        }
        EXPECT_GT(viaBanned, 0u);
    }
}

// A mandatory turn as velmor-mapgen writes it (an only_left_turn of OpenStreetMap): at the
// middle of a 3 x 3 grid, arriving on the middle row from the west, the route must turn north
// onto the middle column. Straight on is banned (kind 5); the turn itself is a prescribed path
// (kind 7). The search takes the prescribed turn and never the banned one, at the reference's
// cost, and the description of the node marks the prescribed turn as forced.
TEST(RouteSearch, PrescribedPathTakenAndForcedBanNeverTaken)
{
    RoadNetwork_t net = Grid(3);
    // Road 1 is the middle row (junctions 3, 4, 5), road 4 the middle column (1, 4, 7); they are
    // the short ways through the grid.
    for (std::size_t r = 0; r < net.roads.size(); ++r) {
        RnRoad_t& road = net.roads[r];
        road.oneWay = false;
        road.level = 0;
        for (std::uint32_t& metres : road.lengths) metres = r == 1 || r == 4 ? 100 : 200;
    }
    net.bans.push_back({1, 4, 1});
    net.paths.push_back({1, 4, 4});
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.allow_u_turns = 1;
    for (const Layout_t& layout : {kLayouts[0], kLayouts[1], kLayouts[4]}) {
        SCOPED_TRACE(layout.label);
        RouteMaps_t maps(net, Cut(layout), layout.compact, layout.classic);
        support::RefOptions_t options;
        if (layout.classic)
            options.cost = [](const RnRoad_t&, std::uint32_t metres) { return double(support::RnClassicMetres(metres)); };
        const support::RouteReference_t reference(net, options);
        unsigned prescribed = 0;
        for (std::uint32_t a = 0; a < 9; ++a)
            for (std::uint32_t b = 0; b < 9; ++b) {
                if (a == b) continue;
                SCOPED_TRACE(testing::Message() << a << " -> " << b);
                const support::RefRoute_t ref = reference.Route(a, b);
                ASSERT_TRUE(ref.found);
                const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                ASSERT_EQ(MDB_OK, run.status);
                EXPECT_EQ(static_cast<std::uint32_t>(ref.cost), run.cost);
                maps.ExpectChainOfLinks(run);
                for (const support::RnTurnBan_t& t : maps.Turns(run)) {
                    EXPECT_FALSE(t.from == 1 && t.via == 4 && t.to == 1) << "straight on through the banned turn";
                    prescribed += t.from == 1 && t.via == 4 && t.to == 4;
                }
            }
        EXPECT_GT(prescribed, 0u) << "no route took the prescribed turn";
        // The description at junction 4: arriving from the west on a ramp-like road (the forced
        // mark is read for roads other than ordinary ones), leaving north is forced, south not;
        // arriving on an ordinary road nothing is forced.
        std::size_t m = 0;
        std::int32_t via = -1, west = -1, north = -1, south = -1;
        ASSERT_TRUE(maps.NodeOf(4, &m, &via));
        ASSERT_TRUE(maps.NodeOf(3, &m, &west));
        ASSERT_TRUE(maps.NodeOf(7, &m, &north));
        ASSERT_TRUE(maps.NodeOf(1, &m, &south));
        const MDB_rte_map_type* slot = &maps.Map(m).slot;
        const auto link = [&](std::int32_t a, std::int32_t b) {
            MDB_link_type l;
            EXPECT_EQ(MDB_OK, MDB_link_between(nullptr, slot, a, b, -1, &l));
            return l;
        };
        const auto dir = [](const MDB_link_type& l) { return (l.flags & MDB_LINK_DIRECTION) ? 1 : 0; };
        const MDB_link_type in = link(west, via), up = link(via, north), down = link(via, south);
        const struct {
            const char* label;
            int arrivingKind;
            const MDB_link_type& leaving;
            bool forced;
        } rows[] = {
            {"onto the prescribed road", MDB_ROAD_KIND_RAMP, up, true},
            {"the prescribed road the other way", MDB_ROAD_KIND_RAMP, down, true},
            {"from an ordinary road", MDB_ROAD_KIND_ORDINARY, up, false},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.label);
            MDB_desc_scratch_type work;
            MDB_node_desc_type d;
            MDB_position_type at{0, 0};
            ASSERT_EQ(MDB_OK, MDB_describe_node(slot, &cfg, &work, via, &at, 192, {in.road, dir(in), row.arrivingKind},
                                                {row.leaving.road, dir(row.leaving), 0}, &d, nullptr, nullptr));
            EXPECT_EQ(row.forced, d.forced);
        }
    }
}

// The finishing pass keeps what it reads of a node across calculations, a node with
// restriction records with its whole query (its records are read through it): through a kept
// cache, every route of the prescribed-path grid (its middle row a ramp, so that the pass reads
// the forced path there) is byte for byte the result of a calculation of its own, in both
// modes, the second time round from what the first one kept.
TEST(RouteSearch, AKeptFinishingMemoDescribesRestrictedNodesAsAFreshRead)
{
    RoadNetwork_t net = Grid(3);
    for (std::size_t r = 0; r < net.roads.size(); ++r) {
        RnRoad_t& road = net.roads[r];
        road.oneWay = false;
        road.level = 0;
        road.lineType = r == 1 ? 9 : 6;  // a ramp: arriving on it, the forced path is read
        for (std::uint32_t& metres : road.lengths) metres = r == 1 || r == 4 ? 100 : 200;
    }
    net.bans.push_back({1, 4, 1});
    net.paths.push_back({1, 4, 4});
    RouteMaps_t maps(net, RnOptions_t{}, false, false, true);
    MDB_route_cache_type* cache = MDB_route_cache_new(std::size_t{8} << 20);
    ASSERT_NE(nullptr, cache);
    for (int fastest = 0; fastest < 2; ++fastest) {
        MDB_rte_cfg_type cfg;
        cfg.fastest = static_cast<std::uint8_t>(fastest);
        for (int round = 0; round < 2; ++round)
            for (std::uint32_t a = 0; a < 9; ++a)
                for (std::uint32_t b = 0; b < 9; ++b) {
                    if (a == b) continue;
                    SCOPED_TRACE(testing::Message() << (fastest ? "fastest " : "shortest ") << a << " -> " << b << ", round " << round);
                    maps.cache = nullptr;
                    const RouteRun_t own = maps.RouteJunctions(a, b, &cfg);
                    maps.cache = cache;
                    const RouteRun_t kept = maps.RouteJunctions(a, b, &cfg);
                    ASSERT_EQ(MDB_OK, own.status);
                    ASSERT_EQ(MDB_OK, kept.status);
                    EXPECT_EQ(own.block, kept.block);
                }
    }
    maps.cache = nullptr;
    MDB_route_cache_free(cache);
}

// Turn and road-change costs: the engine's cost equals the reference over the graph of directed
// edges whose turn costs come from the cost model with the description's headings, in both
// link-list forms.
TEST(RouteSearch, TurnCostsEqualTheGraphOfDirectedEdges)
{
    const RoadNetwork_t net = Grid(5);
    for (int fastest = 0; fastest < 2; ++fastest)
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(fastest ? "fastest" : "shortest");
        SCOPED_TRACE(compact ? "compact form" : "full form");
        MDB_rte_cfg_type cfg = PlainDistanceCfg();
        cfg.turn_factor = 3;
        cfg.road_change_cost = 2;
        cfg.fastest = static_cast<std::uint8_t>(fastest);
        MDB_route_ctx_type ctx;
        ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
        // Link costs as the cost model gives them, turns within the soft costs' share of the
        // step the route goes on by.
        const support::RefOptions_t refOptions = routetest::TurnCostReference(net, cfg, ctx);
        const support::RouteReference_t reference(net, refOptions);
        RouteMaps_t maps(net, RnOptions_t{}, compact);
        for (std::uint32_t a = 0; a < net.junctions.size(); a += 2)
            for (std::uint32_t b = 1; b < net.junctions.size(); b += 3) {
                if (a == b) continue;
                SCOPED_TRACE(testing::Message() << a << " -> " << b);
                const support::RefRoute_t ref = reference.Route(a, b);
                const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                ASSERT_EQ(ref.found ? MDB_OK : MDB_NOT_FOUND, run.status);
                if (!ref.found) continue;
                EXPECT_EQ(static_cast<std::uint32_t>(std::lround(ref.cost)), run.cost);
                if (static_cast<std::uint32_t>(std::lround(ref.cost)) != run.cost) {
                    std::string r, e;
                    for (auto j : ref.junctions) r += std::to_string(j) + " ";
                    for (auto& st : run.steps) e += std::to_string(maps.JunctionOf(st.map, st.node)) + " ";
                    ADD_FAILURE() << "ref " << r << " engine " << e;
                }
                maps.ExpectChainOfLinks(run);
            }
    }
}

// The driver's answers to missing arguments, small work areas and unreachable ends; a search
// that runs out of its area answers 2 and writes nothing beyond it.
TEST(RouteSearch, DriverStatusCodes)
{
    RoadNetwork_t net = Grid(8);
    // An island: two junctions joined only to each other.
    net.junctions.push_back({2200000, 300000});
    net.junctions.push_back({2200000, 300040});
    RnRoad_t island;
    island.junctions = {64, 65};
    net.roads.push_back(island);
    RouteMaps_t maps(net, RnOptions_t{}, false);
    const MDB_rte_cfg_type cfg = PlainDistanceCfg();
    std::size_t m = 0;
    std::int32_t a = -1, b = -1, c = -1;
    ASSERT_TRUE(maps.NodeOf(0, &m, &a));
    ASSERT_TRUE(maps.NodeOf(63, &m, &b));
    ASSERT_TRUE(maps.NodeOf(64, &m, &c));
    MDB_road_pos_type pa, pb, pc;
    ASSERT_EQ(MDB_OK, MDB_road_pos_at_node(&maps.Map(0).slot, a, &pa));
    ASSERT_EQ(MDB_OK, MDB_road_pos_at_node(&maps.Map(0).slot, b, &pb));
    ASSERT_EQ(MDB_OK, MDB_road_pos_at_node(&maps.Map(0).slot, c, &pc));

    EXPECT_EQ(MDB_OK, maps.Route(0, pa, 0, pb, &cfg).status);
    EXPECT_EQ(MDB_NOT_FOUND, maps.Route(0, pa, 0, pc, &cfg).status) << "the island is not reachable";
    MDB_road_pos_type nowhere = pa;
    nowhere.node_a = nowhere.node_b = -1;
    EXPECT_EQ(MDB_NOT_FOUND, maps.Route(0, nowhere, 0, pb, &cfg).status);
    EXPECT_EQ(MDB_NO_ROOM, maps.Route(0, pa, 0, pb, &cfg, MDB_ROUTE_MIN_AREA - 1).status);
    // Too small for the settled states; a little larger, the open states give some of theirs
    // up and the route is found all the same.
    EXPECT_EQ(MDB_NO_ROOM, maps.Route(0, pa, 0, pb, &cfg, 3000).status) << "too small for the search";
    const RouteRun_t small = maps.Route(0, pa, 0, pb, &cfg, 6000);
    EXPECT_EQ(MDB_OK, small.status);
    EXPECT_GT(small.stats.evicted, 0u);
    MDB_rte_cfg_type bad = cfg;
    bad.top_level = 6;
    EXPECT_EQ(MDB_BAD_DATA, maps.Route(0, pa, 0, pb, &bad).status);
    MDB_route_result_type* result = nullptr;
    std::vector<std::uint8_t> area(1 << 16);
    MDB_route_run_type req;
    req.start_slot = &maps.Map(0).slot;
    req.start_pos = &pa;
    req.end_slot = &maps.Map(0).slot;
    req.end_pos = &pb;
    req.area = area.data();
    req.size = area.size();
    req.cfg = &cfg;
    // A missing start map, a missing area, a missing request or result.
    MDB_route_run_type noStart = req;
    noStart.start_slot = nullptr;
    EXPECT_EQ(MDB_BAD_DATA, MDB_route_driver(&noStart, &result));
    MDB_route_run_type noArea = req;
    noArea.area = nullptr;
    EXPECT_EQ(MDB_BAD_DATA, MDB_route_driver(&noArea, &result));
    EXPECT_EQ(MDB_BAD_DATA, MDB_route_driver(nullptr, &result));
    EXPECT_EQ(MDB_BAD_DATA, MDB_route_driver(&req, nullptr));

    // The search never writes outside its area: a guarded area of every size up to a working
    // one answers 0 or 2, and the guard bytes stay.
    std::vector<std::uint8_t> guarded;
    for (std::size_t size = 2000; size <= 40000; size += 1999) {
        guarded.assign(size + 64, 0xA5);
        MDB_route_run_type sized = req;
        sized.area = guarded.data();
        sized.size = size;
        const int st = MDB_route_driver(&sized, &result);
        EXPECT_TRUE(st == MDB_OK || st == MDB_NO_ROOM) << size;
        for (std::size_t i = size; i < guarded.size(); ++i) ASSERT_EQ(0xA5, guarded[i]) << size;
    }
    // A progress callback that answers false cancels.
    MDB_route_run_type cancelled = req;
    cancelled.progress = [](int, const MDB_step_report_type*, const MDB_step_report_type*, int, std::uintptr_t) { return false; };
    EXPECT_EQ(MDB_BAD_DATA, MDB_route_driver(&cancelled, &result));
}

// Start and end on one road stretch: the route runs along it without any node (and without a
// search) when the direction allows, else round through the network.
TEST(RouteSearch, BothEndsOnOneStretch)
{
    const RoadNetwork_t net = Grid(4, 80);
    RouteMaps_t maps(net, RnOptions_t{}, false);
    // Both ends on the stretch from junction a to junction b of a road that runs west to east.
    const auto route = [&maps](std::uint32_t ja, std::uint32_t jb, bool backwards, const MDB_rte_cfg_type& cfg, std::uint32_t* length) {
        std::size_t m = 0;
        std::int32_t a = -1, b = -1;
        EXPECT_TRUE(maps.NodeOf(ja, &m, &a));
        EXPECT_TRUE(maps.NodeOf(jb, &m, &b));
        MDB_link_type ab;
        EXPECT_EQ(MDB_OK, MDB_link_between(nullptr, &maps.Map(0).slot, a, b, -1, &ab));
        *length = ab.length;
        MDB_road_pos_type s, e;
        s.node_a = e.node_a = a;
        s.node_b = e.node_b = b;
        s.road_id = e.road_id = static_cast<std::int32_t>(ab.road);
        s.map_id = e.map_id = maps.Map(0).slot.map_id;
        s.flags = e.flags = MDB_RPOS_DIR_A | MDB_RPOS_DIR_B;
        const std::uint32_t len = static_cast<std::uint32_t>(std::uint64_t{ab.length} * 107);  // semicircle units
        s.along = s.dist_a = len / 4;
        s.dist_b = len - len / 4;
        e.along = e.dist_a = 3 * len / 4;
        e.dist_b = len - 3 * len / 4;
        if (backwards) {
            // Backwards along a one-way stretch is not allowed: the route goes round.
            s.flags = MDB_RPOS_DIR_B;  // the start may only go towards B
            e.flags = MDB_RPOS_DIR_A;
            std::swap(s.along, e.along);
            std::swap(s.dist_a, e.dist_a);
            std::swap(s.dist_b, e.dist_b);
        }
        return maps.Route(0, s, 0, e, &cfg);
    };
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    std::uint32_t length = 0;
    const RouteRun_t run = route(0, 1, false, cfg, &length);  // road 0: junctions 0, 1, 2, 3
    ASSERT_EQ(MDB_OK, run.status);
    EXPECT_TRUE(run.steps.empty());
    EXPECT_EQ(0u, run.stats.settled);  // no search
    EXPECT_NEAR(length / 2.0, run.cost, 2.0);
    // Road 2 (junctions 8 to 11): round the block.
    const RouteRun_t round = route(9, 10, true, cfg, &length);
    ASSERT_EQ(MDB_OK, round.status);
    EXPECT_FALSE(round.steps.empty());
    EXPECT_GT(round.cost, length);
    // At the grid's corner the way round comes back to junction 0 only along road 0 (column 0
    // is one-way away from it): the end, which may be reached from junction 0 alone, takes a
    // U-turn there.
    EXPECT_EQ(MDB_NOT_FOUND, route(0, 1, true, cfg, &length).status);
    cfg.allow_u_turns = 1;
    const RouteRun_t corner = route(0, 1, true, cfg, &length);
    ASSERT_EQ(MDB_OK, corner.status);
    EXPECT_GT(corner.cost, length);
}

// The route's times are those of the travel speeds, its way and cost those of the search
// speeds: halved travel speeds double the times of roads timed by their class (speed code 7);
// travel speeds of 0 keep the search's times.
TEST(RouteSearch, TravelSpeedsTimeTheRoute)
{
    RoadNetwork_t net = Grid(6);
    for (RnRoad_t& road : net.roads) road.speed = 7;
    RouteMaps_t maps(net, RnOptions_t{}, false);
    MDB_rte_cfg_type cfg;
    cfg.fastest = 1;
    MDB_rte_cfg_type slower = cfg, unset = cfg;
    for (int c = 0; c < MDB_ROAD_CLASSES; ++c) {
        slower.travel_speed[c] = static_cast<std::uint16_t>(MDB_rte_class_speed(cfg, c) / 2);
        unset.travel_speed[c] = 0;
    }
    const std::uint32_t last = static_cast<std::uint32_t>(net.junctions.size() - 1);
    const RouteRun_t plain = maps.RouteJunctions(0, last, &cfg);
    const RouteRun_t slow = maps.RouteJunctions(0, last, &slower);
    const RouteRun_t kept = maps.RouteJunctions(0, last, &unset);
    ASSERT_EQ(MDB_OK, plain.status);
    ASSERT_EQ(MDB_OK, slow.status);
    ASSERT_EQ(MDB_OK, kept.status);
    EXPECT_EQ(plain.cost, slow.cost);
    EXPECT_EQ(plain.length, slow.length);
    ASSERT_EQ(plain.steps.size(), slow.steps.size());
    for (std::size_t i = 0; i < plain.steps.size(); ++i) EXPECT_EQ(plain.steps[i].node, slow.steps[i].node) << i;
    EXPECT_GT(slow.time, plain.time * 19 / 10);
    EXPECT_LT(slow.time, plain.time * 21 / 10);
    EXPECT_EQ(plain.time, kept.time);
}

// A node cache kept across routes keeps the costs the searches took at its nodes: each setting
// that goes into a link's or a turn's cost, changed between two routes over the same cache,
// gives the route that a run of its own (with no cache) gives. Settings in turn, and back again.
TEST(RouteSearch, ACacheKeptAcrossSettingsGivesEachSettingsOwnRoute)
{
    RoadNetwork_t net = Grid(7);
    net.roads[3].access = 1;  // closed to cars
    RouteMaps_t maps(net, RnOptions_t{}, false);
    struct Setting_t {
        const char* label;
        void (*change)(MDB_rte_cfg_type&);
    };
    const Setting_t settings[] = {
        {"fastest", [](MDB_rte_cfg_type& c) { c.fastest = 1; }},
        {"shortest", [](MDB_rte_cfg_type& c) { c.fastest = 0; }},
        {"no turn costs", [](MDB_rte_cfg_type& c) { c.turn_factor = 0; }},
        {"soft costs unbounded", [](MDB_rte_cfg_type& c) { c.soft_cost_shift = 0; }},
        {"dearer turns", [](MDB_rte_cfg_type& c) { c.turn_factor *= 8; c.soft_cost_shift = 0; }},
        {"dearer road changes", [](MDB_rte_cfg_type& c) { c.road_change_cost = c.road_change_cost * 10 + 50; c.soft_cost_shift = 0; }},
        {"crossings", [](MDB_rte_cfg_type& c) { c.crossing_unit = 400; c.crossing_class = 0; c.turn_factor = 0; c.soft_cost_shift = 0; }},
        {"major roads avoided", [](MDB_rte_cfg_type& c) { c.avoid_major_roads = 1; }},
        {"faster minor roads", [](MDB_rte_cfg_type& c) { c.search_speed[0] = c.search_speed[1] = 900; }},
        {"shortest, class costs", [](MDB_rte_cfg_type& c) { c.fastest = 0; c.distance_class_costs = 1; }},
        {"another vehicle", [](MDB_rte_cfg_type& c) { c.vehicle_type = 6; }},
    };
    std::vector<MDB_rte_cfg_type> cfgs;
    for (const Setting_t& s : settings) {
        MDB_rte_cfg_type cfg;
        cfg.fastest = 1;
        s.change(cfg);
        ASSERT_EQ(MDB_OK, MDB_rte_cfg_check(&cfg)) << s.label;
        cfgs.push_back(cfg);
    }
    const std::pair<std::uint32_t, std::uint32_t> pairs[] = {{0, 48}, {6, 42}, {45, 3}, {10, 38}};
    MDB_route_cache_type* cache = MDB_route_cache_new(std::size_t{8} << 20);
    ASSERT_NE(nullptr, cache);
    std::set<std::size_t> differing;  // settings that change a route's cost from the first one's
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < cfgs.size(); ++k) {
            const std::size_t i = round == 0 ? k : cfgs.size() - 1 - k;
            for (const auto& [from, to] : pairs) {
                maps.cache = nullptr;
                const RouteRun_t own = maps.RouteJunctions(from, to, &cfgs[i]);
                maps.cache = cache;
                const RouteRun_t kept = maps.RouteJunctions(from, to, &cfgs[i]);
                ASSERT_EQ(MDB_OK, own.status) << settings[i].label;
                ASSERT_EQ(MDB_OK, kept.status) << settings[i].label;
                EXPECT_EQ(own.cost, kept.cost) << settings[i].label << ", " << from << " to " << to;
                EXPECT_EQ(own.length, kept.length) << settings[i].label;
                EXPECT_EQ(own.time, kept.time) << settings[i].label;
                EXPECT_EQ(own.stats.settled, kept.stats.settled) << settings[i].label;
                ASSERT_EQ(own.steps.size(), kept.steps.size()) << settings[i].label;
                for (std::size_t j = 0; j < own.steps.size(); ++j) EXPECT_EQ(own.steps[j].node, kept.steps[j].node) << settings[i].label;
                if (round == 0 && i > 0) {
                    maps.cache = nullptr;
                    if (maps.RouteJunctions(from, to, &cfgs[0]).cost != own.cost) differing.insert(i);
                }
            }
        }
    maps.cache = nullptr;
    MDB_route_cache_free(cache);
    // (The settings change the costs: else the test would show nothing.)
    for (std::size_t i = 1; i < cfgs.size(); ++i) EXPECT_EQ(1u, differing.count(i)) << settings[i].label << " changes no route's cost";
}

// The costs kept for the nodes of a map hold for the map's role in the search: as the bridge
// map its turns cost less (and beside other maps its links bridge_factor eighths). Routes over
// one cache, the map taken as the bridge and as itself in turn, are those of runs of their own.
TEST(RouteSearch, ACacheKeptAcrossBridgeRolesGivesEachRoleItsOwnRoute)
{
    RoadNetwork_t net = Grid(7);
    RouteMaps_t maps(net, RnOptions_t{}, false);
    MDB_rte_cfg_type cfg;
    cfg.fastest = 1;
    cfg.bridge_level = 0;
    const std::pair<std::uint32_t, std::uint32_t> pairs[] = {{0, 48}, {6, 42}, {45, 3}, {10, 38}};
    MDB_route_cache_type* cache = MDB_route_cache_new(std::size_t{8} << 20);
    ASSERT_NE(nullptr, cache);
    bool differ = false;
    for (int turn = 0; turn < 4; ++turn) {
        const bool bridge = turn % 2 == 1;
        SCOPED_TRACE(bridge ? "the map as the bridge" : "the map as itself");
        maps.extra.bridge = bridge ? &maps.Map(0).slot : nullptr;
        for (const auto& [from, to] : pairs) {
            maps.cache = nullptr;
            const RouteRun_t own = maps.RouteJunctions(from, to, &cfg);
            maps.cache = cache;
            const RouteRun_t kept = maps.RouteJunctions(from, to, &cfg);
            ASSERT_EQ(MDB_OK, own.status);
            ASSERT_EQ(MDB_OK, kept.status);
            EXPECT_EQ(own.cost, kept.cost) << from << " to " << to;
            EXPECT_EQ(own.stats.settled, kept.stats.settled);
            if (bridge) {
                maps.cache = nullptr;
                maps.extra.bridge = nullptr;
                const RouteRun_t plain = maps.RouteJunctions(from, to, &cfg);
                differ = differ || plain.cost != own.cost || plain.stats.settled != own.stats.settled;
                maps.extra.bridge = &maps.Map(0).slot;
            }
        }
    }
    maps.extra.bridge = nullptr;
    maps.cache = nullptr;
    MDB_route_cache_free(cache);
    EXPECT_TRUE(differ) << "the bridge role changes no route's search";
}

// Ends on two stretches of one road that meet at a node of two links, each end free to go only
// towards it: the route is that node alone, without a search, and the same as the search's
// route. A third road at the node, or an end free to go either way, takes the search.
TEST(RouteSearch, BothEndsBesideOneNodeOfTheirRoad)
{
    // One road west to east over junctions 0, 1, 2; a side road from 1 to 3 in the variant.
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300000, 400040}, {2300000, 400080}, {2300040, 400040}};
    RnRoad_t road;
    road.junctions = {0, 1, 2};
    road.oneWay = true;
    road.lengths = {100, 120};
    net.roads = {road};
    RoadNetwork_t withSide = net;
    RnRoad_t side;
    side.junctions = {1, 3};
    withSide.roads.push_back(side);
    for (const bool fastest : {false, true}) {
        SCOPED_TRACE(fastest ? "fastest" : "shortest");
        MDB_rte_cfg_type cfg = PlainDistanceCfg();
        cfg.fastest = fastest ? 1 : 0;
        const auto ends = [](RouteMaps_t& maps, MDB_road_pos_type* s, MDB_road_pos_type* e, std::int32_t* middle) {
            std::size_t m = 0;
            std::int32_t n[3];
            for (std::uint32_t j = 0; j < 3; ++j) ASSERT_TRUE(maps.NodeOf(j, &m, &n[j]));
            *middle = n[1];
            MDB_link_type first, second;
            ASSERT_EQ(MDB_OK, MDB_link_between(nullptr, &maps.Map(0).slot, n[0], n[1], -1, &first));
            ASSERT_EQ(MDB_OK, MDB_link_between(nullptr, &maps.Map(0).slot, n[1], n[2], -1, &second));
            ASSERT_EQ(first.road, second.road);
            *s = *e = MDB_road_pos_type{};
            s->map_id = e->map_id = maps.Map(0).slot.map_id;
            s->road_id = e->road_id = static_cast<std::int32_t>(first.road);
            s->node_a = n[0];
            s->node_b = e->node_a = n[1];
            e->node_b = n[2];
            s->dist_a = 40 * 107;  // 40 m after junction 0, 60 m before junction 1
            s->dist_b = 60 * 107;
            e->dist_a = 70 * 107;  // 70 m after junction 1
            e->dist_b = 50 * 107;
            s->heading_b = 64;     // east
            e->heading_a = 192;    // west, back to junction 1
            const std::uint32_t speed = 3u << MDB_RPOS_SPEED_SHIFT;  // the road's
            s->flags = MDB_RPOS_ONEWAY | MDB_RPOS_DIR_B | speed;
            e->flags = MDB_RPOS_ONEWAY | MDB_RPOS_DIR_A | speed;
        };
        RouteMaps_t maps(net, RnOptions_t{}, false);
        MDB_road_pos_type s, e;
        std::int32_t middle = -1;
        ends(maps, &s, &e, &middle);
        const RouteRun_t through = maps.Route(0, s, 0, e, &cfg);
        ASSERT_EQ(MDB_OK, through.status);
        EXPECT_EQ(0u, through.stats.settled);
        ASSERT_EQ(1u, through.steps.size());
        EXPECT_EQ(static_cast<std::uint32_t>(middle), through.steps[0].node);
        EXPECT_EQ(static_cast<std::uint32_t>(s.road_id), through.steps[0].road);
        EXPECT_EQ(MDB_pos_units_metres(e.dist_a), through.steps[0].length);
        EXPECT_EQ(MDB_pos_units_metres(s.dist_b) + MDB_pos_units_metres(e.dist_a), through.length);
        // The search over the same ends (the start let go either way) finds the same route.
        MDB_road_pos_type both = s;
        both.flags = (s.flags & ~MDB_RPOS_ONEWAY) | MDB_RPOS_DIR_A;
        const RouteRun_t searched = maps.Route(0, both, 0, e, &cfg);
        ASSERT_EQ(MDB_OK, searched.status);
        EXPECT_GT(searched.stats.settled, 0u);
        ASSERT_EQ(1u, searched.steps.size());
        EXPECT_EQ(through.steps[0].node, searched.steps[0].node);
        EXPECT_EQ(through.length, searched.length);
        EXPECT_EQ(through.time, searched.time);
        // With a side road at the node the search decides.
        RouteMaps_t sideMaps(withSide, RnOptions_t{}, false);
        ends(sideMaps, &s, &e, &middle);
        const RouteRun_t crossing = sideMaps.Route(0, s, 0, e, &cfg);
        ASSERT_EQ(MDB_OK, crossing.status);
        EXPECT_GT(crossing.stats.settled, 0u);
        EXPECT_EQ(through.length, crossing.length);
    }
}

} // namespace

// A search that settles far more states than its first buckets of closed records hold (they
// double as it goes, and the records are chained again): still the optimum, also across maps.
// An end that no road leads into (a one-way leaves it) or out of (a one-way ends there), joined
// to a grid of 400 junctions: the side of that end settles its few states and the search stops
// there, instead of the other side settling the grid; a route from it the other way is found.
TEST(RouteSearch, SideWithNothingLeftRefusesAtOnce)
{
    RoadNetwork_t net = Grid(20);
    const std::uint32_t corner = static_cast<std::uint32_t>(net.junctions.size() - 1);
    const std::uint32_t source = static_cast<std::uint32_t>(net.junctions.size());
    const std::uint32_t sink = source + 1;
    net.junctions.push_back({net.junctions[corner].lat + 60, net.junctions[corner].lon + 60});
    net.junctions.push_back({net.junctions[0].lat - 60, net.junctions[0].lon - 60});
    RnRoad_t out;  // source -> corner only
    out.junctions = {source, corner};
    out.oneWay = true;
    RnRoad_t in;  // 0 -> sink only
    in.junctions = {0, sink};
    in.oneWay = true;
    net.roads.push_back(out);
    net.roads.push_back(in);
    const support::RouteReference_t reference(net, support::RefOptions_t{});
    MDB_rte_cfg_type fastest;
    fastest.fastest = 1;
    const struct {
        const char* label;
        MDB_rte_cfg_type cfg;
    } modes[] = {{"distance alone", PlainDistanceCfg()}, {"the default time mode", fastest}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.label);
        RouteMaps_t maps(net, RnOptions_t{}, false);
        for (const auto& [a, b] : {std::pair<std::uint32_t, std::uint32_t>{0, source}, {sink, corner}, {sink, source}}) {
            SCOPED_TRACE(testing::Message() << a << " -> " << b);
            ASSERT_FALSE(reference.Route(a, b).found);
            const RouteRun_t run = maps.RouteJunctions(a, b, &mode.cfg);
            EXPECT_EQ(MDB_NOT_FOUND, run.status);
            EXPECT_LT(run.stats.settled, 60u);
        }
        const RouteRun_t back = maps.RouteJunctions(source, sink, &mode.cfg);
        ASSERT_TRUE(reference.Route(source, sink).found);
        EXPECT_EQ(MDB_OK, back.status);
    }
}

TEST(RouteSearch, LargeSearchesKeepTheirClosedRecordsFindable)
{
    const RoadNetwork_t net = Grid(100, 30);
    support::RefOptions_t refOptions;
    refOptions.bans = false;
    const support::RouteReference_t reference(net, refOptions);
    const MDB_rte_cfg_type cfg = PlainDistanceCfg();
    RnOptions_t cut;
    cut.columns = 2;
    RouteMaps_t maps(net, cut, false);
    const std::uint32_t last = static_cast<std::uint32_t>(net.junctions.size() - 1);
    for (const auto& [a, b] : {std::pair<std::uint32_t, std::uint32_t>{0, last}, {99, last - 99}, {last, 0}}) {
        SCOPED_TRACE(testing::Message() << a << " -> " << b);
        const support::RefRoute_t ref = reference.Route(a, b);
        ASSERT_TRUE(ref.found);
        const RouteRun_t run = maps.RouteJunctions(a, b, &cfg, 16u << 20);
        ASSERT_EQ(MDB_OK, run.status);
        EXPECT_EQ(static_cast<std::uint32_t>(ref.cost), run.cost);
        EXPECT_GT(run.stats.settled, 4u * 4096u);
        maps.ExpectChainOfLinks(run);
    }
}

// A medium that goes away in the middle of a search: the read's exception passes out of the
// driver with whatever the search held given back (the leak checker sees what is not), and the
// same maps route as before once the medium is back. Each try opens the maps afresh, so that
// no block read before spares the search its reads.
TEST(RouteSearch, MediumGoneDuringTheSearch)
{
    const RoadNetwork_t net = Grid(12);
    RnOptions_t cut;
    cut.columns = 2;
    const MDB_rte_cfg_type cfg = PlainDistanceCfg();
    const std::uint32_t last = static_cast<std::uint32_t>(net.junctions.size() - 1);
    const RouteRun_t before = RouteMaps_t(net, cut, false).RouteJunctions(0, last, &cfg);
    ASSERT_EQ(MDB_OK, before.status);
    int thrown = 0;
    for (long reads : {0L, 1L, 3L, 10L, 30L, 100L}) {
        SCOPED_TRACE(testing::Message() << "reads before the medium goes: " << reads);
        RouteMaps_t maps(net, cut, false);
        std::size_t ma = 0, mb = 0;
        std::int32_t a = -1, b = -1;
        ASSERT_TRUE(maps.NodeOf(0, &ma, &a));
        ASSERT_TRUE(maps.NodeOf(last, &mb, &b));
        MDB_road_pos_type pa, pb;
        ASSERT_EQ(MDB_OK, MDB_road_pos_at_node(&maps.Map(ma).slot, a, &pa));
        ASSERT_EQ(MDB_OK, MDB_road_pos_at_node(&maps.Map(mb).slot, b, &pb));
        for (std::size_t i = 0; i < maps.Count(); ++i) maps.Map(i).image->FailAfter(reads);
        try {
            const RouteRun_t run = maps.Route(ma, pa, mb, pb, &cfg);
            EXPECT_EQ(before.cost, run.cost) << "the reads the search made were there";
        } catch (const support::MediaGone_t&) {
            ++thrown;
        }
        for (std::size_t i = 0; i < maps.Count(); ++i) maps.Map(i).image->FailAfter(-1);
        const RouteRun_t again = maps.Route(ma, pa, mb, pb, &cfg);
        ASSERT_EQ(MDB_OK, again.status);
        EXPECT_EQ(before.cost, again.cost);
        EXPECT_EQ(before.steps.size(), again.steps.size());
    }
    EXPECT_GT(thrown, 0) << "no read failed inside the search";
}
