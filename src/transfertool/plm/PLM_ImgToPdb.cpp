#include "PLM_ImgToPdb.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plm {

namespace {

constexpr std::uint32_t kSeconds1904To1970 = 2082844800u;
constexpr std::size_t kHeaderBytes = 72;
constexpr std::size_t kListHeaderBytes = 6;
constexpr std::size_t kEntryBytes = 8;

class Fd_t {
public:
    explicit Fd_t(int fd) : fd_(fd) {}
    ~Fd_t()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd_t(const Fd_t&) = delete;
    Fd_t& operator=(const Fd_t&) = delete;
    int Get() const noexcept { return fd_; }
    int Release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

void Put16(std::vector<unsigned char>& out, std::uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

void PutText(std::vector<unsigned char>& out, const char* text, std::size_t width)
{
    std::size_t i = 0;
    for (; text[i] && i + 1 < width; ++i) out.push_back(static_cast<unsigned char>(text[i]));
    for (; i < width; ++i) out.push_back(0);
}

std::vector<unsigned char> Header(std::int64_t now1970)
{
    const auto stamp = static_cast<std::uint32_t>(static_cast<std::uint64_t>(now1970) + kSeconds1904To1970);
    std::vector<unsigned char> h;
    h.reserve(kHeaderBytes);
    PutText(h, "VMAPSUPP", 32);
    Put16(h, 0);      // attributes
    Put16(h, 1);      // version
    Put32(h, stamp);  // created
    Put32(h, stamp);  // modified
    Put32(h, 0);      // last backup
    Put32(h, 0);      // modification number
    Put32(h, 0);      // application info
    Put32(h, 0);      // sort info
    h.insert(h.end(), {'d', 'a', 't', 'a', 'V', 'L', 'M', 'R'});
    Put32(h, 0);      // unique id seed
    return h;
}

void WriteAll(int fd, const unsigned char* data, std::size_t size, const std::string& path)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw glo::FileError_t(__FILE__, __LINE__, path);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

std::uint64_t PdbRecordCount(std::uint64_t imageBytes)
{
    return 1 + imageBytes / kPdbRecordBytes + (imageBytes % kPdbRecordBytes ? 1 : 0);
}

void ImageToPdb(const std::string& imagePath, const std::string& outputPath, std::int64_t now1970)
{
    if (now1970 == 0) now1970 = static_cast<std::int64_t>(std::time(nullptr));
    ::unlink(outputPath.c_str());
    Fd_t out(::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.Get() < 0) throw glo::FileError_t(__FILE__, __LINE__, outputPath);
    const std::vector<unsigned char> header = Header(now1970);
    WriteAll(out.Get(), header.data(), header.size(), outputPath);

    Fd_t in(::open(imagePath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw glo::FileError_t(__FILE__, __LINE__, imagePath);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > kPdbMaxImageBytes) throw glo::OutOfRange_t(__FILE__, __LINE__, "The map image is too large for a Palm database");
    const auto n = static_cast<std::uint32_t>(PdbRecordCount(size));

    std::vector<unsigned char> list;
    list.reserve(kListHeaderBytes + kEntryBytes * n + 6);
    Put32(list, 0);
    Put16(list, n);
    const std::uint32_t first = static_cast<std::uint32_t>(kHeaderBytes + kListHeaderBytes + kEntryBytes * n);
    for (std::uint32_t k = 0; k < n; ++k) {
        Put32(list, k == 0 ? first : first + 6 + (k - 1) * kPdbRecordBytes);
        list.push_back(0x40);
        list.push_back(static_cast<unsigned char>(k >> 16));
        list.push_back(static_cast<unsigned char>(k >> 8));
        list.push_back(static_cast<unsigned char>(k));
    }
    Put32(list, static_cast<std::uint32_t>(size));
    list.push_back(0x0F);  // log2 of the record size
    list.push_back(0x00);
    WriteAll(out.Get(), list.data(), list.size(), outputPath);

    std::vector<unsigned char> piece(1 << 20);
    std::uint64_t copied = 0;
    while (copied < size) {
        const ssize_t got = ::read(in.Get(), piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw glo::FileError_t(__FILE__, __LINE__, imagePath);  // shorter than it was
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(got), size - copied));
        WriteAll(out.Get(), piece.data(), take, outputPath);
        copied += take;
    }
    if (::close(out.Release()) != 0) throw glo::FileError_t(__FILE__, __LINE__, outputPath);
}

} // namespace plm
