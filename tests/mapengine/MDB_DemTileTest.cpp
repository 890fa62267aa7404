// DEM tile decoding: round trips through the fixture's encoder, hand-written streams, the
// run-order bookkeeping, row seeking and damaged tiles.
#include "mapengine/core/MDB_Dem.h"
#include "mapengine/core/MDB_DemTile.h"
#include "mapengine/core/MDB_Elevation.h"

#include "support/SUP_MapDem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using support::Bytes_t;
using support::DemDesc_t;
using support::DemLevel_t;
using support::DemMap_t;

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

// A coder over bytes held in memory, for driving the sample decoders directly.
struct MemCoder_t {
    alignas(8) std::uint8_t space[MDB_DEM_CODER_SIZE] = {};
    MDB_dem_coder_type* c = new (space) MDB_dem_coder_type();
    Bytes_t bytes;
    static int Read(std::uint8_t* buffer, std::uint32_t length, std::uint32_t* position, void* user)
    {
        const Bytes_t& b = *static_cast<const Bytes_t*>(user);
        const std::uint32_t n = *position >= b.size() ? 0 : std::min<std::uint32_t>(length, b.size() - *position);
        std::memcpy(buffer, b.data() + *position, n);
        *position += n;
        return MDB_OK;
    }
    MemCoder_t(Bytes_t stream, std::uint16_t maxval, std::uint16_t near, std::uint16_t w = 4, std::uint16_t h = 4)
        : bytes(std::move(stream))
    {
        c->read = Read;
        c->user = &bytes;
        c->maxval = maxval;
        c->near = near;
        c->width = w;
        c->height = h;
        c->input_index = MDB_DEM_BLOCK;
        EXPECT_EQ(MDB_dem_coder_init(c), MDB_OK);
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
