#ifndef USB_BADBLOCKTABLE_H
#define USB_BADBLOCKTABLE_H
// USB_BadBlockTable.h - the card's bad-block table: the blocks the card must not use, kept in
// the record "XBLKS" at byte 512 of block 0 (little-endian):
//
//   0       "XBLKS"
//   5       checksum: the 8-bit sum of bytes 0 to 7 + 2n is 0
//   6       n, at most 160
//   8       n block numbers, ascending, 16 bits each
//   8 + 2n  creator code, reserve byte, extra value (32 bits), each 0 when absent; not summed
//
// This half holds the table and its record; the card's reading, backup and restore of it work
// through the programmer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

namespace usb {

class BadBlockTable_t {
public:
    enum class Creator_t : std::uint8_t { k0 = 0, k1 = 1, k2 = 2 };
    static constexpr std::size_t kMaxBadBlocks = 160;
    static constexpr std::size_t kRecordSize = 512;

    // False when the record does not start with "XBLKS" (no table); a record that does but
    // whose count or checksum is wrong is usb::BbtCorrupted_t (a table that cannot be read).
    // The table is emptied first either way.
    bool Parse(const std::uint8_t* record, std::size_t size);
    // size above 333; more than 160 bad blocks is glo::Exception_t.
    void Serialize(std::uint8_t* record, std::size_t size) const;

    const std::set<std::uint16_t>& GetBadBlocks() const noexcept { return badBlocks_; }
    std::set<std::uint16_t>& BadBlocks() noexcept { return badBlocks_; }
    const std::optional<Creator_t>& GetCreator() const noexcept { return creator_; }
    const std::optional<std::uint8_t>& GetReserve() const noexcept { return reserve_; }
    const std::optional<std::uint32_t>& GetExtra() const noexcept { return extra_; }

private:
    std::set<std::uint16_t> badBlocks_;
    std::optional<Creator_t> creator_;
    std::optional<std::uint8_t> reserve_;
    std::optional<std::uint32_t> extra_;
};

} // namespace usb

#endif
