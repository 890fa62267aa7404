// DEM tile decoding: round trips through the fixture's encoder, hand-written streams, the
// run-order bookkeeping, row seeking and damaged tiles.
#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/reading/MDB_DemTile.h"
#include "mapengine/objects/MDB_Elevation.h"

#include "support/SUP_MapDem.h"
#include "support/SUP_MapFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using support::Bytes_t;
using support::DemDesc_t;
using support::DemLevel_t;
using support::DemMap_t;
using support::MemImage_t;

namespace {

// Terrain of a few kinds: rolling hills, a plateau with cliffs, noise, a constant sea.
std::vector<std::int32_t> Terrain(int kind, std::uint32_t rows, std::uint32_t cols, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::int32_t> g(static_cast<std::size_t>(rows) * cols);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) {
            std::int32_t v = 0;
            switch (kind) {
            case 0: v = static_cast<std::int32_t>(300 + 40 * r + 25 * c + (r * c) % 17); break;
            case 1: v = (r > rows / 3 && c > cols / 4 && c < cols - 2) ? 900 : 120; break;
            case 2: v = static_cast<std::int32_t>(rng() % 3000) - 200; break;
            case 3: v = -5; break;
            }
            g[static_cast<std::size_t>(r) * cols + c] = v;
        }
    return g;
}

// Reads every sample of level 0 through the nearest-sample lookup in raster order.
void ExpectAllSamples(DemMap_t& m, const support::DemBuilt_t& built, const DemDesc_t& desc)
{
    const DemLevel_t& lv = desc.levels[0];
    for (std::uint32_t r = 0; r < lv.rows; ++r)
        for (std::uint32_t c = 0; c < lv.cols; ++c) {
            const MDB_position_type p{lv.north - static_cast<std::int32_t>(r) * lv.latStep,
                                      lv.west + static_cast<std::int32_t>(c) * lv.lonStep};
            std::int32_t e = 0;
            ASSERT_EQ(MDB_get_elevation(&m.map, &p, 0, &e), MDB_OK) << r << "," << c;
            const std::int32_t want = support::DemDecodedSample(built, desc, 0, r, c);
            ASSERT_EQ(e, want == support::kDemNoData ? MDB_NO_ELEVATION : want * 256) << r << "," << c;
        }
}

// The block size of the images DemMap_t opens (MemImage_t's default).
constexpr std::uint32_t kDemTileImageBlock = 512;

// A coder over bytes held in memory, for driving the sample decoders directly.
struct MemCoder_t {
    alignas(8) std::uint8_t space[MDB_DEM_CODER_SIZE] = {};
    MDB_dem_coder_type* c = new (space) MDB_dem_coder_type();
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>(16);
    MDB_file_ptr file;
    MDB_bits_type stream;
    MemCoder_t(Bytes_t bytes, std::uint16_t maxval, std::uint16_t near, std::uint16_t w = 4, std::uint16_t h = 4)
    {
        const std::uint64_t size = bytes.size();
        image->Put("TILE.BIN", std::move(bytes));
        EXPECT_EQ(MDB_file_open(MemImage_t::Location(image), &file, "TILE.BIN"), MDB_OK);
        c->stream = &stream;
        c->file = &file;
        c->data_end = size;
        c->maxval = maxval;
        c->near = near;
        c->width = w;
        c->height = h;
        EXPECT_EQ(MDB_dem_coder_init(c), MDB_OK);
        if (size) EXPECT_EQ(MDB_bits_open_range(&stream, file, 0, size, MDB_bit_order::msb_first, "tile"), MDB_OK);
    }
};

} // namespace

TEST(DemTile, RoundTripsTerrainExactlyAsEncoded)
{
    struct Case_t {
        int kind;
        std::uint32_t rows, cols, tile;
        std::uint16_t tolerance;
    } cases[] = {
        {0, 9, 13, 5, 0}, {0, 9, 13, 5, 2},   {1, 20, 31, 16, 0}, {1, 20, 31, 16, 1},
        {2, 12, 12, 12, 0}, {2, 12, 12, 7, 3}, {3, 6, 6, 3, 0},   {2, 70, 3, 70, 0},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " tile " << k.tile << " tolerance " << k.tolerance);
        DemDesc_t d;
        DemLevel_t lv;
        lv.rows = k.rows;
        lv.cols = k.cols;
        lv.tileWidth = lv.tileHeight = k.tile;
        lv.tolerance = k.tolerance;
        lv.north = 0x100000;
        lv.west = 0x200000;
        lv.grid = Terrain(k.kind, k.rows, k.cols, k.rows * 31 + k.cols);
        d.levels.push_back(lv);
        const support::DemBuilt_t built = support::BuildDem(d);
        // Near-lossless: no decoded sample strays further than the tolerance.
        for (std::uint32_t r = 0; r < k.rows; ++r)
            for (std::uint32_t c = 0; c < k.cols; ++c)
                ASSERT_LE(std::abs(support::DemDecodedSample(built, d, 0, r, c) - lv.grid[r * k.cols + c]),
                          k.tolerance);
        DemMap_t m;
        ASSERT_EQ(m.Open(built.bytes), MDB_OK);
        ASSERT_EQ(m.Select(0), MDB_OK);
        ExpectAllSamples(m, built, d);
    }
}

