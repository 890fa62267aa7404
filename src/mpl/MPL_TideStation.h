#ifndef MPL_TIDESTATION_H
#define MPL_TIDESTATION_H
// MPL_TideStation.h - tide stations of marine maps: a tide point (type 0x1D) read into the
// station object its subtype calls for, with the offset of the station's local time from UTC;
// and the tide time (the start of the year at the station's offset and the seconds since then)
// in which predicted heights and high and low waters are kept.
//
// Subtypes 0 and 1 are harmonic stations (their own constituents, or those of a reference
// station with corrections of time and height for high and low water: subtype 1), 6 a harmonic
// station corrected by the IOS method (it needs the station's latitude), 2 a station of the
// simplified harmonic method. A station reads through the map's engine record, which must stay
// open while the station lives.

#include "cel/tides/CEL_Tides.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_Time.h"
#include "mapengine/objects/MDB_ExtPoint.h"
#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/queries/MDB_Tide.h"

#include <cstdint>
#include <vector>

namespace mpl {

struct TideEvent_t;
struct TideSample_t;

class TideStation_t {
public:
    // What the prediction reads: 0 harmonic, 1 simplified, 2 IOS.
    static constexpr std::uint8_t kHarmonic = 0, kSimplified = 1, kIos = 2;

    virtual ~TideStation_t() = default;
    // Local time minus UTC, in seconds (positive east of Greenwich).
    virtual glo::TimeSpan_t TimeOffset() const = 0;
    double GetUtcOffset() const { return TimeOffset().GetSeconds(); }

    std::uint8_t Kind() const noexcept { return kind_; }
    // Events get the reference station's corrections and heights between them are interpolated.
    bool IsInterpolated() const noexcept { return interpolated_; }
    // The text entity of the station's notes, when it has one.
    const glo::Optional_t<std::uint32_t>& TextId() const noexcept { return textId_; }
    // Semicircles; only an IOS station keeps it.
    std::int32_t Latitude() const noexcept { return latitude_; }
    MDB_map_type* Map() const noexcept { return map_; }

    // Appends the high and low waters and the heights (metres) of `days` days from `start`,
    // 24 x samplesPerHour + 1 heights a day (the sample at each day boundary stands twice; at
    // least one an hour), and sorts the events by time. A station the prediction cannot use
    // (no constituents, an unknown constituent, a time outside 1990 to 2125) raises glo::Assert_t;
    // what was appended before stays.
    void Predict(glo::Time_t start, int days, int samplesPerHour, std::vector<TideEvent_t>& events,
                 std::vector<TideSample_t>& samples) const;

protected:
    // What the tide module reads of the station: here its kind and the interpolation flag.
    virtual tide_station_data PredictionData() const;

    TideStation_t() = default;
    // A tide point (glo::Assert_t for any other type) of the map.
    TideStation_t(MDB_map_type* map, const MDB_point_type& point, const MDB_ext_point_info_type& info, bool interpolate);

    MDB_map_type* map_ = nullptr;
    std::uint8_t kind_ = kHarmonic;
    std::int32_t latitude_ = 0;
    bool interpolated_ = false;
    glo::Optional_t<std::uint32_t> textId_;
};

// A station with harmonic constituents: the corrections the point gives (neutral for subtypes 0
// and 6), the reference station's record and its constituents.
class HarmonicTideStationBase_t : public TideStation_t {
public:
    glo::TimeSpan_t TimeOffset() const override;
    const MDB_tide_point_info_type& ReferenceInfo() const noexcept { return referenceInfo_; }
    const MDB_tide_ref_info_type& Station() const noexcept { return station_; }
    const std::vector<MDB_tide_constituent_type>& Constituents() const noexcept { return constituents_; }

protected:
    tide_station_data PredictionData() const override;

    // Subtypes 0, 1 and 6 (glo::Assert_t otherwise, and for a map whose label file is not
    // open); a failing read throws MdbException_t.
    HarmonicTideStationBase_t(MDB_map_type* map, const MDB_point_type& point, const MDB_ext_point_info_type& info,
                              bool interpolate);

private:
    MDB_tide_point_info_type referenceInfo_;
    MDB_tide_ref_info_type station_;
    std::vector<MDB_tide_constituent_type> constituents_;
    std::vector<tide_constituent_rec> harmonics_;  // the constituents as the tide module reads them
};

class HarmonicTideStation_t : public HarmonicTideStationBase_t {
public:
    HarmonicTideStation_t(MDB_map_type* map, const MDB_point_type& point, const MDB_ext_point_info_type& info,
                          bool interpolate);
};

class IosTideStation_t : public HarmonicTideStationBase_t {
public:
    IosTideStation_t(MDB_map_type* map, const MDB_point_type& point, const MDB_ext_point_info_type& info,
                     bool interpolate);
};

// A station of the simplified harmonic method: one record of the tide table.
class SimplifiedTideStation_t : public TideStation_t {
public:
    // Subtype 2 (glo::Assert_t otherwise, and for a map whose label file is not open); a
    // failing read throws MdbException_t.
    SimplifiedTideStation_t(MDB_map_type* map, const MDB_point_type& point, const MDB_ext_point_info_type& info,
                            bool interpolate);
    glo::TimeSpan_t TimeOffset() const override;
    const MDB_tide_station_type& Record() const noexcept { return record_; }

private:
    MDB_tide_station_type record_;
};

struct TideTime_t {
    // The year is the time's year in UTC; its start is taken at the station's offset, so near
    // the turn of the year the span may be negative or longer than the year by up to the offset.
    // glo::OutOfRange_t when the start of the year cannot be represented.
    TideTime_t(const TideStation_t& station, glo::Time_t time);
    // The same with the start of the time's year given (it must be the one the above finds).
    TideTime_t(glo::Time_t yearStart, glo::Time_t time)
        : startOfYear(yearStart), sinceStart(glo::Time_t::Difference(time, yearStart))
    {
    }

    glo::Time_t startOfYear;
    glo::TimeSpan_t sinceStart;
};

struct TideSample_t {
    TideTime_t time;
    double height;  // metres
};

struct TideEvent_t {
    TideTime_t time;
    double height;  // metres
    bool isHigh;
};

} // namespace mpl

#endif
