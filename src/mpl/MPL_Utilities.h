#ifndef MPL_UTILITIES_H
#define MPL_UTILITIES_H
// MPL_Utilities.h - locating maps and map images: the image file of a product (its own folder,
// then the catalogue's update folder), a map by family and map id through the family's map
// index, the map of an image that covers a position, and the detailed map a base map's coverage
// areas name. Every "not found" is a MapException_t saying what was searched; each operation
// appends its own context lines to the library's exceptions passing through.

#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Map.h"

#include <cstdint>
#include <string>
#include <utility>

namespace tdb {
class ProductDir_t;
class Registry_t;
}

namespace mpl {

// The catalogue the lookups read: the process-wide one unless a caller (a test) gives its own.
struct ProductSources_t {
    const tdb::ProductDir_t* products = nullptr;
    tdb::Registry_t* registry = nullptr;
    static ProductSources_t Standard();
};

// The longest image name taken as a file name: 8 digits, with room for longer plain names.
constexpr std::size_t kMaxImageNameLength = 16;

// "00000123" for 123.
std::string ImageFileName(std::uint32_t imageNumber);

// The image file of a product, opened read-only over prompting media (the prompt is string 6663
// with the product's name, then the suffix). The image name must be a plain name (letters,
// digits, underscores); anything else is not looked for.
ImageLocation_t FindMapImage(std::uint32_t productKey, const std::string& imageName, const std::string& promptSuffix,
                             const ProductSources_t& sources = ProductSources_t::Standard());
// (product key, image number) of a map of a family, from the family's map index.
std::pair<std::uint32_t, std::uint32_t> FindMapInFamily(std::uint16_t familyId, std::uint32_t mapId,
                                                        const ProductSources_t& sources = ProductSources_t::Standard());
// The map of that id among the maps of the image; image number 0 fails an assertion.
Map_t FindMapInImages(std::uint32_t mapId, const std::pair<std::uint32_t, std::uint32_t>& productAndImage,
                      const ProductSources_t& sources = ProductSources_t::Standard());
Map_t LocateMap(std::uint16_t familyId, std::uint32_t mapId,
                const ProductSources_t& sources = ProductSources_t::Standard());
// The map of the image that covers the position at the resolution, opened with its sort table.
Map_t OpenMapAt(std::uint32_t productKey, const std::string& imageName, const MDB_position_type& position,
                const std::string& promptSuffix, std::uint8_t resolution,
                const ProductSources_t& sources = ProductSources_t::Standard());
// The first map of the image.
Map_t OpenProductMaps(std::uint32_t productKey, std::uint32_t imageNumber, const std::string& promptSuffix,
                      const ProductSources_t& sources = ProductSources_t::Standard());
// The detailed map whose bounds hold the position, of those the base map's coverage areas name
// (an area's label is the image name); a candidate that cannot be opened is skipped.
Map_t MapBoundingPolys(Map_t& baseMap, const MDB_position_type& position, const std::string& promptSuffix,
                       std::uint8_t resolution, const ProductSources_t& sources = ProductSources_t::Standard());

} // namespace mpl

#endif
