#ifndef MPL_ROUTERESULT_H
#define MPL_ROUTERESULT_H
// MPL_RouteResult.h - the engine's answer to a route calculation as it lies at the start of the
// work buffer, read field by field (little-endian): a 36-byte header whose two parts are named by
// byte offsets from the header's start, the 20-byte map-crossing entries and one 32-byte record
// per route node; and the 80-byte road location of a route end.

#include "mpl/MPL_Maneuver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mpl {

constexpr std::size_t kRouteHeaderSize = 36;
constexpr std::size_t kRouteCrossingSize = 20;
constexpr std::size_t kRouteRecordSize = 32;
constexpr std::size_t kRoadLocationSize = 80;
constexpr std::uint32_t kRouteNoId24 = 0xFFFFFF;
constexpr std::uint32_t kRouteNoNode = 0xFFFFFFFFu;

struct RouteHeader_t {
    std::uint32_t recordCount = 0;
    std::uint16_t crossingCount = 0;
    std::uint32_t cost = 0;
    std::uint32_t length = 0;       // metres
    std::uint32_t time = 0;
    std::uint32_t startLength = 0;  // metres, start location to the first node
    std::uint32_t startTime = 0;
    std::uint32_t crossingsOffset = 0;  // from the header's start; 0 without crossings
    std::uint32_t recordsOffset = 0;
};

struct RouteCrossing_t {
    std::int32_t lat = 0, lon = 0;  // semicircles
    std::uint32_t lineId = 0;
    std::uint16_t pointIndex = 0;
};

// One route record, kept whole (its engine bytes travel with the node).
struct RouteRecord_t {
    std::array<std::uint8_t, kRouteRecordSize> bytes{};

    std::uint32_t MapId() const noexcept;
    std::uint32_t RoadId() const noexcept;  // 24 bits; kRouteNoId24: the road of the node before
    Maneuver_t GetManeuver() const noexcept { return Maneuver_t::FromByte(bytes[7]); }
    std::uint32_t NodeId() const noexcept;  // 24 bits; kRouteNoId24: a map crossing
    std::uint32_t Length() const noexcept;  // metres to the next node
    std::uint32_t Time() const noexcept;
};

struct RouteResult_t {
    RouteHeader_t header;
    std::vector<RouteCrossing_t> crossings;
    std::vector<RouteRecord_t> records;
};

// The result at the start of a buffer of size bytes. A header whose counts or offsets reach
// beyond the buffer throws MdbException_t (status 1).
RouteResult_t ReadRouteResult(const std::uint8_t* buffer, std::size_t size);

// Where a route end lies on a road.
struct RoadLocation_t {
    std::int32_t lat = 0, lon = 0;                   // offsets 0, 4
    std::uint32_t firstNode = kRouteNoNode;          // 8: -1 none
    std::uint32_t secondNode = kRouteNoNode;         // 12
    std::uint32_t lengthToFirst = 0;                 // 20: map units
    std::uint32_t lengthToSecond = 0;                // 24
    std::uint16_t lineType = 0;                      // 36
    std::uint32_t roadId = 0;                        // 44
    std::uint32_t lineId = 0;                        // 48
    std::uint16_t pieceIndex = 0;                    // 52
    std::uint16_t pointIndex = 0;                    // 54
    std::uint32_t distanceAlong = 0;                 // 64
    std::uint32_t mapId = 0;                         // 68
};

RoadLocation_t ReadRoadLocation(const std::uint8_t (&bytes)[kRoadLocationSize]);

} // namespace mpl

#endif
