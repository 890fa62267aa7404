#ifndef DSK_FIRSTIMAGESECTOR_H
#define DSK_FIRSTIMAGESECTOR_H
// DSK_FirstImageSector.h - sector 0 of an image after unmasking, with the image's mask byte:
// header, boot record of the first partition and partition table.

#include "dsk/DSK_BootRecord.h"
#include "dsk/DSK_Geometry.h"
#include "dsk/DSK_ImageHeader.h"
#include "dsk/DSK_Media.h"
#include "dsk/DSK_PartitionRecord.h"

#include <array>
#include <cstdint>

namespace dsk {

class FirstImageSector_t {
public:
    FirstImageSector_t() { bytes_.fill(0); }

    // Reads sector 0, recognises the mask and unmasks. Bytes the medium does not supply stay
    // zero, except that 510 and 511 start as 0x55, 0xAA.
    void Load(Media_t& media);
    // A new image's sector (mask 0).
    void Create(const Geometry_t& geometry, const CreationTime_t& time);

    // Header, boot record, partition table, then the boot record's geometry copies;
    // dsk::BadStream_t from the check that fails.
    void Validate() const;

    // Asserts that no part is 0.
    Geometry_t GetGeometry() const;
    PartitionRecord_t Table() { return PartitionRecord_t(bytes_.data()); }
    unsigned GetPartitionCount() const { return PartitionRecord_t(const_cast<std::uint8_t*>(bytes_.data())).GetUsedCount(); }
    PartitionDescriptor_t Entry(unsigned i) { return Table().Entry(i); }
    // Geometry sectors minus the sectors of the entries in use.
    std::uint32_t GetFreeSectors() const;
    // Adds a table entry of count sectors; dsk::DiskFull_t (and no change) when they are not free.
    void ReservePartition(std::uint32_t count);

    std::uint8_t* Bytes() { return bytes_.data(); }
    const std::uint8_t* Bytes() const { return bytes_.data(); }
    std::uint8_t GetMask() const { return mask_; }

private:
    std::array<std::uint8_t, kSectorSize> bytes_;
    std::uint8_t mask_ = 0;
};

} // namespace dsk

#endif
