// The DEM subfile: header and level records at map opening, level selection over a work space,
// tile entries and the tile-data read callback.
#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/reading/MDB_DemTile.h"
#include "mapengine/objects/MDB_Elevation.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_MapDem.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using support::Bytes_t;
using support::DemDesc_t;
using support::DemLevel_t;
using support::DemMap_t;

namespace {

// Level 0: 10 x 14 samples in tiles of 4 x 6 (3 x 3 tiles, the last ones 2 rows by 2
// columns); level 1: one tile of 5 x 7.
DemDesc_t TwoLevels()
{
    DemDesc_t d;
    DemLevel_t fine;
    fine.number = 0;
    fine.rows = 10;
    fine.cols = 14;
    fine.tileWidth = 6;
    fine.tileHeight = 4;
    fine.tolerance = 1;
    // Positions are 32-bit angles with 2^32 to the full circle, so 0x40000000 is 90 degrees. Rows
    // run south from north and columns run east from west.
    fine.north = 0x100000;
    fine.west = 0x200000;
    fine.latStep = 0x100;
    fine.lonStep = 0x180;
    // Samples go in row by row and run from 100 to 202. With a tolerance of 1 the coded tiles may
    // differ from this grid by 1, so the tests compare with the builder's decoded samples and not
    // with these numbers.
    for (std::uint32_t r = 0; r < 10; ++r)
        for (std::uint32_t c = 0; c < 14; ++c) fine.grid.push_back(static_cast<std::int32_t>(100 + 7 * r + 3 * c));
    // The copy keeps the corner and the tolerance. Halving the sample counts while doubling the
    // steps keeps the extent: 5 * 0x200 equals 10 * 0x100, and 7 * 0x300 equals 14 * 0x180.
    DemLevel_t coarse = fine;
    coarse.number = 1;
    coarse.rows = 5;
    coarse.cols = 7;
    // Zero sizes ask the builder for a single tile over the whole level, which makes the tile 7
    // samples wide in the work-space count.
    coarse.tileWidth = coarse.tileHeight = 0;
    coarse.latStep = 0x200;
    coarse.lonStep = 0x300;
    // The resize keeps the first 35 fine samples: rows 0 and 1 and half of row 2. The coarse grid
    // is therefore not a thinned version of the fine one, and the two levels must not be compared
    // sample by sample.
    coarse.grid.resize(35);
    d.levels = {fine, coarse};
    return d;
}

// Patches a little-endian field of level record i (offset after its skip flag).
void PatchLevel(Bytes_t& b, std::size_t i, std::size_t offset, std::uint32_t value, unsigned width)
{
    // The first level record starts at byte 41, records are 60 bytes apart, and the 1 skips the
    // flag byte. Offset 47 of level 1 is thus byte 41 + 60 + 1 + 47 = 149. A change to the record
    // layout in the builder has to be followed here.
    support::PutLe(b, 41 + i * 60 + 1 + offset, value, width);
}

} // namespace

