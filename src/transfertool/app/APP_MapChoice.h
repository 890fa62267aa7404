#ifndef TRANSFERTOOL_APP_MAPCHOICE_H
#define TRANSFERTOOL_APP_MAPCHOICE_H
// APP_MapChoice.h - the maps of the installed products that Moravel offers to send, with their
// sizes, and the total of a choice.

#include <cstdint>
#include <string>
#include <vector>

namespace tdb {
class ProductDir_t;
}

namespace app {

struct MapEntry_t {
    std::uint32_t id = 0;
    std::string name;
    std::uint64_t bytes = 0;  // of the map's image file; the catalogue's size when it is missing
};

struct ProductMaps_t {
    std::string name;
    std::string mapFolder;
    std::vector<MapEntry_t> maps;  // by id
};

// Every installed product of the catalogue that has maps, with the single maps (leaf regions)
// below its regions.
std::vector<ProductMaps_t> ListProductMaps(const tdb::ProductDir_t& products);

// The file of a map in its product's folder ("00000123.img").
std::string MapFileName(std::uint32_t id);

} // namespace app

#endif
