// APP_RouteCalc.cpp - engine numbers, progress, the via point search box and the conversion of
// an engine route into generated route points.

#include "APP_RouteCalc.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <tuple>

namespace app {

std::vector<LegNode_t> LegNodesOf(const mpl::AutoRoute_t& route)
{
    std::vector<LegNode_t> nodes;
    nodes.reserve(route.nodes.size());
    for (std::size_t i = 0; i < route.nodes.size(); ++i) {
        const mpl::AbstNode_t& n = route.nodes[i];
        LegNode_t node;
        const MDB_position_type p = n.GetPosition();
        node.position = geo::Position_t(p.lat, p.lon);
        node.mapId = n.GetMapId();
        node.roadId = n.GetRoadId();
        node.nodeId = n.GetNodeId();
        node.lineId = n.GetLineId();
        const auto place = n.PlaceOnRoad();
        node.piece = place.first;
        node.point = place.second;
        node.maneuver = n.GetManeuver().GetByte();
        node.text = n.text;
        node.time = n.GetTime();
        node.linkPosition = n.GetDistanceAlongRoad();
        nodes.push_back(std::move(node));
    }
    return nodes;
}

namespace {

constexpr std::int64_t kRouteCalcPole = std::int64_t(1) << 30;

std::int32_t RouteCalcWrap(std::int64_t longitude)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(longitude)));
}

// Squared distance in semicircles (longitudes wrapped) from q to the segment a-b, flat.
double RouteCalcSegmentDistance(const geo::Position_t& a, const geo::Position_t& b, const geo::Position_t& q)
{
    const double ax = 0, ay = 0;
    const double bx = static_cast<double>(RouteCalcWrap(std::int64_t(b.GetLongitude()) - a.GetLongitude()));
    const double by = static_cast<double>(std::int64_t(b.GetLatitude()) - a.GetLatitude());
    const double qx = static_cast<double>(RouteCalcWrap(std::int64_t(q.GetLongitude()) - a.GetLongitude()));
    const double qy = static_cast<double>(std::int64_t(q.GetLatitude()) - a.GetLatitude());
    const double dx = bx - ax, dy = by - ay;
    const double len = dx * dx + dy * dy;
    double t = len > 0 ? ((qx - ax) * dx + (qy - ay) * dy) / len : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = ax + t * dx - qx, ey = ay + t * dy - qy;
    return ex * ex + ey * ey;
}

bool RouteCalcSame(const geo::Position_t& a, const geo::Position_t& b)
{
    return a.GetLatitude() == b.GetLatitude() && a.GetLongitude() == b.GetLongitude();
}

// The node's place on a road's geometry: its own place when the geometry is its road's, else
// the shape point at the node or the start of the stretch nearest to it.
RoadCursor_t RouteCalcCursorOf(const mpl::RoadGeometry_t& geometry, const LegNode_t& node)
{
    if (node.mapId == geometry.mapId && node.roadId == geometry.roadId && node.piece < geometry.pieces.size() &&
        node.point < geometry.pieces[node.piece].size())
        return RoadCursor_t{node.piece, node.point};
    // A place one past its piece's last point (a route end on the stretch after the joint of
    // two pieces, counted on from the first) is that stretch's end in the next piece.
    if (node.mapId == geometry.mapId && node.roadId == geometry.roadId && std::size_t{node.piece} + 1 < geometry.pieces.size() &&
        node.point == geometry.pieces[node.piece].size() && !geometry.pieces[node.piece + 1].empty()) {
        const auto& next = geometry.pieces[node.piece + 1];
        const bool joint = !geometry.pieces[node.piece].empty() && RouteCalcSame(geometry.pieces[node.piece].back(), next.front());
        return RoadCursor_t{node.piece + 1u, joint && next.size() > 1 ? 1u : 0u};
    }
    // A shape point at the node first (a node of the next road usually ends this one): the
    // first in the road's order, as the nearest stretch is only wanted when there is none.
    for (std::size_t i = 0; i < geometry.pieces.size(); ++i) {
        const auto& piece = geometry.pieces[i];
        for (std::size_t j = 0; j < piece.size(); ++j)
            if (RouteCalcSame(piece[j], node.position)) return RoadCursor_t{i, j};
    }
    RoadCursor_t best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < geometry.pieces.size(); ++i) {
        const auto& piece = geometry.pieces[i];
        for (std::size_t j = 0; j + 1 < piece.size(); ++j) {
            const double d = RouteCalcSegmentDistance(piece[j], piece[j + 1], node.position);
            if (d < bestDistance) {
                bestDistance = d;
                best = RoadCursor_t{i, j};
            }
        }
    }
    return best;
}

