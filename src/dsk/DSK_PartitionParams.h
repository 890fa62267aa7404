#ifndef DSK_PARTITIONPARAMS_H
#define DSK_PARTITIONPARAMS_H
// DSK_PartitionParams.h - the blocks a partition needs for a list of files: their blocks, the
// root directory's blocks for their records, and the choice of a block size.

#include <cstdint>
#include <vector>

namespace dsk {

class PartitionParams_t {
public:
    std::uint16_t totalBlocks = 0;   // every block, the root directory's included
    std::uint16_t rootBlocks = 0;
    std::uint8_t exponent = 0;       // a block is 2^exponent sectors

    PartitionParams_t() = default;
    // At the exponent of a block size in bytes (0 below 1024); dsk::DiskFull_t when a count
    // does not fit 16 bits.
    PartitionParams_t(const std::vector<std::uint32_t>& fileSizes, std::uint32_t blockSize);

    static PartitionParams_t ForExponent(const std::vector<std::uint32_t>& fileSizes, std::uint8_t exponent);
    // The exponent whose partition needs the fewest sectors. dsk::DiskFull_t when no exponent
    // fits, when the best needs more than 2^23 sectors, or blocks larger than 64 KiB.
    static PartitionParams_t ChooseBest(const std::vector<std::uint32_t>& fileSizes);

    std::uint32_t GetSectors() const { return static_cast<std::uint32_t>(totalBlocks) << exponent; }
};

} // namespace dsk

#endif
