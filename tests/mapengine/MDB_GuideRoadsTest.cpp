// Guidance road access without a map: sign entry texts, joining sign texts, road kinds by line
// type and the straight-on link at hand-made nodes.

#include "mapengine/routing/MDB_GuideRoads.h"

#include <gtest/gtest.h>

#include <map>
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
