#ifndef MDB_NEAREST_H
#define MDB_NEAREST_H
// MDB_Nearest.h - what lies at and near a position on one map: the areas that contain it, the
// lines nearest to it with the matched segment, the nearest points, and the narrowing of the
// query rectangle while such a search runs. Every search gives the caller's query rectangle
// back unchanged.
//
// Distances are planar, the longitude difference scaled by the cosine factor (Q31) of the
// reference latitude; angles are semicircles (0x40000000 = 90 degrees).

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/objects/MDB_ObjInfo.h"
#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The match of a position to one line.
struct MDB_line_match_type {
    std::uint32_t id = 0;  // subdivision << 16 | index word
    std::int32_t net_road = -1;
    std::int32_t label = -1;
    MDB_position_type seg_start{0, 0};
    MDB_position_type seg_end{0, 0};
    std::uint16_t seg_index = 0;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    std::uint8_t side = 0;     // 1: the position lies left of the segment (orientation test)
    std::uint8_t compass = 0;  // 10 without direction; else 1 (zero length) or 2..9
    std::uint8_t position = 1; // 0 at the line's first point, 2 at its last, else 1
    std::uint32_t distance = 0xFFFFFFFFu;
    MDB_position_type projection{0, 0};
};

// Condition of the nearest-line search: mode 1 admits only the lines of one NET road.
struct MDB_line_cond_type {
    std::uint32_t mode = 0;
    std::int32_t value = -1;
};

// One entry of the nearest-points answer (id 0: empty).
struct MDB_near_point_type {
    std::uint32_t id = 0;
    std::uint32_t key = 0;
    std::int32_t lat = 0;
    std::int32_t lon = 0;
    std::uint8_t name_index = 0;
};

// A point of a route: its position and the distance along the route to it.
struct MDB_route_point_type {
    std::int32_t lat = 0;
    std::int32_t lon = 0;
    std::uint32_t distance = 0;
};

// Conditions of the nearest-points search: mode 0 ahead of a heading within a tolerance and,
// with a highway name, only points whose information names a highway of that name (read into
// highway_buffer when one is given); mode 1 points whose information flags (the flag byte of
// their block B) share a bit with flag_mask, with an optional name as in mode 2; mode 2 a text
// (in the map's code page) that the point's name must contain; mode 3 along a route, no
// farther from it than max_distance, keyed by the distance along the route (with an optional
// name as in mode 2).
struct MDB_point_cond_type {
    std::uint32_t mode = 0;
    std::int32_t heading = 0;
    std::int32_t tolerance = 0;
    const char* highway = nullptr;
    char* highway_buffer = nullptr;
    std::uint16_t highway_size = 0;
    std::uint32_t flag_mask = 0;
    const char* name = nullptr;
    const MDB_route_point_type* route = nullptr;
    std::uint32_t route_count = 0;
    std::uint32_t max_distance = 0;
};

// A stretch of road the line sources walk: kind 1, a link stretch from start to end along a
// road, over the range of its geometry that the link covers (pieces and points counted in the
// road's stored order; first_piece -1 when both ends fall on the same point of the road).
struct MDB_line_source_type {
    std::uint8_t kind = 1;  // 1: a link stretch
    MDB_position_type start{0, 0};
    MDB_position_type end{0, 0};
    std::int32_t road = -1;
    std::int16_t first_piece = -1, last_piece = -1, first_point = 0, last_point = 0;
};

// What a line source keeps between calls; MDB_line_source_first sets it all up, the box-test
// flag clear (every piece delivered). box_test is the one field a caller may set, between calls.
struct MDB_line_source_state_type {
    std::uint8_t restart = 0;
    std::uint8_t box_test = 0;  // set: pieces whose box misses the query rectangle are passed over
    std::uint32_t length = 0;
    std::uint16_t batch_position = 0;
    std::uint16_t roads_started = 0;
    std::uint16_t pieces_taken = 0;  // the next piece of the current road, in walking order
    std::uint16_t pieces = 0;
    std::uint16_t batch_count = 0;
    MDB_ulnk_hdr_type road;  // the current road
    std::uint32_t batch[4] = {};
    std::uint32_t start_distance = 0;
    std::uint32_t end_distance = 0;
    // The range being walked: its first and last piece in walking order (first -1: one straight
    // line from start to end), its first and last point as the road stores them, and whether
    // the stretch runs against the road's stored order.
    std::int32_t first_piece = -1;
    std::int32_t last_piece = -1;
    std::int32_t first_point = 0;
    std::int32_t last_point = 0;
    std::uint8_t reverse = 0;
};

// 1 when the position lies inside the polygon (ray crossing to the east; a polygon whose east
// bound lies below its west bound crosses the 180-degree meridian).
int MDB_point_in_polygon(const std::vector<MDB_position_type>& points, std::int32_t east, std::int32_t west,
                         const MDB_position_type* position);

