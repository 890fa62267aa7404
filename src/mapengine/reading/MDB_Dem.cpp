// The DEM subfile: header and level records, level selection and tile entries.
#include "mapengine/reading/MDB_Dem.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_DemTile.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_HeaderLayout.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::int32_t kLatLimit = 0x40000000;  // 90 degrees
constexpr std::uint64_t kMaxTileSamples = 1u << 22;  // 2048 x 2048

// Null when cur_level is not a valid index; MDB_dem_read_tile_entry turns that into MDB_BAD_DATA.
MDB_dem_level_type* CurrentLevel(MDB_map_type* map)
{
    const std::uint8_t level = map->dem.cur_level;
    if (level >= MDB_LEVELS) return nullptr;
    return &map->dem.levels[level];
}

// The widest tile of a level: the row buffers are sized for it.
std::uint32_t WidestTile(const MDB_dem_level_type& lv)
{
    // The last column is not required to be narrower than the others, so both widths have to be
    // compared.
    return std::max(lv.tile_width, lv.last_col_width);
}

// Bytes an entry's fields take with the given entry flags.
std::uint32_t EntryFieldBytes(std::uint16_t flags)
{
    // An entry is a data offset of 1 to 4 bytes, a base and a largest delta of 1 or 2 bytes each,
    // and an optional special byte. Flags of 0x0D give 2 + 2 + 2 + 0 = 6 bytes; the longest entry
    // is 9, the size of the buffer in MDB_dem_read_tile_entry.
    return (flags & 3u) + 1u + ((flags & 4u) ? 2u : 1u) + ((flags & 8u) ? 2u : 1u) + ((flags & 0x10u) ? 1u : 0u);
}

} // namespace

// The pointers lead into the work space passed to MDB_dem_tile_table, so they are dropped here,
// not freed. After this no level is current until that function succeeds again.
void MDB_dem_reset_tile_state(MDB_map_type* map)
{
    MDB_dem_info_type& dem = map->dem;
    dem.cur_level = MDB_DEM_NO_LEVEL;
    dem.cur_row = MDB_DEM_NO_ROW;
    dem.cur_tile = MDB_DEM_NO_TILE;
    dem.base = 0;
    dem.flat = 0;
    dem.special = 0;
    dem.coder = nullptr;
    dem.prev_row = nullptr;
    dem.row = nullptr;
    dem.table = nullptr;
}

