// MDB_LinkGeometryTest.cpp - the stretch of a road's geometry that a link covers, on a road
// of the road-network fixture with shape points between its junctions: the points the nodes
// lie at, the length along the road summed over the description's own points, the whole-road
// form and its direction, and the box.

#include "mapengine/network/MDB_LinkGeometry.h"

#include "MDB_RouteMaps.h"

#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/network/MDB_Graph.h"

#include <gtest/gtest.h>

namespace {

using routetest::RouteMaps_t;
using support::RnPos_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

MDB_position_type LinkGeometrySemis(const RnPos_t& p) { return {p.lat * 256, p.lon * 256}; }

TEST(LinkGeometry, StretchBetweenTheLinksNodes)
{
    // One road over three junctions, bent by shape points: 0 -(2 points)- 1 -(1 point)- 2.
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300030, 400040}, {2300000, 400090}};
    RnRoad_t road;
    road.junctions = {0, 1, 2};
    road.shapes = {{{2300010, 400005}, {2300020, 400030}}, {{2300025, 400070}}};
    road.lengths = {0, 0};
    net.roads.push_back(road);
    // A second road so that the map has more than one.
    net.junctions.push_back({2300060, 400040});
    RnRoad_t spur;
    spur.junctions = {1, 3};
    net.roads.push_back(spur);
    RouteMaps_t maps(net, support::RnOptions_t{}, false);
    MDB_map_type* map = &maps.Map(0).map;
    const std::int32_t offset = static_cast<std::int32_t>(maps.Planned()[0].roadOffsets.at(0));
    // The road's points as described, and the along-road distance of each.
    const std::vector<RnPos_t> points = {net.junctions[0], road.shapes[0][0], road.shapes[0][1], net.junctions[1],
                                         road.shapes[1][0], net.junctions[2]};
    std::vector<std::uint32_t> along{0};
    for (std::size_t k = 1; k < points.size(); ++k) {
        const MDB_position_type a = LinkGeometrySemis(points[k - 1]), b = LinkGeometrySemis(points[k]);
        along.push_back(along.back() + MDB_point_dist(&a, &b));
    }
    const struct {
        const char* label;
        std::size_t from, to;  // the link's nodes as points of the road
        std::uint8_t flags;
        std::size_t first, last;  // the stretch's end points
    } kRows[] = {
        {"first link along the road", 0, 3, 0, 0, 3},
        {"the same link against the road", 3, 0, 0, 3, 0},
        {"second link", 3, 5, 0, 3, 5},
        {"the whole road from its start", 0, 3, MDB_LINK_GEOM_WHOLE | MDB_LINK_GEOM_FORWARD, 0, 5},
        {"the whole road from its end", 0, 3, MDB_LINK_GEOM_WHOLE, 5, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.label);
        const MDB_position_type ends[2] = {LinkGeometrySemis(points[row.from]), LinkGeometrySemis(points[row.to])};
        MDB_line_type line;
        MDB_link_range_type range;
        ASSERT_EQ(MDB_OK, MDB_link_geometry(map, &line, 2 | MDB_DETAIL_FLAG_BITS, offset, ends, row.flags, &range));
        EXPECT_EQ(0, range.first_piece);
        EXPECT_EQ(0, range.last_piece);
        EXPECT_EQ(static_cast<int>(row.first), range.first_point);
        EXPECT_EQ(static_cast<int>(row.last), range.last_point);
        const std::uint32_t expected = row.first < row.last ? along[row.last] - along[row.first] : along[row.first] - along[row.last];
        EXPECT_NEAR(double(expected), double(range.length_level >> 4), 2.0);
        const MDB_position_type a = LinkGeometrySemis(points[row.first]), b = LinkGeometrySemis(points[row.last]);
        for (const MDB_position_type& p : {a, b}) {
            EXPECT_LE(range.box.south, p.lat);
            EXPECT_GE(range.box.north, p.lat);
            EXPECT_LE(range.box.west, p.lon);
            EXPECT_GE(range.box.east, p.lon);
        }
        // Widened by the length: the box is taller than the two points are apart.
        EXPECT_GT(range.box.north - range.box.south, std::abs(a.lat - b.lat));
    }
    // No road, and missing arguments.
    const MDB_position_type ends[2] = {LinkGeometrySemis(points[0]), LinkGeometrySemis(points[3])};
    MDB_line_type line;
    MDB_link_range_type range;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_link_geometry(map, &line, 2, -1, ends, 0, &range));
    EXPECT_EQ(MDB_BAD_DATA, MDB_link_geometry(map, &line, 2, offset, nullptr, 0, &range));
    EXPECT_EQ(MDB_BAD_DATA, MDB_link_geometry(nullptr, &line, 2, offset, ends, 0, &range));
}

} // namespace
