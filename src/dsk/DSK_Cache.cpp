#include "dsk/DSK_Cache.h"

#include "dsk/DSK_Bytes.h"
#include "dsk/DSK_Exceptions.h"

#include <algorithm>
#include <cstring>

namespace dsk {

Cache_t::Cache_t(Media_t& media, std::uint32_t capacity, std::uint16_t blockCount, std::uint8_t shift,
                 std::uint8_t mask, std::uint64_t offset)
    : media_(media),
      capacity_(std::max<std::uint32_t>(capacity, 1)),
      blockCount_(blockCount),
      shift_(shift),
      blockSize_(1u << shift),
      mask_(mask),
      offset_(offset),
      where_(blockCount, -1)
{
}

void Cache_t::CheckWritable() const
{
    if (media_.IsReadOnly()) throw BadFile_t(__FILE__, __LINE__, std::string());
}

void Cache_t::Unlink(std::int32_t i)
{
    Slot_t& s = slots_[static_cast<std::size_t>(i)];
    if (s.newer >= 0) slots_[static_cast<std::size_t>(s.newer)].older = s.older; else newest_ = s.older;
    if (s.older >= 0) slots_[static_cast<std::size_t>(s.older)].newer = s.newer; else oldest_ = s.newer;
    s.newer = s.older = -1;
}

void Cache_t::PushFront(std::int32_t i)
{
    Slot_t& s = slots_[static_cast<std::size_t>(i)];
    s.newer = -1;
    s.older = newest_;
    if (newest_ >= 0) slots_[static_cast<std::size_t>(newest_)].newer = i;
    newest_ = i;
    if (oldest_ < 0) oldest_ = i;
}

void Cache_t::Forget(std::int32_t i)
{
    Unlink(i);
    Slot_t& s = slots_[static_cast<std::size_t>(i)];
    where_[s.block] = -1;
    s.changed = false;
    free_.push_back(i);
    --held_;
}

void Cache_t::Load(Slot_t& slot, std::uint16_t b)
{
    slot.data.resize(blockSize_);
    std::uint32_t got = 0;
    // A block that starts at or past the medium's end (a growing image's next block) has no
    // bytes to read.
    if (PositionOf(b) < media_.GetSize()) {
        media_.Seek(static_cast<std::uint32_t>(PositionOf(b)));
        got = std::min(media_.Read(slot.data.data(), blockSize_), blockSize_);
    }
    std::memset(slot.data.data() + got, 0xFF, blockSize_ - got);
    detail::ApplyMask(slot.data.data(), got, mask_);
    slot.block = b;
    slot.changed = false;
    slot.anyRead = got > 0;
    slot.readSum = 0;
}

Cache_t::Slot_t& Cache_t::Lookup(std::uint16_t b)
{
    glo::Assert(b < blockCount_, __FILE__, __LINE__);
    std::int32_t i = where_[b];
    if (i >= 0) {
        if (i != newest_) {
            Unlink(i);
            PushFront(i);
        }
        return slots_[static_cast<std::size_t>(i)];
    }
    if (held_ >= capacity_) {
        // A failed write-back leaves the block held and changed.
        const std::int32_t victim = Victim();
        WriteRun(victim);
        Forget(victim);
    }
    if (free_.empty()) {
        slots_.emplace_back();
        free_.push_back(static_cast<std::int32_t>(slots_.size() - 1));
    }
    i = free_.back();
    Load(slots_[static_cast<std::size_t>(i)], b);
    free_.pop_back();
    where_[b] = i;
    ++held_;
    PushFront(i);
    return slots_[static_cast<std::size_t>(i)];
}

Cache_t::Slot_t& Cache_t::Modify(std::uint16_t b)
{
    CheckWritable();
    Slot_t& slot = Lookup(b);
    if (!slot.changed) {
        // What the block added when it entered: the sum of its bytes then, nothing when the
        // medium supplied none. Unchanged blocks add and remove the same sum, so only changed
        // ones are summed at all.
        slot.readSum = slot.anyRead ? detail::ByteSum(slot.data.data(), blockSize_) : 0;
        slot.changed = true;
    }
    written_ = true;
    return slot;
}

std::int32_t Cache_t::Victim() const
{
    for (std::int32_t i = oldest_; i >= 0; i = slots_[static_cast<std::size_t>(i)].newer)
        if (slots_[static_cast<std::size_t>(i)].block >= kept_) return i;
    return oldest_;
}

std::size_t Cache_t::RunLimit() const
{
    // Up to 512 KiB a write, a whole block at least.
    return std::max<std::size_t>(1, (std::size_t{512} << 10) >> shift_);
}

void Cache_t::WriteRun(std::int32_t i)
{
    const Slot_t& slot = slots_[static_cast<std::size_t>(i)];
    if (!slot.changed) return;
    const auto changedHeld = [this](std::uint32_t b) {
        return b < blockCount_ && b >= kept_ && where_[b] >= 0 && slots_[static_cast<std::size_t>(where_[b])].changed;
    };
    const std::size_t limit = RunLimit();
    std::uint32_t first = slot.block, last = slot.block;
    while (last - first + 1 < limit && first > 0 && slot.block >= kept_ && changedHeld(first - 1)) --first;
    while (last - first + 1 < limit && slot.block >= kept_ && changedHeld(last + 1)) ++last;
    run_.clear();
    for (std::uint32_t b = first; b <= last; ++b) run_.push_back(where_[b]);
    WriteBlocks(run_.data(), run_.size());
}

void Cache_t::WriteBlocks(const std::int32_t* run, std::size_t count)
{
    const std::uint64_t position = PositionOf(slots_[static_cast<std::size_t>(run[0])].block);
    const std::uint32_t bytes = static_cast<std::uint32_t>(count << shift_);
    scratch_.resize(bytes);
    sums_.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const Slot_t& slot = slots_[static_cast<std::size_t>(run[k])];
        std::memcpy(scratch_.data() + (k << shift_), slot.data.data(), blockSize_);
        sums_[k] = detail::ByteSum(slot.data.data(), blockSize_);
    }
    if (mask_ != 0) detail::ApplyMask(scratch_.data(), bytes, mask_);
    WriteAt(position, scratch_.data(), bytes);
    for (std::size_t k = 0; k < count; ++k) {
        Slot_t& slot = slots_[static_cast<std::size_t>(run[k])];
        correction_ = static_cast<std::uint8_t>(correction_ + slot.readSum - sums_[k]);
        slot.changed = false;
        slot.anyRead = true;
    }
}

