// Cost of the route search's inner step: taking each link of a node (turn, crossing, flag costs
// and penalties), in time and distance mode, and the distance estimate of a reached node.

#include "mapengine/network/MDB_RouteCost.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A junction of six links on roads of mixed classes, some with toll, unpaved or access bits.
std::vector<MDB_link_type> Junction()
{
    std::vector<MDB_link_type> links;
    const std::uint8_t headings[6] = {0, 40, 64, 128, 170, 200};
    for (int i = 0; i < 6; ++i) {
        MDB_link_type l;
        l.target = 100 + static_cast<std::uint32_t>(i);
        // Roads repeat as 10, 11, 12, 10, 11, 12, so links 1 and 4 lie on road 11, the arriving
        // road set in TakeLinks, and the others change road.
        l.road = 10 + static_cast<std::uint32_t>(i % 3);
        l.length = 120 + 37 * static_cast<std::uint32_t>(i);
        // The classes run from 1 to 6; with six links the remainder by 8 never wraps.
        l.flags = (static_cast<std::uint32_t>(i + 1) % 8) << MDB_LINK_CLASS_SHIFT;
        l.flags |= static_cast<std::uint32_t>(i % 3) << MDB_LINK_ROAD_LEVEL_SHIFT;
        if (i == 2) l.flags |= MDB_LINK_TOLL;
        // Link 4 combines two conditions, so one link carries both the unpaved and the access
        // bits.
        if (i == 4) l.flags |= MDB_LINK_UNPAVED | (2u << MDB_LINK_ACCESS_SHIFT);
        l.heading = headings[i];
        l.class_byte = static_cast<std::uint8_t>(i == 5 ? 3 : 7);
        links.push_back(l);
    }
    return links;
}

void TakeLinks(benchmark::State& state, bool fastest)
{
    MDB_rte_cfg_type cfg;
    cfg.fastest = fastest ? 1 : 0;
    cfg.toll_factor = 2;
    cfg.unpaved_factor = 20;
    cfg.allow_u_turns = 1;
    cfg.search_speed[4] = 180;
    MDB_route_ctx_type ctx;
    // The setup runs once per benchmark, so the loop measures only the per-link cost.
    MDB_route_cost_setup(&ctx, &cfg, 0x6A000000u);
    MDB_rte_map_type slot;
    const std::vector<MDB_link_type> links = Junction();
    MDB_link_cost_in_type in;
    in.slot = &slot;
    // The whole list is passed along with the single link, so the cost call can see the other
    // links of the junction.
    in.node_links = links.data();
    in.node_link_count = static_cast<int>(links.size());
    in.arriving_road = 11;
    in.arriving_class = 5;
    in.arriving_level = 1;
    in.arriving_heading = 8;
    MDB_link_cost_out_type out;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const MDB_link_type& l : links) {
            // Only the link changes between calls; the arrival data stays the same for all six.
            in.link = &l;
            // A link that does not return MDB_OK adds nothing to the sum but still counts as an
            // item below.
            if (MDB_link_cost(&ctx, &in, &out) == MDB_OK) sum += out.total();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(links.size()));
}

void BM_LinkCostFastest(benchmark::State& state) { TakeLinks(state, true); }
void BM_LinkCostDistance(benchmark::State& state) { TakeLinks(state, false); }

void BM_DistEstimate(benchmark::State& state)
{
    MDB_route_ctx_type ctx;
    // The estimate is set up without a route configuration, unlike the link costs.
    MDB_route_cost_setup(&ctx, nullptr, 0x6A000000u);
    MDB_position_type a{0x20000000, 0x01000000};
    const MDB_position_type b{0x20400000, 0x01300000};
    for (auto _ : state) {
        benchmark::DoNotOptimize(MDB_dist_estimate(&ctx, &a, &b));
        // Moving the start a little each time gives every call a different input from the one
        // before, so one result cannot serve for the whole loop.
        a.lat += 17;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_LinkCostFastest);
BENCHMARK(BM_LinkCostDistance);
BENCHMARK(BM_DistEstimate);
