// MDB_RouteTimeTest.cpp - timed restrictions: the condition list against the calendar, the
// date arithmetic against the C library's, and a timed turn ban that the search obeys only at
// the times it holds (route costs against Boost's Dijkstra with and without the ban).

#include "mapengine/network/MDB_RouteTime.h"

#include "MDB_RouteMaps.h"
#include "support/SUP_RouteReference.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>

namespace {

using routetest::PlainDistanceCfg;
using routetest::RouteMaps_t;
using routetest::RouteRun_t;
using support::RnRoad_t;
using support::RnTimeCond_t;
using support::RoadNetwork_t;

// Builds a condition field by field. By default it covers the whole day, minutes 0 to 1439, counts
// from the front and isn't negated, so a row spells out only what it tests. Rows that name a
// single value pass 0 as until: (6, 5, 0) is Thursday alone, not a range from 5 down to 0.
MDB_time_cond_type TimeCond(std::uint8_t kind, std::uint32_t from, std::uint32_t until, std::uint16_t start = 0,
                            std::uint16_t end = 1439, bool negated = false, bool fromEnd = false)
{
    MDB_time_cond_type c;
    c.kind = kind;
    c.from = from;
    c.until = until;
    c.start = start;
    c.end = end;
    c.negated = negated;
    c.from_end = fromEnd;
    return c;
}

// Rows with a range whose first value is the greater one check wrapping: weekdays 7 to 1 take in
// Sunday 20 December, months 11 to 3 take in December, and minutes 1320 to 300 (22:00 to 5:00)
// take in minute 30 but not 720.
TEST(RouteTime, ConditionsAgainstTheCalendar)
{
    // 17 December 2026 is a Thursday (5), in the third week of its month, the 351st day of the
    // year; 31 December 2026 is a Thursday too, in the last week.
    const MDB_date_type thu{12, 17, 2026}, newYearsEve{12, 31, 2026}, leapDay{2, 29, 2028};
    // Year and month share one number, the year in the low 16 bits and the month above it, so
    // 2026u | 11u << 16 is November 2026. Day 351 is 365 less the 14 days left after 17 December,
    // and day 60 is 31 + 29.
    const struct {
        const char* label;
        MDB_time_cond_type cond;
        MDB_date_type date;
        // Minutes since midnight, or -1 when no time is given; then a condition on the date is
        // still decided, and a window of hours counts as met.
        int minute;
        bool holds;
    } rows[] = {
        {"weekdays Monday to Friday", TimeCond(6, 2, 6), thu, -1, true},
        {"weekend only", TimeCond(6, 7, 1), thu, -1, false},
        {"weekend wrapping Saturday to Sunday", TimeCond(6, 7, 1), {12, 20, 2026}, -1, true},
        {"Thursday alone", TimeCond(6, 5, 0), thu, -1, true},
        {"not on Thursdays", TimeCond(6, 5, 0, 0, 1439, true), thu, -1, false},
        {"in the morning window", TimeCond(0, 0, 0, 420, 540), thu, 480, true},
        {"after the morning window", TimeCond(0, 0, 0, 420, 540), thu, 541, false},
        {"the window's own ends count", TimeCond(0, 0, 0, 420, 540), thu, 540, true},
        {"a night window across midnight", TimeCond(0, 0, 0, 1320, 300), thu, 30, true},
        {"a night window at noon", TimeCond(0, 0, 0, 1320, 300), thu, 720, false},
        {"the window is not consulted without a time", TimeCond(0, 0, 0, 420, 540), thu, -1, true},
        {"winter months November to March", TimeCond(3, 11, 3), thu, -1, true},
        {"summer months", TimeCond(3, 5, 9), thu, -1, false},
        {"the 17th of the month", TimeCond(4, 17, 0), thu, -1, true},
        {"the last day of the month, counted from its end", TimeCond(4, 1, 0, 0, 1439, false, true), newYearsEve, -1, true},
        {"the last day of the month on the 17th", TimeCond(4, 1, 0, 0, 1439, false, true), thu, -1, false},
        {"the third week of the month", TimeCond(7, 3, 0), thu, -1, true},
        {"the last week of the month", TimeCond(7, 1, 0, 0, 1439, false, true), newYearsEve, -1, true},
        {"the third Thursday of the month", TimeCond(8, 3, 0), thu, -1, true},
        {"the last Thursday of the month", TimeCond(8, 1, 0, 0, 1439, false, true), newYearsEve, -1, true},
        {"day of the year 351", TimeCond(2, 351, 0), thu, -1, true},
        {"the leap day is day 60", TimeCond(2, 60, 0), leapDay, -1, true},
        {"the year 2026", TimeCond(9, 2026, 0), thu, -1, true},
        {"from November 2026 to February 2027", TimeCond(1, 2026u | 11u << 16, 2027u | 2u << 16), thu, -1, true},
        {"from January to February 2027", TimeCond(1, 2027u | 1u << 16, 2027u | 2u << 16), thu, -1, false},
        {"the fourth quarter", TimeCond(10, 4, 0), thu, -1, true},
        {"from sunrise to sunset at noon", TimeCond(0, 0, 0, 1500, 1501), thu, 720, true},
        {"from sunset to sunrise at noon", TimeCond(0, 0, 0, 1501, 1500), thu, 720, false},
        {"an invalid date holds nothing", TimeCond(0, 0, 0), {2, 30, 2026}, -1, false},
    };
    for (const auto& row : rows) {
        // The trace puts the row's label into a failure, as the expectation itself shows only two
        // truth values.
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.holds, MDB_time_cond_holds(&row.cond, &row.date, row.minute));
    }
}

