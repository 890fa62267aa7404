#ifndef TESTS_SUPPORT_SUP_ROUTEREFERENCE_H
#define TESTS_SUPPORT_SUP_ROUTEREFERENCE_H
// SUP_RouteReference.h - the route a road network description allows, found by Boost Graph's
// Dijkstra over the description itself (never over decoded maps), as the independent reference
// of the route search tests: over the junction graph, or with turn bans over the graph of
// directed edges, so that a banned turn is never taken.

#include "support/SUP_RoadNetwork.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace support {

struct RefOptions_t {
    bool oneWays = true;  // one-way roads only in their direction
    bool bans = true;     // no banned turns (the edge graph)
    // The cost of an edge of a road, its length given; none: the metres. Infinite: the edge is
    // closed.
    std::function<double(const RnRoad_t&, std::uint32_t metres)> cost;
    // The cost of passing a junction, arriving on road in and leaving on road out; back is the
    // heading at the junction towards the point the route comes from, ahead towards the point
    // it goes to (1/256 circle, RnBearing). Negative: the turn may not be taken. Applied on the
    // graph of directed edges (Route), which it then always uses.
    std::function<double(std::uint32_t in, std::uint32_t out, std::uint8_t back, std::uint8_t ahead)> turn;
    // The most a junction's turn cost may be, given the road left on and the metres of its
    // step (none: no bound).
    std::function<double(const RnRoad_t& out, std::uint32_t metres)> turnCap;
};

struct RefRoute_t {
    bool found = false;
    double cost = 0;
    std::uint64_t metres = 0;
    std::vector<std::uint32_t> junctions;  // from the start to the end
    std::vector<std::uint32_t> roads;      // the road of each step
    std::uint64_t settled = 0;             // vertices the search took off its queue
};

// The graphs of a network, built once for many routes.
class RouteReference_t {
public:
    explicit RouteReference_t(const RoadNetwork_t& net, const RefOptions_t& options = {});
    ~RouteReference_t();
    // The cheapest route between two junctions. The search stops once no queued vertex can
    // lead to a cheaper end.
    RefRoute_t Route(std::uint32_t from, std::uint32_t to) const;
    // The cheapest cost from a junction to every junction over the junction graph, turn bans
    // not applied (std::numeric_limits<double>::max() where none).
    std::vector<double> Costs(std::uint32_t from) const;

private:
    struct Graphs_t;
    std::unique_ptr<Graphs_t> graphs_;
};

// One route, or one set of costs, over graphs built for it.
RefRoute_t ReferenceRoute(const RoadNetwork_t& net, std::uint32_t from, std::uint32_t to, const RefOptions_t& options = {});
std::vector<double> ReferenceCosts(const RoadNetwork_t& net, std::uint32_t from, const RefOptions_t& options = {});

} // namespace support

#endif
