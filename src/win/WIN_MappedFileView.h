#ifndef WIN_MAPPEDFILEVIEW_H
#define WIN_MAPPEDFILEVIEW_H
// WIN_MappedFileView.h - a view of a file mapping in memory. The bytes are the file's own:
// if another process cuts the file short while it is mapped, touching the lost pages faults.

#include "pal/PAL_FileMapping.h"

#include <cstddef>
#include <cstdint>

namespace win {

class MappedFile_t;

// Desired access of a view.
constexpr std::uint32_t kFileMapWrite = 0x02;
constexpr std::uint32_t kFileMapRead = 0x04;

class MappedFileView_t {
public:
    MappedFileView_t() = default;
    ~MappedFileView_t() = default;
    MappedFileView_t(const MappedFileView_t&) = delete;
    MappedFileView_t& operator=(const MappedFileView_t&) = delete;

    // Asserts that no view is mapped yet. A count of 0 maps from the offset to the end of the
    // mapping. A range outside the mapping or a write view of a read-only mapping throws win::Error_t.
    void Map(const MappedFile_t& mapping, std::uint32_t desiredAccess, std::uint32_t offsetHigh,
             std::uint32_t offsetLow, std::uint32_t count);
    void Unmap();

    bool IsMapped() const noexcept { return view_.IsMapped(); }
    // Null when no view is mapped.
    const void* GetAddress() const noexcept { return view_.Data(); }
    void* GetWritableAddress() const noexcept { return view_.Data(); }
    std::size_t GetSize() const noexcept { return view_.Size(); }

private:
    pal::MappedView_t view_;
};

} // namespace win

#endif
