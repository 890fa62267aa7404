#include "win/WIN_TimeSettings.h"

#include "win/WIN_Locale.h"

#include <cmath>

namespace win {

TimeSettings_t::TimeSettings_t(const RegKey_t& key)
    : useLocalTime(key, "UseLocalTime", glo::Optional_t<bool>(true)),
      userUtcOffset(key, "UserUtcOffset", glo::Optional_t<glo::TimeSpan_t>(glo::TimeSpan_t(0)))
{
    // Every time shown at the offset would fail on a stored NaN or infinity.
    if (!std::isfinite(userUtcOffset.Get().GetSeconds())) userUtcOffset.Set(glo::TimeSpan_t(0));
}

TimeSettings_t& GetTimeSettings()
{
    static TimeSettings_t settings(AppSettingsKey());
    return settings;
}

UserTimeFormat_t GetUserTimeFormat()
{
    UserTimeFormat_t f;
    f.separator = GetLocaleInfoString(LOCALE_USER_DEFAULT, LOCALE_STIME);
    f.format = GetLocaleInfoString(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT);
    f.is12Hour = f.format.find('h') != std::string::npos;
    return f;
}

} // namespace win
