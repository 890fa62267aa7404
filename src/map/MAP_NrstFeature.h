#ifndef MAP_NRSTFEATURE_H
#define MAP_NRSTFEATURE_H
// MAP_NrstFeature.h - one thing the user pointed at: a map point, a road junction, a road
// position with its address, a line, an area, or a user waypoint, route or track. The map window
// builds them from the hits of the nearest search, popups show them and the context menu opens
// their property dialogs. A plain value type.

#include "geo/GEO_Position.h"
#include "map/MAP_Nearest.h"
#include "map/MAP_PointSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace map {

class Window_t;

class NrstFeature_t {
public:
    enum Kind_t : int {
        kWaypoint = 0, kRoute = 1, kTrack = 2, kPoint = 3, kJunction = 4, kAddress = 5, kLine = 6, kArea = 7,
        kNone = 8,
    };

    // What the image choice of a map point needs: the image of the point in the feature image
    // list (0 when it has none).
    using ImageFor_t = std::function<int(const NearestPointRecord_t&)>;

    std::optional<double> value;
    std::optional<NearestAddress_t> address;
    std::uint32_t objectId = 0xFFFFFFFFu;
    std::shared_ptr<NearestMap_t> map;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    int imageIndex = -1;
    const void* imageList = nullptr;  // not owned
    std::vector<std::string> names;
    std::optional<geo::Position_t> position;
    std::string extraText;
    Kind_t kind = kNone;
    Window_t* window = nullptr;       // not owned

    // The default record: kind 8, no names, object id -1, no image.
    NrstFeature_t() = default;
    NrstFeature_t(Window_t* window, Kind_t kind, std::string name, std::uint32_t objectId,
                  std::shared_ptr<NearestMap_t> map, std::uint16_t type, std::uint8_t subtype, int imageIndex,
                  const void* imageList, std::optional<geo::Position_t> position, std::optional<double> value,
                  std::string extraText, std::optional<NearestAddress_t> address);
    NrstFeature_t(Window_t* window, Kind_t kind, std::vector<std::string> names, std::uint32_t objectId,
                  std::shared_ptr<NearestMap_t> map, std::uint16_t type, std::uint8_t subtype, int imageIndex,
                  const void* imageList, std::optional<geo::Position_t> position, std::optional<double> value,
                  std::string extraText, std::optional<NearestAddress_t> address);

    // A map point: imageFor and imageList together give its picture; a point without one has
    // neither list nor position. Spot heights append their value and the elevation unit's name.
    static NrstFeature_t FromPoint(Window_t* window, const Nearest_t::NearestPoint_t& hit, const void* imageList,
                                   const ImageFor_t& imageFor, mat::ElevationUnits_t elevationUnit);
    static NrstFeature_t FromJunction(Window_t* window, const Nearest_t::NearestIntersection_t& hit);
    // Kind 6; kind 5 with the hit's address when its name was built from one.
    static NrstFeature_t FromLine(Window_t* window, const Nearest_t::NearestLine_t& hit);
    static NrstFeature_t FromArea(Window_t* window, const Nearest_t::NearestArea_t& hit);

    // Only map points, addresses, lines and areas can have properties.
    bool MayHaveProperties() const noexcept { return kind == kPoint || kind == kAddress || kind == kLine || kind == kArea; }

    // A plain decimal number (classic locale, the whole text); empty otherwise.
    static std::optional<double> ParseValue(const std::string& text);
};

} // namespace map

#endif
