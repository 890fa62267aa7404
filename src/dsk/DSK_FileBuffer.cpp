#include "dsk/DSK_FileBuffer.h"

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_PrivPartition.h"

#include <algorithm>
#include <cstring>

namespace dsk {

namespace {
// From this many bytes on a read goes straight to the medium where its blocks are not held;
// smaller ones (the map engine reads 512 bytes at a time) load whole blocks into the cache.
constexpr std::uint32_t kDirectRead = 2048;

// The file's bytes [pos, end) in pieces, in order: runs of whole blocks (whole(k, n): n blocks
// from the file's block k) and parts of one block (part(k, offset, n)).
template <class Whole_t, class Part_t>
void ForEachPiece(std::uint64_t pos, std::uint64_t end, std::uint8_t shift, Whole_t&& whole, Part_t&& part)
{
    const std::uint32_t blockSize = 1u << shift;
    while (pos < end) {
        const std::size_t k = static_cast<std::size_t>(pos >> shift);
        const std::uint32_t offset = static_cast<std::uint32_t>(pos & (blockSize - 1));
        if (offset == 0 && end - pos >= blockSize) {
            const std::size_t n = static_cast<std::size_t>((end - pos) >> shift);
            whole(k, n);
            pos += static_cast<std::uint64_t>(n) << shift;
            continue;
        }
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(blockSize - offset, end - pos));
        part(k, offset, n);
        pos += n;
    }
}
} // namespace

FileBuffer_t::FileBuffer_t(std::string name, Directory_t* parent, PrivPartition_t& partition, bool isDirectory,
                           std::uint32_t size, bool readOnly, std::vector<std::uint16_t> blocks)
    : name_(std::move(name)),
      readOnly_(readOnly),
      directory_(isDirectory),
      size_(size),
      blocks_(std::move(blocks)),
      partition_(partition),
      parent_(parent)
{
    for (std::uint16_t b : blocks_) partition_.MarkBlockUsed(b);
}

void FileBuffer_t::RequireOpen() const
{
    if (openCount_ == 0) throw FileNotOpen_t(__FILE__, __LINE__, name_);
}

void FileBuffer_t::Open(bool forWriting)
{
    if (openCount_ == 0) {
        if (forWriting && readOnly_) throw BadFile_t(__FILE__, __LINE__, name_);
        writeMode_ = forWriting;
    } else if (writeMode_ || forWriting) {
        throw FileIsOpen_t(__FILE__, __LINE__, name_);
    }
    ++openCount_;
}

void FileBuffer_t::Close()
{
    RequireOpen();
    --openCount_;
    if (openCount_ == 0 && changed_) {
        changed_ = false;
        if (parent_) {
            try {
                parent_->Flush();
            } catch (...) {
                changed_ = true;
                throw;
            }
        }
    }
}

void FileBuffer_t::Read(std::uint8_t* bytes, std::uint32_t count, std::uint32_t position) const
{
    RequireOpen();
    if (count == 0) return;
    const std::uint64_t end = static_cast<std::uint64_t>(position) + count;
    if (end > size_) throw BadFilePosition_t(__FILE__, __LINE__, name_, static_cast<std::uint32_t>(end));
    const std::uint8_t shift = partition_.GetBlockShift();
    const std::uint32_t blockSize = partition_.GetBlockSize();
    if (count >= kDirectRead) {
        // A large read takes only its own bytes from the medium: loading the blocks it begins
        // and ends in would read up to two blocks more than asked and gain nothing unless the
        // next read falls into them too.
        partition_.ReadSpan(&blocks_[position >> shift], position & (blockSize - 1), count, bytes);
        return;
    }
    ForEachPiece(
        position, end, shift,
        [&](std::size_t k, std::size_t n) {
            // Whole blocks go straight to the caller.
            partition_.ReadBlocks(&blocks_[k], n, bytes);
            bytes += n << shift;
        },
        [&](std::size_t k, std::uint32_t offset, std::uint32_t n) {
            std::memcpy(bytes, partition_.GetBlockData(blocks_[k]) + offset, n);
            bytes += n;
        });
}

void FileBuffer_t::Write(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t position)
{
    RequireOpen();
    if (count == 0) return;
    const std::uint64_t end = static_cast<std::uint64_t>(position) + count;
    if (end > 0xFFFFFFFFu) throw DiskFull_t(__FILE__, __LINE__);
    const std::uint8_t shift = partition_.GetBlockShift();
    const std::uint32_t blockSize = partition_.GetBlockSize();
    const std::uint64_t needed = (end + blockSize - 1) >> shift;
    if (needed > 0xFFFF) throw DiskFull_t(__FILE__, __LINE__);

    const std::size_t had = blocks_.size();
    auto giveBack = [&] {
        partition_.ReleaseBlocks(blocks_.data() + had, blocks_.size() - had);
        blocks_.resize(had);
    };
    try {
        while (blocks_.size() < needed) blocks_.push_back(partition_.AllocateBlock());
        if (IsRoot() && blocks_.size() > had) {
            // The root directory's blocks follow each other from block 0.
            if (blocks_.front() != 0) throw RootDirFull_t(__FILE__, __LINE__);
            for (std::size_t k = std::max<std::size_t>(had, 1); k < blocks_.size(); ++k)
                if (blocks_[k] != blocks_[k - 1] + 1) throw RootDirFull_t(__FILE__, __LINE__);
        }
    } catch (...) {
        giveBack();
        throw;
    }
    if (blocks_.size() > had) changed_ = true;

    ForEachPiece(
        position, end, shift,
        [&](std::size_t k, std::size_t n) {
            // Whole blocks in one go: a growing file's new blocks reach the medium together.
            partition_.WriteBlocks(&blocks_[k], n, bytes);
            bytes += n << shift;
        },
        [&](std::size_t k, std::uint32_t offset, std::uint32_t n) {
            partition_.WritePart(blocks_[k], offset, bytes, n);
            bytes += n;
        });
    if (end > size_) {
        size_ = static_cast<std::uint32_t>(end);
        changed_ = true;
    }
}

void FileBuffer_t::Truncate(std::uint32_t length)
{
    RequireOpen();
    if (readOnly_) throw BadFile_t(__FILE__, __LINE__, name_);
    glo::Assert(length <= size_, __FILE__, __LINE__);
    const std::uint32_t blockSize = partition_.GetBlockSize();
    const std::size_t keep = static_cast<std::size_t>((static_cast<std::uint64_t>(length) + blockSize - 1) >>
                                                      partition_.GetBlockShift());
    const std::uint32_t tail = length & (blockSize - 1);
    if (tail != 0 && keep <= blocks_.size()) {
        const std::vector<std::uint8_t> blank(blockSize - tail, 0xFF);
        partition_.WritePart(blocks_[keep - 1], tail, blank.data(), blockSize - tail);
    }
    while (blocks_.size() > keep) {
        partition_.FreeBlock(blocks_.back());
        blocks_.pop_back();
        changed_ = true;
    }
    if (length != size_) changed_ = true;
    size_ = length;
}

void FileBuffer_t::SetReadOnly() { ChangeReadOnly(true); }
void FileBuffer_t::ClearReadOnly() { ChangeReadOnly(false); }

void FileBuffer_t::ChangeReadOnly(bool readOnly)
{
    if (openCount_ > 0) throw FileIsOpen_t(__FILE__, __LINE__, name_);
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    if (parent_) parent_->Flush();
}

} // namespace dsk
