// The route elevation profile over a product that velmor-mapgen's library makes with a real
// elevation raster (Luxembourg, 30 arc seconds, from Debian's r-cran-terra; no elevation outside
// the country). The samples must come from the maps' DEM, never the flat "estimated" line, and
// agree with the raster as GDAL reads it, interpolated by hand between the cell centres.
#include "app/track/APP_VerticalProfileDialog.h"

#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "mpl/MPL_ImageLocation.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

const std::string kRaster = std::string(VELMOR_APP_TRACK_SOURCE_DIR) + "/../../../../shared/data/dem/terra-luxembourg-elev-30s.tif";

// The raster as GDAL gives it: band 1 and its geotransform; NaN where it has no value.
struct RealRaster_t {
    int cols = 0, rows = 0;
    double gt[6] = {};
    std::vector<double> z;

    bool Read(const std::string& path)
    {
        GDALAllRegister();
        GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
        if (ds == nullptr) return false;
        GDALGetGeoTransform(ds, gt);
        cols = GDALGetRasterXSize(ds);
        rows = GDALGetRasterYSize(ds);
        GDALRasterBandH band = GDALGetRasterBand(ds, 1);
        int hasNoData = 0;
        const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
        z.resize(static_cast<std::size_t>(cols) * rows);
        const CPLErr read = GDALRasterIO(band, GF_Read, 0, 0, cols, rows, z.data(), cols, rows, GDT_Float64, 0, 0);
        GDALClose(ds);
        for (double& v : z)
            if (hasNoData && v == noData) v = std::nan("");
        return read == CE_None;
    }
    // Bilinear between the four cell centres around the position.
    double At(double lat, double lon) const
    {
        const double x = (lon - gt[0]) / gt[1] - 0.5, y = (lat - gt[3]) / gt[5] - 0.5;
        const int c = static_cast<int>(std::floor(x)), r = static_cast<int>(std::floor(y));
        if (c < 0 || r < 0 || c + 1 >= cols || r + 1 >= rows) return std::nan("");
        const double fx = x - c, fy = y - r;
        auto v = [&](int rr, int cc) { return z[static_cast<std::size_t>(rr) * cols + cc]; };
        return (v(r, c) * (1 - fx) + v(r, c + 1) * fx) * (1 - fy) + (v(r + 1, c) * (1 - fx) + v(r + 1, c + 1) * fx) * fy;
    }
};

geo::Position_t Degrees(double lat, double lon)
{
    return geo::Position_t(static_cast<std::int32_t>(std::lround(lat * 2147483648.0 / 180)),
                           static_cast<std::int32_t>(std::lround(lon * 2147483648.0 / 180)));
}

// A ring of streets around Luxembourg City, 49.58-49.66 N, 6.04-6.16 E, and a road out to the
// south-west across the border, so that the map's DEM holds samples without elevation.
void WriteStreets(const std::string& path)
{
    std::ofstream out(path);
    out << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='test'>\n";
    const double lat[4] = {49.58, 49.58, 49.66, 49.66}, lon[4] = {6.04, 6.16, 6.16, 6.04};
    for (int i = 0; i < 4; ++i) out << "<node id='" << i + 1 << "' version='1' lat='" << lat[i] << "' lon='" << lon[i] << "'/>\n";
    // To 49.46 N 5.92 E (France) in steps of about 800 m.
    for (int i = 1; i <= 20; ++i)
        out << "<node id='" << 10 + i << "' version='1' lat='" << 49.58 - 0.006 * i << "' lon='" << 6.04 - 0.006 * i << "'/>\n";
    out << "<way id='100' version='1'><nd ref='1'/><nd ref='2'/><nd ref='3'/><nd ref='4'/><nd ref='1'/>"
        << "<tag k='highway' v='residential'/><tag k='name' v='Ring'/></way>\n<way id='101' version='1'><nd ref='1'/>";
    for (int i = 1; i <= 20; ++i) out << "<nd ref='" << 10 + i << "'/>";
    out << "<tag k='highway' v='primary'/><tag k='name' v='Route'/></way>\n</osm>\n";
}

TEST(RouteProfileRealDem, TheProfileReadsTheMapsElevations)
{
    if (!std::filesystem::exists(kRaster)) GTEST_SKIP() << "no " << kRaster << " (the shared data folder is absent)";
    RealRaster_t raster;
    ASSERT_TRUE(raster.Read(kRaster));
    support::TempDir_t scratch;
    const std::string osm = scratch.Path() + "/streets.osm";
    WriteStreets(osm);
    mapgen::Options_t options;
    options.folder = scratch.Path() + "/product";
    options.demRaster = kRaster;
    const mapgen::Summary_t made = mapgen::MakeProduct(mapgen::ReadOsm(osm), options);
    ::setenv("VELMOR_REGISTRY_DIR", made.registry.c_str(), 1);
    const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(options.productCode);
    mpl::ImageLocation_t image(product.GetBaseMapImage(), true, "", nullptr);
    mpl::Map_t base;
    base.Open(options.productCode, image, image.MapNames().front());
    ASSERT_TRUE(base.HasDem());
    ASSERT_TRUE(std::isnan(raster.At(49.46, 5.92))) << "the raster has an elevation beyond the border";

    const double lat0 = 49.59, lon0 = 6.05, lat1 = 49.65, lon1 = 6.15;
    const geo::Position_t p = Degrees(lat0, lon0), q = Degrees(lat1, lon1);
    app::VerticalProfiler_t profiler(base);
    std::vector<double> d;
    std::vector<app::ElevationSample_t> e;
    profiler.Profile({p, q}, 0, d, e);
    ASSERT_EQ(e.size(), 400u);
    double low = 1e9, high = -1e9, worst = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        const double t = static_cast<double>(i) / 399;
        const double expected = raster.At(lat0 + (lat1 - lat0) * t, lon0 + (lon1 - lon0) * t);
        ASSERT_FALSE(std::isnan(expected)) << i;
        EXPECT_FALSE(e[i].estimated) << i;
        low = std::min(low, e[i].elevation);
        high = std::max(high, e[i].elevation);
        worst = std::max(worst, std::abs(e[i].elevation - expected));
    }
    // The raster's own relief along the line, not a flat 0 m; within the map's resampling of the
    // raster onto its grid of whole semicircle steps.
    EXPECT_GT(low, 100);
    EXPECT_GT(high - low, 20);
    EXPECT_LT(worst, 8.0) << "largest difference from the raster, m";
    std::printf("profile %.1f-%.1f m, largest difference from GDAL's raster %.2f m\n", low, high, worst);
    // And the route dialog offers it.
    udb::Route_t route;
    udb::Path_t leg;
    leg.SetStraight(p, q);
    route.AppendWaypoint(udb::WaypointId_t("P"), udb::Path_t());
    route.AppendWaypoint(udb::WaypointId_t("Q"), leg);
    EXPECT_TRUE(app::RouteHasElevationData(base, route, udb::Database_t(udb::Name_t("WPT"), 6)));
}

} // namespace