TEST(DemSubfile, OpeningReadsTheLevelsIntoTheRecord)
{
    DemDesc_t d = TwoLevels();
    d.demFlags = 1;  // feet
    const support::DemBuilt_t built = support::BuildDem(d);
    DemMap_t m;
    ASSERT_EQ(m.Open(built.bytes), MDB_OK);
    const MDB_dem_info_type& dem = m.map.dem;
    ASSERT_TRUE(MDB_file_is_open(dem.file));
    EXPECT_EQ(dem.in_metres, 0);
    EXPECT_EQ(dem.file_end, built.bytes.size());
    // Opening reads the header and level records but selects nothing. Elevations need a level
    // chosen over a work space first.
    EXPECT_EQ(dem.cur_level, MDB_DEM_NO_LEVEL);
    EXPECT_EQ(dem.cur_tile, MDB_DEM_NO_TILE);

    const MDB_dem_level_type& lv = dem.levels[0];
    EXPECT_EQ(lv.tile_width, 6);
    EXPECT_EQ(lv.tile_height, 4);
    // What the full tiles leave over: 14 - 2 * 6 = 2 columns and 10 - 2 * 4 = 2 rows.
    EXPECT_EQ(lv.last_col_width, 2);
    EXPECT_EQ(lv.last_row_height, 2);
    EXPECT_EQ(lv.tile_cols, 3u);
    EXPECT_EQ(lv.tile_rows, 3u);
    EXPECT_EQ(lv.tolerance, 1);
    // The low two bits give the offset's width less one, 0x04 widens the base to two bytes and
    // 0x08 the delta. 0x0F therefore means 4 + 2 + 2 = 8 bytes an entry.
    EXPECT_EQ(lv.entry_flags, 0x0F);
    EXPECT_EQ(lv.entry_size, 8);
    EXPECT_EQ(lv.table_pos, built.tablePos[0]);
    EXPECT_EQ(lv.min_elev, -32000);
    EXPECT_EQ(lv.max_elev, 32000);
    // The box reaches one step beyond the last sample row and column.
    EXPECT_EQ(lv.box.north, 0x100000);
    EXPECT_EQ(lv.box.west, 0x200000);
    EXPECT_EQ(lv.box.east, 0x200000 + 14 * 0x180);
    EXPECT_EQ(lv.box.south, 0x100000 - 10 * 0x100);
    EXPECT_EQ(dem.levels[1].box.east, 0x200000 + 7 * 0x300);

    // Work space: the coder state, two rows of the widest tile plus three.
    EXPECT_EQ(MDB_dem_tile_count(&m.map, 0), 588u + 4 * 6);
    EXPECT_EQ(MDB_dem_tile_count(&m.map, 1), 588u + 4 * 7);
    EXPECT_EQ(MDB_dem_tile_count(&m.map, 2), 0u);  // above the map's highest level
}

