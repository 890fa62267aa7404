// MPL_TideStats.cpp - a station's prediction over whole days.

#include "mpl/MPL_TideStats.h"

namespace mpl {

TideStats_t::TideStats_t(const TideStation_t& station, glo::Time_t start, int days, int samplesPerHour)
    : station_(&station), start_(start), days_(days), samplesPerHour_(samplesPerHour)
{
    // Both vectors are already constructed and empty here, so they hold this prediction alone; a
    // throw from Predict leaves no object behind.
    station.Predict(start, days, samplesPerHour, events_, samples_);
}

glo::Time_t TideStats_t::InstantOf(const TideTime_t& time)
{
    glo::Time_t t = time.startOfYear;
    t += time.sinceStart;
    return t;
}

} // namespace mpl
