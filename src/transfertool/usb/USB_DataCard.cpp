/*
 * Reads, writes, erases and verifies a card of one or more equal chips, working around its bad
 * blocks. The byte operations take logical addresses that count good blocks only; Physical and
 * WalkGood turn them into physical runs that stay within one chip and touch no bad block.
 * EraseAll, WriteImage and VerifyImage instead walk the physical card from its start and step over
 * bad blocks as they meet them. Block 0 needs special care throughout the writing and erasing,
 * because it also holds the bad-block table.
 */
#include "USB_DataCard.h"
#include "USB_Exceptions.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <map>
#include <utility>

namespace usb {

namespace {

constexpr const char* kCardSource = "USB_DataCard";

using CardKey_t = std::pair<std::optional<std::uint8_t>, std::uint8_t>;

const std::map<CardKey_t, DevGeo_t>& CardTypes()
{
    //                                                    chip block page spare erase page
    static const std::map<CardKey_t, DevGeo_t> types = {
        {{std::nullopt, 0xEA}, {21, 12, 8, 8, 2, 3}},  {{std::nullopt, 0xE5}, {22, 13, 9, 16, 2, 3}},
        {{std::nullopt, 0xE3}, {22, 13, 9, 16, 2, 3}}, {{std::nullopt, 0xE6}, {23, 13, 9, 16, 2, 3}},
        {{std::nullopt, 0x73}, {24, 14, 9, 16, 2, 3}}, {{std::nullopt, 0x75}, {25, 14, 9, 16, 2, 3}},
        {{std::nullopt, 0x76}, {26, 14, 9, 16, 3, 4}}, {{std::nullopt, 0x79}, {27, 14, 9, 16, 3, 4}},
    };
    return types;
}

bool AtEnd(std::istream& in)
{
    return in.peek() == std::char_traits<char>::eof();
}

} // namespace

// A row for the exact maker wins over one without a maker, which serves as the fallback. On false,
// geometry is left unchanged.
bool FindCardType(std::optional<std::uint8_t> maker, std::uint8_t device, DevGeo_t& geometry)
{
    const auto& types = CardTypes();
    auto row = types.find({maker, device});
    if (row == types.end()) row = types.find({std::nullopt, device});
    if (row == types.end()) return false;
    geometry = row->second;
    return true;
}

DataCard_t::DataCard_t(const thr::Event_t& terminate, std::string path, bool readFlag, CardAccess_t access)
    : DataCardDevice_t(terminate, std::move(path)), readFlag_(readFlag)
{
    identity_ = GetCardId();
    // The missing card is told apart first, before its other identity bytes are looked up. A chip
    // count of 0 is treated like an unknown type.
    if (identity_[3] == 0) throw DataCardMissing_t(kCardSource, __LINE__);
    if (!FindCardType(identity_[0], identity_[1], geometry_) || identity_[2] == 0)
        throw DataCardUnknown_t(kCardSource, __LINE__, identity_);
    // The geometry holds sizes as powers of two, except the spare size, which is in bytes. A row
    // with chip 24, block 14, page 9 and spare 16 gives data_ 512, stride_ 528, block_ 16384 and
    // chip_ 16777216.
    data_ = 1u << geometry_.pageSize;
    stride_ = data_ + geometry_.spareSize;
    block_ = 1u << geometry_.blockSize;
    chip_ = std::uint64_t{1} << geometry_.chipSize;
    chips_ = identity_[2];
    // The raw card comes first because loading the table reads through it, and both need the
    // geometry filled in above.
    raw_ = std::make_unique<RawCard_t>(*this, geometry_, readFlag_);
    table_ = std::make_unique<BadBlockTable_t>(*this, geometry_, *raw_, access);
}

std::uint32_t DataCard_t::Capacity() const
{
    const std::uint64_t good = chips_ * chip_ - std::uint64_t{block_} * table_->GetBadBlocks().size();
    const std::uint64_t reserve = table_->GetReserve().value_or(0);
    // The inner minimum keeps the subtraction from going below zero, and the outer one caps the
    // result at what 32 bits hold.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(good - std::min(good, reserve), 0xFFFFFFFFu));
}

std::uint8_t DataCard_t::ChipOf(std::uint64_t address) const
{
    const std::uint64_t chip = address / chip_;
    if (chip > 255) throw glo::OutOfRange_t(kCardSource, __LINE__);
    return static_cast<std::uint8_t>(chip);
}

// Each bad block at or below the address pushes it up one block, and the next is compared with the
// pushed address, so neighbouring bad blocks add up. With 16384-byte blocks and blocks 2 and 3
// bad, logical 32768 becomes 49152, then 65536, the start of block 4. next is left at the first
// bad block above the result.
std::uint64_t DataCard_t::Physical(std::uint64_t logical, std::set<std::uint16_t>::const_iterator& next) const
{
    const auto& bad = table_->GetBadBlocks();
    next = bad.begin();
    while (next != bad.end() && std::uint64_t{*next} * block_ <= logical) {
        logical += block_;
        ++next;
    }
    return logical;
}

// The run ends at the chip's end or at the next bad block, whichever is nearer. next must be the
// first bad block above physical, as Physical leaves it.
std::uint64_t DataCard_t::RunFrom(std::uint64_t physical, std::set<std::uint16_t>::const_iterator next) const
{
    std::uint64_t end = (physical / chip_ + 1) * chip_;
    if (next != table_->GetBadBlocks().end()) end = std::min(end, std::uint64_t{*next} * block_);
    return end - physical;
}

void DataCard_t::ReadPages(std::uint64_t address, std::uint8_t* destination, std::uint32_t length)
{
    const std::uint8_t chip = ChipOf(address);
    StartRead(chip, static_cast<std::uint32_t>(address % chip_), geometry_.pageAddressBytes, data_, readFlag_);
    Buffer_t buffer(geometry_, Buffer_t::kMaxCapacity);
    buffer.GetPage().SetCounter(static_cast<std::uint32_t>(address / data_));
    // The card delivers each page with its spare bytes, so 2048 data bytes in pages of 512 + 16
    // take 2112 on the wire. The length must be whole pages and fit one buffer.
    const std::uint32_t bytes = length / data_ * stride_;
    glo::Assert(length % data_ == 0 && bytes <= buffer.GetCapacity(), kCardSource, __LINE__);
    buffer.Receive(*this, bytes);
    glo::Assert(buffer.DrainToMemory(destination, length, 0) == length, kCardSource, __LINE__);
    EndRead();
}

std::uint32_t DataCard_t::WritePages(std::uint64_t address, const std::uint8_t* source, std::uint32_t length)
{
    const std::uint8_t chip = ChipOf(address);
    StartProgram(chip, static_cast<std::uint32_t>(address % chip_), geometry_.pageAddressBytes, data_);
    Buffer_t buffer(geometry_, Buffer_t::kMaxCapacity);
    buffer.GetPage().SetCounter(static_cast<std::uint32_t>(address / data_));
    // The buffer may take less than length; the count goes back to the caller, and WalkGood
    // carries on from there.
    const std::uint32_t taken = buffer.FillFromMemory(source, length, 0);
    buffer.Send(*this, buffer.GetFill());
    glo::Assert(buffer.GetFill() == 0, kCardSource, __LINE__);
    EndProgram();
    return taken;
}

// Calls move with a physical address, the offset in the caller's memory and a length. With
// 16384-byte blocks and block 1 bad, 16384 bytes from address 8192 go as 8192 bytes at 8192 and
// 8192 at 32768, unless chunk is smaller. move may handle less than it is offered, but must return
// more than 0, or the loop repeats the same step.
template <class Move>
void DataCard_t::WalkGood(std::uint32_t address, std::uint32_t length, std::uint64_t chunk, Move move)
{
    std::set<std::uint16_t>::const_iterator next;
    std::uint64_t p = Physical(address, next);
    std::uint32_t done = 0;
    while (done < length) {
        while (next != table_->GetBadBlocks().end() && std::uint64_t{*next} * block_ <= p) {
            p += block_;
            ++next;
        }
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>({length - done, RunFrom(p, next), chunk}));
        const std::uint32_t moved = move(p, done, n);
        p += moved;
        done += moved;
    }
}

