#ifndef TESTS_MAPENGINE_ROUTE_MDB_ROUTESTATEGRAPH_H
#define TESTS_MAPENGINE_ROUTE_MDB_ROUTESTATEGRAPH_H
// MDB_RouteStateGraph.h - what the tests of restrictions along several links share: the layouts
// their maps are written in, and Boost's Dijkstra over a graph whose first vertices are the
// junctions (the sources) and whose other vertices are states of a path (a directed edge with
// what the path did before it), as their reference.

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace routetest {

// How a map writes its restrictions along several links: link-list form, node format, and
// whether they are listed only at the node their last link leaves.
struct RestrLayout_t {
    const char* label;
    bool compact, classic, atTurn;
};
inline constexpr RestrLayout_t kRestrLayouts[] = {
    {"full form", false, false, false},
    {"compact form", true, false, false},
    {"classic node groups", false, true, false},
    {"full form, listed at the last turn only", false, false, true},
    {"classic node groups, listed at the last turn only", false, true, true},
};

using StateGraph_t = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                           boost::property<boost::edge_weight_t, double>>;

struct StatePath_t {
    bool found = false;
    double cost = 0;
    std::vector<std::size_t> states;  // from the first one after the source to the last
};

// The cheapest path from source vertex `from` to a state (a vertex from `first` on) that `ends`
// accepts.
template <typename Ends>
StatePath_t CheapestStatePath(const StateGraph_t& graph, std::size_t from, std::size_t first, Ends ends)
{
    const std::size_t n = boost::num_vertices(graph);
    std::vector<double> dist(n);
    std::vector<StateGraph_t::vertex_descriptor> pred(n);
    boost::dijkstra_shortest_paths(graph, from, boost::distance_map(dist.data()).predecessor_map(pred.data()));
    StatePath_t path;
    std::size_t best = n;
    for (std::size_t v = first; v < n; ++v)
        if (ends(v) && dist[v] < std::numeric_limits<double>::max() && (best == n || dist[v] < dist[best])) best = v;
    if (best == n) return path;
    path.found = true;
    path.cost = dist[best];
    for (std::size_t v = best; v >= first; v = pred[v]) path.states.insert(path.states.begin(), v);
    return path;
}

} // namespace routetest

#endif
