#ifndef MAP_NEAREST_H
#define MAP_NEAREST_H
// MAP_Nearest.h - the features around a position: the points nearest to it (searched in
// growing rings), the lines passing near it with a road's address, the nearest road junction,
// the cross road ahead for map matching, and the areas that contain it. One search object
// answers one question. The maps are reached through NearestMap_t, which the map product
// library's maps implement (and tests fake); every search changes a map's level, query area and
// filters only inside a scope that restores them.

#include "geo/GEO_Position.h"
#include "map/MAP_Categories.h"
#include "mat/MAT_UnitTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace map {

// A map feature's auxiliary information, as far as the searches read it.
struct NearestAux_t {
    int kind = 0;
    std::uint8_t valueKind = 0;
    std::int32_t value = 0;
    std::int32_t value2 = 0;     // depth ranges: the second value
    int unitCode = 2;            // of MdbUnitsToMetres
    std::uint32_t auxValue = 0;  // marine charts: the chart record
};

struct NearestPointRecord_t {
    std::uint32_t id = 0;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    NearestAux_t aux;
};

struct NearestPointResult_t {
    std::uint32_t objectId = 0;  // 0 ends the results
    std::uint32_t distance = 0;  // metres
};

struct NearestLineCandidate_t {
    std::int32_t lineId = -1;    // -1 ends the list
    std::int32_t word2 = -1;
    std::int32_t word3 = -1;
    std::uint16_t segment = 0;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    std::uint8_t side = 0;
    std::uint32_t distance = 0xFFFFFFFFu;
    geo::Position_t nearest;
};

// A nearest-address record of one side of a road (empty when its first word is 0).
struct NearestAddress_t {
    std::uint32_t first = 0;
    std::uint32_t number = 0;
    std::uint8_t numberType = 0;
    std::int32_t cityRef = -1;        // the side's city in the map's city table, -1 none
    std::int32_t postalCodeRef = -1;  // its postal code in the postal code table, -1 none
    bool Empty() const noexcept { return first == 0; }
};

struct NearestLineDetails_t {
    std::int32_t labelId = -1;   // the road's label, -1 none
    NearestAddress_t sides[2];
    NearestAux_t aux;
};

struct NearestJunctionRoad_t {
    std::int32_t lineId = -1;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    static constexpr std::int32_t kNoEnd = std::int32_t(0xBFFFFFFFu);
    // The vertices before and after the junction (latitude, longitude in semicircles); latitude
    // kNoEnd where the road has none on that side.
    struct End_t {
        std::int32_t latitude = kNoEnd;
        std::int32_t longitude = 0;
    };
    End_t ends[2];
    bool FirstEndAbsent() const { return ends[0].latitude == kNoEnd; }
    bool SecondEndAbsent() const { return ends[1].latitude == kNoEnd; }
};

struct NearestJunctionRecord_t {
    geo::Position_t position;
    std::uint32_t distance = 0xFFFFFFFFu;
    std::vector<NearestJunctionRoad_t> roads;
};

struct NearestAreaRecord_t {
    std::uint32_t id = 0;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    NearestAux_t aux;
};

enum class NearestSort_e { kAreas, kLines, kPoints };

class NearestMap_t {
public:
    virtual ~NearestMap_t() = default;
    virtual std::string Name() const = 0;
    // The state scope: level, query rectangles and filters saved and restored.
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool HasLevels() const = 0;
    virtual void SelectLevel(std::uint8_t level) = 0;
    virtual void SetQueryCircle(const geo::Position_t& centre, std::uint32_t radius) = 0;
    // The box of the circle (centre, radius) as the secondary query rectangle; none resets it.
    virtual void SetSecondaryCircle(const std::optional<std::pair<geo::Position_t, std::uint32_t>>& circle) = 0;
    virtual void SetFilter(NearestSort_e sort, const CategoryFilter_t& filter) = 0;

    virtual std::vector<NearestPointResult_t> FindNearestPoints(const geo::Position_t& centre, std::size_t room) = 0;
    virtual NearestPointRecord_t GetPoint(std::uint32_t id) = 0;
    virtual std::string GetPointLabel(const NearestPointRecord_t& point, std::uint32_t options) = 0;

    virtual std::vector<NearestLineCandidate_t> NearestLines(const geo::Position_t& centre) = 0;  // up to 25
    virtual NearestLineDetails_t LineDetails(const NearestLineCandidate_t& candidate) = 0;
    virtual std::optional<geo::Position_t> LineInfoAt(const NearestLineCandidate_t& candidate) = 0;
    virtual std::string GetLineLabel(std::int32_t lineId, std::uint32_t options) = 0;
    virtual std::string GetLabel(std::int32_t labelId, std::uint32_t options) = 0;
    // The house number and the road label in the order of the map's addresses.
    virtual std::string FormatAddress(const NearestAddress_t& address, const std::string& roadLabel) = 0;
    virtual std::optional<NearestJunctionRecord_t> FindLinesNear(const geo::Position_t& at, std::uint32_t radius,
                                                                 std::uint32_t options) = 0;

