// The cost model of route calculations: the distance estimate, link travel times, flag costs,
// turn and crossing costs, the chain crossing cost along a road, restriction penalties and the
// cost of taking a link from a node.

#include "mapengine/network/MDB_RouteCost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace {

// The cosine is an unsigned fixed-point fraction with 2^31 as its unit, so kOne / 2 stands for
// 0.5. A cosine of 1 needs the top bit, which a signed 32-bit value could not hold as a positive
// number.
constexpr std::uint32_t kOne = 0x80000000u;  // cosine 1

// The class is not masked, so it has to lie in 0 to 7 to stay within its field. ClassFlags(7) sets
// the whole field, and its complement serves further down to clear a class before another is put
// in.
std::uint32_t ClassFlags(int cls) { return static_cast<std::uint32_t>(cls) << MDB_LINK_CLASS_SHIFT; }
std::uint32_t LevelFlags(int level) { return static_cast<std::uint32_t>(level) << MDB_LINK_ROAD_LEVEL_SHIFT; }
std::uint32_t AccessFlags(std::uint32_t mask) { return mask << MDB_LINK_ACCESS_SHIFT; }

// The flags are combined with OR, so a class inside extra_flags would merge with cls instead of
// replacing it: 4 and 3 would give 7. Fields not set here keep whatever MDB_link_type gives them.
MDB_link_type Link(int cls, std::uint8_t heading, std::uint32_t extra_flags = 0)
{
    MDB_link_type l;
    l.flags = ClassFlags(cls) | extra_flags;
    l.heading = heading;
    return l;
}

// A context over a configuration the test edits first.
struct Ctx_t {
    MDB_rte_cfg_type cfg;
    MDB_route_ctx_type ctx;
    MDB_rte_map_type slot;
    MDB_rte_map_type bridge;

    explicit Ctx_t(const std::function<void(MDB_rte_cfg_type&)>& change = nullptr, std::uint32_t cosine = kOne)
    {
        // The edit runs before the setup, so the setup sees the finished configuration. A row
        // without a change passes nullptr, which makes an empty std::function; calling that would
        // throw std::bad_function_call.
        if (change) change(cfg);
        // A constructor cannot use ASSERT_EQ, whose failure path returns from the function, so a
        // failed setup is reported but the test goes on.
        EXPECT_EQ(MDB_route_cost_setup(&ctx, &cfg, cosine), MDB_OK);
        // This pointer marks the second map as the bridge map; tests pass &c.bridge as the slot
        // where they want the bridge rules. It points into this object, so a copied Ctx_t would
        // still refer to the bridge of its source.
        ctx.bridge = &bridge;
    }
};

// Worked values: 2^32 semicircles are 40,076,594 m; the octagonal estimate is 7/8 M + m/2.
TEST(RouteCost, DistanceEstimate)
{
    struct Row {
        const char* label;
        MDB_position_type a, b;
        std::uint32_t cosine;
        std::uint32_t metres;
    };
    // On a single axis the full difference counts: 2^30 semicircles are a quarter of 40,076,594 m,
    // cut to 10,019,148. For 1000 and 300 semicircles the octagonal form is larger, 875 + 150 =
    // 1025, which is 9.56 m, cut to 9. The extreme row shows that the longitude difference is not
    // wrapped at 180 degrees: it counts as 2^32 - 1, so 7/8 of 40,076,594 m plus half of
    // 20,038,297 m gives 45,086,168 m.
    const Row rows[] = {
        {"same position", {123456, -98765}, {123456, -98765}, kOne, 0},
        {"90 degrees of latitude", {1 << 30, 5}, {0, 5}, kOne, 10019148},
        {"90 degrees of latitude, southwards", {0, 5}, {1 << 30, 5}, kOne, 10019148},
        {"90 degrees of longitude at the equator", {0, 1 << 30}, {0, 0}, kOne, 10019148},
        {"longitude at cosine 1/2", {0, 0}, {0, 1 << 30}, kOne / 2, 5009574},
        {"diagonal", {1 << 20, 1 << 20}, {0, 0}, kOne, 13453},
        {"short mixed", {1000, 0}, {0, 300}, kOne, 9},
        {"extreme values", {INT32_MIN, INT32_MAX}, {0, INT32_MIN}, kOne, 45086168},
    };
    for (const Row& r : rows) {
        // The cosine enters through the setup, so each row needs a context of its own.
        Ctx_t c(nullptr, r.cosine);
        EXPECT_EQ(MDB_dist_estimate(&c.ctx, &r.a, &r.b), r.metres) << r.label;
    }
}

// The octagonal estimate stays close to the planar distance whatever the direction: at most 3 %
// short (where the minor difference is a quarter of the major one) and 0.8 % long.
TEST(RouteCost, DistanceEstimateStaysCloseToThePlanarDistance)
{
    Ctx_t c(nullptr, kOne / 2);  // 60 degrees of latitude
    // The fixed seed makes a failing pair come back on the next run with the same standard
    // library; the index printed with the assertion tells which pair it was.
    std::mt19937 random(42);
    // Coordinates within 2^28 either way differ by at most 2^29, so no pair comes near the wrap of
    // longitude or the limits of 32 bits.
    std::uniform_int_distribution<std::int32_t> coordinate(-(1 << 28), 1 << 28);
    for (int i = 0; i < 2000; ++i) {
        const MDB_position_type a{coordinate(random), coordinate(random)};
        const MDB_position_type b{coordinate(random), coordinate(random)};
        const double dlat = std::fabs(double(a.lat) - b.lat);
        // The halving is the context's cosine of 1/2 applied to the reference distance, so the two
        // have to change together.
        const double dlon = std::fabs(double(a.lon) - b.lon) / 2;
        const double planar = std::hypot(dlat, dlon) * 40076594.0 / 4294967296.0;
        const double estimate = MDB_dist_estimate(&c.ctx, &a, &b);
        // With r as the minor over the major difference, the ratio to the planar distance is 1 /
        // sqrt(1 + r^2) up to r = 1/4, where it falls to 0.970. Beyond that it is (7/8 + r/2) /
        // sqrt(1 + r^2), which peaks at r = 4/7 with 1.0078. The factors leave a little room
        // around both values, and the extra metre covers the cut to whole metres on short
        // distances.
        ASSERT_GE(estimate, planar * 0.969 - 1) << i;
        ASSERT_LE(estimate, planar * 1.009 + 1) << i;
    }
}

