#include "mpl/MPL_TideStation.h"

namespace mpl {

TideTime_t::TideTime_t(const TideStation_t& station, glo::Time_t time)
    : startOfYear(glo::Time_t::FromFields(static_cast<std::uint16_t>(time.GetUtcTm(0).tm_year + 1900), 1, 1, 0, 0, 0,
                                          station.TimeOffset())),
      sinceStart(glo::Time_t::Difference(time, startOfYear))
{
}

} // namespace mpl
