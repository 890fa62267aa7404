// The route configuration: its defaults, the value semantics of the record, the validity rules
// a calculation applies, the per-class values derived from it, and the calendar functions.

#include "mapengine/network/MDB_RouteCfg.h"
#include "mapengine/network/MDB_RouteCost.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

// Fields are moved off their defaults first, so the checks show that init overwrites a used record
// and does not merely leave a new one alone. Each avoided list has a separate count, and init has
// to reset the list and the count together.
TEST(RouteCfg, InitWritesTheDefaultsAndEmptiesTheVectors)
{
    MDB_rte_cfg_type cfg;
    cfg.fastest = 0;
    cfg.toll_factor = 255;
    cfg.search_speed[3] = 1;
    cfg.avoided_links.resize(3);
    cfg.avoided_link_count = 3;
    cfg.avoided_areas.push_back({1, 2, 3, 4});
    cfg.avoided_area_count = 1;
    MDB_rte_cfg_init(&cfg);

    EXPECT_EQ(cfg.fastest, 1);
    EXPECT_EQ(cfg.toll_factor, 1);
    EXPECT_EQ(cfg.unpaved_factor, 1);
    EXPECT_EQ(cfg.allow_u_turns, 0);
    EXPECT_EQ(cfg.distance_class_costs, 1);
    EXPECT_EQ(cfg.ignore_time_conditions, 1);
    EXPECT_EQ(cfg.kind2_penalty, 600u);
    EXPECT_EQ(cfg.kind3_penalty, 30u);
    EXPECT_EQ(cfg.kind56_open_penalty, 600u);
    EXPECT_EQ(cfg.kind5_penalty, -1);
    EXPECT_EQ(cfg.restricted_access_penalty, -1);
    EXPECT_EQ(cfg.avoided_area_penalty, -1);
    EXPECT_EQ(cfg.road_change_cost, 2u);
    EXPECT_EQ(cfg.departure_date, nullptr);
    EXPECT_EQ(cfg.start_heading, nullptr);
    // Speeds are in tenths of a metre per second, as the derived class_speed_ms values show: 58
    // becomes 6. Search and travel speeds start out equal, so by default switching from one to the
    // other changes no class value.
    const std::uint16_t speeds[8] = {22, 58, 111, 156, 201, 259, 299, 357};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(cfg.search_speed[c], speeds[c]) << c;
        EXPECT_EQ(cfg.travel_speed[c], speeds[c]) << c;
    }
    EXPECT_EQ(cfg.extra_steps, 384);
    EXPECT_EQ(cfg.level_table, 2);
    EXPECT_EQ(cfg.top_level, 4);
    EXPECT_EQ(cfg.estimate_speed, 25);
    EXPECT_EQ(cfg.expansion_limit, 1024);
    EXPECT_EQ(cfg.bridge_radius, 1000u);
    EXPECT_EQ(cfg.bridge_factor, 10);
    EXPECT_EQ(cfg.hash_bits, 6);
    EXPECT_EQ(cfg.id_bits, 24);
    EXPECT_EQ(cfg.max_maps, 48);
    EXPECT_EQ(cfg.open_map_entries, 16);
    EXPECT_EQ(cfg.class_drop_length, 50);
    EXPECT_EQ(cfg.area_option, 1);
    EXPECT_EQ(cfg.crossing_class, 2);
    EXPECT_EQ(cfg.crossing_unit, 5u);
    EXPECT_EQ(cfg.turn_factor, 3u);
    EXPECT_EQ(cfg.node_table_percent, 12);
    EXPECT_EQ(cfg.crossing_level, 2);
    EXPECT_TRUE(cfg.avoided_links.empty());
    EXPECT_TRUE(cfg.avoided_areas.empty());
    EXPECT_EQ(cfg.avoided_link_count, 0);
    EXPECT_EQ(cfg.avoided_area_count, 0);
}

// Only map_id and road_id are set on the stretch, so its step and node must still read as unknown
// in the owner after the copy has been written to.
TEST(RouteCfg, CopiesOwnTheirAvoidedLinksAndAreas)
{
    MDB_rte_cfg_type owner;
    MDB_avoid_link_type stretch;
    stretch.map_id = 7;
    stretch.road_id = 0x1234;
    owner.avoided_links.push_back(stretch);
    owner.avoided_link_count = 1;
    owner.avoided_areas.push_back({100, 200, 50, 20});
    owner.avoided_area_count = 1;

    MDB_rte_cfg_type copy = owner;
    // Rows of avoided_links are changed through writable(), which gives the copy its own table
    // before the write; avoided_areas is written by plain indexing.
    copy.avoided_links.writable(0).step_a = 3;  // the engine locating the stretch in its copy
    copy.avoided_areas[0].north = 999;
    EXPECT_EQ(owner.avoided_links[0].step_a, MDB_STEP_UNKNOWN);
    EXPECT_EQ(owner.avoided_links[0].node_a, 0xFFFFFFFFu);
    EXPECT_EQ(owner.avoided_areas[0].north, 100);
    EXPECT_EQ(copy.avoided_links[0].road_id, 0x1234u);
}

