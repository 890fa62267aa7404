// The summary of an opened map: levels, header-derived values and flags, what the LBL, NET and
// NOD parts hold, the TRE section records and the chart date of marine charts.

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_MapInfo.h"

#include "support/SUP_MapBytes.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using support::Bytes_t;

using support::Le;

// Owns one built map held in memory and keeps it open for the length of a test. The map member is
// public on purpose: tests edit its sections, query and file size after opening and then ask for
// the summary again.
struct MapInfoInfoMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(64);
    MDB_map_type map;
    // Kept rather than asserted, because a gtest ASSERT cannot return from a constructor. Each
    // test has to check it before using the map.
    int openStatus = -1;

    // change edits the description, tre the built TRE bytes (separate files: header at 0).
    MapInfoInfoMap_t(const std::function<void(support::MapDesc_t&)>& change, const std::function<void(Bytes_t&)>& tre = nullptr,
              const support::LblBuilder_t* lbl = nullptr)
    {
        support::MapDesc_t d;
        // Levels are listed from the coarsest to the finest. The nested subdivisions below follow
        // the same order, one per level, so the single point lies in level 0.
        d.levels = {{2, 16, true}, {1, 20}, {0, 24}};
        d.subdivs.resize(1);
        d.subdivs[0].children.resize(1);
        d.subdivs[0].children[0].children.resize(1);
        d.subdivs[0].children[0].children[0].points = {support::MapPoint_t{}};
        d.subdivs[0].children[0].children[0].points[0].type = 0x60;
        // Runs after the defaults are set, so a change may overwrite them. One that replaces the
        // levels has to rebuild the subdivision chain as well, as the nine-level case does.
        if (change) change(d);
        if (lbl) {
            const std::string bytes = lbl->Build();
            d.raw["LBL"] = Bytes_t(bytes.begin(), bytes.end());
        }
        support::BuiltMap_t built = support::BuildMap(d);
        // The patch has to fall between building and installing. Offsets given to it are plain TRE
        // header offsets.
        if (tre) tre(built.files.at(d.name + ".TRE"));
        built.InstallInto(*image);
        openStatus = MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image));
    }
    // The body runs before the members are destroyed, so the image still exists while the map is
    // being closed.
    ~MapInfoInfoMap_t() { MDB_close_map(&map); }

    // Asks for no section records. The summary is returned whatever the status, which lets tests
    // look at what a failed call still filled in; without a status pointer a failure goes
    // unnoticed.
    MDB_map_info_type Info(int* status = nullptr)
    {
        MDB_map_info_type info;
        const int st = MDB_get_map_info(&map, &info, 0, nullptr);
        if (status) *status = st;
        return info;
    }
};

TEST(MapInfo, LevelsIdAndBox)
{
    MapInfoInfoMap_t m(nullptr);
    ASSERT_EQ(MDB_OK, m.openStatus);
    int st = -1;
    const MDB_map_info_type info = m.Info(&st);
    EXPECT_EQ(MDB_OK, st);
    ASSERT_EQ(2, info.level_count) << "the hidden level 2 is left out";
    // The summary runs from the finest level upwards, the reverse of the description: index 0 is
    // level 0 with 24 bits.
    EXPECT_EQ(24, info.level_bits[0]);
    EXPECT_EQ(20, info.level_bits[1]);
    EXPECT_EQ(m.map.map_id, info.map_id);
    EXPECT_EQ(m.map.box.north, info.box.north);
    EXPECT_EQ(m.map.box.west, info.box.west);
    EXPECT_EQ(0u, info.flags & MDB_MAPINFO_CITIES) << "a point of type 0x60 is neither city nor point of interest";
    EXPECT_EQ(0, info.chart_date);

    // Nine levels present: all nine and no more.
    MapInfoInfoMap_t nine([](support::MapDesc_t& d) {
        d.levels.clear();
        d.subdivs.clear();
        // Points at the child list to fill next. Each pass gives it one subdivision and steps into
        // that one's children; the outer lists are not resized again, so the pointer stays valid.
        std::vector<support::MapSubdiv_t>* at = &d.subdivs;
        for (int level = 8; level >= 0; --level) {
            // Level 8 gets 16 bits and level 0 gets 24, so the coordinates gain one bit per level.
            d.levels.push_back({static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(24 - level)});
            at->resize(1);
            at = &(*at)[0].children;
        }
    });
    ASSERT_EQ(MDB_OK, nine.openStatus);
    const MDB_map_info_type all = nine.Info();
    ASSERT_EQ(9, all.level_count);
    for (int level = 0; level < 9; ++level) EXPECT_EQ(24 - level, all.level_bits[level]);
}

