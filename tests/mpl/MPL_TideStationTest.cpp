// Tide stations read from a tide table written out byte by byte here, and tide times at
// stations of several offsets (expected values worked out with Python's datetime).

#include "mpl/MPL_TideStation.h"

#include "MPL_TestMaps.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Map.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapSamples.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

class TsStation_t : public mpl::TideStation_t {
public:
    explicit TsStation_t(double hours) : offset_(hours * 3600) {}
    glo::TimeSpan_t TimeOffset() const override { return offset_; }

private:
    glo::TimeSpan_t offset_;
};

TEST(MplTideTime, StartOfTheYearAtTheStationsOffset)
{
    struct Case_t {
        double offsetHours;
        std::uint16_t year, month, day, hour;
        std::int64_t start;  // seconds since 1970 (UTC)
        double since;
    };
    // datetime(2021,1,1,tzinfo=timezone(timedelta(hours=h))).timestamp() and the difference.
    const Case_t cases[] = {
        {0, 2021, 1, 2, 12, 1609459200, 129600},        // 12:00 UTC on 2 January
        {-5, 2021, 1, 1, 2, 1609477200, -10800},        // 02:00 UTC on 1 January, the start at 05:00 UTC
        {5, 2021, 12, 31, 22, 1609441200, 31546800},    // 365 days and 3 hours
        {5.5, 2024, 7, 1, 0, 1704047400, 15744600},
    };
    for (const Case_t& c : cases) {
        const TsStation_t station(c.offsetHours);
        const mpl::TideTime_t t(station, glo::Time_t::FromFieldsUtc(c.year, c.month, c.day, c.hour, 0, 0));
        EXPECT_EQ(t.startOfYear.GetSeconds(), c.start) << c.offsetHours << " " << c.year;
        EXPECT_EQ(t.sinceStart.GetSeconds(), c.since) << c.offsetHours << " " << c.year;
    }
}

// A map whose label file holds 16 lead bytes, the tide table and the tide points' data.
struct TsTideMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>();
    MDB_map_type map;
    static constexpr std::uint32_t kLead = 16;
    TsTideMap_t()
    {
        const support::Bytes_t table = {
            // 0: a station of the simplified method: flags 0x0032 (2 hours 15, west), value 7,
            // two pairs, four one-byte values, the minutes byte
            0x32, 0x00, 7, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 15,
            // 14: flags 0x25 (5 hours 30 east), value 0x1234; a short constituent (amplitude 0x123,
            // number 7, phase 2 * 256 + 0x45), then a long last one (amplitude 0x100, number 9,
            // phase 8192 + 5, three bytes skipped)
            0x25, 30, 0x34, 0x12, 0x23, 0x21, 7, 0x45, 0x00, 0xD1, 9, 0x05, 0x60, 1, 2, 3,
            // 30: flags 0x13 (3 hours west), value 1, no constituents before the table's end
            0x13, 0x01, 0x00};
        const support::Bytes_t points = {
            14,                     // 49: subtype 0, station 14
            14, 0x00, 0x00, 0x21, 90,  // 50: subtype 1 of station 14: time differences 1 and 2, ratios 90 %
            14,                     // 55: subtype 6
            0,                      // 56: subtype 2, the simplified record at 0
            40,                     // 57: a station past the table
            30,                     // 58: the station without constituents
        };
        support::Bytes_t file(kLead, 0xEE);
        file.insert(file.end(), table.begin(), table.end());
        file.insert(file.end(), points.begin(), points.end());
        image->Put("T.LBL", file);
        if (MDB_file_open(support::MemImage_t::Location(image), &map.lbl.file, "T.LBL") != MDB_OK)
            throw std::runtime_error("open");
        map.lbl.tide_words[0] = kLead;
        map.lbl.tide_words[1] = static_cast<std::uint32_t>(table.size());
        map.map_id = 0x123;
    }
};

MDB_point_type TsPoint(std::uint8_t subtype, std::int32_t latitude = 0)
{
    MDB_point_type p;
    p.type = 0x1D;
    p.subtype = subtype;
    p.latitude = latitude;
    p.info = 1;
    return p;
}

MDB_ext_point_info_type TsInfo(std::uint32_t at, std::int32_t text = -1)
{
    MDB_ext_point_info_type info;
    info.kind = MDB_XPI_TIDE;
    info.a_start = at;
    info.a_value = text;
    return info;
}

