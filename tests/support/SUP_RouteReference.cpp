// SUP_RouteReference.cpp - Boost Graph's Dijkstra over a road network description.

#include "support/SUP_RouteReference.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>

namespace support {

namespace {

using RefGraph_t = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, double>>;

// A directed step of the description: from a junction to the next along a road.
struct RefArc_t {
    std::uint32_t from, to, road;
    std::uint32_t metres;
    double cost;
};

std::vector<RefArc_t> RefArcs(const RoadNetwork_t& net, const RefOptions_t& options)
{
    std::vector<RefArc_t> arcs;
    for (std::uint32_t r = 0; r < net.roads.size(); ++r) {
        const RnRoad_t& road = net.roads[r];
        for (std::size_t e = 0; e + 1 < road.junctions.size(); ++e) {
            const std::uint32_t a = road.junctions[e], b = road.junctions[e + 1];
            if (a == b) continue;
            const std::uint32_t m = RnEdgeMetres(net, road, e);
            const double c = options.cost ? options.cost(road, m) : double(m);
            arcs.push_back({a, b, r, m, c});
            if (!road.oneWay || !options.oneWays) arcs.push_back({b, a, r, m, c});
        }
    }
    return arcs;
}

struct RefRun_t {
    std::vector<double> dist;
    std::vector<RefGraph_t::vertex_descriptor> pred;
};

RefRun_t RefDijkstra(const RefGraph_t& g, std::size_t source)
{
    RefRun_t run;
    run.dist.assign(boost::num_vertices(g), 0);
    run.pred.assign(boost::num_vertices(g), 0);
    boost::dijkstra_shortest_paths(g, boost::vertex(source, g),
                                   boost::predecessor_map(run.pred.data()).distance_map(run.dist.data()));
    return run;
}

} // namespace

std::vector<double> ReferenceCosts(const RoadNetwork_t& net, std::uint32_t from, const RefOptions_t& options)
{
    RefGraph_t g(net.junctions.size());
    for (const RefArc_t& a : RefArcs(net, options)) boost::add_edge(a.from, a.to, a.cost, g);
    return RefDijkstra(g, from).dist;
}

RefRoute_t ReferenceRoute(const RoadNetwork_t& net, std::uint32_t from, std::uint32_t to, const RefOptions_t& options)
{
    RefRoute_t route;
    const std::vector<RefArc_t> arcs = RefArcs(net, options);
    // Vertices: one per arc (standing at its end, having come along it), then a start vertex
    // and an end vertex. An arc follows another at their shared junction unless a ban forbids
    // the turn; the step onto an arc costs the arc.
    const std::size_t n = arcs.size(), start = n, end = n + 1;
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> banned;
    if (options.bans)
        for (const RnTurnBan_t& b : net.bans) banned.insert({b.from, b.via, b.to});
    std::vector<std::vector<std::uint32_t>> leaving(net.junctions.size());
    for (std::uint32_t i = 0; i < n; ++i) leaving[arcs[i].from].push_back(i);
    RefGraph_t g(n + 2);
    for (std::uint32_t i = 0; i < n; ++i) {
        const RefArc_t& in = arcs[i];
        for (std::uint32_t k : leaving[in.to])
            if (!banned.count({in.road, in.to, arcs[k].road})) boost::add_edge(i, k, arcs[k].cost, g);
        if (in.to == to) boost::add_edge(i, end, 0.0, g);
    }
    for (std::uint32_t k : leaving[from]) boost::add_edge(start, k, arcs[k].cost, g);
    if (from == to) {
        route.found = true;
        route.junctions = {from};
        return route;
    }
    const RefRun_t run = RefDijkstra(g, start);
    if (run.dist[end] == std::numeric_limits<double>::max() || run.pred[end] == end) return route;
    route.found = true;
    route.cost = run.dist[end];
    std::vector<std::uint32_t> steps;
    for (std::size_t v = run.pred[end]; v != start; v = run.pred[v]) steps.push_back(static_cast<std::uint32_t>(v));
    std::reverse(steps.begin(), steps.end());
    route.junctions.push_back(from);
    for (std::uint32_t s : steps) {
        route.junctions.push_back(arcs[s].to);
        route.roads.push_back(arcs[s].road);
        route.metres += arcs[s].metres;
    }
    return route;
}

} // namespace support
