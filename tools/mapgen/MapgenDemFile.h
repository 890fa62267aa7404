#ifndef TOOLS_MAPGEN_MAPGENDEMFILE_H
#define TOOLS_MAPGEN_MAPGENDEMFILE_H
// MapgenDemFile.h - an elevation raster as velmor-mapgen-dem hands it to velmor-mapgen: the
// raster's samples and their place, read from the raster with GDAL by that program alone, so
// that velmor-mapgen itself loads no GDAL.
//
// The file, all numbers little-endian:
//   8 bytes  "VMGDEM1\n"
//   u32 cols, u32 rows
//   f64 west, north, lonStep, latStep   (degrees)
//   cols x rows f32 heights in metres, row 0 northmost, NaN where there is no elevation

#include <cstdint>
#include <string>
#include <vector>

namespace mapgen {

// A north-up raster of elevations in metres; NaN marks a sample without elevation.
struct DemRaster_t {
    std::uint32_t cols = 0, rows = 0;
    double west = 0, north = 0;        // degrees, the outer edge of the first sample
    double lonStep = 0, latStep = 0;   // degrees per sample, both positive
    std::vector<float> heights;        // rows x cols, row 0 northmost
    // The elevation at a position in degrees, bilinear between sample centres; NaN outside the
    // raster or next to a sample without elevation.
    float At(double lat, double lon) const;
};

// The most samples a raster may have.
inline constexpr std::uint64_t kDemMaxSamples = std::uint64_t{1} << 28;

// Writes the raster to `path`. Throws std::runtime_error when the file cannot be written.
void WriteDemElevations(const DemRaster_t& raster, const std::string& path);

// Reads a file written by WriteDemElevations. `rasterName` is the raster it was read from, which
// the errors name. Throws std::runtime_error when the file is short, longer than its samples,
// not of this kind, or describes a raster that is empty, too large, not north-up or outside
// longitude -180..360 and latitude -90..90. Heights that are not finite or beyond -12000..12000 m
// come back as NaN.
DemRaster_t ReadDemElevations(const std::string& path, const std::string& rasterName);

// The raster's place checked as every reader of it checks it; the reason it is not fit, or "".
std::string DemRasterUnfit(std::uint64_t cols, std::uint64_t rows, double west, double north, double lonStep, double latStep);

} // namespace mapgen

#endif