TEST(MapInfo, HeaderValues)
{
    struct Case_t {
        std::uint32_t scale;
        std::uint8_t code;
    };
    // The codes for non-zero scales fit 255 - 20 * log10(scale), without the fraction: 100 gives
    // 255 - 40 = 215, and 0xFFFFFFFF gives 62.3, so 62. Zero has no logarithm and is expected as
    // code 0.
    for (const Case_t c : {Case_t{1, 255}, Case_t{100, 215}, Case_t{0, 0}, Case_t{0xFFFFFFFFu, 62}}) {
        // The flag word becomes 0x10100C1F: bits 0 to 4 all set, 12 in bits 8 to 12, and bits 20
        // and 28.
        MapInfoInfoMap_t m([](support::MapDesc_t& d) { d.treFlags = 0x1F | (0x0Cu << 8) | (1u << 20) | (1u << 28); },
                    [&](Bytes_t& tre) {
                        support::PutLe(tre, 0x43, 0x00120701, 4);  // family 0x12, subfamily 7, bit 0
                        support::PutLe(tre, 0x78, c.scale, 4);
                    });
        ASSERT_EQ(MDB_OK, m.openStatus);
        const MDB_map_info_type info = m.Info();
        EXPECT_EQ(c.code, info.scale_code) << c.scale;
        EXPECT_EQ(12 + 32, info.priority) << "bits 8-12, plus 32 with the overview bit";
        EXPECT_EQ(7, info.subfamily);
        EXPECT_EQ(18, info.family);
        const std::uint32_t expected = MDB_MAPINFO_ROUTABLE | MDB_MAPINFO_OVERVIEW_BIT1 | MDB_MAPINFO_NUMBER_AFTER_STREET |
                                       MDB_MAPINFO_FLAG_BIT3 | MDB_MAPINFO_FLAG_BIT4 | MDB_MAPINFO_FAMILY_BIT0 |
                                       MDB_MAPINFO_FAMILY_VALUE | MDB_MAPINFO_FLAG_BIT28;
        // Compared as a whole, so a flag that appears without being expected fails the test too.
        EXPECT_EQ(expected, info.flags);
    }

    // A header of 66 bytes: nothing from the header.
    MapInfoInfoMap_t shortHeader(
        [](support::MapDesc_t& d) {
            // The header ends at 0x42, one byte before the flag word does (0x3F to 0x42
            // inclusive). The three bytes that still fit are set to 0xFF, so reading the word in
            // part would show up as flags or a priority.
            d.treHeaderLength = 66;
            // The creation date can set the family value flag, which is among those expected to be
            // clear below, so this year must not bring it in.
            d.year = 2000;
        },
        [](Bytes_t& tre) { support::PutLe(tre, 0x3F, 0xFFFFFF, 3); });  // the flag word's bytes inside the header
    ASSERT_EQ(MDB_OK, shortHeader.openStatus);
    MDB_map_info_type info = shortHeader.Info();
    EXPECT_EQ(0, info.priority);
    // Bit 28 is masked out, so nothing is claimed about it here.
    EXPECT_EQ(0u, info.flags & ~MDB_MAPINFO_FLAG_BIT28) << std::hex << info.flags;

    // The creation-date rule sets the family value.
    MapInfoInfoMap_t dated(
        [](support::MapDesc_t& d) {
            d.year = 2001;
            d.month = 2;
            d.day = 2;
        },
        [](Bytes_t& tre) { support::PutLe(tre, 0x43, 11u << 16, 4); });
    // The family word is 0x000B0000: family 11 with bit 0 clear. The family value flag is
    // therefore expected alone, without the flag for bit 0.
    ASSERT_EQ(MDB_OK, dated.openStatus);
    info = dated.Info();
    EXPECT_EQ(MDB_MAPINFO_FAMILY_VALUE, info.flags);
    EXPECT_EQ(11, info.family);
}