void DataCard_t::ReadBytes(std::uint32_t address, std::uint8_t* destination, std::uint32_t length)
{
    if (length == 0) return;
    glo::Assert(std::uint64_t{address} + length <= Capacity(), kCardSource, __LINE__);
    // The chunk is the data of as many whole pages, spare bytes included, as one buffer holds,
    // which ReadPages requires.
    WalkGood(address, length, Buffer_t::kMaxCapacity / stride_ * data_, [&](std::uint64_t p, std::uint32_t done, std::uint32_t n) {
        ReadPages(p, destination + done, n);
        return n;
    });
}

void DataCard_t::WriteBytes(std::uint32_t address, const std::uint8_t* source, std::uint32_t length)
{
    if (length == 0) return;
    const std::uint64_t good = chips_ * chip_ - std::uint64_t{block_} * table_->GetBadBlocks().size();
    glo::Assert(std::uint64_t{address} + length <= good, kCardSource, __LINE__);
    if (address == 0) {
        // Bytes 512 to 1023 of block 0 hold the table, not the caller's bytes.
        glo::Assert(length >= block_, kCardSource, __LINE__);
        WritePages(0, source, 512);
        WritePages(1024, source + 1024, block_ - 1024);
        // Block 0 is finished here, so the walk continues with the next logical block. The length
        // may be 0 by now, and then it does nothing.
        address = block_;
        source += block_;
        length -= block_;
    }
    WalkGood(address, length, ~std::uint64_t{0}, [&](std::uint64_t p, std::uint32_t done, std::uint32_t n) {
        return WritePages(p, source + done, n);
    });
}