TEST(DemSubfile, HeaderAndLevelChecks)
{
    // A case can change the description before the build, or the finished bytes after it. The
    // second way reaches values at a fixed place in the file without the builder seeing them. The
    // expected outcomes fall into two groups: a version, unit or level list that gives no usable
    // DEM leaves the map open without one, while damaged fields make the opening itself fail.
    struct Case_t {
        const char* what;
        std::function<void(DemDesc_t&)> desc;
        std::function<void(Bytes_t&)> bytes;
        int status;     // of opening the map
        bool hasDem;
        const char* reason = nullptr;  // the check a failure names
    } cases[] = {
        {"good", nullptr, nullptr, MDB_OK, true},
        {"bad magic", nullptr, [](Bytes_t& b) { b[9] = 'X'; }, MDB_BAD_DATA, false, "DEM header: magic"},
        {"another version", [](DemDesc_t& d) { d.flagWord = 2; }, nullptr, MDB_OK, false},
        {"top bit of the flag word", [](DemDesc_t& d) { d.flagWord = 0x8001; }, nullptr, MDB_OK, true},
        {"unit 2", [](DemDesc_t& d) { d.demFlags = 2; }, nullptr, MDB_OK, false},
        {"unit 3 with other bits", [](DemDesc_t& d) { d.demFlags = 0xF3; }, nullptr, MDB_OK, false},
        {"every level skipped", [](DemDesc_t& d) { for (auto& l : d.levels) l.skip = true; }, nullptr, MDB_OK, false},
        {"no level records", nullptr, [](Bytes_t& b) { support::PutLe(b, 25, 0, 2); }, MDB_OK, false},
        {"one level skipped", [](DemDesc_t& d) { d.levels[1].skip = true; }, nullptr, MDB_OK, true},
        {"level above the map's", nullptr, [](Bytes_t& b) { PatchLevel(b, 1, 0, 2, 1); }, MDB_BAD_DATA, false, "DEM level record: map level"},
        {"level above 8", nullptr, [](Bytes_t& b) { PatchLevel(b, 1, 0, 9, 1); }, MDB_BAD_DATA, false, "DEM level record: map level"},
        {"latitude step 0", nullptr, [](Bytes_t& b) { PatchLevel(b, 0, 47, 0, 4); }, MDB_BAD_DATA, false, "DEM level record: sample steps"},
        {"negative longitude step", nullptr, [](Bytes_t& b) { PatchLevel(b, 0, 51, 0xFFFFFF00u, 4); }, MDB_BAD_DATA,
         false, "DEM level record: sample steps"},
        {"north beyond 90", nullptr, [](Bytes_t& b) { PatchLevel(b, 0, 43, 0x40000001, 4); }, MDB_BAD_DATA, false, "DEM level record: north"},
        {"south beyond -90", nullptr, [](Bytes_t& b) { PatchLevel(b, 0, 43, 0xC0000100u, 4); }, MDB_BAD_DATA, false, "DEM level record: south"},
        {"tile width 0", nullptr, [](Bytes_t& b) { PatchLevel(b, 0, 1, 0, 4); }, MDB_BAD_DATA, false, "DEM level record: tile sizes"},
        {"tile height above 65535", nullptr, [](Bytes_t& b) { PatchLevel(b, 0, 5, 0x10004, 4); }, MDB_BAD_DATA, false, "DEM level record: tile sizes"},
        {"tiles of more than 2048 x 2048 samples", nullptr,
         [](Bytes_t& b) {
             // The limit is on the product, not on each side: 4096 * 1025 = 4198400 is just above
             // 2048 * 2048 = 4194304, although both sides are below 65535.
             PatchLevel(b, 0, 1, 4096, 4);
             PatchLevel(b, 0, 5, 1025, 4);
         },
         MDB_BAD_DATA, false, "DEM level record: tile samples"},
        {"tiles of 2048 x 2048 samples", nullptr,
         [](Bytes_t& b) {
             // 4096 * 1024 is exactly 4194304, so the limit itself is still accepted.
             PatchLevel(b, 0, 1, 4096, 4);
             PatchLevel(b, 0, 5, 1024, 4);
         },
         MDB_OK, true},
        {"tile columns wrap to 0", nullptr, [](Bytes_t& b) { PatchLevel(b, 0, 19, 0xFFFFFFFFu, 4); }, MDB_BAD_DATA,
         false, "DEM level record: tile sizes"},
        {"absent level of any size", nullptr,
         [](Bytes_t& b) {
             // A zero in this 2-byte field marks the level as absent. The tile width of 0 patched
             // in next would fail the opening on a present level, as the case for level 0 shows,
             // but here it must be passed over. Level 0 still supplies the DEM.
             PatchLevel(b, 1, 29, 0, 2);
             PatchLevel(b, 1, 1, 0, 4);
         },
         MDB_OK, true},
        {"absent level with sizes beyond 64-bit products", nullptr,
         [](Bytes_t& b) {
             PatchLevel(b, 1, 29, 0, 2);
             // Both tile sizes and both tile counts get their largest value, so multiplying them
             // all would overflow 64 bits. The opening succeeds only if an absent level's sizes
             // are not held against it.
             for (std::size_t at : {1, 5, 19, 23}) PatchLevel(b, 1, at, 0xFFFFFFFFu, 4);
         },
         MDB_OK, true},
        {"header cut short", nullptr, [](Bytes_t& b) { b.resize(30); }, MDB_BAD_DATA, false, "DEM header: levels"},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(k.what);
        DemDesc_t d = TwoLevels();
        if (k.desc) k.desc(d);
        Bytes_t bytes = support::BuildDem(d).bytes;
        if (k.bytes) k.bytes(bytes);
        DemMap_t m;
        // The last failure outlives the call that set it. Without clearing, a reason left by the
        // previous case could satisfy the check below.
        MDB_failure_clear();
        EXPECT_EQ(m.Open(bytes), k.status);
        if (k.reason) {
            // A null here ends the test before the string comparison, which would otherwise report
            // less clearly that no reason was recorded.
            ASSERT_NE(nullptr, MDB_last_failure().what);
            EXPECT_STREQ(k.reason, MDB_last_failure().what);
        }
        // Whether a DEM is there is compared only for maps that opened, so the flag in the failing
        // cases has no effect.
        if (k.status == MDB_OK) {
            EXPECT_EQ(MDB_file_is_open(m.map.dem.file), k.hasDem);
        }
    }
}

