/*
 * Manages one partition: which blocks are free, access to their bytes through the cache, and the
 * root directory stored at the front. Opening an image starts with all blocks free and claims
 * those the root directory names; a new partition gets its root only from Format. Block requests
 * from the file layer are checked against the free map before they reach cache_, while internal
 * code calls cache_ directly where a block is not yet claimed. The free map, freeCount_ and
 * lowestFree_ must change together, and block numbers count from the partition's own start.
 */
#include "dsk/DSK_PrivPartition.h"

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_DirectoryRecord.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_FileBuffer.h"
#include "dsk/DSK_ImageHeader.h"
#include "dsk/DSK_PartitionParams.h"

#include <algorithm>
#include <cstring>

namespace dsk {

PrivPartition_t::PrivPartition_t(Media_t& media, std::uint32_t capacity, const BootRecord_t& boot,
                                 std::uint32_t firstSector, std::uint8_t mask)
    : media_(media),
      boot_(boot),
      firstSector_(firstSector),
      free_(boot.GetBlockCount(), true),
      freeCount_(boot.GetBlockCount()),
      cache_(media, capacity, boot.GetBlockCount(), boot.GetBlockShift(), mask,
             static_cast<std::uint64_t>(firstSector) * kSectorSize)
{
    ReadRootDirectory();
}

// Block 0 is written straight to the cache because it still counts as free, which WriteBlock would
// refuse. It stays free until Format allocates it.
PrivPartition_t::PrivPartition_t(Media_t& media, std::uint32_t capacity, const BootRecord_t& boot,
                                 std::uint32_t firstSector, const std::uint8_t* openingSector, std::uint8_t mask)
    : media_(media),
      boot_(boot),
      firstSector_(firstSector),
      free_(boot.GetBlockCount(), true),
      freeCount_(boot.GetBlockCount()),
      cache_(media, capacity, boot.GetBlockCount(), boot.GetBlockShift(), mask,
             static_cast<std::uint64_t>(firstSector) * kSectorSize)
{
    std::vector<std::uint8_t> block(GetBlockSize(), 0);
    std::memcpy(block.data(), openingSector, kSectorSize);
    cache_.WriteBlock(0, block.data());
}

// Defined here, where Directory_t and FileBuffer_t are complete; the header only declares them,
// and the unique_ptr members need the full types to destroy them.
PrivPartition_t::~PrivPartition_t() = default;

// Finds the root directory by position, since no block list is known yet: its records have an
// empty name and follow the header sectors. The first unused or named record ends them. If there
// are none, the root is an empty file without blocks.
void PrivPartition_t::ReadRootDirectory()
{
    // The root directory's own records come first, from sector H on; its blocks begin at block 0.
    const std::uint32_t blockSize = GetBlockSize();
    const std::uint64_t end = static_cast<std::uint64_t>(GetBlockCount()) << GetBlockShift();
    const std::uint64_t start = static_cast<std::uint64_t>(GetHeaderSectors()) * kSectorSize;
    if (GetHeaderSectors() == 0 || start >= end) throw BadStream_t(__FILE__, __LINE__, "boot record: header sectors", kBootRecordOffset);

    std::vector<std::uint16_t> blocks;
    std::uint32_t size = 0;
    unsigned parts = 0;
    bool lastFull = true;
    // pos is a byte offset in the partition. With 4096-byte blocks, 5120 is block 1, offset 1024.
    // The cache is read directly, as no block has been claimed so far.
    for (std::uint64_t pos = start; pos + kRecordSize <= end; pos += kRecordSize) {
        const std::uint8_t* bytes = cache_.GetBlockData(static_cast<std::uint16_t>(pos >> GetBlockShift())) +
                                    (pos & (blockSize - 1));
        const DirectoryRecord_t record(bytes);
        if (!record.IsInUse() || !record.GetName().empty()) break;
        if (record.GetPart() != parts) throw BadStream_t(__FILE__, __LINE__, "root directory: part number", pos);
        if (parts == 0) {
            if ((record.GetFlags() & (kFlagDirectory | kFlagReadOnly)) != (kFlagDirectory | kFlagReadOnly))
                throw BadStream_t(__FILE__, __LINE__, "root directory: flags", pos);
            size = record.GetFileSize();
        } else if (!lastFull) {
            // Only a file's last record may hold fewer than 240 blocks.
            throw BadStream_t(__FILE__, __LINE__, "root directory: short part before the last", pos);
        }
        // A root of 300 blocks fills one record with 240 and leaves 60 for the next, after which
        // no further part is accepted.
        lastFull = record.AppendBlocks(blocks) == kBlocksPerRecord;
        ++parts;
    }

    if (parts > 0) {
        if (size % kRecordSize != 0) throw BadStream_t(__FILE__, __LINE__, "root directory: size not whole records", start);
        if (static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(blocks.size()) * blockSize)
            throw BadStream_t(__FILE__, __LINE__, "root directory: size beyond its blocks", start);
        // The directory file starts at block 0, so its size counts the header sectors as well as
        // the records.
        if (start + static_cast<std::uint64_t>(parts) * kRecordSize > size)
            throw BadStream_t(__FILE__, __LINE__, "root directory: its own records beyond its size", start);
        // The scan above assumed that position in the file equals position in the partition; any
        // other block order would make the records just read the wrong ones.
        for (std::size_t k = 0; k < blocks.size(); ++k)
            if (blocks[k] != k) throw BadStream_t(__FILE__, __LINE__, "root directory: blocks not from block 0", start);
        // Must precede the file and directory below, since block reads through this class assert
        // that the block is in use.
        ClaimBlocks(blocks);
    }
    rootFile_ = std::make_unique<FileBuffer_t>(std::string(), nullptr, *this, true, size, true, blocks);
    root_ = std::make_unique<Directory_t>(*rootFile_);
    cache_.KeepHeld(static_cast<std::uint16_t>(blocks.size()));
}

void PrivPartition_t::FormatForFiles(const std::vector<std::uint32_t>& fileSizes)
{
    // Takes only the root's size from the calculation; the total is not compared with this
    // partition's block count.
    Format(PartitionParams_t(fileSizes, GetBlockSize()).rootBlocks);
}

// Every refusal comes before the old root is dropped, so a Format that fails these checks changes
// nothing. With 512-byte blocks and 2 header sectors the smallest root is 3 blocks: the header and
// one record.
void PrivPartition_t::Format(std::uint16_t n)
{
    glo::Assert(n != 0, __FILE__, __LINE__);
    const std::uint32_t header = GetHeaderSectors();
    const std::uint64_t bytes = static_cast<std::uint64_t>(n) << GetBlockShift();
    const std::size_t own = RecordsForBlocks(n);
    // The root directory must hold the header sectors and its own records.
    if (n > GetBlockCount() || header == 0 || bytes < (header + own) * kRecordSize)
        throw DiskFull_t(__FILE__, __LINE__);

    // The directory goes first because it was built on the file.
    root_.reset();
    rootFile_.reset();
    // With everything free again, allocation restarts at block 0, giving the root the consecutive
    // blocks that ReadRootDirectory insists on.
    std::fill(free_.begin(), free_.end(), true);
    freeCount_ = GetBlockCount();
    lowestFree_ = 0;

    cache_.KeepHeld(n);
    auto file = std::make_unique<FileBuffer_t>(std::string(), nullptr, *this, true, 0, false,
                                               std::vector<std::uint16_t>());
    file->Open(true);
    try {
        // Sector 0 keeps what the medium holds; sectors 1 to H - 1 are zero.
        const std::vector<std::uint8_t> zeros((header - 1) * kRecordSize, 0);
        file->Write(zeros.data(), static_cast<std::uint32_t>(zeros.size()), kRecordSize);
        std::vector<std::uint8_t> records(static_cast<std::size_t>(bytes - header * kRecordSize));
        for (std::size_t at = 0; at < records.size(); at += kRecordSize) DirectoryRecord_t::BuildUnused(&records[at]);
        // Grows the file to its full length with unused records. Only then are the size and block
        // list final, and the root's own records built from them below can be written over the
        // first ones.
        file->Write(records.data(), static_cast<std::uint32_t>(records.size()), header * kRecordSize);
        for (std::size_t k = 0; k < own; ++k)
            DirectoryRecord_t::Build(&records[k * kRecordSize], std::string(), file->GetSize(),
                                     kFlagDirectory | kFlagReadOnly, static_cast<std::uint8_t>(k), file->GetBlocks());
        file->Write(records.data(), static_cast<std::uint32_t>(own * kRecordSize), header * kRecordSize);
    } catch (...) {
        // rootFile_ and root_ are still empty at this point, so after a failure the partition has
        // no root directory until another Format succeeds.
        file->Close();
        throw;
    }
    file->Close();
    // Only after the last write above.
    file->SetReadOnly();
    rootFile_ = std::move(file);
    root_ = std::make_unique<Directory_t>(*rootFile_, Directory_t::Formatted_t());
    root_->Flush();
}

void PrivPartition_t::FormatDefault()
{
    // Up to 240 sectors, header included, but never more than a tenth of the blocks.
    const std::uint32_t perBlock = GetBlockSize() / kSectorSize;
    std::uint32_t sectors = 240;
    auto blocksFor = [perBlock](std::uint32_t s) { return (s + perBlock - 1) / perBlock; };
    std::uint32_t n = blocksFor(sectors);
    // With 200 blocks of 4096 bytes, 240 sectors would be 30 blocks; the loop goes down to 160
    // sectors, which make 20 blocks, exactly a tenth.
    while (static_cast<double>(n) / GetBlockCount() > 0.1) {
        --sectors;
        // A partition of fewer than ten blocks cannot take a root directory this way.
        if (sectors == 0) throw DiskFull_t(__FILE__, __LINE__);
        n = blocksFor(sectors);
    }
    Format(static_cast<std::uint16_t>(n));
}

Directory_t& PrivPartition_t::GetRootDirectory()
{
    glo::Assert(root_ != nullptr, __FILE__, __LINE__);
    return *root_;
}

std::uint32_t PrivPartition_t::GetFreeBytes() const
{
    glo::Assert(root_ != nullptr, __FILE__, __LINE__);
    // 65535 blocks of 64 KiB come to 4294901760 bytes, which still fits 32 bits.
    return freeCount_ * GetBlockSize();
}

std::uint32_t PrivPartition_t::GetUsedBytes() const
{
    glo::Assert(root_ != nullptr, __FILE__, __LINE__);
    // Includes the root directory's own blocks.
    return (GetBlockCount() - freeCount_) * GetBlockSize();
}

std::string PrivPartition_t::GetDescription() const { return boot_.GetDescription(); }

void PrivPartition_t::CheckBlock(std::uint16_t b) const { glo::Assert(b < GetBlockCount(), __FILE__, __LINE__); }

bool PrivPartition_t::IsBlockFree(std::uint16_t b) const
{
    CheckBlock(b);
    return free_[b];
}

// Hands out the lowest free block and leaves its bytes as they are. When nothing is free,
// lowestFree_ moves to the end, so further calls fail without a scan until a release lowers it.
std::uint16_t PrivPartition_t::AllocateBlock()
{
    for (std::uint32_t b = lowestFree_; b < GetBlockCount(); ++b) {
        if (free_[b]) {
            free_[b] = false;
            --freeCount_;
            lowestFree_ = b + 1;
            return static_cast<std::uint16_t>(b);
        }
    }
    lowestFree_ = GetBlockCount();
    throw DiskFull_t(__FILE__, __LINE__);
}

void PrivPartition_t::FreeBlock(std::uint16_t b)
{
    CheckBlock(b);
    // Catches a block freed twice.
    glo::Assert(!free_[b], __FILE__, __LINE__);
    const std::vector<std::uint8_t> blank(GetBlockSize(), 0xFF);
    cache_.WriteBlock(b, blank.data());
    ReleaseBlocks(&b, 1);
}

// Harmless for a block already in use. lowestFree_ may stay behind, as it only promises that
// nothing below it is free.
void PrivPartition_t::MarkBlockUsed(std::uint16_t b)
{
    CheckBlock(b);
    if (free_[b]) {
        free_[b] = false;
        --freeCount_;
    }
}

void PrivPartition_t::ClaimBlocks(const std::vector<std::uint16_t>& blocks)
{
    for (std::uint16_t b : blocks) {
        // The range test must come first, as free_ has no entry beyond the count. Each block is
        // marked at once, so a number repeated within one list is refused too. Blocks before the
        // bad one stay marked.
        if (b >= GetBlockCount() || !free_[b]) throw BadStream_t(__FILE__, __LINE__, "block taken twice or beyond the partition", b);
        MarkBlockUsed(b);
    }
}

void PrivPartition_t::ReleaseBlocks(const std::uint16_t* blocks, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t b = blocks[i];
        CheckBlock(b);
        // A block that is already free is not counted again, which keeps freeCount_ equal to the
        // free entries in the map.
        if (!free_[b]) {
            free_[b] = true;
            ++freeCount_;
        }
        lowestFree_ = std::min<std::uint32_t>(lowestFree_, b);
    }
}

