/*
 * Creates temporary folders and files under $TMPDIR or /tmp, each with a different lifetime. The
 * process folder is made once under a lock and removed at exit, the program folder has a fixed
 * name and is reused between runs, and a SmartTempFile_t removes its file when destroyed. System
 * call failures go through Fail, which throws TempFileError_t.
 */
#include "win/WIN_SmartTempFile.h"

#include "win/WIN_AppMetaData.h"
#include "win/WIN_Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace win {

namespace {

std::string BaseFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. Trailing slashes are then dropped, "/var/tmp//" becoming
    // "/var/tmp", but a lone "/" is kept.
    std::string base = tmp && *tmp ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

[[noreturn]] void Fail(const char* file, unsigned line, int code, const std::string& path)
{
    throw TempFileError_t(file, line, static_cast<std::uint32_t>(code), path);
}

// Removes the private folder at exit.
struct PrivateFolder_t {
    std::string path;
    ~PrivateFolder_t()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor; an
        // empty path means no folder was made.
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

} // namespace

TempFileError_t::TempFileError_t(const char* sourceFile, unsigned line, std::uint32_t code, const std::string& path)
    : Error_t(sourceFile, line, code, FormatErrorMessage(code) + "\n" + path)
{
}

const std::string& GetTempFolder()
{
    static PrivateFolder_t folder;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    // The path is set only after mkdtemp succeeds, so a failed call can be repeated.
    if (folder.path.empty()) {
        std::string name = BaseFolder() + "/velmor-XXXXXX";
        if (!::mkdtemp(name.data())) Fail(__FILE__, __LINE__, errno, name);
        folder.path = name + "/";
    }
    return folder.path;
}

std::string MakeProgramFolder(const std::string& base, const std::string& program)
{
    const std::string path = base + "/" + program + "-" + std::to_string(::getuid());
    // An existing folder is accepted here only provisionally; the checks below decide, using lstat
    // so that a link is not followed.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) Fail(__FILE__, __LINE__, errno, path);
    struct stat st {};
    // Someone else's folder, or a link, could hand the files to another user.
    if (::lstat(path.c_str(), &st) != 0) Fail(__FILE__, __LINE__, errno, path);
    // Any group or other permission bit refuses the folder: 0750 & 0077 leaves 0050, while 0700
    // leaves 0.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0077)) Fail(__FILE__, __LINE__, EACCES, path);
    return path + "/";
}

const std::string& GetProgramTempFolder()
{
    static const std::string folder = MakeProgramFolder(BaseFolder(), GetAppMetaData().GetProductName());
    return folder;
}

SmartTempFile_t::SmartTempFile_t(const std::string& folder, const std::string& prefix)
{
    std::string name = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + prefix + "XXXXXX.tmp";
    // The 4 is the length of ".tmp", which mkostemps must skip to find the X's; change both
    // together.
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) Fail(__FILE__, __LINE__, errno, folder);
    ::close(fd);
    name_ = name;
}

SmartTempFile_t::~SmartTempFile_t() { ::unlink(name_.c_str()); }

} // namespace win
