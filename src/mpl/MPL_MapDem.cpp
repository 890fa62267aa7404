// MPL_MapDem.cpp - elevation data of a map.

#include "mpl/MPL_Map.h"

#include "mapengine/core/MDB_Dem.h"
#include "mapengine/core/MDB_Elevation.h"

namespace mpl {

bool Map_t::DemTileCount(std::uint8_t bits)
{
    if (!HasDem()) return false;
    int level = -1;
    for (int l = 0; l < MDB_LEVELS && level < 0; ++l)
        if (record_.dem.levels[l].entry_size != 0 && record_.tre.select_bits[l] == bits) level = l;
    for (int l = 0; l < MDB_LEVELS && level < 0; ++l)
        if (record_.dem.levels[l].entry_size != 0) level = l;
    if (level < 0) return false;
    const std::uint32_t bytes = MDB_dem_tile_count(&record_, static_cast<std::uint8_t>(level));
    // A level without tiles has no elevations: nothing to select.
    if (bytes == 0) return false;
    if (record_.dem.cur_level == level && record_.dem.coder != nullptr && demTable_.size() * 8 >= bytes)
        return true;
    if (demTable_.size() * 8 < bytes) {
        MDB_dem_reset_tile_state(&record_);
        demTable_.assign((bytes + 7) / 8, 0);
    }
    std::uint32_t used = 0;
    const int status = MDB_dem_tile_table(&record_, static_cast<std::uint8_t>(level), demTable_.data(),
                                          static_cast<std::uint32_t>(demTable_.size() * 8), &used);
    Check(status, __LINE__, MdbCheck_t::kStrict);
    return true;
}

glo::Optional_t<double> Map_t::GetElevation(const MDB_position_type& position)
{
    if (!HasDem()) return {};
    if (!DemTileCount(GetLevelBits())) return {};
    MDB_position_type at = position;
    std::int32_t value = 0;
    if (MDB_get_elevation(&record_, &at, 1, &value) != MDB_OK) return {};
    if (value == MDB_NO_ELEVATION || value == MDB_NO_ELEVATION_1) return {};
    return value / 256.0;
}

} // namespace mpl