TEST(DemTile, HandWrittenStreamsMatchTheEncoder)
{
    // A row of zeros is one run that reaches the end of the row: four 1 bits, no 0 bit.
    // Samples 1, 1 (MAXVAL 1): an empty run (0), the interruption sample (1 0), then a
    // regular sample predicted right (1 0).
    struct Case_t {
        std::vector<std::uint16_t> samples;
        std::uint16_t w, maxval;
        Bytes_t stream;
        std::uint8_t runIndex;
    } cases[] = {
        {{0, 0, 0, 0}, 4, 5, {0xF0}, 4},
        {{1, 1}, 2, 1, {0x50}, 0},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(k.w);
        const support::DemCoded_t coded = support::EncodeDemTile(k.samples, k.w, 1, k.maxval, 0);
        EXPECT_EQ(coded.stream, k.stream);
        EXPECT_EQ(coded.decoded, k.samples);

        MemCoder_t mc(k.stream, k.maxval, 0, k.w, 1);
        std::vector<std::uint16_t> prev(k.w + 3u, 7), cur(k.w + 3u, 7);
        ASSERT_EQ(MDB_dem_tile_restart(prev.data(), cur.data(), mc.c), MDB_OK);
        EXPECT_EQ(std::vector<std::uint16_t>(cur.begin() + 1, cur.begin() + 1 + k.w), k.samples);
        EXPECT_EQ(cur[k.w + 1], 0);  // the right border
        EXPECT_EQ(mc.c->run_index, k.runIndex);
        EXPECT_EQ(mc.c->rows_decoded, 1);
        // The tile has one row only.
        EXPECT_EQ(MDB_dem_decode_row(cur.data(), prev.data(), mc.c), MDB_BAD_DATA);
    }
}

TEST(DemTile, CoderSetUpFollowsMaxvalAndTolerance)
{
    struct Case_t {
        std::uint16_t maxval, near;
        std::uint16_t range;
        std::uint8_t qbpp, limit;
        std::uint16_t a;
    } cases[] = {
        {1, 0, 2, 1, 16, 2},        // bpp 1
        {255, 0, 256, 8, 23, 4},    // bpp 8: 4 * 8 - 1 - 8
        {1000, 2, 201, 8, 31, 3},   // bpp 10: RANGE (1000 + 4) / 5 + 1
        {127, 0, 128, 7, 22, 2},    // bpp 7: 2 * 7 + 15 - 7
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(k.maxval);
        MemCoder_t mc({}, k.maxval, k.near);
        EXPECT_EQ(mc.c->range, k.range);
        EXPECT_EQ(mc.c->qbpp, k.qbpp);
        EXPECT_EQ(mc.c->unary_limit, k.limit);
        EXPECT_EQ(mc.c->a[0], k.a);
        EXPECT_EQ(mc.c->n[0], 1);
    }
}

TEST(DemTile, EscapedErrorsAndOverlongPrefixes)
{
    // MAXVAL 1, NEAR 0: the unary limit is 16; 16 zeros, the 1, then one escape bit.
    {
        MemCoder_t mc({0x00, 0x00, 0xC0}, 1, 0);
        std::uint16_t v = 9;
        ASSERT_EQ(MDB_dem_decode_regular(mc.c, 0, 1, &v), MDB_OK);
        EXPECT_EQ(v, 1);  // MErrval 2, Errval 1
    }
    // One zero more is nothing an encoder writes; a stream of zeros is the same and must not
    // run on; a stream that ends too early is found out by the bits it lacks.
    for (const Bytes_t& bytes : {Bytes_t{0x00, 0x00, 0x40}, Bytes_t(600, 0), Bytes_t{0x00}}) {
        MemCoder_t mc(bytes, 1, 0);
        std::uint16_t v = 0;
        EXPECT_EQ(MDB_dem_decode_regular(mc.c, 0, 1, &v), MDB_BAD_DATA) << bytes.size();
    }
}