// Copies of a configuration read the same avoided links and index (a calculation per leg copies
// the configuration: with 50,000 links that copy cost more than a short route); each kind of
// change on a copy makes the copy's own table and leaves every other copy as it was.
TEST(RouteCfg, CopiesShareTheAvoidedLinksUntilOneChangesThem)
{
    MDB_rte_cfg_type owner;
    for (std::uint32_t i = 0; i < 4; ++i) {
        MDB_avoid_link_type stretch;
        stretch.map_id = 1;
        // Road ids fall as rows rise (10, 9, 8, 7) on a single map, so an index in ascending road
        // order must be the exact reverse of the row order: 3, 2, 1, 0.
        stretch.road_id = 10 - i;
        owner.avoided_links.push_back(stretch);
    }
    owner.avoided_link_count = 4;
    MDB_rte_cfg_index_avoided_links(&owner);
    const std::vector<std::uint32_t> index(owner.avoided_link_index.begin(), owner.avoided_link_index.end());
    EXPECT_EQ(index, (std::vector<std::uint32_t>{3, 2, 1, 0}));

    // One way of changing a copy, with the number of links the copy must hold afterwards. The
    // lambdas capture nothing, so a plain function pointer can hold them.
    struct Change_t {
        const char* what;
        void (*change)(MDB_rte_cfg_type&);
        std::size_t links;
    };
    const Change_t changes[] = {
        {"a row written", [](MDB_rte_cfg_type& c) { c.avoided_links.writable(1).penalty = 30; }, 4},
        {"a row added", [](MDB_rte_cfg_type& c) { c.avoided_links.push_back(MDB_avoid_link_type{}); }, 5},
        {"resized", [](MDB_rte_cfg_type& c) { c.avoided_links.resize(2); }, 2},
        {"a new table", [](MDB_rte_cfg_type& c) { c.avoided_links = {MDB_avoid_link_type{}}; }, 1},
        {"cleared", [](MDB_rte_cfg_type& c) { c.avoided_links.clear(); }, 0},
        {"reset to the defaults", [](MDB_rte_cfg_type& c) { MDB_rte_cfg_init(&c); }, 0},
    };
    for (const Change_t& c : changes) {
        SCOPED_TRACE(c.what);
        MDB_rte_cfg_type copy = owner;
        // Taken from the copy before the change, so three records share one table. This shows that
        // a change detaches the changed record alone, whichever record the others were copied
        // from.
        const MDB_rte_cfg_type second = copy;
        EXPECT_TRUE(copy.avoided_links.SharesRowsWith(owner.avoided_links));
        EXPECT_TRUE(second.avoided_link_index.SharesRowsWith(owner.avoided_link_index));
        // Reading rows through a configuration that is not const copies nothing.
        EXPECT_EQ(copy.avoided_links[3].road_id, 7u);
        EXPECT_EQ(copy.avoided_link_index[0], 3u);
        EXPECT_TRUE(copy.avoided_links.SharesRowsWith(owner.avoided_links));
        EXPECT_TRUE(copy.avoided_link_index.SharesRowsWith(owner.avoided_link_index));
        c.change(copy);
        EXPECT_EQ(copy.avoided_links.size(), c.links);
        EXPECT_FALSE(copy.avoided_links.SharesRowsWith(owner.avoided_links));
        // The cast gives both pointers the same type, which the braced list needs: &owner points
        // to a non-const record and &second to a const one.
        for (const MDB_rte_cfg_type* kept : {static_cast<const MDB_rte_cfg_type*>(&owner), &second}) {
            ASSERT_EQ(kept->avoided_links.size(), 4u);
            for (std::uint32_t i = 0; i < 4; ++i) {
                EXPECT_EQ(kept->avoided_links[i].road_id, 10 - i);
                // MDB_CLOSED is the penalty a new link starts with. A 30 here would mean that the
                // "a row written" change had reached the shared table.
                EXPECT_EQ(kept->avoided_links[i].penalty, MDB_CLOSED);
            }
            EXPECT_EQ(std::vector<std::uint32_t>(kept->avoided_link_index.begin(), kept->avoided_link_index.end()), index);
        }
    }
}

