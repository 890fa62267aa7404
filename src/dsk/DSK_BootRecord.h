#ifndef DSK_BOOTRECORD_H
#define DSK_BOOTRECORD_H
// DSK_BootRecord.h - the 67-byte boot record at offset 64 of the sector that opens a partition.
//
// Offsets within the record (sector offset - 64):
//   0 H, header sectors before the directory records   1-6 "VELMOR"   9-28 description 0-19
//   29 heads   31 sectors per track (16-bit)   33 e1 (9)   34 e2, block exponent
//   35 block count W   37-66 description 20-49.  A block is 2^(e1 + e2) bytes.

#include "dsk/DSK_Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace dsk {

constexpr std::size_t kBootRecordOffset = 64;
constexpr std::size_t kBootRecordSize = 67;
constexpr std::size_t kDescriptionLength = 50;
// Blocks of at most 64 KiB: 65535 of them span the 4 GiB a 32-bit medium can hold.
constexpr std::uint8_t kMaxBlockExponent = 7;

class BootRecord_t {
public:
    enum : std::size_t {
        kHeaderSectors = 0,
        kMaker = 1,
        kDescriptionStart = 9,
        kHeads = 29,
        kSectorsPerTrack = 31,
        kSectorExponent = 33,
        kBlockExponent = 34,
        kBlockCount = 35,
        kDescriptionEnd = 37,
    };

    BootRecord_t() { bytes_.fill(0); }
    // The record of a sector (its bytes 64 to 130).
    explicit BootRecord_t(const std::uint8_t* sector);

    // H = 2, the maker, the description cut or padded to 50, the geometry copies, e1 = 9.
    static BootRecord_t Create(std::uint16_t blockCount, const std::string& description,
                               const Geometry_t& geometry, std::uint8_t blockExponent);

    // Throws dsk::BadStream_t unless the block size is at least 512, the maker is right,
    // e1 gives 512-byte sectors, blocks are at most 64 KiB and there is a block.
    void Validate() const;

    std::uint8_t GetHeaderSectors() const { return bytes_[kHeaderSectors]; }
    std::string GetDescription() const;
    std::uint16_t GetHeads() const;
    std::uint16_t GetSectorsPerTrack() const;
    std::uint8_t GetSectorExponent() const { return bytes_[kSectorExponent]; }
    std::uint8_t GetBlockExponent() const { return bytes_[kBlockExponent]; }
    std::uint16_t GetBlockCount() const;
    void SetBlockCount(std::uint16_t count);
    // e1 + e2; meaningful once validated.
    std::uint8_t GetBlockShift() const { return static_cast<std::uint8_t>(bytes_[kSectorExponent] + bytes_[kBlockExponent]); }
    std::uint32_t GetBlockSize() const { return 1u << GetBlockShift(); }

    // Writes the record into a sector at offset 64.
    void CopyTo(std::uint8_t* sector) const;
    const std::array<std::uint8_t, kBootRecordSize>& Bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, kBootRecordSize> bytes_;
};

} // namespace dsk

#endif