// position is that of the 59 bytes after the record's skip flag. The level's slot is written only
// once all checks have passed, so a refused record leaves the slot as it was.
int MDB_read_dem_level(MDB_map_type* map, std::uint32_t position)
{
    std::uint8_t r[59];
    MDB_section_type rec;
    if (int st = MDB_section_open(&rec, map->dem.file, position, sizeof r, "DEM level record")) return st;
    if (int st = MDB_section_bytes(&rec, r, sizeof r, "DEM level record")) return st;

    const std::uint8_t number = r[0];
    const std::uint32_t tileWidth = MDB_le32(r + 1);
    const std::uint32_t tileHeight = MDB_le32(r + 5);
    // The last tile's sizes and the tile counts are stored minus one, while the ordinary tile
    // sizes are stored as they are: 63 in this field means 64 rows of samples.
    const std::uint32_t lastHeight = MDB_le32(r + 9) + 1u;
    const std::uint32_t lastWidth = MDB_le32(r + 13) + 1u;
    const std::uint32_t cols = MDB_le32(r + 19) + 1u;
    const std::uint32_t rows = MDB_le32(r + 23) + 1u;
    const std::uint16_t entrySize = MDB_le16(r + 29);
    const auto west = static_cast<std::int32_t>(MDB_le32(r + 39));
    const auto north = static_cast<std::int32_t>(MDB_le32(r + 43));
    const auto latStep = static_cast<std::int32_t>(MDB_le32(r + 47));
    const auto lonStep = static_cast<std::int32_t>(MDB_le32(r + 51));

    const MDB_tre_info_type& tre = map->tre;
    // number becomes the index into dem.levels, so it has to be checked before the slot is
    // touched.
    if (number > 8 || number < tre.lowest_level || number > tre.highest_level)
        return MDB_fail("DEM level record: map level", position);
    // The steps are read as signed values, so a field with its top bit set is refused here as
    // negative.
    if (latStep <= 0 || lonStep <= 0) return MDB_fail("DEM level record: sample steps", position + 46);
    if (north > kLatLimit || north < -kLatLimit) return MDB_fail("DEM level record: north", position + 42);
    // A level with data needs tiles of 1 to 65535 samples each way and at least one tile: a
    // zero size (also a wrapped "minus one" field) would divide by zero when a position is
    // located, a larger one would leave the 16-bit sizes kept and the level's box apart.
    // A tile decodes sequentially, so a lookup in its last row may decode all of it: tiles of
    // more than kMaxTileSamples would let a damaged record make one lookup take minutes.
    auto badSize = [](std::uint32_t v) { return v == 0 || v > 0xFFFF; };
    if (entrySize != 0 && (badSize(tileWidth) || badSize(tileHeight) || badSize(lastWidth) || badSize(lastHeight) ||
                           cols == 0 || rows == 0))
        return MDB_fail("DEM level record: tile sizes", position + 1);
    // Takes the larger width and the larger height, which covers the corner tile too. 2048 x 2048
    // just passes; 2049 x 2048 does not.
    if (entrySize != 0 && static_cast<std::uint64_t>(std::max(tileWidth, lastWidth)) *
                                  std::max(tileHeight, lastHeight) > kMaxTileSamples)
        return MDB_fail("DEM level record: tile samples", position + 1);

    // South in 32 bits, as the file's own arithmetic takes it; east in full width (any field
    // values fit 128 bits), then modulo 2^32.
    const std::uint32_t spanRows = tileHeight * (rows - 1u) + lastHeight;
    // Three rows of tiles, 100 samples high with a last row of 50, span 250 samples; at a step of
    // 1000 south lies 250000 units below north. The arithmetic is unsigned because a signed
    // overflow would be undefined.
    const auto south = static_cast<std::int32_t>(static_cast<std::uint32_t>(north) -
                                                 spanRows * static_cast<std::uint32_t>(latStep));
    if (south > kLatLimit || south < -kLatLimit) return MDB_fail("DEM level record: south", position);
    using Wide = __int128;
    const Wide spanCols = static_cast<Wide>(tileWidth) * (static_cast<Wide>(cols) - 1) + lastWidth;
    const Wide eastSum = static_cast<Wide>(west) + spanCols * lonStep;
    std::int32_t east;
    // From the lowest possible west, a span of exactly 2^32 would wrap back to west and leave a
    // box without width, so east is held at the largest value. For other values of west the wrap
    // is kept, and a level that crosses the 180 degree meridian gets an east below its west.
    if (eastSum > 0x7FFFFFFF && west == INT32_MIN) east = 0x7FFFFFFF;  // the whole world
    else east = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned __int128>(eastSum)));

    MDB_dem_level_type& lv = map->dem.levels[number];
    lv.entry_flags = MDB_le16(r + 27);
    lv.entry_size = entrySize;
    lv.tolerance = MDB_le16(r + 17);
    lv.max_elev = static_cast<std::int16_t>(MDB_le16(r + 57));
    lv.min_elev = static_cast<std::int16_t>(MDB_le16(r + 55));
    // The casts to 16 bits lose nothing for a level with data, as badSize has limited its sizes to
    // 65535. With an entry size of 0 the sizes are not checked; MDB_dem_tile_count returns 0 for
    // such a level, which keeps it from being set up.
    lv.tile_width = static_cast<std::uint16_t>(tileWidth);
    lv.tile_height = static_cast<std::uint16_t>(tileHeight);
    lv.last_row_height = static_cast<std::uint16_t>(lastHeight);
    lv.last_col_width = static_cast<std::uint16_t>(lastWidth);
    lv.tile_cols = cols;
    lv.tile_rows = rows;
    lv.table_pos = MDB_le32(r + 31);
    lv.data_pos = MDB_le32(r + 35);
    lv.lat_step = latStep;
    lv.lon_step = lonStep;
    lv.box = {north, east, south, west};
    return MDB_OK;
}

