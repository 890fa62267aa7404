/*
 * Builds a complete map image in memory by running the real disk and file writer over a
 * MemoryMedia_t, then adjusts the finished bytes. The partition is sized from the file sizes
 * first, and the geometry from the partition. Signature and mask are applied last, to bytes the
 * writer no longer touches.
 */
#include "support/SUP_ImageBuilder.h"

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_PartitionParams.h"
#include "support/SUP_ImageMedia.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>

namespace support {

dsk::Geometry_t GeometryFor(const dsk::PartitionParams_t& params)
{
    // Worked out in 64 bits and capped at the largest 32-bit size. For 2048 sectors, 1048576 bytes
    // get 32768 + 65536 of slack.
    const std::uint64_t bytes = static_cast<std::uint64_t>(params.GetSectors()) * 512;
    return dsk::GeometryFromSize(static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes + bytes / 32 + 65536, 0xFFFFFFFFu)));
}

std::string BuildImage(const std::vector<ImageFile_t>& files, const ImageOptions_t& options)
{
    std::vector<std::uint32_t> sizes;
    for (const ImageFile_t& f : files) sizes.push_back(static_cast<std::uint32_t>(f.bytes.size()));
    // Empty entries make the size calculation reserve directory records without file data.
    sizes.insert(sizes.end(), options.spareRecords, 0);
    dsk::PartitionParams_t params = options.blockExponent < 0
                                        ? dsk::PartitionParams_t::ChooseBest(sizes)
                                        : dsk::PartitionParams_t::ForExponent(sizes, static_cast<std::uint8_t>(options.blockExponent));
    dsk::PartitionSize_t size;
    size.count = static_cast<std::uint16_t>(params.totalBlocks + options.spareBlocks);
    size.exponent = params.exponent;

    MemoryMedia_t media;
    {
        // A fixed time keeps the image the same from run to run.
        dsk::CreationTime_t when;
        when.year = 2024;
        when.month = 5;
        when.day = 17;
        when.hour = 12;
        dsk::PartitionParams_t wanted = params;
        wanted.totalBlocks = size.count;
        dsk::Disk_t disk(media, 32, GeometryFor(wanted), when);
        dsk::Partition_t& partition = disk.CreatePartition(options.description, size);
        partition.Format(params.rootBlocks);
        for (const ImageFile_t& f : files) {
            dsk::File_t file(f.name, partition.GetRootDirectory(), dsk::File_t::kWrite);
            file.Write(reinterpret_cast<const std::uint8_t*>(f.bytes.data()), static_cast<std::uint32_t>(f.bytes.size()));
            file.Close();
        }
        // The disk must be closed before its bytes are taken from media.
        disk.Close();
    }
    std::vector<std::uint8_t>& bytes = media.Data();
    // The signature goes in before the mask, so that it is masked like the other bytes.
    if (options.dsdSignature) std::memcpy(bytes.data() + 16, "DSDIMG", 6);
    if (options.mask != 0)
        for (std::uint8_t& b : bytes) b ^= options.mask;
    return media.Bytes();
}

void WriteImage(const std::string& path, const std::vector<ImageFile_t>& files, const ImageOptions_t& options)
{
    WriteFile(path, BuildImage(files, options));
}

std::string PatternBytes(std::size_t n, unsigned seed)
{
    std::string bytes(n, '\0');
    // Unsigned overflow wraps, so the sequence is the same on each platform.
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

} // namespace support
