#ifndef TOOLS_OSMCOUNTRY_OSMCOUNTRY_H
#define TOOLS_OSMCOUNTRY_OSMCOUNTRY_H
// OsmCountry.h - a synthetic country written as an OpenStreetMap file, for benches and tests that
// need an extract of a country's size with the road structure of real data: a jittered grid of
// towns, each a square grid of residential streets (100 m apart, some one-way, some 30 km/h)
// with two tertiary streets, a main street through it each way that goes on to the neighbouring
// towns as a secondary or primary road, motorways (two one-way carriageways) between every few
// rows and columns of towns with diamond junctions (ramps) where a through road crosses them and
// interchanges where two motorways cross, turn restrictions at town centres, address nodes along
// the streets and a place node per town.
//
// The data is tagged as OpenStreetMap tags it (highway=*, oneway, maxspeed, name, ref,
// type=restriction, addr:*), so that any OSM reader (velmor-mapgen, Routino's planetsplitter)
// reads the same network. The same options give the same file.

#include <cstdint>
#include <string>

namespace osmcountry {

struct Options_t {
    std::uint32_t townsX = 5, townsY = 5;
    std::uint32_t streets = 20;       // per town and direction, at least 4
    std::uint32_t motorwayEvery = 3;  // a motorway between every n-th row (column) of towns
    std::uint32_t seed = 1;
    double spacingKm = 6.0;           // between town centres
    double south = 47.0, west = 9.0;  // degrees
};

struct Counts_t {
    std::uint64_t nodes = 0, ways = 0, relations = 0;
    std::uint64_t roadWays = 0, motorwayWays = 0, rampWays = 0, addresses = 0, restrictions = 0;
    double north = 0, south = 0, east = 0, west = 0;
};

// Options whose file holds about `nodes` nodes (towns of 20 streets each way).
Options_t ForNodes(std::uint64_t nodes, std::uint32_t seed = 1);

// Writes the country as OSM XML to path (".osm"); throws std::runtime_error when the file
// cannot be written.
Counts_t Write(const Options_t& options, const std::string& path);

} // namespace osmcountry

#endif
