#ifndef TOOLS_MAPGEN_MAPGENPRODUCT_H
#define TOOLS_MAPGEN_MAPGENPRODUCT_H
// MapgenProduct.h - a map product from an extract: the area cut into a grid of routable maps of
// three levels (each a map image with its TRE, RGN, LBL, NET, NOD and SRT subfiles), the product
// file that lists them with the OpenStreetMap attribution, and the registry entries that install
// it, laid out in a folder as velmor-demo lays out its product.

#include "MapgenHouse.h"
#include "MapgenOsm.h"
#include "MapgenTide.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace mapgen {

// The attribution every product made from OpenStreetMap data carries (UTF-8).
constexpr const char* kAttribution = "Map data \xC2\xA9 OpenStreetMap contributors, ODbL";

struct Options_t {
    std::string folder;
    std::string productName = "OpenStreetMap Extract";
    std::string familyName = "Velmor OpenStreetMap";
    std::uint32_t productCode = 0x00780001;
    std::uint32_t firstMapNumber = 78000001;
    // The grid of maps: 0 chooses one with about junctionsPerMap junctions in each map.
    std::uint32_t columns = 0, rows = 0;
    std::uint32_t junctionsPerMap = 12000;
    bool compact = false;  // compact link lists instead of full ones
    std::string demRaster;  // an elevation raster (GeoTIFF) for the maps' DEM subfiles, or none
    // Addresses whose numbers the roads carry (with the maps' road-name tables), or none.
    const std::vector<HouseAddress_t>* houses = nullptr;
    // The places and postal codes of the extract: the maps' LBL city and postal-code tables,
    // and the cities and postal codes of the roads' numbers (with houses), or none.
    const std::vector<HousePlace_t>* places = nullptr;
    const std::vector<HousePostal_t>* postals = nullptr;
    // The country of the places (the maps' LBL country table), "" none.
    std::string country;
    // The product file's copyright lines (UTF-8); none: the OpenStreetMap attribution and the
    // maker's line.
    std::vector<std::string> copyrights;
    // Tide stations whose points (features with a tide site) the maps carry, or none.
    const TideData_t* tides = nullptr;
    // Maps made at the same time, each by a thread of its own (the product is the same).
    unsigned threads = 1;
    // Each map's plan released as ReleasePlans does once the map is written, so that the
    // finished maps' nodes, links and encoded data do not stay while the others are made (for
    // callers that need no more of the plans than the search index takes).
    bool releasePlans = false;
    // With threads: a map is begun only while the maps in the making take no more than this
    // many bytes with it, by an estimate of each map's working room from its links and drawn
    // features (one map is always made; 0: no bound but threads).
    std::size_t mapsRoom = 0;
    // Told the maps written so far and of how many, after each map (none: nothing is told).
    std::function<void(std::size_t done, std::size_t of)> progress;
};

struct MapSummary_t {
    std::string name;
    std::string image;  // path
    std::uint64_t imageBytes = 0;
    std::uint32_t nodes = 0, boundaryNodes = 0, links = 0, records = 0, roads = 0;
    std::uint32_t pathBans = 0;  // bans along a via road written (those whose links all lie in the map)
    std::uint32_t longPaths = 0;  // prescribed paths along a via road written, likewise
    std::uint32_t points = 0, lines = 0, areas = 0;  // objects written, all levels
    std::uint32_t subdivisions = 0;
    std::uint64_t demBytes = 0;  // of the DEM subfile, 0 without one
    std::int64_t west = 0, south = 0, east = 0, north = 0;  // the box of all it holds, map units (east, north exclusive)
    std::map<std::string, std::uint32_t> labels;  // label offset of each text (UTF-8)
    std::uint32_t houses = 0;                      // house numbers written
    std::uint32_t housePoints = 0;                 // address points written at their houses
    std::uint32_t tidePoints = 0, tideBytes = 0;  // tide stations and the bytes of their table
    std::uint32_t tideNotes = 0;  // tide stations with notes (text entities)
    // Object id (subdivision << 16 | index) of each point of the detailed level by its name
    // (UTF-8) and position (map units): the search index names the points and cities by them.
    std::map<std::tuple<std::string, std::int32_t, std::int32_t>, std::uint32_t> pointObjects;
    // Byte offset of each postal code's group in the LBL postal-code suffix table, in the order
    // of the map's postal-code records.
    std::vector<std::uint32_t> postalGroups;
};

struct Summary_t {
    std::vector<MapSummary_t> maps;
    std::string productFile, registry;
    std::uint64_t bytes = 0;  // images and product file
    std::uint32_t junctions = 0, roads = 0, bans = 0, paths = 0;
    std::uint32_t pathBans = 0;  // bans along a via road written, of all maps
    std::uint32_t longPaths = 0;  // prescribed paths along a via road written, of all maps
    std::uint32_t walkways = 0;  // of the roads: footways, paths and closed tracks, not routed on
    std::vector<support::RnMap_t> plans;  // per map: its nodes and links with their node ids
    std::uint32_t housesPlaced = 0, housesUnplaced = 0;  // addresses on a road, without one
    // With a raster given: why no map got elevations from it (empty when one did).
    std::string demUnused;
};

// Writes the product into options.folder (created when missing); files are written to
// temporary files renamed into place. Throws std::exception subclasses with a clear message.
Summary_t MakeProduct(const Extract_t& extract, const Options_t& options);
// Frees the plans' nodes, links, pieces and encoded data, keeping their names, numbers and
// boxes (what the search index takes of them).
void ReleasePlans(Summary_t* summary);

} // namespace mapgen

#endif
