#ifndef MDB_DEMPROFILE_H
#define MDB_DEMPROFILE_H
// MDB_DemProfile.h - elevations at equally spaced positions along a polyline (a track or a
// route), read from the DEMs of the maps a caller offers through callbacks, and the ordered
// code sets the profile and the route calculation use.
//
// Distances are planar semicircles; the sample step is kept in 1/32768 semicircle.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>
#include <map>

struct MDB_code_set_type {
    std::int32_t present = 0;  // 1 once filled
    std::map<std::uint16_t, std::int32_t> codes;
};

// Empties the set, marks it present and inserts each code with the value -1 (every subtype).
// The values argument is only tested for being present; both forms insert the same.
void MDB_set_codes(MDB_code_set_type* set, const std::uint16_t* codes, const std::int32_t* values, std::uint32_t count);

struct MDB_elev_profile_type;

// Callbacks: 0 on success, 3 no (further) map; any other status ends the profile with it.
typedef int (*MDB_profile_map_fn)(void* user, std::uint32_t previous_id, const MDB_box_type* rect, MDB_map_type** map);
typedef int (*MDB_profile_map_by_id_fn)(void* user, std::uint32_t map_id, MDB_map_type** map);
typedef int (*MDB_profile_fallback_fn)(void* user, MDB_map_type** map);
typedef int (*MDB_profile_progress_fn)(void* user, std::uint32_t stage, MDB_elev_profile_type* result);

struct MDB_elev_profile_cfg_type {
    std::uint8_t level_mode = 0;
    std::uint8_t shared_cells = 1;
    std::uint32_t midpoint_min_gap = 0;
    std::uint32_t midpoint_sample_gap = 50;
    std::uint32_t spot_distance = 20;
    std::uint32_t window = 0;
    std::uint32_t min_window = 0;
    std::uint32_t max_window = 0;
    std::uint32_t window_objects = 60;
    std::uint8_t candidate_slots = 5;
    std::uint8_t enough_lines = 2;
    std::uint32_t initial_radius = 0;
    float radius_growth = 0.5f;
    std::uint32_t single_line_round = 3;
    std::uint32_t max_rounds = 10;
    std::uint32_t work_size = 0;
    void* work = nullptr;
    MDB_code_set_type line_types;
    MDB_code_set_type point_types;
    void* map_user = nullptr;
    MDB_profile_map_fn map = nullptr;
    void* map_by_id_user = nullptr;
    MDB_profile_map_by_id_fn map_by_id = nullptr;
    void* fallback_user = nullptr;
    MDB_profile_fallback_fn fallback = nullptr;
    void* progress_user = nullptr;
    MDB_profile_progress_fn progress = nullptr;
};

struct MDB_elev_profile_type {
    std::uint32_t count = 0;           // samples wanted
    std::int32_t* samples = nullptr;   // count elevations, 1/256 m; MDB_NO_ELEVATION none
    std::int32_t reserved = 0;         // set to MDB_NO_ELEVATION
    std::uint32_t used = 0;            // samples computed
    std::uint32_t length = 0;          // of the polyline
    std::uint32_t* segments = nullptr; // optional: per segment its start distance and length
    std::uint64_t step = 0;            // 1/32768 semicircle
};

// 0 done; 1 a required callback missing, no samples, fewer than two positions or a polyline of
// length 0; 2 the work space is too small; else the status of a callback or of a DEM read.
int MDB_elev_profile(MDB_elev_profile_cfg_type* cfg, const MDB_position_type* points, std::uint32_t point_count,
                     MDB_elev_profile_type* result);

// The DEM level of a map for a sample step (MDB_elev_profile makes it the map's current one):
// 0, or 1 when the map has no DEM data for it. *interpolate tells bilinear (1) or the nearest
// sample (0).
int MDB_profile_dem_level(MDB_map_type* map, std::uint8_t mode, std::uint64_t step, std::uint8_t* level,
                          std::uint8_t* interpolate);

#endif
