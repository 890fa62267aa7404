// Fuzz target: the DEM subfile of a small fixture map. Opening reads its header and level
// records; every usable level is then selected (tile table from the file and in memory) and
// looked up over a 5 x 5 grid of positions across its box in both modes, and every row of its
// first tiles is decoded. The level is then served through the DEM tile cache: a small
// hill-shading raster over its box, and cached lookups next to the direct ones. Last, an
// elevation profile across the map's box (DEM cells sorted and read, and the estimation where
// the DEM gives nothing, over a map without contour lines).
//
// Input: the DEM subfile.

#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/objects/MDB_DemGrid.h"
#include "mapengine/network/MDB_DemProfile.h"
#include "mapengine/reading/MDB_DemTile.h"
#include "mapengine/objects/MDB_Elevation.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_MapDem.h"
#include "FUZZ_Check.h"
#include "FUZZ_DemLevel.h"
#include "FUZZ_WorkArea.h"

#include <cstdint>
#include <vector>

namespace {

int OneMap(std::uint32_t previous, const MDB_box_type*, MDB_map_type** map, void* user)
{
    if (previous != 0) return MDB_NOT_FOUND;
    *map = static_cast<MDB_map_type*>(user);
    return MDB_OK;
}

// Every sample of the row just decoded within MAXVAL. Not traced for coverage: the check of
// up to 65535 samples a row would cost more than the decoding it checks, and tells the fuzzer
// nothing of the reader.
__attribute__((no_sanitize("coverage"))) bool RowWithinMaxval(const MDB_dem_info_type& dem)
{
    const MDB_dem_coder_type* c = dem.coder;
    for (std::uint32_t x = 1; x <= c->width; ++x)  // 32 bits: a width of 65535 must end the loop
        if (dem.row[x] > c->maxval) return false;
    return true;
}

int AnyRows(const MDB_dem_grid_out_type*, void*)
{
    return MDB_OK;
}

void ThroughTheCache(MDB_map_type* map, const MDB_dem_level_type& lv)
{
    // A cache of the process, emptied for each level: its entries keep their memory.
    static MDB_dem_cache_type* kept = new MDB_dem_cache_type;
    MDB_dem_cache_type& cache = *kept;
    if (MDB_dem_cache_alloc(&cache, 2) != MDB_OK) return;
    std::vector<std::int32_t> out(3 * 4 * 4), work(64);
    MDB_dem_grid_type rq;
    rq.output = out.data();
    rq.capacity = static_cast<std::uint32_t>(out.size());
    rq.work = work.data();
    rq.work_size = static_cast<std::uint32_t>(work.size());
    rq.cache = &cache;
    rq.width = rq.height = 4;
    rq.north = lv.box.north;
    rq.east = lv.box.east;
    rq.south = lv.box.south;
    rq.west = lv.box.west;
    rq.row_callback = AnyRows;
    rq.map_callback = OneMap;
    rq.map_user = map;
    const int status = MDB_dem_decode_tile(&rq);
    fuzzsupport::Require(status <= MDB_NOT_FOUND, "grid status");
    fuzzsupport::Require(cache.tree.count <= cache.count, "cache holds at most its entries");
}

int ProfileMap(void* user, std::uint32_t previous, const MDB_box_type*, MDB_map_type** map)
{
    if (previous != 0) return MDB_NOT_FOUND;
    *map = static_cast<MDB_map_type*>(user);
    return MDB_OK;
}

int ProfileById(void* user, std::uint32_t, MDB_map_type** map)
{
    *map = static_cast<MDB_map_type*>(user);
    return MDB_OK;
}

void Profile(MDB_map_type* map)
{
    const MDB_box_type& b = map->box;
    const MDB_position_type line[] = {{b.north, b.west}, {b.south / 2 + b.north / 2, b.west / 2 + b.east / 2}, {b.south, b.east}};
    static fuzzsupport::WorkArea_t* area = new fuzzsupport::WorkArea_t;
    const std::size_t workSize = std::size_t{8} << 14;
    std::uint8_t* work = area->Get(workSize);
    std::vector<std::int32_t> samples(24);
    MDB_elev_profile_cfg_type cfg;
    cfg.work = work;
    cfg.work_size = static_cast<std::uint32_t>(workSize);
    cfg.map = ProfileMap;
    cfg.map_user = map;
    cfg.map_by_id = ProfileById;
    cfg.map_by_id_user = map;
    MDB_elev_profile_type result;
    result.count = static_cast<std::uint32_t>(samples.size());
    result.samples = samples.data();
    const int status = MDB_elev_profile(&cfg, line, 3, &result);
    fuzzsupport::Require(status >= MDB_OK && status <= MDB_NOT_FOUND, "profile status");
    for (std::int32_t e : samples) fuzzsupport::Require(e != MDB_NO_ELEVATION_1, "internal marker never in a profile");
}

} // namespace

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
            if (fuzzsupport::SelectDemLevel(m, level, extra) != MDB_OK) continue;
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
            ThroughTheCache(&m.map, lv);
            for (std::int32_t tile = 0; tile < 3; ++tile)
                for (std::uint16_t row = 0; row < 64; ++row) {
                    const int status = MDB_dem_load_row(&m.map, tile, row);
                    if (status != MDB_OK) break;
                    fuzzsupport::Require(m.map.dem.flat || RowWithinMaxval(m.map.dem), "sample within MAXVAL");
                }
        }
    }
    MDB_dem_reset_tile_state(&m.map);
    Profile(&m.map);
    return 0;
}
