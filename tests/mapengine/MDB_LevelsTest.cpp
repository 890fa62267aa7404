/*
 * Checks how a level is chosen for a given resolution, how subdivisions are walked, and which
 * object types and classes a level holds. The walk, type listing and filter tests build a small
 * map in memory, open it and query it through the map record. That record holds the query (level,
 * rectangles, classes), the subdivision loaded last and the point filter, so settings left by one
 * step act on the next until they are changed or reset. A walk must be reset before it starts and
 * then ends with MDB_NOT_FOUND; any other ending is a failure.
 */
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/objects/MDB_Objects.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapNetMap.h"

#include <gtest/gtest.h>

using support::MapDesc_t;
using support::MapSubdiv_t;
using support::MemImage_t;

namespace {

// Levels 0 to 3 with 24, 22, 20 and 18 bits; hidden levels as given.
MDB_map_type LevelTable(std::uint16_t hidden = 0, int levels = 4)
{
    MDB_map_type map;
    const std::uint8_t bits[4] = {24, 22, 20, 18};
    // Every level starts hidden and the loop clears the bits of the visible ones, so levels beyond
    // the table stay hidden. With hidden 0x4 and four levels, bits 0, 1 and 3 are cleared and the
    // mask is 0xFFF4.
    map.tre.hidden_mask = 0xFFFF;
    map.tre.lowest_level = 0;
    map.tre.highest_level = static_cast<std::uint8_t>(levels - 1);
    for (int l = 0; l < levels; ++l) {
        // Subdivisions are numbered from the highest level down: with four levels, level 3 starts
        // at 1 and level 0 at 4.
        map.tre.first_subdiv[l] = static_cast<std::uint16_t>(levels - l);
        map.tre.select_bits[l] = map.tre.coord_bits[l] = bits[l];
        if (!((hidden >> l) & 1)) map.tre.hidden_mask = static_cast<std::uint16_t>(map.tre.hidden_mask & ~(1u << l));
    }
    return map;
}

// Two parents on level 1, far apart in latitude, the first with two children side by side and the
// second with one. The walk tests depend on this shape and on the order in which the children are
// listed.
MapDesc_t WalkMap()
{
    MapDesc_t d;
    d.levels = {{1, 20}, {0, 24}};
    MapSubdiv_t top;
    top.lat = 0;
    top.lon = 0;
    top.halfWidth = 0x800;
    top.halfHeight = 0x100;
    top.points.push_back({0x10, 1, 1});
    MapSubdiv_t west;
    west.lon = -0x4000;
    west.halfWidth = 0x4000;
    west.halfHeight = 0x4000;
    // The trailing 5 comes back as bit 5 in the type mask of 0x30 when the types of level 0 are
    // listed.
    west.points.push_back({0x30, 1, 1, 0, false, 5});
    west.points.push_back({0x31, 1, 1});
    // The copy takes over the half sizes. The longitude and the point list are then replaced, so
    // 0x30 and 0x31 stay in the west only.
    MapSubdiv_t east = west;
    east.lon = 0x4000;
    east.points = {{0x32, 1, 1}};
    top.children = {west, east};
    MapSubdiv_t far = top;
    far.lat = 0x300000;
    far.children = {east};
    d.subdivs = {top, far};
    return d;
}

struct LevelsMap_t : support::OpenedMap_t {
    explicit LevelsMap_t(const MapDesc_t& d) : OpenedMap_t(d, 512) {}

    // Returns the subdivision numbers in the order visited. The final status is checked so that a
    // walk broken off by an error does not pass for a short one; EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    std::vector<std::uint16_t> Walk(std::uint8_t level)
    {
        std::vector<std::uint16_t> seen;
        MDB_reset_walk(&map);
        int status;
        while ((status = MDB_next_subdivision(&map, level)) == MDB_OK) seen.push_back(map.tre.subdiv.number);
        EXPECT_EQ(status, MDB_NOT_FOUND);
        return seen;
    }
};

std::int32_t LevelsSemi(std::int32_t mapUnits)
{
    // The shift is done unsigned because shifting a negative value left is undefined before C++20.
    // For example, -0x1000 becomes -0x100000. The input must fit in 24 signed bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(mapUnits) << 8);
}

} // namespace