TEST(MplTideStation, StationsOfEachKind)
{
    TsTideMap_t t;
    const mpl::HarmonicTideStation_t own(&t.map, TsPoint(0), TsInfo(49), false);
    EXPECT_EQ(own.Kind(), mpl::TideStation_t::kHarmonic);
    EXPECT_EQ(own.GetUtcOffset(), (5 * 60 + 30) * 60);
    EXPECT_FALSE(own.IsInterpolated());
    EXPECT_FALSE(own.TextId().IsSet());
    EXPECT_EQ(own.Station().value, 0x1234);
    // Neutral corrections for a station with constituents of its own.
    EXPECT_EQ(own.ReferenceInfo().hw_ratio, 100);
    EXPECT_EQ(own.ReferenceInfo().lw_ratio, 100);
    EXPECT_EQ(own.ReferenceInfo().hw_time, 0);
    ASSERT_EQ(own.Constituents().size(), 2u);
    EXPECT_EQ(own.Constituents()[0].number, 7);
    EXPECT_EQ(own.Constituents()[0].amplitude, 0x123u << 20);
    EXPECT_EQ(own.Constituents()[0].phase, 2 * 256 + 0x45);
    EXPECT_EQ(own.Constituents()[1].number, 9);
    EXPECT_EQ(own.Constituents()[1].amplitude, 0x100u << 20);
    EXPECT_EQ(own.Constituents()[1].phase, 8192 + 5);

    // A subordinate station: the reference's constituents and offset, its own corrections.
    const mpl::HarmonicTideStation_t subordinate(&t.map, TsPoint(1), TsInfo(50, 77), false);
    EXPECT_TRUE(subordinate.IsInterpolated());
    ASSERT_TRUE(subordinate.TextId().IsSet());
    EXPECT_EQ(subordinate.TextId().Get(), 77u);
    EXPECT_EQ(subordinate.GetUtcOffset(), own.GetUtcOffset());
    EXPECT_EQ(subordinate.Constituents().size(), 2u);
    EXPECT_EQ(subordinate.ReferenceInfo().hw_time, 1);
    EXPECT_EQ(subordinate.ReferenceInfo().lw_time, 2);
    EXPECT_EQ(subordinate.ReferenceInfo().hw_ratio, 90);
    EXPECT_EQ(subordinate.ReferenceInfo().lw_ratio, 90);

    const mpl::IosTideStation_t ios(&t.map, TsPoint(6, -0x12345678), TsInfo(55), true);
    EXPECT_EQ(ios.Kind(), mpl::TideStation_t::kIos);
    EXPECT_EQ(ios.Latitude(), -0x12345678);
    EXPECT_TRUE(ios.IsInterpolated()) << "asked for by the caller";
    EXPECT_EQ(ios.Constituents().size(), 2u);

    const mpl::SimplifiedTideStation_t simplified(&t.map, TsPoint(2), TsInfo(56), false);
    EXPECT_EQ(simplified.Kind(), mpl::TideStation_t::kSimplified);
    EXPECT_EQ(simplified.GetUtcOffset(), -(2 * 60 + 15) * 60);
    EXPECT_EQ(simplified.Record().value, 7);
    EXPECT_EQ(simplified.Record().a[3], 4u);

    // A station without constituents is still a station (its prediction is what fails).
    const mpl::HarmonicTideStation_t bare(&t.map, TsPoint(0), TsInfo(58), false);
    EXPECT_TRUE(bare.Constituents().empty());
    EXPECT_EQ(bare.GetUtcOffset(), -3 * 3600);
}

TEST(MplTideStation, WrongPointsAndUnreadableStations)
{
    TsTideMap_t t;
    MDB_point_type other = TsPoint(0);
    other.type = 0x1C;
    EXPECT_THROW(mpl::HarmonicTideStation_t(&t.map, other, TsInfo(49), false), glo::Assert_t);
    for (std::uint8_t subtype : {2, 3, 4, 5, 7})
        EXPECT_THROW(mpl::HarmonicTideStation_t(&t.map, TsPoint(subtype), TsInfo(49), false), glo::Assert_t)
            << int(subtype);
    EXPECT_THROW(mpl::SimplifiedTideStation_t(&t.map, TsPoint(0), TsInfo(56), false), glo::Assert_t);
    // A station past the table is bad data of the map, with its id in the message.
    try {
        mpl::HarmonicTideStation_t(&t.map, TsPoint(0), TsInfo(57), false);
        ADD_FAILURE() << "no exception";
    } catch (const mpl::MdbException_t& e) {
        EXPECT_NE(std::string(e.what()).find("Map: 291\n"), std::string::npos) << e.what();
    }
    // A map whose label file is not open.
    MDB_map_type closed;
    EXPECT_THROW(mpl::IosTideStation_t(&closed, TsPoint(6), TsInfo(55), false), glo::Assert_t);
}

TEST(MplTideStation, MakeTideStationOnlyForTidePoints)
{
    support::TempDir_t dir;
    const support::MapDesc_t desc = support::SmallSampleMap();
    mpltest::WriteMapImage(dir / "00000009.img", {desc});
    mpl::Map_t map;
    map.Open(0x00090001, mpl::ImageLocation_t(dir / "00000009.img", true, "", nullptr), desc.name);
    mpl::Criteria_t all;
    all.box = map.GetBoundingBox();
    std::size_t points = 0;
    for (const mpl::Point_t& p : map.SearchPoints(all)) {
        ASSERT_NE(p.point.type, 0x1D);
        EXPECT_THROW(map.MakeTideStation(p.Id()), glo::Assert_t);
        ++points;
    }
    EXPECT_GT(points, 0u);
}

} // namespace

