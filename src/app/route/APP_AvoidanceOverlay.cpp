// APP_AvoidanceOverlay.cpp - the cache of the stored avoidances the main map window draws.

#include "APP_AvoidanceOverlay.h"

#include "APP_RouteAvoid.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "udb/UDB_Route.h"

#include <cstdio>
#include <exception>

namespace app {

namespace {

// Reads one kind of stored avoidance; a store that cannot be read gives false (the map still
// draws, and the next paint tries the store again).
template <class Read_t>
bool OverlayRead(const char* what, Read_t&& read)
{
    try {
        read();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tarvik: the avoided %s cannot be read: %s\n", what, e.what());
        return false;
    }
}

} // namespace

AvoidanceOverlay_t& AvoidanceOverlay_t::Instance()
{
    static AvoidanceOverlay_t overlay([]() -> const win::RegKey_t& { return GetRouteAvoidancesKey(); });
    return overlay;
}

AvoidanceOverlay_t::AvoidanceOverlay_t(std::function<const win::RegKey_t&()> routeAvoidances)
    : key_(std::move(routeAvoidances))
{
}

const std::vector<AvoidanceOverlay_t::Road_t>& AvoidanceOverlay_t::LoadRoads(std::uint32_t productId)
{
    if (productId == roadProduct_) return roads_;
    roads_.clear();
    roadProduct_ = 0;
    std::vector<RoadAvoidance_t> stored;
    if (!OverlayRead("roads", [&] { ReadRoadAvoidances(OpenRoadAvoidancesKey(key_()), stored); })) return roads_;
    roadProduct_ = productId;
    for (RoadAvoidance_t& road : stored) {
        if (road.productId != productId || road.polyline.empty()) continue;
        const geo::Box_t box = udb::BoxOfPoints(road.polyline);
        roads_.push_back(Road_t{std::move(road.polyline), box});
    }
    return roads_;
}

const std::vector<geo::Box_t>& AvoidanceOverlay_t::LoadAreas()
{
    if (areasLoaded_) return areas_;
    areas_.clear();
    std::vector<AreaAvoidance_t> stored;
    if (!OverlayRead("areas", [&] { ReadAreaAvoidances(OpenAreaAvoidancesKey(key_()), stored); })) return areas_;
    areasLoaded_ = true;
    for (const AreaAvoidance_t& area : stored) areas_.push_back(area.box);
    return areas_;
}

void AvoidanceOverlay_t::Reload()
{
    roadProduct_ = 0;
    roads_.clear();
    areasLoaded_ = false;
    areas_.clear();
}

bool SupportsRouteAvoidances(const tdb::Product_t& product)
{
    // The built-in base map has no roads to route on.
    return product.GetRoutingFlag() != 0 && product.GetCode() != tdb::ProductDir_t::kBuiltInCode;
}

std::vector<geo::Position_t> BoxRing(const geo::Box_t& box)
{
    if (box.IsEmpty()) return {};
    return {geo::Position_t(box.North(), box.West()), geo::Position_t(box.North(), box.East()),
            geo::Position_t(box.South(), box.East()), geo::Position_t(box.South(), box.West())};
}

} // namespace app
