// SUP_RouteReference.cpp - Boost Graph's Dijkstra over a road network description.

#include "support/SUP_RouteReference.h"

// GCC's optimiser sees Boost's optional edge iterators as possibly unset (they are not).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace support {

// Named (not anonymous) because the reference's graphs, declared in the header, hold them.
namespace reference_detail {

using RefGraph_t = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, double>>;
using RefVertex_t = RefGraph_t::vertex_descriptor;

// A directed step of the description: from a junction to the next along a road.
struct RefArc_t {
    std::uint32_t from, to, road;
    std::uint32_t metres;
    double cost;
    std::uint8_t leave = 0;   // heading at from towards the next point
    std::uint8_t arrive = 0;  // heading at to back towards the point before it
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
            if (std::isinf(c)) continue;  // closed
            const RnPos_t& pa = net.junctions[a];
            const RnPos_t& pb = net.junctions[b];
            const bool shaped = e < road.shapes.size() && !road.shapes[e].empty();
            const RnPos_t& afterA = shaped ? road.shapes[e].front() : pb;
            const RnPos_t& beforeB = shaped ? road.shapes[e].back() : pa;
            arcs.push_back({a, b, r, m, c, RnBearing(pa, afterA), RnBearing(pb, beforeB)});
            if (!road.oneWay || !options.oneWays) arcs.push_back({b, a, r, m, c, RnBearing(pb, beforeB), RnBearing(pa, afterA)});
        }
    }
    return arcs;
}

struct RefDone_t {};

// Counts the vertices settled and stops the search once none queued can improve the best end
// found (an arc into the end, counted with its own cost).
struct RefVisitor_t : boost::default_dijkstra_visitor {
    const std::vector<RefArc_t>* arcs = nullptr;
    std::uint32_t to = 0;
    const double* dist = nullptr;
    double* best = nullptr;
    std::uint32_t* bestArc = nullptr;
    std::uint64_t* settled = nullptr;
    void examine_vertex(RefVertex_t u, const RefGraph_t&) const
    {
        ++*settled;
        if (dist[u] >= *best) throw RefDone_t{};
        const RefArc_t& a = (*arcs)[u];
        if (a.to == to && dist[u] + a.cost < *best) {
            *best = dist[u] + a.cost;
            *bestArc = static_cast<std::uint32_t>(u);
        }
    }
};

} // namespace reference_detail

using namespace reference_detail;

// The junction graph, and the graph of arcs: a vertex per arc, standing at its start; the edge
// from arc i to arc k (k leaves where i ends, unless a ban forbids the turn) costs arc i.
struct RouteReference_t::Graphs_t {
    std::vector<RefArc_t> arcs;
    std::vector<std::vector<std::uint32_t>> leaving, arriving;  // per junction: arcs
    RefGraph_t junctions, steps;
};

RouteReference_t::RouteReference_t(const RoadNetwork_t& net, const RefOptions_t& options) : graphs_(new Graphs_t)
{
    Graphs_t& g = *graphs_;
    g.arcs = RefArcs(net, options);
    g.leaving.assign(net.junctions.size(), {});
    g.arriving.assign(net.junctions.size(), {});
    for (std::uint32_t i = 0; i < g.arcs.size(); ++i) {
        g.leaving.at(g.arcs[i].from).push_back(i);
        g.arriving.at(g.arcs[i].to).push_back(i);
    }
    g.junctions = RefGraph_t(net.junctions.size());
    for (const RefArc_t& a : g.arcs) boost::add_edge(a.from, a.to, a.cost, g.junctions);
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> banned;
    if (options.bans)
        for (const RnTurnBan_t& b : net.bans) banned.insert({b.from, b.via, b.to});
    g.steps = RefGraph_t(g.arcs.size());
    for (std::uint32_t i = 0; i < g.arcs.size(); ++i)
        for (std::uint32_t k : g.leaving[g.arcs[i].to])
            if (!banned.count({g.arcs[i].road, g.arcs[i].to, g.arcs[k].road})) {
                double turn = 0;
                if (options.turn) {
                    turn = options.turn(g.arcs[i].road, g.arcs[k].road, g.arcs[i].arrive, g.arcs[k].leave);
                    if (turn < 0) continue;
                    if (options.turnCap) turn = std::min(turn, options.turnCap(net.roads[g.arcs[k].road], g.arcs[k].metres));
                }
                boost::add_edge(i, k, g.arcs[i].cost + turn, g.steps);
            }
}

RouteReference_t::~RouteReference_t() = default;

std::vector<double> RouteReference_t::Costs(std::uint32_t from) const
{
    std::vector<double> dist(boost::num_vertices(graphs_->junctions), 0);
    std::vector<RefVertex_t> pred(dist.size(), 0);
    boost::dijkstra_shortest_paths(graphs_->junctions, boost::vertex(from, graphs_->junctions),
                                   boost::predecessor_map(pred.data()).distance_map(dist.data()));
    return dist;
}

RefRoute_t RouteReference_t::Route(std::uint32_t from, std::uint32_t to) const
{
    const Graphs_t& g = *graphs_;
    RefRoute_t route;
    if (from == to) {
        route.found = true;
        route.junctions = {from};
        return route;
    }
    const std::vector<std::uint32_t>& sources = g.leaving.at(from);
    if (sources.empty() || g.arriving.at(to).empty()) return route;
    const std::size_t n = boost::num_vertices(g.steps);
    std::vector<double> dist(n, 0);
    std::vector<RefVertex_t> pred(n, 0);
    const auto index = boost::get(boost::vertex_index, g.steps);
    // The end: the cheapest arc into it, counted with its own cost.
    std::uint32_t best = 0;
    double cost = std::numeric_limits<double>::max();
    RefVisitor_t visitor;
    visitor.arcs = &g.arcs;
    visitor.to = to;
    visitor.dist = dist.data();
    visitor.best = &cost;
    visitor.bestArc = &best;
    visitor.settled = &route.settled;
    try {
        boost::dijkstra_shortest_paths(g.steps, sources.begin(), sources.end(), pred.data(), dist.data(),
                                       boost::get(boost::edge_weight, g.steps), index, std::less<double>(),
                                       boost::closed_plus<double>(), std::numeric_limits<double>::max(), 0.0, visitor);
    } catch (const RefDone_t&) {
    }
    if (cost == std::numeric_limits<double>::max()) return route;
    route.found = true;
    route.cost = cost;
    std::vector<std::uint32_t> steps = {best};
    while (pred[steps.back()] != steps.back()) steps.push_back(static_cast<std::uint32_t>(pred[steps.back()]));
    std::reverse(steps.begin(), steps.end());
    route.junctions.push_back(from);
    for (std::uint32_t s : steps) {
        route.junctions.push_back(g.arcs[s].to);
        route.roads.push_back(g.arcs[s].road);
        route.metres += g.arcs[s].metres;
    }
    return route;
}

RefRoute_t ReferenceRoute(const RoadNetwork_t& net, std::uint32_t from, std::uint32_t to, const RefOptions_t& options)
{
    return RouteReference_t(net, options).Route(from, to);
}

std::vector<double> ReferenceCosts(const RoadNetwork_t& net, std::uint32_t from, const RefOptions_t& options)
{
    return RouteReference_t(net, options).Costs(from);
}

} // namespace support
