#ifndef DSK_GEOMETRY_H
#define DSK_GEOMETRY_H
// DSK_Geometry.h - the disk geometry of a new image for a byte size, the size of a partition in
// blocks, and the six-bit text form of the header's builder field.

#include <cstdint>
#include <string>

namespace dsk {

struct Geometry_t {
    std::uint8_t sectors = 1;     // per track
    std::uint16_t heads = 1;
    std::uint16_t cylinders = 1;

    // cylinders x (sectors x heads), the product taken as a 16-bit value.
    std::uint32_t GetTotalSectors() const
    {
        return static_cast<std::uint32_t>(cylinders) * static_cast<std::uint16_t>(sectors * heads);
    }
    // One step back in the sequence GeometryFromSize walks; glo::OutOfRange_t below (1, 1, 1).
    void StepDown();

    bool operator==(const Geometry_t& o) const
    {
        return sectors == o.sectors && heads == o.heads && cylinders == o.cylinders;
    }
};

// The largest geometry of at most bytes / 512 sectors; glo::OutOfRange_t below 512 bytes.
Geometry_t GeometryFromSize(std::uint32_t bytes);
inline Geometry_t GeometryForSize(std::uint32_t bytes) { return GeometryFromSize(bytes); }

// The size of a partition: count blocks of 2^exponent sectors.
struct PartitionSize_t {
    std::uint16_t count = 0;
    std::uint8_t exponent = 0;

    std::uint32_t GetSectors() const { return static_cast<std::uint32_t>(count) << exponent; }
    // The largest size of at most these sectors.
    static PartitionSize_t FromSectors(std::uint32_t sectors);
};

// The text as characters of 6 bits (code - 32), most significant first, over bytes
// out[count - 1] down to out[0]; count = ceil(6 x length / 8).
void PackSixBitText(const std::string& text, std::uint8_t* out, std::size_t count);

} // namespace dsk

#endif