// Minutes added to a date and time, checked against timegm and gmtime.
TEST(RouteTime, MinutesCarryIntoDaysMonthsAndYears)
{
    // The fixed seed repeats the same cases on each run with the same standard library.
    std::mt19937 random(15);
    // Days stop at 28 so that any drawn month and year make a valid date.
    std::uniform_int_distribution<int> year(1971, 2099), month(1, 12), day(1, 28), hour(0, 23), minute(0, 59);
    // Up to three years of minutes, so a start late in 2099 can run past February 2100, which has
    // no leap day.
    std::uniform_int_distribution<std::uint32_t> add(0, 3 * 366 * 1440);
    // The date and time come in by value because MDB_date_add_minutes changes them in place; the C
    // library's answer is worked out first, from the values before the change.
    const auto check = [](MDB_date_type d, MDB_time_type t, std::uint32_t minutes) {
        std::tm tm{};
        tm.tm_year = d.year - 1900;
        tm.tm_mon = d.month - 1;
        tm.tm_mday = d.day;
        tm.tm_hour = t.hour;
        tm.tm_min = t.minute;
        // timegm and gmtime_r both work in UTC, so no daylight saving jump of the machine's time
        // zone can shift the expected minutes.
        const std::time_t then = timegm(&tm) + static_cast<std::time_t>(minutes) * 60;
        std::tm want{};
        gmtime_r(&then, &want);
        MDB_date_add_minutes(&d, &t, minutes);
        EXPECT_EQ(want.tm_year + 1900, d.year);
        EXPECT_EQ(want.tm_mon + 1, d.month);
        EXPECT_EQ(want.tm_mday, d.day);
        EXPECT_EQ(want.tm_hour, t.hour);
        EXPECT_EQ(want.tm_min, t.minute);
    };
    // 23:50 and 15 minutes give 0:05 on 1 January 2027, so minute, hour, day, month and year all
    // carry at once.
    check({12, 31, 2026}, {23, 50}, 15);     // into the new year
    check({2, 28, 2028}, {23, 0}, 60);       // onto the leap day
    check({2, 28, 2100}, {23, 0}, 60);       // 2100 has none
    for (int i = 0; i < 200; ++i) {
        MDB_date_type d{static_cast<std::uint8_t>(month(random)), static_cast<std::uint8_t>(day(random)),
                        static_cast<std::uint16_t>(year(random))};
        MDB_time_type t{static_cast<std::uint16_t>(hour(random)), static_cast<std::uint8_t>(minute(random))};
        check(d, t, add(random));
    }
}

// 3 x 3 junctions, both ways; the middle row (road 1: junctions 3, 4, 5) and the middle
// column (road 4: 1, 4, 7) are the short ways through the grid.
RoadNetwork_t TimeGrid()
{
    RoadNetwork_t net;
    const std::int32_t lat0 = 2300000, lon0 = 400000, step = 40;
    for (std::int32_t r = 0; r < 3; ++r)
        for (std::int32_t c = 0; c < 3; ++c) net.junctions.push_back({lat0 + r * step, lon0 + c * step});
    for (std::uint32_t k = 0; k < 6; ++k) {
        RnRoad_t road;
        // Roads 0 to 2 are rows and 3 to 5 columns: road 1 gets 3, 4, 5 and road 4 gets 1, 4, 7.
        for (std::uint32_t i = 0; i < 3; ++i) road.junctions.push_back(k < 3 ? k * 3 + i : i * 3 + (k - 3));
        // Three junctions make two stretches, hence two lengths. From 3 to 5 the middle row adds
        // up to 200; without going straight on at 4, the shortest way is 3, 4, 1, back to 4, then
        // 5, which adds up to 400.
        road.lengths = {k == 1 || k == 4 ? 100u : 200u, k == 1 || k == 4 ? 100u : 200u};
        net.roads.push_back(road);
    }
    return net;
}