// Expected values worked out with the class tables and the default class speeds.
TEST(RouteCost, LinkTime)
{
    struct Row {
        const char* label;
        std::uint32_t length;
        int cls, code;
        bool miles;
        std::uint32_t seconds;
    };
    // The times follow length x factor / 1024, cut to whole seconds, plus 1. The factor is 10240 /
    // speed, also cut, with the speed in tenths of a metre per second. Class 7 code 6 in miles:
    // 10240 / 357 gives 28, 100000 x 28 / 1024 gives 2734, and the added second makes 2735.
    // Because of that second even a link of zero length is not free.
    const Row rows[] = {
        {"code 7 uses the class time factor", 1000, 3, 7, false, 64},
        {"code 7, zero length", 0, 3, 7, false, 1},
        {"code 7 beyond the classes", 5000, 9, 7, false, 5},
        {"km/h table", 1000, 3, 2, false, 60},
        {"mph table", 1000, 3, 2, true, 56},
        {"class 7 code 6 in miles is 357", 100000, 7, 6, true, 2735},
        {"class 7 code 5 follows the table", 1000, 7, 5, false, 23},
        {"a speed of 0 counts as 1", 10, 0, 0, false, 101},
    };
    Ctx_t c;
    for (const Row& r : rows) {
        EXPECT_EQ(MDB_link_time(&c.ctx, r.length, r.cls, r.code, r.miles), r.seconds) << r.label;
    }
    // The configured speed enters through the class time factor.
    Ctx_t slow([](MDB_rte_cfg_type& cfg) { cfg.search_speed[3] = 10; });
    // A speed of 10 gives the factor 10240 / 10 = 1024, exactly one second per metre; with the
    // added second 1000 m take 1001 s.
    EXPECT_EQ(MDB_link_time(&slow.ctx, 1000, 3, 7, false), 1001u);
}

// The floor under every link time: no class, speed code or unit takes a link faster, and some
// link takes exactly that long, so that the search's estimates are both safe and as tight as the
// cost model allows.
TEST(RouteCost, LinkTimeFloorBoundsEveryLinkTime)
{
    struct Row {
        const char* label;
        std::function<void(MDB_rte_cfg_type&)> change;
        std::uint32_t floor;
    };
    // The floor is counted in 1/1024 s per metre, like the time factors. A speed of 640 gives
    // 10240 / 640 = 16. The bridge factor counts in eighths, so 4 turns the default floor of 21
    // into 10.5, cut to 10.
    const Row rows[] = {
        {"defaults: 105 mph on class 7, code 5", nullptr, 21},
        {"a configured class faster than the tables", [](MDB_rte_cfg_type& c) { c.search_speed[2] = 640; }, 16},
        {"a bridge factor below one lowers it", [](MDB_rte_cfg_type& c) { c.bridge_factor = 4; }, 10},
    };
    for (const Row& r : rows) {
        Ctx_t c(r.change);
        const std::uint32_t floor = MDB_link_time_floor(&c.ctx);
        EXPECT_EQ(floor, r.floor) << r.label;
        bool reached = false;
        // 102400 is 100 x 1024, so this length divides without remainder and can show a link time
        // that meets the floor exactly. The lengths 1 and 17 are short enough for the rounding and
        // the added second to matter most.
        for (const std::uint32_t length : {1u, 17u, 1000u, 102400u, 3000000u})
            for (int cls = 0; cls < 8; ++cls)
                for (int code = 0; code < 8; ++code)
                    for (const bool miles : {false, true}) {
                        // The time is widened before the multiplication: at the slowest speed
                        // 3,000,000 m take about 30,000,000 s, and 1024 times that does not fit 32
                        // bits.
                        const std::uint64_t t = MDB_link_time(&c.ctx, length, cls, code, miles);
                        // The cut to whole seconds loses less than one second and the added second
                        // makes up for it, so the bound holds even for a link of 1 m.
                        EXPECT_GE(t * 1024, std::uint64_t{length} * floor)
                            << r.label << ": class " << cls << " code " << code << " length " << length;
                        // The added second is taken off before the comparison. At a floor of 21
                        // the link of 102400 m takes 2100 s plus 1, and 2100 x 1024 equals 102400
                        // x 21.
                        if (length == 102400 && (t - 1) * 1024 == std::uint64_t{length} * floor) reached = true;
                    }
        // With a bridge factor the floor lies under the tables on purpose.
        if (c.cfg.bridge_factor >= 8) EXPECT_TRUE(reached) << r.label;
    }
}

// The result is the surcharge on top of the base cost, here 100, and not the sum of both. The
// surcharges are taken from the base one by one and added up, without compounding.
TEST(RouteCost, LinkFlagCost)
{
    struct Row {
        const char* label;
        std::function<void(MDB_rte_cfg_type&)> change;
        MDB_link_type link;
        std::uint32_t cost;
    };
    // Toll and unpaved factors include the base itself, so 1 is neutral and 20 adds 19 x 100.
    // Avoiding major roads adds 300 on class 6, 200 on class 5 and nothing on class 3. The
    // combined row is therefore 200 for class 5, 200 for toll factor 3 and 100 for unpaved factor
    // 2.
    const Row rows[] = {
        {"plain link", nullptr, Link(6, 0), 0},
        {"major road avoided, class 6", [](MDB_rte_cfg_type& c) { c.avoid_major_roads = 1; }, Link(6, 0), 300},
        {"major road avoided, class 3", [](MDB_rte_cfg_type& c) { c.avoid_major_roads = 1; }, Link(3, 0), 0},
        {"toll factor 2", [](MDB_rte_cfg_type& c) { c.toll_factor = 2; }, Link(2, 0, MDB_LINK_TOLL), 100},
        {"toll factor 1", nullptr, Link(2, 0, MDB_LINK_TOLL), 0},
        {"unpaved factor 20", [](MDB_rte_cfg_type& c) { c.unpaved_factor = 20; }, Link(1, 0, MDB_LINK_UNPAVED), 1900},
        {"vehicle-7 access bit, vehicle 0", nullptr, Link(1, 0, 1u << 24), 100},
        {"vehicle-7 access bit, vehicle 1", [](MDB_rte_cfg_type& c) { c.vehicle_type = 1; }, Link(1, 0, 1u << 24), 0},
        {"all together",
         [](MDB_rte_cfg_type& c) {
             c.avoid_major_roads = 1;
             c.toll_factor = 3;
             c.unpaved_factor = 2;
         },
         Link(5, 0, MDB_LINK_TOLL | MDB_LINK_UNPAVED), 500},
    };
    for (const Row& r : rows) {
        Ctx_t c(r.change);
        EXPECT_EQ(MDB_link_flag_cost(&c.ctx, &r.link, 100), r.cost) << r.label;
    }
}

