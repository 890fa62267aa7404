#ifndef MDB_LANDMARKS_H
#define MDB_LANDMARKS_H
// MDB_Landmarks.h - lower bounds of the metres between two nodes of a road network from their
// distances to and from a few landmarks (the triangle inequality), over a network given as
// directed links with whole metres: the bounds that can steer a search on the top road levels,
// where roads run in rows and columns and the straight line falls far short of the way.
//
// The table holds, per node and landmark, the metres from the landmark and to it (MDB_LANDMARK_NO_METRES:
// no way). Landmarks are picked farthest first: the first the node farthest from the first
// node with a link, each next one the node farthest from the landmarks before it.
//
// MDB_landmark_bound(t, v, w) is at most the metres of the shortest way from v to w, and as a
// function of either node with the other held it changes along a link by no more than the
// link's metres (a potential whose reduced link costs stay non-negative, for a search towards
// w or back from v). Where a landmark shows that no way leads from v to w the bound is
// MDB_LANDMARK_NO_WAY: far above any real distance, and still such a potential (every node a
// link leads to from such a v gets it too).

#include <cstdint>
#include <limits>
#include <vector>

constexpr int MDB_LANDMARKS = 8;
constexpr std::uint32_t MDB_LANDMARK_NO_METRES = std::numeric_limits<std::uint32_t>::max();
constexpr double MDB_LANDMARK_NO_WAY = 1e10;  // metres

struct MDB_landmark_link_type {
    std::uint32_t from = 0, to = 0;
    std::uint32_t metres = 0;
};

// A network as adjacency arrays: node v's links go from first[v] to first[v + 1] in to and
// metres, forward (0) and reversed (1).
struct MDB_landmark_graph_type {
    std::uint32_t nodes = 0;
    std::vector<std::uint32_t> first[2], to[2], metres[2];
};

// The network of nodes 0 .. nodes - 1 with the links given (a link to or from a node outside
// is left out).
MDB_landmark_graph_type MDB_landmark_graph(std::uint32_t nodes, const std::vector<MDB_landmark_link_type>& links);

struct MDB_landmark_table_type {
    std::uint32_t nodes = 0;
    std::uint32_t marks[MDB_LANDMARKS] = {};
    int count = 0;  // landmarks picked (fewer where the network has fewer nodes with links)
    std::vector<std::uint32_t> from, to;  // [node * MDB_LANDMARKS + i]: metres from landmark i, to it
};

// The metres of the shortest ways from node `from` to every node (reversed: from every node to
// it); MDB_LANDMARK_NO_METRES where none leads.
std::vector<std::uint32_t> MDB_landmark_distances(const MDB_landmark_graph_type& g, std::uint32_t from, bool reversed);

MDB_landmark_table_type MDB_landmarks_pick(const MDB_landmark_graph_type& g);

// A lower bound of the metres from v to w (nodes of the table); see above.
double MDB_landmark_bound(const MDB_landmark_table_type& t, std::uint32_t v, std::uint32_t w);

#endif
