// Guidance road access without a map: sign entry texts, joining sign texts, road kinds by line
// type and the straight-on link at hand-made nodes.

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/queries/MDB_GuideRoads.h"

#include "support/SUP_MapFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(MDB_GuideRoads, SignEntryOfKindZeroIsItsHexadecimalValue)
{
    const struct {
        std::uint32_t value;
        int size;
        int status;
        const char* text;
    } kRows[] = {
        {291, 8, MDB_OK, "123"},  {10, 8, MDB_OK, "A"},     {0, 8, MDB_OK, "0"},
        {0x3FFFFF, 8, MDB_OK, "3FFFFF"}, {0xABC, 4, MDB_OK, "ABC"},
        {0xABC, 3, MDB_NO_ROOM, "AB"},  // cut short, still terminated
        {0xABC, 1, MDB_NO_ROOM, ""},
    };
    for (const auto& r : kRows) {
        char text[16] = "junk";
        EXPECT_EQ(r.status, MDB_get_sign_text(nullptr, r.value, text, r.size)) << r.value;
        EXPECT_STREQ(r.text, text) << r.value;
    }
    char text[8];
    EXPECT_EQ(MDB_BAD_DATA, MDB_get_sign_text(nullptr, 6u << 23, text, 8)) << "kind 6";
    EXPECT_EQ(MDB_BAD_DATA, MDB_get_sign_text(nullptr, 1u << 23, text, 8)) << "a label without a map";
    EXPECT_EQ(MDB_BAD_DATA, MDB_get_sign_text(nullptr, 0, nullptr, 8));
}

TEST(MDB_GuideRoads, TextAppendKeepsTheBufferTerminated)
{
    const struct {
        const char* label;
        const char* start;
        const char* sep;
        const char* text;
        int size;
        const char* expected;
    } kRows[] = {
        {"first text without separator", "", "/", "Vaduz", 16, "Vaduz"},
        {"separator between texts", "Vaduz", "/", "Schaan", 16, "Vaduz/Schaan"},
        {"text cut to the room left", "Vaduz", "/", "Schaan", 10, "Vaduz/Sch"},
        {"separator that does not fit is left out, the text still goes in", "Vaduz", " - ", "X", 8, "VaduzX"},
        {"separator fits, text does not", "Vaduz", "/", "Schaan", 7, "Vaduz/"},
        {"full buffer unchanged", "Vaduz", "/", "Schaan", 6, "Vaduz"},
        {"no separator given", "A", nullptr, "B", 8, "AB"},
    };
    for (const auto& r : kRows) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s", r.start);
        MDB_text_append(r.sep, r.size, buffer, r.text);
        EXPECT_STREQ(r.expected, buffer) << r.label;
    }
}

TEST(MDB_GuideRoads, RoadKindsByLineType)
{
    const std::vector<std::pair<int, int>> rows = {{1, 0}, {6, 0}, {8, 3}, {9, 3}, {12, 2}, {27, 4}, {0x1B, 4}, {10, 0}};
    for (const auto& [type, kind] : rows) EXPECT_EQ(kind, MDB_road_kind_of_type(type)) << "type " << type;
}

struct SLink {
    std::uint8_t heading;
    std::uint32_t road;
    int level = 0;
    bool against = false;
    bool dead_end = false;
};

MDB_link_type MakeGuideLink(const SLink& s)
{
    MDB_link_type l;
    l.heading = s.heading;
    l.road = s.road;
    l.flags = (s.against ? 0x2u : 0u) | (static_cast<std::uint32_t>(s.level) << MDB_LINK_ROAD_LEVEL_SHIFT);
    l.target = s.dead_end ? 0xFFFFFFFFu : 100 + s.road;
    return l;
}

int RampKinds(void* data, const MDB_link_type* link, int* kind)
{
    const auto& ramps = *static_cast<std::map<std::uint32_t, int>*>(data);
    *kind = ramps.count(link->road) ? ramps.at(link->road) : 0;
    return 0;
}

