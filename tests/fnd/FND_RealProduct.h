#ifndef TESTS_FND_REALPRODUCT_H
#define TESTS_FND_REALPRODUCT_H
// The product velmor-mapgen makes of the Liechtenstein extract of the shared data (Map data ©
// OpenStreetMap contributors, ODbL), installed in a scratch registry that the process-wide
// product catalogue reads. Made once per test program.

#include "fnd/FND_NearestSearch.h"
#include "fnd/FND_Registry.h"
#include "mpl/MPL_MapDirectory.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// The code of the installed product (the last of the catalogue); 0 without one.
inline std::uint32_t LiechtensteinProductCode()
{
    std::uint32_t productCode = 0;
    for (const auto& [code, product] : tdb::ProductDir_t::Instance())
        if (code != 0) productCode = code;
    return productCode;
}

// Every detailed map of the installed products; none without the product.
inline std::vector<std::shared_ptr<mpl::Map_t>> OpenLiechtensteinMaps()
{
    std::vector<std::shared_ptr<mpl::Map_t>> maps;
    if (!MakeLiechtensteinProduct()) return maps;
    for (const auto& [code, product] : tdb::ProductDir_t::Instance())
        if (code != 0)
            for (auto& map : fnd::OpenProductDetailMaps(code)) maps.push_back(map);
    return maps;
}

// A position of degrees; the centre of Vaduz.
inline geo::Position_t Degrees(double lat, double lon)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(lat);
    p.SetLongitudeDegrees(lon);
    return p;
}
inline geo::Position_t VaduzCentre() { return Degrees(47.1410, 9.5215); }

// A test over the product's map directory (skipped without the product), with find settings
// of a scratch store of its own. A derived SetUp runs this one first and stops when it skipped.
class ProductTest_t : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!MakeLiechtensteinProduct()) GTEST_SKIP() << "no Liechtenstein extract, or velmor-mapgen failed";
        productCode = LiechtensteinProductCode();
        directory = mpl::OpenMapDirectoryForProduct(productCode);
        ASSERT_NE(directory, nullptr);
    }
    bool Stopped() const { return IsSkipped() || HasFatalFailure(); }

    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t root{win::RegKey_t(store, "HKEY_CURRENT_USER"), "Settings", win::RegKey_t::KeyCreator_t()};
    fnd::Registry_t settings{root};
    std::uint32_t productCode = 0;
    mpl::MapDirectory_t* directory = nullptr;
};

} // namespace fndtest

#endif
