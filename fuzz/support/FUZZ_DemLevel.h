#ifndef FUZZ_SUPPORT_FUZZ_DEMLEVEL_H
#define FUZZ_SUPPORT_FUZZ_DEMLEVEL_H
// FUZZ_DemLevel.h - a DEM level of a fixture map selected with its tile table in the process's
// work area (see FUZZ_WorkArea.h) rather than in memory of its own for every input.

#include "FUZZ_WorkArea.h"
#include "mapengine/reading/MDB_Dem.h"
#include "support/SUP_MapDem.h"

#include <cstdint>

namespace fuzzsupport {

// As support::DemMap_t::Select: a work space of the level's MDB_dem_tile_count size plus extra
// bytes (in 8-byte words, one more than they fill). Valid until the next selection.
inline int SelectDemLevel(support::DemMap_t& m, std::uint8_t level, std::uint32_t extra = 0x10000)
{
    static WorkArea_t* area = new WorkArea_t;
    const std::uint32_t size = MDB_dem_tile_count(&m.map, level) + extra;
    auto* work = reinterpret_cast<std::uint64_t*>(area->Get(8 * (std::size_t{size} / 8 + 1)));
    std::uint32_t used = 0;
    return MDB_dem_tile_table(&m.map, level, work, size, &used);
}

} // namespace fuzzsupport

#endif
