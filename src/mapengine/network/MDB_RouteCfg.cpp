// MDB_RouteCfg.cpp - route configuration defaults, validity and the calendar functions.

#include "mapengine/network/MDB_RouteCfg.h"

#include <algorithm>

// Holds the route settings' defaults, their validity check, the lookup index over avoided links,
// and the date arithmetic. A constructed configuration already carries the defaults. The index
// stores positions within avoided_links, so it has to be built again after that vector or its
// count changes. The calendar functions rest on a day number in which 1 January of year 1 is 1,
// and they clamp the month but not the day.
const std::uint16_t MDB_default_class_speed[MDB_ROAD_CLASSES] = {22, 58, 111, 156, 201, 259, 299, 357};

MDB_rte_cfg_type::MDB_rte_cfg_type()
{
    MDB_rte_cfg_init(this);
}

// Resets everything, including the avoided lists and their index, so call it before filling in
// settings. The date, time and heading pointers are only set to null; whatever they pointed to is
// not released.
void MDB_rte_cfg_init(MDB_rte_cfg_type* cfg)
{
    MDB_rte_cfg_type& c = *cfg;
    c.avoid_major_roads = 0;
    c.avoid_carpool = 0;
    c.avoid_flagged_roads = 0;
    c.toll_factor = 1;
    c.unpaved_factor = 1;
    c.allow_u_turns = 0;
    c.fastest = 1;
    c.distance_class_costs = 1;
    c.ignore_time_conditions = 1;
    c.kind7_zero_forces = 1;
    c.vehicle_type = 0;
    c.kind2_penalty = 600;
    c.kind3_penalty = 30;
    c.kind56_open_penalty = 600;
    c.kind5_penalty = MDB_CLOSED;
    c.road_change_cost = 2;
    c.restricted_access_penalty = MDB_CLOSED;
    c.departure_date = nullptr;
    c.departure_time = nullptr;
    for (int i = 0; i < MDB_ROAD_CLASSES; ++i) {
        c.search_speed[i] = MDB_default_class_speed[i];
        c.travel_speed[i] = MDB_default_class_speed[i];
    }
    c.extra_steps = 384;
    c.level_table = 2;
    c.top_level = 4;
    c.climb_floor = 30000;
    c.island_check = 1;
    c.soft_cost_shift = 6;
    c.climb_records = 6000;
    c.side_steps = 20;
    c.estimate_speed = 25;
    c.max_meetings = 6;
    c.bridge_level = 2;
    c.bridge_entries = 15;
    c.open_limit = 250;
    c.expansion_limit = 1024;
    c.bridge_radius = 1000;
    c.bridge_factor = 10;
    c.progress_mark1 = 50;
    c.progress_mark2 = 75;
    c.memory_reserve = 75;
    c.cache36_entries = 25;
    c.cache20_entries = 32;
    c.hash_bits = 6;
    c.id_bits = 24;
    c.route_map_slots = 4;
    c.max_maps = 48;
    c.open_map_entries = 16;
    c.scratch_map = 0;
    c.quiet = 1;
    c.class_drop_length = 50;
    c.low_level_widening = 0;
    c.area_option = 1;
    c.crossing_class = 2;
    c.crossing_unit = 5;
    c.turn_factor = 3;
    c.start_heading = nullptr;
    c.start_free_distance = 0;
    c.avoided_links.clear();
    c.avoided_link_count = 0;
    c.avoided_link_index.clear();
    c.avoided_road_keys.clear();
    c.avoided_road_begin.clear();
    c.avoided_area_penalty = MDB_CLOSED;
    c.avoided_areas.clear();
    c.avoided_area_count = 0;
    c.node_table_percent = 12;
    c.crossing_level = 2;
    c.chain_crossing_costs = 0;
    c.alt_class_set = 0;
}

void MDB_rte_cfg_index_avoided_links(MDB_rte_cfg_type* cfg)
{
    // The smaller of count and size bounds the loop, so a count that is too large cannot read past
    // the vector.
    const std::size_t n = std::min<std::size_t>(cfg->avoided_link_count, cfg->avoided_links.size());
    const auto& links = cfg->avoided_links;
    // With the map id in the upper half, keys order by map first and by road within it.
    const auto keyOf = [&links](std::size_t i) { return (std::uint64_t{links[i].map_id} << 32) | links[i].road_id; };
    // The links of one road come one after another: the runs of equal keys are ordered (in their
    // order when equal), not the links one by one.
    struct Run_t {
        std::uint64_t key;
        std::uint32_t first, end;
    };
    std::vector<Run_t> runs;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = keyOf(i);
        if (runs.empty() || runs.back().key != key) runs.push_back({key, static_cast<std::uint32_t>(i), 0});
        runs.back().end = static_cast<std::uint32_t>(i + 1);
    }
    // Stability keeps links of one road in their original order. Keys 7, 7, 3, 7 give runs 7
    // [0,2), 3 [2,3), 7 [3,4); sorted, the index becomes 2, 0, 1, 3, the road keys 3, 7 and the
    // begins 0, 1, 4.
    std::stable_sort(runs.begin(), runs.end(), [](const Run_t& a, const Run_t& b) { return a.key < b.key; });
    cfg->avoided_link_index.clear();
    cfg->avoided_link_index.reserve(n);
    cfg->avoided_road_keys.clear();
    cfg->avoided_road_begin.clear();
    for (const Run_t& run : runs) {
        // Separate runs of the same road are now neighbours and share one key entry.
        if (cfg->avoided_road_keys.empty() || cfg->avoided_road_keys.back() != run.key) {
            cfg->avoided_road_keys.push_back(run.key);
            cfg->avoided_road_begin.push_back(static_cast<std::uint32_t>(cfg->avoided_link_index.size()));
        }
        for (std::uint32_t i = run.first; i < run.end; ++i) cfg->avoided_link_index.push_back(i);
    }
    // The closing entry lets the links of road k be read as begin[k] up to begin[k + 1], the last
    // road included. Without links it is the sole entry, 0.
    cfg->avoided_road_begin.push_back(static_cast<std::uint32_t>(cfg->avoided_link_index.size()));
}