    virtual std::optional<NearestAreaRecord_t> FindAreaAt(const geo::Position_t& centre) = 0;
    virtual std::vector<NearestAreaRecord_t> NearestAreas(const geo::Position_t& centre, std::uint32_t radius,
                                                          const CategoryFilter_t& filter) = 0;
    virtual std::string GetAreaLabel(const NearestAreaRecord_t& area, std::uint32_t options) = 0;
    virtual std::string GetChartLabel(std::uint32_t auxValue, std::uint32_t options) = 0;

    // Name order of the map's sort table.
    virtual bool LabelLess(const std::string& a, const std::string& b) const { return a < b; }
};

class Nearest_t {
public:
    struct MapEntry_t {
        std::shared_ptr<NearestMap_t> map;
        bool areas = true;
        bool lines = true;
        bool points = true;
    };

    struct NearestPoint_t {
        std::string name;
        std::uint32_t distance = 0;
        NearestPointRecord_t point;
        std::string valueText;
        std::uint32_t objectId = 0xFFFFFFFFu;
        std::shared_ptr<NearestMap_t> map;
        std::uint16_t type = 0;
        std::uint8_t subtype = 0;
    };

    struct NearestLine_t {
        std::string name;
        geo::Position_t position;
        std::uint32_t distance = 0;
        bool byAddress = false;
        std::string valueText;
        std::uint32_t objectId = 0xFFFFFFFFu;
        std::shared_ptr<NearestMap_t> map;
        std::uint16_t type = 0;
        std::uint8_t subtype = 0;
        NearestLineCandidate_t candidate;
        std::string roadName;
        std::optional<NearestAddress_t> address;
    };

    struct NearestIntersection_t {
        std::vector<std::string> names;
        geo::Position_t position;
        std::uint32_t distance = 0;
        std::int32_t lineId = -1;
        std::shared_ptr<NearestMap_t> map;
        std::uint16_t type = 0;
        std::uint8_t subtype = 0;
        std::optional<bool> atEnd;
    };

    struct NearestArea_t {
        std::string name;
        std::uint32_t objectId = 0;
        std::shared_ptr<NearestMap_t> map;
        std::uint16_t type = 0;
        std::uint8_t subtype = 0;
    };

    // The display units the texts are written in.
    struct Units_t {
        mat::DepthUnits_t depth = mat::DepthUnits_t::Metres;
        mat::ElevationUnits_t elevation = mat::ElevationUnits_t::Metres;
    };

    std::vector<MapEntry_t> maps;
    geo::Position_t centre;
    std::uint32_t radius = 0;  // metres
    std::uint8_t level = 0;
    Units_t units;

    // The abort test of the point search: true ends it with glo::Terminate_t.
    using Abort_t = std::function<bool()>;

    void FindPoints(std::vector<NearestPoint_t>& hits, const CategoryFilter_t& filter, std::uint16_t maxCount,
                    const Abort_t& abort = {});
    void FindPointsSorted(std::vector<NearestPoint_t>& hits, const CategoryFilter_t& filter, std::uint16_t maxCount,
                          const Abort_t& abort = {});
    void Search(std::vector<NearestLine_t>& hits, bool withAddress, const CategoryFilter_t& filter);
    NearestIntersection_t FindJunction();
    NearestIntersection_t FindCrossRoadAhead(const NearestLine_t& current, const geo::Position_t& fix, double heading);
    NearestIntersection_t MakeJunction(const std::shared_ptr<NearestMap_t>& map, const NearestJunctionRecord_t& junction);
    void FindAreas(std::vector<NearestArea_t>& hits);
    std::string AreaText(const NearestAreaRecord_t& area, NearestMap_t& map) const;

    // How far (radians) a road from the junction to its far end is from meeting the heading at a
    // right angle; roads on the favoured side score 15 degrees less.
    static double CrossingAngle(double heading, const geo::Position_t& junction, const geo::Position_t& farEnd);

    // The first ring of the point search: 5000 map units in whole metres.
    static constexpr std::uint32_t kFirstRing = 46;

private:
    NearestPoint_t MakePointHit(NearestMap_t& map, const NearestPointRecord_t& point, std::uint32_t distance) const;
};

} // namespace map

#endif
