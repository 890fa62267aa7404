// Elevation lookup: locating a position in the selected DEM level, decoded samples to
// elevations, nearest sample and bilinear interpolation.
#include "mapengine/objects/MDB_Elevation.h"

#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/reading/MDB_DemTile.h"
#include "mapengine/reading/MDB_Geometry.h"

namespace {

// Gatekeeper for the lookups below: a non-null result means the file is open and cur_level is
// inside both the levels array and the range the map itself declares. An entry_size of 0 marks a
// level without usable data. Callers index tiles from the result without repeating these tests.
const MDB_dem_level_type* UsableLevel(const MDB_map_type* map)
{
    const MDB_dem_info_type& dem = map->dem;
    if (!MDB_file_is_open(dem.file)) return nullptr;
    const std::uint8_t level = dem.cur_level;
    if (level >= MDB_LEVELS || level < map->tre.lowest_level || level > map->tre.highest_level) return nullptr;
    const MDB_dem_level_type& lv = dem.levels[level];
    return lv.entry_size == 0 ? nullptr : &lv;
}

// Only a box spanning the full 32-bit longitude range counts; one unit less on either side and the
// level is treated as having a real east edge.
bool Wraps(const MDB_dem_level_type& lv)
{
    return lv.box.east == 0x7FFFFFFF && lv.box.west == INT32_MIN;
}

bool IsNone(std::int32_t e)
{
    return e == MDB_NO_ELEVATION || e == MDB_NO_ELEVATION_1;
}

// Halves away from zero, after dividing by 2^(shift + 1).
std::int64_t RoundShift(std::int64_t v, unsigned shift)
{
    // With v = 384 and shift = 7 the quotient is 1.5: 384 >> 7 is 3, plus 1 is 4, halved gives 2.
    return v >= 0 ? ((v >> shift) + 1) >> 1 : ((v >> shift) - 1) >> 1;
}

// The elevation (1/256 m) of sample (row, col) of a tile, decoding as needed.
int Fetch(MDB_map_type* map, std::int32_t tile, std::uint16_t row, std::uint16_t col, std::int32_t* elevation)
{
    MDB_dem_info_type& dem = map->dem;
    const std::uint16_t* buffer;
    if (tile == dem.cur_tile && row == dem.cur_row) {
        buffer = dem.row;
    } else if (tile == dem.cur_tile && dem.cur_row != MDB_DEM_NO_ROW && row + 1 == dem.cur_row) {
        // Interpolation asks for a row and then the one below it, so afterwards the upper row is
        // still held here and the next lookup in the same cell needs no decoding. The
        // MDB_DEM_NO_ROW test keeps that mark from being taken for a real row number.
        buffer = dem.prev_row;
    } else {
        const int status = MDB_dem_load_row(map, tile, row);
        if (status != MDB_OK) return status;
        buffer = dem.row;
    }
    // Index 0 of the row buffer is a border entry, so column 0 of the tile is at index 1.
    std::int32_t sample = buffer[col + 1];
    int status = MDB_OK;
    // The conversion reads the flat, special and base fields currently in dem, so it has to run
    // before another load can change them.
    MDB_dem_sample_value(map, &sample, &status);
    if (status != MDB_OK) return status;
    *elevation = MDB_dem_to_metres256(map, sample);
    return MDB_OK;
}

// A located sample one step beyond the last column (or row) of the level lies outside every
// tile. It wraps to the first column on a level round the whole world and is otherwise held
// to the last sample, rather than reading the row buffer's border.
void HoldInside(const MDB_map_type* map, const MDB_dem_level_type& lv, std::int32_t* tile, std::uint32_t* row,
                std::uint32_t* col)
{
    std::uint16_t h, w;
    bool lastCol, lastRow;
    MDB_dem_tile_dims(map, *tile, &h, &w, &lastCol, &lastRow);
    if ((*col >> 16) >= w && lastCol) {
        // The remainder is the tile's column, so subtracting it gives the first tile of the same
        // tile row: with 10 tile columns, tile 29 becomes 29 - 9 = 20. Holding to the last sample
        // also clears the 16-bit fraction, which leaves no weight on a neighbour beyond the edge.
        if (Wraps(lv)) {
            *tile -= static_cast<std::int32_t>(static_cast<std::uint32_t>(*tile) % lv.tile_cols);
            *col = 0;
        } else {
            *col = static_cast<std::uint32_t>(w - 1) << 16;
        }
    }
    if ((*row >> 16) >= h && lastRow) *row = static_cast<std::uint32_t>(h - 1) << 16;
}

} // namespace

