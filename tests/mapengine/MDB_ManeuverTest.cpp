// Intersection descriptions and manoeuvre codes on hand-made intersections. Every intersection
// is drawn from the arriving driver's view: the route arrives heading north (the arrival link at
// the node points back south, heading 128) unless a row says otherwise; headings and turn angles
// are 1/256 circle, clockwise. Expected codes were worked out by hand from the classification
// rules, one row per rule that decides.

#include "mapengine/queries/MDB_Maneuver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kArrRoad = 1;

struct TLink {
    std::uint8_t heading;
    std::uint32_t road;
    int dir;             // direction bit
    int cls = 2;         // road class
    int level = 0;       // road level
    bool against = false;  // one-way towards the node: not enterable
};

MDB_link_type MakeLink(const TLink& t)
{
    MDB_link_type l;
    l.heading = t.heading;
    l.road = t.road;
    l.flags = (t.dir ? MDB_LINK_DIRECTION : 0u) | (t.against ? 0x2u : 0u) |
              (static_cast<std::uint32_t>(t.cls) << MDB_LINK_CLASS_SHIFT) |
              (static_cast<std::uint32_t>(t.level) << MDB_LINK_ROAD_LEVEL_SHIFT);
    l.target = 100 + t.road;
    return l;
}

// Road kinds by road; roads absent from the table have no road record.
struct TKinds {
    std::map<std::uint32_t, int> kinds;
    static int Of(void* data, const MDB_link_type* link, int* kind)
    {
        const auto& k = static_cast<TKinds*>(data)->kinds;
        const auto it = k.find(link->road);
        if (it == k.end()) return 3;
        *kind = it->second;
        return 0;
    }
};

struct TJunction {
    std::vector<TLink> links;
    std::map<std::uint32_t, int> kinds;
    std::uint32_t leaving_road;
    int leaving_dir = 1;
    std::uint8_t turn;
    bool forced = false;
};

MDB_node_desc_type Describe(const TJunction& j, int* status = nullptr)
{
    std::vector<MDB_link_type> links;
    for (const TLink& t : j.links) links.push_back(MakeLink(t));
    TKinds kinds{j.kinds};
    const auto kind = [&](std::uint32_t road) { return kinds.kinds.count(road) ? kinds.kinds.at(road) : 0; };
    MDB_node_desc_type d;
    const int st = MDB_describe_links(links.data(), static_cast<int>(links.size()), j.turn, {kArrRoad, 1, kind(kArrRoad)},
                                      {j.leaving_road, j.leaving_dir, kind(j.leaving_road)}, j.forced, &TKinds::Of,
                                      &kinds, &d, nullptr, nullptr);
    if (status) *status = st;
    return d;
}

struct ManRow {
    const char* label;
    TJunction junction;
    // The two roads' first labels, classes and levels.
    std::uint32_t arr_name, leave_name;
    int arr_class = 2, leave_class = 2, arr_level = 0, leave_level = 0;
    bool bridge = false, left_hand = false, both_one_way = false;
    int expected;
};

// The arriving road's own link at the node, pointing back the way the route came.
TLink Back(int cls = 2, int level = 0) { return {128, kArrRoad, 0, cls, level}; }

TEST(MDB_Maneuver, TurnCodeBands)
{
    // Band edges of the turn codes.
    const std::vector<std::pair<int, int>> rows = {{0, 0},   {15, 0},  {16, 1},  {31, 1},  {32, 2},  {96, 2},
                                                   {97, 3},  {127, 3}, {128, 4}, {129, 5}, {159, 5}, {160, 6},
                                                   {224, 6}, {225, 7}, {240, 7}, {241, 0}, {255, 0}};
    for (const auto& [angle, code] : rows) EXPECT_EQ(MDB_turn_code(angle), code) << "angle " << angle;
}

