#ifndef DSK_PARTITIONRECORD_H
#define DSK_PARTITIONRECORD_H
// DSK_PartitionRecord.h - the partition table of the first sector: four 16-byte entries at 446.
//
// Entry: 0 boot indicator (0)   1-3 first sector as head, sector | cylinder bits 8-9 << 6,
// cylinder bits 0-7   4 type (0)   5-7 last sector, the same way   8 first sector (LBA)
// 12 sector count; a count of 0 ends the table. Partitions lie back to back from sector 0.

#include "dsk/DSK_Geometry.h"

#include <cstddef>
#include <cstdint>

namespace dsk {

constexpr unsigned kMaxPartitions = 4;
// The largest image: 2^23 sectors (4 GiB).
constexpr std::uint32_t kMaxImageSectors = 1u << 23;

class PartitionDescriptor_t {
public:
    enum : std::size_t {
        kBootIndicator = 0,
        kStartChs = 1,
        kType = 4,
        kEndChs = 5,
        kFirstSector = 8,
        kSectorCount = 12,
        kSize = 16,
    };

    explicit PartitionDescriptor_t(std::uint8_t* entry) : e_(entry) {}

    std::uint32_t GetFirstSector() const;
    std::uint32_t GetSectorCount() const;
    // Sector count and last sector for a new count.
    void SetSectorCount(std::uint32_t count, const Geometry_t& geometry);
    void Fill(std::uint32_t first, std::uint32_t count, const Geometry_t& geometry);

    // The sector number the three CHS bytes give: cylinder x t + head x spt + sector - 1,
    // t = spt x heads as a 16-bit value; may be negative for a sector field of 0.
    static std::int64_t DecodeChs(const std::uint8_t* chs, std::uint16_t sectorsPerTrack, std::uint16_t heads);
    // Asserts a sector below 2^23 inside the geometry.
    static void EncodeChs(std::uint8_t* chs, std::uint32_t sector, const Geometry_t& geometry);

private:
    std::uint8_t* e_;
};

// A view of the table inside a first sector.
class PartitionRecord_t {
public:
    explicit PartitionRecord_t(std::uint8_t* sector) : s_(sector) {}

    unsigned GetUsedCount() const;
    PartitionDescriptor_t Entry(unsigned i) const;

    // Throws dsk::BadStream_t unless the entries in use chain from sector 0 with matching CHS
    // forms, boot indicator and type 0, end within the geometry, and the sector ends in 0x55 0xAA.
    void Validate() const;

    // Fills the next free entry with a partition of count sectors after the last one.
    void AddEntry(std::uint32_t count, const Geometry_t& geometry);

private:
    std::uint8_t* s_;
};

} // namespace dsk

#endif