TEST(DemSubfile, LevelBoxesAtTheDateLine)
{
    // In the first case 256 * 0x1000000 is 2^32, a full circle, so the plain sum would bring east
    // back onto west and leave an empty box. The expected east is the largest positive value
    // instead. In the second the wrapped east is kept, and it is smaller than west.
    struct Case_t {
        std::int32_t west;
        std::uint32_t cols;
        std::int32_t lonStep;
        std::int32_t east;
    } cases[] = {
        {INT32_MIN, 256, 0x1000000, 0x7FFFFFFF},                    // the whole world ends short of +180
        {0x70000000, 32, 0x1000000, static_cast<std::int32_t>(0x90000000u)},  // 157.5 + 45 wraps to -157.5
        {-0x10000000, 16, 0x1000000, 0},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(k.west);
        DemDesc_t d;
        DemLevel_t lv;
        lv.rows = 2;
        lv.cols = k.cols;
        lv.tileWidth = 64;
        lv.west = k.west;
        lv.lonStep = k.lonStep;
        lv.grid.assign(2 * k.cols, 5);
        d.levels = {lv};
        DemMap_t m;
        ASSERT_EQ(m.Open(support::BuildDem(d).bytes), MDB_OK);
        EXPECT_EQ(m.map.dem.levels[0].box.east, k.east);
    }
}

TEST(DemSubfile, LaterRecordOfALevelWinsAndModeOneReadsTheFirst)
{
    DemDesc_t d = TwoLevels();
    // Both records now claim level 0, so the second one read replaces the first and level 1 stays
    // absent, with an entry size of 0.
    d.levels[1].number = 0;
    d.levels[1].tolerance = 3;
    DemMap_t m;
    ASSERT_EQ(m.Open(support::BuildDem(d).bytes), MDB_OK);
    EXPECT_EQ(m.map.dem.levels[0].tolerance, 3);
    EXPECT_EQ(m.map.dem.levels[0].tile_cols, 1u);
    EXPECT_EQ(m.map.dem.levels[1].entry_size, 0);

    // Wiping the levels makes sure that the values checked next come from the second read and are
    // not left over from the opening.
    for (auto& lv : m.map.dem.levels) lv = MDB_dem_level_type{};
    ASSERT_EQ(MDB_read_dem_hdr(&m.map, 1), MDB_OK);
    EXPECT_EQ(m.map.dem.levels[0].tolerance, 1);
    EXPECT_EQ(m.map.dem.levels[0].tile_cols, 3u);
}

TEST(DemSubfile, SelectingALevelOverTheWorkSpace)
{
    const DemDesc_t d = TwoLevels();
    const support::DemBuilt_t built = support::BuildDem(d);
    DemMap_t m;
    ASSERT_EQ(m.Open(built.bytes), MDB_OK);
    const std::uint32_t count = MDB_dem_tile_count(&m.map, 0);
    // Nine tiles with 8-byte entries take 72 bytes.
    const std::uint32_t table = 8 * 9;
    // A non-zero start shows that a failed selection writes 0 and does not just leave the variable
    // alone.
    std::uint32_t used = 1;

    EXPECT_EQ(m.Select(2, 0x1000, &used), MDB_NOT_FOUND);
    EXPECT_EQ(used, 0u);
    std::vector<std::uint64_t> small(count / 8);
    EXPECT_EQ(MDB_dem_tile_table(&m.map, 0, small.data(), count - 1, &used), MDB_NO_ROOM);
    EXPECT_EQ(m.map.dem.cur_level, MDB_DEM_NO_LEVEL);

    // Entries from the file, or from the table in the work space: the same elevations.
    std::vector<std::int32_t> seen[2];
    for (int inMemory = 0; inMemory < 2; ++inMemory) {
        SCOPED_TRACE(inMemory);
        // One byte too few for the entry table is no error: the level is selected all the same,
        // the table pointer stays null and only the base count is used.
        ASSERT_EQ(m.Select(0, inMemory ? table : table - 1, &used), MDB_OK);
        EXPECT_EQ(used, inMemory ? count + table : count);
        EXPECT_EQ(m.map.dem.table != nullptr, inMemory == 1);
        EXPECT_EQ(m.map.dem.cur_level, 0);
        // The level's tolerance becomes the coder's error bound. Decoding with another value would
        // not reproduce the encoder's samples.
        EXPECT_EQ(m.map.dem.coder->near, 1);
        for (std::uint32_t r = 0; r < 10; ++r)
            for (std::uint32_t c = 0; c < 14; ++c) {
                const MDB_position_type p{0x100000 - static_cast<std::int32_t>(r) * 0x100,
                                          0x200000 + static_cast<std::int32_t>(c) * 0x180};
                std::int32_t e = 0;
                ASSERT_EQ(MDB_get_elevation(&m.map, &p, 0, &e), MDB_OK);
                // Elevations come back in 1/256 units, hence the factor.
                EXPECT_EQ(e, support::DemDecodedSample(built, d, 0, r, c) * 256);
                seen[inMemory].push_back(e);
            }
    }
    EXPECT_EQ(seen[0], seen[1]);

    // A work space that is not aligned for the coder state loses a few bytes to alignment.
    std::vector<std::uint64_t> space(count / 8 + 4);
    // The vector's storage is 8-byte aligned, so an address 3 bytes in has to move on by 5 to be
    // aligned again. The need grows from 612 to 617 bytes, and 616 is refused below.
    auto* odd = reinterpret_cast<std::uint8_t*>(space.data()) + 3;
    ASSERT_EQ(MDB_dem_tile_table(&m.map, 0, odd, count + 5, &used), MDB_OK);
    EXPECT_EQ(used, count + 5);
    const MDB_position_type p{0x100000, 0x200000};
    std::int32_t e = 0;
    ASSERT_EQ(MDB_get_elevation(&m.map, &p, 1, &e), MDB_OK);
    EXPECT_EQ(e, support::DemDecodedSample(built, d, 0, 0, 0) * 256);
    EXPECT_EQ(MDB_dem_tile_table(&m.map, 0, odd, count + 4, &used), MDB_NO_ROOM);

    // A map without DEM has nothing to select.
    DemMap_t none;
    ASSERT_EQ(none.Open({}), MDB_OK);
    EXPECT_EQ(MDB_dem_tile_count(&none.map, 0), 0u);
    EXPECT_EQ(none.Select(0), MDB_NOT_FOUND);
}

