#include "mpl/MPL_TideStation.h"

#include "glo/GLO_Exception.h"
#include "mapengine/reading/MDB_Files.h"
#include "mpl/MPL_Exception.h"

namespace mpl {

namespace {

constexpr std::uint16_t kTideStationPointType = 0x1D;

void TideStationCheck(int status, unsigned line, MdbCheck_t mode, const MDB_map_type* map)
{
    ThrowOnMdbError(status, __FILE__, line, mode, map->map_id);
}

} // namespace

TideStation_t::TideStation_t(MDB_map_type* map, const MDB_point_type& point, const MDB_ext_point_info_type& info,
                             bool interpolate)
    : map_(map), interpolated_(point.subtype == 1 || interpolate)
{
    glo::Assert(map != nullptr && point.type == kTideStationPointType, __FILE__, __LINE__);
    if (info.a_value != -1) textId_.Assign(static_cast<std::uint32_t>(info.a_value));
}

HarmonicTideStationBase_t::HarmonicTideStationBase_t(MDB_map_type* map, const MDB_point_type& point,
                                                     const MDB_ext_point_info_type& info, bool interpolate)
    : TideStation_t(map, point, info, interpolate)
{
    glo::Assert(point.subtype == 0 || point.subtype == 1 || point.subtype == 6, __FILE__, __LINE__);
    glo::Assert(MDB_file_is_open(map->lbl.file), __FILE__, __LINE__);
    // The corrections stay neutral (no offsets, ratios of 100 %) but for a subordinate station.
    TideStationCheck(MDB_tide_read_ref_info(map, &info, point.type, point.subtype, &referenceInfo_), __LINE__,
                     MdbCheck_t::kStrict, map);
    station_.station = referenceInfo_.reference;
    TideStationCheck(MDB_tide_read_station(map, &station_), __LINE__, MdbCheck_t::kStrict, map);
    // The constituents up to the engine's end of the list.
    MDB_tide_constituent_ws_type ws;
    int status = MDB_tide_const_first(map, &station_, &ws);
    TideStationCheck(status, __LINE__, MdbCheck_t::kEndAllowed, map);
    while (status == MDB_OK) {
        constituents_.push_back(ws.constituent);
        glo::Assert(MDB_file_is_open(map->lbl.file), __FILE__, __LINE__);
        status = MDB_tide_const_next(map, &ws);
        TideStationCheck(status, __LINE__, MdbCheck_t::kEndAllowed, map);
    }
    // The count the prediction reads is 16-bit; a longer list is bad data.
    if (constituents_.size() > 0xFFFF) TideStationCheck(MDB_BAD_DATA, __LINE__, MdbCheck_t::kStrict, map);
}

glo::TimeSpan_t HarmonicTideStationBase_t::TimeOffset() const
{
    return glo::TimeSpan_t(station_.time_offset * 60.0);
}

HarmonicTideStation_t::HarmonicTideStation_t(MDB_map_type* map, const MDB_point_type& point,
                                             const MDB_ext_point_info_type& info, bool interpolate)
    : HarmonicTideStationBase_t(map, point, info, interpolate)
{
    kind_ = kHarmonic;
}

IosTideStation_t::IosTideStation_t(MDB_map_type* map, const MDB_point_type& point, const MDB_ext_point_info_type& info,
                                   bool interpolate)
    : HarmonicTideStationBase_t(map, point, info, interpolate)
{
    kind_ = kIos;
    latitude_ = point.latitude;
}

SimplifiedTideStation_t::SimplifiedTideStation_t(MDB_map_type* map, const MDB_point_type& point,
                                                 const MDB_ext_point_info_type& info, bool interpolate)
    : TideStation_t(map, point, info, interpolate)
{
    glo::Assert(point.subtype == 2, __FILE__, __LINE__);
    glo::Assert(MDB_file_is_open(map->lbl.file), __FILE__, __LINE__);
    std::uint32_t index = 0;
    TideStationCheck(MDB_tide_ref_station(map, &info, point.type, point.subtype, &index), __LINE__,
                     MdbCheck_t::kStrict, map);
    record_.station = static_cast<std::int32_t>(index);
    TideStationCheck(MDB_tide_read_full_station(map, &record_), __LINE__, MdbCheck_t::kStrict, map);
    kind_ = kSimplified;
}

glo::TimeSpan_t SimplifiedTideStation_t::TimeOffset() const
{
    return glo::TimeSpan_t(record_.time_offset * 60.0);
}

TideTime_t::TideTime_t(const TideStation_t& station, glo::Time_t time)
    : startOfYear(glo::Time_t::FromFields(static_cast<std::uint16_t>(time.GetUtcTm(0).tm_year + 1900), 1, 1, 0, 0, 0,
                                          station.TimeOffset())),
      sinceStart(glo::Time_t::Difference(time, startOfYear))
{
}

} // namespace mpl
