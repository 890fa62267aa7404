// MDB_RouteTime.cpp - the time conditions of restrictions.

#include "mapengine/network/MDB_RouteTime.h"


#include "mapengine/network/MDB_NodBits.h"

#include <algorithm>

namespace {

// MDB_time_conds_hold reads a list into a stack array of this size, so a longer list takes several
// reads that continue from one position.
constexpr int kRouteTimePortion = 12;
// Both list walkers give up with MDB_BAD_DATA past this many records, which ends the walk even
// when no last record turns up.
constexpr int kRouteTimeMaxRecords = 255;
constexpr int kRouteTimeSunrise = 6 * 60;
constexpr int kRouteTimeSunset = 18 * 60;

int routeTimeMinuteOf(std::uint16_t m)
{
    if (m == 1500) return kRouteTimeSunrise;
    if (m == 1501) return kRouteTimeSunset;
    return m;
}

// The value of the date a kind compares, -1 for an unknown kind.
std::int64_t routeTimeValue(const MDB_time_cond_type& c, const MDB_date_type* d)
{
    const bool end = c.from_end;
    switch (c.kind) {
    // Twelve months a year make neighbouring months consecutive: December 2023 is 24288 and
    // January 2024 is 24289, so a range may cross the year end.
    case 1: return std::int64_t{d->year} * 12 + d->month;
    case 2: return end ? MDB_days_in_year(d) - MDB_day_of_year(d) + 1 : MDB_day_of_year(d);
    case 3: return d->month;
    case 4: return end ? MDB_days_in_month(d) - d->day + 1 : d->day;
    case 5: return end ? MDB_weeks_in_year(d) - MDB_week_of_year(d) + 1 : MDB_week_of_year(d);
    case 6: return MDB_day_of_week(d);
    case 7: return end ? MDB_weeks_in_month(d) - MDB_week_of_month(d) + 1 : MDB_week_of_month(d);
    case 8: return end ? (MDB_days_in_month(d) - d->day) / 7 + 1 : (d->day - 1) / 7 + 1;
    // Day 15 of a 31-day month is the third such weekday from the start (14 / 7 + 1) and also from
    // the end (16 / 7 + 1).
    case 9: return d->year;
    case 10: return (d->month - 1) / 3 + 1;
    default: return -1;
    }
}

// A record's from or until value in the terms routeTimeValue gives.
std::int64_t routeTimeKey(const MDB_time_cond_type& c, std::uint32_t v)
{
    // Kind 1 packs year and month into one word and must be brought to the scale of
    // routeTimeValue; the other kinds compare as stored.
    if (c.kind == 1) return std::int64_t{v & 0xFFFF} * 12 + ((v >> 16) & 0xFF);
    return v;
}

// Serves dates and minutes alike. With from 11 and until 3, months 12 and 2 are inside and 6 is
// not; from equal to until leaves a single value.
bool routeTimeInRange(std::int64_t v, std::int64_t from, std::int64_t until)
{
    return from <= until ? (from <= v && v <= until) : (v >= from || v <= until);
}

// The month is checked before MDB_days_in_month is asked about it, so the order of the tests
// matters.
bool routeTimeValidDate(const MDB_date_type* d)
{
    return d->month >= 1 && d->month <= 12 && d->day >= 1 && d->year >= 1 && d->day <= MDB_days_in_month(d);
}

} // namespace

// A null argument, an invalid date or an unknown kind returns false before negation is applied, so
// a negated record does not turn bad input into a match.
bool MDB_time_cond_holds(const MDB_time_cond_type* cond, const MDB_date_type* date, int minute)
{
    if (!cond || !date || !routeTimeValidDate(date)) return false;
    const MDB_time_cond_type& c = *cond;
    bool holds = true;
    if (c.kind != 0) {
        const std::int64_t v = routeTimeValue(c, date);
        if (v < 0) return false;
        const std::int64_t from = routeTimeKey(c, c.from);
        // A record without an until value reads 0 there.
        const std::int64_t until = c.until != 0 ? routeTimeKey(c, c.until) : from;
        holds = routeTimeInRange(v, from, until);
    }
    if (holds && minute >= 0) {
        const int start = routeTimeMinuteOf(c.start), end = routeTimeMinuteOf(c.end);
        holds = routeTimeInRange(minute, start, end);
    }
    return c.negated ? !holds : holds;
}

int MDB_time_conds_hold(MDB_map_type* map, std::uint32_t pos, const MDB_date_type* date, int minute, bool* out)
{
    if (!map || !date || !out) return MDB_BAD_DATA;
    *out = true;
    int total = 0;
    std::uint32_t at = pos;
    do {
        MDB_time_cond_type conds[kRouteTimePortion];
        int count = 0;
        if (int st = MDB_read_time_conditions(map, &at, conds, kRouteTimePortion, &count)) return st;
        // An empty portion would add nothing to total, so the limit below could not end the loop.
        if (count == 0) return MDB_BAD_DATA;
        total += count;
        if (total > kRouteTimeMaxRecords) return MDB_BAD_DATA;
        // Reading goes on after a record fails, so a read error further down the list is still
        // reported instead of a plain "does not hold".
        for (int i = 0; i < count; ++i)
            if (!MDB_time_cond_holds(&conds[i], date, minute)) *out = false;
    } while (at != 0);
    return MDB_OK;
}