// Headings divide the circle into 256 parts, and the turn is the outgoing minus the incoming
// heading modulo 256: 10 to 42 is 32, still straight, and 16 to 160 is 144, still a U-turn. With
// reverse set the turn is mirrored, so 200 becomes 256 - 200 = 56.
TEST(RouteCost, TurnCost)
{
    struct Row {
        const char* label;
        std::function<void(MDB_rte_cfg_type&)> change;
        bool left_hand, on_bridge;
        int class_in, class_out, level_in, level_out;
        std::uint8_t in, out;
        bool crossing_a, halve, zero, reverse;
        std::uint32_t cost;
        bool u_turn;
    };
    // Turn 100 on class 4 is 8 x 3 x 4 = 96, of which level 0 pays 72 and level 1 the whole. The
    // easy turn 60 on class 2 is 2 x 3 x 2 = 12; vehicle 6 makes it 48, halving 6, and the bridge
    // map 9, or 3 once both levels reach 3. The distance mode multiplies by a class speed, 12 x 11
    // = 132, and charges a quarter for turns that are not easy: 24 x 20 / 4 = 120.
    const Row rows[] = {
        // band x turn factor 3 x mean class; easy turns keep it, others 3/4 of it in time mode.
        {"straight", nullptr, false, false, 2, 2, 0, 0, 0, 0, false, false, false, false, 0, false},
        {"32 is straight", nullptr, false, false, 2, 2, 0, 0, 10, 42, false, false, false, false, 0, false},
        {"224 is straight", nullptr, false, false, 2, 2, 0, 0, 0, 224, false, false, false, false, 0, false},
        {"33 slight right", nullptr, false, false, 2, 2, 0, 0, 0, 33, false, false, false, false, 6, false},
        {"111 easy", nullptr, false, false, 2, 2, 0, 0, 0, 111, false, false, false, false, 24, false},
        {"100 not easy", nullptr, false, false, 4, 4, 0, 0, 0, 100, false, false, false, false, 72, false},
        {"100 from level 1", nullptr, false, false, 4, 4, 1, 1, 0, 100, false, false, false, false, 96, false},
        {"112 U-turn", nullptr, false, false, 2, 2, 0, 0, 0, 112, false, false, false, false, 120, true},
        {"144 U-turn", nullptr, false, false, 2, 2, 0, 0, 16, 160, false, false, false, false, 120, true},
        {"U-turn on class 0", nullptr, false, false, 0, 0, 0, 0, 0, 128, false, false, false, false, 0, true},
        {"left-hand 33 is across", nullptr, true, false, 2, 2, 0, 0, 0, 33, false, false, false, false, 12, false},
        {"left-hand across, crossing", nullptr, true, false, 2, 2, 0, 0, 0, 33, true, false, false, false, 9, false},
        {"right-hand across, crossing", nullptr, false, false, 2, 2, 0, 0, 0, 150, true, false, false, false, 27,
         false},
        {"crossing flag on a turn not across", nullptr, false, false, 2, 2, 0, 0, 0, 60, true, false, false, false, 12,
         false},
        {"bare band without turn factor", [](MDB_rte_cfg_type& c) { c.turn_factor = 0; }, false, false, 4, 4, 0, 0, 0,
         100, false, false, false, false, 8, false},
        {"distance mode, easy", [](MDB_rte_cfg_type& c) { c.fastest = 0; }, false, false, 2, 2, 0, 0, 0, 60, false,
         false, false, false, 132, false},
        {"distance mode, not easy", [](MDB_rte_cfg_type& c) { c.fastest = 0; }, false, false, 4, 4, 0, 0, 0, 60,
         false, false, false, false, 120, false},
        {"vehicle 6", [](MDB_rte_cfg_type& c) { c.vehicle_type = 6; }, false, false, 2, 2, 0, 0, 0, 60, false, false,
         false, false, 48, false},
        {"halving", nullptr, false, false, 2, 2, 0, 0, 0, 60, false, true, false, false, 6, false},
        {"halving and zeroing", nullptr, false, false, 2, 2, 0, 0, 0, 60, false, true, true, false, 0, false},
        {"zeroing alone halves", nullptr, false, false, 2, 2, 0, 0, 0, 60, false, false, true, false, 6, false},
        {"bridge map, low levels", nullptr, false, true, 2, 2, 0, 0, 0, 60, false, false, false, false, 9, false},
        {"bridge map, levels 4", nullptr, false, true, 2, 2, 4, 4, 0, 60, false, false, false, false, 3, false},
        {"bridge map, levels 3", nullptr, false, true, 2, 2, 3, 3, 0, 60, false, false, false, false, 3, false},
        {"bridge map, levels 3 and 2", nullptr, false, true, 2, 2, 3, 2, 0, 60, false, false, false, false, 9, false},
        {"200 forwards", nullptr, false, false, 2, 2, 0, 0, 0, 200, false, false, false, false, 24, false},
        {"200 reversed is 56", nullptr, false, false, 2, 2, 0, 0, 0, 200, false, false, false, true, 12, false},
    };
    for (const Row& r : rows) {
        Ctx_t c(r.change);
        // The side of traffic belongs to the map and not to the configuration, so it is set on the
        // slot.
        c.slot.flags = r.left_hand ? MDB_SLOT_LEFT_HAND : 0;
        const MDB_rte_map_type* slot = r.on_bridge ? &c.bridge : &c.slot;
        // Starting from the opposite of the expected value makes the check fail if the function
        // leaves the result unwritten.
        bool u_turn = !r.u_turn;
        EXPECT_EQ(MDB_turn_cost(&c.ctx, slot, r.class_in, r.class_out, r.level_in, r.level_out, r.in, r.out,
                                r.crossing_a, false, r.halve, r.zero, r.reverse, &u_turn),
                  r.cost)
            << r.label;
        EXPECT_EQ(u_turn, r.u_turn) << r.label;
    }
}

// A turn under left-hand traffic costs what a turn to the other side costs under right-hand
// traffic: 105 on the left is 10, like 150 on the right. The U-turn at 128 lies in the middle and
// costs 20 on both.
TEST(RouteCost, TurnBandsMirrorForLeftHandTraffic)
{
    // Band values of the two traffic sides without turn factor, for turns that are not easy.
    struct Row {
        std::uint8_t t;
        std::uint32_t right, left;
    };
    const Row rows[] = {{40, 1, 2},  {60, 2, 4},   {90, 4, 6},   {105, 8, 10}, {128, 20, 20},
                        {150, 10, 8}, {170, 8, 4}, {190, 4, 2}, {215, 2, 1}};
    // Without a turn factor neither the class nor the 3/4 rule enters, so the result is the band
    // value itself.
    Ctx_t c([](MDB_rte_cfg_type& cfg) { cfg.turn_factor = 0; });
    MDB_rte_map_type left;
    left.flags = MDB_SLOT_LEFT_HAND;
    for (const Row& r : rows) {
        // The last argument is null here: a caller that does not need to know about U-turns may
        // leave it out.
        EXPECT_EQ(MDB_turn_cost(&c.ctx, &c.slot, 5, 5, 0, 0, 0, r.t, false, false, false, false, false, nullptr), r.right)
            << int(r.t);
        EXPECT_EQ(MDB_turn_cost(&c.ctx, &left, 5, 5, 0, 0, 0, r.t, false, false, false, false, false, nullptr), r.left)
            << int(r.t);
    }
}

