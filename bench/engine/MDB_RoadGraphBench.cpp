// The road network's records read per second: node records with the full decode of their link
// lists, the quick forward-link scan, and NET road records, over a generated chain of roads
// through a few hundred nodes (one routing record).

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/network/MDB_RoadNet.h"
#include "mapengine/network/MDB_Graph.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A chain of 60 roads is encoded into NET and NOD data, wrapped in a minimal map and opened
// through the normal map call. BuildNet also returns the node ids and road offsets, which the
// benchmarks use as lookup keys. The three benchmarks share one map, built on first use and
// outside their timed loops. The link benchmarks must read a node's record before its links, as
// the link calls take the filled node.
constexpr int kRoadGraphBenchRoads = 60;
constexpr int kRoadGraphBenchSpan = 3;  // node steps per road

struct RoadGraphBenchMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(4096);
    MDB_map_type map;
    support::BuiltNet_t net;

    RoadGraphBenchMap_t()
    {
        support::NetGraph_t g;
        g.lonBase = 0x10000000;
        g.latBase = 0x08000000;
        // Neighbouring roads share an end node, so 60 roads of 3 steps need 60 * 3 + 1 = 181
        // nodes.
        const int nodes = kRoadGraphBenchRoads * kRoadGraphBenchSpan + 1;
        g.nodes.resize(static_cast<std::size_t>(nodes));
        for (int i = 0; i < nodes; ++i) {
            // The largest value is 10 * 180 = 1800. The offsets are 16-bit, so a much longer chain
            // would need a smaller step.
            g.nodes[i].dlon = static_cast<std::int16_t>(10 * i);
            g.nodes[i].dlat = static_cast<std::int16_t>((i % 7) * 5);
        }
        for (int r = 0; r < kRoadGraphBenchRoads; ++r) {
            support::NetRoad_t road;
            road.cls = static_cast<std::uint8_t>(r % 6);
            road.oneWay = r % 3 == 0;
            // Road r covers nodes 3r to 3r + 3, and that last node is the first of road r + 1.
            road.firstNode = static_cast<std::uint16_t>(r * kRoadGraphBenchSpan);
            road.labels = {static_cast<std::uint32_t>(0x100 + r)};
            g.roads.push_back(road);
            for (int k = 0; k < kRoadGraphBenchSpan; ++k) {
                const int at = r * kRoadGraphBenchSpan + k;
                // Links are listed only toward the next node, so the last node of the chain gets
                // none here. The road index is cast to one byte, which limits this scheme to 256
                // roads.
                g.nodes[at].links.push_back({static_cast<std::uint8_t>(r), static_cast<std::uint16_t>(at + 1)});
            }
        }
        net = support::BuildNet(g);
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        // The subdivision is placed at the graph's base position, shifted down by 8 bits:
        // 0x08000000 becomes 0x080000.
        s.lat = g.latBase >> 8;
        s.lon = g.lonBase >> 8;
        s.halfWidth = 0x4000;
        s.halfHeight = 0x4000;
        d.subdivs.push_back(s);
        d.raw["NET"] = net.net;
        d.raw["NOD"] = net.nod;
        support::BuildMap(d).InstallInto(*image);
        // No benchmark state is available here to carry an error, so a failed open ends the
        // process.
        if (MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)) != MDB_OK) std::abort();
    }
    ~RoadGraphBenchMap_t() { MDB_close_map(&map); }
};

RoadGraphBenchMap_t& RoadGraphBenchMap()
{
    // Built on the first call and closed at program exit, so whichever benchmark runs first
    // triggers the setup, before its loop starts.
    static RoadGraphBenchMap_t m;
    return m;
}

void BM_NodeLinksDecoded(benchmark::State& state)
{
    RoadGraphBenchMap_t& m = RoadGraphBenchMap();
    // Allocated once and reused, so the loop does not measure this allocation.
    std::vector<MDB_link_type> links(16);
    std::int64_t decoded = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        MDB_node_type node;
        node.id = static_cast<std::int32_t>(m.net.nodeIds[i++ % m.net.nodeIds.size()]);
        MDB_route_rec_type rec;
        // The order matters: node.record is an input to the second call and is read only after the
        // first has succeeded.
        if (MDB_node_record(&m.map, &node) != MDB_OK || MDB_road_record(&m.map, node.record, &rec) != MDB_OK) {
            state.SkipWithError("node record");
            break;
        }
        int count = 0;
        MDB_link_req_type req;
        req.node = &node;
        req.record = &rec;
        req.links = links.data();
        req.room = static_cast<int>(links.size());
        // The number of links comes back through this pointer, and count is reset for each node.
        req.count = &count;
        if (MDB_read_node_links(&m.map, &req, nullptr) != MDB_OK) {
            state.SkipWithError("node links");
            break;
        }
        // Links are summed rather than nodes, so the reported rate is links per second.
        decoded += count;
    }
    state.counters["links"] = benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
}

void BM_ForwardLinkFound(benchmark::State& state)
{
    RoadGraphBenchMap_t& m = RoadGraphBenchMap();
    std::size_t i = 0;
    // 60 * 3 = 180 leaves out the final node, which has no next node to find.
    const std::size_t steps = static_cast<std::size_t>(kRoadGraphBenchRoads) * kRoadGraphBenchSpan;
    for (auto _ : state) {
        const std::size_t at = i++ % steps;
        MDB_node_type node;
        node.id = static_cast<std::int32_t>(m.net.nodeIds[at]);
        if (MDB_node_record(&m.map, &node) != MDB_OK) {
            state.SkipWithError("node record");
            break;
        }
        std::int32_t target = -1;
        // Dividing by the span gives the road that leaves the node forward: node 7 gives 7 / 3 =
        // 2, the road over nodes 6 to 9. A shared node such as 6 therefore selects the road that
        // starts there, not the one that ends there.
        MDB_link_find(&m.map, &node, -1, static_cast<std::int32_t>(m.net.roadOffsets[at / kRoadGraphBenchSpan]), &target,
                      nullptr);
        benchmark::DoNotOptimize(target);
    }
}

void BM_NetRoadRecordsRead(benchmark::State& state)
{
    RoadGraphBenchMap_t& m = RoadGraphBenchMap();
    std::size_t i = 0;
    for (auto _ : state) {
        MDB_ulnk_hdr_type rec;
        // The keys are the offsets returned by BuildNet, not road indexes.
        const int st = MDB_road_get(&m.map, static_cast<std::int32_t>(m.net.roadOffsets[i++ % m.net.roadOffsets.size()]), &rec);
        if (st != MDB_OK) {
            state.SkipWithError("road record");
            break;
        }
        benchmark::DoNotOptimize(rec.labels[0]);
    }
}

} // namespace

BENCHMARK(BM_NodeLinksDecoded);
BENCHMARK(BM_ForwardLinkFound);
BENCHMARK(BM_NetRoadRecordsRead);
