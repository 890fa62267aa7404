/*
 * Keeps a medium's bytes in a vector and moves one shared position through reads and writes,
 * throwing MediaFailure_t when a test has asked for a failure.
 */
#include "support/SUP_ImageMedia.h"

#include <algorithm>
#include <cstring>

namespace support {

void MemoryMedia_t::Write(const std::uint8_t* bytes, std::uint32_t count)
{
    if (readOnly_) throw MediaFailure_t("write to a read-only medium");
    if (failWrites_) throw MediaFailure_t("write failed");
    const std::uint64_t end = static_cast<std::uint64_t>(position_) + count;
    // The checks come first, so a refused write changes neither bytes, position nor counters.
    if (end > capacity_) throw MediaFailure_t("medium full");
    ++writes_;
    lastWrite_ = position_;
    // A write after a seek past the end fills the gap with zeros.
    if (end > bytes_.size()) bytes_.resize(static_cast<std::size_t>(end), 0);
    std::memcpy(bytes_.data() + position_, bytes, count);
    position_ = static_cast<std::uint32_t>(end);
}

std::uint32_t MemoryMedia_t::Read(std::uint8_t* bytes, std::uint32_t count)
{
    if (failReads_) throw MediaFailure_t("read failed");
    ++reads_;
    if (position_ >= bytes_.size()) return 0;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(count, bytes_.size() - position_));
    std::memcpy(bytes, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

} // namespace support
