#ifndef TOOLS_MAPGEN_MAPGENHOUSE_H
#define TOOLS_MAPGEN_MAPGENHOUSE_H
// MapgenHouse.h - the house numbers of a product's roads. Each addr:* node goes to a road near
// it: its own street when that runs close by, else the nearest road of any name (a driveway, a
// service road, the next street), which then carries the street's name as one more of its
// names. The node's foot on that road becomes a short number node of the road's detailed line
// (its ends are marked points), and the number lies at that node's middle. The NET road records
// carry the numbers (per node the name they belong to) and the map's road-name table lists
// every name of the roads in name order.

#include "support/SUP_RoadNetwork.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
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
    std::string postcode;  // "" none
};

// The places and postal codes of a product as its maps' LBL tables number them, shared by the
// search index and the roads' address data: each place (place=*) is a city of the map it falls
// into, numbered in order; each postal code a record of the map of its first address there.
struct HousePlace_t {
    std::string name;  // UTF-8
    std::string kind;  // the place=* value
    support::RnPos_t pos;
    std::string region;  // the administrative area it lies in (UTF-8), "" none
};
struct HousePostal_t {
    std::string code;
    support::RnPos_t pos;
};
struct HouseNumbering_t {
    std::vector<std::uint32_t> placeMap;           // per place: its map (index into the plans)
    std::vector<std::uint16_t> placeIndex;         // per place: its record in that map's city table
    std::vector<std::vector<std::uint32_t>> cities;  // per map: its places in record order
    std::vector<std::size_t> settlements;          // the places that a position takes as its city
    std::vector<std::vector<std::string>> postals;  // per map: its postal codes in record order
    std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> postalId;  // (code, map): record
    // (place, map): the place's record in a map's city table, its own map's and those of the
    // maps its houses may lie in.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint16_t> placeRecord;
    // A grid over the settlements' positions (HouseNumbers fills it; empty: HouseNearestPlace
    // looks at every settlement): cells of gridCell map units from (gridSouth, gridWest),
    // gridFirst[cell] .. gridFirst[cell + 1] the positions in settlements of the cell's places.
    std::int32_t gridSouth = 0, gridWest = 0, gridCell = 0;
    std::uint32_t gridRows = 0, gridColumns = 0;
    std::vector<std::uint32_t> gridFirst, gridItems;
};
// The map (index into the plans) whose box is nearest a position.
std::uint32_t HouseMapOf(const std::vector<support::RnMap_t>& plans, const support::RnPos_t& p);
// With houses given, a place is also a city of each other map whose box lies within
// kHouseOtherMap metres of one of its houses (their numbers may be written there), after the
// cities of that map's own places, in the order of the houses.
constexpr double kHouseOtherMap = 600.0;
HouseNumbering_t HouseNumbers(const std::vector<HousePlace_t>& places, const std::vector<HousePostal_t>& postals,
                              const std::vector<support::RnMap_t>& plans,
                              const std::vector<HouseAddress_t>* houses = nullptr);
// The regions of a map's cities, numbered as the map's LBL region table and the index number
// them: each name once, in the order of the cities' records.
std::vector<std::string> HouseMapRegions(const HouseNumbering_t& numbering, const std::vector<HousePlace_t>& places,
                                         std::uint32_t map);
// The record of a place in a map's city table, -1 when the map has none.
std::int32_t HouseCityRecord(const HouseNumbering_t& numbering, std::int32_t place, std::uint32_t map);
// The nearest settlement (city, town, village, hamlet, suburb; any place when there is none)
// of a position: an index into the places, -1 without places.
std::int32_t HouseNearestPlace(const HouseNumbering_t& numbering, const std::vector<HousePlace_t>& places,
                               const support::RnPos_t& p);

// One address placed on a piece of one map.
struct HouseFoot_t {
    std::uint32_t address = 0;  // index into the address list
    std::uint8_t label = 0;     // which of the road's names is the address's street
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
    // Roads that carry numbers of a street they are not named after: all their names, the
    // streets added after their own.
    std::map<std::uint32_t, std::vector<std::string>> names;
};

// Assigns each address to a piece of some map: the nearest piece of a road named as its street
// when that lies within kHouseOwnStreet metres, else the nearest piece of any road when that is
// nearer (a road keeps four names at most), within about 500 m. Pieces of every map compete.
constexpr double kHouseOwnStreet = 25.0;
HousePlan_t PlanHouses(const std::vector<HouseAddress_t>& addresses, const support::RoadNetwork_t& network,
                       const std::vector<support::RnMap_t>& maps);

// The network with the names the plan gives its roads.
support::RoadNetwork_t HouseNamedNetwork(const support::RoadNetwork_t& network, const HousePlan_t& plan);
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
// With places given: per address its city (record of the map's city table) and postal code
// (record of the map's postal-code table), -1 none; the road's nodes carry them.
struct HousePlaceIds_t {
    std::unordered_map<std::uint32_t, std::int32_t> city, postal;  // per address of the map's roads
    std::uint32_t cities = 0, postals = 0;   // records of the map's tables
};
bool HouseRoadAddress(const std::vector<HouseLine_t>& lines, const std::vector<const HouseFoot_t*>& feet,
                      const std::vector<HouseAddress_t>& addresses, support::AddrData_t* out, std::uint32_t* written,
                      const HousePlaceIds_t* places = nullptr);

// A number as the first stream holds it: the typed number's first reading when it is plain.
bool HousePlainNumber(const std::string& text, std::int32_t* number);

// The numbers an address stands for: a plain number ("12", "12a" reads as 12) or a range of
// two plain numbers ("3-7": 3, 5 and 7; "4-5": 4 and 5). Parity 1 even, 2 odd, 3 all.
struct HouseNumbers_t {
    std::int32_t from = 0, to = 0;
    std::uint8_t parity = 3;
};
bool HouseNumberRange(const std::string& text, HouseNumbers_t* out);

// The address record of a house's own point (an ungrouped address point of the detailed
// level, standing where the house stands): its number and street as labels, its city and
// postal code as records of the map's tables (-1 none; cities and postals the tables' sizes).
// The address search moves a number found on a road to the point of that house.
// The address types stand for the points of interest of a class; a house is written as the
// services type with a subtype that no category of points of interest takes.
constexpr std::uint8_t kHousePointType = 0x10;     // extended point type 0x110
constexpr std::uint8_t kHousePointSubtype = 0x1F;
// The label of a house number in an address record: a dash written twice (a single one would
// begin a unit: "71-75" is stored as "71--75").
std::string HouseNumberLabel(const std::string& number);
std::vector<std::uint8_t> HouseAddressRecord(std::uint32_t numberLabel, std::uint32_t streetLabel, std::int32_t city,
                                             std::uint32_t cities, std::int32_t postal, std::uint32_t postals);

// The road-name table appended to a NET subfile: the names of roads (offset, which of the
// road's names, the name in code page 1252) sorted by the sort table given as SRT bytes.
struct HouseRoadName_t {
    std::uint32_t offset = 0;
    std::uint8_t label = 0;
    std::string name;
};
void HouseRoadNameTable(std::vector<std::uint8_t>& net, std::vector<HouseRoadName_t> roads, const std::string& srt);

} // namespace mapgen

#endif
