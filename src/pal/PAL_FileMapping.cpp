/*
 * Maps a byte range of an open file and owns the mapping until it is unmapped, moved away or
 * destroyed. Because mmap takes only page-aligned offsets, each view keeps two pairs: the whole
 * mapping for munmap, and the requested range inside it for the caller.
 */
#include "pal/PAL_FileMapping.h"

#include "pal/PAL_Error.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace pal {

MappedView_t::MappedView_t(int fd, std::uint64_t offset, std::size_t count, bool writable)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0) ThrowLastError("map");
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    // Subtracting instead of adding offset and count avoids wraparound: in a file of 10000 bytes,
    // offset 9000 allows a count up to 1000.
    if (count == 0 || offset > fileSize || count > fileSize - offset) throw SystemError_t(EINVAL, "map");
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, offset 5000 gives start 4096 and skip 904; asking for 100 bytes then
    // maps 1004.
    const std::uint64_t start = offset - offset % page;
    const std::uint64_t skip = offset - start;
    if (count > std::numeric_limits<std::size_t>::max() - skip) throw SystemError_t(ENOMEM, "map");
    const int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
    void* base = ::mmap(nullptr, count + skip, protection, MAP_SHARED, fd, static_cast<off_t>(start));
    if (base == MAP_FAILED) ThrowLastError("map");
    base_ = base;
    length_ = count + skip;
    data_ = static_cast<char*>(base) + skip;
    size_ = count;
}

MappedView_t::~MappedView_t()
{
    if (base_ != nullptr) ::munmap(base_, length_);
}

MappedView_t::MappedView_t(MappedView_t&& other) noexcept
    : base_(other.base_), length_(other.length_), data_(other.data_), size_(other.size_)
{
    other.base_ = other.data_ = nullptr;
    other.length_ = other.size_ = 0;
}

MappedView_t& MappedView_t::operator=(MappedView_t&& other) noexcept
{
    if (this != &other) {
        if (base_ != nullptr) ::munmap(base_, length_);
        base_ = other.base_;
        length_ = other.length_;
        data_ = other.data_;
        size_ = other.size_;
        other.base_ = other.data_ = nullptr;
        other.length_ = other.size_ = 0;
    }
    return *this;
}

void MappedView_t::Unmap()
{
    if (base_ == nullptr) return;
    void* base = base_;
    const std::size_t length = length_;
    // Cleared before munmap, so that a failure that throws leaves nothing for the destructor to
    // unmap again.
    base_ = data_ = nullptr;
    length_ = size_ = 0;
    if (::munmap(base, length) != 0) ThrowLastError("unmap");
}

} // namespace pal