TEST(DemSubfile, TileEntriesInEveryWidth)
{
    struct Case_t {
        std::uint16_t flags;
        std::uint16_t entrySize;  // 0: the fields' size
        std::int32_t low, high;   // the tile's elevations
        int status;
    } cases[] = {
        {0x00, 0, -3, 200, MDB_OK},       // 1-byte offset, base sign-extended, 1-byte delta
        {0x05, 0, -300, -100, MDB_OK},    // 2-byte offset and base
        {0x0A, 0, 20, 900, MDB_OK},       // 3-byte offset, 2-byte delta
        {0x1F, 0, 0, 1000, MDB_OK},       // everything wide, with a special-value byte
        {0x03, 12, -100, 100, MDB_OK},    // longer entries: the rest is not read
        {0x0F, 5, 0, 10, MDB_BAD_DATA},   // entries too short for their fields
        {0x00, 0, 7, 7, MDB_OK},          // flat
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(k.flags);
        DemDesc_t d;
        DemLevel_t lv;
        lv.rows = 3;
        lv.cols = 4;
        lv.tileWidth = 2;
        lv.entryFlags = k.flags;
        lv.entrySize = k.entrySize;
        // The two tiles are columns 0-1 and 2-3. The values are placed so that each tile holds
        // both the low and the high one, which gives both the same base and delta.
        lv.grid = {k.low, k.high, k.low, k.low, k.low, k.low, k.high, k.low, k.low, k.low, k.low, k.high};
        // Only the second tile gets the special value, so a byte carried over from one entry to
        // the next would show.
        if (k.flags & 0x10) lv.special[1] = 0x40;
        d.levels = {lv};
        const support::DemBuilt_t built = support::BuildDem(d);
        DemMap_t m;
        ASSERT_EQ(m.Open(built.bytes), MDB_OK);
        for (int inMemory = 0; inMemory < 2; ++inMemory) {
            ASSERT_EQ(m.Select(0, inMemory ? 0x100 : 0), MDB_OK);
            MDB_dem_coder_type* c = m.map.dem.coder;
            for (std::int32_t t = 0; t < 2; ++t) {
                bool flat = true;
                // Entries too short for their fields pass the opening and the selection, and are
                // found only when an entry is read.
                ASSERT_EQ(MDB_dem_read_tile_entry(&m.map, t, c, &flat), k.status);
                if (k.status != MDB_OK) continue;
                const auto& want = built.tiles[0][static_cast<std::size_t>(t)];
                EXPECT_EQ(m.map.dem.base, want.base);
                EXPECT_EQ(c->maxval, want.maxDelta);
                EXPECT_EQ(flat, want.maxDelta == 0);
                EXPECT_EQ(m.map.dem.flat, want.maxDelta == 0 ? 1 : 0);
                EXPECT_EQ(m.map.dem.special, (k.flags & 0x10) && t == 1 ? 0x40 : 0);
                // A flat tile has no samples to decode, so its stream position is not compared.
                if (!flat) {
                    EXPECT_EQ(c->data_pos, want.streamPos);
                }
                EXPECT_EQ(c->width, 2);
                EXPECT_EQ(c->height, 3);
            }
            bool flat = false;
            EXPECT_EQ(MDB_dem_read_tile_entry(&m.map, 2, c, &flat), MDB_BAD_DATA);  // beyond the table
            EXPECT_EQ(MDB_dem_read_tile_entry(&m.map, -1, c, &flat), MDB_BAD_DATA);
        }
    }
}

