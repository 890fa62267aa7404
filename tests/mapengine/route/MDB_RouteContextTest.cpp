// The calculation context: maps, road finder indexes, decoded nodes and what the finishing
// passes read (nodes described, road kinds and labels, manoeuvres made from them) kept from one
// route calculation to the next give byte for byte the routes that calculations without it
// give, also when its bounds make it drop what it keeps; a map offered through another image is
// read afresh, never served from what was kept of the old one.

#include "MDB_RouteMaps.h"

#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/queries/MDB_RouteContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using routetest::RouteMaps_t;
using support::RnOptions_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

// An n x n grid with roads of mixed classes, a one-way row, a turn ban and (optionally) a
// diagonal road, so that routes turn, change maps and differ in the two modes.
RoadNetwork_t ContextGrid(std::uint32_t n, bool withShortcut)
{
    RoadNetwork_t net;
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c)
            net.junctions.push_back({2300000 + static_cast<std::int32_t>(r) * 50, 400000 + static_cast<std::int32_t>(c) * 50});
    for (std::uint32_t k = 0; k < 2 * n; ++k) {
        RnRoad_t road;
        for (std::uint32_t i = 0; i < n; ++i) road.junctions.push_back(k < n ? k * n + i : i * n + (k - n));
        road.roadClass = static_cast<std::uint8_t>(k % 4);
        if (k == 2) road.oneWay = true;
        net.roads.push_back(road);
    }
    net.bans.push_back({1, n + 1, n + 1});  // no turn from row 1 into column 1 at their crossing
    if (withShortcut) {
        RnRoad_t diagonal;
        for (std::uint32_t i = 0; i < n; ++i) diagonal.junctions.push_back(i * n + i);
        diagonal.roadClass = 0;
        net.roads.push_back(diagonal);
    }
    return net;
}

struct ContextSupply_t {
    RouteMaps_t* maps = nullptr;
    std::size_t next = 0;
};

int ContextSupplyMaps(int first, MDB_route_map_entry_type* entry, const MDB_box_type*, const MDB_box_type*,
                      const MDB_rte_cfg_type*, std::uintptr_t user)
{
    auto* s = reinterpret_cast<ContextSupply_t*>(user);
    if (first) s->next = 0;
    if (s->next >= s->maps->Count()) return 1;
    routetest::RouteMap_t& m = s->maps->Map(s->next++);
    entry->own = 0;
    entry->location = m.map.location;
    std::memcpy(entry->name, m.map.name, sizeof m.map.name);
    EXPECT_EQ(MDB_OK, MDB_get_map_info(&m.map, &entry->info, 0, nullptr));
    return 0;
}

// One calculation between two junctions (a little off them); the status and the result's bytes.
struct ContextRoute_t {
    int status = -1;
    std::vector<std::uint8_t> bytes;
};

ContextRoute_t ContextCalc(RouteMaps_t& maps, const RoadNetwork_t& net, std::uint32_t a, std::uint32_t b, bool fastest,
                           MDB_route_context_type* context)
{
    ContextSupply_t supply{&maps, 0};
    MDB_rte_cfg_type cfg;
    cfg.fastest = fastest ? 1 : 0;
    std::vector<std::uint8_t> buffer(1u << 20);
    MDB_route_req_type req;
    req.start = {(net.junctions[a].lat + 3) * 256, (net.junctions[a].lon + 11) * 256};
    req.end = {(net.junctions[b].lat + 11) * 256, (net.junctions[b].lon + 3) * 256};
    req.search_radius = 200;
    req.work_buffer = buffer.data();
    req.work_size = static_cast<std::uint32_t>(buffer.size());
    req.cfg = &cfg;
    req.map_supply = ContextSupplyMaps;
    req.user_data = reinterpret_cast<std::uintptr_t>(&supply);
    req.context = context;
    ContextRoute_t out;
    out.status = MDB_calc_route(&req);
    if (out.status == MDB_OK) out.bytes.assign(buffer.begin(), buffer.begin() + req.result_size);
    return out;
}