// The rows fit this rule: going up from level 0, the first visible level with no more bits than
// asked for is taken, or else the last visible one scanned. For 21 bits, levels 0 and 1 (24 and
// 22) are too fine and level 2 (20) is taken. The offset then moves over visible levels and stops
// at either end of the table.
TEST(Levels, SelectionByBitsAndOffset)
{
    struct Case_t {
        const char* label;
        std::uint16_t hidden;
        int levels;
        std::uint8_t bits;
        std::int16_t offset;
        std::uint8_t level;
    } cases[] = {
        {"21 bits", 0, 4, 21, 0, 2},
        {"25 bits", 0, 4, 25, 0, 0},
        {"16 bits: the highest level is not scanned", 0, 4, 16, 0, 2},
        {"offset past the top", 0, 4, 21, 5, 3},
        {"offset down", 0, 4, 21, -1, 1},
        {"offset down past the bottom", 0, 4, 21, -7, 0},
        {"hidden level 2 skipped", 0x4, 4, 21, 0, 1},
        {"hidden level skipped by an offset", 0x2, 4, 25, 1, 2},
        {"one level", 0, 1, 10, 3, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        MDB_map_type map = LevelTable(c.hidden, c.levels);
        MDB_select_level(&map, c.bits, c.offset);
        EXPECT_EQ(map.query.level, c.level);
    }
}

TEST(Levels, WalkVisitsWhatTheRectanglesAllow)
{
    const MapDesc_t d = WalkMap();
    LevelsMap_t m(d);
    // Numbers: 1 and 2 on level 1; 3 (west) and 4 (east) under 1, 5 under 2.
    EXPECT_EQ(m.Walk(1), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(m.Walk(0), (std::vector<std::uint16_t>{3, 4, 5}));

    // The order is north, east, south, west. West ends at longitude 0 and so misses the rectangle,
    // and 5 hangs under the parent at latitude 0x300000; only 4 is left.
    m.map.query.box = {LevelsSemi(0x1000), LevelsSemi(0x6000), LevelsSemi(-0x1000), LevelsSemi(0x1000)};
    EXPECT_EQ(m.Walk(0), (std::vector<std::uint16_t>{4}));

    m.map.query.box = {LevelsSemi(-0x200000), LevelsSemi(0x10), LevelsSemi(-0x300000), LevelsSemi(0)};
    EXPECT_TRUE(m.Walk(0).empty());

    // A subdivision lying exactly on the secondary rectangle counts as inside it.
    MDB_reset_query(&m.map);
    // Loading subdivision 3 gives its rectangle exactly as the engine computes it, so the test
    // need not repeat that arithmetic. What lies inside the secondary rectangle is left out of the
    // walk.
    ASSERT_EQ(MDB_load_subdivision(&m.map, 3, false), MDB_OK);
    m.map.query.secondary = m.map.tre.subdiv.box;
    EXPECT_EQ(m.Walk(0), (std::vector<std::uint16_t>{4, 5}));
}

TEST(Levels, WalkStopsOnChildrenOutsideTheirLevel)
{
    const MapDesc_t d = WalkMap();
    auto image = std::make_shared<MemImage_t>();
    support::BuildMap(d).InstallInto(*image);
    // This refers to the bytes held by the image itself, so the change made below is what the
    // second open reads.
    support::Bytes_t& tre = *image->Find("12345678.TRE");
    MDB_map_type probe;
    ASSERT_EQ(MDB_open_map(&probe, "12345678", nullptr, MemImage_t::Location(image)), MDB_OK);
    // The map is opened once only to learn where the subdivision records start. The value has to
    // be taken before the map is closed.
    const std::uint32_t at = probe.tre.subdiv_offset;
    MDB_close_map(&probe);
    support::PutLe(tre, at + 14, 1, 2);  // subdivision 1 names itself as its first child
    MDB_map_type map;
    ASSERT_EQ(MDB_open_map(&map, "12345678", nullptr, MemImage_t::Location(image)), MDB_OK);
    MDB_reset_walk(&map);
    // A child has to lie on the level below its parent. Without that check the descent from 1 to 1
    // would never reach level 0.
    EXPECT_EQ(MDB_next_subdivision(&map, 0), MDB_BAD_DATA);
}

TEST(Levels, TypesPresentAtALevel)
{
    LevelsMap_t m(WalkMap());
    std::uint16_t types[8];
    std::uint32_t masks[8];
    std::uint16_t count = 0;
    m.map.query.level = 0;
    ASSERT_EQ(MDB_list_point_types(&m.map, types, 8, &count, masks, nullptr, 0, nullptr), MDB_OK);
    // The four are 0x10, 0x30, 0x31 and 0x32. 0x10 has points on level 1 only, yet it counts on
    // level 0 too; on level 1 it is the only type.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(types[0], 0x10);
    EXPECT_EQ(types[1], 0x30);
    EXPECT_EQ(masks[1], 1u << 5);
    EXPECT_EQ(types[3], 0x32);
    EXPECT_EQ(masks[3], 1u);
    m.map.query.level = 1;
    ASSERT_EQ(MDB_list_point_types(&m.map, types, 8, &count, masks, nullptr, 0, nullptr), MDB_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(types[0], 0x10);
    m.map.query.level = 0;
    EXPECT_EQ(MDB_list_point_types(&m.map, types, 2, &count, masks, nullptr, 0, nullptr), MDB_NO_ROOM);
    // With room for two of the four types, count gives the two that fit, not the number needed.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(MDB_list_line_types(&m.map, types, 8, &count, nullptr, nullptr, 0, nullptr), MDB_NOT_FOUND);

    std::uint16_t found = 0;
    const std::uint16_t sorted[] = {3, 5, 9};
    const std::uint32_t sortedMasks[] = {1, 6, 0};
    // The second argument is a mask, not a subtype number. Type 5 has mask 6, so 2 shares a bit
    // with it, while 1 and 0 share none. Without a mask table only the type decides, and even a
    // mask of 0 is found.
    EXPECT_EQ(MDB_find_type(5, 2, sorted, sortedMasks, 3, &found), MDB_OK);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(MDB_find_type(5, 1, sorted, sortedMasks, 3, &found), MDB_NOT_FOUND);
    EXPECT_EQ(MDB_find_type(5, 0, sorted, sortedMasks, 3, &found), MDB_NOT_FOUND);
    EXPECT_EQ(MDB_find_type(4, 1, sorted, nullptr, 3, &found), MDB_NOT_FOUND);
    EXPECT_EQ(MDB_find_type(9, 0, sorted, nullptr, 3, &found), MDB_OK);
    EXPECT_EQ(MDB_find_type(9, 0, nullptr, nullptr, 3, &found), MDB_BAD_DATA);
}

TEST(Levels, TypeFilterTellsWhetherALevelCanHoldWantedTypes)
{
    LevelsMap_t m(WalkMap());
    MDB_criteria_type want;
    want.mode = 1;
    want.types[0x30] = 1u << 5;
    MDB_type_filter_type& filter = m.map.filter[MDB_FILTER_POINTS];
    const MDB_overview_type* std = &m.map.tre.overview[MDB_OVERVIEW_POINTS];
    const MDB_overview_type* ext = &m.map.tre.ext_overview[MDB_OVERVIEW_POINTS];
    m.map.query.level = 1;
    EXPECT_FALSE(MDB_build_type_filter(&m.map, &want, std, ext, 0, &filter));
    m.map.query.level = 0;
    EXPECT_TRUE(MDB_build_type_filter(&m.map, &want, std, ext, 0, &filter));
    // The type is still present on level 0, but only with bit 5, so a wanted bit 4 rules the level
    // out.
    want.types[0x30] = 1u << 4;
    EXPECT_FALSE(MDB_build_type_filter(&m.map, &want, std, ext, 0, &filter));

    // Exclusion of every type present at level 1.
    MDB_criteria_type exclude;
    // With the mode left at its default, the listed types are the unwanted ones. Level 1 holds
    // nothing but 0x10, while level 0 has others left.
    exclude.types[0x10] = 1;
    m.map.query.level = 1;
    EXPECT_FALSE(MDB_build_type_filter(&m.map, &exclude, std, ext, 0, &filter));
    m.map.query.level = 0;
    EXPECT_TRUE(MDB_build_type_filter(&m.map, &exclude, std, ext, 0, &filter));
    // The kind's own criteria come back after the listing.
    m.map.query.kind_criteria[MDB_KIND_POINTS].types[0x77] = 1;
    m.map.filter[MDB_FILTER_POINTS].count = 0;
    MDB_build_type_filter(&m.map, &want, std, ext, 0, &filter);
    // 0x77 occurs nowhere in the map and serves as a marker. It is looked up with count because
    // the index operator would insert a missing key and hide its loss.
    EXPECT_EQ(m.map.query.kind_criteria[MDB_KIND_POINTS].types.count(0x77), 1u);
    EXPECT_EQ(MDB_wanted_classes(&m.map, &filter, &want), 0u);  // no class entries
}

TEST(Levels, ObjectClassesNarrowTheWalk)
{
    // Subdivisions 2 and 3 on level 0 under 1. Type 0x30 subtypes 1 and 2 are in classes 2
    // and 5 (class bytes 3 and 6); the parent holds both, 2 the first, 3 the second.
    MapDesc_t d;
    d.levels = {{1, 20}, {0, 24}};
    d.pointClasses = true;
    MapSubdiv_t top;
    top.halfWidth = 0x800;
    top.halfHeight = 0x800;
    MapSubdiv_t a;
    a.halfWidth = 0x100;
    a.halfHeight = 0x100;
    support::MapPoint_t p;
    p.type = 0x30;
    p.subtype = 1;
    // The class byte is the class number plus one, which leaves 0 for a point without a class: 3
    // means class 2 and 6 means class 5.
    p.cls = 3;
    a.points.push_back(p);
    MapSubdiv_t b = a;
    p.subtype = 2;
    p.cls = 6;
    b.points = {p};
    // The same point record is used again, so subtype and class must be set back or 0x40 would
    // carry class 5.
    p.type = 0x40;
    p.subtype = 0;
    p.cls = 0;
    b.points.push_back(p);
    // The parent holds a point of each class, so a walk for either class can pass through it to
    // the children.
    top.points = {a.points[0], b.points[0]};
    top.children = {a, b};
    d.subdivs.push_back(top);
    LevelsMap_t m(d);
    m.map.query.level = 0;

    MDB_criteria_type want;
    want.mode = 1;
    want.types[0x30] = (1u << 1) | (1u << 2);
    MDB_type_filter_type& filter = m.map.filter[MDB_FILTER_POINTS];
    ASSERT_TRUE(MDB_build_type_filter(&m.map, &want, &m.map.tre.overview[MDB_OVERVIEW_POINTS],
                                      &m.map.tre.ext_overview[MDB_OVERVIEW_POINTS], 8, &filter));
    // One entry for each subtype of 0x30; 0x40 has no class and adds none.
    ASSERT_EQ(filter.class_count, 2);
    EXPECT_EQ(MDB_wanted_classes(&m.map, &filter, &want), (1u << 2) | (1u << 5));
    MDB_criteria_type none;
    none.mode = 1;
    none.types[0x30] = 0;  // every subtype: still all covered
    EXPECT_EQ(MDB_wanted_classes(&m.map, &filter, &none), (1u << 2) | (1u << 5));
    MDB_criteria_type unclassed;
    unclassed.mode = 1;
    unclassed.types[0x40] = 1;
    EXPECT_EQ(MDB_wanted_classes(&m.map, &filter, &unclassed), 0u);

    m.map.query.classes = 1u << 5;
    EXPECT_EQ(m.Walk(0), (std::vector<std::uint16_t>{3}));
    m.map.query.classes = 1u << 2;
    EXPECT_EQ(m.Walk(0), (std::vector<std::uint16_t>{2}));

    // Subdivisions before the extended-offset section have no class mask and are skipped.
    d.extFirst = 3;
    LevelsMap_t late(d);
    late.map.query.level = 1;
    late.map.query.classes = 1u << 2;
    EXPECT_TRUE(late.Walk(1).empty());
    // A class mask of 0 switches the test off, so subdivision 1 is visited again although it has
    // no mask.
    late.map.query.classes = 0;
    EXPECT_EQ(late.Walk(1), (std::vector<std::uint16_t>{1}));
}
