#ifndef WIN_FILE_H
#define WIN_FILE_H
// WIN_File.h - an owned open file with the system's open parameters (access mask, creation
// disposition, share mode) and typed failures.

#include "glo/GLO_Exception.h"
#include "win/WIN_Exception.h"
#include "pal/PAL_File.h"

#include <cstdint>
#include <string>

namespace win {

// Desired access.
constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kGenericWrite = 0x40000000u;
// Share mode: what other openers may do meanwhile (see pal::Share: enforced among our own openers).
constexpr std::uint32_t kFileShareRead = 1;
constexpr std::uint32_t kFileShareWrite = 2;
constexpr std::uint32_t kFileShareDelete = 4;
// Creation disposition.
constexpr std::uint32_t kCreateNew = 1;
constexpr std::uint32_t kCreateAlways = 2;
constexpr std::uint32_t kOpenExisting = 3;
constexpr std::uint32_t kOpenAlways = 4;
constexpr std::uint32_t kTruncateExisting = 5;
// File attributes (of found files; at open they are accepted and have no effect).
constexpr std::uint32_t kFileAttributeReadOnly = 0x01;
constexpr std::uint32_t kFileAttributeHidden = 0x02;
constexpr std::uint32_t kFileAttributeDirectory = 0x10;
constexpr std::uint32_t kFileAttributeNormal = 0x80;
// Seek origins.
constexpr std::uint32_t kFileBegin = 0;
constexpr std::uint32_t kFileCurrent = 1;
constexpr std::uint32_t kFileEnd = 2;

// A failed file call. The code is an errno value; the path, when known, is kept beside it.
class FileError_t : public Error_t {
public:
    // Takes the calling thread's last error.
    FileError_t(const char* sourceFile, unsigned line);
    FileError_t(const char* sourceFile, unsigned line, std::uint32_t code, std::string path = {});
    const std::string& GetPath() const noexcept { return path_; }

private:
    std::string path_;
};

// A file of 4 GiB or more where a 32-bit size is asked for (code EFBIG).
class FileTooLarge_t : public FileError_t {
public:
    FileTooLarge_t(const char* sourceFile, unsigned line, std::string path = {});
};

// The message is the path.
class FileNotFound_t : public glo::Exception_t {
public:
    FileNotFound_t(const char* sourceFile, unsigned line, std::string path);
    const std::string& GetPath() const noexcept { return path_; }

private:
    std::string path_;
};

class File_t {
public:
    File_t() = default;
    // Opens or creates the file; throws FileError_t (the file stays closed).
    File_t(const std::string& path, std::uint32_t desiredAccess, std::uint32_t creationDisposition,
           std::uint32_t flagsAndAttributes = kFileAttributeNormal, std::uint32_t shareMode = 0);
    // Close, swallowing every error; the descriptor is released in any case.
    ~File_t();
    File_t(const File_t&) = delete;
    File_t& operator=(const File_t&) = delete;

    // As the constructor; an open file is closed first.
    void Open(const std::string& path, std::uint32_t desiredAccess, std::uint32_t creationDisposition,
              std::uint32_t flagsAndAttributes = kFileAttributeNormal, std::uint32_t shareMode = 0);
    bool IsOpen() const noexcept { return file_.IsOpen(); }
    const std::string& GetPath() const noexcept { return path_; }
    std::uint32_t GetAccess() const noexcept { return access_; }

    // Throws FileTooLarge_t for a file of 4 GiB or more rather than give its low half.
    std::uint32_t GetSize() const;
    std::uint64_t GetSize64() const;
    // The bytes read; fewer than count only at the end of the file.
    std::uint32_t Read(void* buffer, std::uint32_t count);
    // Asserts write access; writes all bytes.
    std::uint32_t Write(const void* buffer, std::uint32_t count);
    // The new position; origin is kFileBegin, kFileCurrent or kFileEnd.
    std::uint64_t Seek(std::int64_t offset, std::uint32_t origin);
    // Moves to the start and ends the file there.
    void Truncate();
    // Asserts write access; forces the file's data to disk.
    void Flush();
    // Flushes first when opened for writing. Closing a closed file does nothing.
    void Close();

    int GetDescriptor() const noexcept { return file_.Descriptor(); }

private:
    [[noreturn]] void Fail(unsigned line, int code) const;
    template <class F>
    auto Call(unsigned line, F&& f) const -> decltype(f());

    pal::File_t file_;
    std::uint32_t access_ = 0;
    std::string path_;
};

} // namespace win

#endif
