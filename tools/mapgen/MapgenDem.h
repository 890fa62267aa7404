#ifndef TOOLS_MAPGEN_MAPGENDEM_H
#define TOOLS_MAPGEN_MAPGENDEM_H
// MapgenDem.h - elevation rasters (GeoTIFF and the other formats GDAL reads, in geographic
// coordinates) turned into the DEM subfile of a map: the raster resampled onto a grid of whole
// semicircle steps over the map's box, one DEM level per detailed map level, coded in tiles.

#include "support/SUP_MapBuilder.h"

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

// Reads band 1 of a raster. Throws std::runtime_error naming the file and the reason when it
// cannot be read, is rotated, not in geographic coordinates, or larger than 2^28 samples.
DemRaster_t ReadDemRaster(const std::string& path);

// The DEM subfile for a map box (semicircles, east and north exclusive), levels given by map
// level number with the step multiplier over the raster's own spacing; empty when the raster
// has no elevation inside the box.
struct DemLevelPlan_t {
    std::uint8_t number;
    std::uint32_t factor;
};
support::Bytes_t MakeDemSubfile(const DemRaster_t& raster, std::int32_t north, std::int32_t east, std::int32_t south,
                                std::int32_t west, const std::vector<DemLevelPlan_t>& levels);

} // namespace mapgen

#endif