namespace {

// Seconds since 1970 of a UTC calendar time.
glo::Time_t TsUtc(std::uint16_t y, std::uint16_t mo, std::uint16_t d, std::uint16_t h)
{
    return glo::Time_t::FromFieldsUtc(y, mo, d, h, 0, 0);
}

glo::Time_t TsInstant(const mpl::TideTime_t& t)
{
    glo::Time_t i = t.startOfYear;
    i += t.sinceStart;
    return i;
}

TEST(MplTideStation, PredictDaysOfSamplesAndEvents)
{
    TsTideMap_t t;
    const mpl::HarmonicTideStation_t own(&t.map, TsPoint(0), TsInfo(49), false);
    // 09:30 UTC is 15:00 at the station (5 h 30 east).
    glo::Time_t start = TsUtc(2021, 3, 10, 9);
    start += glo::TimeSpan_t(1800);
    std::vector<mpl::TideEvent_t> events;
    std::vector<mpl::TideSample_t> samples;
    own.Predict(start, 2, 1, events, samples);
    ASSERT_EQ(samples.size(), 50u);
    for (std::size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(TsInstant(samples[i].time).GetSeconds(), start.GetSeconds() + static_cast<std::int32_t>(i) * 3600);
        EXPECT_EQ(samples[i].time.startOfYear, mpl::TideTime_t(own, start).startOfYear);
    }
    // The day boundary stands twice.
    EXPECT_EQ(TsInstant(samples[24].time), TsInstant(samples[25].time));
    EXPECT_NEAR(samples[24].height, samples[25].height, 1e-6);

    // The same heights straight from the tide module, with the constituents as the map holds
    // them: MK3 (number 7) with phase 0x123 of 4096 and amplitude 581, MN4 (number 9) with
    // phase 0x100 and amplitude 8197, about the mean level 0x1234 (thousandths of a foot).
    tide_constituent_rec recs[2];
    recs[0].number = 7, recs[0].phase = 0x123u << 20, recs[0].amplitude = 2 * 256 + 0x45;
    recs[1].number = 9, recs[1].phase = 0x100u << 20, recs[1].amplitude = 8192 + 5;
    tide_station_data data;
    data.z0 = 0x1234;
    data.constituents = recs;
    data.count = 2;
    std::vector<float> h(25);
    std::uint32_t local = 0;
    ASSERT_TRUE(tide_date_seconds(local, 2021, 3, 10));
    ASSERT_TRUE(tide_predict(data, local + 15 * 3600, 0, nullptr, 0, h.data(), 25));
    for (std::size_t i = 0; i < 25; ++i) EXPECT_EQ(samples[i].height, static_cast<double>(h[i])) << i;

    // Events: at most 12 a day, sorted, each at a turn of the sampled curve.
    ASSERT_FALSE(events.empty());
    EXPECT_LE(events.size(), 24u);
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_LE(TsInstant(events[i - 1].time).GetSeconds(), TsInstant(events[i].time).GetSeconds());
    for (const mpl::TideEvent_t& e : events) {
        const double hoursIn = glo::Time_t::Difference(TsInstant(e.time), start).GetSeconds() / 3600.0;
        EXPECT_GT(hoursIn, 0);
        EXPECT_LE(hoursIn, 48.01);
        const auto near = static_cast<std::size_t>(std::lround(hoursIn));
        if (near >= 1 && near + 1 < samples.size() && near != 24 && near != 25) {
            // No sample beyond the event's own height on the side it turns from.
            for (const std::size_t k : {near - 1, near + 1})
                EXPECT_TRUE(e.isHigh ? samples[k].height <= e.height + 0.01 : samples[k].height >= e.height - 0.01);
        }
    }
}

TEST(MplTideStation, PredictFailuresKeepWhatWasAppended)
{
    TsTideMap_t t;
    const mpl::HarmonicTideStation_t bare(&t.map, TsPoint(0), TsInfo(58), false);
    std::vector<mpl::TideEvent_t> events;
    std::vector<mpl::TideSample_t> samples;
    const mpl::HarmonicTideStation_t own(&t.map, TsPoint(0), TsInfo(49), false);
    own.Predict(TsUtc(2010, 7, 1, 0), 1, 1, events, samples);
    const std::size_t kept = samples.size(), keptEvents = events.size();
    EXPECT_THROW(bare.Predict(TsUtc(2010, 7, 1, 0), 1, 1, events, samples), glo::Assert_t);
    EXPECT_EQ(samples.size(), kept);
    EXPECT_EQ(events.size(), keptEvents);
    // Before the tide module's time.
    EXPECT_THROW(own.Predict(TsUtc(1985, 7, 1, 0), 1, 1, events, samples), glo::Assert_t);
}

} // namespace
