#ifndef MDB_DEMTILE_H
#define MDB_DEMTILE_H
// MDB_DemTile.h - decoding of DEM tiles. Each tile is one bit stream (most significant bit
// first) of a near-lossless predictive coder in the manner of JPEG-LS: limited-length Golomb
// codes, adaptive statistics over four contexts (1 regular samples, 2 and 3 run interruptions;
// 0 is not used) and run mode with the standard's run-length orders. Rows decode strictly in
// order; the per-map record keeps the current and previous rows of the current tile.

#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/reading/MDB_Section.h"

#include <cstdint>

struct MDB_dem_coder_type {
    // The tile's bit stream and the file it is read from, both kept by the coder's owner (the
    // coder lives in a caller's work space, which owns nothing): the stream runs from data_pos
    // to data_end.
    MDB_bits_type* stream = nullptr;
    const MDB_file_ptr* file = nullptr;
    std::uint64_t data_end = 0;
    std::uint32_t data_pos = 0;      // file position of the tile's bit stream
    std::uint16_t a[3] = {};         // accumulated error magnitudes of contexts 1-3
    std::int16_t b[3] = {};          // accumulated errors (1), counts of negative errors (2, 3)
    std::uint16_t near = 0;          // tolerance
    std::uint16_t maxval = 0;        // the tile's maximum delta
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t rows_decoded = 0xFFFF;
    std::uint16_t range = 0;
    std::uint8_t qbpp = 0;
    std::uint8_t run_index = 0;
    std::uint8_t unary_limit = 0;
    std::uint8_t saved_j1 = 0;       // J + 1 of the last run
    std::uint8_t n[3] = {};          // occurrence counters of contexts 1-3
    std::uint8_t j = 0;
};
static_assert(sizeof(MDB_dem_coder_type) <= 576, "the coder state fits its work-space slot");

// Prepares the coder's statistics for a new pass over the current tile.
int MDB_dem_coder_init(MDB_dem_coder_type* coder);

// Makes row r of tile t the record's current row, for the selected level. 0; 1 no DEM, no level
// or a bad tile; 3 a row outside the tile or a failed read; 1 a corrupt stream.
int MDB_dem_load_row(MDB_map_type* map, std::int32_t tile, std::uint16_t row);

// Decodes forward until row r is current (restarting the tile when r lies behind). The two
// pointers are swapped as rows are decoded.
int MDB_dem_seek_row(std::uint16_t** prev, std::uint16_t** cur, MDB_dem_coder_type* coder, std::uint16_t row);

// Opens the tile's bit stream at its first byte and decodes row 0 into *cur.
int MDB_dem_tile_restart(std::uint16_t* prev, std::uint16_t* cur, MDB_dem_coder_type* coder);

// Decodes the next row into cur from the row above in prev.
int MDB_dem_decode_row(const std::uint16_t* prev, std::uint16_t* cur, MDB_dem_coder_type* coder);

int MDB_dem_decode_regular(MDB_dem_coder_type* coder, int px, int sign, std::uint16_t* value);
int MDB_dem_decode_interruption(MDB_dem_coder_type* coder, int ra, int rb, int ritype, std::uint16_t* value);
int MDB_dem_decode_run(MDB_dem_coder_type* coder, std::uint16_t left, std::uint16_t* length);

// The run-length order table J.
extern const std::uint8_t MDB_dem_run_order[32];

#endif
