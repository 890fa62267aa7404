// ROUTE_Peers.cpp - Boost's Dijkstra and Routino as route peers.

#include "ROUTE_Peers.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <routino.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace routebench {

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

namespace detail {
struct PeerArc_t {
    std::uint32_t from, to, road;
    std::uint32_t metres;
    double cost;
};
} // namespace detail

namespace {

using detail::PeerArc_t;

using PeerGraph_t = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                          boost::property<boost::edge_weight_t, double>>;

double PeerMs(std::chrono::steady_clock::time_point a)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

struct PeerDone_t {};

// Stops the search once no queued vertex can improve the best end found.
struct PeerVisitor_t : boost::default_dijkstra_visitor {
    const std::vector<PeerArc_t>* arcs;
    std::uint32_t to;
    const double* dist;
    double* best;
    std::uint32_t* bestArc;
    std::uint64_t* settled;
    void examine_vertex(PeerGraph_t::vertex_descriptor u, const PeerGraph_t&) const
    {
        ++*settled;
        if (dist[u] >= *best) throw PeerDone_t{};
        const PeerArc_t& a = (*arcs)[u];
        if (a.to == to && dist[u] + a.cost < *best) {
            *best = dist[u] + a.cost;
            *bestArc = static_cast<std::uint32_t>(u);
        }
    }
};

} // namespace

// A vertex per directed step, standing at its start; the edge from step i to step k (k leaves
// where i ends, no ban against the turn) costs step i.
struct BoostRouter_t::Impl_t {
    std::vector<PeerArc_t> arcs;
    std::vector<std::vector<std::uint32_t>> leaving;
    std::unique_ptr<PeerGraph_t> graph;
};

BoostRouter_t::BoostRouter_t(const support::RoadNetwork_t& net, std::function<double(const support::RnRoad_t&, std::uint32_t)> cost)
    : impl_(new Impl_t)
{
    Impl_t& g = *impl_;
    for (std::uint32_t r = 0; r < net.roads.size(); ++r) {
        const support::RnRoad_t& road = net.roads[r];
        for (std::size_t e = 0; e + 1 < road.junctions.size(); ++e) {
            const std::uint32_t a = road.junctions[e], b = road.junctions[e + 1];
            if (a == b) continue;
            const std::uint32_t m = support::RnEdgeMetres(net, road, e);
            const double c = cost(road, m);
            g.arcs.push_back({a, b, r, m, c});
            if (!road.oneWay) g.arcs.push_back({b, a, r, m, c});
        }
    }
    g.leaving.assign(net.junctions.size(), {});
    for (std::uint32_t i = 0; i < g.arcs.size(); ++i) g.leaving[g.arcs[i].from].push_back(i);
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> banned;
    for (const support::RnTurnBan_t& b : net.bans) banned.insert({b.from, b.via, b.to});
    g.graph = std::make_unique<PeerGraph_t>(g.arcs.size());
    for (std::uint32_t i = 0; i < g.arcs.size(); ++i)
        for (std::uint32_t k : g.leaving[g.arcs[i].to])
            if (!banned.count({g.arcs[i].road, g.arcs[i].to, g.arcs[k].road})) boost::add_edge(i, k, g.arcs[i].cost, *g.graph);
}

BoostRouter_t::~BoostRouter_t() = default;