RoadCursor_t RouteCalcClamp(const mpl::RoadGeometry_t& geometry, RoadCursor_t c)
{
    if (geometry.pieces.empty()) return RoadCursor_t{};
    if (c.piece >= geometry.pieces.size()) {
        c.piece = geometry.pieces.size() - 1;
        c.point = geometry.pieces[c.piece].empty() ? 0 : geometry.pieces[c.piece].size() - 1;
    } else if (!geometry.pieces[c.piece].empty() && c.point >= geometry.pieces[c.piece].size()) {
        c.point = geometry.pieces[c.piece].size() - 1;
    }
    return c;
}

udb::RouteNode_t RouteCalcUdbNode(const LegNode_t& node)
{
    udb::RouteNode_t n;
    n.mapId = node.mapId;
    n.roadValue = node.roadId & 0xFFFFFF;
    n.lineValue = static_cast<std::uint16_t>(node.lineId);
    n.nodeInfo = node.nodeId;
    n.roadLinkId = node.roadId & 0xFFFFFF;
    n.maneuver = node.maneuver;
    n.recordOffset = node.linkPosition;
    n.linkOffset = node.linkPosition;
    return n;
}

} // namespace

std::uint8_t HeadingByte(double degrees)
{
    if (!std::isfinite(degrees)) return 0;
    // Folded into one turn first, so that no huge value reaches the integer conversion.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360.0;
    const double units = std::round(turn * 256.0 / 360.0);  // halves away from zero
    return static_cast<std::uint8_t>(static_cast<unsigned>(units) & 0xFFu);
}

std::uint32_t StartSpeedValue(bool hasFix, double east, double north)
{
    if (!hasFix) return 0;
    const double speed = std::hypot(east, north) * 6.0;
    if (std::isnan(speed) || speed <= 0) return 0;
    if (speed >= static_cast<double>(kMaxStartSpeed)) return kMaxStartSpeed;
    return static_cast<std::uint32_t>(speed);
}

std::int32_t EngineProgressBar(std::uint32_t base, std::uint32_t percent, std::uint32_t legCount)
{
    if (legCount == 0) return static_cast<std::int32_t>(base);
    return static_cast<std::int32_t>(base + (std::min<std::uint32_t>(percent, 100) * kLegShare / 100) / legCount);
}

std::int32_t ConversionProgressBar(std::uint32_t base, std::size_t k, std::size_t n, std::uint32_t legCount)
{
    if (legCount == 0 || n == 0) return static_cast<std::int32_t>(base);
    const std::uint64_t share = (std::uint64_t(k) * 100 / n) * (100 - kLegShare) / 100;
    return static_cast<std::int32_t>(base + share / legCount);
}