TEST(DemTile, RunOrdersRiseOnExactRunsOnly)
{
    struct Case_t {
        std::uint8_t index;
        std::uint16_t left;
        Bytes_t bytes;
        std::uint16_t length;
        std::uint8_t indexAfter, jAfter;
    } cases[] = {
        {0, 3, {0xFF}, 3, 3, 0},             // ends exactly at the row's end: the index rises
        {4, 3, {0xFF}, 3, 5, 1},             // 2 + 2 overshoots: no rise for the last chunk
        {30, 65535, {0xFF, 0xFF}, 65535, 31, 15},
        {31, 65535, {0xFF, 0xFF}, 65535, 31, 15},  // stays at 31
        {0, 10, {0xA0}, 1, 0, 0},            // 1, then 0: a run of 1 before an interruption
        {4, 10, {0x60}, 1, 3, 0},            // 0, then J = 1 bit: 1; the index falls back
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.index) << " " << k.left);
        MemCoder_t mc(k.bytes, 100, 0);
        mc.c->run_index = k.index;
        mc.c->j = MDB_dem_run_order[k.index];
        std::uint16_t n = 0;
        ASSERT_EQ(MDB_dem_decode_run(mc.c, k.left, &n), MDB_OK);
        EXPECT_EQ(n, k.length);
        EXPECT_EQ(mc.c->run_index, k.indexAfter);
        EXPECT_EQ(mc.c->j, k.jAfter);
    }
    // A remainder that reaches past the samples left cannot be followed by an interruption.
    MemCoder_t mc({0x70}, 100, 0);  // 0, then with J = 2: 3
    mc.c->run_index = 8;
    mc.c->j = MDB_dem_run_order[8];
    std::uint16_t n = 0;
    EXPECT_EQ(MDB_dem_decode_run(mc.c, 3, &n), MDB_BAD_DATA);
}

namespace {

// One level of two tiles side by side: tile 0 hills of 8 x 6 samples, tile 1 flat.
DemDesc_t TwoTiles()
{
    DemDesc_t d;
    DemLevel_t lv;
    lv.rows = 8;
    lv.cols = 12;
    lv.tileWidth = 6;
    lv.tileHeight = 8;
    lv.north = 0x100000;
    lv.west = 0x200000;
    lv.grid = Terrain(0, 8, 12, 1);
    for (std::uint32_t r = 0; r < 8; ++r)
        for (std::uint32_t c = 6; c < 12; ++c) lv.grid[r * 12 + c] = 77;
    d.levels.push_back(lv);
    return d;
}

std::vector<std::int32_t> CurrentRow(const DemMap_t& m, std::uint16_t w)
{
    std::vector<std::int32_t> out;
    for (std::uint16_t c = 0; c < w; ++c) {
        std::int32_t s = m.map.dem.row[c + 1];
        int status = 0;
        MDB_dem_sample_value(&m.map, &s, &status);
        out.push_back(s);
    }
    return out;
}

std::vector<std::int32_t> ExpectedRow(const support::DemBuilt_t& b, const DemDesc_t& d, std::uint32_t row,
                                      std::uint32_t col0, std::uint32_t w)
{
    std::vector<std::int32_t> out;
    for (std::uint32_t c = 0; c < w; ++c) out.push_back(support::DemDecodedSample(b, d, 0, row, col0 + c));
    return out;
}

} // namespace

TEST(DemTile, RowsDecodeForwardAndRestartOnlyWhenBehind)
{
    const DemDesc_t d = TwoTiles();
    const support::DemBuilt_t built = support::BuildDem(d);
    DemMap_t m;
    ASSERT_EQ(m.Open(built.bytes), MDB_OK);
    ASSERT_EQ(m.Select(0), MDB_OK);
    // The bits the tile's stream has taken show where decoding started: a restart takes them
    // from the tile's first byte again.
    const auto taken = [&m]() { return MDB_bits_used(&m.map.dem.tile_bits); };

    ASSERT_EQ(MDB_dem_load_row(&m.map, 0, 5), MDB_OK);
    const std::uint64_t toRow5 = taken();
    EXPECT_GT(toRow5, 0u);
    EXPECT_EQ(CurrentRow(m, 6), ExpectedRow(built, d, 5, 0, 6));
    ASSERT_EQ(MDB_dem_load_row(&m.map, 0, 3), MDB_OK);  // behind: one restart
    const std::uint64_t toRow3 = taken();
    EXPECT_LT(toRow3, toRow5);
    EXPECT_EQ(m.map.dem.coder->rows_decoded, 4);
    EXPECT_EQ(CurrentRow(m, 6), ExpectedRow(built, d, 3, 0, 6));
    ASSERT_EQ(MDB_dem_load_row(&m.map, 0, 5), MDB_OK);  // ahead: rows 4 and 5 only
    EXPECT_EQ(taken(), toRow5);  // on from row 3, not again from the start
    EXPECT_EQ(m.map.dem.coder->rows_decoded, 6);
    EXPECT_EQ(CurrentRow(m, 6), ExpectedRow(built, d, 5, 0, 6));
    ASSERT_EQ(MDB_dem_load_row(&m.map, 0, 5), MDB_OK);  // current: nothing decoded
    EXPECT_EQ(m.map.dem.coder->rows_decoded, 6);
    EXPECT_EQ(MDB_dem_load_row(&m.map, 0, 8), MDB_NOT_FOUND);  // no such row

    // The flat tile overwrites the row buffers; the hills are decoded afresh after it.
    ASSERT_EQ(MDB_dem_load_row(&m.map, 1, 2), MDB_OK);
    EXPECT_EQ(m.map.dem.flat, 1);
    EXPECT_EQ(CurrentRow(m, 6), std::vector<std::int32_t>(6, 77));
    ASSERT_EQ(MDB_dem_load_row(&m.map, 0, 5), MDB_OK);
    EXPECT_EQ(taken(), toRow5);  // from the start again, to row 5
    EXPECT_EQ(CurrentRow(m, 6), ExpectedRow(built, d, 5, 0, 6));
    EXPECT_EQ(MDB_dem_load_row(&m.map, 2, 0), MDB_BAD_DATA);  // no such tile
}

