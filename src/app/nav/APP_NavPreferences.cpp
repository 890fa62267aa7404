// APP_NavPreferences.cpp - the navigation and voice settings.

#include "app/nav/APP_NavPreferences.h"

#include "app/shell/APP_Registry.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_Exception.h"

#include <cmath>
#include <cstring>

namespace win {

// Keeps navigation and voice settings in the registry and hands them out as program types. The
// codecs turn positions and almanacs into fixed byte layouts, so each Encode and its Decode must
// agree on every offset. The settings objects open their keys and build their values on
// construction, and the getters for values without a default turn a missing or unusable one into
// an empty result.
void RegCodec_t<app::NavPreferences_t::LatLon_t>::Encode(const app::NavPreferences_t::LatLon_t& p, std::uint8_t* out)
{
    // The unsigned cast keeps the bit pattern of negative coordinates: -1 is stored as four FF
    // bytes, and the cast back in Decode restores it.
    detail::PutLittleEndian(static_cast<std::uint32_t>(p.latitude), out);
    detail::PutLittleEndian(static_cast<std::uint32_t>(p.longitude), out + 4);
}

app::NavPreferences_t::LatLon_t RegCodec_t<app::NavPreferences_t::LatLon_t>::Decode(const std::uint8_t* in)
{
    return {static_cast<std::int32_t>(detail::GetLittleEndian<std::uint32_t>(in)),
            static_cast<std::int32_t>(detail::GetLittleEndian<std::uint32_t>(in + 4))};
}

// One record: 4 bytes not used, the packet id, 2 bytes padding, the satellite number with its
// presence byte, the week, the ten parameters, the health with its presence byte, 2 bytes padding.
void RegCodec_t<ioa::Almanac_t>::Encode(const ioa::Almanac_t& almanac, std::uint8_t* out)
{
    // Clearing first gives the unused and padding bytes a fixed value, as the loop never writes
    // them.
    std::memset(out, 0, kSize);
    for (std::size_t i = 0; i < almanac.size(); ++i) {
        const ioa::AlmanacEntry_t& e = almanac[i];
        // Records lie back to back, so entry 2 starts at byte 112; more than 32 entries would run
        // past kSize.
        std::uint8_t* r = out + i * kRecordSize;
        detail::PutLittleEndian(e.id, r + 4);
        r[8] = e.hasSatelliteNumber ? 1 : 0;
        r[9] = e.satelliteNumber;
        detail::PutLittleEndian(e.week, r + 10);
        for (std::size_t k = 0; k < e.parameters.size(); ++k) {
            std::uint32_t bits;
            // memcpy takes the parameter's four bytes as they are, without a numeric conversion or
            // an aliasing violation.
            std::memcpy(&bits, &e.parameters[k], 4);
            // Ten parameters fill bytes 12 to 51, ending just before the health presence byte at
            // 52.
            detail::PutLittleEndian(bits, r + 12 + 4 * k);
        }
        r[52] = e.hasHealth ? 1 : 0;
        r[53] = e.health;
    }
}

ioa::Almanac_t RegCodec_t<ioa::Almanac_t>::Decode(const std::uint8_t* in)
{
    ioa::Almanac_t almanac;
    for (std::size_t i = 0; i < almanac.size(); ++i) {
        ioa::AlmanacEntry_t& e = almanac[i];
        // No length is passed in, so the caller must supply a full kSize bytes.
        const std::uint8_t* r = in + i * kRecordSize;
        e.id = detail::GetLittleEndian<std::uint16_t>(r + 4);
        // Any nonzero byte counts as present, though Encode writes only 1.
        e.hasSatelliteNumber = r[8] != 0;
        e.satelliteNumber = r[9];
        e.week = detail::GetLittleEndian<std::uint16_t>(r + 10);
        for (std::size_t k = 0; k < e.parameters.size(); ++k) {
            const std::uint32_t bits = detail::GetLittleEndian<std::uint32_t>(r + 12 + 4 * k);
            std::memcpy(&e.parameters[k], &bits, 4);
        }
        e.hasHealth = r[52] != 0;
        e.health = r[53];
    }
    return almanac;
}

} // namespace win

