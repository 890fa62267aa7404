// Fuzz target: the elevations hill shading reads, of any DEM subfile of a small fixture map.
// Every usable level is looked up over a grid of positions across its box and a little beyond,
// one by one (the row decoder) and through a tile cache of two entries (whole tiles decoded and
// evicted as the lookups go; emptied for every level, its memory kept from input to input).
// Neither may crash, hang or allocate without bound, and where both give an answer it is the
// same.
//
// Input: the DEM subfile.

#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/objects/MDB_DemGrid.h"
#include "mapengine/objects/MDB_Elevation.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_MapDem.h"
#include "FUZZ_Check.h"
#include "FUZZ_DemLevel.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 1 << 16) return 0;
    support::DemMap_t m;
    if (m.Open(support::Bytes_t(data, data + size)) != MDB_OK) return 0;
    for (std::uint8_t level = 0; level < 2; ++level) {
        if (MDB_dem_tile_count(&m.map, level) == 0 || fuzzsupport::SelectDemLevel(m, level) != MDB_OK) continue;
        const MDB_dem_level_type& lv = m.map.dem.levels[level];
        // A cache of the process, emptied for each level: its entries keep their memory.
        static MDB_dem_cache_type* caches = new MDB_dem_cache_type[2];
        MDB_dem_cache_type& cache = caches[level];
        if (MDB_dem_cache_alloc(&cache, 2) != MDB_OK) continue;
        const std::int64_t height = static_cast<std::int64_t>(lv.box.north) - lv.box.south;
        const std::int64_t width =
            static_cast<std::uint32_t>(static_cast<std::uint32_t>(lv.box.east) - static_cast<std::uint32_t>(lv.box.west));
        for (int i = -1; i <= 9; ++i)
            for (int j = -1; j <= 9; ++j) {
                const std::int64_t lat = lv.box.north - height * i / 8, lon = lv.box.west + width * j / 8;
                if (lat < INT32_MIN || lat > INT32_MAX) continue;
                const MDB_position_type p{static_cast<std::int32_t>(lat),
                                          static_cast<std::int32_t>(static_cast<std::uint32_t>(lon))};
                std::int32_t direct = MDB_NO_ELEVATION;
                const int directStatus = MDB_get_elevation(&m.map, &p, 1, &direct);
                MDB_dem_located_type located;
                std::int32_t cached = MDB_NO_ELEVATION;
                int cachedStatus = MDB_dem_locate(&m.map, &p, 1, &located);
                if (cachedStatus == MDB_OK) cachedStatus = MDB_dem_cache_value(&cache, &m.map, &located, 1, &cached);
                fuzzsupport::Require(cache.tree.count <= cache.count, "cache holds at most its entries");
                if (directStatus != MDB_OK || cachedStatus != MDB_OK) continue;
                if (cached == MDB_NO_ELEVATION_1) cached = MDB_NO_ELEVATION;
                fuzzsupport::Require(direct == cached, "cached elevation differs from the direct one");
            }
    }
    return 0;
}
