// Tide times at stations of several offsets; expected values worked out with Python's datetime.

#include "mpl/MPL_TideStation.h"

#include <gtest/gtest.h>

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

} // namespace
