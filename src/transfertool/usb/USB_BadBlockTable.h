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
// While block 0 is erased, a copy lives at byte 512 of the backup block: the lowest block from 1
// upward that is not bad.
#include "USB_Device.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace usb {

class RawCard_t;

// Whether the card may be written while its table is loaded: a card opened to be read is never
// written, not even to put its table back into block 0.
enum class CardAccess_t { kRead, kWrite };

class BadBlockTable_t {
public:
    enum class Creator_t : std::uint8_t { k0 = 0, k1 = 1, k2 = 2 };
    static constexpr std::size_t kMaxBadBlocks = 160;
    static constexpr std::size_t kRecordSize = 512;
    static constexpr std::uint32_t kLastSearchBlock = 40;

    // The former contents of the backup block, by its number (0: no backup was made).
    struct Backup_t {
        std::uint32_t block = 0;
        std::vector<std::uint8_t> contents;
    };

    // A table without a card: only Parse and Serialize.
    BadBlockTable_t() = default;
    // Resets the programmer and loads the table from block 0 or, failing that, from the first
    // of blocks 1 to 40 that holds one. With write access a table found elsewhere is put back
    // into block 0, and a card with no table anywhere and a cleanly read block 0 (a blank card)
    // gets an empty one (opened to be read, it just has none). A table that cannot be read, with
    // no copy elsewhere, is usb::BbtCorrupted_t.
    BadBlockTable_t(DataCardDevice_t& device, const DevGeo_t& geometry, RawCard_t& raw, CardAccess_t access);

    // Whether a valid table was read at byte 512 of the block; it then replaces this one.
    bool LoadAt(std::uint32_t block);
    // Rewrites block 0 with this table at byte 512, keeping the block's other bytes.
    void WriteBlockZero();
    // Copies this table into the backup block before block 0 is erased.
    Backup_t Backup();
    // Erases block 0 and puts the table back; the backup block gets its former contents again.
    // Block 0 always gets the table held in memory, even when the copy cannot be read.
    void Restore(const Backup_t& backup);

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
    enum class Found_t { kTable, kNone, kUnreadable };
    Found_t Probe(std::uint32_t block);
    void EraseBlock(std::uint32_t block);
    void WriteRecordAt(std::uint32_t address);
    std::uint32_t BlockBytes() const noexcept { return 1u << geometry_->blockSize; }

    DataCardDevice_t* device_ = nullptr;
    const DevGeo_t* geometry_ = nullptr;
    RawCard_t* raw_ = nullptr;
    std::set<std::uint16_t> badBlocks_;
    std::optional<Creator_t> creator_;
    std::optional<std::uint8_t> reserve_;
    std::optional<std::uint32_t> extra_;
};

} // namespace usb

#endif
