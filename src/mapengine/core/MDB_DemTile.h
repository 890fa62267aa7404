#ifndef MDB_DEMTILE_H
#define MDB_DEMTILE_H
// MDB_DemTile.h - decoding of DEM tiles. Each tile is one bit stream (most significant bit
// first) of a near-lossless predictive coder in the manner of JPEG-LS: limited-length Golomb
// codes, adaptive statistics over four contexts (1 regular samples, 2 and 3 run interruptions;
// 0 is not used) and run mode with the standard's run-length orders. Rows decode strictly in
// order; the per-map record keeps the current and previous rows of the current tile.

#include "mapengine/core/MDB_MapRecord.h"

#include <cstdint>

typedef int (*MDB_dem_read_fn)(std::uint8_t* buffer, std::uint32_t length, std::uint32_t* position, void* user);

constexpr std::uint16_t MDB_DEM_BLOCK = 508;  // bytes fetched per read of tile data

struct MDB_dem_coder_type {
    MDB_dem_read_fn read = nullptr;
    void* user = nullptr;
    std::uint32_t bits = 0;          // the next bits of the stream, most significant first
    std::uint32_t data_pos = 0;      // file position of the tile's bit stream
    std::uint32_t consumed = 0;      // bytes of the stream fetched so far
    std::uint16_t a[3] = {};         // accumulated error magnitudes of contexts 1-3
    std::int16_t b[3] = {};          // accumulated errors (1), counts of negative errors (2, 3)
    std::uint16_t input_index = 0;   // next byte of the block; MDB_DEM_BLOCK forces a refill
    std::uint16_t block_length = 0;  // bytes the last fetch delivered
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
    std::int8_t valid = 0;           // valid bits in the bit buffer
    std::uint8_t phantom = 0;        // zero bytes fed in beyond the data the file holds
    std::uint8_t block[MDB_DEM_BLOCK] = {};
};
static_assert(sizeof(MDB_dem_coder_type) <= 576, "the coder state fits its work-space slot");

// Prepares the coder for a new pass over the current tile (statistics, bit buffer).
int MDB_dem_coder_init(MDB_dem_coder_type* coder);

// Makes row r of tile t the record's current row, for the selected level. 0; 1 no DEM, no level
// or a bad tile; 3 a row outside the tile or a failed read; 1 a corrupt stream.
int MDB_dem_load_row(MDB_map_type* map, std::int32_t tile, std::uint16_t row);

// Decodes forward until row r is current (restarting the tile when r lies behind). The two
// pointers are swapped as rows are decoded.
int MDB_dem_seek_row(std::uint16_t** prev, std::uint16_t** cur, MDB_dem_coder_type* coder, std::uint16_t row);

// Starts the tile's bit stream from its first byte and decodes row 0 into *cur.
int MDB_dem_tile_restart(std::uint16_t* prev, std::uint16_t* cur, MDB_dem_coder_type* coder);

// Decodes the next row into cur from the row above in prev.
int MDB_dem_decode_row(const std::uint16_t* prev, std::uint16_t* cur, MDB_dem_coder_type* coder);

int MDB_dem_decode_regular(MDB_dem_coder_type* coder, int px, int sign, std::uint16_t* value);
int MDB_dem_decode_interruption(MDB_dem_coder_type* coder, int ra, int rb, int ritype, std::uint16_t* value);
int MDB_dem_decode_run(MDB_dem_coder_type* coder, std::uint16_t left, std::uint16_t* length);

// The run-length order table J.
extern const std::uint8_t MDB_dem_run_order[32];

#endif
