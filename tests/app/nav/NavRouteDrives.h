#ifndef TESTS_APP_NAV_NAVROUTEDRIVES_H
#define TESTS_APP_NAV_NAVROUTEDRIVES_H
// NavRouteDrives.h - routes to drive for the map matching tests and benchmark: legs between
// junctions of a road network calculated by the map library over all of a product's maps (the
// engine's nodes turned into road geometry as route calculation turns them), without windows.

#include "app/route/APP_RouteCalc.h"
#include "app/route/APP_RoutePrefs.h"
#include "mpl/MPL_RoadGeometry.h"
#include "mpl/MPL_RouteMaps.h"
#include "support/SUP_RoadNetwork.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <random>
#include <vector>

namespace navtest {

class RouteDrives_t {
public:
    RouteDrives_t(mpl::RouteMaps_t& maps, const MDB_rte_cfg_type& config) : maps_(maps), config_(config) {}

    // The road geometry of the route between two positions; empty when the engine found none
    // (failed then says what went wrong, when something did). With a heading (1/256 circle) the
    // route starts as that of a vehicle moving that way.
    std::vector<geo::Position_t> Route(const geo::Position_t& from, const geo::Position_t& to,
                                       std::optional<std::uint8_t> heading = std::nullopt)
    {
        MDB_rte_cfg_type cfg = config_;
        std::uint8_t headingByte = heading.value_or(0);
        if (heading) cfg.start_heading = &headingByte;
        mpl::RouteAnswer_t answer;
        failed.clear();
        try {
            answer = mpl::CalculateRoute(maps_, MDB_position_type{from.GetLatitude(), from.GetLongitude()},
                                         MDB_position_type{to.GetLatitude(), to.GetLongitude()}, cfg, 500);
        } catch (const glo::Assert_t& e) {
            failed = std::string(e.GetSourceFile()) + ":" + std::to_string(e.GetLine());
            return {};
        } catch (const glo::Exception_t&) {
            return {};  // no route: the engine's own answer
        }
        if (answer.route.nodes.size() < 2) return {};
        const std::vector<app::LegNode_t> nodes = app::LegNodesOf(answer.route);
        app::LegOutcome_t out;
        const auto geometry = [this](std::uint32_t mapId, std::uint32_t roadId) -> const mpl::RoadGeometry_t& {
            const auto key = std::make_pair(mapId, roadId);
            auto found = roads_.find(key);
            if (found == roads_.end()) found = roads_.emplace(key, mpl::LoadRoadGeometry(maps_, mapId, roadId)).first;
            return found->second;
        };
        try {
            if (!app::ConvertLegNodes(nodes, nodes.front().position, nodes.back().position, geometry, [] { return false; },
                                      [](std::size_t, std::size_t) {}, out))
                return {};
        } catch (const glo::Exception_t&) {
            return {};
        }
        std::vector<geo::Position_t> line;
        const auto add = [&line](const udb::Path_t& leg) {
            for (const geo::Position_t& q : leg.points)
                if (line.empty() || !(line.back() == q)) line.push_back(q);
        };
        add(out.viaLeg);
        for (const app::GeneratedPoint_t& p : out.points) add(p.leg);
        return line;
    }

    // count routes between junctions of the network 1.5 to 6 km apart, the same for a seed. With
    // a window, the second junction is one of the window junctions that follow the first in the
    // network's order (a large network's junctions lie near those next to them; a pair drawn from
    // all of them is rarely close enough).
    std::vector<std::vector<geo::Position_t>> Routes(const support::RoadNetwork_t& net, std::size_t count, std::uint32_t seed,
                                                     std::size_t window = 0)
    {
        std::vector<std::uint32_t> onRoad;
        std::vector<bool> seen(net.junctions.size(), false);
        for (const support::RnRoad_t& r : net.roads)
            for (std::uint32_t j : r.junctions)
                if (!seen[j]) {
                    seen[j] = true;
                    onRoad.push_back(j);
                }
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::size_t> pick(0, onRoad.size() - 1);
        std::vector<std::vector<geo::Position_t>> routes;
        for (int attempt = 0; routes.size() < count && attempt < int(count) * 20; ++attempt) {
            const std::size_t first = pick(random);
            const std::size_t second = window == 0 ? pick(random) : std::min(onRoad.size() - 1, first + pick(random) % window);
            const support::RnPos_t& a = net.junctions[onRoad[first]];
            const support::RnPos_t& b = net.junctions[onRoad[second]];
            const geo::Position_t from(a.lat * 256, a.lon * 256), to(b.lat * 256, b.lon * 256);
            const double metres = geo::ArcDistance(from, to) / 107.17318796639714;
            if (metres < 1500 || metres > 6000) continue;
            std::vector<geo::Position_t> line = Route(from, to);
            if (line.size() >= 2) routes.push_back(std::move(line));
        }
        return routes;
    }

    std::string failed;

private:
    mpl::RouteMaps_t& maps_;
    MDB_rte_cfg_type config_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, mpl::RoadGeometry_t> roads_;
};

} // namespace navtest

#endif
