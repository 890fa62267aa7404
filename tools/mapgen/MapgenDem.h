#ifndef TOOLS_MAPGEN_MAPGENDEM_H
#define TOOLS_MAPGEN_MAPGENDEM_H
// MapgenDem.h - elevation rasters (GeoTIFF and the other formats GDAL reads, in geographic
// coordinates, read by the program velmor-mapgen-dem) turned into the DEM subfile of a map: the
// raster resampled onto a grid of whole semicircle steps over the map's box, one DEM level per
// detailed map level, coded in tiles.

#include "MapgenDemFile.h"
#include "support/SUP_MapBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mapgen {

// Reads band 1 of a raster through velmor-mapgen-dem, the program beside this one that reads it
// with GDAL. Throws std::runtime_error naming the file and the reason when it cannot be read, is
// rotated, not in geographic coordinates, or larger than 2^28 samples, and when the reader is
// missing or hands back a malformed file.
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
