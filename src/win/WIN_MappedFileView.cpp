/*
 * Maps a range of a file mapping into memory and releases it again, turning pal errors into
 * win::Error_t with the same code. One object holds one view at a time, so Unmap must come before
 * a second Map.
 */
#include "win/WIN_MappedFileView.h"

#include "pal/PAL_Error.h"
#include "win/WIN_Exception.h"
#include "win/WIN_MappedFile.h"

#include <cerrno>
#include <limits>

namespace win {

void MappedFileView_t::Map(const MappedFile_t& mapping, std::uint32_t desiredAccess, std::uint32_t offsetHigh,
                           std::uint32_t offsetLow, std::uint32_t count)
{
    glo::Assert(!view_.IsMapped(), __FILE__, __LINE__);
    // Only the write bit is examined; without it the view is read-only.
    const bool writable = (desiredAccess & kFileMapWrite) != 0;
    if (writable && !mapping.IsWritable()) throw Error_t(__FILE__, __LINE__, EACCES);
    const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
    const std::uint64_t size = mapping.GetSize();
    // The offset is tested first so that size - offset cannot wrap. With size 100 and offset 90, a
    // count of 20 exceeds the remaining 10 and is refused.
    if (offset >= size || count > size - offset) throw Error_t(__FILE__, __LINE__, EINVAL);
    const std::uint64_t length = count == 0 ? size - offset : count;
    if (length > std::numeric_limits<std::size_t>::max()) throw Error_t(__FILE__, __LINE__, ENOMEM);
    try {
        // If the mapping fails, nothing is assigned and view_ stays unmapped.
        view_ = pal::MappedView_t(mapping.GetDescriptor(), offset, static_cast<std::size_t>(length), writable);
    } catch (const pal::SystemError_t& e) {
        throw Error_t(__FILE__, __LINE__, static_cast<std::uint32_t>(e.Code()));
    }
}

void MappedFileView_t::Unmap()
{
    try {
        view_.Unmap();
    } catch (const pal::SystemError_t& e) {
        throw Error_t(__FILE__, __LINE__, static_cast<std::uint32_t>(e.Code()));
    }
}

} // namespace win
