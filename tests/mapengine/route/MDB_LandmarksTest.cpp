// Landmark distances and bounds against Boost Graph's Dijkstra: on a generated country's top
// road network (levels 3 and 4), and on a small network of one-way links whose parts do not
// all reach each other. The table's distances must be Boost's; each bound at most the shortest
// way, "no way" only where Boost finds none, and the bound a potential of non-negative reduced
// link costs in either node (what lets a search be keyed by it).

#include "mapengine/network/MDB_Landmarks.h"

#include "support/SUP_RoadNetwork.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/reverse_graph.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using BoostGraph_t = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                           boost::property<boost::edge_weight_t, std::uint64_t>>;

struct Network_t {
    std::uint32_t nodes = 0;
    std::vector<MDB_landmark_link_type> links;
};

// Boost's metres from (reversed: to) one node; MDB_LANDMARK_NO_METRES where no way leads.
std::vector<std::uint32_t> BoostDistances(const Network_t& n, std::uint32_t from, bool reversed)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> arcs;
    std::vector<std::uint64_t> weights;
    for (const MDB_landmark_link_type& l : n.links) {
        arcs.push_back(reversed ? std::make_pair(l.to, l.from) : std::make_pair(l.from, l.to));
        weights.push_back(l.metres);
    }
    const BoostGraph_t g(arcs.begin(), arcs.end(), weights.begin(), n.nodes);
    std::vector<std::uint64_t> dist(n.nodes);
    constexpr std::uint64_t kInf = std::numeric_limits<std::uint64_t>::max();
    boost::dijkstra_shortest_paths(g, from, boost::distance_map(dist.data()).distance_inf(kInf));
    std::vector<std::uint32_t> out(n.nodes);
    for (std::uint32_t v = 0; v < n.nodes; ++v) out[v] = dist[v] == kInf ? MDB_LANDMARK_NO_METRES : static_cast<std::uint32_t>(dist[v]);
    return out;
}

// Checks the table against Boost, and the bounds towards and from each of `ends` (all nodes:
// an empty list) over every node and link.
void CheckNetwork(const Network_t& n, std::vector<std::uint32_t> ends)
{
    const MDB_landmark_graph_type g = MDB_landmark_graph(n.nodes, n.links);
    const MDB_landmark_table_type t = MDB_landmarks_pick(g);
    ASSERT_GT(t.count, 0);
    for (int i = 0; i < t.count; ++i) {
        const std::vector<std::uint32_t> from = BoostDistances(n, t.marks[i], false), to = BoostDistances(n, t.marks[i], true);
        for (std::uint32_t v = 0; v < n.nodes; ++v) {
            ASSERT_EQ(t.from[std::size_t{v} * MDB_LANDMARKS + i], from[v]) << "landmark " << i << " node " << v;
            ASSERT_EQ(t.to[std::size_t{v} * MDB_LANDMARKS + i], to[v]) << "landmark " << i << " node " << v;
        }
    }
    if (ends.empty())
        for (std::uint32_t v = 0; v < n.nodes; ++v) ends.push_back(v);
    for (const std::uint32_t e : ends) {
        const std::vector<std::uint32_t> to = BoostDistances(n, e, true), from = BoostDistances(n, e, false);
        for (std::uint32_t v = 0; v < n.nodes; ++v) {
            // Towards e from v, and from e to v.
            const double b = MDB_landmark_bound(t, v, e), r = MDB_landmark_bound(t, e, v);
            if (to[v] != MDB_LANDMARK_NO_METRES) ASSERT_LE(b, to[v]) << v << " to " << e;
            if (from[v] != MDB_LANDMARK_NO_METRES) ASSERT_LE(r, from[v]) << e << " to " << v;
        }
        for (const MDB_landmark_link_type& l : n.links) {
            ASSERT_LE(MDB_landmark_bound(t, l.from, e), l.metres + MDB_landmark_bound(t, l.to, e)) << l.from << "-" << l.to << " to " << e;
            ASSERT_LE(MDB_landmark_bound(t, e, l.to), l.metres + MDB_landmark_bound(t, e, l.from)) << e << " to " << l.from << "-" << l.to;
        }
    }
}

