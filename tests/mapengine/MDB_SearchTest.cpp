// Object searches over the query rectangle, and reads by id.

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_Roads.h"
#include "mapengine/network/MDB_Search.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapNetMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using support::MapDesc_t;
using support::MapShape_t;
using support::MapSubdiv_t;

// A coarse subdivision with one point over two detailed ones: the west one with two indexed
// points, three points, a line and an area; the east one with two indexed points and an area.
MapDesc_t TwoSubdivisions()
{
    MapDesc_t d;
    d.levels = {{1, 20}, {0, 24}};
    MapSubdiv_t top;
    top.lat = 0x100000;
    top.lon = 0x200000;
    top.halfWidth = 0x400;
    top.halfHeight = 0x400;
    top.points.push_back({0x10, 3, -4, 0x77});
    MapSubdiv_t west;
    west.lat = 0x100000;
    west.lon = 0x1FC000;
    west.halfWidth = 0x4000;
    west.halfHeight = 0x4000;
    west.indexed.push_back({0x2F, 1, 2, 0x101});
    west.indexed.push_back({0x2E, -1, -2, 0x102});
    west.points.push_back({0x30, 100, 200, 0x200});
    west.points.push_back({0x31, -100, -200, 0x201});
    west.points.push_back({0x32, 7, 8, 0x202});
    MapShape_t road;
    road.type = 0x06;
    road.label = 0x1234;
    // Two deltas make a line of three points, because the start point counts too; the line search
    // below expects that number.
    road.deltas = {{5, -1}, {300, 2}};
    west.lines.push_back(road);
    MapShape_t lake;
    lake.type = 0x3C;
    lake.label = 0x55;
    lake.deltas = {{100, 0}, {0, 100}, {-100, 0}};
    west.areas.push_back(lake);
    // The copy keeps the two indexed points and the lake. A centre of 0x204000 with half width
    // 0x4000 puts its west edge at 0x200000, where the west subdivision ends (0x1FC000 + 0x4000),
    // so one longitude separates the two.
    MapSubdiv_t east = west;
    east.lon = 0x204000;
    east.points.clear();
    east.lines.clear();
    // The list stores copies, so both children have to be complete before this line.
    top.children = {west, east};
    d.subdivs.push_back(top);
    return d;
}

struct SearchMap_t : support::OpenedMap_t {
    explicit SearchMap_t(const MapDesc_t& d) : OpenedMap_t(d, 64) {}

    // Walks first/next with the query as it stands at the call, so a test changes map.query and
    // calls again. The same p goes back into next, and each hit is copied out before p is
    // overwritten. A status other than MDB_OK ends the walk, whether it means an error or the end
    // of the results.
    std::vector<MDB_point_type> Points()
    {
        std::vector<MDB_point_type> found;
        MDB_point_type p;
        for (int st = MDB_point_first(&map, &p, nullptr); st == MDB_OK; st = MDB_point_next(&map, &p, nullptr)) {
            found.push_back(p);
            // Stops a search that goes round in circles, so that it fails on the count and does
            // not hang.
            if (found.size() > 100) break;
        }
        return found;
    }
};

TEST(PointSearch, EveryPointOfTheLevelOnceThenByRectangle)
{
    SearchMap_t m(TwoSubdivisions());
    const auto all = m.Points();
    ASSERT_EQ(7u, all.size()) << "two and three points in the west, two in the east";
    // The set drops repeated pairs, so seven entries mean that no point came back twice.
    std::set<std::pair<int, int>> ids;
    for (const auto& p : all) ids.insert({p.subdivision, p.index});
    EXPECT_EQ(7u, ids.size());
    for (auto p : all) {
        // Just the subdivision and index are filled in; position and type have to come from the
        // read.
        MDB_point_type again;
        again.subdivision = p.subdivision;
        again.index = p.index;
        ASSERT_EQ(MDB_OK, MDB_point_get(&m.map, &again, nullptr));
        EXPECT_EQ(p.latitude, again.latitude);
        EXPECT_EQ(p.longitude, again.longitude);
        EXPECT_EQ(p.type, again.type);
    }

    // Only the east subdivision's half of the map.
    m.map.query.box.west = static_cast<std::int32_t>(0x200000u << 8);
    // Query boxes hold 24-bit map units shifted left by 8. The west points lie around 0x1FC000 and
    // fall outside; the two indexed ones around 0x204000 stay.
    const auto east = m.Points();
    EXPECT_EQ(2u, east.size());
    for (const auto& p : east) EXPECT_GE(p.longitude, m.map.query.box.west);

    // The secondary rectangle takes points out.
    m.map.query.box.west = -0x7FFFFFFF;
    // With both rectangles equal, a point that meets the first is also in the second, so nothing
    // is left. The empty box has to be put back before the next search.
    m.map.query.secondary = m.map.query.box;
    EXPECT_TRUE(m.Points().empty());
    m.map.query.secondary = *MDB_empty_box();

    m.map.query.level = 1;
    const auto top = m.Points();
    ASSERT_EQ(1u, top.size());
    EXPECT_EQ(0x10, top[0].type);
}

