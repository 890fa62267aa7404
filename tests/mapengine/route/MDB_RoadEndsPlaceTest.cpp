// Route ends placed on the road's drawn shape: on a road, beside it, at a junction, at a
// one-way's tail and head, on a roundabout and on a road's bend far from its junctions; and the
// routes that start or end there, which must not go round the block because of the one-way
// rule of the link an end happened to be found on.

#include "MDB_RouteMaps.h"

#include "mapengine/queries/MDB_RoadPos.h"
#include "mapengine/reading/MDB_Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using routetest::RouteMaps_t;
using support::RnPos_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

constexpr std::int32_t kLat = 2300000, kLon = 400000;  // map units (about 2.4 m each)

RnPos_t At(std::int32_t dlat, std::int32_t dlon) { return {kLat + dlat, kLon + dlon}; }

// Junctions, in map units from (kLat, kLon):
//   0 (0, 0), 1 (0, 100): a straight two-way road 0-1;
//   1 to 2 (0, 300): a two-way road bent north round (200, 100) and (200, 300), its bend 480 m
//     from the straight line between its junctions;
//   3 (-100, 0): a one-way road from 0 south to 3; 4 (-100, 50): two-way roads 3-4 and 4-1, so
//     that 3 is reached from 1 without passing 0, and 0 left towards 1 without passing 3;
//   5 to 8: a one-way roundabout (line type 12) east of 2, anticlockwise seen from above
//     (5 west, 6 south, 7 east, 8 north), each quarter drawn with a middle point; 2-5 two-way.
RoadNetwork_t EndsNetwork()
{
    RoadNetwork_t net;
    net.junctions = {At(0, 0), At(0, 100), At(0, 300), At(-100, 0), At(-100, 50),
                     At(0, 340), At(-40, 380), At(0, 420), At(40, 380)};
    const auto road = [&](std::vector<std::uint32_t> js, std::vector<std::vector<RnPos_t>> shapes, bool oneWay) {
        RnRoad_t r;
        r.junctions = std::move(js);
        r.shapes = std::move(shapes);
        r.oneWay = oneWay;
        r.roadClass = 2;
        net.roads.push_back(r);
        return &net.roads.back();
    };
    road({0, 1}, {}, false);
    road({1, 2}, {{At(200, 100), At(200, 300)}}, false);
    road({0, 3}, {}, true);
    road({3, 4}, {}, false);
    road({4, 1}, {}, false);
    road({2, 5}, {}, false);
    // The quarter arcs' middle points lie on the circle of radius 40 round (0, 380).
    RnRoad_t* ring = road({5, 6, 7, 8, 5}, {{At(-28, 352)}, {At(-28, 408)}, {At(28, 408)}, {At(28, 352)}}, true);
    ring->lineType = 12;
    return net;
}

MDB_position_type Semis(const RnPos_t& p) { return {p.lat * 256, p.lon * 256}; }

// Semicircle units (107 about a metre) between two positions.
double Units(const MDB_position_type& a, const MDB_position_type& b) { return MDB_point_dist(&a, &b); }

