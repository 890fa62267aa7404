#ifndef VDX_SETTINGS_H
#define VDX_SETTINGS_H
// VDX_Settings.h - the transfer settings of Moravel in the registry, and the text of the
// "not enough space" message every target shows before it gives up a map transfer.

#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <cstdint>
#include <string>

namespace win {
class ResourceModule_t;
}

namespace vdx {

// The settings under one key; each value missing or stored with another type or size takes its
// default and is written back at once, so that all eight exist after the first start.
class Settings_t {
public:
    explicit Settings_t(const win::RegKey_t& key);

    win::RegValue_t<std::string> lastDevice;      // the device the choice dialog preselects
    win::RegValue_t<std::string> ppcLocation;     // Pocket PC storage location
    win::RegValue_t<std::string> palmLocation;    // Palm install location
    win::RegValue_t<std::string> palmFolder;      // the Palm folder the user's HotSync tool reads
    win::RegValue_t<std::string> serialBaudRate;  // speed of serial GPS transfers
    win::RegValue_t<bool> turnOff;                // turn the GPS unit off after a transfer
    win::RegValue_t<bool> routeCalcData;          // copy each map's routing subfile
    win::RegValue_t<bool> demData;                // copy each map's elevation subfile
};

// HKEY_CURRENT_USER\Software\Velmor\Dovenhall\Settings, created when missing.
const win::RegKey_t& SettingsKey();
// The settings of the program, built at first use over SettingsKey.
Settings_t& Settings();

// The sizes of the space message: needed and available in KB when less than 1000 KB is
// available, else in MB (two decimals below 10000 KB available, one above), each with its unit.
struct SpaceTexts_t {
    std::string needed, available;
};
SpaceTexts_t SpaceShortageSizes(std::uint32_t needed, std::uint32_t available);
// String 5746 with the sizes filled in, from the language file given (null: the program's own).
std::string FormatSpaceShortage(std::uint32_t needed, std::uint32_t available,
                                const win::ResourceModule_t* texts = nullptr);

} // namespace vdx

#endif
