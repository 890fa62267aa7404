// NAV_Hmm.cpp - the Newson-Krumm hidden Markov model, decoded online.

#include "NAV_Hmm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <unordered_map>

namespace navbench {

namespace {

// Positions are integers whose longitude wraps at 2^32, so a difference of about 107 units is one
// metre on the ground, east-west after scaling by the cosine of the latitude.
constexpr double kUnitsPerMetre = 107.17318796639714;
constexpr double kBeta = 5.0;  // metres, the transition's scale
// The logarithm of probability zero. It loses every std::max against a finite score, so it marks a
// candidate that no path reaches.
constexpr double kNone = -std::numeric_limits<double>::infinity();

// Flat approximation: the caller passes the cosine of one latitude for all its points, so it holds
// only over the short spans between neighbouring fixes and road points.
double Metres(const MDB_position_type& a, const MDB_position_type& b, double cosine)
{
    const double dLat = double(b.lat) - double(a.lat);
    // Subtracting as unsigned wraps modulo 2^32 instead of overflowing, so points on either side
    // of the 180th meridian stay close: from 2147483647 to -2147483648 is 1 unit.
    const double dLon = double(static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lon) - static_cast<std::uint32_t>(a.lon)));
    return std::hypot(dLat, dLon * cosine) / kUnitsPerMetre;
}

MDB_position_type Mdb(const geo::Position_t& p) { return {p.GetLatitude(), p.GetLongitude()}; }

} // namespace

HmmMatcher_t::HmmMatcher_t(app::MmpMapCache_t::BaseMap_t baseMap) : cache_(std::move(baseMap)) {}

// Reads a line's points once and keeps them by map and line id. The returned reference survives
// later calls, because std::map does not move its elements on insertion. A map that cannot be had
// leaves an empty list, which callers must check for.
const std::vector<MDB_position_type>& HmmMatcher_t::Geometry(const app::MatchedLine_t& line)
{
    const auto key = std::make_pair(line.mapId, line.lineId);
    auto found = geometry_.find(key);
    if (found == geometry_.end()) {
        std::vector<MDB_position_type> points;
        if (mpl::Map_t* map = cache_.GetMap(line.mapId)) points = map->GetLine(line.lineId).line.shape.points;
        found = geometry_.emplace(key, std::move(points)).first;
    }
    return found->second;
}

// Shortest distances (metres) from the state's point over the lines of the last fix and of this
// one to each candidate; infinity beyond the limit.
std::vector<double> HmmMatcher_t::RouteDistances(const State_t& from, const std::vector<app::MatchedLine_t>& to, double limit)
{
    const double cosine = std::cos(from.line.nearest.GetLatitudeDegrees() * M_PI / 180);
    std::unordered_map<std::uint64_t, int> index;
    std::vector<MDB_position_type> nodes;
    std::vector<std::vector<std::pair<int, double>>> edges;
    const auto node = [&](const MDB_position_type& p) {
        // Both halves go through uint32_t, or a negative longitude would sign-extend over the
        // latitude. The lookup of the candidates' segment ends below must build the same key.
        const std::uint64_t k = (std::uint64_t(std::uint32_t(p.lat)) << 32) | std::uint32_t(p.lon);
        // A point already known returns its old index, and that is what joins two lines at a
        // shared vertex.
        const auto [it, added] = index.emplace(k, int(nodes.size()));
        if (added) {
            nodes.push_back(p);
            edges.emplace_back();
        }
        return it->second;
    };
    const auto link = [&](int a, int b, double d) {
        edges[a].push_back({b, d});
        edges[b].push_back({a, d});
    };
    const std::vector<app::MatchedLine_t>* both[] = {&previousLines_, &to};
    for (const std::vector<app::MatchedLine_t>* lines : both)
        for (const app::MatchedLine_t& line : *lines) {
            const std::vector<MDB_position_type>& points = Geometry(line);
            for (std::size_t i = 0; i + 1 < points.size(); ++i)
                link(node(points[i]), node(points[i + 1]), Metres(points[i], points[i + 1], cosine));
        }
    const std::vector<MDB_position_type>& own = Geometry(from.line);
    const MDB_position_type start = Mdb(from.line.nearest);
    // The start gets a node but no index entry, so it is connected only to the two ends of its own
    // segment. The distance array must be sized after this.
    const int source = int(nodes.size());
    nodes.push_back(start);
    edges.emplace_back();
    if (from.line.segment + 1u < own.size()) {
        link(source, node(own[from.line.segment]), Metres(start, own[from.line.segment], cosine));
        link(source, node(own[from.line.segment + 1]), Metres(start, own[from.line.segment + 1], cosine));
    }
    std::vector<double> distance(nodes.size(), std::numeric_limits<double>::infinity());
    using Item_t = std::pair<double, int>;
    std::priority_queue<Item_t, std::vector<Item_t>, std::greater<>> queue;
    distance[source] = 0;
    queue.push({0, source});
    while (!queue.empty()) {
        const auto [d, n] = queue.top();
        queue.pop();
        // Skips queue entries overtaken by a shorter path and does not expand beyond the limit.
        if (d > distance[n] || d > limit) continue;
        for (const auto& [m, w] : edges[n])
            if (d + w < distance[m]) {
                distance[m] = d + w;
                queue.push({distance[m], m});
            }
    }
    std::vector<double> out;
    for (const app::MatchedLine_t& line : to) {
        const MDB_position_type end = Mdb(line.nearest);
        double best = std::numeric_limits<double>::infinity();
        // On one segment the way is direct. Through the graph, going from 40 m to 60 m along a 100
        // m segment would cost 100 m by either end instead of 20 m.
        if (line.mapId == from.line.mapId && line.lineId == from.line.lineId && line.segment == from.line.segment)
            best = Metres(start, end, cosine);
        const std::vector<MDB_position_type>& points = Geometry(line);
        if (line.segment + 1u < points.size())
            for (std::size_t k : {std::size_t(line.segment), std::size_t(line.segment) + 1}) {
                const auto at = index.find((std::uint64_t(std::uint32_t(points[k].lat)) << 32) | std::uint32_t(points[k].lon));
                if (at != index.end()) best = std::min(best, distance[at->second] + Metres(points[k], end, cosine));
            }
        out.push_back(best);
    }
    return out;
}

