/*
 * Reads, checks and fills partition table entries in place, inside a sector buffer that the caller
 * owns. Each entry states its range twice, as sector numbers and as CHS bytes; EncodeChs writes
 * the second form from the first, and Validate decodes it again to compare. The table has no
 * stored length: GetUsedCount finds its end, and AddEntry builds on that to chain a new partition
 * to the last.
 */
#include "dsk/DSK_PartitionRecord.h"

#include "dsk/DSK_Bytes.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_ImageHeader.h"

namespace dsk {

std::uint32_t PartitionDescriptor_t::GetFirstSector() const { return detail::GetU32(e_ + kFirstSector); }
std::uint32_t PartitionDescriptor_t::GetSectorCount() const { return detail::GetU32(e_ + kSectorCount); }

// The end CHS is derived from the first sector already in the entry, so that field must be set
// before this is called. First sector 100 and count 50 encode sector 149.
void PartitionDescriptor_t::SetSectorCount(std::uint32_t count, const Geometry_t& geometry)
{
    // A count of 0 would end the table at this entry.
    glo::Assert(count != 0, __FILE__, __LINE__);
    detail::PutU32(e_ + kSectorCount, count);
    EncodeChs(e_ + kEndChs, GetFirstSector() + count - 1, geometry);
}

void PartitionDescriptor_t::Fill(std::uint32_t first, std::uint32_t count, const Geometry_t& geometry)
{
    glo::Assert(count != 0, __FILE__, __LINE__);
    e_[kBootIndicator] = 0;
    e_[kType] = 0;
    EncodeChs(e_ + kStartChs, first, geometry);
    detail::PutU32(e_ + kFirstSector, first);
    // Comes last because it reads back the first sector stored just above.
    SetSectorCount(count, geometry);
}

// With 63 sectors and 16 heads, the bytes 1, 0x41, 2 give head 1, sector 1 and cylinder 258: 258 x
// 1008 + 63 + 1 - 1 = 260127. A sector field of 0 in an otherwise zero address gives -1, which
// Validate can never match.
std::int64_t PartitionDescriptor_t::DecodeChs(const std::uint8_t* chs, std::uint16_t sectorsPerTrack,
                                              std::uint16_t heads)
{
    const std::int64_t head = chs[0];
    const std::int64_t sector = chs[1] & 0x3F;
    const std::int64_t cylinder = ((chs[1] & 0xC0) << 2) | chs[2];
    const std::uint16_t track = static_cast<std::uint16_t>(sectorsPerTrack * heads);
    return cylinder * track + head * sectorsPerTrack + sector - 1;
}

void PartitionDescriptor_t::EncodeChs(std::uint8_t* chs, std::uint32_t n, const Geometry_t& g)
{
    glo::Assert(n < kMaxImageSectors, __FILE__, __LINE__);
    // Cut to 16 bits exactly as in DecodeChs, so that both directions agree on the cylinder size.
    const std::uint32_t track = static_cast<std::uint16_t>(g.sectors * g.heads);
    // Also covers g.sectors being 0, so neither division below can divide by zero.
    glo::Assert(track != 0, __FILE__, __LINE__);
    const std::uint32_t cylinder = n / track;
    const std::uint32_t head = (n % track) / g.sectors;
    const std::uint32_t sector = (n % track) % g.sectors + 1;
    // The entry has only ten bits for the cylinder, six for the sector and eight for the head; a
    // larger value would spill into other bits or be cut off.
    glo::Assert(cylinder < g.cylinders && cylinder < 1024, __FILE__, __LINE__);
    glo::Assert(sector <= 63 && head <= 255, __FILE__, __LINE__);
    chs[0] = static_cast<std::uint8_t>(head);
    chs[1] = static_cast<std::uint8_t>(sector | ((cylinder >> 8) << 6));
    chs[2] = static_cast<std::uint8_t>(cylinder);
}

// Stops at the first empty entry, so anything stored after a gap is not counted.
unsigned PartitionRecord_t::GetUsedCount() const
{
    unsigned n = 0;
    while (n < kMaxPartitions && Entry(n).GetSectorCount() != 0) ++n;
    return n;
}

PartitionDescriptor_t PartitionRecord_t::Entry(unsigned i) const
{
    return PartitionDescriptor_t(s_ + header::kPartitionTable + PartitionDescriptor_t::kSize * i);
}

void PartitionRecord_t::Validate() const
{
    const std::uint16_t spt = s_[header::kSectorsPerTrack];
    const std::uint16_t heads = detail::GetU16(s_ + header::kHeads);
    const std::uint64_t geometrySectors =
        static_cast<std::uint64_t>(detail::GetU16(s_ + header::kCylinders)) * static_cast<std::uint16_t>(spt * heads);
    // The offset of a table entry within the first sector, for the failure.
    const auto EntryAt = [this](const std::uint8_t* e) { return static_cast<std::uint64_t>(e - s_); };
    // 64 bits wide, so adding up to four 32-bit counts from the image cannot wrap past the limit
    // checks.
    std::uint64_t running = 0;
    // An empty table skips the loop and is judged by the boot mark alone.
    for (unsigned i = 0, used = GetUsedCount(); i < used; ++i) {
        const std::uint8_t* e = s_ + header::kPartitionTable + PartitionDescriptor_t::kSize * i;
        const PartitionDescriptor_t entry(const_cast<std::uint8_t*>(e));
        if (entry.GetFirstSector() != running) throw BadStream_t(__FILE__, __LINE__, "partition table: first sector", EntryAt(e));
        if (PartitionDescriptor_t::DecodeChs(e + PartitionDescriptor_t::kStartChs, spt, heads) !=
            static_cast<std::int64_t>(running))
            throw BadStream_t(__FILE__, __LINE__, "partition table: start CHS", EntryAt(e) + PartitionDescriptor_t::kStartChs);
        running += entry.GetSectorCount();
        if (PartitionDescriptor_t::DecodeChs(e + PartitionDescriptor_t::kEndChs, spt, heads) !=
            static_cast<std::int64_t>(running) - 1)
            throw BadStream_t(__FILE__, __LINE__, "partition table: end CHS", EntryAt(e) + PartitionDescriptor_t::kEndChs);
        if (e[PartitionDescriptor_t::kBootIndicator] != 0)
            throw BadStream_t(__FILE__, __LINE__, "partition table: boot indicator", EntryAt(e) + PartitionDescriptor_t::kBootIndicator);
        if (e[PartitionDescriptor_t::kType] != 0)
            throw BadStream_t(__FILE__, __LINE__, "partition table: type", EntryAt(e) + PartitionDescriptor_t::kType);
        // The partitions must fit the image's geometry and a 32-bit medium.
        if (running > geometrySectors || running > kMaxImageSectors)
            throw BadStream_t(__FILE__, __LINE__, "partition table: beyond the geometry", EntryAt(e));
    }
    if (s_[header::kBootMark] != 0x55 || s_[header::kBootMark + 1] != 0xAA)
        throw BadStream_t(__FILE__, __LINE__, "first sector: boot mark", header::kBootMark);
}

// After an entry with first sector 0 and count 2000, the new one starts at 2000. This keeps the
// back-to-back chain that Validate demands.
void PartitionRecord_t::AddEntry(std::uint32_t count, const Geometry_t& geometry)
{
    const unsigned i = GetUsedCount();
    glo::Assert(i < kMaxPartitions, __FILE__, __LINE__);
    std::uint32_t first = 0;
    if (i > 0) {
        const PartitionDescriptor_t before = Entry(i - 1);
        first = before.GetFirstSector() + before.GetSectorCount();
    }
    Entry(i).Fill(first, count, geometry);
}

} // namespace dsk
