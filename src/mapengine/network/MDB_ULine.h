#ifndef MDB_ULINE_H
#define MDB_ULINE_H
// MDB_ULine.h - the routable line pieces of a road: its pieces handed out one by one as line
// records in the road's direction, one piece by number, and the piece number of a line.
//
// A road record comes from MDB_road_get; set its direction to 1 to walk it from its end.
// Pieces are numbered from 0 in the road's direction. Two road forms:
// - roads whose NET record lists their lines by 3-byte line references (byte 0 the line's index
//   in its subdivision, bytes 1 and 2 the subdivision), on the map's current level;
// - roads with their own geometry, on maps whose NET subfile has a road index table (header
//   offset 0x56): each record holds a key of (NET road offset + 1), then the link number of
//   the road in its routing record (1 byte) and the routing record's index (the rest of the
//   record, 1 to 4 bytes). The key width is the low 3 bits of the NET header word at 0x60
//   (1 to 4 bytes; any other value means 3). Such a road's pieces are those of its geometry.
// A piece handed out carries no object id (subdivision and index 0xFFFF).
//
// detail is that of the line readers: with MDB_DETAIL_FLAG_BITS the points keep their flag
// bit in the latitude's bit 0 (on roads with address data the number-node marks).

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// Object id value of a piece, in both halves of the line record's id.
constexpr std::uint16_t MDB_ULINE_NO_ID = 0xFFFF;

// True when the map's roads carry their own geometry.
bool MDB_uline_own_geometry(const MDB_map_type* map);

// The road's number of pieces (finding a road's geometry first when needed). 3 for road -1.
int MDB_uline_count(MDB_map_type* map, MDB_ulnk_hdr_type* road, std::uint32_t* count);

// First piece of the road; 3 when it has none.
int MDB_uline_first(MDB_map_type* map, MDB_ulnk_hdr_type* road, MDB_line_type* line, std::uint32_t detail);
// Next piece; 3 after the last.
int MDB_uline_next(MDB_map_type* map, MDB_ulnk_hdr_type* road, MDB_line_type* line, std::uint32_t detail);
// Piece n, counted in the road's direction; the road's current piece is left as it is. 3 for a
// piece the road does not have.
int MDB_uline_get(MDB_map_type* map, MDB_ulnk_hdr_type* road, std::uint32_t n, MDB_line_type* line,
                  std::uint32_t detail);
// The number, counted in the road's direction, of the piece that is the line with this object
// id; 1 when the line is no piece of the road.
int MDB_link_to_line(MDB_map_type* map, MDB_ulnk_hdr_type* road, std::uint32_t line_id, std::uint32_t* piece);

#endif
