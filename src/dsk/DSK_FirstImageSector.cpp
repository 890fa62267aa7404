/*
 * Keeps the first 512 bytes of an image in plain form and answers questions about geometry and
 * free space from them. Load or Create fills the buffer and sets the mask; the queries decode the
 * buffer afresh on each call, so a change made through a table or entry view shows at once.
 * Validate belongs before the geometry queries, since GetGeometry asserts on a zero part.
 */
#include "dsk/DSK_FirstImageSector.h"

#include "dsk/DSK_Bytes.h"
#include "dsk/DSK_Exceptions.h"

namespace dsk {

void FirstImageSector_t::Load(Media_t& media)
{
    bytes_.fill(0);
    bytes_[header::kBootMark] = 0x55;
    bytes_[header::kBootMark + 1] = 0xAA;
    media.Seek(0);
    std::uint32_t got = media.Read(bytes_.data(), kSectorSize);
    // Bounds the unmasking below to the buffer, whatever count the medium reports.
    if (got > kSectorSize) got = kSectorSize;
    mask_ = ImageHeader_t::RecogniseMask(bytes_.data());
    // Only the bytes read are stored masked; the defaults are already plain.
    detail::ApplyMask(bytes_.data(), got, mask_);
    if (got <= header::kBootMark) {
        bytes_[header::kBootMark] = 0x55;
        bytes_[header::kBootMark + 1] = 0xAA;
    }
}

void FirstImageSector_t::Create(const Geometry_t& geometry, const CreationTime_t& time)
{
    ImageHeader_t::Create(bytes_.data(), geometry, time);
    mask_ = 0;
}

void FirstImageSector_t::Validate() const
{
    // Each record is checked by itself first; the comparisons below then only have to find copies
    // of the geometry that disagree.
    ImageHeader_t::Validate(bytes_.data());
    const BootRecord_t boot(bytes_.data());
    boot.Validate();
    PartitionRecord_t(const_cast<std::uint8_t*>(bytes_.data())).Validate();
    if (boot.GetHeads() != detail::GetU16(&bytes_[header::kHeads]))
        throw BadStream_t(__FILE__, __LINE__, "first sector: heads differ from the boot record", header::kHeads);
    if (boot.GetSectorsPerTrack() != bytes_[header::kSectorsPerTrack])
        throw BadStream_t(__FILE__, __LINE__, "first sector: sectors per track differ from the boot record",
                          header::kSectorsPerTrack);
}

Geometry_t FirstImageSector_t::GetGeometry() const
{
    Geometry_t g;
    g.sectors = bytes_[header::kSectorsPerTrack];
    g.heads = detail::GetU16(&bytes_[header::kHeads]);
    g.cylinders = detail::GetU16(&bytes_[header::kCylinders]);
    glo::Assert(g.sectors != 0 && g.heads != 0 && g.cylinders != 0, __FILE__, __LINE__);
    return g;
}

std::uint32_t FirstImageSector_t::GetFreeSectors() const
{
    const std::uint64_t total = GetGeometry().GetTotalSectors();
    PartitionRecord_t table(const_cast<std::uint8_t*>(bytes_.data()));
    // Summed in 64 bits, so large 32-bit entry counts cannot wrap; a table that claims more than
    // the disk holds yields 0 free sectors rather than a huge difference.
    std::uint64_t used = 0;
    for (unsigned i = 0, n = table.GetUsedCount(); i < n; ++i) used += table.Entry(i).GetSectorCount();
    return used >= total ? 0 : static_cast<std::uint32_t>(total - used);
}

void FirstImageSector_t::ReservePartition(std::uint32_t count)
{
    // Tested before the table is touched, so a refused request leaves the sector as it was.
    if (GetFreeSectors() < count) throw DiskFull_t(__FILE__, __LINE__);
    Table().AddEntry(count, GetGeometry());
}

} // namespace dsk