TEST(DemTile, DamagedTilesEndWithBadDataNeverAHang)
{
    DemDesc_t d;
    DemLevel_t lv;
    lv.rows = 16;
    lv.cols = 16;
    lv.north = 0x100000;
    lv.west = 0x200000;
    lv.grid = Terrain(2, 16, 16, 5);
    d.levels.push_back(lv);
    const support::DemBuilt_t good = support::BuildDem(d);
    const Bytes_t& stream = [&]() -> const Bytes_t& {
        static Bytes_t s;
        const auto& t = good.tiles[0][0];
        s.assign(good.bytes.begin() + t.streamPos, good.bytes.begin() + t.streamPos + t.streamLength);
        return s;
    }();
    auto loadAll = [](DemMap_t& m) {
        int status = MDB_OK;
        for (std::uint16_t r = 0; r < 16 && status == MDB_OK; ++r) {
            status = MDB_dem_load_row(&m.map, 0, r);
            if (status != MDB_OK) break;
            for (int c = 1; c <= 16; ++c) EXPECT_LE(m.map.dem.row[c], m.map.dem.coder->maxval);
        }
        return status;
    };

    // Cut short at the end of the file.
    {
        DemDesc_t cut = d;
        cut.levels[0].streams[0] = Bytes_t(stream.begin(), stream.begin() + stream.size() / 2);
        DemMap_t m;
        ASSERT_EQ(m.Open(support::BuildDem(cut).bytes), MDB_OK);
        ASSERT_EQ(m.Select(0), MDB_OK);
        EXPECT_EQ(loadAll(m), MDB_BAD_DATA);
    }
    // Random bytes decode to samples inside 0..MAXVAL or end as bad data.
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        DemDesc_t junk = d;
        Bytes_t bytes(static_cast<std::size_t>(rng() % 300));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        junk.levels[0].streams[0] = bytes;
        DemMap_t m;
        ASSERT_EQ(m.Open(support::BuildDem(junk).bytes), MDB_OK);
        ASSERT_EQ(m.Select(0), MDB_OK);
        const int status = loadAll(m);
        EXPECT_TRUE(status == MDB_OK || status == MDB_BAD_DATA) << status;
    }
}

TEST(DemTile, AReadThatThrowsMidTileLeavesNoHalfDecodedRows)
{
    // Noise needs more than two blocks of the image, so decoding forward reads the file again.
    DemDesc_t d;
    DemLevel_t lv;
    lv.rows = lv.cols = 32;
    lv.north = 0x100000;
    lv.west = 0x200000;
    lv.grid = Terrain(2, 32, 32, 8);
    d.levels.push_back(lv);
    const support::DemBuilt_t built = support::BuildDem(d);
    ASSERT_GT(built.tiles[0][0].streamLength, 2u * kDemTileImageBlock);
    DemMap_t m;
    ASSERT_EQ(m.Open(built.bytes), MDB_OK);
    ASSERT_EQ(m.Select(0), MDB_OK);
    ASSERT_EQ(MDB_dem_load_row(&m.map, 0, 0), MDB_OK);
    m.image->FailAfter(0);
    std::uint16_t thrown = 0;
    for (std::uint16_t r = 1; r < 32 && thrown == 0; ++r) {
        try {
            EXPECT_EQ(MDB_dem_load_row(&m.map, 0, r), MDB_OK);
        } catch (const support::MediaGone_t&) {
            thrown = r;
        }
    }
    ASSERT_GT(thrown, 0);
    m.image->FailAfter(-1);
    for (std::uint16_t r = thrown; r < 32; ++r) {
        ASSERT_EQ(MDB_dem_load_row(&m.map, 0, r), MDB_OK);
        ASSERT_EQ(CurrentRow(m, 32), ExpectedRow(built, d, r, 0, 32)) << r;
    }
}
