#ifndef ERR_QUAVEREL_H
#define ERR_QUAVEREL_H
// ERR_Quaverel.h - the error reporter program beside the programs: finding it, whether reports
// go through it, and starting it with "/Mode n /AppName name" (an argument vector, no shell).

#include "glo/GLO_Exception.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <string>

namespace err {

constexpr const char* kQuaverelName = "Quaverel";
// Its file name (no extension on this system).
constexpr const char* kQuaverelFile = "quaverel";

// The start failed: the message is the path tried; the code is the system's error.
class QuaverelLaunchFailureException_t : public glo::Exception_t {
public:
    QuaverelLaunchFailureException_t(const char* sourceFile, unsigned line, const std::string& path, std::int32_t code);
    std::int32_t GetCode() const noexcept { return code_; }

private:
    std::int32_t code_;
};

// The registered reporter: HKEY_LOCAL_MACHINE Software\Velmor\Quaverel "InstallDir" and the
// file name. win::RegError_t when the key or the value is missing.
std::string GetQuaverelPath();
// The running program's folder, ending in "/".
std::string GetProgramFolder();
// The reporter is used when this program is not the reporter itself, and its file, registered
// or beside the program, is there and can be run. A registered folder without the file falls
// back to the file beside the program, then to the built-in dialog.
bool IsQuaverelSupported();
// The file IsQuaverelSupported found; empty when none.
std::string FindQuaverel();
// The same from the registered path (none when not registered) and the program's folder.
std::string FindQuaverel(const std::string& registeredPath, const std::string& programFolder);
// The registered path below a maker's machine key (win::RegError_t as GetQuaverelPath).
std::string GetQuaverelPath(const win::RegKey_t& makerMachineKey);
// Starts the reporter with mode 0 (after a report) or 1 (at start-up); does not wait.
void LaunchQuaverel(std::int32_t mode, const std::string& appName);
// The same with a given file (tests).
void LaunchQuaverelFile(const std::string& path, std::int32_t mode, const std::string& appName);

} // namespace err

#endif