TEST(RouteTime, ATimedBanHoldsOnlyAtItsTimes)
{
    // No straight on along the middle row at junction 4 on working days from 7:00 to 9:00.
    RoadNetwork_t net = TimeGrid();
    // Road 1, junction 4, road 1 again: the ban names roads and not a direction, so it is expected
    // to hold from 3 to 5 and from 5 to 3.
    net.bans.push_back({1, 4, 1});
    net.banTimes.push_back({RnTimeCond_t{6, 2, 6, 420, 540, false, false}});
    // The copy has the same roads and loses the ban together with its times, so the two networks
    // can differ in cost only through the ban.
    RoadNetwork_t open = net;
    open.bans.clear();
    open.banTimes.clear();
    const MDB_date_type wednesday{12, 16, 2026}, saturday{12, 19, 2026};
    const MDB_time_type eight{8, 0}, noon{12, 0}, early{6, 50}, late{9, 20};
    // A null date or time means that none is given. Without a date the ban stays in force, and
    // with a date alone the weekday decides. 6:50 counts as banned because half an hour later,
    // 7:20, lies inside the window; from 9:20 the same step leads to 9:50, outside it.
    const struct {
        const char* label;
        bool evaluate;
        const MDB_date_type* date;
        const MDB_time_type* time;
        bool banned;
    } rows[] = {
        {"conditions not evaluated", false, &wednesday, &eight, true},
        {"no departure date", true, nullptr, &eight, true},
        {"a working day at eight", true, &wednesday, &eight, true},
        {"a working day at noon", true, &wednesday, &noon, false},
        {"a Saturday at eight", true, &saturday, &eight, false},
        {"a working day, the date alone", true, &wednesday, nullptr, true},
        {"a Saturday, the date alone", true, &saturday, nullptr, false},
        {"ten minutes before: half an hour later it holds", true, &wednesday, &early, true},
        {"twenty minutes after", true, &wednesday, &late, false},
    };
    for (const bool classic : {false, true})
        for (const bool compact : {false, true}) {
            // Three layouts remain: full, compact and classic.
            if (classic && compact) continue;
            SCOPED_TRACE(classic ? "classic node groups" : compact ? "compact form" : "full form");
            support::RefOptions_t options;
            // The reference weighs each length as RnClassicMetres gives it, so that the exact
            // comparison of costs below holds for the classic layout too.
            if (classic)
                options.cost = [](const RnRoad_t&, std::uint32_t metres) { return double(support::RnClassicMetres(metres)); };
            // The references know nothing of dates: each row picks the one with or without the
            // ban. The maps are always built from the network with the ban, so only the
            // configuration can lift it.
            const support::RouteReference_t withBan(net, options), withoutBan(open, options);
            RouteMaps_t maps(net, support::RnOptions_t{}, compact, classic);
            for (const auto& row : rows) {
                SCOPED_TRACE(row.label);
                MDB_rte_cfg_type cfg = PlainDistanceCfg();
                cfg.allow_u_turns = 1;  // as the reference, which turns back at a junction
                cfg.ignore_time_conditions = row.evaluate ? 0 : 1;
                cfg.departure_date = row.date;
                cfg.departure_time = row.time;
                const support::RouteReference_t& reference = row.banned ? withBan : withoutBan;
                bool straight = false;
                // 3 to 5 and back need the straight pass to reach 200. The other two pairs cost
                // 400 with or without the ban, since 3, 4, 7, 8 is as short as 3, 4, 5, 8; they
                // check that an equal way round is taken when the ban holds.
                for (const auto& [a, b] : {std::pair<std::uint32_t, std::uint32_t>{3, 5}, {5, 3}, {3, 8}, {0, 5}}) {
                    SCOPED_TRACE(testing::Message() << a << " -> " << b);
                    const support::RefRoute_t ref = reference.Route(a, b);
                    ASSERT_TRUE(ref.found);
                    const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                    ASSERT_EQ(MDB_OK, run.status);
                    EXPECT_EQ(static_cast<std::uint32_t>(ref.cost), run.cost);
                    maps.ExpectChainOfLinks(run);
                    // Gathers over all four routes. A detour through road 4 turns from 1 to 4 and
                    // later from 4 to 1, so it doesn't count as straight on.
                    for (const support::RnTurnBan_t& t : maps.Turns(run)) straight |= t.from == 1 && t.via == 4 && t.to == 1;
                }
                // Equal costs alone could hide a banned turn, so the turns are checked too: none
                // of the four routes may go straight on under the ban, and at least one must
                // without it.
                EXPECT_EQ(!row.banned, straight) << "straight on through junction 4";
            }
        }
}

} // namespace