TEST(DemSubfile, TileDataReadsStopAtTheEndOfTheFile)
{
    const support::DemBuilt_t built = support::BuildDem(TwoLevels());
    DemMap_t m;
    ASSERT_EQ(m.Open(built.bytes), MDB_OK);
    ASSERT_EQ(m.Select(0), MDB_OK);
    const auto end = static_cast<std::uint32_t>(built.bytes.size());
    MDB_dem_coder_type* c = m.map.dem.coder;
    // The smallest tile will do, since only the range opened for the stream matters. The row
    // buffers then need 1 + 3 samples.
    c->width = c->height = 1;
    c->maxval = 1;
    // A tile stream that starts three bytes before the file's end holds just those bytes.
    std::vector<std::uint16_t> prev(4), cur(4);
    c->data_pos = end - 3;
    // The result is not checked: the last three bytes of the file were not written as this tile's
    // stream, so decoding them may end either way.
    MDB_dem_tile_restart(prev.data(), cur.data(), c);
    EXPECT_EQ(m.map.dem.tile_bits.sec.start, end - 3u);
    EXPECT_EQ(m.map.dem.tile_bits.sec.end, end);
    // One at the end has nothing to read.
    c->data_pos = end;
    EXPECT_EQ(MDB_dem_tile_restart(prev.data(), cur.data(), c), MDB_BAD_DATA);
    EXPECT_STREQ(MDB_last_failure().what, "DEM tile data");
    // Nor has any tile once the file is closed.
    MDB_close_map(&m.map);
    // Position 0 lay well inside the file while it was open, so this failure comes from the closed
    // file and not from the end check above.
    c->data_pos = 0;
    EXPECT_EQ(MDB_dem_tile_restart(prev.data(), cur.data(), c), MDB_BAD_DATA);
}

TEST(DemSubfile, ACopiedRecordSelectsItsOwnLevel)
{
    const support::DemBuilt_t built = support::BuildDem(TwoLevels());
    DemMap_t m;
    ASSERT_EQ(m.Open(built.bytes), MDB_OK);
    ASSERT_EQ(m.Select(0), MDB_OK);
    // The point lies between samples, 2.5 rows south and 2 2/3 columns east of the corner.
    const MDB_position_type p{0x100000 - 0x280, 0x200000 + 0x400};
    std::int32_t want = 0;
    ASSERT_EQ(MDB_get_elevation(&m.map, &p, 1, &want), MDB_OK);

    // The copy must not decode into the work space of the original's thread.
    MDB_map_type copy;
    MDB_copy_map_rec(&copy, &m.map);
    EXPECT_EQ(copy.dem.coder, nullptr);
    std::int32_t e = 0;
    EXPECT_EQ(MDB_get_elevation(&copy, &p, 1, &e), MDB_NOT_FOUND);
    // 612 / 8 rounds down to 76 words, or 608 bytes. The extra word brings the space to 616,
    // enough for the count.
    std::vector<std::uint64_t> work(MDB_dem_tile_count(&copy, 0) / 8 + 1);
    std::uint32_t used = 0;
    ASSERT_EQ(MDB_dem_tile_table(&copy, 0, work.data(), static_cast<std::uint32_t>(work.size() * 8), &used), MDB_OK);
    ASSERT_EQ(MDB_get_elevation(&copy, &p, 1, &e), MDB_OK);
    EXPECT_EQ(e, want);
    // Asking the original again after the copy has decoded shows that neither disturbs the other's
    // rows.
    ASSERT_EQ(MDB_get_elevation(&m.map, &p, 1, &e), MDB_OK);
    EXPECT_EQ(e, want);
    MDB_close_map(&copy);
}
