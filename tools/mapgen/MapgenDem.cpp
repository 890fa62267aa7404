// MapgenDem.cpp - elevation rasters read with GDAL and resampled into DEM subfiles.

#include "MapgenDem.h"

#include "support/SUP_MapDem.h"

#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace mapgen {

namespace {

constexpr double kMgDemSemicirclesPerDegree = 2147483648.0 / 180.0;
constexpr std::uint64_t kMgDemMaxSamples = std::uint64_t{1} << 28;
constexpr std::uint32_t kMgDemTile = 64;

struct MgDemDataset_t {
    GDALDatasetH handle = nullptr;
    ~MgDemDataset_t()
    {
        if (handle) GDALClose(handle);
    }
};

std::runtime_error MgDemError(const std::string& path, const std::string& why)
{
    return std::runtime_error("elevation raster " + path + ": " + why);
}

} // namespace

float DemRaster_t::At(double lat, double lon) const
{
    const float none = std::numeric_limits<float>::quiet_NaN();
    if (cols == 0 || rows == 0) return none;
    // Sample centres lie half a step inside the raster's edges.
    const double x = (lon - west) / lonStep - 0.5, y = (north - lat) / latStep - 0.5;
    if (!(x >= -0.5 && y >= -0.5 && x <= cols - 0.5 && y <= rows - 0.5)) return none;
    const double cx = std::clamp(x, 0.0, double(cols - 1)), cy = std::clamp(y, 0.0, double(rows - 1));
    const auto c0 = static_cast<std::uint32_t>(cx), r0 = static_cast<std::uint32_t>(cy);
    const std::uint32_t c1 = std::min(c0 + 1, cols - 1), r1 = std::min(r0 + 1, rows - 1);
    const double fx = cx - c0, fy = cy - r0;
    const auto h = [&](std::uint32_t r, std::uint32_t c) { return heights[std::size_t{r} * cols + c]; };
    const float a = h(r0, c0), b = h(r0, c1), c = h(r1, c0), d = h(r1, c1);
    if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d)) {
        // Next to a gap only the nearest sample speaks.
        return h(fy < 0.5 ? r0 : r1, fx < 0.5 ? c0 : c1);
    }
    return static_cast<float>((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy);
}

DemRaster_t ReadDemRaster(const std::string& path)
{
    GDALAllRegister();
    MgDemDataset_t ds;
    ds.handle = GDALOpen(path.c_str(), GA_ReadOnly);
    if (!ds.handle) throw MgDemError(path, "cannot be opened as a raster");
    if (GDALGetRasterCount(ds.handle) < 1) throw MgDemError(path, "has no band");
    double gt[6] = {};
    if (GDALGetGeoTransform(ds.handle, gt) != CE_None) throw MgDemError(path, "has no geographic transform");
    if (gt[2] != 0 || gt[4] != 0) throw MgDemError(path, "is rotated");
    if (!(gt[1] > 0) || !(gt[5] < 0)) throw MgDemError(path, "is not north-up");
    const char* wkt = GDALGetProjectionRef(ds.handle);
    if (wkt && *wkt) {
        OGRSpatialReferenceH srs = OSRNewSpatialReference(wkt);
        const bool geographic = srs && OSRIsGeographic(srs);
        if (srs) OSRDestroySpatialReference(srs);
        if (!geographic) throw MgDemError(path, "is not in geographic coordinates (longitude and latitude)");
    }
    DemRaster_t r;
    const int w = GDALGetRasterXSize(ds.handle), h = GDALGetRasterYSize(ds.handle);
    if (w < 1 || h < 1 || std::uint64_t(w) * std::uint64_t(h) > kMgDemMaxSamples)
        throw MgDemError(path, "has no samples or too many");
    r.cols = static_cast<std::uint32_t>(w);
    r.rows = static_cast<std::uint32_t>(h);
    r.west = gt[0];
    r.north = gt[3];
    r.lonStep = gt[1];
    r.latStep = -gt[5];
    if (r.west < -180.5 || r.west + r.lonStep * w > 360.5 || r.north > 90.5 || r.north - r.latStep * h < -90.5)
        throw MgDemError(path, "lies outside longitude -180..180 and latitude -90..90");
    GDALRasterBandH band = GDALGetRasterBand(ds.handle, 1);
    r.heights.resize(std::size_t{r.cols} * r.rows);
    if (GDALRasterIO(band, GF_Read, 0, 0, w, h, r.heights.data(), w, h, GDT_Float32, 0, 0) != CE_None)
        throw MgDemError(path, "cannot be read");
    int hasNoData = 0;
    const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
    for (float& v : r.heights)
        if ((hasNoData && v == static_cast<float>(noData)) || !std::isfinite(v) || v < -12000 || v > 12000)
            v = std::numeric_limits<float>::quiet_NaN();
    return r;
}

