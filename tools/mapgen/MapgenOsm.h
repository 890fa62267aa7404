#ifndef TOOLS_MAPGEN_MAPGENOSM_H
#define TOOLS_MAPGEN_MAPGENOSM_H
// MapgenOsm.h - what a map product takes from an OpenStreetMap extract (.osm or .osm.pbf, read
// with libosmium): the road network (routable highways with names, references, one-ways, speeds,
// access, toll, and the turn restrictions between them) and the points, lines and areas a map
// view draws, each with the object type and the map levels it appears on.

#include "support/SUP_RoadNetwork.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mapgen {

// Level mask bits: the most detailed level, the middle one, the overview.
constexpr std::uint8_t kDetailed = 1, kMiddle = 2, kOverview = 4;

struct Feature_t {
    std::uint8_t type = 0;
    int subtype = -1;  // points: -1 a place (the indexed point section)
    std::string name;  // UTF-8
    std::vector<support::RnPos_t> points;
    std::uint8_t levels = kDetailed;
    bool oneWay = false;  // lines: drawn with a direction
};

struct Extract_t {
    support::RoadNetwork_t network;
    std::vector<std::int64_t> roadWays;  // OSM way id of each road
    std::vector<std::string> roadRefs;   // the "ref" of each road ("" none)
    std::vector<std::uint8_t> roadLevels;  // the levels each road is drawn on
    std::vector<Feature_t> points, lines, areas;  // lines: the drawn lines that are no roads
    // Counts of what was read.
    std::uint64_t nodesRead = 0, waysRead = 0, relationsRead = 0;
    std::uint64_t restrictionsRead = 0, restrictionsUsed = 0;
    std::int32_t north = 0, east = 0, south = 0, west = 0;  // map units, of everything kept
};

// Reads the extract; throws std::runtime_error with the reason when it cannot.
Extract_t ReadOsm(const std::string& path);

// The line type and level mask of a routable highway value, false for others.
struct RoadKind_t {
    const char* highway;
    std::uint8_t roadClass, level, lineType, levels, defaultKmh;
};
const RoadKind_t* RoadKind(const char* highway);

// A speed in km/h from a maxspeed value ("50", "30 mph", "none" ...), 0 when it has none.
unsigned ParseMaxspeed(const char* value);
// The speed code of a speed on a road of a class: (speed - class base) / 5, 0 to 6; 7 the
// class default.
std::uint8_t SpeedCode(std::uint8_t roadClass, unsigned kmh);

// Map units of degrees.
std::int32_t ToUnits(double degrees);

} // namespace mapgen

#endif