// Returns MDB_OK even for a position outside the grid; callers must test tile_col and tile_row,
// which are then -1. On success col and row are 16.16 fixed-point offsets inside the tile, with a
// zero fraction in mode 0.
int MDB_dem_cell(const MDB_map_type* map, const MDB_position_type* position, std::uint8_t mode, std::uint32_t* col,
                 std::uint32_t* row, std::int64_t* tile_col, std::int64_t* tile_row)
{
    const MDB_dem_level_type& lv = map->dem.levels[map->dem.cur_level < MDB_LEVELS ? map->dem.cur_level : 0];
    *col = *row = 0;
    *tile_col = *tile_row = -1;
    if (lv.lat_step <= 0 || lv.lon_step <= 0 || lv.tile_width == 0 || lv.tile_height == 0) return MDB_OK;
    // Longitudes are on a 32-bit circle, so a position numerically west of the box edge is reached
    // by going once round.
    std::int64_t lonOff = static_cast<std::int64_t>(position->lon) - lv.box.west;
    while (lonOff < 0) lonOff += std::int64_t{1} << 32;
    // Offsets in sample steps with 16 fraction bits, computed in 64 bits because the
    // multiplication exceeds 32. An offset of 2.5 steps gives 163840: other modes split it into
    // column 2 and fraction 32768, mode 0 rounds it to column 3.
    const std::int64_t x = lonOff * 65536 / lv.lon_step;
    // Rows count southwards from the north edge, so a position north of the box comes out
    // negative.
    const std::int64_t y = (static_cast<std::int64_t>(lv.box.north) - position->lat) * 65536 / lv.lat_step;
    std::int64_t r, c;
    if (mode != 0) {
        r = y >> 16;
        c = x >> 16;
    } else {
        r = RoundShift(y, 15);
        c = RoundShift(x, 15);
    }
    if (r < 0 || c < 0) return MDB_OK;
    std::int64_t tr = r / lv.tile_height;
    std::int64_t tc = c / lv.tile_width;
    // Samples past the last tile stay with that tile under a larger inner index: with 3 tile rows
    // of height 64, row 200 becomes tile row 2, inner row 72. HoldInside deals with such an index
    // later. A level with no tile rows or columns yields -1 here, which MDB_dem_locate reports as
    // not found.
    if (tr >= lv.tile_rows) tr = lv.tile_rows - std::int64_t{1};
    if (tc >= lv.tile_cols) tc = lv.tile_cols - std::int64_t{1};
    std::int64_t rowIn = (r - tr * lv.tile_height) * 65536;
    std::int64_t colIn = (c - tc * lv.tile_width) * 65536;
    if (mode != 0) {
        rowIn += y & 0xFFFF;
        colIn += x & 0xFFFF;
    }
    *tile_row = tr;
    *tile_col = tc;
    *row = static_cast<std::uint32_t>(rowIn);
    *col = static_cast<std::uint32_t>(colIn);
    // Beyond the 16.16 range the cell cannot be inside its tile.
    if (rowIn > 0xFFFFFFFFll || colIn > 0xFFFFFFFFll) *tile_row = *tile_col = -1;
    return MDB_OK;
}