TEST(RouteCost, CrossingCost)
{
    // Either of the flag values 1 and 2 marks a one-way link. A one-way link weighs half, so the
    // row with one of each costs as much as a single crossing link, 25 halved upwards to 13.
    const std::uint32_t oneway = 1;
    struct Row {
        const char* label;
        std::function<void(MDB_rte_cfg_type&)> change;
        std::vector<MDB_link_type> links;
        std::uint8_t in, out;
        int class_in, level_in;
        bool reverse;
        std::uint32_t cost;
        int highest;
    };
    // A class 4 road met on class 3 gives 5 x 4 + 5 = 25, halved to 13. Met on class 5 the 5 is
    // taken off instead: 15, halved to 8. A class 2 road met on class 2 gives 10, halved twice to
    // 3. The distance mode multiplies by the class 4 speed of 20 before halving, hence 250 and not
    // 13 x 20 = 260.
    const Row rows[] = {
        // crossing unit 5: 5 x H, +5 for a higher class, halved upwards for a single crossing link.
        {"no links", nullptr, {}, 0, 0, 3, 0, false, 0, 1},
        {"one crossing road", nullptr, {Link(4, 64)}, 0, 0, 3, 0, false, 13, 4},
        {"two crossing roads", nullptr, {Link(4, 64), Link(3, 192)}, 0, 0, 3, 0, false, 25, 4},
        {"two one-way roads", nullptr, {Link(4, 64, oneway), Link(3, 192, 2)}, 0, 0, 3, 0, false, 13, 4},
        {"below the crossing class", nullptr, {Link(1, 64)}, 0, 0, 3, 0, false, 0, 1},
        {"along a heading", nullptr, {Link(4, 0), Link(4, 128)}, 0, 0, 3, 0, false, 0, 1},
        {"angle 48 and 208 cross", nullptr, {Link(4, 48), Link(4, 208)}, 0, 0, 3, 0, false, 25, 4},
        {"angle 47 and 209 do not", nullptr, {Link(4, 47), Link(4, 209)}, 0, 0, 3, 0, false, 0, 1},
        {"higher road level", nullptr, {Link(4, 64, LevelFlags(2))}, 0, 0, 3, 0, false, 20, 4},
        {"lower road level", nullptr, {Link(4, 64)}, 0, 0, 3, 3, false, 5, 4},
        {"lower class than the arrival", nullptr, {Link(4, 64)}, 0, 0, 5, 0, false, 8, 4},
        {"small roads are halved", nullptr, {Link(2, 64)}, 0, 0, 2, 0, false, 3, 2},
        {"distance mode", [](MDB_rte_cfg_type& c) { c.fastest = 0; }, {Link(4, 64)}, 0, 0, 3, 0, false, 250, 4},
        {"without unit", [](MDB_rte_cfg_type& c) { c.crossing_unit = 0; }, {Link(4, 64)}, 0, 0, 3, 0, false, 0, 4},
        {"forwards", nullptr, {Link(4, 192)}, 0, 64, 3, 0, false, 13, 4},
        {"reversed headings", nullptr, {Link(4, 192)}, 0, 64, 3, 0, true, 0, 1},
    };
    for (const Row& r : rows) {
        Ctx_t c(r.change);
        // No class is negative, so an unwritten result would show. The function reports 1 when
        // nothing crosses, and it reports the class of the crossing road even where a unit of 0
        // makes the cost 0.
        int highest = -7;
        EXPECT_EQ(MDB_crossing_cost(&c.ctx, r.links.data(), static_cast<int>(r.links.size()), r.in, r.out, r.class_in,
                                    r.level_in, r.reverse, &highest),
                  r.cost)
            << r.label;
        EXPECT_EQ(highest, r.highest) << r.label;
    }
}

// A small graph of nodes with their link lists, read through the context's reader.
struct Graph_t {
    std::map<std::uint32_t, std::vector<MDB_link_type>> nodes;
    // The reader records the lowest level asked for at each read but does not filter by it, so the
    // chain gets the full link list whatever level it asks for.
    std::vector<int> levels_asked;
    // Failed reads are counted too, and nothing resets the count, so it has to be checked right
    // after the call it belongs to.
    int reads = 0;

    // The context takes a plain function pointer, so the reader is static and finds its graph
    // through the data pointer that Attach stores.
    static int Read(void* data, const MDB_rte_map_type*, std::uint32_t node, int min_level, MDB_link_type* links,
                    int room, int* count)
    {
        Graph_t& g = *static_cast<Graph_t*>(data);
        ++g.reads;
        g.levels_asked.push_back(min_level);
        const auto it = g.nodes.find(node);
        // An unknown node is reported as unreadable and count stays unwritten. Erasing a node from
        // the map is thus enough to cut a chain short.
        if (it == g.nodes.end()) return MDB_BAD_DATA;
        *count = 0;
        for (const MDB_link_type& l : it->second) {
            // The room is checked before the write, so the caller's array is not overrun; a node
            // with more links than fit fails instead of being cut off silently.
            if (*count == room) return MDB_NOT_FOUND;
            links[(*count)++] = l;
        }
        return MDB_OK;
    }

    void Attach(MDB_route_ctx_type& ctx)
    {
        ctx.node_links = &Read;
        // The context keeps the address of this graph, so the graph must outlive the calls made
        // through the context and must not be moved after Attach.
        ctx.node_links_data = this;
    }
};

MDB_link_type RoadLink(std::uint32_t road, std::uint32_t target, bool forward, std::uint8_t heading,
                       std::uint32_t extra = 0)
{
    // The links made here are of class 4. The direction bit distinguishes the link onwards along
    // the road from the link back to the previous node, which share the same road number.
    MDB_link_type l = Link(4, heading, extra | (forward ? MDB_LINK_DIRECTION : 0));
    l.road = road;
    l.target = target;
    return l;
}