TEST(MDB_Maneuver, ClassifiesHandMadeIntersections)
{
    const std::vector<ManRow> rows = {
        // Ferries and roundabouts decide before any angle.
        {"ferry to ferry", {{Back(), {0, 2, 1}}, {{1, 4}, {2, 4}}, 2, 1, 0}, 5, 6, 2, 2, 0, 0, false, false, false, 0},
        {"off the ferry", {{Back(), {0, 2, 1}}, {{1, 4}}, 2, 1, 0}, 5, 6, 2, 2, 0, 0, false, false, false, 13},
        {"onto the ferry", {{Back(), {0, 2, 1}}, {{2, 4}}, 2, 1, 0}, 5, 6, 2, 2, 0, 0, false, false, false, 12},
        {"round the roundabout", {{Back(), {30, 2, 1}}, {{1, 2}, {2, 2}}, 2, 1, 30}, 0, 0, 2, 2, 0, 0, false, false, false, 0},
        {"leave a roundabout, it goes on to the right",
         {{Back(), {200, 2, 1}, {40, 3, 1}}, {{1, 2}, {3, 2}}, 2, 1, 200}, 0, 7, 2, 2, 0, 0, false, false, false, 16},
        {"leave a roundabout, nothing of it to the right",
         {{Back(), {40, 2, 1}, {200, 3, 1}}, {{1, 2}, {3, 2}}, 2, 1, 40}, 0, 7, 2, 2, 0, 0, false, false, false, 15},
        {"enter a roundabout", {{Back(), {60, 2, 1}}, {{2, 2}}, 2, 1, 60}, 5, 0, 2, 2, 0, 0, false, false, false, 14},
        // Sharp turns (48 < t < 208).
        {"turn back on a dual carriageway, right-hand traffic",
         {{Back(), {140, 2, 1}, {0, 1, 1}}, {}, 2, 1, 140}, 5, 5, 4, 4, 2, 2, false, false, true, 4},
        {"turn back on a dual carriageway, left-hand traffic",
         {{Back(), {110, 2, 1}, {0, 1, 1}}, {}, 2, 1, 110}, 5, 5, 4, 4, 2, 2, false, true, true, 4},
        {"the same angle is a plain turn for left-hand traffic",
         {{Back(), {140, 2, 1}, {0, 1, 1}}, {}, 2, 1, 140}, 5, 5, 4, 4, 2, 2, false, true, true, 5},
        {"sharp turn into another road", {{Back(), {64, 2, 1}, {0, 1, 1}}, {}, 2, 1, 64}, 5, 6, 2, 2, 0, 0, false, false, false, 2},
        {"a named road bends sharply, no other road",
         {{Back(), {80, 1, 1}}, {}, kArrRoad, 1, 80}, 5, 5, 2, 2, 0, 0, false, false, false, 0},
        {"a named road bends almost back, no other road",
         {{Back(), {120, 1, 1}}, {}, kArrRoad, 1, 120}, 5, 5, 2, 2, 0, 0, false, false, false, 3},
        {"bridge map: a named road bends sharply", {{Back(), {100, 1, 1}}, {}, kArrRoad, 1, 100}, 5, 5, 2, 2, 0, 0, true, false, false, 3},
        // Ramp to ramp.
        {"ramp forks, the other ramp keeps to the right",
         {{Back(), {240, 2, 1}, {16, 3, 1}}, {{1, 3}, {2, 3}, {3, 3}}, 2, 1, 240}, 0, 0, 1, 1, 0, 0, false, false, false, 24},
        {"ramp forks, the other ramp keeps to the left",
         {{Back(), {16, 2, 1}, {240, 3, 1}}, {{1, 3}, {2, 3}, {3, 3}}, 2, 1, 16}, 0, 0, 1, 1, 0, 0, false, false, false, 25},
        {"ramp runs on into the next ramp", {{Back(), {0, 2, 1}}, {{1, 3}, {2, 3}}, 2, 1, 0}, 0, 0, 1, 1, 0, 0, false, false, false, 0},
        {"a road joins the ramp from the side",
         {{Back(), {0, 2, 1}, {70, 3, 1}}, {{1, 3}, {2, 3}}, 2, 1, 0}, 0, 0, 1, 1, 0, 0, false, false, false, 8},
        // Off a ramp.
        {"ramp ends on a road, one way ahead",
         {{Back(), {10, 2, 1}, {128 + 10, 2, 0, 2, 0, true}}, {{1, 3}}, 2, 1, 10}, 0, 8, 1, 2, 0, 0, false, false, false, 11},
        {"ramp ends with a right turn", {{Back(), {40, 2, 1}, {168, 2, 0}}, {{1, 3}}, 2, 1, 40}, 0, 8, 1, 2, 0, 0, false, false, false, 2},
        {"ramp ends at a fork, the other road left",
         {{Back(), {10, 2, 1}, {240, 3, 1}}, {{1, 3}}, 2, 1, 10}, 0, 8, 1, 2, 0, 0, false, false, false, 25},
        {"ramp ends on a major high road", {{Back(), {10, 2, 1}, {80, 3, 1}}, {{1, 3}}, 2, 1, 10}, 0, 8, 1, 5, 0, 3, false, false, false, 11},
        // Onto a ramp.
        {"motorway exit: the ramp leaves to the right",
         {{Back(4, 3), {0, 1, 1, 4, 3}, {20, 2, 1}}, {{2, 3}}, 2, 1, 20}, 9, 0, 4, 1, 3, 0, false, false, false, 10},
        {"only way on is the ramp", {{Back(), {20, 2, 1}}, {{2, 3}}, 2, 1, 20}, 9, 0, 2, 1, 0, 0, false, false, false, 0},
        {"ramps fork off a road, the other one left of the taken one",
         {{Back(), {10, 2, 1}, {246, 3, 1}}, {{2, 3}, {3, 3}}, 2, 1, 10}, 9, 0, 2, 1, 0, 0, false, false, false, 25},
        {"ramps fork off a road, the other one right of the taken one",
         {{Back(), {246, 2, 1}, {10, 3, 1}}, {{2, 3}, {3, 3}}, 2, 1, 246}, 9, 0, 2, 1, 0, 0, false, false, false, 24},
        {"turn onto a ramp from a minor road", {{Back(), {40, 2, 1}, {0, 1, 1}}, {{2, 3}}, 2, 1, 40}, 9, 0, 2, 1, 0, 0, false, false, false, 2},
        // Between ordinary roads.
        {"straight on, nothing else in the fan", {{Back(), {0, 1, 1}, {64, 2, 1}, {192, 3, 1}}, {}, kArrRoad, 1, 0}, 5, 5, 2, 2, 0, 0, false, false, false, 0},
        {"forced: other road right of the path", {{Back(), {0, 2, 1}, {20, 3, 1}}, {}, 2, 1, 0, true}, 5, 6, 2, 2, 0, 0, false, false, false, 24},
        {"forced: other road left of the path", {{Back(), {0, 2, 1}, {236, 3, 1}}, {}, 2, 1, 0, true}, 5, 6, 2, 2, 0, 0, false, false, false, 25},
        {"the named high road bends off a straight minor road",
         {{Back(2, 2), {20, 1, 1, 2, 2}, {0, 2, 1}}, {}, kArrRoad, 1, 20}, 5, 5, 2, 2, 2, 2, false, false, false, 0},
        {"fork of equal roads, keep right", {{Back(), {20, 2, 1}, {250, 3, 1}}, {}, 2, 1, 20}, 5, 6, 2, 2, 0, 0, false, false, false, 25},
        {"fork of equal roads, keep left", {{Back(), {236, 2, 1}, {6, 3, 1}}, {}, 2, 1, 236}, 5, 6, 2, 2, 0, 0, false, false, false, 24},
        {"bridge map: fork, keep right is a slight right", {{Back(), {20, 2, 1}, {250, 3, 1}}, {}, 2, 1, 20}, 5, 6, 2, 2, 0, 0, true, false, false, 1},
        {"bridge map: fork, keep left is a slight left", {{Back(), {236, 2, 1}, {6, 3, 1}}, {}, 2, 1, 236}, 5, 6, 2, 2, 0, 0, true, false, false, 7},
        {"fork into a much lower road is no keep", {{Back(), {20, 2, 1, 1}, {250, 3, 1, 5}}, {}, 2, 1, 20}, 5, 6, 2, 1, 0, 0, false, false, false, 1},
        {"road bends, no junction", {{Back(), {40, 2, 1}}, {}, 2, 1, 40}, 5, 6, 2, 2, 0, 0, false, false, false, 0},
        {"turn at a junction, straightest way", {{Back(), {40, 2, 1}, {200, 3, 1}}, {}, 2, 1, 40}, 5, 6, 2, 2, 0, 0, false, false, false, 2},
        {"slight turn off the straight road", {{Back(), {40, 2, 1}, {0, 3, 1}}, {}, 2, 1, 40}, 5, 6, 2, 2, 0, 0, false, false, false, 2},
        {"small bend towards a side road, other name: keep right",
         {{Back(), {10, 2, 1}, {0, 3, 1, 5}}, {}, 2, 1, 10}, 5, 6, 2, 2, 0, 0, false, false, false, 25},
        {"small bend between two roads, other name",
         {{Back(), {10, 2, 1}, {0, 3, 1, 5}, {30, 4, 1}}, {}, 2, 1, 10}, 5, 6, 2, 2, 0, 0, false, false, false, 1},
        {"small bend between two roads, same name",
         {{Back(), {10, 2, 1}, {0, 3, 1, 5}, {30, 4, 1}}, {}, 2, 1, 10}, 5, 5, 2, 2, 0, 0, false, false, false, 0},
        {"no leaving link found, other name", {{Back(), {40, 3, 1}}, {}, 2, 1, 40}, 5, 6, 2, 2, 0, 0, false, false, false, 2},
        {"no leaving link found, same name, small angle", {{Back(), {40, 3, 1}}, {}, 2, 1, 20}, 5, 5, 2, 2, 0, 0, false, false, false, 0},
    };
    for (const ManRow& r : rows) {
        int st = -1;
        const MDB_node_desc_type d = Describe(r.junction, &st);
        ASSERT_EQ(st, 0) << r.label;
        const auto kind = [&](std::uint32_t road) { return r.junction.kinds.count(road) ? r.junction.kinds.at(road) : 0; };
        const int code = MDB_classify_maneuver(r.junction.turn, kind(kArrRoad), kind(r.junction.leaving_road), r.arr_class,
                                               r.leave_class, r.arr_level, r.leave_level, false, false, &d, r.bridge, 0, 0,
                                               r.left_hand, r.both_one_way, r.arr_name, r.leave_name);
        EXPECT_EQ(code, r.expected) << r.label;
    }
}