support::Bytes_t MakeDemSubfile(const DemRaster_t& raster, std::int32_t north, std::int32_t east, std::int32_t south,
                                std::int32_t west, const std::vector<DemLevelPlan_t>& levels)
{
    support::DemDesc_t desc;
    bool any = false;
    for (const DemLevelPlan_t& plan : levels) {
        support::DemLevel_t lv;
        lv.number = plan.number;
        const double f = std::max<std::uint32_t>(plan.factor, 1);
        lv.latStep = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(raster.latStep * f * kMgDemSemicirclesPerDegree)));
        lv.lonStep = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(raster.lonStep * f * kMgDemSemicirclesPerDegree)));
        // Nodes on the raster's sample centres (whole steps from its first one), so that the
        // most detailed level keeps the raster's own samples and neighbouring maps share them.
        const double lat0 = (raster.north - raster.latStep / 2) * kMgDemSemicirclesPerDegree;
        const double lon0 = (raster.west + raster.lonStep / 2) * kMgDemSemicirclesPerDegree;
        const std::int64_t r0 = static_cast<std::int64_t>(std::floor((lat0 - north) / lv.latStep));
        const std::int64_t r1 = static_cast<std::int64_t>(std::ceil((lat0 - south) / lv.latStep));
        const std::int64_t c0 = static_cast<std::int64_t>(std::floor((west - lon0) / lv.lonStep));
        const std::int64_t c1 = static_cast<std::int64_t>(std::ceil((east - lon0) / lv.lonStep));
        if (r1 < r0 || c1 < c0) continue;
        const std::uint64_t rows = static_cast<std::uint64_t>(r1 - r0 + 1), cols = static_cast<std::uint64_t>(c1 - c0 + 1);
        if (rows * cols > kMgDemMaxSamples || rows > 0xFFFF * kMgDemTile || cols > 0xFFFF * kMgDemTile)
            throw std::runtime_error("elevation raster: a map's DEM level would be too large");
        lv.rows = static_cast<std::uint32_t>(rows);
        lv.cols = static_cast<std::uint32_t>(cols);
        const double levelNorth = std::round(lat0) - double(r0) * lv.latStep;
        const double levelWest = std::round(lon0) + double(c0) * lv.lonStep;
        if (levelNorth > INT32_MAX || levelNorth - double(rows) * lv.latStep < INT32_MIN || levelWest < INT32_MIN ||
            levelWest > INT32_MAX)
            throw std::runtime_error("elevation raster: a map's DEM level reaches beyond the poles or the date line");
        lv.north = static_cast<std::int32_t>(levelNorth);
        lv.west = static_cast<std::int32_t>(levelWest);
        lv.tileWidth = lv.tileHeight = kMgDemTile;
        std::int32_t lo = INT32_MAX, hi = INT32_MIN;
        lv.grid.reserve(std::size_t{lv.rows} * lv.cols);
        for (std::uint32_t r = 0; r < lv.rows; ++r)
            for (std::uint32_t c = 0; c < lv.cols; ++c) {
                const double lat = (double(lv.north) - double(r) * lv.latStep) / kMgDemSemicirclesPerDegree;
                const double lon = (double(lv.west) + double(c) * lv.lonStep) / kMgDemSemicirclesPerDegree;
                const float h = raster.At(lat, lon);
                if (std::isnan(h)) {
                    lv.grid.push_back(support::kDemNoData);
                    continue;
                }
                const auto m = static_cast<std::int32_t>(std::lround(h));
                lv.grid.push_back(m);
                lo = std::min(lo, m);
                hi = std::max(hi, m);
            }
        if (lo > hi) continue;  // nothing but gaps
        lv.minElev = static_cast<std::int16_t>(lo);
        lv.maxElev = static_cast<std::int16_t>(hi);
        desc.levels.push_back(std::move(lv));
        any = true;
    }
    if (!any) return {};
    return support::BuildDem(desc).bytes;
}

} // namespace mapgen
