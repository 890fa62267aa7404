#ifndef PAL_FILE_H
#define PAL_FILE_H
// PAL_File.h - an owned file descriptor opened the way the system opens files (access, disposition,
// sharing), 64-bit positioned and sequential I/O, and small path queries.
// Failures throw pal::SystemError_t with the errno of the failed call.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pal {

enum Access : std::uint32_t {
    kAccessRead = 1,
    kAccessWrite = 2,
};

enum class Disposition_t {
    CreateNew,         // fails with EEXIST when the file exists
    CreateAlways,      // creates, or empties an existing file
    OpenExisting,      // fails with ENOENT when missing
    OpenAlways,        // opens, or creates when missing
    TruncateExisting,  // opens an existing file and empties it
};

// What other openers may do while the file is open. Sharing is kept with advisory whole-file
// locks, so it binds only openers that go through this layer, and only coarsely: an open that
// shares neither reading nor writing excludes every other open, and is refused while any other
// is open; opens that share something do not exclude each other.
enum Share : std::uint32_t {
    kShareNone = 0,
    kShareRead = 1,
    kShareWrite = 2,
    kShareDelete = 4,
};

// Nanoseconds since 1970-01-01 UTC.
using FileTime_t = std::int64_t;

class File_t {
public:
    File_t() = default;
    File_t(const std::string& path, std::uint32_t access, Disposition_t disposition,
           std::uint32_t share);
    ~File_t();
    File_t(File_t&& other) noexcept;
    File_t& operator=(File_t&& other) noexcept;
    File_t(const File_t&) = delete;
    File_t& operator=(const File_t&) = delete;

    bool IsOpen() const noexcept { return fd_ >= 0; }
    int Descriptor() const noexcept { return fd_; }
    std::uint32_t GetAccess() const noexcept { return access_; }
    // Hands the descriptor over to the caller, who closes it; the file is closed afterwards.
    int Release() noexcept;

    // Read and Write loop until count bytes moved; Read returns fewer only at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);
    std::size_t Write(const void* buffer, std::size_t count);
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
    std::size_t WriteAt(std::uint64_t offset, const void* buffer, std::size_t count);

    enum class Origin_t { Begin, Current, End };
    std::uint64_t Seek(std::int64_t offset, Origin_t origin);
    std::uint64_t GetSize() const;
    // Cuts or extends the file to size; the position is not moved.
    void Truncate(std::uint64_t size);
    void Flush();
    // Closing a closed file does nothing; a failing close still releases the descriptor.
    void Close();

private:
    int fd_ = -1;
    std::uint32_t access_ = 0;
};

bool PathExists(const std::string& path) noexcept;
bool IsDirectory(const std::string& path) noexcept;
FileTime_t GetLastWriteTime(const std::string& path);

} // namespace pal

#endif