TEST(MDB_Maneuver, DescriptionOfAMotorwayExit)
{
    // Motorway road 1 runs on north; the exit ramp (road 2) leaves 20 units right; a one-way slip
    // road (road 3) joins from the left and cannot be entered.
    const TJunction j{{Back(4, 3), {0, 1, 1, 4, 3}, {20, 2, 1, 1, 0}, {230, 3, 0, 1, 0, true}}, {{2, 3}}, 2, 1, 20};
    const MDB_node_desc_type d = Describe(j);
    EXPECT_TRUE(d.has_arrival);
    EXPECT_EQ(d.arrival.heading, 128);
    ASSERT_TRUE(d.has_straightest);
    EXPECT_EQ(d.straightest.road, 1u);
    EXPECT_EQ(d.link_count, 4);
    EXPECT_EQ(d.enterable, 2);
    EXPECT_EQ(d.ahead, 2);
    EXPECT_TRUE(d.leaving_right);
    EXPECT_FALSE(d.leaving_is_straightest);
    EXPECT_FALSE(d.no_others);
    EXPECT_FALSE(d.all_ramps);
    EXPECT_EQ(d.fan, 1);
    EXPECT_EQ(d.left, 1);
    EXPECT_EQ(d.fan_ramps, 0);
    EXPECT_EQ(d.min_dev, 0);
    EXPECT_EQ(d.max_class, 4);
    EXPECT_EQ(d.max_level, 3);
    EXPECT_EQ(d.max_level_near, 3);
}