constexpr std::uint32_t kContextPairs[][2] = {{0, 63}, {63, 0}, {7, 56}, {9, 54}, {20, 22}, {17, 18}, {40, 3}, {0, 1}, {8, 25}};

TEST(RouteContext, KeptMapsAndNodesGiveTheSameRoutes)
{
    const RoadNetwork_t net = ContextGrid(8, true);
    RnOptions_t o;
    o.columns = 3;
    RouteMaps_t maps(net, o, false);
    ASSERT_GE(maps.Count(), 3u);
    // Without a context, then with contexts: roomy, and so tight (one map, 20 KB of nodes)
    // that they drop maps and nodes all the time. Each context serves every pair twice.
    struct {
        const char* name;
        std::uint32_t maxMaps;
        std::size_t nodeBytes;
    } const contexts[] = {{"roomy", 64, std::size_t{16} << 20}, {"one map, 20 KB of nodes", 1, std::size_t{20} << 10}, {"no node room", 2, 0}};
    for (bool fastest : {false, true}) {
        std::vector<ContextRoute_t> plain;
        for (const auto& p : kContextPairs) plain.push_back(ContextCalc(maps, net, p[0], p[1], fastest, nullptr));
        for (const auto& c : contexts) {
            SCOPED_TRACE(c.name);
            MDB_route_context_type* context = MDB_route_context_open(c.maxMaps, c.nodeBytes);
            ASSERT_NE(nullptr, context);
            for (int pass = 0; pass < 2; ++pass)
                for (std::size_t i = 0; i < std::size(kContextPairs); ++i) {
                    SCOPED_TRACE(testing::Message() << (fastest ? "fastest" : "shortest") << " pass " << pass << " pair " << i);
                    const ContextRoute_t r = ContextCalc(maps, net, kContextPairs[i][0], kContextPairs[i][1], fastest, context);
                    EXPECT_EQ(plain[i].status, r.status);
                    EXPECT_TRUE(plain[i].bytes == r.bytes);
                    EXPECT_LE(MDB_route_context_maps(context), c.maxMaps);
                    EXPECT_LE(MDB_route_cache_bytes(MDB_route_context_cache(context)), c.nodeBytes);
                }
            MDB_route_context_flush(context);
            EXPECT_EQ(0u, MDB_route_context_maps(context));
            EXPECT_EQ(0u, MDB_route_cache_bytes(MDB_route_context_cache(context)));
            MDB_route_context_close(context);
        }
        for (const ContextRoute_t& r : plain) EXPECT_EQ(MDB_OK, r.status);
    }
}

TEST(RouteContext, AMapOfferedThroughAnotherImageIsReadAfresh)
{
    // The same maps (names, ids, boxes) made again from a network that has lost its diagonal:
    // the kept maps of the first images must not answer for the second ones, even once the
    // first images are gone from the caller's side.
    const RoadNetwork_t before = ContextGrid(8, true), after = ContextGrid(8, false);
    RnOptions_t o;
    o.columns = 2;
    MDB_route_context_type* context = MDB_route_context_open();
    ASSERT_NE(nullptr, context);
    ContextRoute_t first;
    {
        RouteMaps_t maps(before, o, false);
        first = ContextCalc(maps, before, 0, 63, false, context);
        ASSERT_EQ(MDB_OK, first.status);
    }
    RouteMaps_t maps(after, o, false);
    const ContextRoute_t expected = ContextCalc(maps, after, 0, 63, false, nullptr);
    const ContextRoute_t again = ContextCalc(maps, after, 0, 63, false, context);
    ASSERT_EQ(MDB_OK, expected.status);
    EXPECT_EQ(MDB_OK, again.status);
    EXPECT_TRUE(expected.bytes == again.bytes);
    EXPECT_FALSE(first.bytes == again.bytes);  // the diagonal was shorter
    // Closing a context with maps still open releases them (the sanitizers see any leak).
    EXPECT_GT(MDB_route_context_maps(context), 0u);
    MDB_route_context_close(context);
    MDB_route_context_close(nullptr);
}

} // namespace
