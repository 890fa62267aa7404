#ifndef BENCH_NAV_NAV_BENCHCOMMON_H
#define BENCH_NAV_NAV_BENCHCOMMON_H
// NAV_BenchCommon.h - what the guidance benchmarks share: the Liechtenstein product made at run
// time with velmor-mapgen's library (a grid of 2 x 2 maps, registered for this process), its
// maps and base map, and the figures printed.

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

// Null when the shared extract is missing.
inline std::unique_ptr<Product_t> MakeLiechtenstein(const std::string& folder)
{
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) return nullptr;
    auto p = std::make_unique<Product_t>();
    p->extract = mapgen::ReadOsm(pbf);
    mapgen::Options_t options;
    options.folder = folder + "/liechtenstein";
    options.columns = options.rows = 2;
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

inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size())))];
}

inline const char* Verdict(bool ok) { return ok ? "met" : "NOT met"; }

} // namespace navbench

#endif
