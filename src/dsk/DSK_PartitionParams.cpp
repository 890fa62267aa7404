/*
 * Counts the blocks that a list of files and its root directory take at one block size, and
 * searches the block sizes for the one needing the fewest sectors. ForExponent does the counting;
 * the constructor and ChooseBest both go through it. Sums are kept in 64 bits and narrowed by
 * Fit16, so a count above 65535 becomes DiskFull_t instead of wrapping.
 */
#include "dsk/DSK_PartitionParams.h"

#include "dsk/DSK_BootRecord.h"
#include "dsk/DSK_DirectoryRecord.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_PartitionRecord.h"

namespace dsk {

namespace {

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

std::uint16_t Fit16(std::uint64_t value)
{
    if (value > 0xFFFF) throw DiskFull_t(__FILE__, __LINE__);
    return static_cast<std::uint16_t>(value);
}

} // namespace

PartitionParams_t::PartitionParams_t(const std::vector<std::uint32_t>& fileSizes, std::uint32_t blockSize)
{
    std::uint8_t e = 0;
    // Counts the halvings down to one sector: 4096 bytes are 8 sectors and give 3. A size that is
    // no power of two rounds down.
    for (std::uint32_t s = blockSize / 512; s > 1; s /= 2) ++e;
    *this = ForExponent(fileSizes, e);
}

PartitionParams_t PartitionParams_t::ForExponent(const std::vector<std::uint32_t>& fileSizes, std::uint8_t exponent)
{
    glo::Assert(exponent < 32, __FILE__, __LINE__);
    const std::uint64_t perBlock = std::uint64_t{1} << exponent;
    std::uint64_t fileBlocks = 0;
    std::uint64_t records = 0;
    for (std::uint32_t size : fileSizes) {
        const std::uint64_t blocks = size == 0 ? 0 : Fit16(CeilDiv(CeilDiv(size, 512), perBlock));
        fileBlocks += blocks;
        records += RecordsForBlocks(blocks);
    }
    // The root directory: two header sectors, every file's records and its own.
    std::uint64_t own = 0, root = 0;
    // The root's size depends on the records describing it, so both are recomputed until they
    // agree. With one-sector blocks and 238 file records, root goes 240, 241, 242 and settles
    // there.
    for (;;) {
        const std::uint64_t d = CeilDiv(own + records + 2, perBlock);
        own = CeilDiv(d, kBlocksPerRecord);
        if (d == root) break;
        root = d;
    }
    PartitionParams_t p;
    p.exponent = exponent;
    p.rootBlocks = Fit16(root);
    p.totalBlocks = Fit16(fileBlocks + root);
    return p;
}

PartitionParams_t PartitionParams_t::ChooseBest(const std::vector<std::uint32_t>& fileSizes)
{
    std::uint64_t sectors = 0;
    for (std::uint32_t size : fileSizes) sectors += CeilDiv(size, 512);
    std::uint8_t e0 = 0;
    // A lower bound only: 100000 sectors need at least exponent 1, but rounding up per file can
    // still make ForExponent throw there.
    if (sectors > 0xFFFF) {
        e0 = 1;
        while (CeilDiv(sectors, std::uint64_t{1} << e0) > 0xFFFF) ++e0;
    }
    std::uint8_t emax = 0;
    for (std::uint64_t q = kMaxImageSectors / (fileSizes.size() + 1); q > 1; q /= 2) ++emax;

    // A DiskFull_t from here leaves the method: smaller blocks never lower a count, so no lower
    // exponent could fit either.
    PartitionParams_t best = ForExponent(fileSizes, emax);
    for (std::uint8_t e = e0; e < emax; ++e) {
        try {
            const PartitionParams_t candidate = ForExponent(fileSizes, e);
            if (static_cast<std::uint64_t>(candidate.totalBlocks) << e <
                static_cast<std::uint64_t>(best.totalBlocks) << best.exponent)
                best = candidate;
        } catch (const DiskFull_t&) {
        }
    }
    if ((static_cast<std::uint64_t>(best.totalBlocks) << best.exponent) > kMaxImageSectors)
        throw DiskFull_t(__FILE__, __LINE__);
    if (best.exponent > kMaxBlockExponent) throw DiskFull_t(__FILE__, __LINE__);
    return best;
}

} // namespace dsk
