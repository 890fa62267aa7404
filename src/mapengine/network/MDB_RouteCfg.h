#ifndef MDB_ROUTECFG_H
#define MDB_ROUTECFG_H
// MDB_RouteCfg.h - the route configuration that steers every route calculation: what the route
// minimises, the vehicle, penalised and closed kinds of road, class speeds, departure time,
// avoided roads and areas and the sizes of the search's work tables; its defaults and validity
// rules; and the calendar functions used for time-dependent restrictions.
//
// Costs are unsigned 32-bit: seconds with `fastest` set, metres otherwise. Speeds are in tenths
// of a metre per second. A penalty field of -1 means closed.

#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/reading/MDB_Math.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

constexpr int MDB_ROAD_CLASSES = 8;
constexpr std::int32_t MDB_CLOSED = -1;           // penalty value: may not be used at all
constexpr std::uint32_t MDB_COST_CLOSED = 0xFFFFFFFFu;
constexpr std::uint16_t MDB_STEP_UNKNOWN = 65535;  // avoided stretch end not located yet

// A table of a configuration that copies of the configuration share: a copy costs one shared
// pointer, however many avoided links the table holds. Reading goes to the shared rows, also
// through a configuration that is not const; any change (a row written through writable, a row
// added, a new table assigned) first makes the table this configuration's own (copy on write),
// so a change never reaches another configuration. The shared rows are only read:
// configurations on different threads may share them.
template <class T>
class MDB_shared_table {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    MDB_shared_table() = default;
    MDB_shared_table(std::initializer_list<T> rows) { *this = std::vector<T>(rows); }
    MDB_shared_table& operator=(std::initializer_list<T> rows) { return *this = std::vector<T>(rows); }
    MDB_shared_table& operator=(std::vector<T> rows)
    {
        rows_ = rows.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(rows));
        return *this;
    }

    std::size_t size() const noexcept { return rows_ ? rows_->size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    const T& operator[](std::size_t i) const { return (*rows_)[i]; }
    // Row i to change: the table becomes this configuration's own first.
    T& writable(std::size_t i) { return Own()[i]; }
    const T& back() const { return rows_->back(); }
    const_iterator begin() const noexcept { return Rows().begin(); }
    const_iterator end() const noexcept { return Rows().end(); }
    operator const std::vector<T>&() const noexcept { return Rows(); }
    // True when both configurations read the same rows (none copied).
    bool SharesRowsWith(const MDB_shared_table& other) const noexcept { return rows_ != nullptr && rows_ == other.rows_; }

    void clear() noexcept { rows_.reset(); }
    void reserve(std::size_t n) { Own().reserve(n); }
    void resize(std::size_t n) { Own().resize(n); }
    void push_back(const T& row) { Own().push_back(row); }
    void swap(MDB_shared_table& other) noexcept { rows_.swap(other.rows_); }

private:
    const std::vector<T>& Rows() const noexcept
    {
        static const std::vector<T> none;
        return rows_ ? *rows_ : none;
    }
    std::vector<T>& Own()
    {
        if (!rows_) rows_ = std::make_shared<std::vector<T>>();
        else if (rows_.use_count() != 1) rows_ = std::make_shared<std::vector<T>>(*rows_);
        return *rows_;
    }

    std::shared_ptr<std::vector<T>> rows_;
};

// Class speeds written by MDB_rte_cfg_init (tenths of a metre per second, classes 0 to 7).
extern const std::uint16_t MDB_default_class_speed[MDB_ROAD_CLASSES];

struct MDB_time_type {
    std::uint16_t hour = 0;
    std::uint8_t minute = 0;
};

// One avoided stretch of a road. The owner fills the first six fields; the engine keeps the
// located step numbers of the two ends in the last two.
struct MDB_avoid_link_type {
    std::uint32_t map_id = 0;
    std::uint32_t road_id = 0;                 // NET road reference
    std::uint32_t node_a = 0xFFFFFFFFu;        // -1 when not given
    std::uint32_t node_b = 0xFFFFFFFFu;
    std::int32_t penalty = MDB_CLOSED;         // extra seconds; -1 closes the stretch
    std::uint32_t length = 0;                  // metres from node_a towards node_b; 0 whole
    std::uint16_t step_a = MDB_STEP_UNKNOWN;
    std::uint16_t step_b = MDB_STEP_UNKNOWN;
};

static_assert(sizeof(MDB_avoid_link_type) == 28, "an avoided stretch is 28 bytes");

// An avoided area: a rectangle in semicircles.
using MDB_avoid_area_type = MDB_box_type;

