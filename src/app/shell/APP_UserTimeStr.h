#ifndef APP_USERTIMESTR_H
#define APP_USERTIMESTR_H
// APP_UserTimeStr.h - the text of a point in time in the zone the user chose on the time page:
// the computer's zone ("UseLocalTime"), or a fixed offset from UTC ("UserUtcOffset"). Both
// settings belong to the foundation library's time settings (win::GetTimeSettings). The zone is
// decided once, when the holder is made.

#include "glo/GLO_Time.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace app {

class UserTimeStr_t {
public:
    // Reads the two time settings as they stand now.
    explicit UserTimeStr_t(glo::Time_t time);
    // With the zone given (tests, and callers that hold the settings already).
    UserTimeStr_t(glo::Time_t time, bool useLocalTime, std::int32_t utcOffsetMinutes);

    // "HH:MM:SS" (24 hours).
    std::string FormatTime() const;
    // The user's short date of the held time in its zone (win::FormatShortDate).
    std::string FormatDate() const;
    // The time text and, when the time is held at the user's fixed offset, a blank and the offset
    // text ("08:05:00 UTC+02:00"); in the computer's zone the time text alone.
    std::string FormatDateTime() const;
    // The offset text of a time held at the user's fixed offset ("UTC", "UTC+05:30",
    // "UTC-03:00"); empty for a time in the computer's zone.
    std::string FormatUtcOffset() const;
    // The zone's offset from UTC at the held time, in either case.
    std::int32_t GetOffsetMinutes() const noexcept { return offsetMinutes_; }
    bool HasUtcOffset() const noexcept { return fixedOffset_; }

    // "UTC", "UTC+05:30", "UTC-03:00" for an offset in minutes.
    static std::string OffsetText(std::int32_t minutes);

private:
    std::tm fields_{};
    std::int32_t offsetMinutes_ = 0;
    bool fixedOffset_ = false;
};

// The user's fixed offset of the time settings in whole minutes (the settings keep seconds).
std::int32_t UserUtcOffsetMinutes();

} // namespace app

#endif