geo::Box_t RoutableMapSearchBox(std::int32_t latitude, std::int32_t longitude, unsigned finestBits)
{
    // 2^(32 - bits) in 64 bits: bits 0 is a whole turn, which wraps onto the position itself,
    // so it is held at half a turn.
    const std::int64_t d = finestBits == 0 ? (std::int64_t(1) << 31) : finestBits >= 32 ? 1 : (std::int64_t(1) << (32 - finestBits));
    const std::int64_t span = std::min<std::int64_t>(d, (std::int64_t(1) << 31) - 1);
    const std::int32_t north = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(latitude) + d, kRouteCalcPole));
    const std::int32_t south = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t(latitude) - d, -kRouteCalcPole));
    const std::int32_t east = RouteCalcWrap(std::int64_t(longitude) + span);
    const std::int32_t west = RouteCalcWrap(std::int64_t(longitude) - span);
    return geo::Box_t(north, south, east, west);
}

bool BoxHoldsPoint(const geo::Box_t& box, std::int32_t latitude, std::int32_t longitude)
{
    if (box.IsEmpty()) return false;
    if (box.North() < latitude || box.South() > latitude) return false;
    const std::int32_t west = box.West(), east = box.East();
    if (west <= east) return longitude >= west && longitude <= east;
    return longitude >= west || longitude <= east;  // across the 180-degree meridian
}

RoadCursor_t NextCursor(const mpl::RoadGeometry_t& geometry, RoadCursor_t c)
{
    if (c.piece >= geometry.pieces.size()) return c;
    if (c.point + 1 < geometry.pieces[c.piece].size()) return RoadCursor_t{c.piece, c.point + 1};
    if (c.piece + 1 < geometry.pieces.size()) return RoadCursor_t{c.piece + 1, 0};
    return c;  // the last point stays the last
}

void AppendRoadPoints(const mpl::RoadGeometry_t& geometry, RoadCursor_t a, RoadCursor_t b,
                      std::vector<geo::Position_t>& out)
{
    if (geometry.pieces.empty()) return;
    a = RouteCalcClamp(geometry, a);
    b = RouteCalcClamp(geometry, b);
    const bool forward = !(b < a);
    RoadCursor_t c = a;
    for (;;) {
        if (c.piece < geometry.pieces.size() && c.point < geometry.pieces[c.piece].size())
            out.push_back(geometry.pieces[c.piece][c.point]);
        if (c == b) return;
        if (forward) {
            const RoadCursor_t next = NextCursor(geometry, c);
            if (next == c) return;
            c = next;
        } else if (c.point > 0) {
            --c.point;
        } else {
            if (c.piece == 0) return;
            --c.piece;
            while (c.piece > 0 && geometry.pieces[c.piece].empty()) --c.piece;
            c.point = geometry.pieces[c.piece].empty() ? 0 : geometry.pieces[c.piece].size() - 1;
        }
    }
}

udb::Path_t StraightPath(const geo::Position_t& from, const geo::Position_t& to)
{
    udb::Path_t path;
    path.SetStraight(from, to);
    return path;
}

GeneratedPoint_t MakeGeneratedPoint(const LegNode_t& node)
{
    // Made in place, in the node that is stored (a route has hundreds of them).
    udb::WaypointTable_t table;
    const auto made = table.emplace(std::piecewise_construct, std::forward_as_tuple(RouteCalcUdbNode(node)),
                                    std::forward_as_tuple(node.position, node.time, node.text,
                                                          glo::Optional_t<std::uint8_t>(node.maneuver),
                                                          static_cast<std::int32_t>(node.linkPosition)));
    GeneratedPoint_t point{table.extract(made.first), udb::Path_t()};
    point.node.mapped().displayMode = 0;
    return point;
}