void Cache_t::WriteAt(std::uint64_t position, const std::uint8_t* bytes, std::uint32_t count)
{
    const std::uint32_t size = media_.GetSize();
    if (size < position) {
        // The image grows without holes, 0xFF as it is stored. Unmasked, those bytes no longer
        // read as the 0xFF counted for them past the end.
        static const std::vector<std::uint8_t> fill(65536, 0xFF);
        media_.Seek(size);
        for (std::uint64_t left = position - size; left > 0;) {
            const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, fill.size()));
            media_.Write(fill.data(), n);
            left -= n;
        }
        const std::uint8_t stored = static_cast<std::uint8_t>(0xFF ^ mask_);
        correction_ = static_cast<std::uint8_t>(correction_ - (position - size) * (stored - 0xFFu));
    } else {
        media_.Seek(static_cast<std::uint32_t>(position));
    }
    media_.Write(bytes, count);
}

void Cache_t::WriteWholeBlocks(const std::uint16_t* blocks, std::size_t count, const std::uint8_t* source)
{
    CheckWritable();
    std::size_t i = 0;
    while (i < count) {
        const std::uint16_t b = blocks[i];
        glo::Assert(b < blockCount_, __FILE__, __LINE__);
        if (b < kept_ || where_[b] >= 0 || PositionOf(b) < media_.GetSize()) {
            WriteBlock(b, source + (i << shift_));
            ++i;
            continue;
        }
        // The blocks after it follow it on the medium, past its end too; one write at most
        // RunLimit blocks.
        std::size_t j = i + 1;
        while (j < count && j - i < RunLimit() && blocks[j] == blocks[j - 1] + 1 && blocks[j] < blockCount_ &&
               where_[blocks[j]] < 0)
            ++j;
        const std::uint8_t* bytes = source + (i << shift_);
        const std::uint32_t length = static_cast<std::uint32_t>((j - i) << shift_);
        // Nothing was on the medium there: the blocks add all their bytes to the sum.
        const std::uint8_t sum = detail::ByteSum(bytes, length);
        if (mask_ != 0) {
            scratch_.assign(bytes, bytes + length);
            detail::ApplyMask(scratch_.data(), length, mask_);
            bytes = scratch_.data();
        }
        WriteAt(PositionOf(b), bytes, length);
        correction_ = static_cast<std::uint8_t>(correction_ - sum);
        written_ = true;
        i = j;
    }
}

void Cache_t::ReadBlock(std::uint16_t b, std::uint8_t* destination)
{
    std::memcpy(destination, Lookup(b).data.data(), blockSize_);
}

const std::uint8_t* Cache_t::GetBlockData(std::uint16_t b) { return Lookup(b).data.data(); }

