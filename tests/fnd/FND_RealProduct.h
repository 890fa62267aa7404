#ifndef TESTS_FND_REALPRODUCT_H
#define TESTS_FND_REALPRODUCT_H
// The product velmor-mapgen makes of the Liechtenstein extract of the shared data (Map data ©
// OpenStreetMap contributors, ODbL), installed in a scratch registry that the process-wide
// product catalogue reads. Made once per test program.

#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Map.h"
#include "support/TestSupport.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Region.h"
#include "tdb/TDB_RegionDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fndtest {

inline std::string LiechtensteinExtract()
{
    return std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
}

// The product's folder (VELMOR_REGISTRY_DIR then points at its registry); empty when it could
// not be made.
inline const std::string& LiechtensteinProductFolder()
{
    static support::TempDir_t scratch;
    static const std::string folder = [] {
        if (!std::filesystem::exists(LiechtensteinExtract())) return std::string();
        const std::string made = scratch / "product";
        const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' '" + LiechtensteinExtract() + "' '" + made +
                                    "' >'" + (scratch / "out.txt") + "' 2>&1";
        if (std::system(command.c_str()) != 0) return std::string();
        ::setenv("VELMOR_REGISTRY_DIR", (made + "/registry").c_str(), 1);
        return made;
    }();
    return folder;
}

inline bool MakeLiechtensteinProduct() { return !LiechtensteinProductFolder().empty(); }

// Every detailed map of the installed products, opened as the map window opens them for a
// nearest search; none without the product.
inline std::vector<std::shared_ptr<mpl::Map_t>> OpenLiechtensteinMaps()
{
    std::vector<std::shared_ptr<mpl::Map_t>> maps;
    if (!MakeLiechtensteinProduct()) return maps;
    for (const auto& [code, product] : tdb::ProductDir_t::Instance()) {
        if (code == 0) continue;
        const tdb::Product_t& p = tdb::ProductDir_t::Instance().GetProduct(code);
        for (const auto& [id, region] : p.GetRegions()) {
            if (!region || !dynamic_cast<const tdb::LeafRegion_t*>(region)) continue;
            char digits[16];
            std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(id));
            const mpl::ImageLocation_t image(p.GetMapImageFolder() + "/" + digits + ".img", true, "", nullptr);
            if (image.MapNames().empty()) continue;
            auto map = std::make_shared<mpl::Map_t>();
            map->Open(code, image, image.MapNames().front());
            maps.push_back(map);
        }
    }
    return maps;
}

} // namespace fndtest

#endif