// Up to n areas of the current level that contain the position. ids and infos (either may be
// null) receive one entry per slot; empty slots get id -1 and information kind 0xFF. 0 when one
// was found, else 3.
int MDB_find_areas_at_pos(MDB_map_type* map, const MDB_position_type* position, MDB_area_type* area,
                          std::uint32_t detail, std::uint32_t* ids, MDB_obj_info_type* infos, int n);
int MDB_find_area_at_pos(MDB_map_type* map, const MDB_position_type* position, MDB_area_type* area,
                         std::uint32_t detail, MDB_obj_info_type* info);
int MDB_nrst_area_first(MDB_map_type* map, const MDB_position_type* position, MDB_area_type* area,
                        std::uint32_t detail, MDB_obj_info_type* info);
int MDB_nrst_area_next(MDB_map_type* map, const MDB_position_type* position, MDB_area_type* area,
                       std::uint32_t detail, MDB_obj_info_type* info);

// The direction of a vector rounded to one of 8 compass directions.
std::uint32_t MDB_heading8(std::int32_t dlat, std::int32_t dlon_scaled);

// Cuts box down to the square of radius r around the position.
void MDB_narrow_query_box(MDB_box_type* box, const MDB_position_type* position, std::int32_t cos_factor,
                          std::uint32_t r);

// The nearest segment of the line (only segments whose box overlaps box, when given); 1 when
// some segment was considered.
int MDB_nearest_segment(const MDB_position_type* position, std::int32_t cos_factor, const MDB_box_type* box,
                        const MDB_line_type* line, MDB_line_match_type* match);

// Map matching: the nearest segment within radius, preferring one whose direction lies within
// 135 degrees of the heading on a line with direction. 1 when a segment lies within the radius.
int MDB_match_pos_to_line(const MDB_position_type* position, std::int32_t heading, std::int32_t cos_factor,
                          std::uint32_t radius, const MDB_line_type* line, MDB_line_match_type* match);

// A test a line must pass to be one of the matches, given the line and its distance (the
// caller's data beside them).
struct MDB_line_test_type {
    bool (*fn)(const MDB_line_type& line, std::uint32_t distance, void* data) = nullptr;
    void* data = nullptr;
};

// The n nearest lines of the current level, nearest first; the line record ends up holding the
// nearest. With a test, the n nearest of the lines that pass it (the test is asked only of a
// line that would take a place). 3 when the position lies outside the query rectangle or no
// line was found.
int MDB_find_near_lines(MDB_map_type* map, const MDB_position_type* position, MDB_line_type* line,
                        std::uint32_t detail, MDB_line_match_type* matches, int n, const MDB_line_cond_type* cond,
                        const MDB_line_test_type* test = nullptr);

// The lines of one map's subdivisions as the line search delivers them, each subdivision read
// once (over a query rectangle covering the earth) and kept for later nearest-line searches on
// the same map, level, detail and line criteria; a search that differs in any of them empties
// the cache first. The cache knows its map by per-map record and map id: a record that closes
// while the cache lives must have the cache emptied (MDB_line_cache_clear).
struct MDB_line_cache_type {
    // A kept line's boxes, beside the lines so that a search's pass over a subdivision reads
    // them alone: the box as read (the search's overlap test), and the box of its points (a
    // lower bound of its distance from a position; `bounded` false when it spans a quarter turn
    // of longitude or more, or the line has no point).
    struct LineBox_t {
        std::int32_t north = 0, east = 0, south = 0, west = 0;
        std::int32_t point_north = 0, point_east = 0, point_south = 0, point_west = 0;
        std::uint32_t first = 0, count = 0;  // the line's points in the subdivision's run
        bool bounded = false;
    };
    struct Subdivision_t {
        bool read = false;
        std::vector<MDB_line_type> lines;
        std::vector<LineBox_t> boxes;           // one per line
        std::vector<MDB_position_type> points;  // the lines' points one after the other
    };
    const MDB_map_type* map = nullptr;
    std::uint32_t map_id = 0;
    std::uint8_t level = 0;
    std::uint32_t detail = 0;
    MDB_criteria_type criteria;
    std::vector<Subdivision_t> subdivisions;  // by subdivision number
    // The subdivision records a walk over the map's tree reads (its box, its children and its
    // classes, with the statuses of reading them), by number, read the first time a walk meets
    // them: later walks go down the tree without reading it again.
    struct Record_t {
        bool known = false;
        int status = 0;
        int ext_status = 0;
        MDB_box_type box{0, 0, 0, 0};
        bool last_child = false;
        std::uint16_t first_child = 0;
        std::uint32_t class_mask = 0;
    };
    std::vector<Record_t> records;
    std::size_t bytes = 0;                    // held by the kept lines
    std::size_t limit = 0;                    // beyond it the other subdivisions' lines are dropped
    std::uint32_t drops = 0;                  // counts the times they were
};

void MDB_line_cache_clear(MDB_line_cache_type* cache);