TEST(RouteCfg, TheSharedDefaultIsBuiltOnceAndEqualsInit)
{
    const MDB_rte_cfg_type& a = MDB_rte_cfg_default();
    // The same address on a second call shows that callers get one shared object and not a fresh
    // copy; a null configuration resolves to that object too.
    EXPECT_EQ(&a, &MDB_rte_cfg_default());
    EXPECT_EQ(&MDB_rte_cfg_or_default(nullptr), &a);
    // No init call is made here: constructing the record already gives it the default values,
    // which the tests that change a single field rely on.
    MDB_rte_cfg_type fresh;
    EXPECT_EQ(a.turn_factor, fresh.turn_factor);
    EXPECT_EQ(a.estimate_speed, fresh.estimate_speed);
    EXPECT_EQ(a.kind5_penalty, fresh.kind5_penalty);

    // Concurrent calculations set up their contexts from the shared default at the same time.
    std::vector<std::thread> workers;
    // Sized before the threads start and never resized, with one element per worker, so the writes
    // need no lock. A worker that stored nothing would leave a 0, which the check for 40 catches.
    std::vector<std::uint32_t> factors(4, 0);
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&factors, i] {
            MDB_route_ctx_type ctx;
            for (int n = 0; n < 200; ++n) MDB_route_cost_setup(&ctx, nullptr, 0x80000000u);
            factors[i] = ctx.estimate_factor;
        });
    }
    // Joining first makes the workers' results visible to this thread and ends their use of
    // factors before it is read.
    for (auto& w : workers) w.join();
    for (std::uint32_t f : factors) EXPECT_EQ(f, 40u);
    EXPECT_EQ(MDB_rte_cfg_default().fastest, 1);
}

// Most limits are tested by a pair of rows, the last accepted value and the first refused one,
// such as hash bits 8 and 9. When a limit moves, both rows of its pair have to move.
TEST(RouteCfg, ValidityRules)
{
    struct Row {
        const char* label;
        std::function<void(MDB_rte_cfg_type&)> change;
        int status;
    };
    const Row rows[] = {
        {"defaults", [](MDB_rte_cfg_type&) {}, MDB_OK},
        {"top level 5", [](MDB_rte_cfg_type& c) { c.top_level = 5; }, MDB_OK},
        {"top level 6", [](MDB_rte_cfg_type& c) { c.top_level = 6; }, MDB_BAD_DATA},
        {"hash bits 8", [](MDB_rte_cfg_type& c) { c.hash_bits = 8; }, MDB_OK},
        {"hash bits 9", [](MDB_rte_cfg_type& c) { c.hash_bits = 9; }, MDB_BAD_DATA},
        {"open map entries 1", [](MDB_rte_cfg_type& c) { c.open_map_entries = 1; }, MDB_OK},
        {"open map entries 0", [](MDB_rte_cfg_type& c) { c.open_map_entries = 0; }, MDB_BAD_DATA},
        {"estimate speed 0", [](MDB_rte_cfg_type& c) { c.estimate_speed = 0; }, MDB_BAD_DATA},
        {"level table 4", [](MDB_rte_cfg_type& c) { c.level_table = 4; }, MDB_OK},
        {"level table 5", [](MDB_rte_cfg_type& c) { c.level_table = 5; }, MDB_BAD_DATA},
        {"link count above the vector",
         [](MDB_rte_cfg_type& c) {
             c.avoided_links.resize(1);
             // A count says how many rows are in use, so it may not exceed the rows present: 2
             // with one row is refused, while 1 with two rows is accepted.
             c.avoided_link_count = 2;
         },
         MDB_BAD_DATA},
        {"area count above the vector", [](MDB_rte_cfg_type& c) { c.avoided_area_count = 1; }, MDB_BAD_DATA},
        {"counts below the vectors",
         [](MDB_rte_cfg_type& c) {
             c.avoided_links.resize(2);
             c.avoided_link_count = 1;
         },
         MDB_OK},
    };
    for (const Row& row : rows) {
        // A new record for each row keeps one row's change from affecting the next.
        MDB_rte_cfg_type cfg;
        row.change(cfg);
        EXPECT_EQ(MDB_rte_cfg_check(&cfg), row.status) << row.label;
        MDB_route_ctx_type ctx;
        // Setup must give the same status as the check alone, so a calculation cannot start from a
        // configuration that the check refuses.
        EXPECT_EQ(MDB_route_cost_setup(&ctx, &cfg, 0x80000000u), row.status) << row.label;
    }
    EXPECT_EQ(MDB_rte_cfg_check(nullptr), MDB_OK);
}

