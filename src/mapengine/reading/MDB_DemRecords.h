#ifndef MDB_DEMRECORDS_H
#define MDB_DEMRECORDS_H
// MDB_DemRecords.h - the DEM part of the per-map record: the levels of the elevation grid and
// the tile state of the selected level.

#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_Status.h"

#include <cstdint>

// One DEM level: a grid of samples cut into tiles, read from its level record. An entry size of
// 0 marks an absent level. Widths and heights of the file are kept in their low 16 bits.
struct MDB_dem_level_type {
    std::uint16_t entry_flags = 0;
    std::uint16_t entry_size = 0;
    std::uint16_t tolerance = 0;
    std::int16_t max_elev = 0;
    std::int16_t min_elev = 0;
    std::uint16_t tile_width = 0;
    std::uint16_t tile_height = 0;
    std::uint16_t last_row_height = 0;  // tiles of the last tile row
    std::uint16_t last_col_width = 0;   // tiles of the last tile column
    std::uint32_t tile_cols = 0;
    std::uint32_t tile_rows = 0;
    std::uint32_t table_pos = 0;  // file position of the tile table
    std::uint32_t data_pos = 0;   // file position the tiles' data offsets are added to
    std::int32_t lat_step = 0;
    std::int32_t lon_step = 0;
    MDB_box_type box{0, 0, 0, 0};  // reaches one step beyond the last sample row and column
};

struct MDB_dem_coder_type;  // the tile decoder's state, carved from the caller's work space

constexpr std::uint8_t MDB_DEM_NO_LEVEL = 9;
constexpr std::uint16_t MDB_DEM_NO_ROW = 0xFFFF;
constexpr std::int32_t MDB_DEM_NO_TILE = INT32_MIN;

struct MDB_dem_info_type {
    MDB_file_ptr file;
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
    std::uint8_t in_metres = 1;  // 0: elevations are in feet
    std::uint64_t file_end = 0;  // the DEM file's size
    MDB_dem_level_type levels[MDB_LEVELS];
    // Tile state of the selected level. The pointers lead into the work space the caller gave
    // MDB_dem_tile_table; it must stay valid while the level is selected.
    std::uint8_t flat = 0;
    std::uint8_t special = 0;  // special-value byte of the current tile
    std::uint8_t cur_level = MDB_DEM_NO_LEVEL;
    std::uint16_t cur_row = MDB_DEM_NO_ROW;
    std::int16_t base = 0;  // base elevation of the current tile
    std::int32_t cur_tile = MDB_DEM_NO_TILE;
    MDB_dem_coder_type* coder = nullptr;
    std::uint16_t* prev_row = nullptr;
    std::uint16_t* row = nullptr;  // the current row
    const std::uint8_t* table = nullptr;  // the tile table in memory, or null: read from the file
    MDB_bits_type tile_bits;              // the current tile's bit stream
};

#endif
