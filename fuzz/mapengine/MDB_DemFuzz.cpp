// Fuzz target: the DEM subfile of a small fixture map. Opening reads its header and level
// records; every usable level is then selected (tile table from the file and in memory) and
// looked up over a 5 x 5 grid of positions across its box in both modes, and every row of its
// first tiles is decoded.
//
// Input: the DEM subfile.

#include "mapengine/core/MDB_Dem.h"
#include "mapengine/core/MDB_DemTile.h"
#include "mapengine/core/MDB_Elevation.h"
#include "mapengine/core/MDB_Map.h"

#include "support/SUP_MapDem.h"
#include "FUZZ_Check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 1 << 16) return 0;
    support::DemMap_t m;
    if (m.Open(support::Bytes_t(data, data + size)) != MDB_OK) return 0;
    for (std::uint8_t level = 0; level < 2; ++level) {
        const std::uint32_t count = MDB_dem_tile_count(&m.map, level);
        if (count == 0) continue;
        fuzzsupport::Require(count <= 588u + 4u * 0xFFFF, "work space bounded by the 16-bit tile width");
        for (std::uint32_t extra : {0u, 0x10000u}) {
            if (m.Select(level, extra) != MDB_OK) continue;
            const MDB_dem_level_type& lv = m.map.dem.levels[level];
            const std::int64_t height = static_cast<std::int64_t>(lv.box.north) - lv.box.south;
            const std::int64_t width =
                static_cast<std::uint32_t>(static_cast<std::uint32_t>(lv.box.east) - static_cast<std::uint32_t>(lv.box.west));
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; j <= 4; ++j) {
                    const MDB_position_type p{static_cast<std::int32_t>(lv.box.north - height * i / 4),
                                              static_cast<std::int32_t>(static_cast<std::uint32_t>(lv.box.west + width * j / 4))};
                    for (std::uint8_t mode : {0, 1}) {
                        std::int32_t e = 0;
                        const int status = MDB_get_elevation(&m.map, &p, mode, &e);
                        fuzzsupport::Require(status <= MDB_NOT_FOUND, "lookup status");
                        fuzzsupport::Require(e != MDB_NO_ELEVATION_1, "internal marker never returned");
                    }
                }
            for (std::int32_t tile = 0; tile < 3; ++tile)
                for (std::uint16_t row = 0; row < 64; ++row) {
                    const int status = MDB_dem_load_row(&m.map, tile, row);
                    if (status != MDB_OK) break;
                    const MDB_dem_coder_type* c = m.map.dem.coder;
                    for (std::uint16_t x = 1; x <= c->width; ++x)
                        fuzzsupport::Require(m.map.dem.flat || m.map.dem.row[x] <= c->maxval, "sample within MAXVAL");
                }
        }
    }
    return 0;
}
