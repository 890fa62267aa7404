#ifndef MDB_ROUTETIME_H
#define MDB_ROUTETIME_H
// MDB_RouteTime.h - the time conditions of restrictions: whether a condition list holds at a
// date (and a time of day), and whether a timed restriction applies when the route passes it.
//
// Condition kinds (the value compared with the record's from and until):
//   0 none (the time window alone)
//   1 a month of a year: low 16 bits the year, bits 16 to 23 the month (compared as year * 12 + month)
//   2 the day of the year (1 to 366)        3 the month (1 to 12)
//   4 the day of the month (1 to 31)        5 the week of the year (1 to 53)
//   6 the day of the week (1 Sunday to 7)   7 the week of the month (1 to 6)
//   8 the how-manieth such weekday of the month the day is (1 to 5)
//   9 the year                              10 the quarter (1 to 4)
// Counted from the end (kinds 2, 4, 5, 7 and 8), 1 is the last day or week. A record with an
// until value holds from `from` to `until` inclusive (wrapping round when until is below from,
// as November to March); without one the value must equal `from`. The time window holds from
// start to end inclusive, across midnight when end is below start; 1500 and 1501 are sunrise and
// sunset, taken as 6:00 and 18:00. Negation inverts the whole record. A list holds when every
// record holds.

#include "mapengine/network/MDB_Graph.h"
#include "mapengine/network/MDB_RouteCfg.h"

#include <cstdint>

// Minute of the day or -1 when only the date is tested (the window is then not consulted).
bool MDB_time_cond_holds(const MDB_time_cond_type* cond, const MDB_date_type* date, int minute);

// Reads the condition list at NOD position pos (in portions of 12) and tests it. out: whether it
// holds. 1 bad data (also a list of more than 255 records), or the read's status.
int MDB_time_conds_hold(MDB_map_type* map, std::uint32_t pos, const MDB_date_type* date, int minute, bool* out);

// The NOD position right after the condition list at pos (its last record's extra bytes
// included). 1 bad data (also more than 255 records), or the read's status.
int MDB_time_conds_end(MDB_map_type* map, std::uint32_t pos, std::uint32_t* end);

// A date and time moved on by minutes, carrying into days, months and years.
void MDB_date_add_minutes(MDB_date_type* date, MDB_time_type* time, std::uint32_t minutes);

// Whether a restriction with a time-condition list at pos applies when the route reaches it
// travel_seconds after the departure. Without evaluation (ignore_time_conditions set or no
// departure date) it always applies. Without a departure time, or beyond an hour of travel, the
// date alone is tested; otherwise the time at arrival less 15 minutes (not before the departure)
// and, when the list does not hold then, 30 minutes later. A list that cannot be read applies.
bool MDB_restr_time_applies(MDB_map_type* map, std::uint32_t pos, const MDB_rte_cfg_type& cfg, std::uint32_t travel_seconds);

#endif
