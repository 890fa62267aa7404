/*
 * Keeps a byte vector and one position behind the card file interface, so the same readers and
 * writers work on memory. Reading, writing and seeking keep the position between 0 and the size,
 * the end included.
 */
#include "ADM_MemoryFile.h"

#include "dsk/DSK_Exceptions.h"

#include <cstring>

namespace adm {

MemoryFile_t::MemoryFile_t(std::string name, std::vector<std::uint8_t> bytes)
    : name_(std::move(name)), bytes_(std::move(bytes))
{
}

void MemoryFile_t::Read(std::uint8_t* bytes, std::uint32_t count)
{
    // Comparing with the remaining bytes avoids an overflow of position_ + count; it needs the
    // position to be within the data.
    if (count > bytes_.size() - position_) throw dsk::BadFilePosition_t(__FILE__, __LINE__, name_, position_ + count);
    if (count != 0) std::memcpy(bytes, bytes_.data() + position_, count);
    position_ += count;
}

void MemoryFile_t::Write(const std::uint8_t* bytes, std::uint32_t count)
{
    if (position_ + std::size_t{count} > bytes_.size()) bytes_.resize(position_ + std::size_t{count});
    if (count != 0) std::memcpy(bytes_.data() + position_, bytes, count);
    position_ += count;
}

void MemoryFile_t::SeekRelative(std::int32_t offset)
{
    // Computed in 64 bits so that a target below 0 is seen and does not wrap.
    const std::int64_t target = std::int64_t{position_} + offset;
    if (target < 0 || target > static_cast<std::int64_t>(bytes_.size()))
        throw dsk::BadFilePosition_t(__FILE__, __LINE__, name_, static_cast<std::uint32_t>(target));
    position_ = static_cast<std::uint32_t>(target);
}

void MemoryFile_t::SeekAbsolute(std::uint32_t position)
{
    if (position > bytes_.size()) throw dsk::BadFilePosition_t(__FILE__, __LINE__, name_, position);
    position_ = position;
}

// Lends the bytes from the position to the end without moving on; at the end the pointer is null
// and the result 0. Growing the file may invalidate the pointer.
std::uint32_t MemoryFile_t::Peek(const std::uint8_t** bytes, std::uint32_t* count)
{
    if (count) *count = 1;
    if (position_ >= bytes_.size()) {
        *bytes = nullptr;
        return 0;
    }
    *bytes = bytes_.data() + position_;
    return static_cast<std::uint32_t>(bytes_.size() - position_);
}

} // namespace adm
