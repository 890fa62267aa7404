#ifndef APP_NAVPREFERENCES_H
#define APP_NAVPREFERENCES_H
// APP_NavPreferences.h - the navigation settings (key "Navigation" of the program's settings):
// the user's choices for guidance and voice prompts, the receiver's values of the debug page,
// the vehicle's last position and heading across runs and the last satellite almanac. Each
// value is read once when the object is built and written back at once, so that after the first
// use every value that has a default exists in the registry. A stored value of the wrong type or
// size counts as absent: a value with a default is rewritten with it, one without is removed.
// Every set writes at once. User-interface thread only.

#include "geo/GEO_Position.h"
#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_Optional.h"
#include "ioa/IOA_Pvt.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <cstdint>
#include <string>

namespace app {

class NavPreferences_t : public glo::NonCopyable_t {
public:
    // Latitude and longitude in semicircles, stored in this order (8 bytes).
    struct LatLon_t {
        std::int32_t latitude = 0;
        std::int32_t longitude = 0;
    };

    // What the navigator does when the vehicle leaves the route (values above 3 may be stored:
    // the navigator treats them).
    enum RecalcSetting_t : std::int32_t {
        kRecalcAtOnce = 0,    // recalculate at once
        kRecalcAnnounce = 1,  // announce, then recalculate
        kRecalcAsk = 2,       // ask first
        kRecalcOff = 3,       // never recalculate
    };

    // Over the program's settings key.
    static NavPreferences_t& Instance();
    // Over the "Navigation" sub-key of the given settings key (tests).
    explicit NavPreferences_t(const win::RegKey_t& settingsKey);

    // The stored position (without altitude); empty when none was ever stored.
    glo::Optional_t<geo::Position_t> GetLastPosition() const;
    void SetLastPosition(const geo::Position_t& position);
    // Degrees; empty when none was stored.
    glo::Optional_t<double> GetLastBearing() const;
    void SetLastBearing(double degrees);
    // The last almanac the receiver gave; empty when none was stored.
    glo::Optional_t<ioa::Almanac_t> GetAlmanac() const;
    void SetAlmanac(const ioa::Almanac_t& almanac);

    // The vessel updater's and the debug page's flags (shorthands of the values below).
    bool GetRecordTrack() const { return recordTrack.Get(); }
    void SetRecordTrack(bool on) { recordTrack.Set(on); }
    bool GetShowPvtVessel() const { return showPvtVessel.Get(); }
    void SetShowPvtVessel(bool on) { showPvtVessel.Set(on); }
    // Removes the stored position and heading (a fresh start, tests).
    void ForgetLastPosition();

    // The prompt distance's factor on the announcement distances: 2^((value - 50) x 0.02).
    double PromptDistanceFactor() const;

    win::RegKey_t key;
    win::RegValue_t<LatLon_t> lastPosition;
    win::RegValue_t<double> lastBearing;
    win::RegValue_t<RecalcSetting_t> offroadRecalc;
    win::RegValue_t<bool> recordTrack;
    win::RegValue_t<ioa::Almanac_t> newAlmanac;
    win::RegValue_t<std::uint32_t> offRouteThreshold;
    win::RegValue_t<std::uint32_t> watchdogTimeout;
    win::RegValue_t<bool> showPvtVessel;
    win::RegValue_t<bool> showSearchCircle;
    win::RegValue_t<std::int32_t> promptDistance;
};

// The voice settings: the installation folder the voice files lie below, and the two voice
// values of the "Navigation" key.
class VoiceSettings_t : public glo::NonCopyable_t {
public:
    enum VoiceMode_t : std::uint8_t { kVoiceNone = 0, kVoiceGuidance = 1, kVoiceGuidanceAndStatus = 2 };

    static VoiceSettings_t& Instance();
    // installKey: the program's key of the machine hive (read only; may lack "InstallDir").
    VoiceSettings_t(const glo::Optional_t<win::RegKey_t>& installKey, const win::RegKey_t& settingsKey);

    // The installation folder; win::RegError_t when it was never stored.
    const std::string& GetInstallDir() const { return installDir.Get(); }

    win::ConstRegValue_t<std::string> installDir;
    win::RegKey_t key;
    win::RegValue_t<bool> voicePromptAlert;
    win::RegValue_t<std::uint8_t> voiceMode;
};

} // namespace app

namespace win {

template <>
struct RegCodec_t<app::NavPreferences_t::LatLon_t> {
    static constexpr std::uint32_t kType = kRegBinary;
    static constexpr std::uint32_t kSize = 8;
    static void Encode(const app::NavPreferences_t::LatLon_t& p, std::uint8_t* out);
    static app::NavPreferences_t::LatLon_t Decode(const std::uint8_t* in);
};

// 32 records of 56 bytes, one per satellite.
template <>
struct RegCodec_t<ioa::Almanac_t> {
    static constexpr std::uint32_t kType = kRegBinary;
    static constexpr std::uint32_t kRecordSize = 56;
    static constexpr std::uint32_t kSize = 32 * kRecordSize;
    static void Encode(const ioa::Almanac_t& almanac, std::uint8_t* out);
    static ioa::Almanac_t Decode(const std::uint8_t* in);
};

} // namespace win

#endif
