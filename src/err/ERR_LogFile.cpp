// ERR_LogFile.cpp - the error report file.
#include "err/ERR_LogFile.h"

#include "err/ERR_ClientError.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_Folders.h"
#include "pal/PAL_PrivateFolder.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_File.h"
#include "xml/XML_Exception.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace err {

namespace {

[[noreturn]] void ThrowFileError(int code, unsigned line)
{
    errno = code;
    throw win::FileError_t("ERR_LogFile", line);
}

class Descriptor_t {
public:
    explicit Descriptor_t(int fd) : fd_(fd) {}
    ~Descriptor_t()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor_t(const Descriptor_t&) = delete;
    Descriptor_t& operator=(const Descriptor_t&) = delete;
    int Get() const noexcept { return fd_; }

private:
    int fd_;
};

// The bytes of a plain file of at most limit bytes; false when the file is something else or
// larger. A missing file is an empty text.
bool ReadReportBytes(const std::string& path, std::size_t limit, std::string& bytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == EACCES) {
        // A read-only report of ours: made readable again, as it is rewritten anyway.
        struct stat info{};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            ::chmod(path.c_str(), 0600) == 0)
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0) {
        if (errno == ENOENT) return true;
        if (errno == ELOOP) return false;  // a symbolic link: not ours, replaced
        ThrowFileError(errno, __LINE__);
    }
    const Descriptor_t file(fd);
    struct stat info{};
    if (::fstat(fd, &info) != 0) ThrowFileError(errno, __LINE__);
    if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > limit) return false;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowFileError(errno, __LINE__);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

void WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowFileError(errno, __LINE__);
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

std::string LogFile_t::FolderOf(const std::string& productName)
{
    return pal::UserDataFolder() + "/VELMOR/" + productName + "/ErrorReports";
}

std::string LogFile_t::GetFolder()
{
    // Kept once it exists; a failure is tried again by the next report.
    static std::mutex lock;
    static std::string folder;
    const std::lock_guard<std::mutex> hold(lock);
    if (folder.empty()) {
        try {
            folder = pal::EnsurePrivateFolder(pal::UserDataFolder(),
                                              "VELMOR/" + win::GetAppMetaData().GetProductName() + "/ErrorReports");
        } catch (const pal::SystemError_t& e) {
            ThrowFileError(e.Code(), __LINE__);
        }
    }
    return folder;
}

std::string LogFile_t::GetPath() { return GetFolder() + "/" + kFileName; }

LogFile_t::LogFile_t() : LogFile_t(GetFolder()) {}

LogFile_t::LogFile_t(const std::string& folder) : folder_(folder), path_(folder + "/" + kFileName)
{
    lock_ = ::open((folder_ + "/ErrorReport.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_ < 0) ThrowFileError(errno, __LINE__);
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(lock_);
        ThrowFileError(code, __LINE__);
    }
    try {
        Open();
    } catch (...) {
        ::close(lock_);
        throw;
    }
}

void LogFile_t::Open()
{
    std::string bytes;
    if (!ReadReportBytes(path_, kMaxReportSize, bytes)) return Recreate();
    if (bytes.empty()) return;
    try {
        report_ = ae1::ReadReport(bytes);
        if (!report_) Recreate();
    } catch (const xml::Exception_t&) {
        Recreate();
    }
}

void LogFile_t::Recreate()
{
    report_ = glo::SmartPtr_t<ae1::ErrorReport_t>();
    dirty_ = false;
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) ThrowFileError(errno, __LINE__);
}

LogFile_t::~LogFile_t()
{
    try {
        if (dirty_) Save();
    } catch (...) {
    }
    ::close(lock_);
}

void LogFile_t::Append(const ClientError_t& error) { Append(error.GetError()); }

void LogFile_t::Append(const ae1::Error_t& error)
{
    std::vector<ae1::Error_t> errors;
    if (report_) errors = report_->errors;
    errors.push_back(error);
    report_ = glo::SmartPtr_t<ae1::ErrorReport_t>(new ae1::ErrorReport_t(std::move(errors)));
    dirty_ = true;
    Save();
}

std::string LogFile_t::GetReportText() const { return report_ ? ae1::WriteReport(*report_) : std::string(); }

void LogFile_t::Save()
{
    if (!report_) return;
    const std::string text = ae1::WriteReport(*report_);
    std::string temporary = folder_ + "/.ErrorReport.XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) ThrowFileError(errno, __LINE__);
    const Descriptor_t file(fd);
    try {
        WriteAll(fd, text);
        if (::fsync(fd) != 0) ThrowFileError(errno, __LINE__);
        if (::rename(temporary.c_str(), path_.c_str()) != 0) ThrowFileError(errno, __LINE__);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    dirty_ = false;
}

} // namespace err
