#ifndef DSK_CACHE_H
#define DSK_CACHE_H
// DSK_Cache.h - the block cache of a partition: whole blocks read and written through the
// medium, least recently used replacement, masking, and the partition's checksum correction.

#include "dsk/DSK_Media.h"
#include "glo/GLO_NonCopyable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dsk {

class Cache_t : private glo::NonCopyable_t {
public:
    // offset: the partition's first byte in the medium. Every block of the partition must end
    // within 4 GiB (the partition checks this when it is opened).
    Cache_t(Media_t& media, std::uint32_t capacity, std::uint16_t blockCount, std::uint8_t shift,
            std::uint8_t mask, std::uint64_t offset);
    // Drops the blocks without writing them: the disk writes back before it destroys a partition.
    ~Cache_t() = default;

    void ReadBlock(std::uint16_t b, std::uint8_t* destination);
    // The cached bytes of block b, loaded on a miss; valid until the next call of this cache.
    const std::uint8_t* GetBlockData(std::uint16_t b);
    // Reads whole blocks into consecutive block-size pieces of destination. Blocks held here
    // come from the cache; runs of consecutive blocks that are not held are read from the
    // medium in one call, straight into destination, and are not kept.
    void ReadBlocks(const std::uint16_t* blocks, std::size_t count, std::uint8_t* destination);
    // Reads count bytes that begin offset bytes into the first of blocks (as many blocks as
    // they touch) into destination: the parts in held blocks from the cache, the others straight
    // from the medium, a run of blocks that follow each other on it in one call, without keeping
    // them. Bytes beyond the medium's end read as 0xFF.
    void ReadSpan(const std::uint16_t* blocks, std::uint32_t offset, std::uint32_t count, std::uint8_t* destination);

    // Both throw dsk::BadFile_t on a read-only medium.
    void WriteBlock(std::uint16_t b, const std::uint8_t* source);
    // Writes count whole blocks from consecutive block-size pieces of source. A run of blocks
    // that follow each other on the medium, none of them held, from the medium's end on (a
    // growing image's new blocks) goes to the medium in one write without entering the cache;
    // the others are written as WriteBlock writes them.
    void WriteWholeBlocks(const std::uint16_t* blocks, std::size_t count, const std::uint8_t* source);
    // Copies count bytes to offset within block b.
    void WritePart(std::uint16_t b, std::uint32_t offset, const std::uint8_t* source, std::uint32_t count);

    // Writes every changed block back, keeping them held, blocks that follow each other on the
    // medium in one write. A failure leaves the blocks of that write changed.
    void Flush();
    // Blocks below count (at most half the capacity) stay held while any other block can make
    // room: the root directory, written back at every file's creation and close, is not read
    // again between them.
    void KeepHeld(std::uint16_t count);
    // After the checksum byte took the correction: starts a new count. Requires no changed block.
    void ResetCorrection();
    // Changes one byte of block b when it is held and unchanged, keeping it in step with the medium.
    void PatchHeld(std::uint16_t b, std::uint32_t offset, std::uint8_t value);
    // True when block b is neither held nor starts before the medium's end: it reads as 0xFF.
    bool IsBlank(std::uint16_t b);

    // A lower count drops held blocks at or beyond it, unwritten.
    void SetBlockCount(std::uint16_t count);
    std::uint16_t GetBlockCount() const { return blockCount_; }
    std::uint32_t GetBlockSize() const { return blockSize_; }
    // The 8-bit amount by which the checksum byte must change for the blocks written back,
    // counting bytes past the medium's end as 0xFF (the disk adds what the medium's growth
    // changes of that).
    std::uint8_t GetCorrection() const { return correction_; }
    // Set by the first block write, never cleared.
    bool IsWritten() const { return written_; }
    bool IsHeld(std::uint16_t b) const { return b < where_.size() && where_[b] >= 0; }
    std::size_t GetHeldCount() const { return held_; }

private:
    struct Slot_t {
        std::uint16_t block = 0;
        bool changed = false;
        bool anyRead = false;   // the medium supplied at least one byte of it
        std::uint8_t readSum = 0;
        std::int32_t newer = -1, older = -1;
        std::vector<std::uint8_t> data;
    };

    Slot_t& Lookup(std::uint16_t b);
    Slot_t& Modify(std::uint16_t b);
    void Load(Slot_t& slot, std::uint16_t b);
    // The oldest slot whose block is not kept, else the oldest.
    std::int32_t Victim() const;
    // Writes back slot i with the changed held blocks next to it on the medium (none of the
    // kept blocks), in one write.
    void WriteRun(std::int32_t i);
    // Writes back slots whose blocks follow each other on the medium, in one write.
    void WriteBlocks(const std::int32_t* run, std::size_t count);
    // The blocks one write takes at most.
    std::size_t RunLimit() const;
    // Writes bytes at position, the gap from the medium's end to it filled with 0xFF first.
    void WriteAt(std::uint64_t position, const std::uint8_t* bytes, std::uint32_t count);
    void Unlink(std::int32_t i);
    void PushFront(std::int32_t i);
    void Forget(std::int32_t i);
    std::uint64_t PositionOf(std::uint16_t b) const { return offset_ + (static_cast<std::uint64_t>(b) << shift_); }
    void CheckWritable() const;

    Media_t& media_;
    std::uint32_t capacity_;
    std::uint16_t blockCount_;
    std::uint8_t shift_;
    std::uint32_t blockSize_;
    std::uint8_t mask_;
    std::uint64_t offset_;
    std::uint8_t correction_ = 0;
    bool written_ = false;

    std::vector<Slot_t> slots_;
    std::vector<std::int32_t> free_;     // slots not holding a block
    std::vector<std::int32_t> where_;    // block -> slot, -1 when not held
    std::int32_t newest_ = -1, oldest_ = -1;
    std::size_t held_ = 0;
    std::uint16_t kept_ = 0;             // blocks below it stay held (KeepHeld)
    std::vector<std::uint8_t> scratch_;  // the blocks of one write, masked
    // Kept between write-backs, so that a block leaving the cache allocates nothing.
    std::vector<std::int32_t> run_;      // the slots of one write
    std::vector<std::uint8_t> sums_;     // their byte sums
    std::vector<std::int32_t> order_;    // the changed slots of a flush
};

} // namespace dsk

#endif
