#ifndef TOOLS_MAPGEN_MAPGENHOUSE_H
#define TOOLS_MAPGEN_MAPGENHOUSE_H
// MapgenHouse.h - the house numbers of a product's roads. Each addr:* node goes to the nearest
// road piece named as its street; its foot on that piece becomes a point of the road's detailed
// line marked as a number node, and the node that starts (or ends) there carries the number as
// a range of its own, so that the address search places the number on that point. The NET road
// records carry the ranges; the map's road-name table lists the named roads in name order.

#include "support/SUP_RoadNetwork.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace support {
struct AddrData_t;
struct MapShape_t;
}

namespace mapgen {

struct HouseAddress_t {
    std::string street;  // UTF-8
    std::string number;
    support::RnPos_t pos;
};

// One address placed on a piece of one map.
struct HouseFoot_t {
    std::uint32_t address = 0;  // index into the address list
    std::uint32_t segment = 0;  // of the piece's points
    double t = 0;               // along that segment, 0 to 1
    support::RnPos_t at;        // the foot, in map units (rounded)
    // The number's node runs from start to end around the foot (the number lies at its middle).
    support::RnPos_t start, end;
};

// The addresses of all maps: per map, per piece, the feet on it in piece order.
struct HousePlan_t {
    std::vector<std::map<std::size_t, std::vector<HouseFoot_t>>> feet;  // [map][piece]
    std::uint32_t placed = 0, unplaced = 0;                            // addresses with and without a road
};

// Assigns each address to the nearest piece (within about 500 m) of a road whose first name
// is its street; pieces of every map compete.
HousePlan_t PlanHouses(const std::vector<HouseAddress_t>& addresses, const support::RoadNetwork_t& network,
                       const std::vector<support::RnMap_t>& maps);

// Puts the ends of the feet's nodes into the piece's points (setting each foot's start and
// end); returns the marked positions.
std::set<std::pair<std::int32_t, std::int32_t>> HouseInsertFeet(std::vector<support::RnPos_t>& points,
                                                                std::vector<HouseFoot_t>& feet);

// The absolute positions (lat, lon) of a detailed line's points; subdivision centre given.
std::vector<std::pair<std::int32_t, std::int32_t>> HouseLinePoints(const support::MapShape_t& line, std::int32_t lat,
                                                                   std::int32_t lon);

// The address data of a road from its lines in NET order (their points as the reader walks
// them, marks set), and the feet of the road's pieces. False when no number lands on the road.
struct HouseLine_t {
    std::vector<std::pair<std::int32_t, std::int32_t>> points;  // (lat, lon)
    std::vector<std::uint8_t> marks;
};
bool HouseRoadAddress(const std::vector<HouseLine_t>& lines, const std::vector<const HouseFoot_t*>& feet,
                      const std::vector<HouseAddress_t>& addresses, support::AddrData_t* out, std::uint32_t* written);

// A number as the first stream holds it: the typed number's first reading when it is plain.
bool HousePlainNumber(const std::string& text, std::int32_t* number);

// The road-name table appended to a NET subfile: named roads (offset, name in code page
// 1252) sorted by the sort table given as SRT bytes.
void HouseRoadNameTable(std::vector<std::uint8_t>& net, std::vector<std::pair<std::uint32_t, std::string>> roads,
                        const std::string& srt);

} // namespace mapgen

#endif