// One Viterbi step: each candidate's score is its emission plus the best previous score with its
// transition. Earlier answers are not revised.
std::optional<geo::Position_t> HmmMatcher_t::Match(const ioa::PvtData_t& fix)
{
    // Without a fix the chain ends. Clearing the states suffices, since the previous lines and fix
    // are read only while there are states.
    if (!fix.HasFix()) {
        states_.clear();
        return std::nullopt;
    }
    cache_.SyncBaseMap();
    const geo::Position_t at = fix.GetPosition();
    // The maps are searched within about 250 m of the fix, the roads within 125 m.
    std::vector<app::MmpSearchMap_t> maps = app::MmpSearchMaps(cache_, at, 26792);
    std::vector<app::MatchedLine_t> lines = app::MmpNearestRoads(maps, geo::Circle_t(at, 13396));
    // The floor of 2 m avoids dividing by zero and keeps a very small error estimate from ruling
    // out all but the nearest road.
    const double sigma = std::max(2.0, double(fix.horizontalError) / 2);
    const double cosine = std::cos(at.GetLatitudeDegrees() * M_PI / 180);
    const double moved = states_.empty() ? 0 : Metres(Mdb(previousFix_), Mdb(at), cosine);
    std::vector<State_t> next;
    for (const app::MatchedLine_t& line : lines) {
        const double d = line.distance / kUnitsPerMetre;
        // Logarithm of the Gaussian without its constant factor, which is the same for all
        // candidates: 10 m off at sigma 5 m gives -2.
        next.push_back({line, -0.5 * (d / sigma) * (d / sigma)});
    }
    if (!states_.empty()) {
        std::vector<double> best(next.size(), kNone);
        for (const State_t& s : states_) {
            if (s.logProbability == kNone) continue;
            // The search bound grows with the movement: 14 m between fixes allows 228 m of route.
            const std::vector<double> route = RouteDistances(s, lines, 2 * moved + 200);
            for (std::size_t j = 0; j < next.size(); ++j)
                if (std::isfinite(route[j])) best[j] = std::max(best[j], s.logProbability - std::abs(route[j] - moved) / kBeta);
        }
        const bool connected = std::any_of(best.begin(), best.end(), [](double v) { return v != kNone; });
        // A break of the chain (no candidate reachable) starts it afresh from this fix.
        if (connected)
            for (std::size_t j = 0; j < next.size(); ++j) next[j].logProbability = best[j] == kNone ? kNone : best[j] + next[j].logProbability;
    }
    // Must follow the loop above, because RouteDistances still reads the previous fix's lines.
    states_ = std::move(next);
    previousLines_ = std::move(lines);
    previousFix_ = at;
    const auto top = std::max_element(states_.begin(), states_.end(),
                                      [](const State_t& a, const State_t& b) { return a.logProbability < b.logProbability; });
    if (top == states_.end() || top->logProbability == kNone) return std::nullopt;
    // Keep the numbers from running away: the best path is 0.
    const double norm = top->logProbability;
    for (State_t& s : states_)
        if (s.logProbability != kNone) s.logProbability -= norm;
    return top->line.nearest;
}

} // namespace navbench
