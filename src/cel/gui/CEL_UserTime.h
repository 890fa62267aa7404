#ifndef CEL_USERTIME_H
#define CEL_USERTIME_H
// CEL_UserTime.h - a time as the program shows its times: in the zone the user chose for them.
// The zone is the program's setting, so the program hands the texts down (SetUserTimeSource);
// until it does, times are shown in the computer's zone.

#include "glo/GLO_Time.h"

#include <cstdint>
#include <functional>
#include <string>

namespace cel {

struct UserTimeText_t {
    std::int32_t offsetMinutes = 0; // the zone's offset from UTC at the time
    std::string date;               // the locale's short date
    std::string time;               // "HH:MM:SS" (24 hours)
    std::string offset;             // "UTC", "UTC+05:30", "UTC-03:00"
};

using UserTimeSource_t = std::function<UserTimeText_t(glo::Time_t)>;
void SetUserTimeSource(UserTimeSource_t source);

// The texts of time in the user's zone.
UserTimeText_t UserTimeAt(glo::Time_t time);

} // namespace cel

#endif
