#ifndef TESTS_MAPGEN_MAPGEN_PRODUCTMAPS_H
#define TESTS_MAPGEN_MAPGEN_PRODUCTMAPS_H
// MAPGEN_ProductMaps.h - an OpenStreetMap extract made into a product in a scratch folder, and
// each of its maps opened by the engine from its image file.

#include "DemoImage.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"

#include "mapengine/reading/MDB_Map.h"
#include "support/TestSupport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace mapgentest {

// The extract of the file made into a product of columns x rows maps.
struct MadeProduct_t {
    mapgen::Extract_t extract;
    support::TempDir_t scratch;
    mapgen::Summary_t summary;
    MadeProduct_t(const std::string& osm, std::uint32_t columns, std::uint32_t rows) : extract(mapgen::ReadOsm(osm))
    {
        mapgen::Options_t options;
        options.folder = scratch / "product";
        options.columns = columns;
        options.rows = rows;
        summary = mapgen::MakeProduct(extract, options);
    }
};

// Map i of a made product, opened by the engine (opened is its status); closed at the end.
struct ProductMap_t {
    MDB_map_type map;
    int opened = -1;
    ProductMap_t(const mapgen::Summary_t& s, std::size_t i)
    {
        MDB_map_location location;
        location.image = std::make_shared<demo::ImageFiles_t>(s.maps[i].image);
        opened = MDB_open_map(&map, s.plans[i].name.c_str(), s.plans[i].name.c_str(), location);
    }
    ~ProductMap_t()
    {
        if (opened == MDB_OK) MDB_close_map(&map);
    }
    ProductMap_t(const ProductMap_t&) = delete;
    ProductMap_t& operator=(const ProductMap_t&) = delete;
};

} // namespace mapgentest

#endif