TEST(MapInfo, WhatTheSubfilesHold)
{
    support::LblBuilder_t lbl;
    lbl.cities.recSize = 5;
    lbl.cities.bytes = std::string(5, '\0');
    lbl.AddPostalCode(0);
    lbl.AddHighway(0, 1);
    lbl.pointIndex.recSize = 4;
    lbl.pointIndex.bytes = Le(0, 4);
    lbl.sortVersion = 0x8001;  // second sort id, bit 15
    MapInfoInfoMap_t m([](support::MapDesc_t& d) { d.withNod = true; }, nullptr, &lbl);
    ASSERT_EQ(MDB_OK, m.openStatus);
    MDB_map_info_type info = m.Info();
    // The map's only point has type 0x60, which counts as neither city nor point of interest, so
    // both of those flags must come from the LBL tables here.
    EXPECT_EQ(MDB_MAPINFO_CITY_TABLE | MDB_MAPINFO_CITIES | MDB_MAPINFO_POINT_INDEX | MDB_MAPINFO_POIS |
                  MDB_MAPINFO_HIGHWAYS | MDB_MAPINFO_POSTAL_CODES | MDB_MAPINFO_SORTED_LABELS | MDB_MAPINFO_ROUTING_GRAPH,
              info.flags);

    // The NET sections the record keeps.
    struct Case_t {
        MDB_net_section_type MDB_net_info_type::*section;
        // The sorted section is recognised by its record count, the other three by their length in
        // bytes.
        bool useCount;
        std::uint32_t flag;
    };
    const Case_t cases[] = {
        {&MDB_net_info_type::roads, false, MDB_MAPINFO_ROADS},
        {&MDB_net_info_type::bit_roads, false, MDB_MAPINFO_ROADS},
        {&MDB_net_info_type::sorted, true, MDB_MAPINFO_SORTED_ROADS},
        {&MDB_net_info_type::segments, false, MDB_MAPINFO_ROAD_SEGMENTS},
    };
    for (const Case_t& c : cases) {
        // Sections are edited in the open map instead of building a map for each case. Putting the
        // saved copy back keeps one case's section from raising a flag in the next.
        MDB_net_info_type saved = m.map.net;
        MDB_net_section_type& s = m.map.net.*c.section;
        if (c.useCount)
            s.count = 2;
        else
            s.length = 2;
        // The LBL and NOD flags of this map are set as well, so only the three road flags are
        // compared.
        EXPECT_EQ(c.flag, m.Info().flags & (MDB_MAPINFO_ROADS | MDB_MAPINFO_SORTED_ROADS | MDB_MAPINFO_ROAD_SEGMENTS));
        m.map.net = saved;
    }

    // Unsorted city tables and 6-bit labels.
    support::LblBuilder_t plain;
    // The city table and the sort version are the ones that raised flags above. With this city
    // word and this encoding neither the city flags nor the sorted label flag may appear.
    plain.cities = lbl.cities;
    plain.citiesWord = 0x80000000u;
    plain.encoding = 6;
    plain.sortVersion = 0x8001;
    MapInfoInfoMap_t u(nullptr, nullptr, &plain);
    ASSERT_EQ(MDB_OK, u.openStatus);
    EXPECT_EQ(0u, u.Info().flags);
}

TEST(MapInfo, CityAndPoiPointsAtTheCurrentLevel)
{
    struct Case_t {
        std::uint8_t type;
        std::uint32_t flags;
    };
    // Types 13 and 14 sit on either side of the upper end of the city range, 48 and 49 on either
    // side of that of the points of interest.
    for (const Case_t c : {Case_t{5, MDB_MAPINFO_CITIES}, Case_t{13, MDB_MAPINFO_CITIES}, Case_t{14, 0},
                           Case_t{42, MDB_MAPINFO_POIS}, Case_t{48, MDB_MAPINFO_POIS}, Case_t{49, 0}}) {
        MapInfoInfoMap_t m([&](support::MapDesc_t& d) { d.subdivs[0].children[0].children[0].points[0].type = c.type; });
        ASSERT_EQ(MDB_OK, m.openStatus);
        EXPECT_EQ(c.flags, m.Info().flags) << int(c.type);
        // The point criteria of the query are put back.
        EXPECT_TRUE(m.map.query.kind_criteria[0].types.empty());
        // At a level the point does not reach it is not there.
        m.map.query.level = 1;
        EXPECT_EQ(0u, m.Info().flags) << int(c.type);
    }
}

