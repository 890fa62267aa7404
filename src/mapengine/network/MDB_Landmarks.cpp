// MDB_Landmarks.cpp - landmark distances and the lower bounds taken from them.

#include "mapengine/network/MDB_Landmarks.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

// Packs a list of directed links into offset arrays for both directions, runs shortest-path
// searches from a few chosen nodes and turns the stored metres into lower bounds. The packed
// network goes to MDB_landmarks_pick, which runs MDB_landmark_distances once from its starting
// node and then twice for each landmark it takes, forward and reversed. The resulting table no
// longer needs the network: MDB_landmark_bound reads the rows of v and w alone, so a bound costs
// one loop over the landmarks picked.
MDB_landmark_graph_type MDB_landmark_graph(std::uint32_t nodes, const std::vector<MDB_landmark_link_type>& links)
{
    MDB_landmark_graph_type g;
    g.nodes = nodes;
    for (int d = 0; d < 2; ++d) {
        g.first[d].assign(std::size_t{nodes} + 1, 0);
        for (const MDB_landmark_link_type& l : links)
            if (l.from < nodes && l.to < nodes) ++g.first[d][(d ? l.to : l.from) + 1];
        // Counts sit one slot above their node, so the running sum turns them into start offsets:
        // links 0-1, 0-2 and 1-2 over three nodes give 0, 2, 3, 3 forward and 0, 0, 1, 3 reversed.
        for (std::uint32_t v = 0; v < nodes; ++v) g.first[d][v + 1] += g.first[d][v];
        std::vector<std::uint32_t> at(g.first[d].begin(), g.first[d].end() - 1);
        g.to[d].resize(g.first[d][nodes]);
        g.metres[d].resize(g.first[d][nodes]);
        for (const MDB_landmark_link_type& l : links) {
            if (l.from >= nodes || l.to >= nodes) continue;
            // The cursors are a copy, so first keeps the start offsets; this pass must skip the
            // same links as the counting pass, or the slots would not fit.
            const std::uint32_t k = at[d ? l.to : l.from]++;
            g.to[d][k] = d ? l.from : l.to;
            g.metres[d][k] = l.metres;
        }
    }
    return g;
}

std::vector<std::uint32_t> MDB_landmark_distances(const MDB_landmark_graph_type& g, std::uint32_t from, bool reversed)
{
    const int d = reversed ? 1 : 0;
    std::vector<std::uint32_t> dist(g.nodes, MDB_LANDMARK_NO_METRES);
    if (from >= g.nodes) return dist;
    using Item_t = std::pair<std::uint64_t, std::uint32_t>;
    std::priority_queue<Item_t, std::vector<Item_t>, std::greater<>> q;
    dist[from] = 0;
    q.push({0, from});
    while (!q.empty()) {
        const auto [c, v] = q.top();
        q.pop();
        // A node is queued again whenever its distance drops, so an older, larger entry is skipped
        // here.
        if (c > dist[v]) continue;
        for (std::uint32_t k = g.first[d][v]; k < g.first[d][v + 1]; ++k) {
            // Sums stop short of the value that means no way.
            const std::uint64_t nc = std::min<std::uint64_t>(c + g.metres[d][k], MDB_LANDMARK_NO_METRES - 1);
            const std::uint32_t w = g.to[d][k];
            if (nc < dist[w]) {
                dist[w] = static_cast<std::uint32_t>(nc);
                q.push({nc, w});
            }
        }
    }
    return dist;
}

MDB_landmark_table_type MDB_landmarks_pick(const MDB_landmark_graph_type& g)
{
    MDB_landmark_table_type t;
    t.nodes = g.nodes;
    t.from.assign(std::size_t{g.nodes} * MDB_LANDMARKS, MDB_LANDMARK_NO_METRES);
    t.to.assign(std::size_t{g.nodes} * MDB_LANDMARKS, MDB_LANDMARK_NO_METRES);
    std::uint32_t start = 0;
    while (start < g.nodes && g.first[0][start] == g.first[0][start + 1]) ++start;
    if (start >= g.nodes) return t;
    // Seeds the picking with the metres from start, which then holds picks away from itself
    // although it is not stored as a landmark. Nodes that start cannot reach are passed over as
    // candidates.
    std::vector<std::uint32_t> nearest = MDB_landmark_distances(g, start, false);
    for (int i = 0; i < MDB_LANDMARKS; ++i) {
        std::uint32_t far = start;
        for (std::uint32_t v = 0; v < g.nodes; ++v)
            if (nearest[v] != MDB_LANDMARK_NO_METRES && nearest[v] > nearest[far]) far = v;
        // The first round is exempt, so start itself becomes the landmark where nothing lies
        // farther than 0 metres.
        if (i > 0 && nearest[far] == 0) break;  // every node reached is a landmark already
        const std::vector<std::uint32_t> a = MDB_landmark_distances(g, far, false), b = MDB_landmark_distances(g, far, true);
        for (std::uint32_t v = 0; v < g.nodes; ++v) {
            t.from[std::size_t{v} * MDB_LANDMARKS + i] = a[v];
            t.to[std::size_t{v} * MDB_LANDMARKS + i] = b[v];
            nearest[v] = std::min(nearest[v], a[v]);
        }
        t.marks[i] = far;
        t.count = i + 1;
    }
    return t;
}

double MDB_landmark_bound(const MDB_landmark_table_type& t, std::uint32_t v, std::uint32_t w)
{
    if (v >= t.nodes || w >= t.nodes) return 0;
    double b = 0;
    const std::uint32_t* fv = &t.from[std::size_t{v} * MDB_LANDMARKS];
    const std::uint32_t* fw = &t.from[std::size_t{w} * MDB_LANDMARKS];
    const std::uint32_t* tv = &t.to[std::size_t{v} * MDB_LANDMARKS];
    const std::uint32_t* tw = &t.to[std::size_t{w} * MDB_LANDMARKS];
    constexpr std::uint32_t kNo = MDB_LANDMARK_NO_METRES;
    for (int i = 0; i < t.count; ++i) {
        // Way to the landmark: from v at least its metres less those from w. w reaches it and v
        // does not: no way from v to w.
        if (tw[i] != kNo) {
            if (tv[i] == kNo) return MDB_LANDMARK_NO_WAY;
            // With 900 m from v to the landmark and 300 m from w, the way from v to w is at least
            // 600 m. The cast comes first because 300 - 900 would wrap in unsigned arithmetic; a
            // negative difference loses to the initial 0.
            b = std::max(b, static_cast<double>(tv[i]) - tw[i]);
        }
        // Way from the landmark: to w at least its metres less those to v. It reaches v and not
        // w: no way from v to w.
        if (fv[i] != kNo) {
            if (fw[i] == kNo) return MDB_LANDMARK_NO_WAY;
            b = std::max(b, static_cast<double>(fw[i]) - fv[i]);
        }
    }
    return b;
}