int MDB_time_conds_end(MDB_map_type* map, std::uint32_t pos, std::uint32_t* end)
{
    if (!map || !end) return MDB_BAD_DATA;
    // Kept in 64 bits so that a position past 32 bits is caught below instead of wrapping round.
    std::uint64_t at = pos;
    for (int total = 0; total < kRouteTimeMaxRecords; ++total) {
        std::uint8_t b[2] = {};
        if (int st = MDB_nod_read(map, at, b, 2)) return st;
        const unsigned h = b[0] | unsigned{b[1]} << 8;
        const unsigned kind = (h >> 5) & 0xF;
        if (kind > 10) return MDB_BAD_DATA;
        // Value bytes by kind; bit 9 of the header adds a second value of the same width. Header
        // 0x8220 is kind 1 with both values and the last-record bit: 2 + 3 + 3 = 8 bytes.
        const unsigned width = kind == 1 ? 3 : (kind == 2 || kind == 5 || kind == 9) ? 2 : 1;
        at += 2 + (kind != 0 ? width : 0) + ((h & 0x200) ? width : 0);
        // Each of these two bits announces a field of one byte, or of two when the top bit of its
        // first byte is set.
        for (const unsigned bit : {0x400u, 0x800u}) {
            if (!(h & bit)) continue;
            if (int st = MDB_nod_read(map, at, b, 1)) return st;
            at += (b[0] & 0x80) ? 2 : 1;
        }
        at += h & 0x1F;
        if (at > 0xFFFFFFFFu) return MDB_BAD_DATA;
        if (h & 0x8000) {
            *end = static_cast<std::uint32_t>(at);
            return MDB_OK;
        }
    }
    return MDB_BAD_DATA;
}

// The time is brought into range even when the date is invalid; the date then stays as it was.
// 23:50 plus 30 minutes gives 00:20 and one day to carry.
void MDB_date_add_minutes(MDB_date_type* date, MDB_time_type* time, std::uint32_t minutes)
{
    if (!date || !time) return;
    std::uint64_t m = std::uint64_t{time->hour} * 60 + time->minute + minutes;
    std::uint64_t days = m / 1440;
    m %= 1440;
    time->hour = static_cast<std::uint16_t>(m / 60);
    time->minute = static_cast<std::uint8_t>(m % 60);
    if (!routeTimeValidDate(date)) return;
    while (days > 0) {
        const std::uint64_t left = static_cast<std::uint64_t>(MDB_days_in_month(date) - date->day);
        if (days <= left) {
            date->day = static_cast<std::uint8_t>(date->day + days);
            break;
        }
        // Stepping to the first of the next month uses up the days left plus one. January 30 plus
        // 5 days: 1 left, 3 remain, February 1, then February 4.
        days -= left + 1;
        date->day = 1;
        if (date->month == 12) {
            date->month = 1;
            if (date->year == 0xFFFF) return;
            ++date->year;
        } else {
            ++date->month;
        }
    }
}

bool MDB_restr_time_applies(MDB_map_type* map, std::uint32_t pos, const MDB_rte_cfg_type& cfg, std::uint32_t travel_seconds)
{
    if (cfg.ignore_time_conditions || cfg.departure_date == nullptr) return true;
    bool holds = true;
    // Rounds to whole minutes, with 29 seconds already counting as one; the date-only test
    // therefore starts at 3629 seconds.
    const std::uint32_t minutes = static_cast<std::uint32_t>((std::uint64_t{travel_seconds} + 31) / 60);
    if (cfg.departure_time == nullptr || minutes > 60) {
        if (MDB_time_conds_hold(map, pos, cfg.departure_date, -1, &holds) != MDB_OK) return true;
        return holds;
    }
    MDB_date_type d = *cfg.departure_date;
    MDB_time_type t = *cfg.departure_time;
    if (t.hour > 23 || t.minute > 59) {
        if (MDB_time_conds_hold(map, pos, &d, -1, &holds) != MDB_OK) return true;
        return holds;
    }
    // Leaving at 10:00 with 40 minutes of travel tests 10:25 and then 10:55. The copies move, so
    // the configuration's departure stays unchanged, and the date moves along when midnight is
    // crossed.
    MDB_date_add_minutes(&d, &t, minutes > 15 ? minutes - 15 : 0);
    if (MDB_time_conds_hold(map, pos, &d, t.hour * 60 + t.minute, &holds) != MDB_OK) return true;
    if (holds) return true;
    MDB_date_add_minutes(&d, &t, 30);
    if (MDB_time_conds_hold(map, pos, &d, t.hour * 60 + t.minute, &holds) != MDB_OK) return true;
    return holds;
}
