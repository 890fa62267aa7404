#ifndef TESTS_APP_ROUTE_APP_ROUTETESTPRODUCT_H
#define TESTS_APP_ROUTE_APP_ROUTETESTPRODUCT_H
// APP_RouteTestProduct.h - the Liechtenstein product the route tests run on, made by velmor-mapgen
// from the shared extract (Map data © OpenStreetMap contributors, ODbL) and installed for the
// process (its registry becomes the one the product catalogue reads).

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef VELMOR_MAPGEN_PROGRAM
namespace routetest {

// The product folder below scratch, made with velmor-mapgen's options (shell-quoted words); empty
// when there is no extract or the program failed.
inline std::string MakeLiechtensteinProduct(const std::string& scratch, const std::string& options)
{
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) return {};
    const std::string product = scratch + "/liechtenstein";
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' " + options + " '" + pbf + "' '" + product +
                                "' >'" + scratch + "/mapgen.txt' 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    ::setenv("VELMOR_REGISTRY_DIR", (product + "/registry").c_str(), 1);
    return product;
}

} // namespace routetest
#endif

#endif