// Road 5 runs from node 1 through 2 and 3 to 4, northwards (heading 0); road 6 crosses at node 2
// and a one-way road 7 at node 3.
Graph_t StraightRoad()
{
    Graph_t g;
    // Node 1 needs no entry: a chain that leaves it begins reading at the target of its first
    // link, node 2.
    g.nodes[2] = {RoadLink(5, 1, false, 128), RoadLink(5, 3, true, 0), RoadLink(6, 20, true, 64)};
    g.nodes[3] = {RoadLink(5, 2, false, 128), RoadLink(5, 4, true, 0), RoadLink(7, 30, true, 192, 1)};
    g.nodes[4] = {RoadLink(5, 3, false, 128)};
    return g;
}

TEST(RouteCost, ChainCrossingCostAlongTheRoad)
{
    Ctx_t c;
    Graph_t g = StraightRoad();
    g.Attach(c.ctx);
    const MDB_link_type first = RoadLink(5, 2, true, 0);
    // Node 2: one crossing of class 4 arriving on class 4: 20, halved to 10. Node 3: one-way, 5.
    EXPECT_EQ(MDB_node_crossing_cost(&c.slot, &c.ctx, 1, &first, 3, false), 15u);
    EXPECT_EQ(g.reads, 3);  // stops at node 4, where the road ends
    EXPECT_EQ(g.levels_asked.front(), 1);  // side level 3 minus crossing level 2

    g.levels_asked.clear();
    EXPECT_EQ(MDB_node_crossing_cost(&c.slot, &c.ctx, 1, &first, 1, false), 15u);
    // A side level of 1 minus the crossing level 2 would be -1; the level passed to the reader is
    // raised to 0.
    EXPECT_EQ(g.levels_asked.front(), 0);  // not below 0

    Ctx_t off([](MDB_rte_cfg_type& cfg) { cfg.crossing_level = 0; });
    g.Attach(off.ctx);
    // A crossing level of 0 switches the chain costs off, even though the graph and the first link
    // are the same as before.
    EXPECT_EQ(MDB_node_crossing_cost(&off.slot, &off.ctx, 1, &first, 3, false), 0u);

    // A node that cannot be read ends the chain with what was summed.
    g.nodes.erase(3);
    g.Attach(c.ctx);
    // Node 2 still adds its 10. The function returns a bare cost, so the failed read shows in
    // nothing but the missing share of node 3.
    EXPECT_EQ(MDB_node_crossing_cost(&c.slot, &c.ctx, 1, &first, 3, false), 10u);
}

TEST(RouteCost, ChainCrossingCostEndsOnLoops)
{
    Ctx_t c;
    // A ring 1 -> 2 -> 3 -> 1: the chain stops when it comes back to its start.
    Graph_t ring;
    ring.nodes[2] = {RoadLink(5, 1, false, 128), RoadLink(5, 3, true, 0), RoadLink(6, 20, true, 64)};
    ring.nodes[3] = {RoadLink(5, 2, false, 128), RoadLink(5, 1, true, 0)};
    ring.Attach(c.ctx);
    const MDB_link_type first = RoadLink(5, 2, true, 0);
    // Node 3 leads on to node 1, the start, where the chain ends. Node 2 is charged once, and node
    // 1, which has no entry here, is not read.
    EXPECT_EQ(MDB_node_crossing_cost(&c.slot, &c.ctx, 1, &first, 0, false), 10u);
    EXPECT_EQ(ring.reads, 2);

    // A lasso 1 -> 2 -> 3 -> 4 -> 2 never comes back to node 1; the chain still ends.
    Graph_t lasso;
    // Node 2 joins the tail and the loop: both 1 and 4 lie behind it, and its one forward link
    // leads to 3.
    lasso.nodes[2] = {RoadLink(5, 4, false, 128), RoadLink(5, 1, false, 128), RoadLink(5, 3, true, 0)};
    lasso.nodes[3] = {RoadLink(5, 2, false, 128), RoadLink(5, 4, true, 0)};
    lasso.nodes[4] = {RoadLink(5, 3, false, 128), RoadLink(5, 2, true, 0)};
    lasso.Attach(c.ctx);
    MDB_node_crossing_cost(&c.slot, &c.ctx, 1, &first, 0, false);
    // More than three reads in a graph of three nodes mean that a node was entered again. A return
    // to a node other than the start is therefore not noticed, and a limit on the steps has to end
    // the chain. The test bounds the reads and leaves the cost open.
    EXPECT_GT(lasso.reads, 3);
    EXPECT_LE(lasso.reads, 1024);
}

