#include "APP_ErrorLog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace err {

namespace {

// A write-only buffer over a file descriptor it owns.
class FdBuffer_t : public std::streambuf {
public:
    explicit FdBuffer_t(int fd) : fd_(fd) {}
    ~FdBuffer_t() override
    {
        sync();
        if (fd_ >= 0) ::close(fd_);
    }

protected:
    int_type overflow(int_type c) override
    {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return WriteAll(&ch, 1) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        return WriteAll(s, static_cast<std::size_t>(n)) ? n : 0;
    }

private:
    bool WriteAll(const char* s, std::size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::write(fd_, s, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            s += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    }
    int fd_;
};

// A folder of ours: made 0700 when missing; an existing one must be a real folder we own.
bool PrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

std::string TempRoot(const std::string& given)
{
    if (!given.empty()) return given;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp == '/' ? tmp : "/tmp";
}

std::string LocalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC%z", &local);
    return text;
}

std::string SystemText()
{
    std::ostringstream out;
    struct utsname name {};
    if (::uname(&name) == 0) out << "OS: " << name.sysname << ' ' << name.release << "\nProcessor: " << name.machine;
    out << " (" << ::sysconf(_SC_NPROCESSORS_ONLN) << " online)";
    struct sysinfo info {};
    if (::sysinfo(&info) == 0)
        out << "\nMemory: " << (static_cast<unsigned long long>(info.totalram) * info.mem_unit >> 20) << " MB, "
            << (static_cast<unsigned long long>(info.freeram) * info.mem_unit >> 20) << " MB free";
    return out.str();
}

} // namespace

BasicLogStream_t::BasicLogStream_t(const std::string& programName, const std::string& tempFolder) : std::ostream(nullptr)
{
    const std::string folder = TempRoot(tempFolder) + "/" + programName;
    int fd = -1;
    if (PrivateFolder(folder)) {
        path_ = folder + "/" + programName + ".log";
        fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        setstate(std::ios::failbit | std::ios::badbit);
        return;
    }
    buffer_ = std::make_unique<FdBuffer_t>(fd);
    rdbuf(buffer_.get());
}

BasicLogStream_t::~BasicLogStream_t()
{
    rdbuf(nullptr);
}

std::string EntryText(const ErrorInfo_t& info, const std::string& programName, const std::string& versionText)
{
    std::ostringstream out;
    out << "\nApp: " << programName << "\nVersion: " << versionText << "\nTime: " << LocalTimeText() << '\n'
        << SystemText() << "\nSource: " << info.sourceFile << ", line " << info.line << '\n';
    if (!info.message.empty()) out << info.message << '\n';
    if (!info.extra.empty()) out << info.extra << '\n';
    return out.str();
}

std::uint32_t ReportMessageId(bool logWritten, const std::string& buildType)
{
    if (!logWritten) return 5603;
    return buildType != "Release" ? 5608 : 5602;
}

LogResult_t AppendToLog(const std::string& entry, const std::string& programName, const std::string& tempFolder)
{
    BasicLogStream_t log(programName, tempFolder);
    LogResult_t result;
    result.path = log.GetPath();
    if (log.good()) {
        log << entry;
        log.flush();
        result.written = log.good();
    }
    return result;
}

} // namespace err