TEST(MDB_GuideRoads, StraightLinkAtHandMadeNodes)
{
    // The arriving link (index 0) points back south (heading 128): straight on is heading 0.
    const struct {
        const char* label;
        std::vector<SLink> links;
        std::map<std::uint32_t, int> kinds;
        bool found;
        int continuing;
    } kRows[] = {
        {"the arriving road bends on past a lower straight road", {{128, 1, 2}, {30, 1, 2}, {0, 2, 0}}, {}, true, 1},
        {"the arriving road bends on past a straight road as high", {{128, 1, 2}, {30, 1, 2}, {0, 2, 2}}, {}, false, 0},
        {"another road straight on, a side road", {{128, 1}, {2, 2}, {64, 3}}, {}, true, 1},
        {"two other roads almost as straight: unclear whatever their levels", {{128, 1}, {4, 2, 2}, {250, 3, 0}}, {}, false, 0},
        {"nothing within 32 units of straight on", {{128, 1}, {60, 2}, {196, 3}}, {}, false, 0},
        {"two links: any bend continues", {{128, 1}, {90, 2}}, {}, true, 1},
        {"a one-way link against the direction is no way on", {{128, 1}, {0, 2, 0, true}, {40, 3}}, {}, false, 0},
        {"a ramp does not continue an ordinary road", {{128, 1}, {0, 2}, {20, 3}}, {{2, 3}}, true, 2},
        {"a ramp continues a ramp", {{128, 1}, {0, 2}, {64, 3}}, {{1, 3}, {2, 3}}, true, 1},
        {"a dead end counts only when allowed", {{128, 1}, {0, 2, 0, false, true}, {64, 3}}, {}, false, 0},
    };
    for (const auto& r : kRows) {
        std::vector<MDB_link_type> links;
        for (const SLink& s : r.links) links.push_back(MakeGuideLink(s));
        std::map<std::uint32_t, int> kinds = r.kinds;
        int continuing = -1;
        EXPECT_EQ(r.found, MDB_straight_link(links.data(), static_cast<int>(links.size()), 0, &continuing, false, &RampKinds, &kinds))
            << r.label;
        if (r.found) EXPECT_EQ(r.continuing, continuing) << r.label;
    }
    std::vector<MDB_link_type> links = {MakeGuideLink({128, 1}), MakeGuideLink({0, 2, 0, false, true}), MakeGuideLink({64, 3})};
    int continuing = -1;
    EXPECT_TRUE(MDB_straight_link(links.data(), 3, 0, &continuing, true, nullptr, nullptr));
    EXPECT_EQ(1, continuing) << "dead end allowed";
}

} // namespace

namespace {

// A node link table with 4-bit steps and 2-bit steps on the referenced road (header 0x01), one
// entry per step 1 to 6: the referenced step is step % 4, the road 0x100 + step, the sign
// group's low bits step % 4.
std::vector<std::uint8_t> LinkTable()
{
    std::vector<std::uint8_t> t = {static_cast<std::uint8_t>((1 + 6 * 4) << 1 | 1), 0x01};
    for (std::uint32_t step = 1; step <= 6; ++step) {
        t.push_back(static_cast<std::uint8_t>(step | (step % 4) << 4));
        const std::uint32_t r = (0x100 + step) | (step % 4) << 22;
        t.insert(t.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r >> 8), static_cast<std::uint8_t>(r >> 16)});
    }
    return t;
}

std::vector<std::uint16_t> Steps(const std::vector<std::uint8_t>& table, std::uint16_t from, std::uint16_t to,
                                 MDB_node_link_rec_type* last = nullptr)
{
    MDB_node_link_rec_type rec;
    rec.range[0] = from;
    rec.range[1] = to;
    std::vector<std::uint16_t> steps;
    for (int st = MDB_node_link_table_first(table.data(), table.size(), &rec); st == MDB_OK; st = MDB_node_links_next(nullptr, &rec)) {
        steps.push_back(rec.step);
        if (last) *last = rec;
    }
    return steps;
}

TEST(MDB_GuideRoads, NodeLinkTableRanges)
{
    const std::vector<std::uint8_t> t = LinkTable();
    using V = std::vector<std::uint16_t>;
    EXPECT_EQ((V{2, 3, 4}), Steps(t, 5, 2)) << "a range given in reverse";
    EXPECT_EQ((V{2, 3, 4}), Steps(t, 2, 5));
    EXPECT_EQ((V{1, 2, 3, 4, 5, 6}), Steps(t, 0, 100));
    EXPECT_EQ(V{}, Steps(t, 7, 9)) << "beyond the last entry";
    EXPECT_EQ(V{}, Steps(t, 3, 3)) << "an empty range";
    MDB_node_link_rec_type last;
    Steps(t, 6, 7, &last);
    EXPECT_EQ(6, last.step);
    EXPECT_EQ(2, last.ref_step);
    EXPECT_EQ(0x106u, last.road_ref);
    EXPECT_EQ(2, last.sign_group);
}