TEST(RoadEndsPlace, OnTheRoadsShape)
{
    const RoadNetwork_t net = EndsNetwork();
    RouteMaps_t maps(net, support::RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    const auto node = [&](std::uint32_t junction) {
        std::size_t m = 0;
        std::int32_t id = -1;
        EXPECT_TRUE(maps.NodeOf(junction, &m, &id));
        return id;
    };
    // Metres along a polyline.
    const auto path = [](std::vector<RnPos_t> pts) {
        double m = 0;
        for (std::size_t i = 1; i < pts.size(); ++i) m += support::RnMetres(pts[i - 1], pts[i]);
        return m;
    };
    const RnPos_t* j = net.junctions.data();
    const struct {
        const char* label;
        RnPos_t query;    // map units
        RnPos_t on;       // where the position must lie
        bool start;
        std::int32_t a, b;  // junctions of nodes A and B (-1 none)
        std::uint32_t dirs;
        double alongA, alongB;  // metres along the road to nodes A and B (-1 not checked)
        std::uint32_t kind;
    } kCases[] = {
        {"on a straight road", At(0, 40), At(0, 40), true, 0, 1, MDB_RPOS_DIR_A | MDB_RPOS_DIR_B, path({j[0], At(0, 40)}),
         path({At(0, 40), j[1]}), 0},
        {"beside it, 24 m to the north", At(10, 60), At(0, 60), false, 0, 1, MDB_RPOS_DIR_A | MDB_RPOS_DIR_B, path({j[0], At(0, 60)}),
         path({At(0, 60), j[1]}), 0},
        {"at a junction of two-way roads", At(0, 99), At(0, 99), true, -1, 1, MDB_RPOS_DIR_B, -1, 0, 0},
        // Found on the one-way 0-3, which the start may not take back to 0: the start is the
        // junction, which it may leave by the road to 1.
        {"start at a one-way's tail", At(-1, 0), At(-1, 0), true, 0, -1, MDB_RPOS_DIR_A, 0, -1, 0},
        // Found on the one-way 0-3, which the end may not be reached along from 3: the end is
        // the junction, which the road from 4 reaches.
        {"end at a one-way's head", At(-99, 0), At(-99, 0), false, -1, 3, MDB_RPOS_DIR_B, -1, 0, 0},
        // The bend's corner lies 480 m from the line between the road's junctions.
        {"on a road's bend far from its junctions", At(195, 150), At(200, 150), true, 1, 2, MDB_RPOS_DIR_A | MDB_RPOS_DIR_B,
         path({j[1], At(200, 100), At(200, 150)}), path({At(200, 150), At(200, 300), j[2]}), 0},
        {"start on a roundabout goes with it", At(-28, 352), At(-28, 352), true, 5, 6, MDB_RPOS_DIR_B, path({j[5], At(-28, 352)}),
         path({At(-28, 352), j[6]}), 2},
        {"end on a roundabout is reached along it", At(-29, 351), At(-28, 352), false, 5, 6, MDB_RPOS_DIR_A, -1, -1, 2},
    };
    MDB_line_work_type work;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        MDB_road_query_type q;
        q.pos = Semis(c.query);
        q.radius = 100;
        q.start = c.start ? 1 : 0;
        MDB_road_pos_type pos;
        ASSERT_EQ(MDB_OK, MDB_find_road_pos(slot, &q, &work, MDB_ROAD_TYPES_ROUTING | MDB_ROAD_TYPES_VEHICLE, nullptr, &pos));
        EXPECT_LT(Units(pos.pos, Semis(c.on)), 107) << "more than a metre off: " << pos.pos.lat << ", " << pos.pos.lon;
        EXPECT_EQ(c.a < 0 ? -1 : node(static_cast<std::uint32_t>(c.a)), pos.node_a);
        EXPECT_EQ(c.b < 0 ? -1 : node(static_cast<std::uint32_t>(c.b)), pos.node_b);
        EXPECT_EQ(c.dirs, pos.flags & (MDB_RPOS_DIR_A | MDB_RPOS_DIR_B));
        const auto metres = [](std::uint32_t units) { return units * 40076594.0 / 4294967296.0; };
        if (c.alongA >= 0) EXPECT_NEAR(c.alongA, metres(pos.dist_a), 2.5);
        if (c.alongB >= 0) EXPECT_NEAR(c.alongB, metres(pos.dist_b), 2.5);
        EXPECT_EQ(c.kind, (pos.flags >> MDB_RPOS_KIND_SHIFT) & 7);
        if (pos.node_a >= 0 && pos.node_b >= 0) {
            EXPECT_GE(pos.node_number, 1);
            EXPECT_EQ(pos.along, pos.info[0]);
        }
    }
}

// Routes from and to ends at one-way junctions, against the length of the way a driver takes:
// leaving 0 for 1 on the road between them (not down the one-way and round by 3 and 4), and
// reaching 3 from 1 by 4 (not by 0 and the one-way); and over the bend, along its shape.
TEST(RoadEndsPlace, RoutesFromEndsAtOneWays)
{
    const RoadNetwork_t net = EndsNetwork();
    RouteMaps_t maps(net, support::RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    const MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    MDB_line_work_type work;
    const auto place = [&](const RnPos_t& p, bool start) {
        MDB_road_query_type q;
        q.pos = Semis(p);
        q.radius = 100;
        q.start = start ? 1 : 0;
        MDB_road_pos_type pos;
        EXPECT_EQ(MDB_OK, MDB_find_road_pos(slot, &q, &work, MDB_ROAD_TYPES_ROUTING, nullptr, &pos));
        return pos;
    };
    const auto metres = [&](std::uint32_t a, std::uint32_t b) { return support::RnMetres(net.junctions[a], net.junctions[b]); };
    const struct {
        const char* label;
        RnPos_t from, to;
        double expect;  // metres
    } kRows[] = {
        {"from a one-way's tail", At(-1, 0), At(0, 99), double(metres(0, 1))},
        {"to a one-way's head", At(0, 99), At(-99, 0), double(metres(1, 4) + metres(4, 3))},
        {"over the bend", At(0, 1), At(0, 299),
         double(support::RnMetres(At(0, 100), At(200, 100)) + support::RnMetres(At(200, 100), At(200, 300)) +
                support::RnMetres(At(200, 300), At(0, 300)) + metres(0, 1))},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.label);
        const routetest::RouteRun_t run = maps.Route(0, place(row.from, true), 0, place(row.to, false), &cfg);
        ASSERT_EQ(MDB_OK, run.status);
        EXPECT_NEAR(row.expect, run.length, row.expect * 0.02 + 8);
    }
}

} // namespace
