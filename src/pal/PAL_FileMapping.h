#ifndef PAL_FILEMAPPING_H
#define PAL_FILEMAPPING_H
// PAL_FileMapping.h - a view of a file mapped into memory, read-only or shared read-write.
// The bytes are the file's: a file cut short by another process while mapped makes touching
// the lost pages fault, so map only files this program alone changes.

#include <cstddef>
#include <cstdint>

namespace pal {

class MappedView_t {
public:
    MappedView_t() = default;
    // Maps count bytes from offset (any offset; the page alignment is handled here).
    // count must not be 0 and offset + count must lie within the file.
    MappedView_t(int fd, std::uint64_t offset, std::size_t count, bool writable);
    ~MappedView_t();
    MappedView_t(MappedView_t&& other) noexcept;
    MappedView_t& operator=(MappedView_t&& other) noexcept;
    MappedView_t(const MappedView_t&) = delete;
    MappedView_t& operator=(const MappedView_t&) = delete;

    bool IsMapped() const noexcept { return base_ != nullptr; }
    void* Data() const noexcept { return data_; }
    std::size_t Size() const noexcept { return size_; }
    void Unmap();

private:
    void* base_ = nullptr;    // page-aligned start of the mapping
    std::size_t length_ = 0;  // length of the mapping from base_
    void* data_ = nullptr;    // the first byte asked for
    std::size_t size_ = 0;
};

} // namespace pal

#endif
