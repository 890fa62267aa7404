#ifndef SUP_PLANERASTER_H
#define SUP_PLANERASTER_H
// A GeoTIFF elevation raster of a tilted plane written with GDAL, so that elevations read back
// along any straight line are known exactly: 140 x 100 cells of 0.001 degree from 5.98 E,
// 49.58 N (WGS 84), each cell the plane's value at its centre. The program links GDAL.
#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace support {

// Metres: 300 at 49.50 N 6.00 E, rising 2000 a degree eastward and 1000 a degree northward.
inline double PlaneElevation(double lat, double lon) { return 300 + 2000 * (lon - 6.0) + 1000 * (lat - 49.5); }

inline void WritePlaneRaster(const std::string& path)
{
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    const int w = 140, h = 100;
    GDALDatasetH ds = driver != nullptr ? GDALCreate(driver, path.c_str(), w, h, 1, GDT_Float32, nullptr) : nullptr;
    if (ds == nullptr) throw std::runtime_error("GDAL cannot write " + path);
    double gt[6] = {5.98, 0.001, 0, 49.58, 0, -0.001};
    GDALSetGeoTransform(ds, gt);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 4326);
    char* wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    GDALSetProjection(ds, wkt);
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);
    std::vector<float> band(static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            band[static_cast<std::size_t>(r) * w + c] =
                static_cast<float>(PlaneElevation(gt[3] + (r + 0.5) * gt[5], gt[0] + (c + 0.5) * gt[1]));
    const CPLErr written = GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, w, h, band.data(), w, h, GDT_Float32, 0, 0);
    GDALClose(ds);
    if (written != CE_None) throw std::runtime_error("GDAL cannot write " + path);
}

} // namespace support

#endif