void PrivPartition_t::ReadBlock(std::uint16_t b, std::uint8_t* destination)
{
    glo::Assert(!IsBlockFree(b), __FILE__, __LINE__);
    cache_.ReadBlock(b, destination);
}

void PrivPartition_t::ReadBlocks(const std::uint16_t* blocks, std::size_t count, std::uint8_t* destination)
{
    for (std::size_t i = 0; i < count; ++i) glo::Assert(!IsBlockFree(blocks[i]), __FILE__, __LINE__);
    cache_.ReadBlocks(blocks, count, destination);
}

void PrivPartition_t::ReadSpan(const std::uint16_t* blocks, std::uint32_t offset, std::uint32_t count,
                               std::uint8_t* destination)
{
    // Rounds up to the blocks reached: offset 100 and count 4096 with 4096-byte blocks touch 2.
    // The sum is made in 64 bits so that it cannot wrap.
    const std::uint32_t touched = static_cast<std::uint32_t>((std::uint64_t{offset} + count + GetBlockSize() - 1) >> GetBlockShift());
    for (std::uint32_t i = 0; i < touched; ++i) glo::Assert(!IsBlockFree(blocks[i]), __FILE__, __LINE__);
    cache_.ReadSpan(blocks, offset, count, destination);
}

const std::uint8_t* PrivPartition_t::GetBlockData(std::uint16_t b)
{
    glo::Assert(!IsBlockFree(b), __FILE__, __LINE__);
    return cache_.GetBlockData(b);
}

