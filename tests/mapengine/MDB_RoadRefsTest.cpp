// Road-reference groups of a subdivision: counts, entry forms and the cursor.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/objects/MDB_RoadRefs.h"

#include "support/SUP_MapBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Loads a one-subdivision map whose road-reference bytes are given by the test. The destructor
// body runs before the members are destroyed, so the map is closed while this object's image
// pointer is still held.
struct RefMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(8);
    MDB_map_type map;
    explicit RefMap_t(const std::vector<std::uint8_t>& refs)
    {
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.points.push_back({0x2A, 0, 0, 1});
        s.roadRefs = refs;
        d.subdivs.push_back(s);
        support::BuildMap(d).InstallInto(*image);
        // EXPECT rather than ASSERT, because the ASSERT macros return from a void function and
        // cannot be used in a constructor. A test body therefore still runs after a failed step
        // here.
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
        EXPECT_EQ(MDB_OK, MDB_load_subdivision(&map, 1, false));
        EXPECT_EQ(MDB_OK, MDB_setup_sections(&map));
    }
    ~RefMap_t() { MDB_close_map(&map); }
    std::pair<std::uint32_t, int> Entry() const { return {map.labels.roadref.road, map.labels.roadref.piece}; }
};

// Counts (c1, c2, c3) = (2, 3, 1) with 4-bit width codes, base road 10: two 1-byte entries,
// one 2-byte entry and three 10-bit entries in four bytes.
std::vector<std::uint8_t> Group231(std::uint8_t base)
{
    // Each 10-bit entry has the road offset in its low 8 bits and piece minus one in the top 2: 7
    // | 1 << 8 with base 10 reads as road 17, piece 2.
    const std::uint32_t tens = 6u | (7u | 1u << 8) << 10 | (8u | 2u << 8) << 20;
    // The first byte is length x 2 + 1: 0x19 announces the 12 bytes after it. Counts are stored
    // minus one, so 0x21, 0x00 gives 1, 2, 0 for (2, 3, 1).
    return {0x19, 0x15, base, 0x21, 0x00, 3, 4, 5, 1,
            static_cast<std::uint8_t>(tens), static_cast<std::uint8_t>(tens >> 8), static_cast<std::uint8_t>(tens >> 16),
            static_cast<std::uint8_t>(tens >> 24)};
}

TEST(RoadRefs, EntryFormsAcrossGroups)
{
    std::vector<std::uint8_t> refs = Group231(10);
    const auto second = Group231(100);
    refs.insert(refs.end(), second.begin(), second.end());
    RefMap_t m(refs);
    const std::vector<std::pair<std::uint32_t, int>> expected = {
        {13, 0}, {14, 0}, {15, 1}, {16, 1}, {17, 2}, {18, 3}, {103, 0}, {104, 0}, {105, 1}, {106, 1}, {107, 2}, {108, 3}};
    // Selecting a group leaves the cursor before its first entry, and the calls to next then run
    // on into the second group.
    ASSERT_EQ(MDB_OK, MDB_roadref_group(&m.map, 0));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(MDB_OK, MDB_roadref_next(&m.map)) << i;
        EXPECT_EQ(expected[i], m.Entry()) << i;
    }
    EXPECT_EQ(MDB_NOT_FOUND, MDB_roadref_next(&m.map));
    ASSERT_EQ(MDB_OK, MDB_roadref_seek(&m.map, 4));
    EXPECT_EQ((std::pair<std::uint32_t, int>{16, 1}), m.Entry()) << "entry 4 is the first 10-bit entry";
    ASSERT_EQ(MDB_OK, MDB_roadref_seek(&m.map, 9));
    EXPECT_EQ((std::pair<std::uint32_t, int>{105, 1}), m.Entry());
    EXPECT_EQ(MDB_NOT_FOUND, MDB_roadref_seek(&m.map, 0));
    // Seek numbers entries from 1 across both groups, so 12 is the last; groups are numbered from
    // 0.
    EXPECT_EQ(MDB_NOT_FOUND, MDB_roadref_seek(&m.map, 13));
    EXPECT_EQ(MDB_NOT_FOUND, MDB_roadref_group(&m.map, 2));
}

// Loading must succeed even with these bytes, since the constructor of RefMap_t expects MDB_OK;
// the error appears when the group is selected.
TEST(RoadRefs, MalformedGroups)
{
    std::vector<std::uint8_t> wide = Group231(10);
    wide[1] = 0x3F;  // counts of 10 bits each need four bytes,
    wide[0] = 0x05;  // more than a group of 2 bytes holds
    RefMap_t m(wide);
    EXPECT_EQ(MDB_BAD_DATA, MDB_roadref_group(&m.map, 0));
    std::vector<std::uint8_t> empty = {0x01, 0x00};  // a group length of 0
    RefMap_t e(empty);
    EXPECT_EQ(MDB_BAD_DATA, MDB_roadref_group(&e.map, 0));
}

} // namespace