int MDB_dem_locate(MDB_map_type* map, const MDB_position_type* position, std::uint8_t mode, MDB_dem_located_type* out)
{
    *out = MDB_dem_located_type{};
    const MDB_dem_level_type* lv = UsableLevel(map);
    if (!lv) return MDB_NOT_FOUND;
    // A step of 0 is bad data, while a negative step passes on to MDB_dem_cell, which leaves the
    // tile at -1, and ends as not found.
    if (lv->lat_step == 0 || lv->lon_step == 0) return MDB_BAD_DATA;
    std::uint8_t inside = 0;
    MDB_point_in_box(&lv->box, position, &inside);
    if (!inside) return MDB_NOT_FOUND;
    std::uint32_t col, row;
    std::int64_t tc, tr;
    MDB_dem_cell(map, position, mode, &col, &row, &tc, &tr);
    if (tc < 0 || tr < 0) return MDB_NOT_FOUND;
    // Tiles are numbered row by row: with 10 tile columns, tile row 2 and column 3 give tile 23.
    // The product is formed in 64 bits so that the range test can see an index too large for
    // out->tile.
    const std::int64_t tile = tr * lv->tile_cols + tc;
    if (tile > INT32_MAX) return MDB_BAD_DATA;
    out->tile = static_cast<std::int32_t>(tile);
    out->row = row;
    out->col = col;
    return MDB_OK;
}

void MDB_dem_sample_value(const MDB_map_type* map, std::int32_t* sample, int* status)
{
    const MDB_dem_info_type& dem = map->dem;
    const MDB_dem_coder_type* c = dem.coder;
    if (!c || dem.cur_level >= MDB_LEVELS) {
        *status = MDB_BAD_DATA;
        return;
    }
    const MDB_dem_level_type& lv = dem.levels[dem.cur_level];
    const std::uint8_t special = dem.special;
    *status = MDB_OK;
    // A flat tile carries no sample data, so 0 is the only valid input and the special bits alone
    // choose between a mark and the base elevation.
    if (dem.flat) {
        if (*sample != 0) *status = MDB_BAD_DATA;
        else if (special & 1) *sample = MDB_DEM_NO_SAMPLE_1;
        else if (special & 0xFE) *sample = MDB_DEM_NO_SAMPLE;
        else *sample = dem.base;
        return;
    }
    const std::int32_t near = c->near;
    // The top of the coded range is reserved for the no-elevation marks, and t is where it starts.
    // With maxval 20, near 0 and special 3, t is 20, then 19 after bit 1: sample 19 is the second
    // kind, 20 the first, and 18 or less an elevation.
    std::int32_t t = (special & 1) ? c->maxval - near : c->maxval + 1;
    for (int bit = 1; bit < 8; ++bit)
        if (special & (1 << bit)) t -= (special & 1) ? near * 2 + 1 : near + 1;
    const std::int32_t s = *sample;
    // This band starts at t itself, so it must be tested before the general s >= t case, which
    // would swallow it.
    if ((special & 1) && s >= t && s <= t + 2 * near) {
        *sample = MDB_DEM_NO_SAMPLE_1;
    } else if (s >= t) {
        *sample = MDB_DEM_NO_SAMPLE;
    } else {
        std::int32_t e = s + dem.base;
        // Clamping to the level's limits keeps a reconstructed value within the declared range.
        if (e > lv.max_elev) e = lv.max_elev;
        if (e < lv.min_elev) e = lv.min_elev;
        *sample = e;
    }
}

std::int32_t MDB_dem_to_metres256(const MDB_map_type* map, std::int32_t value)
{
    // The marks must be caught before scaling, which would turn them into plausible heights.
    if (value == MDB_DEM_NO_SAMPLE || value == MDB_DEM_NO_SAMPLE_1) return MDB_NO_ELEVATION;
    if (map->dem.in_metres) return value * 256;
    // A value of 100 gives 1997500, which divided by 256 and rounded is 7803, in 1/256 m.
    const std::int64_t p = static_cast<std::int64_t>(value) * 19975;
    return static_cast<std::int32_t>(RoundShift(p, 7));
}