// The whole run must lie in one chip, since the chip is taken from the first block alone. The
// status is checked for each block of the run.
void DataCard_t::EraseRun(std::uint32_t firstBlock, std::uint32_t count)
{
    const std::uint64_t address = std::uint64_t{firstBlock} * block_;
    const std::uint8_t chip = ChipOf(address);
    Erase(chip, static_cast<std::uint32_t>(address % chip_), geometry_.eraseAddressBytes, count, block_);
    for (std::uint32_t i = 0; i < count; ++i) CheckEraseStatus(chip, i);
}

void DataCard_t::EraseBytes(std::uint32_t address, std::uint32_t length)
{
    // Both values round down to whole blocks, so a length below one block erases nothing.
    std::uint32_t first = address / block_;
    std::uint32_t count = length / block_;
    if (count == 0) return;
    if (first == 0) {
        table_->Restore(table_->Backup());
        ++first;
        --count;
    }
    glo::Assert(std::uint64_t{first} + count <= TotalBlocks() - table_->GetBadBlocks().size(), kCardSource, __LINE__);
    // The iterator is taken only after Restore, which may load the table anew and so replace the
    // set it points into.
    std::set<std::uint16_t>::const_iterator next;
    std::uint64_t p = Physical(std::uint64_t{first} * block_, next);
    while (count > 0) {
        while (next != table_->GetBadBlocks().end() && std::uint64_t{*next} * block_ <= p) {
            p += block_;
            ++next;
        }
        // p is at a block's start, so the distance to the chip's end or the next bad block is
        // whole blocks, at least one.
        const auto run = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, RunFrom(p, next) / block_));
        EraseRun(static_cast<std::uint32_t>(p / block_), run);
        p += std::uint64_t{run} * block_;
        count -= run;
    }
}

void DataCard_t::EraseAll(Progress_t& progress)
{
    const std::uint32_t total = TotalBlocks();
    progress.SetPhase(Phase_t::kErase, total);
    // The returned contents are dropped because the backup block is erased with the rest. Its copy
    // of the table is needed until block 0, handled first in the loop, has been restored from it.
    table_->Backup();
    const auto& bad = table_->GetBadBlocks();
    const std::uint32_t perChip = static_cast<std::uint32_t>(chip_ / block_);
    std::uint32_t k = 0;
    while (k < total) {
        if (k == 0 || bad.count(static_cast<std::uint16_t>(k)) != 0) {
            if (k == 0) table_->Restore({});
            progress.Add(1);
            ++k;
            continue;
        }
        // With 1024 blocks a chip and block 5 bad, k = 1 erases blocks 1 to 4, then 5 is skipped
        // and the next run is 6 to 1023. Skipped blocks count as progress, so the sum reaches
        // total.
        std::uint32_t end = (k / perChip + 1) * perChip;
        const auto next = bad.upper_bound(static_cast<std::uint16_t>(k));
        if (next != bad.end()) end = std::min<std::uint32_t>(end, *next);
        EraseRun(k, end - k);
        progress.Add(end - k);
        k = end;
    }
}

void DataCard_t::WriteImage(std::istream& in, std::uint32_t imageSize, Progress_t& progress)
{
    progress.SetPhase(Phase_t::kWriteImage, imageSize);
    Buffer_t buffer(geometry_, Buffer_t::kMaxCapacity);
    buffer.GetPage().SetCounter(0);
    // The position, the buffer and this iterator pass from chip to chip, so each bad block is met
    // once, in ascending order.
    auto bad = table_->GetBadBlocks().begin();
    std::uint64_t p = 0;
    bool done = false;
    for (std::uint32_t chip = 0; chip < chips_ && !done; ++chip) p = WriteChip(in, chip, p, buffer, bad, progress, done);
}