namespace {

// DEM header after the common part: the unit in the low 2 bits of a flag word (0 metres, 1
// feet), the number of level records, their size and where their table starts.
constexpr MDB_hdr_at_type kDemFlags{"DEM flags", 21, 4, 0};
constexpr MDB_hdr_at_type kDemLevelCount{"DEM level count", 25, 2, 0};
constexpr MDB_hdr_at_type kDemLevelRecSize{"DEM level record size", 31, 2, 0};
constexpr MDB_hdr_at_type kDemLevelTable{"DEM level table offset", 33, 4, 0};
constexpr std::uint32_t kDemCommonBytes = 14;  // length, magic and flag word
// The last field read starts at 33 and is 4 bytes long, so the header is needed up to byte 37.
constexpr std::uint32_t kDemHeaderBytes = 37;

} // namespace

// Checks the header, then reads the level records it points to, or at most the first one when mode
// is 1. The map's level range in map->tre must be set beforehand, since MDB_read_dem_level tests
// each record against it.
int MDB_read_dem_hdr(MDB_map_type* map, std::uint8_t mode)
{
    MDB_dem_info_type& dem = map->dem;
    if (!MDB_file_is_open(dem.file)) return MDB_BAD_DATA;
    // Indexed by header offset, so the fields can be fetched with their offsets as declared. The
    // bytes between the common part and the flags are not read and stay zero.
    std::uint8_t h[kDemHeaderBytes] = {};
    MDB_section_type hdr;
    int status = MDB_section_open(&hdr, dem.file, dem.hdr_offset, kDemHeaderBytes, "DEM header");
    if (status == MDB_OK) status = MDB_section_bytes(&hdr, h, kDemCommonBytes, "DEM header: common part");
    if (status != MDB_OK) return status;
    if (std::memcmp(h + MDB_HDR_MAGIC.offset, "VELMOR DEM", MDB_HDR_MAGIC.width) != 0)
        return MDB_fail("DEM header: magic", dem.hdr_offset);
    // The top bit of the flag word is ignored: 0x0001 and 0x8001 are both accepted.
    if ((MDB_hdr_get(h, MDB_HDR_FLAG_WORD) & 0x7FFF) != 1) return MDB_NOT_FOUND;
    dem.hdr_length = static_cast<std::uint16_t>(MDB_hdr_get(h, MDB_HDR_LENGTH));
    // Kept as the limit that MDB_dem_tile_table hands to the coder as data_end.
    dem.file_end = dem.file->size;

    status = MDB_section_seek(&hdr, kDemFlags.offset, "DEM header");
    if (status == MDB_OK)
        status = MDB_section_bytes(&hdr, h + kDemFlags.offset, kDemHeaderBytes - kDemFlags.offset, "DEM header: levels");
    if (status != MDB_OK) return status;
    // Only units 0 and 1 are known; 2 and 3 make the DEM count as not found instead of giving
    // heights in a wrong unit.
    switch (MDB_hdr_get(h, kDemFlags) & 3u) {
    case 0: dem.in_metres = 1; break;
    case 1: dem.in_metres = 0; break;
    default: return MDB_NOT_FOUND;
    }
    const auto count = static_cast<std::uint16_t>(MDB_hdr_get(h, kDemLevelCount));
    const auto recSize = static_cast<std::uint16_t>(MDB_hdr_get(h, kDemLevelRecSize));
    const std::uint32_t table = MDB_hdr_get(h, kDemLevelTable);

    int counted = 0;
    const std::uint32_t records = mode == 1 ? std::min<std::uint32_t>(count, 1) : count;
    // Level records from the table on; a record is 60 bytes whatever the size given (records
    // may overlap), so the table reaches to the end of the file.
    MDB_section_type levels;
    if (records > 0)
        if (int st = MDB_section_open(&levels, dem.file, table, UINT64_MAX, "DEM level table")) return st;
    for (std::uint32_t i = 0; i < records; ++i) {
        const std::uint64_t at = table + static_cast<std::uint64_t>(i) * recSize;
        // Record positions are passed on as 32 bits. Count and record size can each reach 65535,
        // so their product plus the table offset can exceed that; this test keeps the cast below
        // exact.
        if (at + 60 > UINT32_MAX) return MDB_fail("DEM header: level record beyond 32 bits", at);
        std::uint8_t skip = 0;
        status = MDB_section_seek(&levels, at - table, "DEM level record");
        if (status == MDB_OK) status = MDB_section_u8(&levels, &skip, "DEM level record: skip flag");
        if (status != MDB_OK) return status;
        // A non-zero first byte drops the record without checking the rest of it. Otherwise the 59
        // bytes from at + 1 are the level, which makes up the 60 bytes of a record.
        if (skip != 0) continue;
        status = MDB_read_dem_level(map, static_cast<std::uint32_t>(at + 1));
        // One bad record fails the whole header, even though levels read before it are already
        // stored in the map.
        if (status != MDB_OK) return status;
        ++counted;
    }
    // A table whose records are all skipped, or that has none, counts as no DEM.
    if (counted == 0) return MDB_NOT_FOUND;
    MDB_dem_reset_tile_state(map);
    return MDB_OK;
}