void PrivPartition_t::WriteBlock(std::uint16_t b, const std::uint8_t* source)
{
    glo::Assert(!IsBlockFree(b), __FILE__, __LINE__);
    cache_.WriteBlock(b, source);
}

void PrivPartition_t::WriteBlocks(const std::uint16_t* blocks, std::size_t count, const std::uint8_t* source)
{
    for (std::size_t i = 0; i < count; ++i) glo::Assert(!IsBlockFree(blocks[i]), __FILE__, __LINE__);
    cache_.WriteWholeBlocks(blocks, count, source);
}

void PrivPartition_t::WritePart(std::uint16_t b, std::uint32_t offset, const std::uint8_t* source, std::uint32_t count)
{
    glo::Assert(!IsBlockFree(b), __FILE__, __LINE__);
    cache_.WritePart(b, offset, source, count);
}

// With 10 blocks of which 6 is the last in use, the result is 3; free blocks before it do not
// count.
std::uint16_t PrivPartition_t::GetTrailingFreeBlocks() const
{
    std::uint32_t b = GetBlockCount();
    while (b > 0 && free_[b - 1]) --b;
    return static_cast<std::uint16_t>(GetBlockCount() - b);
}

void PrivPartition_t::SetBlockCount(std::uint16_t count)
{
    glo::Assert(count <= GetBlockCount(), __FILE__, __LINE__);
    for (std::uint32_t b = count; b < GetBlockCount(); ++b) glo::Assert(free_[b], __FILE__, __LINE__);
    // Must run before boot_ changes, because GetBlockCount reads boot_. Going from 10 blocks to 8
    // takes 2 off, all of them free as asserted above.
    freeCount_ -= GetBlockCount() - count;
    boot_.SetBlockCount(count);
    free_.resize(count);
    // Keeps the search start within the shortened map.
    lowestFree_ = std::min<std::uint32_t>(lowestFree_, count);
    cache_.SetBlockCount(count);
}

void PrivPartition_t::Flush()
{
    // The directory goes before the cache, so that the records it writes are among the blocks
    // flushed next. A read-only medium or an unformatted partition skips this step.
    if (root_ && !media_.IsReadOnly()) root_->FlushChanged();
    cache_.Flush();
}

void PrivPartition_t::WriteOpeningSector(const std::uint8_t* sector)
{
    // Goes past the in-use check, so it also works before Format, while block 0 is still free.
    cache_.WritePart(0, 0, sector, kSectorSize);
}

} // namespace dsk
