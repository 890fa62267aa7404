#ifndef MPL_MAPINDEX_H
#define MPL_MAPINDEX_H
// MPL_MapIndex.h - the map index of a product family: for each map id, the product and the
// image file that hold it. Layout (little-endian): "Midx", 2 bytes not read, the record size
// (at least 12), the record count, then 12-byte records (map id, product key, image number) in
// ascending map-id order to the end of the file.

#include "glo/GLO_Optional.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mpl {

struct MapIndexRecord_t {
    std::uint32_t mapId = 0;
    std::uint32_t productKey = 0;
    std::uint32_t imageNumber = 0;
};

// A missing file throws win::FileNotFound_t with the path; a wrong signature or a record size
// below 12 fails an assertion. A partial record at the end is dropped.
std::vector<MapIndexRecord_t> ReadMapIndex(const std::string& path);
// The same over the bytes of an index file.
std::vector<MapIndexRecord_t> ParseMapIndex(const std::string& bytes);

glo::Optional_t<MapIndexRecord_t> FindInMapIndex(const std::vector<MapIndexRecord_t>& index, std::uint32_t mapId);

} // namespace mpl

#endif