const MDB_rte_cfg_type& MDB_rte_cfg_default()
{
    static const MDB_rte_cfg_type defaults;  // built once, thread-safe, never written
    return defaults;
}

// Stops at the first broken rule and changes nothing. Search speeds are not tested, because 0
// there means the default speed.
int MDB_rte_cfg_check(const MDB_rte_cfg_type* cfg)
{
    const MDB_rte_cfg_type& c = MDB_rte_cfg_or_default(cfg);
    if (c.top_level > 5 || c.hash_bits > 8 || c.open_map_entries == 0) {
        return MDB_BAD_DATA;
    }
    // The estimate speed divides the estimate factor; the level table has five row groups.
    if (c.estimate_speed == 0 || c.level_table > 4) {
        return MDB_BAD_DATA;
    }
    // The counts drive the engine's loops over the vectors.
    if (c.avoided_link_count > c.avoided_links.size() || c.avoided_area_count > c.avoided_areas.size()) {
        return MDB_BAD_DATA;
    }
    return MDB_OK;
}

std::uint16_t MDB_rte_class_speed(const MDB_rte_cfg_type& cfg, int road_class)
{
    // The mask keeps the index within 0 to 7 for every input: 9 becomes 1, and -1 becomes 7.
    const int c = road_class & 7;
    return cfg.search_speed[c] != 0 ? cfg.search_speed[c] : MDB_default_class_speed[c];
}

// ---- calendar

namespace {

// Row 1 is for leap years. The thirteenth column, the year's length, lets December's length be
// found by subtraction like any other month's.
constexpr int kDaysBefore[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// Month index 0 to 11; a month outside 1 to 12 is taken as the nearest valid one.
int monthIndex(const MDB_date_type* date)
{
    if (date->month < 1) {
        return 0;
    }
    return date->month > 12 ? 11 : date->month - 1;
}

std::uint32_t dayNumber(std::uint32_t year, int month_index, std::uint32_t day)
{
    // Year 0 is held at 0, since subtracting 1 would wrap round in unsigned arithmetic.
    const std::uint32_t y = year > 0 ? year - 1 : 0;
    const int leap = MDB_is_leap_year(year) ? 1 : 0;
    // Whole past years add their 365 days plus their leap days. For 1 January 2000, y is 1999: 0 +
    // 1 + 729635 + 499 - 19 + 4 = 730120.
    return static_cast<std::uint32_t>(kDaysBefore[leap][month_index]) + day + 365u * y + y / 4 - y / 100 + y / 400;
}

int weekOf(std::uint32_t first_day_number, int day)
{
    // Weeks begin on Sunday, and the first may be partial. The remainder is the number of weekdays
    // before the period's first day: with a Saturday start it is 6, so day 1 falls in week 1 and
    // day 2 in week 2.
    return static_cast<int>((first_day_number % 7 + static_cast<std::uint32_t>(day) - 1) / 7 + 1);
}

}  // namespace

bool MDB_is_leap_year(std::uint32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint32_t MDB_day_number(const MDB_date_type* date)
{
    return dayNumber(date->year, monthIndex(date), date->day);
}

int MDB_day_of_week(const MDB_date_type* date)
{
    // Sunday is 1 and Saturday 7: day number 730120 leaves remainder 6, which gives 7.
    return static_cast<int>(MDB_day_number(date) % 7 + 1);
}

int MDB_day_of_year(const MDB_date_type* date)
{
    const int leap = MDB_is_leap_year(date->year) ? 1 : 0;
    return kDaysBefore[leap][monthIndex(date)] + date->day;
}

int MDB_days_in_month(const MDB_date_type* date)
{
    const int leap = MDB_is_leap_year(date->year) ? 1 : 0;
    const int m = monthIndex(date);
    return kDaysBefore[leap][m + 1] - kDaysBefore[leap][m];
}

int MDB_days_in_year(const MDB_date_type* date)
{
    return MDB_days_in_year(*date);
}

int MDB_week_of_month(const MDB_date_type* date)
{
    return weekOf(dayNumber(date->year, monthIndex(date), 1), date->day);
}

int MDB_week_of_year(const MDB_date_type* date)
{
    return weekOf(dayNumber(date->year, 0, 1), MDB_day_of_year(date));
}

int MDB_weeks_in_month(const MDB_date_type* date)
{
    MDB_date_type last = *date;
    last.day = static_cast<std::uint8_t>(MDB_days_in_month(date));
    // The last day's week is the count: a 30-day month starting on Saturday has (6 + 29) / 7 + 1 =
    // 6 weeks. Working on a copy leaves the caller's date alone.
    return MDB_week_of_month(&last);
}

int MDB_weeks_in_year(const MDB_date_type* date)
{
    MDB_date_type last = *date;
    last.month = 12;
    last.day = 31;
    // A leap year starting on Saturday, such as 2000, reaches (6 + 365) / 7 + 1 = 54.
    return MDB_week_of_year(&last);
}
