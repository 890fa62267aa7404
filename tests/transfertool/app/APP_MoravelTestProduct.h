#ifndef TESTS_TRANSFERTOOL_APP_MORAVELTESTPRODUCT_H
#define TESTS_TRANSFERTOOL_APP_MORAVELTESTPRODUCT_H
// The Liechtenstein product velmor-mapgen makes from the shared extract (Map data ©
// OpenStreetMap contributors, ODbL), made once for the test program, in six maps; "" without the
// extract or the maker.

#include "../../app/route/APP_RouteTestProduct.h"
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

} // namespace moraveltest

#endif
