#ifndef MPL_TIDESTATION_H
#define MPL_TIDESTATION_H
// MPL_TideStation.h - tide stations of marine maps, as far as the tide prediction's times need
// them: a station's offset of local time from UTC, and the tide time (the start of the year at
// the station's offset and the seconds since then) in which predicted heights and high and low
// waters are kept.

#include "glo/GLO_Time.h"

namespace mpl {

class TideStation_t {
public:
    virtual ~TideStation_t() = default;
    // Local time minus UTC, in seconds (positive east of Greenwich).
    virtual glo::TimeSpan_t TimeOffset() const = 0;
};

struct TideTime_t {
    // The year is the time's year in UTC; its start is taken at the station's offset, so near
    // the turn of the year the span may be negative or longer than the year by up to the offset.
    // glo::OutOfRange_t when the start of the year cannot be represented.
    TideTime_t(const TideStation_t& station, glo::Time_t time);

    glo::Time_t startOfYear;
    glo::TimeSpan_t sinceStart;
};

} // namespace mpl

#endif
