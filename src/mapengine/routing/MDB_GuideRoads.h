#ifndef MDB_GUIDEROADS_H
#define MDB_GUIDEROADS_H
// MDB_GuideRoads.h - what guidance reads about the roads of a route: a road's attributes (class,
// level, kind: ordinary, roundabout, ramp, ferry), the link that continues straight on at a
// node, the text of a road sign entry and the joining of sign texts.

#include "mapengine/core/MDB_NetRoad.h"
#include "mapengine/routing/MDB_Maneuver.h"

#include <cstdint>

// The road kind of a line type: 3 ramps (types 8 and 9), 2 roundabouts (12), 4 ferries (27), else 0.
int MDB_road_kind_of_type(int line_type);

// A road's attributes from its record (MDB_road_get) and the line type of its first piece:
// class and level by line type (for records that carry no class data of their own), kind by line
// type. Each output may be null. The whole-road flag is always clear and the one-way flag is
// the record's: the maps here keep neither in the record. 0, or the status of reading the piece.
int MDB_road_attrs(MDB_map_type* map, MDB_ulnk_hdr_type* road, int* level, int* road_class, int* kind, bool* whole_road,
                   bool* one_way);

// The road kind of a link's road in a map, as MDB_link_kind_fn: 3 when the link has no road.
int MDB_link_road_kind(void* map, const MDB_link_type* link, int* kind);

// The link that continues straight on from the arriving link (the node's link on the arriving
// road, pointing back along it) among a node's links: true with *continuing set when one link is
// clearly it. A ramp continues only a ramp. allow_dead_ends: links without a target count too.
bool MDB_straight_link(const MDB_link_type* links, int count, int arriving, int* continuing, bool allow_dead_ends,
                       MDB_link_kind_fn kind_of, void* data);

// A road sign entry: the value in bits 0 to 21, its kind (0 to 5) in bits 23 to 25.
constexpr std::uint32_t MDB_SIGN_VALUE_MASK = 0x3FFFFF;
inline int MDB_sign_kind(std::uint32_t entry) { return static_cast<int>((entry >> 23) & 7); }

// The text of one sign entry: kinds 1 to 5 the label of the value, kind 0 the value in capital
// hexadecimal digits without leading zeros. 2 when the buffer is too small (it then holds as
// much as fits), 1 for a missing buffer or a kind above 5.
int MDB_get_sign_text(MDB_map_type* map, std::uint32_t entry, char* buffer, int size);

// Appends the separator (when the buffer is not empty and the separator fits) and then as much
// of the text as fits; the buffer stays NUL-terminated.
void MDB_text_append(const char* separator, int size, char* buffer, const char* text);

#endif
