#ifndef DSK_DISK_H
#define DSK_DISK_H
// DSK_Disk.h - one opened or new map image on a medium: its partitions, and closing with
// write-back of everything changed and the checksum byte kept.

#include "dsk/DSK_Geometry.h"
#include "dsk/DSK_ImageHeader.h"
#include "dsk/DSK_Media.h"
#include "dsk/DSK_Partition.h"
#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_SmartPtr.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dsk {

class DiskImpl_t;
class PrivPartition_t;

// The disk does not own the medium: the opener keeps it alive as long as the disk.
class Disk_t : public glo::RefCounter_t, private glo::NonCopyable_t {
public:
    // Opens an image: reads and validates the first sector (dsk::BadStream_t). capacity is the
    // number of blocks each partition's cache holds.
    Disk_t(Media_t& media, std::uint32_t capacity);
    // A new image of this geometry, in memory until it is closed; nothing is read or written yet.
    Disk_t(Media_t& media, std::uint32_t capacity, const Geometry_t& geometry,
           const CreationTime_t& created = CreationTime_t::Now());
    // Closes when Close was not called, swallowing every failure: call Close to learn of them.
    ~Disk_t() noexcept override;

    // The partition of a table entry in use, opened on first use. An image without any
    // partition throws dsk::BadStream_t; an index past the entries in use is an assertion.
    Partition_t& GetPartition(unsigned index);
    PrivPartition_t& GetPrivPartition(unsigned index);
    unsigned GetPartitionCount() const;

    // A new partition after the last one, owned by the disk and not yet formatted.
    // dsk::DiskFull_t when its sectors are not free, or its blocks would exceed 64 KiB.
    Partition_t& CreatePartition(const std::string& description, const PartitionSize_t& size);
    std::uint32_t GetFreeSectors() const;
    // Gives the free blocks at the end of the last partition back to the disk.
    void ReleaseFreeBlocks();
    bool IsImageFlagClear() const;

    // The same operations under the names some callers use.
    unsigned PartitionCount() const { return GetPartitionCount(); }
    std::uint32_t FreeSectors() const { return GetFreeSectors(); }
    void ShrinkLastPartition() { ReleaseFreeBlocks(); }
    bool IsForeignImage() const { return IsImageFlagClear(); }

    const std::string& GetMediaName() const;
    Media_t& GetMedia() const;

    // Writes back every changed block of every partition, then the first sector with its
    // checksum byte when anything was written, and throws what the medium throws. A failed
    // close may be repeated. The disk stays usable, and files still open keep working: their
    // sizes and blocks so far reach the directory now, later changes at the next close.
    void Close();

private:
    std::unique_ptr<DiskImpl_t> impl_;
};

using DiskPtr_t = glo::SmartPtr_t<Disk_t>;

} // namespace dsk

#endif
