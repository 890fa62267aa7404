#ifndef MPL_ROUTEREQUEST_H
#define MPL_ROUTEREQUEST_H
// MPL_RouteRequest.h - running the engine's route calculation for one leg with a work buffer:
// 512 KiB, doubled while the engine runs out of room, up to 4 MiB, or 4 MiB at once (as the
// route maps run every leg); and turning its answer into a route, an empty route with the
// reason, or an exception.

#include "mpl/MPL_AutoRoute.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mpl {

// Why a route request ended. An empty route comes with kNoRoute or kOutOfWorkMemory, so a caller
// can tell "no road connects the two" from "the leg needs more work memory than allowed".
enum class RouteOutcome_t { kRoute, kNoRoute, kOutOfWorkMemory };

struct RouteAnswer_t {
    AutoRoute_t route;
    RouteOutcome_t outcome = RouteOutcome_t::kNoRoute;
    std::vector<std::size_t> bufferSizes;  // the work buffer of each attempt, in bytes
};

// One run of the engine over a work buffer (not cleared: the engine writes what it reads): its
// status; with 0 the result lies at the buffer's start and the two road locations of the route
// ends are filled.
using RouteEngineRun_t =
    std::function<int(std::uint8_t* buffer, std::size_t size, RoadLocation_t& start, RoadLocation_t& end)>;

constexpr std::size_t kRouteBufferUnit = std::size_t(1) << 19;  // 512 KiB

// The engine's runs over growing work buffers: 512 KiB (4 MiB at once with largestFirst), a fresh one twice as large after each answer of no room (statuses 2 and
// 8), up to 4 MiB. A smaller buffer is no cheaper (the engine writes only what it uses), but it
// changes the route: a search that runs out of room after a meeting answers with the best route
// it has met, and the distance mode climbs to the higher levels on shares of its room.
// The last run's status, its buffer and road locations, and the size of every attempt's buffer;
// outOfRoom when the largest buffer was too small as well.
struct RouteBufferRun_t {
    int status = 0;
    bool outOfRoom = false;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t size = 0;  // of buffer, in bytes
    RoadLocation_t start, end;
    std::vector<std::size_t> sizes;
};
RouteBufferRun_t RunWithGrowingBuffer(const RouteEngineRun_t& engine, bool largestFirst = false);

// Statuses 2 and 8 (out of room) try the next size; 5 to 7 mean no route; any other non-zero
// status throws MdbException_t (context empty: only the "Error code: " line). Exceptions of the
// engine run pass unchanged; every buffer is freed on every way out.
RouteAnswer_t RunRouteRequest(const RouteEngineRun_t& engine, RouteMapsIntf_t& maps, bool largestFirst = false);

} // namespace mpl

#endif
