#include "dsk/DSK_DiskImpl.h"

#include "dsk/DSK_Bytes.h"
#include "dsk/DSK_Exceptions.h"

#include <algorithm>
#include <cstring>

namespace dsk {

DiskImpl_t::DiskImpl_t(Media_t& media, std::uint32_t capacity) : media_(media), capacity_(capacity)
{
    first_.Load(media);
    std::memcpy(stored_.data(), first_.Bytes(), kSectorSize);
    first_.Validate();
    countedSize_ = media_.GetSize();
}

DiskImpl_t::DiskImpl_t(Media_t& media, std::uint32_t capacity, const Geometry_t& geometry,
                       const CreationTime_t& created)
    : media_(media), capacity_(capacity)
{
    first_.Create(geometry, created);
    std::memcpy(stored_.data(), first_.Bytes(), kSectorSize);
    countedSize_ = media_.GetSize();
}

DiskImpl_t::~DiskImpl_t()
{
    try {
        Close();
    } catch (...) {
    }
}

PrivPartition_t& DiskImpl_t::GetPartition(unsigned index)
{
    const unsigned used = GetPartitionCount();
    if (used == 0) throw BadStream_t(__FILE__, __LINE__, "partition table: no partition", 0);
    glo::Assert(index < used, __FILE__, __LINE__);
    if (partitions_[index]) return *partitions_[index];

    const PartitionDescriptor_t entry = first_.Entry(index);
    const std::uint32_t firstSector = entry.GetFirstSector();
    std::uint8_t sector[kSectorSize] = {};
    media_.Seek(firstSector * kSectorSize);
    std::uint32_t got = media_.Read(sector, kSectorSize);
    detail::ApplyMask(sector, got < kSectorSize ? got : kSectorSize, first_.GetMask());
    const BootRecord_t boot(sector);
    boot.Validate();
    // Every block must lie inside the partition's sectors (which the table keeps below 4 GiB).
    if ((static_cast<std::uint64_t>(boot.GetBlockCount()) << boot.GetBlockExponent()) > entry.GetSectorCount())
        throw BadStream_t(__FILE__, __LINE__, "boot record: more blocks than the partition holds",
                          kBootRecordOffset + BootRecord_t::kBlockCount);
    partitions_[index] = std::make_unique<PrivPartition_t>(media_, capacity_, boot, firstSector, first_.GetMask());
    return *partitions_[index];
}

PrivPartition_t& DiskImpl_t::CreatePartition(const std::string& description, const PartitionSize_t& size)
{
    const unsigned index = GetPartitionCount();
    glo::Assert(index < kMaxPartitions, __FILE__, __LINE__);
    glo::Assert(size.count != 0, __FILE__, __LINE__);
    if (size.exponent > kMaxBlockExponent) throw DiskFull_t(__FILE__, __LINE__);

    std::array<std::uint8_t, kSectorSize> before;
    std::memcpy(before.data(), first_.Bytes(), kSectorSize);
    first_.ReservePartition(size.GetSectors());
    try {
        const BootRecord_t boot = BootRecord_t::Create(size.count, description, first_.GetGeometry(), size.exponent);
        std::uint8_t opening[kSectorSize] = {};
        if (index == 0) {
            boot.CopyTo(first_.Bytes());
            std::memcpy(opening, first_.Bytes(), kSectorSize);
        } else {
            boot.CopyTo(opening);
        }
        const std::uint32_t firstSector = first_.Entry(index).GetFirstSector();
        partitions_[index] =
            std::make_unique<PrivPartition_t>(media_, capacity_, boot, firstSector, opening, first_.GetMask());
    } catch (...) {
        std::memcpy(first_.Bytes(), before.data(), kSectorSize);
        throw;
    }
    firstChanged_ = true;
    return *partitions_[index];
}

void DiskImpl_t::ReleaseFreeBlocks()
{
    const unsigned used = GetPartitionCount();
    glo::Assert(used > 0, __FILE__, __LINE__);
    const unsigned index = used - 1;
    PrivPartition_t& p = GetPartition(index);
    // Formatted partitions only (this asserts otherwise); their root directory starts at block 0.
    (void)p.GetFreeBytes();
    // Only the free blocks at the end can go: a free block between files stays.
    const std::uint16_t released = p.GetTrailingFreeBlocks();
    if (released == 0) throw DiskFull_t(__FILE__, __LINE__);
    p.SetBlockCount(static_cast<std::uint16_t>(p.GetBlockCount() - released));
    first_.Entry(index).SetSectorCount(static_cast<std::uint32_t>(p.GetBlockCount()) << p.GetBootRecord().GetBlockExponent(),
                                       first_.GetGeometry());
    if (index == 0) {
        p.GetBootRecord().CopyTo(first_.Bytes());
    } else {
        std::uint8_t opening[kSectorSize] = {};
        p.GetBootRecord().CopyTo(opening);
        p.WriteOpeningSector(opening);
    }
    firstChanged_ = true;
}

void DiskImpl_t::Close()
{
    // Sector 0 is also the start of block 0 of the first partition: keep that copy in step,
    // so that writing the block back never restores an old table or boot record.
    if (firstChanged_ && partitions_[0]) {
        partitions_[0]->WriteOpeningSector(first_.Bytes());
        firstChanged_ = false;
    }
    for (auto& p : partitions_)
        if (p) p->Flush();

    bool written = firstChanged_;
    std::uint8_t correction = 0;
    for (auto& p : partitions_) {
        if (p && p->GetCache().IsWritten()) {
            written = true;
            correction = static_cast<std::uint8_t>(correction + p->GetCache().GetCorrection());
        }
    }
    if (!written) return;

    std::array<std::uint8_t, kSectorSize> sector;
    std::memcpy(sector.data(), first_.Bytes(), kSectorSize);
    // Changes to sector 0 that went through no cache count here.
    if (firstChanged_)
        correction = static_cast<std::uint8_t>(correction + detail::ByteSum(stored_.data(), kSectorSize) -
                                               detail::ByteSum(sector.data(), kSectorSize));
    // The caches count bytes past the medium's end as the 0xFF they read as; each byte the
    // medium grew by (sector 0 included) replaced one 0xFF of that count, which is -1 in 8 bits.
    const std::uint32_t grown = std::max<std::uint32_t>(media_.GetSize(), kSectorSize) - countedSize_;
    correction = static_cast<std::uint8_t>(correction + grown);
    sector[header::kChecksum] = static_cast<std::uint8_t>(sector[header::kChecksum] + correction);
    std::array<std::uint8_t, kSectorSize> masked = sector;
    detail::ApplyMask(masked.data(), kSectorSize, first_.GetMask());
    media_.Seek(0);
    media_.Write(masked.data(), kSectorSize);

    std::memcpy(first_.Bytes(), sector.data(), kSectorSize);
    stored_ = sector;
    firstChanged_ = false;
    countedSize_ = media_.GetSize();
    for (auto& p : partitions_) {
        if (p) p->GetCache().ResetCorrection();
    }
    if (partitions_[0]) partitions_[0]->GetCache().PatchHeld(0, header::kChecksum, sector[header::kChecksum]);
}

} // namespace dsk