// Returns bytes of work space, not a number of tiles: the coder state plus two row buffers of
// 16-bit samples, each 3 entries longer than the widest tile. A width of 256 needs 2 * 2 * 259 =
// 1036 bytes beyond the coder. 0 means that the level cannot be used.
std::uint32_t MDB_dem_tile_count(MDB_map_type* map, std::uint8_t level)
{
    if (!MDB_file_is_open(map->dem.file)) return 0;
    if (level >= MDB_LEVELS || level < map->tre.lowest_level || level > map->tre.highest_level) return 0;
    const MDB_dem_level_type& lv = map->dem.levels[level];
    if (lv.entry_size == 0) return 0;
    return MDB_DEM_CODER_SIZE + 12 + 4 * WidestTile(lv);
}

// Lays out the coder state, the two row buffers and, if there is room, the tile table in the
// caller's work space, and makes the level current. The caller keeps ownership and must leave the
// memory in place until the state is reset or set up again.
int MDB_dem_tile_table(MDB_map_type* map, std::uint8_t level, void* work, std::uint32_t size, std::uint32_t* used)
{
    *used = 0;
    if (!MDB_file_is_open(map->dem.file)) return MDB_NOT_FOUND;
    // Done before the checks, so that a call that fails leaves no pointers into an earlier work
    // space.
    MDB_dem_reset_tile_state(map);
    const std::uint32_t needed = MDB_dem_tile_count(map, level);
    if (needed == 0) return MDB_NOT_FOUND;
    // The coder state holds pointers: a work space that is not aligned for them loses its
    // first bytes to the alignment.
    auto* bytes = static_cast<std::uint8_t*>(work);
    // With an alignment of 8, an address that is 3 past a multiple of 8 skips 5 bytes.
    const std::uintptr_t misalign = reinterpret_cast<std::uintptr_t>(bytes) % alignof(MDB_dem_coder_type);
    const std::uint32_t skip = misalign ? static_cast<std::uint32_t>(alignof(MDB_dem_coder_type) - misalign) : 0;
    // size < skip is tested first, because size - skip would otherwise wrap to a huge unsigned
    // value and pass.
    if (work == nullptr || size < skip || size - skip < needed) return MDB_NO_ROOM;
    bytes += skip;
    size -= skip;
    std::memset(bytes, 0, size);

    MDB_dem_info_type& dem = map->dem;
    const MDB_dem_level_type& lv = dem.levels[level];
    const std::uint32_t rowEntries = WidestTile(lv) + 3;
    auto* coder = new (bytes) MDB_dem_coder_type();
    dem.coder = coder;
    dem.prev_row = reinterpret_cast<std::uint16_t*>(bytes + MDB_DEM_CODER_SIZE);
    dem.row = dem.prev_row + rowEntries;
    *used = needed + skip;

    const std::uint64_t tableSize = static_cast<std::uint64_t>(lv.entry_size) * lv.tile_rows * lv.tile_cols;
    if (tableSize <= size - needed && tableSize <= 65535) {
        std::uint8_t* table = bytes + needed;
        const int status = MDB_record_at(dem.file, lv.table_pos, table, static_cast<std::uint32_t>(tableSize),
                                         "DEM tile table");
        if (status != MDB_OK) {
            MDB_dem_reset_tile_state(map);
            return status;
        }
        // With table set, MDB_dem_read_tile_entry copies entries from memory; while it is null,
        // that function reads each entry from the file.
        dem.table = table;
        *used += static_cast<std::uint32_t>(tableSize);
    }
    // The coder points at members of map->dem, so the map must not move while the coder is in use.
    coder->stream = &dem.tile_bits;
    coder->file = &dem.file;
    coder->data_end = dem.file_end;
    coder->near = lv.tolerance;
    // Set last, so a level is current only when its buffers and coder are ready.
    dem.cur_level = level;
    return MDB_OK;
}

