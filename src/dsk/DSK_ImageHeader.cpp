/*
 * Recognises, checks and builds the header in an image's first sector. RecogniseMask works on the
 * bytes as stored, while Validate expects them already unmasked and Create writes them plain. The
 * functions keep no state; the caller owns the sector buffer, which must hold 512 bytes for
 * Create.
 */
#include "dsk/DSK_ImageHeader.h"

#include "dsk/DSK_Bytes.h"
#include "dsk/DSK_Exceptions.h"

#include <cstring>
#include <ctime>

namespace dsk {

namespace {

bool IsSignature(const std::uint8_t* p)
{
    return std::memcmp(p, "DSKIMG", 6) == 0 || std::memcmp(p, "DSDIMG", 6) == 0;
}

} // namespace

CreationTime_t CreationTime_t::Now()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CreationTime_t t;
    // The C library counts years from 1900 and months from 0, hence the two offsets.
    t.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    t.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    t.day = static_cast<std::uint8_t>(local.tm_mday);
    t.hour = static_cast<std::uint8_t>(local.tm_hour);
    t.minute = static_cast<std::uint8_t>(local.tm_min);
    t.second = static_cast<std::uint8_t>(local.tm_sec);
    return t;
}

std::uint8_t ImageHeader_t::RecogniseMask(const std::uint8_t* sector)
{
    const std::uint8_t* stored = sector + header::kSignature;
    if (IsSignature(stored)) return 0;
    // Both signatures begin with "D" (0x44).
    const std::uint8_t mask = static_cast<std::uint8_t>(stored[0] ^ 0x44);
    std::uint8_t unmasked[header::kSignatureLength];
    for (std::size_t i = 0; i < header::kSignatureLength; ++i) unmasked[i] = stored[i] ^ mask;
    return IsSignature(unmasked) ? mask : 0;
}

void ImageHeader_t::Validate(const std::uint8_t* s)
{
    using namespace detail;
    if (!IsSignature(s + header::kSignature)) throw BadStream_t(__FILE__, __LINE__, "image header: signature", header::kSignature);
    // Two constants share a name here: header::kSectorSize is the offset 22 of the field, plain
    // kSectorSize the value 512 it must hold.
    if (GetU16(s + header::kSectorSize) != kSectorSize) throw BadStream_t(__FILE__, __LINE__, "image header: sector size", header::kSectorSize);
    if (s[header::kSectorsPerTrack] == 0) throw BadStream_t(__FILE__, __LINE__, "image header: sectors per track", header::kSectorsPerTrack);
    if (GetU16(s + header::kHeads) == 0) throw BadStream_t(__FILE__, __LINE__, "image header: heads", header::kHeads);
    if (GetU16(s + header::kCylinders) == 0) throw BadStream_t(__FILE__, __LINE__, "image header: cylinders", header::kCylinders);
}

void ImageHeader_t::Create(std::uint8_t* s, const Geometry_t& g, const CreationTime_t& t)
{
    using namespace detail;
    // Clearing first leaves the boot record and partition table areas zero; only the fields set
    // below differ.
    std::memset(s, 0, kSectorSize);
    s[header::kMonth] = t.month;
    // One byte holds the years up to 2155; the full year is stored separately at kCreationYear.
    s[header::kYearSince1900] = static_cast<std::uint8_t>(t.year - 1900);
    s[header::kImageFlag] = 1;
    std::memcpy(s + header::kSignature, "DSKIMG", header::kSignatureLength);
    PutU16(s + header::kSectorSize, kSectorSize);
    // Written as 16 bits with a zero high byte, as the count is 8-bit; Validate looks at the low
    // byte only.
    PutU16(s + header::kSectorsPerTrack, g.sectors);
    PutU16(s + header::kHeads, g.heads);
    PutU16(s + header::kCylinders, g.cylinders);
    // A blank has the code 32 - 32 = 0, so the whole field becomes zero bytes.
    PackSixBitText("            ", s + header::kBuilderField, header::kBuilderFieldLength);
    PutU16(s + header::kCreationYear, t.year);
    s[header::kCreationMonth] = t.month;
    s[header::kCreationMonth + 1] = t.day;
    s[header::kCreationMonth + 2] = t.hour;
    s[header::kCreationMonth + 3] = t.minute;
    s[header::kCreationMonth + 4] = t.second;
    s[header::kBootMark] = 0x55;
    s[header::kBootMark + 1] = 0xAA;
}

} // namespace dsk