TEST(MDB_Maneuver, DescriptionTiesAndMissingLinks)
{
    // Two links 20 units either side of straight on: the first is the straightest, the second
    // ties; when the second is the leaving link it takes the place.
    const TJunction tie{{Back(), {20, 2, 1}, {236, 3, 1}}, {}, 3, 1, 236};
    MDB_node_desc_type d = Describe(tie);
    EXPECT_EQ(d.ties, 1);
    EXPECT_EQ(d.straightest.road, 3u);
    EXPECT_TRUE(d.leaving_is_straightest);

    // No arrival link: the arrival direction comes from the leaving heading and the turn angle.
    TJunction no_arrival{{{64, 2, 1}, {0, 3, 1}}, {}, 2, 1, 64};
    d = Describe(no_arrival);
    EXPECT_FALSE(d.has_arrival);
    EXPECT_EQ(d.straightest.road, 3u);  // 0 is straight on for an arrival direction of 0

    // No leaving link: nothing beyond the counts of links.
    TJunction no_leaving{{Back(), {0, 2, 1}}, {}, 9, 1, 0};
    d = Describe(no_leaving);
    EXPECT_FALSE(d.has_straightest);
    EXPECT_EQ(d.link_count, 2);
    EXPECT_EQ(d.min_dev, 128);
}

