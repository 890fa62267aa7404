#ifndef APP_AVOIDANCEOVERLAY_H
#define APP_AVOIDANCEOVERLAY_H
// APP_AvoidanceOverlay.h - the stored avoidances as the main map window draws them: the roads of
// the product it shows (each with the box of its polyline) and the boxes of every area. The
// store is read only when the product changes or after Reload (the avoidances dialog calls it
// after it saved), never on every paint.

#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tdb {
class Product_t;
}

namespace app {

class AvoidanceOverlay_t {
public:
    struct Road_t {
        std::vector<geo::Position_t> polyline;
        geo::Box_t box;
    };

    // The process's overlay over the program's store (user-interface thread).
    static AvoidanceOverlay_t& Instance();

    // An overlay over the "RouteAvoidances" key its function gives (tests, tools).
    explicit AvoidanceOverlay_t(std::function<const win::RegKey_t&()> routeAvoidances);

    // The roads stored for that product id; the store is read when the id differs from the one
    // loaded last. A store that cannot be read gives none (and is read again next time).
    const std::vector<Road_t>& LoadRoads(std::uint32_t productId);
    // The boxes of every stored area, read once until Reload.
    const std::vector<geo::Box_t>& LoadAreas();
    // Drops what is cached: the next drawing reads the store again.
    void Reload();

private:
    std::function<const win::RegKey_t&()> key_;
    std::uint32_t roadProduct_ = 0;
    std::vector<Road_t> roads_;
    bool areasLoaded_ = false;
    std::vector<geo::Box_t> areas_;
};

// Whether a product takes avoidances: it can route, and it is not the built-in base map.
bool SupportsRouteAvoidances(const tdb::Product_t& product);

// The four corners of a box, north-west first, clockwise: the ring the map draws hatched.
std::vector<geo::Position_t> BoxRing(const geo::Box_t& box);

} // namespace app

#endif
