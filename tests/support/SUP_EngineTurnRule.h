#ifndef TESTS_SUPPORT_SUP_ENGINETURNRULE_H
#define TESTS_SUPPORT_SUP_ENGINETURNRULE_H
// SUP_EngineTurnRule.h - the map engine's rule against turning back, as a turn rule of the route
// reference (support::RefOptions_t::turn): a route does not go straight back along the road it
// came by, nor take a turn in the cost model's U-turn band, unless the configuration allows
// U-turns. Every other turn costs the reference nothing. For programs that link the engine.

#include "mapengine/network/MDB_RouteCost.h"
#include "support/SUP_RoadNetwork.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace support {

inline std::function<double(std::uint32_t, std::uint32_t, std::uint8_t, std::uint8_t)> EngineTurnRule(const RoadNetwork_t& net,
                                                                                                     const MDB_rte_cfg_type* cfg = nullptr)
{
    auto ctx = std::make_shared<MDB_route_ctx_type>();
    auto own = std::make_shared<MDB_rte_cfg_type>(MDB_rte_cfg_or_default(cfg));
    MDB_route_cost_setup(ctx.get(), own.get(), 0x80000000u);
    return [ctx, own, &net](std::uint32_t in, std::uint32_t out, std::uint8_t back, std::uint8_t ahead) -> double {
        if (own->allow_u_turns) return 0;
        if (in == out && back == ahead) return -1;  // back along the same road
        const std::uint8_t heading = static_cast<std::uint8_t>(back + 128);
        if (heading == ahead) return 0;
        bool uTurn = false;
        MDB_rte_map_type slot;
        (void)MDB_turn_cost(ctx.get(), &slot, net.roads[in].roadClass, net.roads[out].roadClass, net.roads[in].level,
                            net.roads[out].level, heading, ahead, false, false, false, false, false, &uTurn);
        return uTurn ? -1 : 0;
    };
}

} // namespace support

#endif