namespace app {

namespace {

// A value without a default: a stored value of the wrong type or size is removed and counts as
// never stored (it would otherwise stop every user of the settings).
template <class T>
win::RegValue_t<T> NavOptionalValue(const win::RegKey_t& key, const char* name)
{
    try {
        return win::RegValue_t<T>(key, name, {});
    } catch (const win::RegError_t&) {
        // The bad value has to go before the second attempt, or that would fail the same way. An
        // error from the second attempt reaches the caller.
        key.DeleteValue(name);
        return win::RegValue_t<T>(key, name, {});
    }
}

// Turns the exception of Get() on a value that holds nothing into an empty optional, so getters
// work before anything was stored.
template <class T>
glo::Optional_t<T> NavHeld(const win::RegValue_t<T>& value)
{
    try {
        return value.Get();
    } catch (const win::RegError_t&) {
        return {};
    }
}

} // namespace

NavPreferences_t& NavPreferences_t::Instance()
{
    static NavPreferences_t preferences(Registry_t::Instance().root);
    return preferences;
}

// Members are initialised in the order of their declaration, so key must stay declared ahead of
// the values that are opened through it.
NavPreferences_t::NavPreferences_t(const win::RegKey_t& settingsKey)
    : key(settingsKey, "Navigation", win::RegKey_t::KeyCreator_t()),
      lastPosition(NavOptionalValue<LatLon_t>(key, "LastPosition")),
      lastBearing(NavOptionalValue<double>(key, "LastBearing")),
      offroadRecalc(key, "OffroadRecalc", kRecalcAtOnce),
      recordTrack(key, "RecordTrack", true),
      newAlmanac(NavOptionalValue<ioa::Almanac_t>(key, "NewAlmanac")),
      offRouteThreshold(key, "OffRouteThreshold", 6u),
      watchdogTimeout(key, "WatchdogTimeout", 3000u),
      showPvtVessel(key, "ShowPvtVessel", false),
      showSearchCircle(key, "ShowSearchCircle", false),
      promptDistance(key, "PromptDistance", 50)
{
    // A misspelt name of older versions that nothing reads.
    if (key.TryQueryValue("NewAlamanac")) key.DeleteValue("NewAlamanac");
}

glo::Optional_t<geo::Position_t> NavPreferences_t::GetLastPosition() const
{
    const glo::Optional_t<LatLon_t> stored = NavHeld(lastPosition);
    if (!stored.IsSet()) return {};
    // A latitude beyond the poles is no position: as if none were stored.
    const std::int32_t lat = stored.Get().latitude;
    // In semicircles 0x40000000 is 90 degrees, so 0x20000000 (45 degrees) passes and the poles
    // themselves are accepted. Longitude needs no check, since the 32-bit range spans exactly one
    // full circle.
    if (lat < -0x40000000 || lat > 0x40000000) return {};
    return geo::Position_t(lat, stored.Get().longitude);
}

void NavPreferences_t::SetLastPosition(const geo::Position_t& position)
{
    lastPosition.Set({position.GetLatitude(), position.GetLongitude()});
}

glo::Optional_t<double> NavPreferences_t::GetLastBearing() const
{
    const glo::Optional_t<double> stored = NavHeld(lastBearing);
    // A NaN or infinity has the right type and size and so passes the load; it is dropped here.
    // Finite values are returned without a range check.
    if (stored.IsSet() && !std::isfinite(stored.Get())) return {};
    return stored;
}

void NavPreferences_t::SetLastBearing(double degrees) { lastBearing.Set(degrees); }

glo::Optional_t<ioa::Almanac_t> NavPreferences_t::GetAlmanac() const { return NavHeld(newAlmanac); }

void NavPreferences_t::SetAlmanac(const ioa::Almanac_t& almanac) { newAlmanac.Set(almanac); }

void NavPreferences_t::ForgetLastPosition()
{
    for (const char* name : {"LastPosition", "LastBearing"})
        if (key.TryQueryValue(name)) key.DeleteValue(name);
    // Rebuilding the members drops the values held in memory, which the getters would otherwise
    // still return. It must follow the deletion, or the old values would be read back.
    lastPosition = win::RegValue_t<LatLon_t>(key, "LastPosition", {});
    lastBearing = win::RegValue_t<double>(key, "LastBearing", {});
}

double NavPreferences_t::PromptDistanceFactor() const
{
    // A setting of 50 gives factor 1, 100 gives 2 and 0 gives 0.5.
    return std::pow(2.0, (promptDistance.Get() - 50) * 0.02);
}

// --- voice settings

VoiceSettings_t& VoiceSettings_t::Instance()
{
    static VoiceSettings_t settings(
        [] {
            // A machine key that cannot be opened yields an empty optional instead of an
            // exception, so the voice settings can still be built.
            try {
                return glo::Optional_t<win::RegKey_t>(
                    win::RegKey_t(win::MakerMachineKey(), "Tarvik", win::RegKey_t::KeyReader_t()));
            } catch (const win::RegError_t&) {
                return glo::Optional_t<win::RegKey_t>();
            }
        }(),
        Registry_t::Instance().root);
    return settings;
}

// Without an install key, installDir is bound to settingsKey itself, not to its "Navigation"
// sub-key, because it needs some key to be constructed on.
VoiceSettings_t::VoiceSettings_t(const glo::Optional_t<win::RegKey_t>& installKey, const win::RegKey_t& settingsKey)
    : installDir(installKey.IsSet() ? installKey.Get() : settingsKey, "InstallDir", {}),
      key(settingsKey, "Navigation", win::RegKey_t::KeyCreator_t()),
      voicePromptAlert(key, "VoicePromptAlert", true),
      voiceMode(key, "VoiceMode", std::uint8_t(kVoiceGuidanceAndStatus))
{
    if (installKey.IsSet()) installDir.Read();
}

} // namespace app
