#ifndef DSK_IMAGEHEADER_H
#define DSK_IMAGEHEADER_H
// DSK_ImageHeader.h - the image header in the first sector of a map image: signature, sector
// size and geometry; and how an image's XOR mask is recognised.
//
// First sector, after unmasking (little-endian):
//   0-9 zero   10 month   11 year - 1900   14 image flag (1)   15 checksum byte
//   16-21 "DSKIMG" or "DSDIMG"   22 sector size (512)   24 sectors per track (8-bit)
//   26 heads   28 cylinders   48-56 builder field (six-bit text)   57 year   59-63 month .. second
//   64-130 boot record of the first partition   446-509 partition table   510-511 0x55 0xAA

#include "dsk/DSK_Geometry.h"

#include <cstddef>
#include <cstdint>

namespace dsk {

constexpr std::uint32_t kSectorSize = 512;

namespace header {
enum : std::size_t {
    kMonth = 10,
    kYearSince1900 = 11,
    kImageFlag = 14,
    kChecksum = 15,
    kSignature = 16,
    kSignatureLength = 6,
    kSectorSize = 22,
    kSectorsPerTrack = 24,
    kHeads = 26,
    kCylinders = 28,
    kBuilderField = 48,
    kBuilderFieldLength = 9,
    kCreationYear = 57,
    kCreationMonth = 59,
    kBootRecord = 64,
    kPartitionTable = 446,
    kBootMark = 510,
};
} // namespace header

struct CreationTime_t {
    std::uint16_t year = 2000;
    std::uint8_t month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // The local date and time.
    static CreationTime_t Now();
};

class ImageHeader_t {
public:
    // The mask byte of an image from the first 512 bytes as stored: 0 for a plain image, and
    // also when neither signature appears (the validation then fails on the signature).
    static std::uint8_t RecogniseMask(const std::uint8_t* sector);
    // Throws dsk::BadStream_t unless the unmasked sector has a signature, 512-byte sectors and a
    // geometry without a zero part.
    static void Validate(const std::uint8_t* sector);
    // A new first sector without partitions: header, zeros, 0x55 0xAA.
    static void Create(std::uint8_t* sector, const Geometry_t& geometry, const CreationTime_t& time);
};

} // namespace dsk

#endif
