#ifndef WIN_MAPPEDFILE_H
#define WIN_MAPPEDFILE_H
// WIN_MappedFile.h - a file-mapping object over an open file, from which views are mapped.
// The mapping keeps the file open on its own: the win::File_t may be closed first.

#include "win/WIN_Exception.h"

#include <cstdint>

namespace win {

class File_t;

// Page protection.
constexpr std::uint32_t kPageReadOnly = 0x02;
constexpr std::uint32_t kPageReadWrite = 0x04;

// A mapping that cannot be created.
class MappedFileError_t : public Error_t {
public:
    MappedFileError_t(const char* sourceFile, unsigned line);
    MappedFileError_t(const char* sourceFile, unsigned line, std::uint32_t code);
};

class MappedFile_t {
public:
    // A maximum size of 0 is the file's size; an empty file then cannot be mapped. A larger size
    // grows a file mapped read-write and is refused for a read-only one. security has no meaning
    // here; mappings are unnamed. Failures throw MappedFileError_t.
    MappedFile_t(const File_t& file, const void* security, std::uint32_t protection,
                 std::uint32_t maximumSizeHigh, std::uint32_t maximumSizeLow, const char* name);
    ~MappedFile_t();
    MappedFile_t(const MappedFile_t&) = delete;
    MappedFile_t& operator=(const MappedFile_t&) = delete;

    std::uint64_t GetSize() const noexcept { return size_; }
    bool IsWritable() const noexcept { return writable_; }
    int GetDescriptor() const noexcept { return fd_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool writable_ = false;
};

} // namespace win

#endif