TEST(MDB_Maneuver, RampFanWidensWhenEveryOtherLinkIsARamp)
{
    // Leaving ramp 24 units left of straight on; the other ramp 24 units right lies 48 units
    // from the leaving heading: outside the ramp fan, inside the widened one. With every other
    // link on a ramp it is counted after all.
    const TJunction j{{Back(), {232, 2, 1}, {24, 3, 1}}, {{1, 3}, {2, 3}, {3, 3}}, 2, 1, 232};
    const MDB_node_desc_type d = Describe(j);
    EXPECT_TRUE(d.all_ramps);
    EXPECT_EQ(d.fan, 1);
    EXPECT_EQ(d.fan_ramps, 1);
    EXPECT_EQ(d.right, 1);
    EXPECT_EQ(d.right_ramps, 1);
    EXPECT_EQ(d.min_dev, 128);  // the widened count leaves the deviation alone

    // The same with the other road no ramp: nothing in the fan, not all ramps.
    TJunction mixed = j;
    mixed.kinds.erase(3);
    const MDB_node_desc_type m = Describe(mixed);
    EXPECT_FALSE(m.all_ramps);
    EXPECT_EQ(m.fan, 0);
}

TEST(MDB_Maneuver, DescriptionOutFlagsAndReadFailure)
{
    std::vector<MDB_link_type> links = {MakeLink(Back()), MakeLink({0, 1, 1}), MakeLink({64, 2, 1})};
    TKinds kinds;
    MDB_node_desc_type d;
    bool ends = true, starts = false;
    // Road 1 goes on through the node; road 2 starts here.
    ASSERT_EQ(MDB_describe_links(links.data(), 3, 64, {1, 1, 0}, {2, 1, 0}, false, &TKinds::Of, &kinds, &d, &ends, &starts), 0);
    EXPECT_FALSE(ends);
    EXPECT_TRUE(starts);

    // A failed road read of a fan link ends the description with its status.
    const auto failing = [](void*, const MDB_link_type*, int*) { return 1; };
    links[2].heading = 10;  // into the fan
    EXPECT_EQ(MDB_describe_links(links.data(), 3, 0, {1, 1, 0}, {1, 1, 0}, false, failing, nullptr, &d, nullptr, nullptr), 1);
}

TEST(MDB_Maneuver, SeparatesTheFirstPairOfEqualHeadings)
{
    struct Row {
        const char* label;
        std::uint8_t b1, b2;  // bearings to the two targets
        std::uint8_t expected;
    };
    const Row rows[] = {
        {"first target anticlockwise of the second: down", 60, 70, 63},
        {"first target clockwise of the second: up", 70, 60, 65},
        {"bearings equal: unchanged", 64, 64, 64},
    };
    for (const Row& r : rows) {
        std::vector<MDB_link_type> links = {MakeLink({64, 1, 1}), MakeLink({64, 2, 1}), MakeLink({64, 3, 1})};
        std::map<std::uint32_t, std::uint8_t> bearings{{101, r.b1}, {102, r.b2}, {103, 0}};
        const auto bearing = [](void* data, const MDB_link_type* l, std::uint8_t* b) {
            *b = static_cast<std::map<std::uint32_t, std::uint8_t>*>(data)->at(l->target);
            return 0;
        };
        ASSERT_EQ(MDB_separate_headings(links.data(), 3, bearing, &bearings), 0) << r.label;
        EXPECT_EQ(links[0].heading, r.expected) << r.label;
        EXPECT_EQ(links[1].heading, 64) << r.label;
        EXPECT_EQ(links[2].heading, 64) << r.label << ": only the first pair is handled";
    }
}

} // namespace
