#ifndef DSK_DISKIMPL_H
#define DSK_DISKIMPL_H
// DSK_DiskImpl.h - the state of a disk: medium, cache capacity, first sector and partitions.

#include "dsk/DSK_FirstImageSector.h"
#include "dsk/DSK_Media.h"
#include "dsk/DSK_PrivPartition.h"
#include "glo/GLO_NonCopyable.h"

#include <array>
#include <memory>

namespace dsk {

class DiskImpl_t : private glo::NonCopyable_t {
public:
    DiskImpl_t(Media_t& media, std::uint32_t capacity);
    DiskImpl_t(Media_t& media, std::uint32_t capacity, const Geometry_t& geometry, const CreationTime_t& created);
    ~DiskImpl_t();

    PrivPartition_t& GetPartition(unsigned index);
    unsigned GetPartitionCount() const { return first_.GetPartitionCount(); }
    PrivPartition_t& CreatePartition(const std::string& description, const PartitionSize_t& size);
    std::uint32_t GetFreeSectors() const { return first_.GetFreeSectors(); }
    void ReleaseFreeBlocks();
    bool IsImageFlagClear() const { return (first_.Bytes()[header::kImageFlag] & 1) == 0; }
    Media_t& GetMedia() const { return media_; }
    void Close();

private:
    Media_t& media_;
    std::uint32_t capacity_;
    FirstImageSector_t first_;
    // Sector 0 as the medium holds it (unmasked).
    std::array<std::uint8_t, kSectorSize> stored_;
    // The table or the first partition's boot record changed since sector 0 was read or written.
    bool firstChanged_ = false;
    // The medium's size when the caches' checksum corrections last started.
    std::uint32_t countedSize_ = 0;
    std::array<std::unique_ptr<PrivPartition_t>, kMaxPartitions> partitions_;
};

} // namespace dsk

#endif
