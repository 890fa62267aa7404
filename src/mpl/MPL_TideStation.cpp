/*
 * Loads a tide station from an open map and predicts its high and low waters and sampled heights.
 * The constructors do all the map reading: the common base validates the point, then the derived
 * class follows the reference to the station record and sets the kind. Predict later works from
 * the loaded members, getting them through the virtual-style chain of PredictionData, and calls
 * the tide module once per day. Times go in as UTC instants, are shifted to the station's calendar
 * for the module and are shifted back for the results.
 */
#include "mpl/MPL_TideStation.h"

#include "glo/GLO_Exception.h"
#include "mapengine/reading/MDB_Files.h"
#include "mpl/MPL_Exception.h"

#include <algorithm>

namespace mpl {

namespace {

constexpr std::uint16_t kTideStationPointType = 0x1D;

// Passes on the caller's line so that an error names the read that failed. It dereferences map, so
// it may be called only after the base constructor has asserted that map is not null.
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
    // -1 means there is no text, and textId_ then keeps its initial state.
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
    // The reference must be stored before the next call, which reads the record this field
    // selects. The constituents below are listed from the same record.
    station_.station = referenceInfo_.reference;
    TideStationCheck(MDB_tide_read_station(map, &station_), __LINE__, MdbCheck_t::kStrict, map);
    // The constituents up to the engine's end of the list.
    MDB_tide_constituent_ws_type ws;
    // The end of the list arrives as a status other than MDB_OK; kEndAllowed lets it through the
    // check, and the loop then stops. A station without constituents skips the loop.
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
    // The engine's record names its fields the other way round: its `amplitude` holds the phase
    // as a binary angle and its `phase` the amplitude in thousandths of a foot.
    for (const MDB_tide_constituent_type& c : constituents_) {
        tide_constituent_rec h;
        h.phase = c.amplitude;
        h.number = c.number;
        h.amplitude = c.phase;
        harmonics_.push_back(h);
    }
}

tide_station_data HarmonicTideStationBase_t::PredictionData() const
{
    tide_station_data d = TideStation_t::PredictionData();
    d.latitude = latitude_;
    d.z0 = station_.value;
    // Points into harmonics_, so the returned data may be used only while this station exists and
    // the vector is unchanged. The narrowing of the count below relies on the constructor's limit:
    // 65536 entries would become 0.
    d.constituents = harmonics_.data();
    d.count = static_cast<std::uint16_t>(harmonics_.size());
    d.corrections.hw_time = referenceInfo_.hw_time;
    d.corrections.lw_time = referenceInfo_.lw_time;
    d.corrections.hw_ratio = referenceInfo_.hw_ratio;
    d.corrections.lw_ratio = referenceInfo_.lw_ratio;
    d.corrections.hw_height = referenceInfo_.hw_height;
    d.corrections.lw_height = referenceInfo_.lw_height;
    return d;
}

glo::TimeSpan_t HarmonicTideStationBase_t::TimeOffset() const
{
    // The stored offset is in minutes and TimeSpan_t takes seconds: -300 gives -18000 s, five
    // hours behind.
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
    // Two steps: the point's info gives the index of the station, and that index then selects the
    // full record to read.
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

tide_station_data TideStation_t::PredictionData() const
{
    tide_station_data d;
    d.kind = kind_;
    d.interpolated = interpolated_;
    return d;
}

namespace {

// 1989-12-31 00:00, the start of the tide module's time, in seconds since 1970.
constexpr std::int64_t kModuleEpoch = 631065600;

} // namespace

// Results are appended and the vectors are not cleared, but the final sort covers all of events,
// including those already there. Zero or negative days add nothing.
void TideStation_t::Predict(glo::Time_t start, int days, int samplesPerHour, std::vector<TideEvent_t>& events,
                            std::vector<TideSample_t>& samples) const
{
    const tide_station_data data = PredictionData();
    const double offset = GetUtcOffset();
    const int perHour = samplesPerHour < 1 ? 1 : samplesPerHour;
    // Both ends of the day are sampled: 4 per hour gives 97 heights, from 0:00 to 24:00. With
    // several days, the instant where two meet is therefore stored twice.
    const int count = 24 * perHour + 1;
    glo::Time_t end = start;
    end += glo::TimeSpan_t(days * 86400.0);
    std::vector<float> heights(static_cast<std::size_t>(count));
    // The start of a year at the station's offset costs two time-zone look-ups: once a year.
    int cachedYear = -1;
    glo::Time_t cachedStart = start;
    const auto tideTime = [&](glo::Time_t t) {
        const int year = t.GetUtcTm(0).tm_year;
        if (year != cachedYear) {
            cachedYear = year;
            cachedStart = TideTime_t(*this, t).startOfYear;
        }
        return TideTime_t(cachedStart, t);
    };
    for (glo::Time_t cursor = start; glo::Time_t::Difference(cursor, end).GetSeconds() < 0;
         cursor += glo::TimeSpan_t(86400.0)) {
        // Module seconds count the station's local calendar.
        const std::int64_t local = cursor.GetSeconds() + static_cast<std::int64_t>(offset) - kModuleEpoch;
        // The upper bound keeps the 32-bit cast below from changing the value; the lower one
        // demands a start at least one day after the module's epoch.
        glo::Assert(local >= 86400 && local <= 0xFFFFFFFFLL, __FILE__, __LINE__);
        tide_out_event slots[12];
        const bool ok = tide_predict(data, static_cast<std::uint32_t>(local), 0, slots, 12, heights.data(), count);
        glo::Assert(ok, __FILE__, __LINE__);
        const auto instant = [&](double moduleSeconds) {
            return glo::Time_t::FromSeconds(static_cast<std::int64_t>(moduleSeconds) + kModuleEpoch -
                                            static_cast<std::int64_t>(offset));
        };
        const glo::Time_t first = instant(static_cast<double>(local));
        for (int i = 0; i < count; ++i) {
            glo::Time_t t = first;
            // Each time is computed from the day's first instant instead of being added up, so
            // rounding can't accumulate at rates that don't divide 3600.
            t += glo::TimeSpan_t(i * (3600.0 / perHour));
            samples.push_back(TideSample_t{tideTime(t), heights[static_cast<std::size_t>(i)]});
        }
        for (const tide_out_event& e : slots)
            if (e.type != kTideNone)
                events.push_back(TideEvent_t{tideTime(instant(e.time)), e.height, e.type != kTideLow});
    }
    // Events are compared by full instant, because sinceStart alone would put an event of 1
    // January before those of the preceding December.
    const auto instantOf = [](const TideEvent_t& e) {
        glo::Time_t t = e.time.startOfYear;
        t += e.time.sinceStart;
        return t;
    };
    // The order of events at one instant is left open.
    std::sort(events.begin(), events.end(),
              [&](const TideEvent_t& a, const TideEvent_t& b) { return instantOf(a) < instantOf(b); });
}

// The year is taken from the UTC calendar, while its first midnight is placed with the station's
// TimeOffset. sinceStart reads startOfYear, so startOfYear has to be declared first in the class:
// members are initialized in declaration order.
TideTime_t::TideTime_t(const TideStation_t& station, glo::Time_t time)
    : startOfYear(glo::Time_t::FromFields(static_cast<std::uint16_t>(time.GetUtcTm(0).tm_year + 1900), 1, 1, 0, 0, 0,
                                          station.TimeOffset())),
      sinceStart(glo::Time_t::Difference(time, startOfYear))
{
}

} // namespace mpl