void Cache_t::ReadBlocks(const std::uint16_t* blocks, std::size_t count, std::uint8_t* destination)
{
    std::size_t i = 0;
    while (i < count) {
        const std::uint16_t b = blocks[i];
        glo::Assert(b < blockCount_, __FILE__, __LINE__);
        std::uint8_t* out = destination + (i << shift_);
        if (where_[b] >= 0) {
            std::memcpy(out, slots_[static_cast<std::size_t>(where_[b])].data.data(), blockSize_);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < count && blocks[j] == blocks[j - 1] + 1 && blocks[j] < blockCount_ && where_[blocks[j]] < 0) ++j;
        const std::uint32_t want = static_cast<std::uint32_t>((j - i) << shift_);
        media_.Seek(static_cast<std::uint32_t>(PositionOf(b)));
        std::uint32_t got = media_.Read(out, want);
        if (got > want) got = want;
        std::memset(out + got, 0xFF, want - got);
        detail::ApplyMask(out, got, mask_);
        i = j;
    }
}

void Cache_t::ReadSpan(const std::uint16_t* blocks, std::uint32_t offset, std::uint32_t count, std::uint8_t* destination)
{
    glo::Assert(offset < blockSize_, __FILE__, __LINE__);
    std::size_t i = 0;
    while (count > 0) {
        const std::uint16_t b = blocks[i];
        glo::Assert(b < blockCount_, __FILE__, __LINE__);
        std::uint32_t n = std::min(blockSize_ - offset, count);
        if (where_[b] >= 0) {
            std::memcpy(destination, slots_[static_cast<std::size_t>(where_[b])].data.data() + offset, n);
        } else {
            // The blocks after it that follow it on the medium and are not held join the read.
            std::size_t j = i + 1;
            while (n < count && blocks[j] == blocks[j - 1] + 1 && blocks[j] < blockCount_ && where_[blocks[j]] < 0) {
                n += std::min(blockSize_, count - n);
                ++j;
            }
            media_.Seek(static_cast<std::uint32_t>(PositionOf(b) + offset));
            std::uint32_t got = media_.Read(destination, n);
            if (got > n) got = n;
            std::memset(destination + got, 0xFF, n - got);
            detail::ApplyMask(destination, got, mask_);
            i = j - 1;
        }
        destination += n;
        count -= n;
        offset = 0;
        ++i;
    }
}

void Cache_t::WriteBlock(std::uint16_t b, const std::uint8_t* source)
{
    std::memcpy(Modify(b).data.data(), source, blockSize_);
}

void Cache_t::WritePart(std::uint16_t b, std::uint32_t offset, const std::uint8_t* source, std::uint32_t count)
{
    glo::Assert(offset <= blockSize_ && count <= blockSize_ - offset, __FILE__, __LINE__);
    std::memcpy(Modify(b).data.data() + offset, source, count);
}

void Cache_t::Flush()
{
    // In block order, so that a growing image is written front to back.
    std::vector<std::int32_t>& order = order_;
    order.clear();
    for (std::int32_t i = newest_; i >= 0; i = slots_[static_cast<std::size_t>(i)].older)
        if (slots_[static_cast<std::size_t>(i)].changed) order.push_back(i);
    std::sort(order.begin(), order.end(), [this](std::int32_t a, std::int32_t b) {
        return slots_[static_cast<std::size_t>(a)].block < slots_[static_cast<std::size_t>(b)].block;
    });
    const std::size_t limit = RunLimit();
    for (std::size_t k = 0; k < order.size();) {
        std::size_t n = 1;
        while (k + n < order.size() && n < limit &&
               slots_[static_cast<std::size_t>(order[k + n])].block == slots_[static_cast<std::size_t>(order[k + n - 1])].block + 1)
            ++n;
        WriteBlocks(&order[k], n);
        k += n;
    }
}

void Cache_t::KeepHeld(std::uint16_t count)
{
    kept_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(count, capacity_ / 2));
}

void Cache_t::ResetCorrection()
{
    correction_ = 0;
    written_ = false;
}

void Cache_t::PatchHeld(std::uint16_t b, std::uint32_t offset, std::uint8_t value)
{
    if (!IsHeld(b) || offset >= blockSize_) return;
    Slot_t& slot = slots_[static_cast<std::size_t>(where_[b])];
    if (!slot.changed) slot.data[offset] = value;
}

bool Cache_t::IsBlank(std::uint16_t b)
{
    glo::Assert(b < blockCount_, __FILE__, __LINE__);
    return where_[b] < 0 && PositionOf(b) >= media_.GetSize();
}

void Cache_t::SetBlockCount(std::uint16_t count)
{
    for (std::size_t b = count; b < where_.size(); ++b)
        if (where_[b] >= 0) Forget(where_[b]);
    blockCount_ = count;
    where_.resize(count, -1);
}

} // namespace dsk