std::int32_t MDB_dem_bilinear(std::uint32_t fx, std::uint32_t fy, std::int32_t e00, std::int32_t e01, std::int32_t e10,
                              std::int32_t e11)
{
    std::int32_t* corners[4] = {&e00, &e01, &e10, &e11};
    // The corner nearest to the position decides whether there is an elevation at all: fx = 40000
    // and fy = 10000 select index 1, e01. If it has one, it also replaces any corner without, so
    // that marks never enter the arithmetic.
    const std::int32_t nearest = *corners[(fy >= 32768 ? 2 : 0) + (fx >= 32768 ? 1 : 0)];
    if (IsNone(nearest)) return nearest;
    for (std::int32_t* e : corners)
        if (IsNone(*e)) *e = nearest;
    // Both column sides are interpolated downwards with 8 extra fraction bits, which the final
    // rounding removes. For e00 = 0, e10 = 256 and fy = 32768, l is 32768, that is 128 * 256.
    const std::int64_t l = static_cast<std::int64_t>(e00) * 256 + ((static_cast<std::int64_t>(e10) - e00) * fy >> 8);
    const std::int64_t r = static_cast<std::int64_t>(e01) * 256 + ((static_cast<std::int64_t>(e11) - e01) * fy >> 8);
    const std::int64_t v = l + ((r - l) * fx >> 16);
    const std::int64_t result = RoundShift(v, 7);
    if (result > 0x7FFFFFFF || result < -0x7FFFFFFF) return MDB_NO_ELEVATION;
    return static_cast<std::int32_t>(result);
}

std::int32_t MDB_dem_bilinear_fast(std::uint32_t fx, std::uint32_t fy, std::int32_t e00, std::int32_t e01,
                                   std::int32_t e10, std::int32_t e11)
{
    std::int32_t* corners[4] = {&e00, &e01, &e10, &e11};
    const std::int32_t nearest = *corners[(fy >= 32768 ? 2 : 0) + (fx >= 32768 ? 1 : 0)];
    if (IsNone(nearest)) return nearest;
    for (std::int32_t* e : corners)
        if (IsNone(*e)) *e = nearest;
    const std::int64_t dl = static_cast<std::int64_t>(e10) - e00;
    const std::int64_t dr = static_cast<std::int64_t>(e11) - e01;
    // The largest weight below is 255, and 255 * 0x808080 still fits a signed 32-bit value;
    // steeper cells take the exact routine. This path uses 8-bit weights and drops fractions, so
    // its results can differ slightly from MDB_dem_bilinear.
    if (dl > 0x808080 || dl < -0x808080 || dr > 0x808080 || dr < -0x808080)
        return MDB_dem_bilinear(fx, fy, e00, e01, e10, e11);
    const std::int64_t l = e00 + (((fy >> 8) * dl) >> 8);
    const std::int64_t r = e01 + (((fy >> 8) * dr) >> 8);
    return static_cast<std::int32_t>(l + (((fx >> 8) * (r - l)) >> 8));
}