// The result is signed: -1 means closed, and zero or more is a penalty, in seconds in the time
// mode and in metres in the distance mode. The three values of a row's restriction are its kind,
// its subkind and a flag for passable or open.
TEST(RouteCost, RestrictionPenalty)
{
    // The configuration holds just a pointer to the date, so the dates must outlive the contexts.
    // Being static also lets the lambdas below use them without a capture.
    static const MDB_date_type june{6, 15, 2024};
    static const MDB_date_type october{10, 1, 2024};
    struct Row {
        const char* label;
        std::function<void(MDB_rte_cfg_type&)> change;
        MDB_restr_type r;
        std::int32_t penalty;
    };
    // The value is captured by copy because the returned lambda outlives the parameter.
    auto toll = [](int f) { return [f](MDB_rte_cfg_type& c) { c.toll_factor = static_cast<std::uint8_t>(f); }; };
    auto vehicle = [](int v) { return [v](MDB_rte_cfg_type& c) { c.vehicle_type = static_cast<std::uint8_t>(v); }; };
    // A toll factor above 1 closes toll lanes, except for vehicle 4 or where kind5_penalty gives a
    // price instead. Subkind 1 of kind 6 is seasonal: free in June, closed in October and also
    // without a date. The distance mode multiplies by 25 m/s, so 600 s become 15000 m. In the last
    // row subkind 2 costs four times the configured value, as in 2400 from 600; 0x40000000 x 4 is
    // 2^32, so the result is held at the largest signed value.
    const Row rows[] = {
        {"kind 0, toll factor 1", nullptr, {0, 0, 0}, 0},
        {"kind 0, toll factor 2", toll(2), {0, 0, 0}, 80},
        {"kind 0, tolls closed", toll(255), {0, 0, 0}, -1},
        {"kind 1, subkind 0", nullptr, {1, 0, 0}, 0},
        {"kind 1, subkind 3", nullptr, {1, 3, 0}, 900},
        {"kind 2, subkind 1", nullptr, {2, 1, 0}, 600},
        {"kind 2, subkind 2", nullptr, {2, 2, 0}, 2400},
        {"kind 2, subkind 2, vehicle 9", vehicle(9), {2, 2, 0}, 0},
        {"kind 3, not passable", nullptr, {3, 0, 0}, -1},
        {"kind 3, passable", nullptr, {3, 0, 1}, 30},
        {"kind 4 toll lane, factor 1", nullptr, {4, 10, 0}, 0},
        {"kind 4 toll lane, factor 2", toll(2), {4, 10, 0}, -1},
        {"kind 4 toll lane, vehicle 4",
         [](MDB_rte_cfg_type& c) {
             c.toll_factor = 2;
             c.vehicle_type = 4;
         },
         {4, 10, 0}, 0},
        {"kind 4 toll lane, relaxed",
         [](MDB_rte_cfg_type& c) {
             c.toll_factor = 2;
             c.kind5_penalty = 120;
         },
         {4, 10, 0}, 120},
        {"kind 4 carpool", nullptr, {4, 3, 0}, 0},
        {"kind 4 carpool avoided", [](MDB_rte_cfg_type& c) { c.avoid_carpool = 1; }, {4, 3, 0}, -1},
        {"kind 4 carpool avoided, vehicle 3",
         [](MDB_rte_cfg_type& c) {
             c.avoid_carpool = 1;
             c.vehicle_type = 3;
         },
         {4, 3, 0}, 0},
        {"kind 5, open", nullptr, {5, 0, 1}, 600},
        {"kind 5, closed", nullptr, {5, 0, 0}, -1},
        {"kind 6, open", nullptr, {6, 1, 1}, 600},
        {"kind 6, seasonal in June", [](MDB_rte_cfg_type& c) { c.departure_date = &june; }, {6, 1, 0}, 0},
        {"kind 6, seasonal in October", [](MDB_rte_cfg_type& c) { c.departure_date = &october; }, {6, 1, 0}, -1},
        {"kind 6, seasonal without date", nullptr, {6, 1, 0}, -1},
        {"kind 6, not seasonal in June", [](MDB_rte_cfg_type& c) { c.departure_date = &june; }, {6, 0, 0}, -1},
        {"kind 6, access relaxed", [](MDB_rte_cfg_type& c) { c.restricted_access_penalty = 600; }, {6, 0, 0}, 600},
        {"kind 7", nullptr, {7, 0, 0}, 0},
        // Distance mode: seconds times the estimate speed; closed stays closed.
        {"distance mode, 600 s", [](MDB_rte_cfg_type& c) { c.fastest = 0; }, {5, 0, 1}, 15000},
        {"distance mode, closed", [](MDB_rte_cfg_type& c) { c.fastest = 0; }, {5, 0, 0}, -1},
        {"distance mode, 30 s", [](MDB_rte_cfg_type& c) { c.fastest = 0; }, {3, 0, 1}, 750},
        {"a huge penalty does not wrap into closed",
         [](MDB_rte_cfg_type& c) { c.kind2_penalty = 0x40000000u; }, {2, 2, 0}, 0x7FFFFFFF},
    };
    for (const Row& row : rows) {
        Ctx_t c(row.change);
        EXPECT_EQ(MDB_restriction_penalty(&row.r, &c.ctx), row.penalty) << row.label;
    }
}

// The link taken in the link-cost cases: class 3, 1000 m, speed code 7 (64 s), road 10.
struct Take_t {
    Ctx_t c;
    MDB_link_type link = RoadLink(10, 99, true, 0);
    std::vector<MDB_link_type> node_links;
    MDB_link_cost_in_type in;
    MDB_link_cost_out_type out;

    // The soft costs unbounded unless bounded says otherwise: the rows give their formulas.
    explicit Take_t(const std::function<void(MDB_rte_cfg_type&)>& change = nullptr, bool bounded = false)
        : c([&change, bounded](MDB_rte_cfg_type& cfg) {
              // A shift of 0 takes the limit off the soft costs. It is set before the row's change
              // runs, so a row can still choose a shift of its own.
              if (!bounded) cfg.soft_cost_shift = 0;
              if (change) change(cfg);
          })
    {
        // The old class has to be cleared first: RoadLink puts in 4, and OR-ing 3 onto that would
        // give class 7.
        link.flags = (link.flags & ~ClassFlags(7)) | ClassFlags(3);
        link.length = 1000;
        // Speed code 7 selects the class's own time factor, 65 for class 3, so 1000 m take 1000 x
        // 65 / 1024 = 63 s plus 1.
        link.class_byte = 7;
        in.slot = &c.slot;
        // Road and class match those of the link, so the plain case carries neither a road change
        // nor a class drop, and a row that wants one alters the arrival.
        in.arriving_road = 10;
        in.arriving_class = 3;
    }
    int Run()
    {
        // The pointers are taken at each run because a row may have replaced the node links after
        // construction, which can move the vector's storage.
        in.link = &link;
        in.node_links = node_links.data();
        in.node_link_count = static_cast<int>(node_links.size());
        return MDB_link_cost(&c.ctx, &in, &out);
    }
};