void PrepareLegStretches(const std::vector<LegNode_t>& nodes, const GeometryLoader_t& geometry, LegStretches_t& out)
{
    const std::size_t n = nodes.size();
    glo::Assert(n >= 2, "AutoRouteThread", __LINE__);
    out.points.clear();
    out.points.reserve(n - 1);
    const mpl::RoadGeometry_t* held = nullptr;
    std::vector<geo::Position_t> sequence;
    for (std::size_t i = 1; i < n; ++i) {
        const LegNode_t& p = nodes[i - 1];
        const LegNode_t& q = nodes[i];
        if (p.Kind() == 20) {
            glo::Assert(q.Kind() == 21, "AutoRouteThread", __LINE__);
            out.points.emplace_back();
            continue;
        }
        // The road of p, loaded once while consecutive nodes stay on it.
        if (held == nullptr || held->mapId != p.mapId || held->roadId != p.roadId) held = &geometry(p.mapId, p.roadId);
        const RoadCursor_t pc = RouteCalcCursorOf(*held, p);
        const RoadCursor_t qc = RouteCalcCursorOf(*held, q);
        sequence.clear();
        // A crossing into a map (sub-code 1 into the bridge map, 3 into another family) begins
        // its stretch, and one out of a map (2, or 4) ends it, at the crossing itself.
        if (i == 1 || (p.Kind() == 21 && (p.SubCode() == 1 || p.SubCode() == 3))) sequence.push_back(p.position);
        if (n == 2) {
            if (pc < qc)
                AppendRoadPoints(*held, NextCursor(*held, pc), qc, sequence);
            else if (qc < pc)
                AppendRoadPoints(*held, pc, NextCursor(*held, qc), sequence);
        } else {
            AppendRoadPoints(*held, pc, qc, sequence);
        }
        if (i + 1 == n || (q.Kind() == 20 && (q.SubCode() == 2 || q.SubCode() == 4))) sequence.push_back(q.position);
        if (sequence.empty()) sequence = {p.position, q.position};
        // Copied at its size: the buffer keeps its room for the next stretch, which a move would
        // take with it (every stretch would then grow a vector of its own point by point).
        out.points.emplace_back(sequence);
    }
}

void ReadLegRoads(const std::vector<LegNode_t>& nodes, const GeometryLoader_t& geometry,
                  std::vector<const mpl::RoadGeometry_t*>& out)
{
    const std::size_t n = nodes.size();
    glo::Assert(n >= 2, "AutoRouteThread", __LINE__);
    out.clear();
    const mpl::RoadGeometry_t* held = nullptr;
    for (std::size_t i = 1; i < n; ++i) {
        const LegNode_t& p = nodes[i - 1];
        if (p.Kind() == 20) {
            glo::Assert(nodes[i].Kind() == 21, "AutoRouteThread", __LINE__);
            continue;
        }
        if (held == nullptr || held->mapId != p.mapId || held->roadId != p.roadId) {
            held = &geometry(p.mapId, p.roadId);
            out.push_back(held);
        }
    }
}

bool BuildLegPoints(const std::vector<LegNode_t>& nodes, const geo::Position_t& from, const geo::Position_t& to,
                    LegStretches_t& stretches, const std::function<bool()>& stop,
                    const std::function<void(std::size_t, std::size_t)>& progress, LegOutcome_t& out)
{
    const std::size_t n = nodes.size();
    glo::Assert(n >= 2 && stretches.points.size() < n, "AutoRouteThread", __LINE__);
    out.points.clear();
    out.alongRoads = true;
    out.engineTime = 0;
    for (const LegNode_t& node : nodes) out.engineTime += node.time;
    out.points.reserve(stretches.points.size() + 1);
    out.points.push_back(MakeGeneratedPoint(nodes[0]));
    out.viaLeg = StraightPath(from, nodes[0].position);

    std::size_t converted = 0;
    for (std::size_t i = 1; i <= stretches.points.size(); ++i) {
        if (stop && stop()) return false;
        const LegNode_t& p = nodes[i - 1];
        const LegNode_t& q = nodes[i];
        GeneratedPoint_t& c = out.points.back();
        if (p.Kind() == 20) {
            c.leg = StraightPath(p.position, q.position);
            out.points.push_back(MakeGeneratedPoint(q));
            continue;
        }
        c.leg = udb::Path_t(RouteCalcUdbNode(p), std::move(stretches.points[i - 1]));
        out.points.push_back(MakeGeneratedPoint(q));
        ++converted;
        if (progress) progress(converted, n);
    }
    CloseLeg(out, from, to);
    return true;
}

