#include "dsk/DSK_BootRecord.h"

#include "dsk/DSK_Bytes.h"
#include "dsk/DSK_Exceptions.h"

#include <cstring>

namespace dsk {

namespace {
const char kMakerName[] = "VELMOR";
}

BootRecord_t::BootRecord_t(const std::uint8_t* sector)
{
    std::memcpy(bytes_.data(), sector + kBootRecordOffset, kBootRecordSize);
}

BootRecord_t BootRecord_t::Create(std::uint16_t blockCount, const std::string& description,
                                  const Geometry_t& geometry, std::uint8_t blockExponent)
{
    BootRecord_t r;
    auto& b = r.bytes_;
    b[kHeaderSectors] = 2;
    std::memcpy(&b[kMaker], kMakerName, 6);
    std::string text = description.substr(0, kDescriptionLength);
    text.resize(kDescriptionLength, ' ');
    std::memcpy(&b[kDescriptionStart], text.data(), 20);
    std::memcpy(&b[kDescriptionEnd], text.data() + 20, 30);
    detail::PutU16(&b[kHeads], geometry.heads);
    detail::PutU16(&b[kSectorsPerTrack], geometry.sectors);
    b[kSectorExponent] = 9;
    b[kBlockExponent] = blockExponent;
    detail::PutU16(&b[kBlockCount], blockCount);
    return r;
}

void BootRecord_t::Validate() const
{
    const unsigned e1 = bytes_[kSectorExponent];
    const unsigned e2 = bytes_[kBlockExponent];
    // Offsets are those of the fields in the partition's first sector.
    if (e1 + e2 < 9)
        throw BadStream_t(__FILE__, __LINE__, "boot record: block smaller than a sector", kBootRecordOffset + kBlockExponent);
    if (std::memcmp(&bytes_[kMaker], kMakerName, 6) != 0)
        throw BadStream_t(__FILE__, __LINE__, "boot record: maker name", kBootRecordOffset + kMaker);
    if (e1 != 9) throw BadStream_t(__FILE__, __LINE__, "boot record: sector exponent", kBootRecordOffset + kSectorExponent);
    if (e2 > kMaxBlockExponent)
        throw BadStream_t(__FILE__, __LINE__, "boot record: block exponent", kBootRecordOffset + kBlockExponent);
    if (GetBlockCount() == 0) throw BadStream_t(__FILE__, __LINE__, "boot record: block count", kBootRecordOffset + kBlockCount);
}

std::string BootRecord_t::GetDescription() const
{
    std::string text(reinterpret_cast<const char*>(&bytes_[kDescriptionStart]), 20);
    text.append(reinterpret_cast<const char*>(&bytes_[kDescriptionEnd]), 30);
    return text;
}

std::uint16_t BootRecord_t::GetHeads() const { return detail::GetU16(&bytes_[kHeads]); }
std::uint16_t BootRecord_t::GetSectorsPerTrack() const { return detail::GetU16(&bytes_[kSectorsPerTrack]); }
std::uint16_t BootRecord_t::GetBlockCount() const { return detail::GetU16(&bytes_[kBlockCount]); }
void BootRecord_t::SetBlockCount(std::uint16_t count) { detail::PutU16(&bytes_[kBlockCount], count); }

void BootRecord_t::CopyTo(std::uint8_t* sector) const
{
    std::memcpy(sector + kBootRecordOffset, bytes_.data(), kBootRecordSize);
}

} // namespace dsk
