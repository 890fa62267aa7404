// ERR_LogFile.cpp - the error report file.
#include "err/ERR_LogFile.h"


#include "err/ERR_ClientError.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_Folders.h"
#include "pal/PAL_PrivateFolder.h"
#include "pal/PAL_UniqueFd.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_File.h"
#include "xml/XML_Exception.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <mutex>

namespace err {

namespace {

[[noreturn]] void ThrowFileError(int code, unsigned line)
{
    errno = code;
    throw win::FileError_t("ERR_LogFile", line);
}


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
    const pal::UniqueFd_t file(fd);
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

namespace {

std::string Sha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

constexpr const char* kStateFile = "/.ErrorReport.sha256";

} // namespace

void LogFile_t::Open()
{
    std::string bytes;
    if (!ReadReportBytes(path_, kMaxReportSize, bytes)) return Recreate();
    if (bytes.empty()) return;
    std::string state;
    if (ReadReportBytes(folder_ + kStateFile, 128, state) && !state.empty() && state == Sha256(bytes)) {
        // Exactly what this class wrote after a full check: taken as it stands.
        text_ = std::move(bytes);
        return;
    }
    try {
        report_ = ae1::ReadReport(bytes);
        if (!report_) return Recreate();
        text_ = std::move(bytes);
    } catch (const xml::Exception_t&) {
        Recreate();
    }
}

void LogFile_t::Recreate()
{
    report_ = glo::SmartPtr_t<ae1::ErrorReport_t>();
    text_.clear();
    // A report that cannot be read (damaged, another program's, edited by hand) still holds
    // what the user may want to send: it is kept beside the new one, never deleted. An empty
    // file or a link holds nothing of its own.
    struct stat info{};
    if (::lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        ::gmtime_r(&now, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
        std::string aside = path_ + ".unreadable-" + stamp;
        for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n) aside = path_ + ".unreadable-" + stamp + "-" + std::to_string(n);
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            std::fprintf(stderr, "The error report %s cannot be read; it is kept as %s.\n", path_.c_str(), aside.c_str());
            return;
        }
    }
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) ThrowFileError(errno, __LINE__);
}

LogFile_t::~LogFile_t() { ::close(lock_); }

const ae1::ErrorReport_t* LogFile_t::GetReport() const
{
    if (!report_ && !text_.empty()) {
        try {
            report_ = ae1::ReadReport(text_);
        } catch (const xml::Exception_t&) {
        }
    }
    return report_.Get();
}

void LogFile_t::Append(const ClientError_t& error) { Append(error.GetError()); }

std::optional<std::string> AppendToReportText(const std::string& text, const ae1::Error_t& error)
{
    static const std::string kEnd = "</ErrorReport>";
    const std::size_t end = text.rfind(kEnd);
    if (end == std::string::npos || text.find_first_not_of(" \t\r\n", end + kEnd.size()) != std::string::npos) return std::nullopt;
    // The new error as the writer writes it inside the root, the same depth and namespace.
    const std::string one = ae1::WriteReport(ae1::ErrorReport_t({error}));
    const std::size_t start = one.find("<Error>");
    const std::size_t stop = one.rfind(kEnd);
    if (start == std::string::npos || stop == std::string::npos) return std::nullopt;
    std::size_t keep = end;
    while (keep > 0 && (text[keep - 1] == ' ' || text[keep - 1] == '\n')) --keep;
    const std::size_t indent = one.rfind('\n', start);
    return text.substr(0, keep) + one.substr(indent == std::string::npos ? start : indent, stop - (indent == std::string::npos ? start : indent)) +
           text.substr(end);
}

void LogFile_t::Append(const ae1::Error_t& error)
{
    std::optional<std::string> appended;
    if (!text_.empty()) appended = AppendToReportText(text_, error);
    if (!appended) {
        // A report read in full, or none: written anew from its errors.
        std::vector<ae1::Error_t> errors;
        if (const ae1::ErrorReport_t* report = GetReport()) errors = report->errors;
        errors.push_back(error);
        appended = ae1::WriteReport(ae1::ErrorReport_t(std::move(errors)));
    }
    Save(*appended);
    text_ = std::move(*appended);
    report_ = glo::SmartPtr_t<ae1::ErrorReport_t>();
}

std::string LogFile_t::GetReportText() const { return text_; }

void LogFile_t::Save(const std::string& text)
{
    const auto write = [this](const std::string& target, const std::string& bytes) {
        std::string temporary = folder_ + "/.ErrorReport.XXXXXX";
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) ThrowFileError(errno, __LINE__);
        const pal::UniqueFd_t file(fd);
        try {
            WriteAll(fd, bytes);
            if (::fsync(fd) != 0) ThrowFileError(errno, __LINE__);
            if (::rename(temporary.c_str(), target.c_str()) != 0) ThrowFileError(errno, __LINE__);
        } catch (...) {
            ::unlink(temporary.c_str());
            throw;
        }
    };
    // The old state first goes, so that a crash between the two never pairs a new report with
    // an old state (it would only cost a full check).
    ::unlink((folder_ + kStateFile).c_str());
    write(path_, text);
    write(folder_ + kStateFile, Sha256(text));
}

} // namespace err