// Pass the mode the position was located with. Mode 0 ignores the fractions and relies on
// MDB_dem_locate having rounded already; a cell located in another mode would give its upper left
// sample instead of the nearest.
int MDB_dem_value_at(MDB_map_type* map, const MDB_dem_located_type* located, std::uint8_t mode, std::int32_t* elevation)
{
    const MDB_dem_level_type* lv = UsableLevel(map);
    if (!lv) return MDB_BAD_DATA;
    std::int32_t tile = located->tile;
    std::uint32_t rowFx = located->row, colFx = located->col;
    if (tile < 0) return MDB_BAD_DATA;
    HoldInside(map, *lv, &tile, &rowFx, &colFx);
    const auto r = static_cast<std::uint16_t>(rowFx >> 16);
    const auto c = static_cast<std::uint16_t>(colFx >> 16);
    if (mode == 0) return Fetch(map, tile, r, c, elevation);

    // Read after HoldInside, which may have moved the cell to another tile.
    std::uint16_t h, w;
    bool lastCol, lastRow;
    MDB_dem_tile_dims(map, tile, &h, &w, &lastCol, &lastRow);
    const bool wraps = Wraps(*lv);
    std::int32_t e[4];
    // Bit 1 of i steps down a row and bit 0 a column, giving the order e00, e01, e10, e11. Both
    // upper samples come first, so inside one tile the rows are requested in decoding order.
    for (int i = 0; i < 4; ++i) {
        std::int32_t t = tile;
        std::uint32_t cr = r + (i >> 1);
        std::uint32_t cc = c + (i & 1);
        // The tile below is one full tile row further on. With 10 tile columns, the corner
        // diagonal to tile 23 is 23 + 10 + 1 = 34.
        if (cr == h && !lastRow) {
            t += static_cast<std::int32_t>(lv->tile_cols);
            cr = 0;
        }
        if (cc == w && !lastCol) {
            t += 1;
            cc = 0;
        } else if (cc == w && lastCol && wraps) {
            // t may already point to the tile row below, and the remainder keeps it there: 39
            // becomes 30.
            t -= static_cast<std::int32_t>(static_cast<std::uint32_t>(t) % lv->tile_cols);
            cc = 0;
        }
        // Still outside: beyond the last sample row or column of a level that does not wrap.
        if (cr >= h || cc >= w) {
            // Relies on corner 0 having been fetched first, which holds as long as the located
            // cell lies inside its tile.
            e[i] = e[0];
            continue;
        }
        const int status = Fetch(map, t, static_cast<std::uint16_t>(cr), static_cast<std::uint16_t>(cc), &e[i]);
        if (status != MDB_OK) return status;
    }
    *elevation = MDB_dem_bilinear(colFx & 0xFFFF, rowFx & 0xFFFF, e[0], e[1], e[2], e[3]);
    return MDB_OK;
}

int MDB_get_elevation(MDB_map_type* map, const MDB_position_type* position, std::uint8_t mode, std::int32_t* elevation)
{
    *elevation = MDB_NO_ELEVATION;
    MDB_dem_located_type located;
    int status = MDB_dem_locate(map, position, mode, &located);
    if (status != MDB_OK) return status;
    // A failed lookup leaves the MDB_NO_ELEVATION set at the start. A position over a gap in the
    // data gives the same value with MDB_OK, so only the status tells the two apart.
    status = MDB_dem_value_at(map, &located, mode, elevation);
    if (*elevation == MDB_NO_ELEVATION_1) *elevation = MDB_NO_ELEVATION;
    return status;
}

// The inverse of MDB_dem_cell for whole samples; row and col are not checked against the tile's
// size.
int MDB_dem_sample_position(const MDB_map_type* map, std::int32_t tile, std::uint16_t row, std::uint16_t col,
                            std::int32_t* lat, std::int32_t* lon)
{
    const MDB_dem_level_type* lv = UsableLevel(map);
    if (!lv || tile < 0) return MDB_NOT_FOUND;
    const std::uint32_t tr = static_cast<std::uint32_t>(tile) / lv->tile_cols;
    const std::uint32_t tc = static_cast<std::uint32_t>(tile) % lv->tile_cols;
    // Unsigned arithmetic lets the latitude calculation wrap instead of overflowing a signed type.
    const std::uint32_t rowAll = tr * lv->tile_height + row;
    *lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(lv->box.north) -
                                     rowAll * static_cast<std::uint32_t>(lv->lat_step));
    // With 10 tile columns of width 64, column 5 of tile 23 is 3 * 64 + 5 = 197 steps east of the
    // box edge. The sum is taken in 64 bits and then cut to 32, so a longitude past the top of the
    // range continues from the negative end.
    const std::int64_t colAll = static_cast<std::int64_t>(tc) * lv->tile_width + col;
    *lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(lv->box.west + colAll * lv->lon_step));
    return MDB_OK;
}
