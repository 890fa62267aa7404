// ERR_Quaverel.cpp - finding and starting the error reporter.
#include "err/ERR_Quaverel.h"

#include "pal/PAL_Folders.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_Exception.h"
#include "win/WIN_RegKey.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace err {

namespace {

bool IsRunnableFile(const std::string& path)
{
    // The regular-file test keeps out directories, which can also pass the X_OK check. stat
    // follows links, so a link to a runnable file counts.
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

QuaverelLaunchFailureException_t::QuaverelLaunchFailureException_t(const char* sourceFile, unsigned line,
                                                                   const std::string& path, std::int32_t code)
    : glo::Exception_t(sourceFile, line, path, std::string()), code_(code)
{
}

std::string GetQuaverelPath() { return GetQuaverelPath(win::MakerMachineKey()); }

std::string GetQuaverelPath(const win::RegKey_t& makerMachineKey)
{
    const win::RegKey_t key(makerMachineKey, kQuaverelName, win::RegKey_t::KeyReader_t());
    // FindQuaverel catches this and treats it as not registered.
    if (!key.HasValue("InstallDir")) throw win::RegError_t("ERR_Quaverel", __LINE__, "InstallDir", 2);
    std::string folder = key.QueryString("InstallDir");
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // Trailing slashes are gone by now: "/opt/q//" gives "/opt/q/quaverel", and "/" gives
    // "/quaverel".
    return folder + "/" + kQuaverelFile;
}

std::string GetProgramFolder()
{
    std::string folder = pal::FolderOf(pal::ProgramPath());
    // Callers append a file name or "../" directly, so the slash has to be there.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string FindQuaverel(const std::string& registeredPath, const std::string& programFolder)
{
    // A registered path wins only while its file can be run; otherwise the search goes on as if
    // there were none.
    if (!registeredPath.empty() && IsRunnableFile(registeredPath)) return registeredPath;
    // Beside the program (a folder of programs), else where an installed prefix keeps it.
    for (const std::string& candidate : {programFolder + kQuaverelFile, programFolder + "../libexec/velmor/" + kQuaverelFile})
        if (IsRunnableFile(candidate)) return candidate;
    return std::string();
}

std::string FindQuaverel()
{
    std::string registered;
    try {
        registered = GetQuaverelPath();
    } catch (const glo::Exception_t&) {
        // Not registered (or no maker key at all): the file beside the program, if any.
    }
    return FindQuaverel(registered, GetProgramFolder());
}

bool IsQuaverelSupported()
{
    // Tested before the search, so the reporter never starts itself for its own errors.
    if (win::GetAppMetaData().GetProductName() == kQuaverelName) return false;
    return !FindQuaverel().empty();
}

void LaunchQuaverelFile(const std::string& path, std::int32_t mode, const std::string& appName)
{
    glo::Assert(mode != 2, "ERR_Quaverel", __LINE__);
    const std::string modeText = std::to_string(mode);
    // posix_spawn wants non-const pointers, hence the casts. modeText is a named local so that its
    // characters live through the call, and the null pointer ends the list.
    char* const arguments[] = {const_cast<char*>(path.c_str()), const_cast<char*>("/Mode"),
                               const_cast<char*>(modeText.c_str()), const_cast<char*>("/AppName"),
                               const_cast<char*>(appName.c_str()), nullptr};
    // Filled by posix_spawn and copied into the waiting thread, because this call returns without
    // waiting for the reporter. Without the waitpid there, an ended reporter would stay a zombie
    // while this program runs.
    pid_t child = 0;
    // The error comes back as the result, not through errno, and goes into the exception as its
    // code.
    const int code = ::posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ);
    if (code != 0) throw QuaverelLaunchFailureException_t("ERR_Quaverel", __LINE__, path, code);
    // The program does not wait for the reporter; a thread of its own collects its end.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
}

void LaunchQuaverel(std::int32_t mode, const std::string& appName)
{
    glo::Assert(mode != 2, "ERR_Quaverel", __LINE__);
    // Searched afresh, since the file may have gone since IsQuaverelSupported looked.
    const std::string path = FindQuaverel();
    glo::Assert(!path.empty() && win::GetAppMetaData().GetProductName() != kQuaverelName, "ERR_Quaverel", __LINE__);
    LaunchQuaverelFile(path, mode, appName);
}

} // namespace err
