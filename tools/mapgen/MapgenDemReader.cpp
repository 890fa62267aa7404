// velmor-mapgen-dem: reads band 1 of an elevation raster with GDAL and writes its samples as the
// elevation file velmor-mapgen reads (MapgenDemFile.h). velmor-mapgen starts it for --dem, so
// that GDAL and the libraries it brings are loaded only when a raster is read.
//
//   velmor-mapgen-dem RASTER OUTPUT
//
// On failure it prints the reason on standard output (velmor-mapgen reports it) and ends with
// status 1.

#include "common/TOOL_Options.h"
#include "MapgenDemFile.h"

#include <gdal.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

struct MgDrDataset_t {
    GDALDatasetH handle = nullptr;
    ~MgDrDataset_t()
    {
        if (handle) GDALClose(handle);
    }
};

std::runtime_error MgDrError(const std::string& path, const std::string& why)
{
    return std::runtime_error("elevation raster " + path + ": " + why);
}

// Throws std::runtime_error naming the file and the reason when it cannot be read, is rotated,
// not in geographic coordinates, or larger than the samples a raster may have.
mapgen::DemRaster_t MgDrRead(const std::string& path)
{
    GDALAllRegister();
    MgDrDataset_t ds;
    ds.handle = GDALOpen(path.c_str(), GA_ReadOnly);
    if (!ds.handle) throw MgDrError(path, "cannot be opened as a raster");
    if (GDALGetRasterCount(ds.handle) < 1) throw MgDrError(path, "has no band");
    double gt[6] = {};
    if (GDALGetGeoTransform(ds.handle, gt) != CE_None) throw MgDrError(path, "has no geographic transform");
    if (gt[2] != 0 || gt[4] != 0) throw MgDrError(path, "is rotated");
    if (!(gt[1] > 0) || !(gt[5] < 0)) throw MgDrError(path, "is not north-up");
    const char* wkt = GDALGetProjectionRef(ds.handle);
    if (wkt && *wkt) {
        OGRSpatialReferenceH srs = OSRNewSpatialReference(wkt);
        const bool geographic = srs && OSRIsGeographic(srs);
        if (srs) OSRDestroySpatialReference(srs);
        if (!geographic) throw MgDrError(path, "is not in geographic coordinates (longitude and latitude)");
    }
    mapgen::DemRaster_t r;
    const int w = GDALGetRasterXSize(ds.handle), h = GDALGetRasterYSize(ds.handle);
    if (w < 1 || h < 1 || std::uint64_t(w) * std::uint64_t(h) > mapgen::kDemMaxSamples)
        throw MgDrError(path, "has no samples or too many");
    r.cols = static_cast<std::uint32_t>(w);
    r.rows = static_cast<std::uint32_t>(h);
    r.west = gt[0];
    r.north = gt[3];
    r.lonStep = gt[1];
    r.latStep = -gt[5];
    const std::string unfit = mapgen::DemRasterUnfit(r.cols, r.rows, r.west, r.north, r.lonStep, r.latStep);
    if (!unfit.empty()) throw MgDrError(path, unfit);
    GDALRasterBandH band = GDALGetRasterBand(ds.handle, 1);
    r.heights.resize(std::size_t{r.cols} * r.rows);
    if (GDALRasterIO(band, GF_Read, 0, 0, w, h, r.heights.data(), w, h, GDT_Float32, 0, 0) != CE_None)
        throw MgDrError(path, "cannot be read");
    int hasNoData = 0;
    const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
    for (float& v : r.heights)
        if ((hasNoData && v == static_cast<float>(noData)) || !std::isfinite(v) || v < -12000 || v > 12000)
            v = std::numeric_limits<float>::quiet_NaN();
    return r;
}

int MgDrUsage()
{
    std::cerr << "usage: velmor-mapgen-dem RASTER OUTPUT\n"
                 "  Reads band 1 of an elevation raster in longitude and latitude (GeoTIFF and\n"
                 "  the other formats GDAL reads) and writes its samples to OUTPUT for\n"
                 "  velmor-mapgen, which starts it for --dem RASTER.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto answered = tools::AnswerHelpOrVersion(argc, argv, "velmor-mapgen-dem", MgDrUsage)) return *answered;
    if (argc != 3) return MgDrUsage();
    try {
        mapgen::WriteDemElevations(MgDrRead(argv[1]), argv[2]);
        return 0;
    } catch (const std::exception& e) {
        std::cout << e.what() << "\n";
        return 1;
    }
}