// The totals start from the plain 64 s. MDB_NOT_FOUND means that the link must not be taken at
// all: closed links and U-turns that are not allowed end this way and not with a very high cost.
TEST(RouteCost, LinkCost)
{
    struct Row {
        const char* label;
        std::function<void(MDB_rte_cfg_type&)> change;
        std::function<void(Take_t&)> setup;
        int status;
        std::uint32_t total;
    };
    auto set = [](auto f) { return std::function<void(MDB_rte_cfg_type&)>(f); };
    // The bridge map costs 64 x 10 / 8 = 80, but just where there are two maps. A turn against the
    // direction mark adds the turn cost another 15 times, or 3 times with U-turns allowed. The
    // class drop from 6 to 3 adds 12 x 4 = 48, while a drop from 4 to 3 adds nothing. Vehicle 6
    // pays half as much again, 96. Relaxed access adds its 600 s to links that would otherwise be
    // closed, giving 664.
    const Row rows[] = {
        {"plain", nullptr, nullptr, MDB_OK, 64},
        {"another road", nullptr, [](Take_t& t) { t.in.arriving_road = 11; }, MDB_OK, 66},
        {"access excluded, closed", nullptr, [](Take_t& t) { t.link.flags |= AccessFlags(1); }, MDB_NOT_FOUND, 0},
        {"access excluded, relaxed", set([](MDB_rte_cfg_type& c) { c.restricted_access_penalty = 600; }),
         [](Take_t& t) { t.link.flags |= AccessFlags(1); }, MDB_OK, 664},
        {"access of another vehicle", nullptr, [](Take_t& t) { t.link.flags |= AccessFlags(2); }, MDB_OK, 64},
        // Not excluded; the mask's vehicle-7 bit still doubles the base for vehicle 0.
        {"carpool-only mask", nullptr, [](Take_t& t) { t.link.flags |= AccessFlags(0x1F5); }, MDB_OK, 128},
        {"carpool-only mask with bit 1", nullptr, [](Take_t& t) { t.link.flags |= AccessFlags(0x1F7); }, MDB_OK, 128},
        {"carpool-only mask, access relaxed", set([](MDB_rte_cfg_type& c) { c.restricted_access_penalty = 600; }),
         [](Take_t& t) { t.link.flags |= AccessFlags(0x1F5); }, MDB_OK, 128},
        {"carpool-only mask, carpools avoided", set([](MDB_rte_cfg_type& c) { c.avoid_carpool = 1; }),
         [](Take_t& t) { t.link.flags |= AccessFlags(0x1F5); }, MDB_NOT_FOUND, 0},
        {"tolls closed", set([](MDB_rte_cfg_type& c) { c.toll_factor = 255; }),
         [](Take_t& t) { t.link.flags |= MDB_LINK_TOLL; }, MDB_NOT_FOUND, 0},
        {"toll factor 2", set([](MDB_rte_cfg_type& c) { c.toll_factor = 2; }),
         [](Take_t& t) { t.link.flags |= MDB_LINK_TOLL; }, MDB_OK, 128},
        {"flagged road closed", set([](MDB_rte_cfg_type& c) { c.avoid_flagged_roads = 1; }),
         [](Take_t& t) { t.link.class_byte |= MDB_CLASS_FLAGGED; }, MDB_NOT_FOUND, 0},
        {"flagged road allowed", nullptr, [](Take_t& t) { t.link.class_byte |= MDB_CLASS_FLAGGED; }, MDB_OK, 64},
        {"bridge map with two maps", nullptr,
         [](Take_t& t) {
             t.in.slot = &t.c.bridge;
             t.c.ctx.map_count = 2;
         },
         MDB_OK, 80},
        {"bridge map alone", nullptr, [](Take_t& t) { t.in.slot = &t.c.bridge; }, MDB_OK, 64},
        // Turn 100 on classes 3/3: 8 x 3 x 3 = 72, 3/4 of it 54.
        {"turn", nullptr, [](Take_t& t) { t.link.heading = 100; }, MDB_OK, 118},
        {"turn against the direction mark", nullptr,
         [](Take_t& t) {
             t.link.heading = 100;
             t.in.direction_mark = true;
         },
         MDB_OK, 64 + 54 + 15 * 54},
        {"turn against the direction mark, U-turns allowed", set([](MDB_rte_cfg_type& c) { c.allow_u_turns = 1; }),
         [](Take_t& t) {
             t.link.heading = 100;
             t.in.direction_mark = true;
         },
         MDB_OK, 64 + 54 + 3 * 54},
        {"U-turn dropped", nullptr, [](Take_t& t) { t.link.heading = 128; }, MDB_NOT_FOUND, 0},
        {"U-turn allowed at the node", nullptr,
         [](Take_t& t) {
             t.link.heading = 128;
             t.in.u_turn_allowed_here = true;
         },
         MDB_OK, 64 + 135},
        {"U-turns allowed", set([](MDB_rte_cfg_type& c) { c.allow_u_turns = 1; }),
         [](Take_t& t) { t.link.heading = 128; }, MDB_OK, 64 + 135},
        {"no turn factor, no turn", set([](MDB_rte_cfg_type& c) { c.turn_factor = 0; }),
         [](Take_t& t) { t.link.heading = 128; }, MDB_OK, 64},
        // Crossing road of class 4 through the node: 13.
        {"crossing", nullptr, [](Take_t& t) { t.node_links = {Link(4, 64)}; }, MDB_OK, 77},
        {"crossing without unit", set([](MDB_rte_cfg_type& c) { c.crossing_unit = 0; }),
         [](Take_t& t) { t.node_links = {Link(4, 64)}; }, MDB_OK, 64},
        {"crossing on the bridge map", nullptr,
         [](Take_t& t) {
             t.node_links = {Link(4, 64)};
             t.in.slot = &t.c.bridge;
         },
         MDB_OK, 64},
        // Class drop in time mode: 12 x the time of 50 m on class 3 (4 s).
        {"class drop, major roads avoided", set([](MDB_rte_cfg_type& c) { c.avoid_major_roads = 1; }),
         [](Take_t& t) { t.in.arriving_class = 6; }, MDB_OK, 112},
        {"class drop, vehicle 4",
         set([](MDB_rte_cfg_type& c) {
             c.avoid_major_roads = 1;
             c.vehicle_type = 4;
         }),
         [](Take_t& t) { t.in.arriving_class = 6; }, MDB_OK, 64},
        {"class drop of one class", set([](MDB_rte_cfg_type& c) { c.avoid_major_roads = 1; }),
         [](Take_t& t) { t.in.arriving_class = 4; }, MDB_OK, 64},
        {"class drop in time mode without avoidance", nullptr, [](Take_t& t) { t.in.arriving_class = 6; }, MDB_OK, 64},
        {"vehicle 6", set([](MDB_rte_cfg_type& c) { c.vehicle_type = 6; }), nullptr, MDB_OK, 96},
    };
    for (const Row& r : rows) {
        Take_t t(r.change);
        if (r.setup) r.setup(t);
        ASSERT_EQ(t.Run(), r.status) << r.label;
        // A dropped link has no total to compare; the 0 in those rows just fills the field.
        if (r.status == MDB_OK) {
            EXPECT_EQ(t.out.total(), r.total) << r.label;
        }
    }
}