// Tiles are numbered row by row from 0. With 10 columns and 3 rows, tile 29 is in row 2 and column
// 9, so both flags are set and both last sizes apply. The tile is not tested against the number of
// tiles; MDB_dem_read_tile_entry does that before it calls here.
void MDB_dem_tile_dims(const MDB_map_type* map, std::int32_t tile, std::uint16_t* height, std::uint16_t* width,
                       bool* last_col, bool* last_row)
{
    const std::uint8_t level = map->dem.cur_level;
    *height = *width = 0;
    *last_col = *last_row = false;
    if (level >= MDB_LEVELS) return;
    const MDB_dem_level_type& lv = map->dem.levels[level];
    if (lv.tile_cols == 0 || tile < 0) return;
    const auto t = static_cast<std::uint32_t>(tile);
    *last_row = lv.tile_rows == t / lv.tile_cols + 1;
    *last_col = lv.tile_cols == t % lv.tile_cols + 1;
    *height = *last_row ? lv.last_row_height : lv.tile_height;
    *width = *last_col ? lv.last_col_width : lv.tile_width;
}

// Needs a current level from MDB_dem_tile_table. It fills the coder with what decoding one tile
// takes, and the base, flat and special values of the map's DEM state.
int MDB_dem_read_tile_entry(MDB_map_type* map, std::int32_t tile, MDB_dem_coder_type* coder, bool* flat)
{
    MDB_dem_info_type& dem = map->dem;
    // Cleared first, so that after an error nothing of the previous tile is left to be taken for
    // this one.
    coder->maxval = 0;
    coder->width = coder->height = 0;
    coder->data_pos = 0;
    dem.base = 0;
    dem.special = 0;
    dem.flat = 0;
    *flat = false;
    const MDB_dem_level_type* lv = CurrentLevel(map);
    if (!lv) return MDB_BAD_DATA;
    const std::uint64_t tiles = static_cast<std::uint64_t>(lv->tile_cols) * lv->tile_rows;
    if (tile < 0 || static_cast<std::uint64_t>(tile) >= tiles) return MDB_BAD_DATA;
    const std::uint16_t flags = lv->entry_flags;
    const std::uint32_t fieldBytes = EntryFieldBytes(flags);
    // An entry may be longer than its fields, and the surplus is ignored. A shorter one is
    // refused, since its last fields would come from the next entry.
    if (fieldBytes > lv->entry_size) return MDB_BAD_DATA;

    std::uint8_t e[9] = {};
    const std::uint64_t offset = static_cast<std::uint64_t>(tile) * lv->entry_size;
    if (dem.table) {
        std::memcpy(e, dem.table + offset, fieldBytes);
    } else {
        const std::uint64_t at = lv->table_pos + offset;
        const int status = MDB_record_at(dem.file, at, e, fieldBytes, "DEM tile table entry");
        if (status != MDB_OK) return status;
    }
    const unsigned offBytes = (flags & 3u) + 1u;
    const std::uint32_t dataOffset = MDB_le_n(e, offBytes);
    const std::uint8_t* p = e + offBytes;
    if (flags & 4u) {
        dem.base = static_cast<std::int16_t>(MDB_le16(p));
        p += 2;
    } else {
        // The base is signed in both widths: a single byte of 0xFE is -2. The largest delta below
        // is unsigned.
        dem.base = static_cast<std::int8_t>(*p++);
    }
    std::uint16_t maxDelta;
    if (flags & 8u) {
        maxDelta = MDB_le16(p);
        p += 2;
    } else {
        maxDelta = *p++;
    }
    if (flags & 0x10u) dem.special = *p;

    // A largest delta of 0 means that all samples equal the base, so there is nothing to decode
    // and data_pos stays 0.
    if (maxDelta == 0) {
        dem.flat = 1;
        *flat = true;
    } else {
        coder->maxval = maxDelta;
        coder->data_pos = lv->data_pos + dataOffset;
    }
    bool lastCol, lastRow;
    // Sizes are filled in for flat tiles too.
    MDB_dem_tile_dims(map, tile, &coder->height, &coder->width, &lastCol, &lastRow);
    return MDB_OK;
}