TEST(RouteCfg, PerClassValuesOfTheDefaults)
{
    MDB_route_ctx_type ctx;
    ASSERT_EQ(MDB_route_cost_setup(&ctx, nullptr, 0x80000000u), MDB_OK);
    // Derived from the default speeds by rounding to whole metres per second, (speed + 5) / 10:
    // 156 gives 16 and 201 gives 20.
    const std::uint16_t ms[8] = {2, 6, 11, 16, 20, 26, 30, 36};
    // 10240 / speed, rounded down: 10240 / 22 = 465 for class 0 and 10240 / 357 = 28 for class 7.
    // A slower class gets a larger factor.
    const std::uint16_t tf[8] = {465, 176, 92, 65, 50, 39, 34, 28};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(ctx.class_speed_ms[c], ms[c]) << c;
        EXPECT_EQ(ctx.class_time_factor[c], tf[c]) << c;
        EXPECT_EQ(ctx.class_length_ratio[c], 0) << c;
    }
    EXPECT_EQ(ctx.class_flags, 0);
    // The default estimate speed of 25 gives 10240 / 25 = 409, then 409 / 10 = 40, rounding down
    // at each division.
    EXPECT_EQ(ctx.estimate_factor, 40u);
}

TEST(RouteCfg, ConfiguredSpeedsAndTheirFallbacks)
{
    MDB_rte_cfg_type cfg;
    // Length ratios are worked out only when fastest is off; with the default of 1 they would all
    // stay 0 and the ratio checks below would have nothing to test.
    cfg.fastest = 0;
    cfg.search_speed[0] = 0;    // falls back to 22
    cfg.search_speed[2] = 222;  // twice the default: ratio 64
    cfg.search_speed[5] = 259;  // the default: ratio 128 is stored as 0
    cfg.search_speed[7] = 100;  // 357 x 128 / 100 = 456
    cfg.travel_speed[1] = 0;    // keeps the search values
    cfg.travel_speed[4] = 100;
    cfg.estimate_speed = 7;     // (10240 / 7) / 10 = 146
    MDB_route_ctx_type ctx;
    ASSERT_EQ(MDB_route_cost_setup(&ctx, &cfg, 0x80000000u), MDB_OK);
    EXPECT_EQ(ctx.class_speed_ms[0], 2);
    EXPECT_EQ(ctx.class_time_factor[0], 465);
    EXPECT_EQ(ctx.class_length_ratio[0], 0);
    EXPECT_EQ(ctx.class_speed_ms[2], 22);
    // 10240 / 222 = 46, half the default class factor of 92, as the speed has doubled.
    EXPECT_EQ(ctx.class_time_factor[2], 46);
    // The ratio is default speed x 128 / configured speed, here 111 x 128 / 222 = 64. Values below
    // 128 belong to classes faster than their default, values above it to slower ones.
    EXPECT_EQ(ctx.class_length_ratio[2], 64);
    EXPECT_EQ(ctx.class_length_ratio[5], 0);
    EXPECT_EQ(ctx.class_length_ratio[7], 456);
    EXPECT_EQ(ctx.class_flags, MDB_CLASS_RATIOS);
    EXPECT_EQ(ctx.estimate_factor, 146u);

    // Replaces the search values in the context with those of the travel speeds, so it must follow
    // a setup, and the search results have to be checked before it.
    MDB_route_cost_travel(&ctx);
    EXPECT_EQ(ctx.class_speed_ms[1], 6);       // travel speed 58, the default
    EXPECT_EQ(ctx.class_speed_ms[4], 10);      // (100 + 5) / 10
    EXPECT_EQ(ctx.class_time_factor[4], 102);  // 10240 / 100
    EXPECT_EQ(ctx.class_time_factor[2], 92);   // travel speed 111 replaces the search speed 222

    cfg.travel_speed[4] = 0;
    // The context still holds the travel factor 102 for class 4. Setup runs again to put back the
    // search value, 10240 / 201 = 50, which a travel speed of 0 must then leave in place.
    ASSERT_EQ(MDB_route_cost_setup(&ctx, &cfg, 0x80000000u), MDB_OK);
    MDB_route_cost_travel(&ctx);
    EXPECT_EQ(ctx.class_time_factor[4], 50);   // search value kept

    // In fastest mode no class is scaled.
    cfg.fastest = 1;
    ASSERT_EQ(MDB_route_cost_setup(&ctx, &cfg, 0x80000000u), MDB_OK);
    // Class 7 still has its search speed of 100, which gave 456 before, so the 0 comes from the
    // mode and not from the speed.
    EXPECT_EQ(ctx.class_length_ratio[7], 0);
    EXPECT_EQ(ctx.class_flags, 0);
}

