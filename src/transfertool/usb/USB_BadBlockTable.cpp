/*
 * Loads, stores and safeguards the table of blocks a card must not use. Parse and Serialize
 * convert between the in-memory table and its record, while Probe, WriteRecordAt and
 * WriteBlockZero carry that record to and from the card through the raw card. Backup must come
 * before Restore around an erase of block 0, so that a copy exists on the card meanwhile. The
 * blocks erased here are addressed on chip 0.
 */
#include "USB_BadBlockTable.h"
#include "USB_Exceptions.h"
#include "USB_RawCard.h"

#include "glo/GLO_Exception.h"

#include <cstring>

namespace usb {

namespace {

constexpr const char* kBbtSource = "USB_BadBlockTable";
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
    glo::Assert(record != nullptr && size >= kMinRecord, kBbtSource, __LINE__);
    if (std::memcmp(record, kMagic, sizeof kMagic) != 0) return false;
    const std::size_t n = record[6] | record[7] << 8;
    // The count is bounded before anything relies on it, because the sum and the loop read 8 + 2n
    // bytes. At n = 160 the last tail byte is number 333, just inside kMinRecord.
    if (n > kMaxBadBlocks) throw BbtCorrupted_t(kBbtSource, __LINE__);
    if (Sum(record, 8 + 2 * n) != 0) throw BbtCorrupted_t(kBbtSource, __LINE__);
    for (std::size_t i = 0; i < n; ++i)
        badBlocks_.insert(static_cast<std::uint16_t>(record[8 + 2 * i] | record[9 + 2 * i] << 8));
    const std::uint8_t* tail = record + 8 + 2 * n;
    // A creator code above 2 leaves creator_ empty without failing the table. The reserve is set
    // even when it is 0, while an extra value of 0 counts as absent.
    if (tail[0] <= 2) creator_ = static_cast<Creator_t>(tail[0]);
    reserve_ = tail[1];
    const std::uint32_t extra = tail[2] | tail[3] << 8 | tail[4] << 16 | static_cast<std::uint32_t>(tail[5]) << 24;
    if (extra != 0) extra_ = extra;
    return true;
}

void BadBlockTable_t::Serialize(std::uint8_t* record, std::size_t size) const
{
    glo::Assert(record != nullptr && size >= kMinRecord, kBbtSource, __LINE__);
    if (badBlocks_.size() > kMaxBadBlocks) throw glo::Exception_t(kBbtSource, __LINE__, {}, {});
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
    // Byte 5 is still 0 from the memset while the sum is taken, so its negative brings the total
    // to 0 modulo 256. An empty table sums to 388, which is 132 in 8 bits, and gets 124.
    record[5] = static_cast<std::uint8_t>(0u - Sum(record, 8 + 2 * n));
    at[0] = creator_ ? static_cast<std::uint8_t>(*creator_) : 0;
    at[1] = reserve_.value_or(0);
    const std::uint32_t extra = extra_.value_or(0);
    for (int i = 0; i < 4; ++i) at[2 + i] = static_cast<std::uint8_t>(extra >> (8 * i));
}

BadBlockTable_t::BadBlockTable_t(DataCardDevice_t& device, const DevGeo_t& geometry, RawCard_t& raw,
                                 CardAccess_t access)
    : device_(&device), geometry_(&geometry), raw_(&raw)
{
    device.Reset();
    const Found_t first = Probe(0);
    if (first == Found_t::kTable) return;
    bool found = false;
    for (std::uint32_t block = 1; block <= kLastSearchBlock && !found; ++block) found = LoadAt(block);
    // Only an unreadable block 0 fails here; one that simply has no record goes on with the empty
    // table.
    if (!found && first == Found_t::kUnreadable) throw BbtCorrupted_t(kBbtSource, __LINE__);
    // A card without a table anywhere is blank: it gets an empty one only when it is about to
    // be written; read, it just has none.
    if (access == CardAccess_t::kWrite) WriteBlockZero();
}

// Parses into a separate table and copies the four values only on success, so a failed probe
// leaves this table as it was. The searches over blocks 1 to 40 and the fallback in Restore rely
// on that.
BadBlockTable_t::Found_t BadBlockTable_t::Probe(std::uint32_t block)
{
    std::uint8_t record[kRecordSize];
    try {
        const std::uint32_t got = raw_->ReadBytes(block * BlockBytes() + 512, record, kRecordSize);
        glo::Assert(got == kRecordSize, kBbtSource, __LINE__);
        BadBlockTable_t read;
        if (!read.Parse(record, kRecordSize)) return Found_t::kNone;
        badBlocks_ = read.badBlocks_;
        creator_ = read.creator_;
        reserve_ = read.reserve_;
        extra_ = read.extra_;
        return Found_t::kTable;
    } catch (const CardCorrupted_t&) {
        return Found_t::kUnreadable;
    }
}

bool BadBlockTable_t::LoadAt(std::uint32_t block)
{
    return Probe(block) == Found_t::kTable;
}

void BadBlockTable_t::EraseBlock(std::uint32_t block)
{
    device_->Erase(0, block * BlockBytes(), geometry_->eraseAddressBytes, 1, BlockBytes());
    device_->CheckEraseStatus(0, 0);
}

void BadBlockTable_t::WriteRecordAt(std::uint32_t address)
{
    std::uint8_t record[kRecordSize];
    Serialize(record, kRecordSize);
    raw_->WriteBytes(address, record, kRecordSize);
}

void BadBlockTable_t::WriteBlockZero()
{
    // The block is read before the erase, which wipes it whole. Serialize then replaces exactly
    // bytes 512 to 1023 of the copy in memory.
    std::vector<std::uint8_t> block(BlockBytes());
    glo::Assert(raw_->ReadBytes(0, block.data(), BlockBytes()) == BlockBytes(), kBbtSource, __LINE__);
    EraseBlock(0);
    Serialize(block.data() + 512, kRecordSize);
    glo::Assert(raw_->WriteBytes(0, block.data(), BlockBytes()) == BlockBytes(), kBbtSource, __LINE__);
}

BadBlockTable_t::Backup_t BadBlockTable_t::Backup()
{
    Backup_t backup;
    if (!LoadAt(0)) return backup;
    // Bad blocks 1, 2 and 4 make block 3 the backup block.
    std::uint32_t block = 1;
    while (badBlocks_.count(static_cast<std::uint16_t>(block)) != 0) ++block;
    backup.contents.resize(BlockBytes());
    raw_->ReadBytes(block * BlockBytes(), backup.contents.data(), BlockBytes());
    EraseBlock(block);
    WriteRecordAt(block * BlockBytes() + 512);
    backup.block = block;
    return backup;
}

void BadBlockTable_t::Restore(const Backup_t& backup)
{
    EraseBlock(0);
    if (backup.block != 0) {
        // The table goes back into block 0 from memory: a copy that cannot be read must not
        // leave the card without one.
        WriteRecordAt(512);
        // The copy is erased only after block 0 holds the table again, so one of the two blocks
        // has it at each step.
        EraseBlock(backup.block);
        const std::uint32_t written =
            raw_->WriteBytes(backup.block * BlockBytes(), backup.contents.data(), BlockBytes());
        glo::Assert(written == BlockBytes(), kBbtSource, __LINE__);
        return;
    }
    // The copy found in blocks 1 to 40 is the one Backup made; without one the table held in
    // memory goes back all the same.
    bool found = false;
    // When no block has a copy, LoadAt has changed nothing and the table in memory is what gets
    // written.
    for (std::uint32_t block = 1; block <= kLastSearchBlock && !found; ++block) found = LoadAt(block);
    WriteRecordAt(512);
}

} // namespace usb