// The configuration record. A plain value: copying it copies the avoided links and areas.
struct MDB_rte_cfg_type {
    std::uint8_t avoid_major_roads;
    std::uint8_t avoid_carpool;
    std::uint8_t avoid_flagged_roads;
    std::uint8_t toll_factor;        // 255 closes toll links
    std::uint8_t unpaved_factor;
    std::uint8_t allow_u_turns;
    std::uint8_t fastest;            // 1 time, 0 distance
    std::uint8_t distance_class_costs;
    std::uint8_t ignore_time_conditions;
    std::uint8_t kind7_zero_forces;
    std::uint8_t vehicle_type;       // 0 to 9: the bit of a link's access mask
    std::uint32_t kind2_penalty;
    std::uint32_t kind3_penalty;
    std::uint32_t kind56_open_penalty;
    std::int32_t kind5_penalty;
    std::uint32_t road_change_cost;
    std::int32_t restricted_access_penalty;
    const MDB_date_type* departure_date;
    const MDB_time_type* departure_time;
    std::uint16_t search_speed[MDB_ROAD_CLASSES];  // 0: the default of the class
    std::uint16_t travel_speed[MDB_ROAD_CLASSES];  // 0: keep the search speed
    std::uint16_t extra_steps;
    std::uint8_t level_table;        // 0 to 4
    std::uint8_t top_level;          // at most 5
    std::uint8_t side_steps;
    std::uint8_t estimate_speed;     // metres per second; must not be 0
    std::uint8_t max_meetings;
    std::uint8_t bridge_level;
    std::uint8_t bridge_entries;
    std::uint8_t open_limit;
    std::uint16_t expansion_limit;
    std::uint32_t bridge_radius;
    std::uint8_t bridge_factor;      // eighths
    std::uint8_t progress_mark1;
    std::uint8_t progress_mark2;
    std::uint8_t memory_reserve;
    std::uint8_t cache36_entries;
    std::uint8_t cache20_entries;
    std::uint8_t hash_bits;          // at most 8
    std::uint8_t id_bits;
    std::uint8_t route_map_slots;
    std::uint16_t max_maps;
    std::uint16_t open_map_entries;  // must not be 0
    std::uint8_t scratch_map;
    std::uint8_t quiet;
    std::uint16_t class_drop_length;
    std::uint8_t low_level_widening;
    std::uint8_t area_option;
    std::uint8_t crossing_class;
    std::uint32_t crossing_unit;
    std::uint32_t turn_factor;
    const std::uint8_t* start_heading;  // 1/256 circle, or null
    std::uint32_t start_free_distance;
    // The avoided links and their index below are shared between copies of a configuration.
    MDB_shared_table<MDB_avoid_link_type> avoided_links;
    std::uint16_t avoided_link_count;
    std::int32_t avoided_area_penalty;
    std::vector<MDB_avoid_area_type> avoided_areas;
    std::uint16_t avoided_area_count;
    std::uint8_t node_table_percent;
    std::uint8_t crossing_level;
    std::uint8_t chain_crossing_costs;
    std::uint8_t alt_class_set;      // 0 stored class, 1 or 2 an alternative class
    // (The fields below came last, so that the offsets of those above stay as they were.)
    // Metres between the ends below which no search side climbs a level (0: climb at any
    // distance): over such distances the higher levels leave out the way through minor roads
    // that is often the shortest or the fastest, and the search over every road is as quick.
    std::uint32_t climb_floor;
    // 1: ends in parts of the graph that no road joins are refused before any search (the
    // calculation's island check); 0: the searches and their retries find that out.
    std::uint8_t island_check;
    // The soft costs of a link (turn, road change, crossings, class drop, class surcharges) are
    // at most its base cost shifted right by this (0: unbounded); see MDB_soft_cost_cap.
    std::uint8_t soft_cost_shift;
    // In the time mode the memory shares of the level table are of at most this many closed
    // records (0: of all of them), so that a side climbs to the fast roads after as many
    // settled states in any work buffer, not later in a larger one. In the distance mode they
    // stay shares of the whole room: there the higher levels are detours, taken when it runs short.
    std::uint32_t climb_records;
    // The indexes of the avoided links ordered by map and road, equal ones in their order
    // (MDB_rte_cfg_index_avoided_links). When it holds every counted link, a link's avoidance
    // looks up its road's stretches instead of scanning all of them.
    MDB_shared_table<std::uint32_t> avoided_link_index;
    // The index's distinct keys (map id << 32 | road), ascending, and where each key's entries
    // begin in it, with one entry more for the end; made with the index.
    MDB_shared_table<std::uint64_t> avoided_road_keys;
    MDB_shared_table<std::uint32_t> avoided_road_begin;

    MDB_rte_cfg_type();  // the defaults, as MDB_rte_cfg_init writes them
};

// Writes every default; the avoided links and areas become empty.
void MDB_rte_cfg_init(MDB_rte_cfg_type* cfg);

// Orders the counted avoided links by map and road into avoided_link_index.
void MDB_rte_cfg_index_avoided_links(MDB_rte_cfg_type* cfg);

// The defaults as one immutable record, built once; safe to read from any thread.
const MDB_rte_cfg_type& MDB_rte_cfg_default();

// The configuration a calculation uses: the given one, or the defaults for null.
inline const MDB_rte_cfg_type& MDB_rte_cfg_or_default(const MDB_rte_cfg_type* cfg)
{
    return cfg != nullptr ? *cfg : MDB_rte_cfg_default();
}

// 0 when a calculation may run with the configuration (null: the defaults), 1 when top_level is
// above 5, hash_bits above 8, level_table above 4, open_map_entries or estimate_speed 0, or a
// count of avoided links or areas exceeds its vector.
int MDB_rte_cfg_check(const MDB_rte_cfg_type* cfg);

// The speed a calculation uses for a class: the search speed, or the class default when it is 0.
std::uint16_t MDB_rte_class_speed(const MDB_rte_cfg_type& cfg, int road_class);

// Calendar (Gregorian; weeks start on Sunday). 1 January of year 1 is day 1.
bool MDB_is_leap_year(std::uint32_t year);
std::uint32_t MDB_day_number(const MDB_date_type* date);
int MDB_day_of_week(const MDB_date_type* date);  // 1 Sunday to 7 Saturday
int MDB_day_of_year(const MDB_date_type* date);  // 1 to 366
int MDB_days_in_month(const MDB_date_type* date);
int MDB_days_in_year(const MDB_date_type* date);
int MDB_week_of_month(const MDB_date_type* date);
int MDB_week_of_year(const MDB_date_type* date);
int MDB_weeks_in_month(const MDB_date_type* date);
int MDB_weeks_in_year(const MDB_date_type* date);

#endif