TEST(Landmarks, GeneratedCountryTopNetworkAgainstBoost)
{
    support::CountryOptions_t o;
    o.townsX = o.townsY = 5;
    o.streets = 6;
    const support::RoadNetwork_t net = support::GeneratedCountry(o);
    Network_t n;
    std::vector<std::uint32_t> node(net.junctions.size(), MDB_LANDMARK_NO_METRES);
    const auto at = [&](std::uint32_t j) {
        if (node[j] == MDB_LANDMARK_NO_METRES) node[j] = n.nodes++;
        return node[j];
    };
    for (const support::RnRoad_t& r : net.roads) {
        if (r.level < 3 || !r.Routable()) continue;
        for (std::size_t i = 0; i + 1 < r.junctions.size(); ++i) {
            const std::uint32_t a = at(r.junctions[i]), b = at(r.junctions[i + 1]), m = support::RnEdgeMetres(net, r, i);
            n.links.push_back({a, b, m});
            if (!r.oneWay) n.links.push_back({b, a, m});
        }
    }
    ASSERT_GT(n.nodes, 200u);
    // Ends spread over the network; the bounds must also beat the straight line somewhere to be
    // worth their table: at least one pair where the bound reaches the way's full metres.
    std::vector<std::uint32_t> ends;
    for (std::uint32_t v = 0; v < n.nodes; v += n.nodes / 23) ends.push_back(v);
    CheckNetwork(n, ends);
    const MDB_landmark_table_type t = MDB_landmarks_pick(MDB_landmark_graph(n.nodes, n.links));
    EXPECT_EQ(t.count, MDB_LANDMARKS);
    const std::vector<std::uint32_t> to = BoostDistances(n, ends[1], true);
    std::uint32_t exact = 0;
    for (std::uint32_t v = 0; v < n.nodes; ++v) exact += to[v] != MDB_LANDMARK_NO_METRES && MDB_landmark_bound(t, v, ends[1]) == to[v];
    EXPECT_GT(exact, 0u);
}

// 0 <-> 1 <-> 2 -> 3 <-> 4 (3 and 4 reach nothing else), 5 -> 0 (nothing reaches 5), 6 alone; 1 and
// 7 are twin nodes (a link of 0 metres both ways); 8 -> 0 and 8 -> 9, a dead end that no node the
// landmarks reach leads to (only the ways to the landmarks tell that 9 reaches none of them).
TEST(Landmarks, OneWayPartsAgainstBoost)
{
    Network_t n;
    n.nodes = 10;
    n.links = {{0, 1, 100}, {1, 0, 100}, {1, 2, 50}, {2, 1, 70}, {2, 3, 40}, {3, 4, 30}, {4, 3, 30}, {5, 0, 20}, {1, 7, 0}, {7, 1, 0}, {8, 0, 60}, {8, 9, 5}};
    CheckNetwork(n, {});
    const MDB_landmark_table_type t = MDB_landmarks_pick(MDB_landmark_graph(n.nodes, n.links));
    struct Case_t {
        std::uint32_t v, w;
        bool noWay;
    };
    // No way out of the one-way part, none into the node nothing reaches; every other pair of
    // the part the landmarks lie in has a way.
    const Case_t cases[] = {{3, 0, true}, {4, 2, true}, {0, 5, true}, {2, 5, true}, {9, 0, true}, {9, 8, true}, {0, 4, false}, {7, 3, false}, {5, 4, false}, {1, 7, false}, {8, 4, false}};
    for (const Case_t& c : cases)
        EXPECT_EQ(MDB_landmark_bound(t, c.v, c.w) >= MDB_LANDMARK_NO_WAY, c.noWay) << c.v << " to " << c.w;
}

} // namespace