TEST(MapInfo, QueryCriteriaSurviveAVanishedMedium)
{
    MapInfoInfoMap_t m(nullptr);
    ASSERT_EQ(MDB_OK, m.openStatus);
    // The summary uses the caller's own query criteria for its point listings, so values differing
    // from the empty default are needed to see that they come back.
    m.map.query.kind_criteria[0].mode = 1;
    m.map.query.kind_criteria[0].types[0x60] = 1;
    // The medium goes away at every read in turn, the point listings' included.
    for (long reads = 0; reads < 12; ++reads) {
        // Allows this many reads and then fails; -1 switches the failure off. The call may end by
        // status or by exception, and the criteria must be restored either way, so the status is
        // ignored.
        m.image->FailAfter(reads);
        MDB_map_info_type info;
        try {
            MDB_get_map_info(&m.map, &info, 0, nullptr);
        } catch (const support::MediaGone_t&) {
        }
        m.image->FailAfter(-1);
        EXPECT_EQ(1u, m.map.query.kind_criteria[0].mode) << reads;
        ASSERT_EQ(1u, m.map.query.kind_criteria[0].types.size()) << reads;
        EXPECT_EQ(1u, m.map.query.kind_criteria[0].types.at(0x60)) << reads;
    }
}

TEST(MapInfo, SectionRecordsAndUnreadableHeaders)
{
    MapInfoInfoMap_t m(nullptr, [](Bytes_t& tre) {
        // Taken before the loop, since each PutLe at the end makes the file longer. The header
        // then describes 12 bytes in records of 4, so three records.
        const std::uint32_t at = static_cast<std::uint32_t>(tre.size());
        for (std::uint32_t v : {0x010203u, 0x0A0B0Cu, 0x111213u}) support::PutLe(tre, tre.size(), v, 4);
        support::PutLe(tre, 0x31, at, 4);
        support::PutLe(tre, 0x35, 12, 4);
        support::PutLe(tre, 0x39, 4, 2);
    });
    ASSERT_EQ(MDB_OK, m.openStatus);
    // The 7s mark slots that were never written; no stored record has that value.
    std::uint32_t slots[4] = {7, 7, 7, 7};
    MDB_map_info_type info;
    ASSERT_EQ(MDB_OK, MDB_get_map_info(&m.map, &info, 2, slots));
    EXPECT_EQ(0x010203u, slots[0]);
    EXPECT_EQ(0x0A0B0Cu, slots[1]);
    EXPECT_EQ(7u, slots[2]) << "at most the count asked for";
    ASSERT_EQ(MDB_OK, MDB_get_map_info(&m.map, &info, 4, slots));
    EXPECT_EQ(0x111213u, slots[2]);
    EXPECT_EQ(7u, slots[3]) << "no more records than the section holds";

    // Without its TRE file the summary keeps what needs no header.
    MDB_file_release(&m.map.tre.file);
    int st = -1;
    info = m.Info(&st);
    EXPECT_EQ(MDB_BAD_DATA, st);
    EXPECT_EQ(m.map.map_id, info.map_id);
    EXPECT_EQ(2, info.level_count);
}

