#ifndef TESTS_TRANSFERTOOL_APP_MORAVELTESTPRODUCT_H
#define TESTS_TRANSFERTOOL_APP_MORAVELTESTPRODUCT_H
// The Liechtenstein product velmor-mapgen makes from the shared extract (Map data ©
// OpenStreetMap contributors, ODbL), made once for the test program, in six maps; "" without the
// extract or the maker.

#include "../../app/route/APP_RouteTestProduct.h"
#include "APP_MapChoice.h"
#include "VDX_IndexBuilder.h"
#include "support/TestSupport.h"

#include <string>

namespace moraveltest {

inline const std::string& Product()
{
#ifdef VELMOR_MAPGEN_PROGRAM
    static support::TempDir_t scratch;
    static const std::string folder = routetest::MakeLiechtensteinProduct(scratch.Path(), "--grid 3x2");
#else
    static const std::string folder;
#endif
    return folder;
}

// The first count maps of a product as a choice to send, its map set named after them.
inline vdx::MapChoice_t FirstMaps(const app::ProductMaps_t& product, std::size_t count = 100)
{
    vdx::MapChoice_t choice;
    for (const app::MapEntry_t& m : product.maps) {
        if (choice.maps.size() == count) break;
        choice.maps.insert(udb::Map_t(product.code, m.id, m.name));
    }
    udb::MapSet_t set;
    set.UpdateName(choice.maps);
    choice.sets.push_back(set);
    return choice;
}

} // namespace moraveltest

#endif