PeerRoute_t BoostRouter_t::Route(std::uint32_t from, std::uint32_t to) const
{
    const Impl_t& g = *impl_;
    PeerRoute_t out;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuMs();
    const std::vector<std::uint32_t>& sources = g.leaving.at(from);
    if (from == to) {
        out.found = true;
    } else if (!sources.empty()) {
        const std::size_t n = boost::num_vertices(*g.graph);
        std::vector<double> dist(n);
        std::vector<PeerGraph_t::vertex_descriptor> pred(n);
        double best = std::numeric_limits<double>::max();
        std::uint32_t bestArc = 0;
        PeerVisitor_t vis;
        vis.arcs = &g.arcs;
        vis.to = to;
        vis.dist = dist.data();
        vis.best = &best;
        vis.bestArc = &bestArc;
        vis.settled = &out.settled;
        // Every step leaving the start begins at cost 0.
        try {
            boost::dijkstra_shortest_paths(*g.graph, sources.begin(), sources.end(), pred.data(), dist.data(),
                                           boost::get(boost::edge_weight, *g.graph), boost::get(boost::vertex_index, *g.graph),
                                           std::less<double>(), boost::closed_plus<double>(),
                                           std::numeric_limits<double>::max(), 0.0, vis);
        } catch (const PeerDone_t&) {
        }
        if (best != std::numeric_limits<double>::max()) {
            out.found = true;
            out.cost = best;
            for (std::uint32_t s = bestArc;; s = static_cast<std::uint32_t>(pred[s])) {
                out.metres += g.arcs[s].metres;
                if (pred[s] == s) break;
            }
        }
    }
    out.ms = PeerMs(start);
    out.cpuMs = ThreadCpuMs() - cpu;
    return out;
}

RoutinoRouter_t::RoutinoRouter_t(const std::string& extract, const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::string share = "/usr/share/routino/";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::exists(folder + "/nodes.mem")) {
        const std::string command = "planetsplitter --dir='" + folder + "' --tagging=" + share + "tagging.xml '" + extract +
                                    "' >'" + folder + "/planetsplitter.log' 2>&1";
        if (std::system(command.c_str()) != 0) {
            why_ = "planetsplitter failed (see " + folder + "/planetsplitter.log)";
            return;
        }
    }
    if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE) {
        why_ = "libroutino has another API version";
        return;
    }
    database_ = Routino_LoadDatabase(folder.c_str(), nullptr);
    if (!database_) {
        why_ = "no Routino database in " + folder;
        return;
    }
    if (Routino_ParseXMLProfiles((share + "profiles.xml").c_str()) || Routino_ParseXMLTranslations((share + "translations.xml").c_str())) {
        why_ = "cannot read Routino's profiles or translations";
        return;
    }
    profile_ = Routino_GetProfile("motorcar");
    translation_ = Routino_GetTranslation("en");
    if (!profile_ || !translation_ ||
        Routino_ValidateProfile(static_cast<Routino_Database*>(database_), static_cast<Routino_Profile*>(profile_)) !=
            ROUTINO_ERROR_NONE) {
        why_ = "Routino's motorcar profile does not fit the database";
        return;
    }
    ready_ = true;
}

RoutinoRouter_t::~RoutinoRouter_t()
{
    if (database_) Routino_UnloadDatabase(static_cast<Routino_Database*>(database_));
    Routino_FreeXMLProfiles();
    Routino_FreeXMLTranslations();
}

PeerRoute_t RoutinoRouter_t::Route(double lat1, double lon1, double lat2, double lon2, bool fastest) const
{
    PeerRoute_t out;
    if (!ready_) return out;
    auto* db = static_cast<Routino_Database*>(database_);
    auto* profile = static_cast<Routino_Profile*>(profile_);
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuMs();
    Routino_Waypoint* points[2] = {Routino_FindWaypoint(db, profile, lat1, lon1), Routino_FindWaypoint(db, profile, lat2, lon2)};
    if (points[0] && points[1]) {
        // The list of important junctions, as a route description needs (the plain text list
        // crashes libroutino 3.3.3 on this extract; the HTML one holds the same points).
        Routino_Output* route =
            Routino_CalculateRoute(db, profile, static_cast<Routino_Translation*>(translation_), points, 2,
                                   (fastest ? ROUTINO_ROUTE_QUICKEST : ROUTINO_ROUTE_SHORTEST) | ROUTINO_ROUTE_LIST_HTML, nullptr);
        if (route) {
            const Routino_Output* last = route;
            while (last->next) last = last->next;
            out.found = true;
            out.metres = last->dist * 1000.0;
            out.seconds = last->time * 60.0;  // minutes, whatever the header says
            out.cost = fastest ? out.seconds : out.metres;
            Routino_DeleteRoute(route);
        }
    }
    out.ms = PeerMs(start);
    out.cpuMs = ThreadCpuMs() - cpu;
    std::free(points[0]);
    std::free(points[1]);
    return out;
}

} // namespace routebench
