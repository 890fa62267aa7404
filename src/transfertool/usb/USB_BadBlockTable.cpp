#include "USB_BadBlockTable.h"
#include "USB_Exceptions.h"

#include "glo/GLO_Exception.h"

#include <cstring>

namespace usb {

namespace {

constexpr char kMagic[5] = {'X', 'B', 'L', 'K', 'S'};
constexpr std::size_t kMinRecord = 334;  // the longest record: 14 + 2 * 160

std::uint8_t Sum(const std::uint8_t* bytes, std::size_t length)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    return sum;
}

} // namespace

bool BadBlockTable_t::Parse(const std::uint8_t* record, std::size_t size)
{
    badBlocks_.clear();
    creator_.reset();
    reserve_.reset();
    extra_.reset();
    glo::Assert(record != nullptr && size >= kMinRecord, "USB_BadBlockTable", __LINE__);
    if (std::memcmp(record, kMagic, sizeof kMagic) != 0) return false;
    const std::size_t n = record[6] | record[7] << 8;
    if (n > kMaxBadBlocks) throw BbtCorrupted_t("USB_BadBlockTable", __LINE__);
    if (Sum(record, 8 + 2 * n) != 0) throw BbtCorrupted_t("USB_BadBlockTable", __LINE__);
    for (std::size_t i = 0; i < n; ++i)
        badBlocks_.insert(static_cast<std::uint16_t>(record[8 + 2 * i] | record[9 + 2 * i] << 8));
    const std::uint8_t* tail = record + 8 + 2 * n;
    if (tail[0] <= 2) creator_ = static_cast<Creator_t>(tail[0]);
    reserve_ = tail[1];
    const std::uint32_t extra = tail[2] | tail[3] << 8 | tail[4] << 16 | static_cast<std::uint32_t>(tail[5]) << 24;
    if (extra != 0) extra_ = extra;
    return true;
}

void BadBlockTable_t::Serialize(std::uint8_t* record, std::size_t size) const
{
    glo::Assert(record != nullptr && size >= kMinRecord, "USB_BadBlockTable", __LINE__);
    if (badBlocks_.size() > kMaxBadBlocks) throw glo::Exception_t("USB_BadBlockTable", __LINE__, {}, {});
    std::memset(record, 0, size);
    std::memcpy(record, kMagic, sizeof kMagic);
    const std::size_t n = badBlocks_.size();
    record[6] = static_cast<std::uint8_t>(n);
    record[7] = static_cast<std::uint8_t>(n >> 8);
    std::uint8_t* at = record + 8;
    for (std::uint16_t block : badBlocks_) {
        *at++ = static_cast<std::uint8_t>(block);
        *at++ = static_cast<std::uint8_t>(block >> 8);
    }
    record[5] = static_cast<std::uint8_t>(0u - Sum(record, 8 + 2 * n));
    at[0] = creator_ ? static_cast<std::uint8_t>(*creator_) : 0;
    at[1] = reserve_.value_or(0);
    const std::uint32_t extra = extra_.value_or(0);
    for (int i = 0; i < 4; ++i) at[2 + i] = static_cast<std::uint8_t>(extra >> (8 * i));
}

} // namespace usb
