#include "win/WIN_TimeSettings.h"

#include "win/WIN_Locale.h"

#include <cmath>

namespace win {

namespace {

// Earlier builds of the time page kept "UserUtcOffset" themselves, as a 4-byte count of minutes
// under the same key. That value is converted before the time span reads the key, so the user's
// offset survives instead of being replaced by the default.
const RegKey_t& TakeOverMinutesOffset(const RegKey_t& key)
{
    const auto data = key.TryQueryValue("UserUtcOffset");
    if (data && data->type == kRegBinary && data->bytes.size() == 4) {
        const auto minutes = RegCodec_t<std::int32_t>::Decode(reinterpret_cast<const std::uint8_t*>(data->bytes.data()));
        detail::WriteValue(key, "UserUtcOffset", glo::TimeSpan_t(60.0 * minutes));
    }
    return key;
}

} // namespace

TimeSettings_t::TimeSettings_t(const RegKey_t& key)
    : useLocalTime(TakeOverMinutesOffset(key), "UseLocalTime", glo::Optional_t<bool>(true)),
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
