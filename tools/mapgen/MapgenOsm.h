#ifndef TOOLS_MAPGEN_MAPGENOSM_H
#define TOOLS_MAPGEN_MAPGENOSM_H
// MapgenOsm.h - what a map product takes from an OpenStreetMap extract (.osm or .osm.pbf, read
// with libosmium): the road network (routable highways with names, references, one-ways, speeds,
// access, toll, the turn restrictions between them and the exit signs at motorway junctions) and
// the points, lines and areas a map view draws, each with the object type and the map levels it
// appears on.

#include "support/SUP_RoadNetwork.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace osmium::memory {
class Item;
}

namespace mapgen {

// Level mask bits: the most detailed level, the middle one, the overview.
constexpr std::uint8_t kDetailed = 1, kMiddle = 2, kOverview = 4;
// The point type of the smallest named places (hamlets, and the places only the search data
// knows): its names are drawn no larger than a village's.
constexpr std::uint8_t kSmallPlaceType = 0x0D;

struct Feature_t {
    std::uint8_t type = 0;
    int subtype = -1;  // points: -1 a place (the indexed point section)
    std::string name;  // UTF-8
    std::vector<support::RnPos_t> points;
    std::uint8_t levels = kDetailed;
    bool oneWay = false;  // lines: drawn with a direction
    std::int32_t tide = -1;  // points: the tide station (Options_t::tides' site), -1 none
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
    std::uint64_t viaWaysRead = 0, viaWaysUsed = 0;  // of them, those with a via road
    std::uint64_t exitJunctions = 0;  // highway=motorway_junction nodes on the roads
    std::uint32_t roadsRaised = 0;    // roads given a higher routing level to join the levels' networks
    std::uint32_t islandRoads = 0;    // roads of small pieces nothing joins, kept as lines without routing
    std::int32_t north = 0, east = 0, south = 0, west = 0;  // map units, of everything kept
};

// Something more that is read from an extract in ReadOsm's own passes over it, so that the file
// is parsed and its node locations are indexed once: each relation of the relations pass, then
// every object of the main pass (its ways' node locations filled in), then Done().
class OsmPass_t {
public:
    virtual ~OsmPass_t() = default;
    virtual void Relation(osmium::memory::Item& item) = 0;
    virtual void RelationsRead() = 0;
    virtual void Object(osmium::memory::Item& item) = 0;
    virtual void Done() = 0;
};

// Reads the extract (and what `also` reads from it); throws std::runtime_error with the reason
// when it cannot.
Extract_t ReadOsm(const std::string& path, OsmPass_t* also = nullptr);

// The pieces of the road network shorter than `metres` in all that no road joins to the rest
// (a car park's lanes, a drive cut off at the extract's edge) keep their lines, names and house
// numbers but no routing: a route end near one takes the next road, whose network leads
// somewhere. The longest piece is always kept. Returns the roads made so. ReadOsm does this
// before it joins the levels.
constexpr double kIslandMetres = 500;
std::uint32_t DropRoadIslands(support::RoadNetwork_t& net, double metres = kIslandMetres);

// Raises the routing level of roads so that the roads of each level form one network (link roads
// between higher roads, the ways on from a level's dead ends, the shortest joins between its
// pieces); returns how many roads it raised. ReadOsm does this.
std::uint32_t JoinRoutingLevels(support::RoadNetwork_t& net);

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

// The entries of the exit sign for leaving a motorway junction onto a road: the junction's
// exit numbers (ref, kind 1), the road's destinations (destination:ref kind 3, then destination,
// or exit_to of the road or else of the junction, kind 2) and the junction's name (kind 4).
// Values separated by ';' are entries of their own; blank ones are left out, texts are cut to
// kMaxSignText bytes and the list to kMaxSignEntries entries. Empty: the exit has no sign.
constexpr std::size_t kMaxSignText = 50, kMaxSignEntries = 20;
struct ExitTags_t {
    std::string ref, name, exitTo;  // of the junction node
};
struct ExitRoadTags_t {
    std::string destination, destinationRef, exitTo;  // of the way leaving it
};
std::vector<std::pair<std::uint8_t, std::string>> ExitSignEntries(const ExitTags_t& junction,
                                                                  const ExitRoadTags_t& road);

// Map units of degrees.
std::int32_t ToUnits(double degrees);

} // namespace mapgen

#endif
