/*
 * Forwards the disk's operations to the DiskImpl_t it owns, and adds no other state of its own.
 * Both constructors only choose how that object is made: from an image on the medium, or from a
 * geometry and a creation time for a new one.
 */
#include "dsk/DSK_Disk.h"

#include "dsk/DSK_DiskImpl.h"

namespace dsk {

Disk_t::Disk_t(Media_t& media, std::uint32_t capacity) : impl_(std::make_unique<DiskImpl_t>(media, capacity)) {}

Disk_t::Disk_t(Media_t& media, std::uint32_t capacity, const Geometry_t& geometry, const CreationTime_t& created)
    : impl_(std::make_unique<DiskImpl_t>(media, capacity, geometry, created))
{
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// DiskImpl_t.
Disk_t::~Disk_t() noexcept = default;

// Both accessors return what the same call gives, once under its public type and once under its
// internal one.
Partition_t& Disk_t::GetPartition(unsigned index) { return impl_->GetPartition(index); }
PrivPartition_t& Disk_t::GetPrivPartition(unsigned index) { return impl_->GetPartition(index); }
unsigned Disk_t::GetPartitionCount() const { return impl_->GetPartitionCount(); }

Partition_t& Disk_t::CreatePartition(const std::string& description, const PartitionSize_t& size)
{
    return impl_->CreatePartition(description, size);
}

std::uint32_t Disk_t::GetFreeSectors() const { return impl_->GetFreeSectors(); }
void Disk_t::ReleaseFreeBlocks() { impl_->ReleaseFreeBlocks(); }
bool Disk_t::IsImageFlagClear() const { return impl_->IsImageFlagClear(); }
const std::string& Disk_t::GetMediaName() const { return impl_->GetMedia().GetName(); }
Media_t& Disk_t::GetMedia() const { return impl_->GetMedia(); }
void Disk_t::Close() { impl_->Close(); }

} // namespace dsk
