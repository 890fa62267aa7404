#ifndef DSK_PRIVPARTITION_H
#define DSK_PRIVPARTITION_H
// DSK_PrivPartition.h - one partition of a map image: free-block map, block cache, root directory.

#include "dsk/DSK_BootRecord.h"
#include "dsk/DSK_Cache.h"
#include "dsk/DSK_Media.h"
#include "dsk/DSK_Partition.h"
#include "glo/GLO_NonCopyable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dsk {

class Directory_t;
class FileBuffer_t;

class PrivPartition_t final : public Partition_t, private glo::NonCopyable_t {
public:
    // Opens the partition of an existing image and reads its root directory; dsk::BadStream_t
    // for a boot record, root directory or directory that does not fit the partition.
    PrivPartition_t(Media_t& media, std::uint32_t capacity, const BootRecord_t& boot, std::uint32_t firstSector,
                    std::uint8_t mask);
    // A new partition: block 0 is the opening sector followed by zeros, written through the
    // cache. It has no root directory until it is formatted.
    PrivPartition_t(Media_t& media, std::uint32_t capacity, const BootRecord_t& boot, std::uint32_t firstSector,
                    const std::uint8_t* openingSector, std::uint8_t mask);
    ~PrivPartition_t();

    void FormatForFiles(const std::vector<std::uint32_t>& fileSizes) override;
    void Format(std::uint16_t rootBlocks) override;
    void FormatDefault() override;
    Directory_t& GetRootDirectory() override;
    std::uint32_t GetFreeBytes() const override;
    std::uint32_t GetUsedBytes() const override;
    std::string GetDescription() const override;

    // Blocks, for the file layer; every operation on block b asserts b below the block count.
    std::uint16_t AllocateBlock();
    // Asserts b in use; marks it free and overwrites it with 0xFF bytes.
    void FreeBlock(std::uint16_t b);
    void MarkBlockUsed(std::uint16_t b);
    // Marks blocks named by the image in use: dsk::BadStream_t for a block beyond the
    // partition or one that another file already holds.
    void ClaimBlocks(const std::vector<std::uint16_t>& blocks);
    // Marks blocks free without touching their bytes (a failed allocation given back).
    void ReleaseBlocks(const std::uint16_t* blocks, std::size_t count);
    bool IsBlockFree(std::uint16_t b) const;

    void ReadBlock(std::uint16_t b, std::uint8_t* destination);
    void ReadBlocks(const std::uint16_t* blocks, std::size_t count, std::uint8_t* destination);
    // count bytes from offset into the first of blocks on (Cache_t::ReadSpan).
    void ReadSpan(const std::uint16_t* blocks, std::uint32_t offset, std::uint32_t count, std::uint8_t* destination);
    const std::uint8_t* GetBlockData(std::uint16_t b);
    void WriteBlock(std::uint16_t b, const std::uint8_t* source);
    // Whole blocks from consecutive block-size pieces of source (Cache_t::WriteWholeBlocks).
    void WriteBlocks(const std::uint16_t* blocks, std::size_t count, const std::uint8_t* source);
    void WritePart(std::uint16_t b, std::uint32_t offset, const std::uint8_t* source, std::uint32_t count);
    bool IsBlockBlank(std::uint16_t b) { return cache_.IsBlank(b); }

    const BootRecord_t& GetBootRecord() const { return boot_; }
    std::uint8_t GetHeaderSectors() const { return boot_.GetHeaderSectors(); }
    std::uint32_t GetBlockSize() const { return boot_.GetBlockSize(); }
    std::uint8_t GetBlockShift() const { return boot_.GetBlockShift(); }
    std::uint16_t GetBlockCount() const { return boot_.GetBlockCount(); }
    std::uint32_t GetFirstSector() const { return firstSector_; }
    Cache_t& GetCache() { return cache_; }
    bool IsReadOnly() const { return media_.IsReadOnly(); }

    // The free blocks at the end of the partition.
    std::uint16_t GetTrailingFreeBlocks() const;
    // Shortens the partition to count blocks (the blocks cut off must be free).
    void SetBlockCount(std::uint16_t count);
    // Writes the directory records of files changed since their directory was written, then
    // every changed block.
    void Flush();
    // Writes the partition's first 512 bytes (block 0) through the cache.
    void WriteOpeningSector(const std::uint8_t* sector);

private:
    void ReadRootDirectory();
    void CheckBlock(std::uint16_t b) const;

    Media_t& media_;
    BootRecord_t boot_;
    std::uint32_t firstSector_;
    std::vector<bool> free_;
    std::uint32_t freeCount_ = 0;
    std::uint32_t lowestFree_ = 0;   // no block below it is free
    Cache_t cache_;
    std::unique_ptr<FileBuffer_t> rootFile_;
    std::unique_ptr<Directory_t> root_;
};

} // namespace dsk

#endif