std::uint64_t DataCard_t::WriteChip(std::istream& in, std::uint32_t chip, std::uint64_t p, Buffer_t& buffer,
                                    std::set<std::uint16_t>::const_iterator& bad, Progress_t& progress, bool& done)
{
    const auto& table = table_->GetBadBlocks();
    const std::uint64_t chipEnd = (chip + 1) * chip_;
    StartProgram(static_cast<std::uint8_t>(chip), 0, geometry_.pageAddressBytes, data_);
    while (p < chipEnd) {
        if (p == 0) {
            // The first 512 bytes go out as one or two pages, depending on page size. Programming
            // then restarts at 1024, and the image's next 512 bytes are discarded so that stream
            // and card stay aligned around the table.
            if (buffer.FillFromStream(in, 512 / data_) == 0) {
                done = true;
                break;
            }
            buffer.Send(*this, buffer.GetFill());
            EndProgram();
            buffer.GetPage().SetCounter(1024 / data_);
            StartProgram(static_cast<std::uint8_t>(chip), 1024, geometry_.pageAddressBytes, data_);
            in.ignore(512);
            p = 1024;
            progress.Add(1024);
            continue;
        }
        if (bad != table.end() && p == std::uint64_t{*bad} * block_) {
            progress.Add(block_);
            p += block_;
            buffer.GetPage().SetCounter(static_cast<std::uint32_t>(p / data_));
            // When the bad block is the chip's last, programming is not restarted; the EndProgram
            // after the loop closes it, and the next chip starts its own.
            if (p < chipEnd) {
                EndProgram();
                StartProgram(static_cast<std::uint8_t>(chip), static_cast<std::uint32_t>(p % chip_),
                             geometry_.pageAddressBytes, data_);
            }
            ++bad;
            continue;
        }
        // Stopping the fill at the next bad block makes p land exactly on its start, which the
        // equality test above depends on.
        const std::uint64_t limit = bad != table.end() ? std::min(chipEnd, std::uint64_t{*bad} * block_) : chipEnd;
        const std::uint32_t pages = buffer.FillFromStream(in, static_cast<std::uint32_t>((limit - p) / data_));
        if (pages == 0) {
            done = true;
            break;
        }
        buffer.Send(*this, buffer.GetFill());
        p += std::uint64_t{pages} * data_;
        progress.Add(pages * data_);
    }
    EndProgram();
    return p;
}

bool DataCard_t::VerifyImage(std::istream& in, std::uint32_t imageSize, Progress_t& progress)
{
    progress.SetPhase(Phase_t::kVerify, imageSize);
    Buffer_t buffer(geometry_, Buffer_t::kMaxCapacity);
    buffer.GetPage().SetCounter(0);
    buffer.GetPage().SetCompareMode(1);
    auto bad = table_->GetBadBlocks().begin();
    std::uint64_t p = 0;
    bool equal = true;
    // The end of the stream ends the comparison without making it unequal, so an image shorter
    // than the card is checked only for its own length.
    for (std::uint32_t chip = 0; chip < chips_ && equal && !AtEnd(in); ++chip)
        p = VerifyChip(in, chip, p, buffer, bad, progress, equal);
    return equal;
}

std::uint64_t DataCard_t::VerifyChip(std::istream& in, std::uint32_t chip, std::uint64_t p, Buffer_t& buffer,
                                     std::set<std::uint16_t>::const_iterator& bad, Progress_t& progress, bool& equal)
{
    const auto& table = table_->GetBadBlocks();
    const std::uint64_t chipEnd = (chip + 1) * chip_;
    const std::uint32_t maxPages = buffer.GetCapacity() / stride_;
    StartRead(static_cast<std::uint8_t>(chip), 0, geometry_.pageAddressBytes, data_, readFlag_);
    // Tells whether a read is open. After a bad block at the chip's end none is, and EndRead must
    // not be called a second time below.
    bool reading = true;
    while (p < chipEnd && equal && !AtEnd(in)) {
        if (bad != table.end() && p == std::uint64_t{*bad} * block_) {
            EndRead();
            reading = false;
            p += block_;
            progress.Add(block_);
            buffer.GetPage().SetCounter(static_cast<std::uint32_t>(p / data_));
            if (p < chipEnd) {
                StartRead(static_cast<std::uint8_t>(chip), static_cast<std::uint32_t>(p % chip_),
                          geometry_.pageAddressBytes, data_, readFlag_);
                reading = true;
            }
            ++bad;
            continue;
        }
        const std::uint64_t limit = bad != table.end() ? std::min(chipEnd, std::uint64_t{*bad} * block_) : chipEnd;
        // Whole pages only, limited by the next bad block, the chip's end and what the buffer
        // holds with spare bytes.
        const auto pages = static_cast<std::uint32_t>(std::min<std::uint64_t>((limit - p) / data_, maxPages));
        buffer.Clear();
        buffer.Receive(*this, pages * stride_);
        const std::uint32_t compared = buffer.CompareWithStream(in, equal);
        if (compared == 0) break;
        p += compared;
        progress.Add(compared);
    }
    if (reading) EndRead();
    return p;
}

} // namespace usb
