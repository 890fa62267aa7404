#ifndef FND_FINDRESULT_H
#define FND_FINDRESULT_H
// FND_FindResult.h - one result of a find: a place of a map (an address, an intersection, a
// point of interest, a city) or a user waypoint, with the name and location text the lists
// show, its position, the product and map it came from and the kind of search that found it.
// Texts are UTF-8.

#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"
#include "mpl/MPL_MapDirectory.h"

#include <cstdint>
#include <memory>
#include <string>

namespace mpl {
class Map_t;
}

namespace fnd {

class FindResult_t {
public:
    enum PhysicalType_t : std::uint32_t { Point = 0, Area = 1 };
    enum SearchType_t : std::uint32_t {
        PointOfInterest = 0,
        Address = 1,
        Intersection = 2,
        City = 3,
        Waypoint = 4,
        MapCity = 5,
        JapaneseAddress = 6,
    };
    static constexpr std::uint32_t kNoFeature = 0xFFFFFFFFu;

    std::string name;
    std::string locationName;
    geo::Position_t position;
    std::uint32_t productId = 0;  // the product's code
    std::uint32_t mapId = 0;      // the image number to reopen the map with; 0 none
    std::shared_ptr<mpl::Map_t> map;
    std::uint32_t featureId = kNoFeature;
    std::uint16_t type = 0;
    std::uint8_t subtype = 255;
    std::uint32_t physicalType = Point;
    std::uint32_t searchType = PointOfInterest;
    glo::Optional_t<std::uint32_t> matchOrder;
    // A city of a map's own table: the position of the equally named city point of the detailed
    // map there, found on first use.
    mutable glo::Optional_t<geo::Position_t> refinedPosition;

    // The map of the place: the one held, else (for a result read back from the recent
    // results) the product's image mapId opened on first use; null when there is none or it
    // no longer opens.
    mpl::Map_t* GetMap();
    // Where the result lies: the stored position, for a city of a map's own table the city point
    // of that name nearest to it in the detailed map that covers it (searched until one is
    // found, then kept).
    geo::Position_t GetPosition() const;
    // A city point without location text takes the region and country of the map's city of the
    // same label (before the result is remembered).
    void CompleteLocation();
    // The name, then the location text (the location first for a Japanese address).
    std::string GetDisplayName() const;
    void ReleaseMapData() { map.reset(); }
};

// The texts that are not empty of city, region and country, joined by strings 7346 to 7348;
// empty when all are.
std::string JoinLocation(const std::string& city, const std::string& region, const std::string& country);

// The location text of a place of a map: its city's names when it names a city of the map's
// own table (city -1 for none), else the region and country of those numbers (0 for none,
// out-of-range numbers ignored), a map of only one region or country naming that one.
std::string MapPlaceLocation(mpl::Map_t& map, std::int32_t city, std::uint16_t region, std::uint16_t country);

// What the map directory's index says of a point or area of a map: its object id, the index's
// kind byte (1 to 14 points, 64 to 66 areas) and subtype, and the names of its place (empty:
// none; a map of only one region or country names that one).
struct FeatureHit_t {
    std::uint32_t featureId = FindResult_t::kNoFeature;
    std::uint8_t kind = 0;
    std::uint8_t subtype = 0;
    std::string city, region, country;
};
// The object type and physical type (point or area) of an index kind byte; false for a kind
// the index does not use.
bool FeatureKindType(std::uint8_t kind, std::uint16_t& type, std::uint32_t& physicalType);
// A point of interest (searchType PointOfInterest) or a city point (City) of the map: a point
// at its position with its label, an area at the centre of its box with its label.
// glo::Assert_t for a kind outside the index's table; MdbException_t when the map cannot give
// the record.
FindResult_t MakeFeatureResult(const std::shared_ptr<mpl::Map_t>& map, std::uint32_t productCode, const FeatureHit_t& hit,
                               std::uint32_t searchType);
// The middle of two coordinates, a/2 + (b - b/2) halved toward zero, which never overflows.
std::int32_t CentreOf(std::int32_t a, std::int32_t b);

// An address or intersection hit of the map directory, in the map of its map number: the
// house number and street (in the map's order), the position of the hit, its match order.
FindResult_t MakeAddressResult(const MDB_mdr_ainfo_type& hit, std::uint32_t productCode, std::shared_ptr<mpl::Map_t> map);
FindResult_t MakeIntersectionResult(const MDB_mdr_iinfo_type& hit, std::uint32_t productCode,
                                    std::shared_ptr<mpl::Map_t> map);
// "first & second" (string 7345).
std::string MakeIntersectionName(const std::string& first, const std::string& second);
// A user waypoint: its name and position (with its altitude), its symbol as type.
FindResult_t MakeWaypointResult(const std::string& name, const geo::Position_t& position, std::uint32_t productCode,
                                std::uint16_t symbol);

// The name of region (kind 2) or country (kind 3) number of the map's own tables; empty for 0
// or a number past the table.
std::string MapPlaceName(mpl::Map_t& map, std::uint8_t kind, std::uint32_t number);
// The name of the map's only region (kind 2) or country (kind 3); empty unless it has exactly one.
std::string SinglePlaceName(mpl::Map_t& map, std::uint8_t kind);
// Text of a map label (the map's code page) in UTF-8; an absent label (-1) is empty.
std::string MapLabelText(mpl::Map_t& map, std::uint32_t label, std::uint32_t flags);

} // namespace fnd

#endif
