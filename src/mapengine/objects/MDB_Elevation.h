#ifndef MDB_ELEVATION_H
#define MDB_ELEVATION_H
// MDB_Elevation.h - elevation at a position from the map's selected DEM level: locating the
// position in the sample grid, turning decoded samples into elevations and interpolating.
//
// Elevations are signed 32-bit values in 1/256 metre; MDB_NO_ELEVATION marks a position without
// one. Located rows and columns inside a tile are 16.16 fixed point.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

constexpr std::int32_t MDB_NO_ELEVATION = INT32_MIN;
constexpr std::int32_t MDB_NO_ELEVATION_1 = INT32_MIN + 1;  // internal: passed through interpolation
constexpr std::int16_t MDB_DEM_NO_SAMPLE = -32768;   // decoded sample marked as no elevation
constexpr std::int16_t MDB_DEM_NO_SAMPLE_1 = -32767; // the same, second kind

struct MDB_dem_located_type {
    std::int32_t tile = MDB_DEM_NO_TILE;
    std::uint32_t row = 0xFFFF0000u;  // 16.16 inside the tile
    std::uint32_t col = 0xFFFF0000u;
};

// Mode 0: the nearest sample; any other mode: bilinear interpolation. 0 (the elevation may be
// MDB_NO_ELEVATION); 1 bad data; 3 no DEM, no level selected or a position outside the level.
int MDB_get_elevation(MDB_map_type* map, const MDB_position_type* position, std::uint8_t mode, std::int32_t* elevation);

int MDB_dem_locate(MDB_map_type* map, const MDB_position_type* position, std::uint8_t mode, MDB_dem_located_type* out);

// The sample cell of a position in the selected level: column and row inside the tile (16.16)
// and the tile's column and row. Always 0.
int MDB_dem_cell(const MDB_map_type* map, const MDB_position_type* position, std::uint8_t mode, std::uint32_t* col,
                 std::uint32_t* row, std::int64_t* tile_col, std::int64_t* tile_row);

int MDB_dem_value_at(MDB_map_type* map, const MDB_dem_located_type* located, std::uint8_t mode, std::int32_t* elevation);

// A decoded sample of the current tile to an elevation in the DEM's unit (or a no-sample mark).
void MDB_dem_sample_value(const MDB_map_type* map, std::int32_t* sample, int* status);

// Elevation in the DEM's unit (or a no-sample mark) to 1/256 metre.
std::int32_t MDB_dem_to_metres256(const MDB_map_type* map, std::int32_t value);

// Corners e00 (r, c), e01 (r, c + 1), e10 (r + 1, c), e11 (r + 1, c + 1); fractions 0..65535.
std::int32_t MDB_dem_bilinear(std::uint32_t fx, std::uint32_t fy, std::int32_t e00, std::int32_t e01, std::int32_t e10,
                              std::int32_t e11);
std::int32_t MDB_dem_bilinear_fast(std::uint32_t fx, std::uint32_t fy, std::int32_t e00, std::int32_t e01,
                                   std::int32_t e10, std::int32_t e11);

// The position of a sample (integer row and column inside a tile) of the selected level.
int MDB_dem_sample_position(const MDB_map_type* map, std::int32_t tile, std::uint16_t row, std::uint16_t col,
                            std::int32_t* lat, std::int32_t* lon);

#endif
