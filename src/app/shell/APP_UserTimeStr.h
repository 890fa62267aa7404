#ifndef APP_USERTIMESTR_H
#define APP_USERTIMESTR_H
// APP_UserTimeStr.h - the text of a point in time in the zone the user chose on the time page:
// the computer's zone ("UseLocalTime"), or a fixed offset from UTC ("UserUtcOffset", minutes).
// The zone is decided once, when the holder is made.

#include "glo/GLO_Time.h"

#include <cstdint>
#include <string>

namespace app {

class UserTimeStr_t {
public:
    // Reads the two settings of the settings object.
    explicit UserTimeStr_t(glo::Time_t time);
    // With the zone given (tests, and callers that hold the settings already).
    UserTimeStr_t(glo::Time_t time, bool useLocalTime, std::int32_t utcOffsetMinutes);

    // "HH:MM:SS" (24 hours), or the locale's time with seconds when twelveHour is false and the
    // locale asks for it; always with seconds.
    std::string FormatTime() const;
    // The locale's short date of the held time in its zone.
    std::string FormatDate() const;
    // The time text, a blank and the offset text ("UTC+01:00"); the offset is always known here.
    std::string FormatDateTime() const;
    // "UTC", "UTC+05:30", "UTC-03:00".
    std::string FormatUtcOffset() const;
    std::int32_t GetOffsetMinutes() const noexcept { return offsetMinutes_; }

private:
    std::tm fields_{};
    std::int32_t offsetMinutes_ = 0;
};

} // namespace app

#endif