TEST(PointSearch, TypeCriteria)
{
    SearchMap_t m(TwoSubdivisions());
    m.map.query.kind_criteria[0].mode = 1;  // wanted types only
    // The array is indexed by point type. Each detailed subdivision has one indexed point of type
    // 0x2F, hence two hits.
    m.map.query.kind_criteria[0].types[0x2F] = 0xFFFFFFFFu;
    const auto found = m.Points();
    ASSERT_EQ(2u, found.size());
    for (const auto& p : found) EXPECT_EQ(0x2F, p.type);
}

TEST(ShapeSearch, LinesAndAreasByBox)
{
    SearchMap_t m(TwoSubdivisions());
    MDB_line_type line;
    int lines = 0;
    for (int st = MDB_line_first(&m.map, &line, 2, nullptr); st == MDB_OK; st = MDB_line_next(&m.map, &line, 2, nullptr)) {
        ++lines;
        EXPECT_EQ(6, line.shape.type);
        EXPECT_EQ(3u, line.shape.points.size());
        if (lines > 10) break;
    }
    EXPECT_EQ(1, lines);
    MDB_area_type area;
    std::vector<MDB_area_type> areas;
    for (int st = MDB_area_first(&m.map, &area, 2, nullptr); st == MDB_OK; st = MDB_area_next(&m.map, &area, 2, nullptr)) {
        areas.push_back(area);
        if (areas.size() > 10) break;
    }
    ASSERT_EQ(2u, areas.size());
    MDB_area_type again;
    again.subdivision = areas[1].subdivision;
    again.index = areas[1].index;
    ASSERT_EQ(MDB_OK, MDB_area_get(&m.map, &again, 2, nullptr));
    EXPECT_EQ(areas[1].points.size(), again.points.size());
    EXPECT_EQ(areas[1].north, again.north);

    // A rectangle between the two areas' boxes meets neither.
    m.map.query.box = {static_cast<std::int32_t>(0x0F0000u << 8), static_cast<std::int32_t>(0x1F0000u << 8),
                       static_cast<std::int32_t>(0x0E0000u << 8), static_cast<std::int32_t>(0x1E0000u << 8)};
    // The rectangle reaches north to 0x0F0000, short of the south edge of both detailed
    // subdivisions at 0x0FC000 (0x100000 - 0x4000).
    EXPECT_EQ(MDB_NOT_FOUND, MDB_area_first(&m.map, &area, 2, nullptr));
}

} // namespace

namespace {

TEST(RoadSearchBoxes, RingAroundAPositionAndSubdivisionBoxes)
{
    SearchMap_t m(TwoSubdivisions());
    const MDB_position_type at{static_cast<std::int32_t>(0x100000u << 8), static_cast<std::int32_t>(0x1FC000u << 8)};
    // The two distances are half sizes in position units, 256 to a 24-bit map unit. The inner one,
    // 1 << 10, is 4 units and cuts out the indexed points 1 and 2 units from the centre; the point
    // at 7 and 8 units stays.
    MDB_road_query_boxes(&m.map, &at, 1 << 20, 1 << 10);
    EXPECT_EQ(at.lat + (1 << 20), m.map.query.box.north);
    EXPECT_EQ(at.lat + (1 << 10), m.map.query.secondary.north);
    // Points of the west subdivision lie within the ring only where they are not too near.
    const auto found = m.Points();
    EXPECT_FALSE(found.empty());
    for (const auto& p : found) {
        std::uint8_t inner = 0;
        const MDB_position_type pos{p.latitude, p.longitude};
        MDB_point_in_box(&m.map.query.secondary, &pos, &inner);
        EXPECT_FALSE(inner);
    }
    // An inner distance of 0 has to give the empty box, not a box of no size at the position,
    // whose north would be at.lat.
    MDB_road_query_boxes(&m.map, &at, 1 << 20, 0);
    EXPECT_EQ(MDB_empty_box()->north, m.map.query.secondary.north);

    MDB_box_type box{};
    ASSERT_EQ(MDB_OK, MDB_subdivision_box(&m.map, 1, &box));
    EXPECT_LT(box.south, box.north);
    EXPECT_NE(MDB_OK, MDB_subdivision_box(&m.map, 99, &box));
}

} // namespace
