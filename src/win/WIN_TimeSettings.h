#ifndef WIN_TIMESETTINGS_H
#define WIN_TIMESETTINGS_H
// WIN_TimeSettings.h - how times are shown: in the computer's time zone ("UseLocalTime") or at a
// fixed offset from UTC ("UserUtcOffset"), kept under the application settings key; and the
// user's time format from the system locale.

#include "glo/GLO_Time.h"
#include "win/WIN_RegValue.h"

#include <string>

namespace win {

// A time span is stored as the 8 bytes of its double, little-endian.
template <>
struct RegCodec_t<glo::TimeSpan_t> {
    static constexpr std::uint32_t kType = kRegBinary;
    static constexpr std::uint32_t kSize = 8;
    static void Encode(glo::TimeSpan_t value, std::uint8_t* out) { RegCodec_t<double>::Encode(value.GetSeconds(), out); }
    static glo::TimeSpan_t Decode(const std::uint8_t* in) { return glo::TimeSpan_t(RegCodec_t<double>::Decode(in)); }
};

class TimeSettings_t {
public:
    // Reads both values below key, writing them back at once. A stored offset that is not a finite
    // number is replaced by the default 0. An offset stored in the earlier form of whole minutes
    // (4 bytes) is taken over and stored again as seconds.
    explicit TimeSettings_t(const RegKey_t& key);

    // True: times are shown in the computer's time zone; false: at the fixed UserUtcOffset.
    RegValue_t<bool> useLocalTime;
    RegValue_t<glo::TimeSpan_t> userUtcOffset;
};

// The process-wide settings under win::AppSettingsKey, built on first use.
TimeSettings_t& GetTimeSettings();

struct UserTimeFormat_t {
    bool is12Hour = false;
    std::string separator;
    std::string format;
};

// LOCALE_STIME and LOCALE_STIMEFORMAT of the user's locale; a 12-hour clock when the format holds
// a lower-case "h".
UserTimeFormat_t GetUserTimeFormat();

} // namespace win

#endif