TEST(RouteCfg, ZeroCosineIsTakenAsTheSmallestFraction)
{
    MDB_route_ctx_type ctx;
    // A cosine of 0 is accepted and not reported as an error; the context stores 1 in its place,
    // so the stored value is not zero.
    ASSERT_EQ(MDB_route_cost_setup(&ctx, nullptr, 0), MDB_OK);
    EXPECT_EQ(ctx.cosine, 1u);
}

// Expected values from Python's datetime (toordinal, isoweekday) and calendar.monthrange.
TEST(RouteCalendar, AgreesWithTheProlepticGregorianCalendar)
{
    struct Row {
        const char* label;
        // Fields are in the order month, day, year, so {2, 29, 2000} is 29 February 2000.
        MDB_date_type date;
        std::uint32_t number;
        // Days of the week run from 1 for Sunday to 7 for Saturday. Weeks start on Sunday and
        // partial weeks count: January 2000 begins on a Saturday, so its first week is one day
        // long and the month spans 6 weeks.
        int dow, doy, dim, diy, wom, woy, wim, wiy;
    };
    // The rows cover both century cases: day 60 is 29 February in 2000, a leap year, but 1 March
    // in 1900, which is not one.
    const Row rows[] = {
        {"1-01-01", {1, 1, 1}, 1u, 2, 1, 31, 365, 1, 1, 5, 53},
        {"2000-01-01", {1, 1, 2000}, 730120u, 7, 1, 31, 366, 1, 1, 6, 54},
        {"2000-02-29", {2, 29, 2000}, 730179u, 3, 60, 29, 366, 5, 10, 5, 54},
        {"1900-03-01", {3, 1, 1900}, 693655u, 5, 60, 31, 365, 1, 9, 5, 53},
        {"2024-12-31", {12, 31, 2024}, 739251u, 3, 366, 31, 366, 5, 53, 5, 53},
        {"2026-12-17", {12, 17, 2026}, 739967u, 5, 351, 31, 365, 3, 51, 5, 53},
        {"2023-06-30", {6, 30, 2023}, 738701u, 6, 181, 30, 365, 5, 26, 5, 53},
        {"2021-02-28", {2, 28, 2021}, 737849u, 1, 59, 28, 365, 5, 10, 5, 53},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(MDB_day_number(&r.date), r.number) << r.label;
        EXPECT_EQ(MDB_day_of_week(&r.date), r.dow) << r.label;
        EXPECT_EQ(MDB_day_of_year(&r.date), r.doy) << r.label;
        EXPECT_EQ(MDB_days_in_month(&r.date), r.dim) << r.label;
        EXPECT_EQ(MDB_days_in_year(&r.date), r.diy) << r.label;
        EXPECT_EQ(MDB_week_of_month(&r.date), r.wom) << r.label;
        EXPECT_EQ(MDB_week_of_year(&r.date), r.woy) << r.label;
        EXPECT_EQ(MDB_weeks_in_month(&r.date), r.wim) << r.label;
        EXPECT_EQ(MDB_weeks_in_year(&r.date), r.wiy) << r.label;
    }
}

TEST(RouteCalendar, LeapYearsAndOutOfRangeMonths)
{
    // A century year is a leap year only when it divides by 400, which separates 1900 from 2000.
    EXPECT_FALSE(MDB_is_leap_year(1900));
    EXPECT_TRUE(MDB_is_leap_year(2000));
    EXPECT_TRUE(MDB_is_leap_year(2024));
    EXPECT_FALSE(MDB_is_leap_year(2023));
    // A month outside 1 to 12 must not read outside the month tables.
    const MDB_date_type zero{0, 1, 2020};
    const MDB_date_type thirteen{13, 1, 2020};
    EXPECT_EQ(MDB_days_in_month(&zero), 31);
    EXPECT_EQ(MDB_days_in_month(&thirteen), 31);
    // Month 13 is counted as December: 335 days come before 1 December in the leap year 2020, and
    // day 1 makes 336.
    EXPECT_EQ(MDB_day_of_year(&thirteen), 336);
}

}  // namespace
