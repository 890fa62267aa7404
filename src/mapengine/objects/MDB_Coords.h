#ifndef MDB_COORDS_H
#define MDB_COORDS_H
// MDB_Coords.h - coordinate streams of lines and areas: the delta stream after a shape's first
// point, its refinement streams for extra precision, and the table-coded stream of newer maps.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>
#include <vector>

struct MDB_coord_width_type {
    std::uint8_t bits = 0;  // field width from the width table
    bool fixed = false;     // every delta of the axis has one sign
    bool negative = false;  // that sign
};

// Reader of one coordinate stream of the RGN subfile. Bits are taken least significant first;
// no read goes past the stream's bytes_left.
struct MDB_coord_reader_type {
    std::uint8_t bits = 0;   // resolution (main and form-0 streams) or delta width (form 1)
    std::uint8_t flags = 0;  // 1 a flag bit per point, 2 keep it in the latitude, 4 extra-bits header
    std::uint32_t bytes_left = 0;
    MDB_position_type start{0, 0};
    MDB_map_type* map = nullptr;
    std::uint32_t position = 0;  // file position of the stream's first byte; its bits, least
                                 // significant first, are read through the map's coordinate stream
    MDB_bits_type* stream = nullptr;  // that stream, while decoding
    std::uint8_t stream_flags = 0;  // 4 presence bit before each point's extra bits, 8 keep them
    MDB_coord_width_type lon_w, lat_w;
    std::uint8_t extra = 0;  // extra bits per point
    std::uint32_t refine_limit = 0x7FFF;  // form-0 refinement: points it may correct, at most
    MDB_position_type pos{0, 0};
    MDB_box_type box{0, 0, 0, 0};  // while decoding, east and west relative to the start longitude
};

enum : int {
    MDB_STREAM_POINTS = 0,  // decode the points after the first
    MDB_STREAM_REFINE = 1,  // a form-0 refinement of points already decoded
};

// Reads the stream header and runs the point decoder (form MDB_STREAM_POINTS, pushing into
// points when given) or the refinement (MDB_STREAM_REFINE, correcting points in place), under
// the process-wide coordinate-stream lock. Returns the points delivered or refined, 0 when the
// stream has no data. A refinement corrects the points in order, at most rd->refine_limit of
// them (the caller's detail count); the points after those keep their decoded positions.
int MDB_coord_stream_read(MDB_coord_reader_type* rd, std::vector<MDB_position_type>* points, int form);

// Fixed-width refinement list (form 1): rd->bits is the delta width w, rd->position and
// rd->bytes_left the list. Returns the points refined; the list is cut to them.
int MDB_coord_refine(MDB_coord_reader_type* rd, std::vector<MDB_position_type>* points);

// A table-coded stream of an extended line or area: every difference and extra value is a
// symbol of a Huffman table; bits are read most significant first.
struct MDB_table_stream_type {
    const MDB_huff_table_type* table = nullptr;
    std::uint32_t position = 0;  // first byte of the stream in the RGN file
    std::uint32_t length = 0;    // its bytes
    std::uint8_t level_bits = 0;
    std::uint8_t extra_bits = 0;  // extra-precision bit count e of the subdivision
    std::uint32_t detail = 0;
    bool area = false;
};

// Decodes the stream into points (the first point given), and their box. 0, or 1 for a stream
// shorter than its sign bits, an extra value wider than the free low bits or a bad table.
int MDB_coord_table_stream(MDB_map_type* map, const MDB_table_stream_type* stream, MDB_position_type first,
                           std::vector<MDB_position_type>* points, MDB_box_type* box);

// Box of a point list (north, east, south, west), longitudes around the first.
void MDB_points_box(const std::vector<MDB_position_type>& points, MDB_box_type* box);

#endif