// The base cost is the length, and costs given in seconds become metres through the class speed,
// 16 m/s for class 3. The configured speed is weighed against the class default of 156: 1000 x 156
// / 312 = 500 for a faster class and 1000 x 156 / 78 = 2000 for a slower one.
TEST(RouteCost, LinkCostInDistanceMode)
{
    struct Row {
        const char* label;
        std::function<void(MDB_rte_cfg_type&)> change;
        std::function<void(Take_t&)> setup;
        std::uint32_t total;
    };
    // Unlike in the time mode, a class drop costs its 50 m here without major roads being avoided.
    // The surcharge of 199 m on class 1 depends on distance_class_costs, and the row that clears
    // the switch gets the bare length.
    const Row rows[] = {
        {"the length itself", nullptr, nullptr, 1000},
        {"road change times the class speed", nullptr, [](Take_t& t) { t.in.arriving_road = 11; }, 1000 + 2 * 16},
        {"access penalty times the class speed",
         [](MDB_rte_cfg_type& c) { c.restricted_access_penalty = 600; },
         [](Take_t& t) { t.link.flags |= AccessFlags(1); }, 1000 + 600 * 16},
        {"class drop length", nullptr, [](Take_t& t) { t.in.arriving_class = 5; }, 1050},
        {"class 1 surcharge", nullptr,
         [](Take_t& t) {
             t.link.flags = (t.link.flags & ~ClassFlags(7)) | ClassFlags(1);
             t.in.arriving_class = 1;
         },
         1000 + 199},
        {"surcharges off", [](MDB_rte_cfg_type& c) { c.distance_class_costs = 0; },
         [](Take_t& t) {
             t.link.flags = (t.link.flags & ~ClassFlags(7)) | ClassFlags(1);
             t.in.arriving_class = 1;
         },
         1000},
        // Turn 100 on classes 3/3: 8 x 3 x 3 x 16 = 1152, a quarter 288 from level 0; from level 2 the
        // whole 1152, added once more on the way down to level 0.
        {"turn", nullptr, [](Take_t& t) { t.link.heading = 100; }, 1000 + 288},
        {"turn down to level 0", nullptr,
         [](Take_t& t) {
             t.link.heading = 100;
             t.in.arriving_level = 2;
         },
         1000 + 2 * 1152},
        {"no crossing costs in distance mode", nullptr, [](Take_t& t) { t.node_links = {Link(4, 64)}; }, 1000},
        {"class faster than its default", [](MDB_rte_cfg_type& c) { c.search_speed[3] = 312; }, nullptr, 500},
        {"class slower than its default", [](MDB_rte_cfg_type& c) { c.search_speed[3] = 78; }, nullptr, 2000},
    };
    for (const Row& r : rows) {
        // The mode is set before the row's own change, and that change may be empty, so it is
        // tested before the call.
        Take_t t([&r](MDB_rte_cfg_type& c) {
            c.fastest = 0;
            if (r.change) r.change(c);
        });
        if (r.setup) r.setup(t);
        ASSERT_EQ(t.Run(), MDB_OK) << r.label;
        EXPECT_EQ(t.out.total(), r.total) << r.label;
    }
}

// The soft costs within their share of the base cost (the default, 1/64 in the time mode, 1/512
// in the distance mode): a turn, a road change, a class drop and the class surcharges of a
// 1,000 m link in the distance mode add at most 1 m together, in the time mode (64 s) at most
// 1 s; an access penalty and a class faster than its default are no soft costs and stay as
// they were.
TEST(RouteCost, SoftCostsBounded)
{
    struct Row {
        const char* label;
        bool fastest;
        std::function<void(MDB_rte_cfg_type&)> change;
        std::function<void(Take_t&)> setup;
        std::uint32_t total;
    };
    // The limit is the base cost divided by 512 or 64 and cut: 1000 / 512 and 64 / 64 both give 1,
    // so a turn of 288 m and one of 2304 m add the same single metre. On 20,000 m the limit is 39
    // m, and the road change of 32 m passes unchanged. The limit holds for the sum of the soft
    // costs, so a road change and a class drop share one metre.
    const Row rows[] = {
        {"a turn, distance", false, nullptr, [](Take_t& t) { t.link.heading = 100; }, 1000 + 1},
        {"a turn down to level 0, distance", false, nullptr,
         [](Take_t& t) {
             t.link.heading = 100;
             t.in.arriving_level = 2;
         },
         1000 + 1},
        {"a road change and a class drop, distance", false, nullptr,
         [](Take_t& t) {
             t.in.arriving_road = 11;
             t.in.arriving_class = 5;
         },
         1000 + 1},
        {"a class 1 surcharge", false, nullptr,
         [](Take_t& t) {
             t.link.flags = (t.link.flags & ~ClassFlags(7)) | ClassFlags(1);
             t.in.arriving_class = 1;
         },
         1000 + 1},
        {"a road change on a 20,000 m link, within its bound", false, nullptr,
         [](Take_t& t) {
             t.link.length = 20000;
             t.in.arriving_road = 11;
         },
         20000 + 32},
        {"an access penalty", false, [](MDB_rte_cfg_type& c) { c.restricted_access_penalty = 600; },
         [](Take_t& t) { t.link.flags |= AccessFlags(1); }, 1000 + 600 * 16},
        {"a class faster than its default", false, [](MDB_rte_cfg_type& c) { c.search_speed[3] = 312; }, nullptr, 500},
        {"a turn, time", true, nullptr, [](Take_t& t) { t.link.heading = 100; }, 64 + 1},
        {"a crossing, time", true, nullptr, [](Take_t& t) { t.node_links = {Link(4, 64)}; }, 64 + 1},
        {"unbounded with a shift of 0", true, [](MDB_rte_cfg_type& c) { c.soft_cost_shift = 0; },
         [](Take_t& t) { t.node_links = {Link(4, 64)}; }, 77},
    };
    for (const Row& r : rows) {
        // The second argument of Take_t, true, keeps the default soft_cost_shift; otherwise the
        // fixture would set it to 0 and nothing would be limited.
        Take_t t(
            [&r](MDB_rte_cfg_type& c) {
                c.fastest = r.fastest ? 1 : 0;
                if (r.change) r.change(c);
            },
            true);
        if (r.setup) r.setup(t);
        ASSERT_EQ(t.Run(), MDB_OK) << r.label;
        EXPECT_EQ(t.out.total(), r.total) << r.label;
    }
}

// The chain is charged if the configuration switches it on and the link carries the continuation
// flag. The list of node links stays empty, so the crossing part of the result holds the chain's
// share alone.
TEST(RouteCost, ChainCrossingCostOnContinuationLinks)
{
    Take_t t([](MDB_rte_cfg_type& c) { c.chain_crossing_costs = 1; });
    Graph_t g = StraightRoad();
    g.Attach(t.c.ctx);
    // This has to be the node the link leaves, since the chain uses it to recognise a return to
    // its start.
    t.in.node = 1;
    t.link = RoadLink(5, 2, true, 0);
    // With class 3 the link ranks below the class 4 roads that cross it, so both crossings include
    // the 5 for a higher class, which the same graph does not give for a first link of class 4.
    t.link.flags = (t.link.flags & ~ClassFlags(7)) | ClassFlags(3);
    t.link.length = 1000;
    t.link.class_byte = 7;
    t.in.arriving_road = 5;
    ASSERT_EQ(t.Run(), MDB_OK);
    // The crossing is 0 here although the switch is on and the graph is attached, which shows that
    // the flag set next makes the difference.
    EXPECT_EQ(t.out.crossing, 0u);  // not a continuation link
    t.link.flags |= MDB_LINK_CONTINUES;
    ASSERT_EQ(t.Run(), MDB_OK);
    // Road class 3 now: node 2 gives 20 + 5 = 25, halved 13; node 3 halved twice, 7.
    EXPECT_EQ(t.out.crossing, 20u);
    // The full 20 s appear because this fixture leaves the soft costs unlimited; the default limit
    // would allow 64 / 64 = 1 s.
    EXPECT_EQ(t.out.total(), 64u + 20u);
}

}  // namespace
