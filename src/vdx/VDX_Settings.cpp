/*
 * Binds the transfer settings to named values under one registry key and builds the texts of the
 * space message. Settings() constructs its object over SettingsKey() on the first call, so the key
 * is there before a value is looked up. FormatSpaceShortage gets both size texts from
 * SpaceShortageSizes and fills them into the string resource, needed size first.
 */
#include "vdx/VDX_Settings.h"

#include "win/WIN_Resource.h"

#include <cstdio>

namespace vdx {

namespace {
constexpr std::uint32_t kSpaceShortage = 5746;

std::string Megabytes(std::uint32_t bytes, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f MB", decimals, double(bytes) / 1048576.0);
    return text;
}
} // namespace

Settings_t::Settings_t(const win::RegKey_t& key)
    : lastDevice(key, "LastDevice", std::string()),
      ppcLocation(key, "PpcLocation", std::string()),
      palmLocation(key, "PalmLocation", std::string()),
      palmFolder(key, "PalmFolder", std::string()),
      serialBaudRate(key, "SerialBaudRate", std::string()),
      turnOff(key, "TurnOff", true),
      routeCalcData(key, "RouteCalcData", true),
      demData(key, "DemData", true)
{
}

const win::RegKey_t& SettingsKey()
{
    static const win::RegKey_t key(win::CurrentUserKey(), "Software\\Velmor\\Dovenhall\\Settings", win::RegKey_t::KeyCreator_t());
    return key;
}

Settings_t& Settings()
{
    static Settings_t settings(SettingsKey());
    return settings;
}

SpaceTexts_t SpaceShortageSizes(std::uint32_t needed, std::uint32_t available)
{
    // Widened to 64 bits before rounding, since adding 512 to a count near 2^32 would wrap in 32
    // bits.
    const std::uint64_t availableKb = (std::uint64_t(available) + 512) / 1024;
    if (availableKb < 1000) {
        const std::uint64_t neededKb = (std::uint64_t(needed) + 512) / 1024;
        return {std::to_string(neededKb) + " KB", std::to_string(availableKb) + " KB"};
    }
    // The available size alone picks unit and decimals for both numbers, so they stay comparable:
    // 3000000 needed and 2000000 available (1953 KB) give "2.86 MB" and "1.91 MB".
    const int decimals = availableKb < 10000 ? 2 : 1;
    return {Megabytes(needed, decimals), Megabytes(available, decimals)};
}

std::string FormatSpaceShortage(std::uint32_t needed, std::uint32_t available, const win::ResourceModule_t* texts)
{
    const SpaceTexts_t s = SpaceShortageSizes(needed, available);
    const win::ResourceString_t text = texts != nullptr ? win::LoadResourceString(*texts, kSpaceShortage, __FILE__, __LINE__)
                                                        : win::LoadResourceString(kSpaceShortage, __FILE__, __LINE__);
    return text.Format({s.needed, s.available}, __FILE__, __LINE__);
}

} // namespace vdx
