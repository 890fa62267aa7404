#ifndef APP_DEVICESTATUS_H
#define APP_DEVICESTATUS_H
// APP_DeviceStatus.h - where the device-status file lives and how it is written: a private
// folder of the user ($XDG_RUNTIME_DIR/velmor, else ~/.cache/velmor; mode 0700, the user's own,
// no link), the file replaced whole with mode 0600.

#include "ps1/PS1_PdaStatus.h"

#include <string>

namespace app {

// Built once per process (the folder is made when missing); glo::FileError_t when no private
// folder can be had.
const std::string& DeviceStatusFilePath();
// The folder for a given runtime directory and home (for tests); creates and checks it.
std::string PrivateStatusFolder(const std::string& runtimeDir, const std::string& home);

void WriteDeviceStatus(const std::string& path, const ps1::PdaStatus_t& status);
void DeleteDeviceStatus(const std::string& path) noexcept;

} // namespace app

#endif