bool ConvertLegNodes(const std::vector<LegNode_t>& nodes, const geo::Position_t& from, const geo::Position_t& to,
                     const GeometryLoader_t& geometry, const std::function<bool()>& stop,
                     const std::function<void(std::size_t, std::size_t)>& progress, LegOutcome_t& out)
{
    LegStretches_t stretches;
    std::exception_ptr failed;
    try {
        PrepareLegStretches(nodes, geometry, stretches);
    } catch (...) {
        // The stretches before the failed read still become points, as they did before it.
        failed = std::current_exception();
    }
    const bool whole = BuildLegPoints(nodes, from, to, stretches, stop, progress, out);
    if (!whole) return false;
    if (failed) {
        // Without the straight piece: the caller closes the leg where the points end.
        out.points.back().leg = udb::Path_t();
        std::rethrow_exception(failed);
    }
    return true;
}

void CloseLeg(LegOutcome_t& out, const geo::Position_t& from, const geo::Position_t& to)
{
    if (out.points.empty()) {
        out.viaLeg = StraightPath(from, to);
        return;
    }
    out.points.back().leg = StraightPath(out.points.back().Record().position, to);
}

void ApplyLegOutcomes(udb::Route_t& route, udb::Database_t& database, std::vector<LegOutcome_t> outcomes,
                      std::vector<udb::WaypointId_t>& inserted)
{
    std::sort(outcomes.begin(), outcomes.end(),
              [](const LegOutcome_t& a, const LegOutcome_t& b) { return a.viaIndex > b.viaIndex; });
    std::vector<udb::RouteWaypoint_t>& old = route.points;
    std::vector<udb::WaypointNode_t*> nodes;
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
        const std::size_t index = outcomes[k].viaIndex;
        glo::Assert(index < old.size() && !old[index].id.IsRouteNode(), "AutoRouter", __LINE__);
        glo::Assert(k == 0 || index < outcomes[k - 1].viaIndex, "AutoRouter", __LINE__);
        for (GeneratedPoint_t& point : outcomes[k].points) nodes.push_back(&point.node);
    }
    const std::size_t added = nodes.size();
    // The waypoints first, as one change, the route's last leg first (the unique names depend on
    // that order). Their many name comparisons keep one look-up of the collation.
    std::vector<udb::WaypointTable_t::const_iterator> stored;
    {
        const udb::CollationHold_t collation;
        stored = database.InsertUniquelyNamedWaypoints(kGeneratedNameLength, nodes);
    }
    // Where each outcome's waypoints begin among those stored.
    std::vector<std::size_t> firstStored(outcomes.size() + 1, 0);
    for (std::size_t k = 0; k < outcomes.size(); ++k) firstStored[k + 1] = firstStored[k] + outcomes[k].points.size();
    inserted.reserve(inserted.size() + added);
    for (const auto& at : stored) inserted.push_back(at->first);
    // Then the route in one pass: a via point with an outcome takes its new leg and points in
    // place of the generated points it had, each point made where it stays.
    std::vector<udb::RouteWaypoint_t> points;
    points.reserve(old.size() + added);
    std::size_t k = outcomes.size();
    for (std::size_t i = 0; i < old.size();) {
        const bool replaced = k > 0 && outcomes[k - 1].viaIndex == i;
        points.push_back(std::move(old[i++]));
        if (!replaced) continue;
        --k;
        points.back().leg = std::move(outcomes[k].viaLeg);
        while (i < old.size() && old[i].id.IsRouteNode()) ++i;
        std::size_t next = firstStored[k];
        for (GeneratedPoint_t& point : outcomes[k].points) points.emplace_back(stored[next++]->first, std::move(point.leg));
    }
    old = std::move(points);
    route.UpdateBox();
}

} // namespace app
