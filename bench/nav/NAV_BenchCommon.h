#ifndef BENCH_NAV_NAV_BENCHCOMMON_H
#define BENCH_NAV_NAV_BENCHCOMMON_H
// NAV_BenchCommon.h - what the guidance benchmarks share: the Liechtenstein product or the
// generated country made at run time with velmor-mapgen's library (registered for this
// process), its maps and base map, and the figures printed.

#include "MapgenCountry.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_RouteMaps.h"
#include "mpl/MPL_Utilities.h"
#include "tdb/TDB_ProductDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace navbench {

struct Product_t {
    mapgen::Extract_t extract;
    std::uint32_t code = 0;
    std::size_t mapCount = 0;
    mpl::RouteMaps_t maps;
    std::unique_ptr<mpl::ImageLocation_t> image;
    mpl::Map_t base;
};

// The product of an extract made in folder and registered for this process (one product a
// process: the product directory is read once).
inline std::unique_ptr<Product_t> OpenMadeProduct(mapgen::Extract_t extract, mapgen::Options_t options)
{
    auto p = std::make_unique<Product_t>();
    p->extract = std::move(extract);
    const mapgen::Summary_t made = mapgen::MakeProduct(p->extract, options);
    ::setenv("VELMOR_REGISTRY_DIR", made.registry.c_str(), 1);
    p->code = options.productCode;
    p->mapCount = made.maps.size();
    for (const mapgen::MapSummary_t& m : made.maps)
        p->maps.Add(mpl::OpenProductMaps(p->code, std::stoul(std::filesystem::path(m.image).stem().string()), ""));
    const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(p->code);
    p->image = std::make_unique<mpl::ImageLocation_t>(product.GetBaseMapImage(), true, "", nullptr);
    p->base.Open(p->code, *p->image, p->image->MapNames().front());
    return p;
}

// Null when the shared extract is missing.
inline std::unique_ptr<Product_t> MakeLiechtenstein(const std::string& folder)
{
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) return nullptr;
    mapgen::Options_t options;
    options.folder = folder + "/liechtenstein";
    options.columns = options.rows = 2;
    return OpenMadeProduct(mapgen::ReadOsm(pbf), options);
}

// velmor-mapgen's generated country of 32 x 32 towns of 32 x 32 streets (about a million
// junctions) in 4 x 4 maps, as the route calculation's benchmark takes it.
inline std::unique_ptr<Product_t> MakeCountry(const std::string& folder)
{
    support::CountryOptions_t country;
    mapgen::ParseCountry("32x32x32", country);
    mapgen::Options_t options;
    options.folder = folder + "/country";
    options.productName = "Generated Country";
    options.columns = options.rows = 4;
    return OpenMadeProduct(mapgen::CountryExtract(country), options);
}

inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size())))];
}

inline const char* Verdict(bool ok) { return ok ? "met" : "NOT met"; }

} // namespace navbench

#endif
