#ifndef MPL_TIDESTATS_H
#define MPL_TIDESTATS_H
// MPL_TideStats.h - one prediction of a tide station over whole days: its high and low waters
// in time order and its heights at a fixed number of samples an hour, as the tide graph and the
// tide dialog show them.

#include "glo/GLO_Time.h"
#include "mpl/MPL_TideStation.h"

#include <vector>

namespace mpl {

class TideStats_t {
public:
    // Runs the station's prediction (the station must outlive this object).
    TideStats_t(const TideStation_t& station, glo::Time_t start, int days, int samplesPerHour);

    const TideStation_t& Station() const noexcept { return *station_; }
    glo::Time_t Start() const noexcept { return start_; }
    int Days() const noexcept { return days_; }
    int SamplesPerHour() const noexcept { return samplesPerHour_; }
    const std::vector<TideEvent_t>& Events() const noexcept { return events_; }
    const std::vector<TideSample_t>& Samples() const noexcept { return samples_; }

    // The instant of a tide time.
    static glo::Time_t InstantOf(const TideTime_t& time);

private:
    const TideStation_t* station_;
    glo::Time_t start_;
    int days_;
    int samplesPerHour_;
    std::vector<TideEvent_t> events_;
    std::vector<TideSample_t> samples_;
};

} // namespace mpl

#endif