// MDB_find_near_lines without a condition (with the test, when given) over the lines kept in the cache, a subdivision read
// into it the first time a search meets it: the n nearest lines by their distance, of equal
// distances the first the line search meets, as MDB_find_near_lines finds them (but where a
// line lies within a unit or two of the n-th match and the narrowed rectangle's rounding would
// have left it out there). The lines
// whose box meets the query rectangle are measured nearest first, by the box of their points,
// until the next lies beyond the n-th match (for n up to 16; beyond, and when a subdivision
// read on the way drops other subdivisions' lines, they are measured in the line search's own
// order, the rectangle narrowing as the matches fill). The walk over the subdivision tree
// reads its records once. The query rectangle is restored; no line record is left holding the
// nearest line. A subdivision that cannot be read whole, or a query rectangle reaching beyond
// the earth's latitudes, sends the search to MDB_find_near_lines.
int MDB_find_near_lines_kept(MDB_map_type* map, const MDB_position_type* position, MDB_line_cache_type* cache,
                             std::uint32_t detail, MDB_line_match_type* matches, int n, const MDB_line_test_type* test = nullptr);

// The n nearest points (conditions of mode 0, 2 or 3, or none), nearest first; 4 when the
// progress callback stops the search.
int MDB_nearest_points(MDB_map_type* map, const MDB_position_type* position, MDB_point_type* point,
                       MDB_near_point_type* results, int n, const MDB_point_cond_type* cond);

// The junction nearest to a position and the lines that meet there. Entry 0 is the reference
// line; an entry's seg_start and seg_end are the vertices before and after the junction
// (latitude 0xBFFFFFFF where there is none), seg_index the junction vertex.
constexpr int MDB_JUNCTION_ENTRIES = 16;
struct MDB_junction_type {
    MDB_position_type point{0, 0};
    std::uint32_t distance = 0xFFFFFFFFu;
    std::uint16_t count = 0;
    MDB_line_match_type entries[MDB_JUNCTION_ENTRIES];
};

// Cross streets: the lines meeting at the junction nearest to the position (n from 2 to
// MDB_JUNCTION_ENTRIES). With finest, a search on a coarser level is repeated on the most
// detailed one for the roads found. 3 when no junction joins two roads.
int MDB_find_lines_near(MDB_map_type* map, const MDB_position_type* position, MDB_line_type* line,
                        MDB_line_type* other, std::uint32_t detail, MDB_junction_type* junction, int n, bool finest);

// MDB_find_lines_near (without the repeat on the finest level) over the lines kept in the cache,
// as MDB_find_near_lines_kept does for the nearest lines: the same junction and status, with
// no line read again after the first search that meets its subdivision. The cache is keyed as
// there, by the criteria the junction search uses (none), so it cannot be shared with a
// nearest-road search under line criteria. The query rectangle and line criteria are restored.
// A subdivision that cannot be read whole sends the search to MDB_find_lines_near.
int MDB_find_lines_near_kept(MDB_map_type* map, const MDB_position_type* position, MDB_line_cache_type* cache,
                             std::uint32_t detail, MDB_junction_type* junction, int n);

// The position matched to the routable pieces of the road whose NET offset match->net_road
// holds, on the most detailed level: the nearest segment over all of them, match->id the number
// of the piece (from 0, in the road's stored order). The query state's level is restored.
int MDB_line_info_at_pos(MDB_map_type* map, const MDB_position_type* position, MDB_line_type* line,
                         std::uint32_t detail, MDB_line_match_type* match);

struct MDB_addr_pos_type;

// The nearest line of the current level (MDB_find_near_lines without a condition); with addr,
// also the address details at the first match's projection (a status 3 of those is no error).
// The line record ends up holding the nearest line.
int MDB_nearest_line(MDB_map_type* map, const MDB_position_type* position, MDB_line_type* line, std::uint32_t detail,
                     MDB_line_match_type* matches, int n, MDB_addr_pos_type* addr);

// Address details (MDB_addr_to_road_pos, nearest mode) of a matched position on the road of the
// line record (its net_road): the match's projection placed on the road's routable pieces. When
// that placing fails, addr is cleared with its label, cities and postal codes -1.
int MDB_nearest_line_info(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail,
                          const MDB_line_match_type* match, MDB_addr_pos_type* addr);

// Line sources over a stretch of the road network: one line per call, 0 with a line, 3 when
// none is left, else the status of a failed read. The lines carry no object id and keep the
// box of the line as read. first starts the source.
int MDB_line_source_first(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail,
                          const MDB_line_source_type* source, MDB_line_source_state_type* state);
int MDB_line_source_next(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail,
                         const MDB_line_source_type* source, MDB_line_source_state_type* state);
// The walk of a link stretch: the road's pieces of the range in walking order, turned to the
// direction of travel, the first begun at the start position and the last ended at the end
// position.
int MDB_stretch_lines(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, const MDB_line_source_type* source,
                      MDB_line_source_state_type* state);

#endif