TEST(MDB_GuideRoads, NodeLinkTableLayouts)
{
    // An entry count in bytes (header bit 5): two entries although the table holds three.
    std::vector<std::uint8_t> counted = {static_cast<std::uint8_t>((2 + 3 * 4) << 1 | 1), 0x21, 8 << 1};
    for (std::uint8_t step : {1, 2, 3}) counted.insert(counted.end(), {step, 0, 0, 0});
    EXPECT_EQ((std::vector<std::uint16_t>{1, 2}), Steps(counted, 0, 10));

    // A third value (header bit 4) gives the sign group's high bits: 3 * 4 + 1.
    const std::vector<std::uint8_t> third = {static_cast<std::uint8_t>((1 + 4) << 1 | 1), 0x11, 0x05 | 2 << 4 | 3 << 6, 0x34, 0x12,
                                             0x40};
    MDB_node_link_rec_type rec;
    rec.range[1] = 100;
    ASSERT_EQ(MDB_OK, MDB_node_link_table_first(third.data(), third.size(), &rec));
    EXPECT_EQ(5, rec.step);
    EXPECT_EQ(2, rec.ref_step);
    EXPECT_EQ(13, rec.sign_group);
    EXPECT_EQ(0x1234u, rec.road_ref);

    // 16-bit steps on both roads and a third value: 34 bits, the first two from four bytes and
    // the third the byte after them.
    const std::vector<std::uint8_t> wide = {static_cast<std::uint8_t>((1 + 8) << 1 | 1), 0x1F, 0x34, 0x12, 0x78, 0x56, 0x02, 0x09, 0x00, 0x00};
    MDB_node_link_rec_type w;
    w.range[1] = 0xFFFF;
    ASSERT_EQ(MDB_OK, MDB_node_link_table_first(wide.data(), wide.size(), &w));
    EXPECT_EQ(0x1234, w.step);
    EXPECT_EQ(0x5678, w.ref_step);
    EXPECT_EQ(8, w.sign_group);
    EXPECT_EQ(9u, w.road_ref);

    // Damaged tables: a length beyond the bytes, a count beyond the length.
    std::vector<std::uint8_t> cut = LinkTable();
    cut.resize(cut.size() - 1);
    MDB_node_link_rec_type c;
    c.range[1] = 100;
    EXPECT_EQ(MDB_BAD_DATA, MDB_node_link_table_first(cut.data(), cut.size(), &c));
    const std::vector<std::uint8_t> over = {static_cast<std::uint8_t>(3 << 1 | 1), 0x21, 40 << 1, 1};
    EXPECT_EQ(MDB_BAD_DATA, MDB_node_link_table_first(over.data(), over.size(), &c));
}

// A sign table with 4-bit steps and 8-bit offsets (header 0x09): step 3 with two sign groups, the
// first an exit number (kind 0, 0x123), the second two destinations (kinds 3 and 2) and a kind 5
// entry; step 7 with one empty group.
std::vector<std::uint8_t> SignTable()
{
    const std::vector<std::uint8_t> groups = {0x09, 0x01, 0x23, 0x01, 0x80,                                      // group 0
                                              0x15, 0x06, 0x05, 0x00, 0x40, 0x06, 0x00, 0x80, 0x07, 0x00, 0xC0,  // group 1
                                              0x03, 0x00};                                                       // step 7
    std::vector<std::uint8_t> body = {0x09, 2, 0x03, 0x00, 0x07, 0x01};
    body.insert(body.end(), groups.begin(), groups.end());
    std::vector<std::uint8_t> t = {static_cast<std::uint8_t>(body.size() << 1 | 1)};
    t.insert(t.end(), body.begin(), body.end());
    return t;
}

