/*
 * Picks disk geometries and partition sizes by rounding down to what their fields can express, and
 * packs text into six-bit codes. GeometryFromSize walks upwards until the wanted sector count is
 * reached and uses StepDown to undo an overshoot.
 */
#include "dsk/DSK_Geometry.h"

#include "glo/GLO_Exception.h"

#include <vector>

namespace dsk {

void Geometry_t::StepDown()
{
    if (cylinders > 1) {
        --cylinders;
    } else if (sectors > 1) {
        sectors = static_cast<std::uint8_t>(sectors / 2);
        cylinders = 1024;
    } else if (heads > 1) {
        heads = static_cast<std::uint16_t>(heads / 2);
        cylinders = 1024;
    } else {
        throw glo::OutOfRange_t(__FILE__, __LINE__);
    }
}

Geometry_t GeometryFromSize(std::uint32_t bytes)
{
    // Example: 524800 bytes are 1025 sectors. 1024 x 1 x 1 is too small, so sectors become 2 and
    // cylinders 513, which makes 1026; the step down gives 512 x 2 = 1024.
    const std::uint32_t wanted = bytes / 512;
    if (wanted == 0) throw glo::OutOfRange_t(__FILE__, __LINE__);
    Geometry_t g;
    // Real products here: sectors x heads never exceeds 32 x 256.
    auto total = [&g] { return static_cast<std::uint64_t>(g.cylinders) * g.sectors * g.heads; };
    if (wanted > 1) {
        while (total() < wanted) {
            if (g.cylinders < 1024) {
                ++g.cylinders;
                continue;
            }
            if (g.sectors < 32) {
                g.sectors = static_cast<std::uint8_t>(g.sectors * 2);
            } else {
                if (g.heads >= 256) throw glo::OutOfRange_t(__FILE__, __LINE__);
                g.heads = static_cast<std::uint16_t>(g.heads * 2);
            }
            // After doubling, 512 cylinders equal the 1024 just tried, so 513 is the first larger
            // total.
            g.cylinders = 513;
        }
        if (total() > wanted) g.StepDown();
    }
    return g;
}

PartitionSize_t PartitionSize_t::FromSectors(std::uint32_t sectors)
{
    PartitionSize_t size;
    std::uint8_t e = 0;
    if (sectors > 0xFFFF) {
        // Halves until the count fits 16 bits: 200001 sectors give exponent 2 and count 50000,
        // that is 200000 sectors, the odd one being lost.
        e = 1;
        while ((sectors >> e) > 0xFFFF) ++e;
    }
    size.exponent = e;
    size.count = static_cast<std::uint16_t>(sectors >> e);
    return size;
}

void PackSixBitText(const std::string& text, std::uint8_t* out, std::size_t count)
{
    std::vector<bool> bits;
    for (char c : text) {
        unsigned v = static_cast<unsigned>(static_cast<unsigned char>(c) - 32u) & 0x3F;
        for (int b = 5; b >= 0; --b) bits.push_back(((v >> b) & 1) != 0);
    }
    // Bits past the end of the text count as 0. "AB" has the codes 33 and 34, so with count 2
    // out[1] is 0x86 and out[0] is 0x20.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t byte = 0;
        for (int b = 0; b < 8; ++b) {
            std::size_t k = i * 8 + static_cast<std::size_t>(b);
            byte = static_cast<std::uint8_t>((byte << 1) | (k < bits.size() && bits[k] ? 1 : 0));
        }
        out[count - 1 - i] = byte;
    }
}

} // namespace dsk
