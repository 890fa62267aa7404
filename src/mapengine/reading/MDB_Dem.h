#ifndef MDB_DEM_H
#define MDB_DEM_H
// MDB_Dem.h - the DEM subfile: its header and level records, read when a map is opened, the
// selection of one DEM level over a work space the caller supplies, and the tile table.
//
// Layout (offsets from the DEM header position, little-endian):
//   2 "VELMOR DEM", 12 flag word (low 15 bits 1), 21 u32 DEM flags (bits 0-1 unit: 0 metres,
//   1 feet), 25 u16 level count, 31 u16 level record size, 33 u32 level table position.
// A level record is a skip flag followed by 59 bytes (MDB_read_dem_level); a tile entry holds
// the tile's data offset, base elevation, maximum delta and special-value byte.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// Size of the decoder state at the start of a level's work space.
constexpr std::uint32_t MDB_DEM_CODER_SIZE = 576;

// Reads the header and level records of the record's open DEM file. Mode 1 reads only the
// first level record. 0; 1 no file, bad magic or a bad level record; 3 another version, an
// unknown unit or no usable level.
int MDB_read_dem_hdr(MDB_map_type* map, std::uint8_t mode);

// Reads the 59 bytes of a level record at position (just after its skip flag) into the level
// entry of its map level number. 0, or 1 for a failed read or impossible values.
int MDB_read_dem_level(MDB_map_type* map, std::uint32_t position);

// Forgets the selected level and the current tile and rows.
void MDB_dem_reset_tile_state(MDB_map_type* map);

// Work-space bytes MDB_dem_tile_table needs for a level: 0 when the map has no DEM data there.
std::uint32_t MDB_dem_tile_count(MDB_map_type* map, std::uint8_t level);

// Selects a DEM level over the caller's work space, which must stay untouched while the level
// is selected. 0; 2 the work space is too small; 3 no DEM data at that level; or the status of
// reading the tile table into the work space. *used: the bytes taken.
int MDB_dem_tile_table(MDB_map_type* map, std::uint8_t level, void* work, std::uint32_t size, std::uint32_t* used);

// Height and width of a tile of the selected level and whether it is in the last tile column
// or the last tile row.
void MDB_dem_tile_dims(const MDB_map_type* map, std::int32_t tile, std::uint16_t* height, std::uint16_t* width,
                       bool* last_col, bool* last_row);

// Reads a tile's entry and prepares the coder state for the tile. 0, or 1 for a tile index
// outside the level, an entry too short for its fields or a failed read.
int MDB_dem_read_tile_entry(MDB_map_type* map, std::int32_t tile, MDB_dem_coder_type* coder, bool* flat);

#endif