TEST(MDB_GuideRoads, SignTableGroups)
{
    const std::vector<std::uint8_t> t = SignTable();
    const struct {
        const char* label;
        std::uint16_t step, group;
        int max;
        int status;
        std::vector<std::uint32_t> entries;
    } kRows[] = {
        {"exit number", 3, 0, 20, MDB_OK, {0x123}},
        {"destinations and a kind 5 entry", 3, 1, 20, MDB_OK, {5 | 3u << 23, 6 | 2u << 23, 7 | 5u << 23}},
        {"collection stops at the maximum", 3, 1, 2, MDB_OK, {5 | 3u << 23, 6 | 2u << 23}},
        {"a group without lists", 7, 0, 20, MDB_OK, {}},
        {"a step between two index entries", 5, 0, 20, MDB_NOT_FOUND, {}},
        {"a step beyond the index", 9, 0, 20, MDB_NOT_FOUND, {}},
        {"a group beyond the table", 7, 3, 20, MDB_BAD_DATA, {}},
    };
    for (const auto& r : kRows) {
        std::uint32_t out[20];
        int count = -1;
        EXPECT_EQ(r.status, MDB_sign_table_signs(t.data(), t.size(), r.step, r.group, out, r.max, &count)) << r.label;
        EXPECT_EQ(r.entries, std::vector<std::uint32_t>(out, out + std::max(count, 0))) << r.label;
    }
    // The exit number's text.
    std::uint32_t exit[1];
    int count = 0;
    ASSERT_EQ(MDB_OK, MDB_sign_table_signs(t.data(), t.size(), 3, 0, exit, 1, &count));
    char text[8];
    EXPECT_EQ(MDB_OK, MDB_get_sign_text(nullptr, exit[0], text, sizeof text));
    EXPECT_STREQ("123", text);
    // Every cut of the table reads as damaged or not found, never past its end.
    for (std::size_t n = 0; n < t.size(); ++n) {
        std::vector<std::uint8_t> cut(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n));
        std::uint32_t out[20];
        const int st = MDB_sign_table_signs(cut.data(), cut.size(), 3, 1, out, 20, &count);
        EXPECT_TRUE(st == MDB_BAD_DATA || st == MDB_NOT_FOUND) << n << " bytes: " << st;
    }
}

} // namespace

// A road's step bits and step mark tables are records of NET: bits read where the road record
// says, and one past the file's end fails by name at the record's offset; a mark table whose
// length runs past the file gives no marks.
TEST(MDB_GuideRoads, RoadStepRecordsOfNet)
{
    auto image = std::make_shared<support::MemImage_t>(8);
    // Step bits 0x25 0x01 at 2; a kind-3 mark table after its length at 5: header 0x0049 (4-bit
    // steps, 2-byte entries, mark 0 carried), one entry: step 3 with mark 0; a table after its
    // length at 11 that claims 60 bytes.
    image->Put("T.NET", {0, 0, 0x25, 0x01, 0, 4 << 1 | 1, 0x49, 0x00, 0x13, 0x00, 0, 60 << 1 | 1, 0});
    MDB_map_type map;
    ASSERT_EQ(MDB_OK, MDB_file_open(support::MemImage_t::Location(image), &map.net.file, "T.NET"));
    MDB_ulnk_hdr_type road;
    road.node_block = 1;
    road.node_flags = 1;
    road.steps = 10;
    road.step_bits = 2;
    MDB_road_nodes_type nodes;
    ASSERT_EQ(MDB_OK, MDB_road_node_data(&map, &road, &nodes));
    EXPECT_TRUE(nodes.IsNode(0));
    EXPECT_FALSE(nodes.IsNode(1));
    EXPECT_TRUE(nodes.IsNode(5));
    EXPECT_TRUE(nodes.IsNode(8));
    EXPECT_FALSE(nodes.IsNode(9));
    road.step_bits = 12;  // two bytes wanted, one left
    MDB_failure_clear();
    EXPECT_EQ(MDB_BAD_DATA, MDB_road_node_data(&map, &road, &nodes));
    ASSERT_NE(nullptr, MDB_last_failure().what);
    EXPECT_STREQ("NET road steps: node bits", MDB_last_failure().what);
    EXPECT_EQ(12u, MDB_last_failure().offset);

    road.mark_kind = 3;
    road.mark_table = 6;
    EXPECT_EQ(1, MDB_road_step_marks(&map, &road, 3));
    EXPECT_EQ(0, MDB_road_step_marks(&map, &road, 2));
    road.mark_table = 12;
    MDB_failure_clear();
    EXPECT_EQ(0, MDB_road_step_marks(&map, &road, 3));
    ASSERT_NE(nullptr, MDB_last_failure().what);
    EXPECT_STREQ("NET guidance table", MDB_last_failure().what);
    EXPECT_EQ(12u, MDB_last_failure().offset);
}
