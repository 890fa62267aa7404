#ifndef TESTS_SUPPORT_SUP_IMAGEBUILDER_H
#define TESTS_SUPPORT_SUP_IMAGEBUILDER_H
// SUP_ImageBuilder.h - map image fixtures made with the image writer: a partition holding the
// given files, sized to fit them, optionally masked or carrying the other signature.

#include "dsk/DSK_Geometry.h"
#include "dsk/DSK_PartitionParams.h"

#include <cstdint>
#include <string>
#include <vector>

namespace support {

struct ImageFile_t {
    std::string name;    // 8.3
    std::string bytes;
};

struct ImageOptions_t {
    std::uint8_t mask = 0;            // every byte of the image XORed with it
    bool dsdSignature = false;        // "DSDIMG" instead of "DSKIMG"
    int blockExponent = -1;           // -1: the best for the files
    std::uint32_t spareBlocks = 0;    // free blocks beyond what the files need
    std::uint32_t spareRecords = 0;   // room in the root directory for more files
    std::string description = "TEST IMAGE";
};

// A geometry with room for a partition of these params: a geometry for a size rounds down to
// whole tracks, so some slack goes with it.
dsk::Geometry_t GeometryFor(const dsk::PartitionParams_t& params);

// The bytes of an image holding the files in partition 0.
std::string BuildImage(const std::vector<ImageFile_t>& files, const ImageOptions_t& options = {});
// The same, written to a host file.
void WriteImage(const std::string& path, const std::vector<ImageFile_t>& files, const ImageOptions_t& options = {});

// A file of n bytes whose content depends on seed and position.
std::string PatternBytes(std::size_t n, unsigned seed);

} // namespace support

#endif