TEST(MapInfo, CutHeaderFailsByName)
{
    // The file ends inside the field the header length promises: the summary fails naming that
    // field at its offset and takes nothing from the header.
    struct Case_t {
        std::uint32_t size;  // bytes of the TRE file left, from the header's start
        const char* reason;
        std::uint64_t offset;
    };
    // Each size leaves its field incomplete. With 0x3A bytes only the first byte of the record
    // size at 0x39 remains; with 0x7B bytes, three of the four at 0x78.
    const Case_t cases[] = {
        {0, "TRE header: length", 0},
        {1, "TRE header: length", 0},
        {0x3A, "TRE header: slot record size", 0x39},
        {0x41, "TRE header: flag word", 0x3F},
        {0x46, "TRE header: family word bit 0", 0x43},
        {0x7B, "TRE header: scale word", 0x78},
    };
    for (const Case_t& c : cases) {
        // Sets bit 0 (routable) and a priority of 12, so the complete summary has header values
        // that the cut one must be seen to lose.
        MapInfoInfoMap_t m([](support::MapDesc_t& d) { d.treFlags = 0x0C01u; },
                           [](Bytes_t& tre) { support::PutLe(tre, 0x78, 100, 4); });
        ASSERT_EQ(MDB_OK, m.openStatus);
        ASSERT_EQ(0u, m.map.tre.hdr_offset);
        const MDB_map_info_type whole = m.Info();
        ASSERT_EQ(215, whole.scale_code);
        ASSERT_NE(0u, whole.flags & MDB_MAPINFO_ROUTABLE);
        const std::uint32_t size = m.map.tre.file->size;
        // Only the recorded size shrinks, which moves the end of the file for the reader. It is
        // restored before the assertions, as a failing ASSERT leaves the loop body at once and the
        // map still has to be closed.
        m.map.tre.file->size = c.size;
        // Removes what an earlier case recorded, so that the failure checked below belongs to this
        // call.
        MDB_failure_clear();
        int st = -1;
        const MDB_map_info_type info = m.Info(&st);
        m.map.tre.file->size = size;
        EXPECT_EQ(MDB_BAD_DATA, st) << c.reason;
        ASSERT_NE(nullptr, MDB_last_failure().what) << c.reason;
        EXPECT_STREQ(c.reason, MDB_last_failure().what);
        EXPECT_EQ(c.offset, MDB_last_failure().offset) << c.reason;
        EXPECT_EQ(0, info.scale_code) << c.reason;
        // Holds even when the flag word itself was readable: with 0x7B bytes left only the scale
        // is cut, yet priority and routable flag are dropped too.
        EXPECT_EQ(0, info.priority) << c.reason;
        EXPECT_EQ(0u, info.flags & MDB_MAPINFO_ROUTABLE) << c.reason;
        EXPECT_EQ(whole.level_count, info.level_count) << c.reason;
        EXPECT_EQ(m.map.map_id, info.map_id) << c.reason;
    }
}

TEST(MapInfo, ChartDateOfMarineCharts)
{
    struct Case_t {
        std::uint16_t date1, date2;  // year | month << 12
        std::uint16_t family;
        std::uint16_t expected;
    };
    // The later of the two dates counts, in either position, and packs as (year - 1900) * 16 +
    // month: June 2004 gives 104 * 16 + 6 = 1670. In the third case 1850 is the later year; raised
    // to 1900 it adds nothing and only month 3 remains. Family 17 gets no date.
    const Case_t cases[] = {
        {2004 | 6 << 12, 1999 | 1 << 12, 18, (2004 - 1900) * 16 + 6},
        {1999 | 1 << 12, 2004 | 6 << 12, 18, (2004 - 1900) * 16 + 6},
        {1850 | 3 << 12, 1800 | 9 << 12, 18, 3},  // the first year is raised to 1900
        {2004 | 6 << 12, 1999 | 1 << 12, 17, 0},
    };
    for (const Case_t& c : cases) {
        support::LblBuilder_t lbl;
        lbl.marine.recSize = 46;
        std::string r(46, '\0');
        // The two dates lie at bytes 35 and 37 of a chart record, two bytes each, low byte first.
        r.replace(35, 2, Le(c.date1, 2));
        r.replace(37, 2, Le(c.date2, 2));
        lbl.marine.bytes = r;
        MapInfoInfoMap_t m(nullptr, [&](Bytes_t& tre) { support::PutLe(tre, 0x43, static_cast<std::uint32_t>(c.family) << 16, 4); },
                    &lbl);
        ASSERT_EQ(MDB_OK, m.openStatus);
        EXPECT_EQ(c.expected, m.Info().chart_date) << c.date1 << " " << c.date2 << " " << c.family;
    }
    // A chart without chart records has no date, and that is no failure.
    MapInfoInfoMap_t none(nullptr, [](Bytes_t& tre) { support::PutLe(tre, 0x43, 18u << 16, 4); });
    int st = -1;
    EXPECT_EQ(0, none.Info(&st).chart_date);
    EXPECT_EQ(MDB_OK, st);
}

} // namespace
