// MPL_MapDem.cpp - elevation data of a map.

#include "mpl/MPL_Map.h"

#include "glo/GLO_Exception.h"
#include "mapengine/queries/MDB_AddrPoint.h"
#include "mpl/MPL_TideStation.h"

#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/objects/MDB_DemGrid.h"
#include "mapengine/objects/MDB_Elevation.h"

#include <algorithm>
#include <cmath>

namespace mpl {

// Chooses the DEM level for a resolution and loads its tile table into demTable_, which the raster
// and elevation methods here then read through record_. False means nothing was selected and an
// earlier selection stands; engine failures throw instead.
bool Map_t::DemTileCount(std::uint8_t bits)
{
    if (!HasDem()) return false;
    int level = -1;
    // A level counts only if it has DEM entries. With DEM levels at 24 and 20 bits, a request for
    // 20 takes the second, while a request for 22 matches neither and falls to the next loop,
    // which takes the first.
    for (int l = 0; l < MDB_LEVELS && level < 0; ++l)
        if (record_.dem.levels[l].entry_size != 0 && record_.tre.select_bits[l] == bits) level = l;
    for (int l = 0; l < MDB_LEVELS && level < 0; ++l)
        if (record_.dem.levels[l].entry_size != 0) level = l;
    if (level < 0) return false;
    const std::uint32_t bytes = MDB_dem_tile_count(&record_, static_cast<std::uint8_t>(level));
    // A level without tiles has no elevations: nothing to select.
    if (bytes == 0) return false;
    // Repeated calls for the same level end here, so asking for one elevation after another does
    // not read the table again.
    if (record_.dem.cur_level == level && record_.dem.coder != nullptr && demTable_.size() * 8 >= bytes)
        return true;
    // record_ points into demTable_, and assign may move its storage, so the engine's tile state
    // is reset before the vector grows. Sizes round up to whole 64-bit entries: 20 bytes need 3
    // entries.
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

namespace {

// Hands the engine the one map of a raster request.
int MapDemOneMap(std::uint32_t previousId, const MDB_box_type*, MDB_map_type** map, void* user)
{
    // A zero previousId is the first request and gets the map; any later one is told there are no
    // more, which limits the raster to this map.
    if (previousId != 0) return MDB_NOT_FOUND;
    *map = static_cast<MDB_map_type*>(user);
    return MDB_OK;
}

} // namespace

// Needs a DEM level already selected by DemTileCount, since the request itself names none.
int Map_t::ReadDemTile(std::uint32_t tileCount, const DemTileParams_t& params, const geo::Box_t& box,
                       std::int32_t* output, std::uint32_t capacity)
{
    AssertOpen(__LINE__);
    if (demWork_.empty()) demWork_.assign(512, 0);
    // The tiles decoded for this raster; released when it is made.
    MDB_dem_cache_type tiles;
    Check(MDB_dem_cache_alloc(&tiles, tileCount), __LINE__, MdbCheck_t::kEndAllowed);
    MDB_dem_grid_type request;
    request.flags = params.flags;
    request.mode = params.mode;
    request.kind1_as_zero = params.kind1AsZero ? 1 : 0;
    request.output = output;
    request.capacity = capacity;
    request.cache = &tiles;
    request.work = demWork_.data();
    request.work_size = static_cast<std::uint32_t>(demWork_.size());
    request.width = params.width;
    request.height = params.height;
    request.north = box.North();
    request.east = box.East();
    request.south = box.South();
    request.west = box.West();
    request.row_callback = params.rowCallback;
    request.row_user = params.rowUser;
    request.map_callback = &MapDemOneMap;
    // Comes back as the user argument of MapDemOneMap, which casts it to MDB_map_type, so it must
    // be the record and not this Map_t.
    request.map_user = &record_;
    const int status = MDB_dem_decode_tile(&request);
    Check(status, __LINE__, MdbCheck_t::kEndAllowed);
    return status;
}

glo::Optional_t<double> Map_t::GetElevation(const MDB_position_type& position)
{
    if (!HasDem()) return {};
    if (!DemTileCount(GetLevelBits())) return {};
    MDB_position_type at = position;
    std::int32_t value = 0;
    // A failed lookup gives an empty result here rather than an exception.
    if (MDB_get_elevation(&record_, &at, 1, &value) != MDB_OK) return {};
    if (value == MDB_NO_ELEVATION || value == MDB_NO_ELEVATION_1) return {};
    // The engine's unit is 1/256 metre: 25600 becomes 100.0.
    return value / 256.0;
}

void Map_t::GetElevations(const MDB_position_type* positions, std::size_t count, float* metres)
{
    // Filled before any early exit, so each position skipped below keeps its NaN.
    std::fill(metres, metres + count, std::nanf(""));
    if (count == 0 || !HasDem() || !DemTileCount(GetLevelBits())) return;
    if (!demTiles_) {
        // Kept in a local until the allocation is checked: if that throws, demTiles_ stays null
        // and the next call tries again.
        auto tiles = std::make_unique<MDB_dem_cache_type>();
        Check(MDB_dem_cache_alloc(tiles.get(), 256), __LINE__, MdbCheck_t::kStrict);
        demTiles_ = std::move(tiles);
    }
    for (std::size_t k = 0; k < count; ++k) {
        // Located and interpolated as GetElevation does (mode 1: bilinear), from the kept tiles.
        MDB_dem_located_type located;
        // Positions go to the engine one by one, so a failure costs only its own entry.
        if (MDB_dem_locate(&record_, &positions[k], 1, &located) != MDB_OK) continue;
        std::int32_t value = MDB_NO_ELEVATION;
        if (MDB_dem_cache_value(demTiles_.get(), &record_, &located, 1, &value) != MDB_OK) continue;
        if (value == MDB_NO_ELEVATION || value == MDB_NO_ELEVATION_1) continue;
        metres[k] = static_cast<float>(value / 256.0);
    }
}

namespace {

// Feet (whole) to 1/256 metre as the engine converts its heights: about v * 78.03, the shifts
// rounding towards minus infinity.
std::int32_t MapDemFeetTo256ths(std::int32_t v)
{
    // 64 bits are needed, as the product passes the 32-bit range from about 107,500 feet. Worked:
    // 100 gives 1997500, shifted 15605, plus 1 and halved 7803; -1 gives -157, then -158, then
    // -79.
    const std::int64_t t = std::int64_t(v) * 19975;
    const std::int64_t s = t >= 0 ? 1 : -1;
    return static_cast<std::int32_t>(((t >> 7) + s) >> 1);
}

} // namespace

bool Map_t::DemElevationRange(glo::Optional_t<std::int32_t>& lowest, glo::Optional_t<std::int32_t>& highest,
                              bool reset)
{
    if (reset) {
        lowest.Reset();
        highest.Reset();
    }
    if (!HasDem()) return false;
    bool any = false;
    std::int32_t lo = 0, hi = 0;
    for (const MDB_dem_level_type& level : record_.dem.levels) {
        if (level.entry_size == 0 || level.tile_cols == 0 || level.tile_rows == 0) continue;
        // Both limits zero is taken as a level without a stated range, so it cannot pull the
        // result towards 0.
        if (level.min_elev == 0 && level.max_elev == 0) continue;
        // The first usable level sets both limits outright; otherwise the starting 0 would win
        // over a range such as 200 to 900.
        if (!any || level.min_elev < lo) lo = level.min_elev;
        if (!any || level.max_elev > hi) hi = level.max_elev;
        any = true;
    }
    // The map has a DEM but no usable range: still true, with the caller's values untouched, or
    // empty after a reset.
    if (!any) return true;
    if (record_.dem.in_metres) {
        lo *= 256;
        hi *= 256;
    } else {
        lo = MapDemFeetTo256ths(lo);
        hi = MapDemFeetTo256ths(hi);
    }
    // Without reset, calls over several maps build a common range: 25600 to 51200 joined with a
    // map of 50 to 150 metres (12800 to 38400) gives 12800 to 51200. Unless both values are set,
    // they are replaced.
    if (lowest.IsSet() && highest.IsSet()) {
        lowest.Assign(std::min(lowest.Get(), lo));
        highest.Assign(std::max(highest.Get(), hi));
    } else {
        lowest.Assign(lo);
        highest.Assign(hi);
    }
    return true;
}

bool Map_t::HasProfileData()
{
    AssertOpen(__LINE__);
    // Its destructor restores the map on every way out, including the early return in the loop and
    // an exception.
    MapStateSaver_t saver(*this);
    saver.SetLineFilter(ProfileTypesCriteria());
    TypeFilter_t elevationPoints;
    elevationPoints.mode = 1;
    elevationPoints.types[99] = TypeFilter_t::kAllSubtypes;
    SetTypeFilter(ObjectKind_t::kPoints, elevationPoints);
    const MDB_map_info_type info = MapInfo();
    for (std::uint8_t i = 0; i < info.level_count; ++i) {
        // The type checks below look at the current level, so each level is selected in turn, and
        // the first hit ends the search.
        MDB_select_level(&record_, info.level_bits[i], 0);
        if (HasLineTypes() || HasPointTypes()) return true;
    }
    return false;
}

std::unique_ptr<TideStation_t> Map_t::MakeTideStation(std::uint32_t pointId)
{
    const Point_t point = GetPoint(pointId);
    // Checked before the engine call, which is only meaningful for a tide point that refers to
    // extended information.
    glo::Assert(point.point.type == 0x1D && point.point.info != -1, __FILE__, __LINE__);
    MDB_ext_point_info_type info;
    const int status = MDB_get_ext_point_info(&record_, &info, &point.point, 0x804);
    // No point-properties record: the point carries no station.
    glo::Assert(status != MDB_NOT_FOUND, __FILE__, __LINE__);
    Check(status, __LINE__, MdbCheck_t::kStrict);
    switch (point.point.subtype) {
    case 0:
    // The station receives the address of record_, not a copy, which ties its life to this open
    // map.
    case 1: return std::make_unique<HarmonicTideStation_t>(&record_, point.point, info, false);
    case 2: return std::make_unique<SimplifiedTideStation_t>(&record_, point.point, info, false);
    case 6: return std::make_unique<IosTideStation_t>(&record_, point.point, info, false);
    default: throw glo::Assert_t(__FILE__, __LINE__);
    }
}

} // namespace mpl
