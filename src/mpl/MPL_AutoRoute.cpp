#include "mpl/MPL_AutoRoute.h"

#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Link.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace mpl {

namespace {

constexpr double kAutoRoutePi = 3.14159265358979323846;

bool AutoRouteIsCrossingKind(std::uint8_t kind)
{
    return kind == Maneuver_t::kCrossingOut || kind == Maneuver_t::kCrossingIn;
}

std::string AutoRouteFormat(std::uint32_t id, const std::string& name, unsigned line)
{
    return win::LoadResourceString(id, __FILE__, line).Format(name, __FILE__, line);
}

// An instruction that names the road it takes: onto a road without a name, its own text, which
// says so, in place of the text with the name left empty ("Turn left onto ").
constexpr std::uint32_t kAutoRouteUnnamedText = 400;  // added to the id of the text with the name

std::string AutoRouteFormatRoad(std::uint32_t id, const std::string& name, unsigned line)
{
    if (name.empty()) return win::LoadResourceString(id + kAutoRouteUnnamedText, __FILE__, line).GetText();
    return AutoRouteFormat(id, name, line);
}

// Initial bearing in degrees [0, 360) on the sphere from a to b (semicircles).
double AutoRouteBearing(const MDB_position_type& a, const MDB_position_type& b)
{
    const double k = kAutoRoutePi / 2147483648.0;
    const double p1 = a.lat * k, p2 = b.lat * k, dl = (static_cast<double>(b.lon) - a.lon) * k;
    const double y = std::sin(dl) * std::cos(p2);
    const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    double deg = std::atan2(y, x) * 180.0 / kAutoRoutePi;
    if (deg < 0) deg += 360.0;
    return deg;
}

// The place lies on the road: a point of its piece, or one past the piece's last point where
// another piece follows (see AutoRoutePointIndex).
bool AutoRouteOnRoad(const RouteRoad_t& road, std::pair<std::uint16_t, std::uint16_t> place)
{
    if (place.first >= road.pieces.size()) return false;
    const std::size_t size = road.pieces[place.first].points.size();
    return place.second < size ||
           (place.second == size && place.first + 1u < road.pieces.size() && !road.pieces[place.first + 1u].points.empty());
}

// Where a node lies on a road: a goal by its own place, a network node by its node information
// on that road. None when the node lies on another road: a goal placed at a junction keeps the
// road it was found on, whichever road of the junction the route arrives by; a network node of
// another road (the next node after a start that leaves its road at a junction within the first
// metres) has no place among this road's points.
std::optional<std::pair<std::uint16_t, std::uint16_t>> AutoRoutePlace(const AbstNode_t& node, std::uint32_t mapId,
                                                                      const RouteRoad_t& road, RouteMapsIntf_t& maps)
{
    if (node.GetMapId() != mapId) return std::nullopt;
    std::pair<std::uint16_t, std::uint16_t> place;
    if (dynamic_cast<const Goal_t*>(&node) != nullptr) {
        if (node.GetRoadId() != road.roadId) return std::nullopt;
        place = node.PlaceOnRoad();
    } else {
        const RouteMapsIntf_t::NodeData_t data = maps.ReadNode(node.GetMapId(), road.roadId, node.GetNodeId());
        place = {data.pieceIndex, data.pointIndex};
    }
    if (!AutoRouteOnRoad(road, place)) return std::nullopt;
    return place;
}

// The place's index among all points of the road. A place one past the last point of its piece
// (a route end on the stretch after the joint of two pieces, counted on from the first) is the
// end of that stretch in the next piece: its second point where the pieces share the joint.
std::size_t AutoRoutePointIndex(const RouteRoad_t& road, std::pair<std::uint16_t, std::uint16_t> place)
{
    glo::Assert(place.first < road.pieces.size(), __FILE__, __LINE__);
    std::size_t index = 0;
    for (std::size_t p = 0; p < place.first; ++p) index += road.pieces[p].points.size();
    const auto& points = road.pieces[place.first].points;
    if (place.second < points.size()) return index + place.second;
    glo::Assert(place.second == points.size() && std::size_t{place.first} + 1 < road.pieces.size(), __FILE__, __LINE__);
    const auto& next = road.pieces[place.first + 1].points;
    glo::Assert(!next.empty(), __FILE__, __LINE__);
    const bool joint = !points.empty() && points.back().lat == next.front().lat && points.back().lon == next.front().lon;
    return index + points.size() + (joint && next.size() > 1 ? 1 : 0);
}

} // namespace

std::uint32_t CompassSectorText(double bearing)
{
    if (bearing <= 22.5 || bearing > 337.5) return 6525;
    if (bearing <= 67.5) return 6526;
    if (bearing <= 112.5) return 6527;
    if (bearing <= 157.5) return 6528;
    if (bearing <= 202.5) return 6529;
    if (bearing <= 247.5) return 6530;
    if (bearing <= 292.5) return 6531;
    return 6532;
}

bool IsRampRoad(const RouteRoad_t& road)
{
    if (road.pieces.empty()) return false;
    const RoutePiece_t& first = road.pieces.front();
    return first.lineType == 8 || first.lineType == 9 || (first.lineType == 0x48 && (first.subType == 7 || first.subType == 8));
}

Node_t::Node_t(const RouteRecord_t& record, std::uint32_t roadId, std::uint32_t mapId, RouteMapsIntf_t& maps)
    : record_(record), nodeId_(record.NodeId()), roadId_(roadId), mapId_(mapId)
{
    data_ = maps.ReadNode(mapId, roadId, nodeId_);
    const std::shared_ptr<const RouteRoad_t> held = maps.LoadRoad(mapId, roadId);
    const RouteRoad_t& road = *held;
    glo::Assert(!road.pieces.empty(), __FILE__, __LINE__);
    lineType_ = road.pieces.front().lineType;
    roadName_ = road.name;
}

LinkPoint_t Node_t::LocateOnRoad(const Link_t& link) const
{
    return link.LocateNode(nodeId_);
}

LinkPoint_t Goal_t::LocateOnRoad(const Link_t& link) const
{
    glo::Assert(link.GetRoadId() == roadId_, __FILE__, __LINE__);
    return link.GetRoadPoint(pieceIndex_, pointIndex_);
}

std::uint32_t Node_t::GetLength() const
{
    return static_cast<std::uint32_t>(std::lround(record_.Length() / kMetresPerMapUnit));
}

Goal_t::Goal_t(const RoadLocation_t& l, std::uint32_t routeNode, bool isStart, RouteMapsIntf_t& maps, double time)
    : distanceAlong_(l.distanceAlong), startFlag_(isStart), pieceIndex_(l.pieceIndex), pointIndex_(l.pointIndex),
      roadId_(l.roadId), lineType_(l.lineType),
      maneuver_(Maneuver_t::OfKind(isStart ? Maneuver_t::kStart : Maneuver_t::kArrival)), mapId_(l.mapId),
      position_{l.lat, l.lon}, time_(time), lineId_(l.lineId)
{
    towardsFirst_ = l.firstNode == routeNode;
    nodeBehind_ = towardsFirst_ ? l.secondNode : l.firstNode;
    length_ = towardsFirst_ ? l.lengthToFirst : l.lengthToSecond;
    if (!towardsFirst_) ++pointIndex_;
    roadName_ = maps.ReadLine(mapId_, lineId_).name;
}

Goal_t::Goal_t(const RouteRecord_t& record, std::uint32_t roadId, RouteMapsIntf_t& maps,
               const std::vector<RouteCrossing_t>& crossings, std::size_t ordinal)
    : startFlag_(true), roadId_(roadId), maneuver_(record.GetManeuver()), mapId_(record.MapId()),
      towardsFirst_(true), nodeBehind_(kRouteNoNode), length_(record.Length()), time_(record.Time())
{
    // The engine fills one entry for each crossing record, in route order: the crossing into a
    // map (kind 21; sub code 1 into the bridge map, 3 into another family) and the one out of
    // a map (kind 20; sub code 2 out of the bridge map, 4 into another family once the search's
    // two sides have met) both take the entry of their place among the route's crossings.
    const RouteCrossing_t* entry = nullptr;
    const std::uint8_t sub = AutoRouteIsCrossingKind(maneuver_.GetKind()) ? maneuver_.GetSubCode() : 0;
    if (maneuver_.GetKind() == Maneuver_t::kCrossingIn) {
        glo::Assert(!crossings.empty(), __FILE__, __LINE__);
        glo::Assert(sub == 1 || sub == 3, __FILE__, __LINE__);
        glo::Assert(ordinal < crossings.size(), __FILE__, __LINE__);
        entry = &crossings[ordinal];
    } else if (maneuver_.GetKind() == Maneuver_t::kCrossingOut) {
        glo::Assert(!crossings.empty(), __FILE__, __LINE__);
        glo::Assert(sub == 2 || sub == 4, __FILE__, __LINE__);
        glo::Assert(ordinal < crossings.size(), __FILE__, __LINE__);
        entry = &crossings[ordinal];
    }
    glo::Assert(entry != nullptr, __FILE__, __LINE__);
    position_ = {entry->lat, entry->lon};
    pointIndex_ = entry->pointIndex;
    lineId_ = entry->lineId;
    const RouteMapsIntf_t::LineData_t line = maps.ReadLine(mapId_, lineId_);
    lineType_ = line.lineType;
    roadName_ = line.name;
    pieceIndex_ = maps.PieceOfLine(mapId_, roadId_, lineId_);
}

const AbstNode_t& NodeList_t::operator[](std::size_t i) const
{
    glo::Assert(i < nodes_.size(), __FILE__, __LINE__);
    return *nodes_[i];
}

AbstNode_t& NodeList_t::operator[](std::size_t i)
{
    glo::Assert(i < nodes_.size(), __FILE__, __LINE__);
    return *nodes_[i];
}

AutoRoute_t::AutoRoute_t(const RouteResult_t& result, const RoadLocation_t& start, RouteMapsIntf_t& maps,
                         const RoadLocation_t& end)
    : cost(result.header.cost), length(result.header.length), time(result.header.time),
      startLength(result.header.startLength)
{
    const std::vector<RouteRecord_t>& records = result.records;
    const std::uint32_t a = records.empty() ? start.firstNode : records.front().NodeId();
    nodeBehindStart = ((a == start.firstNode && start.secondNode != kRouteNoNode) || start.firstNode == kRouteNoNode)
                          ? start.secondNode
                          : start.firstNode;
    nodeBeyondEnd = nodeBehindStart;

    if (!maps.HasMap(start.mapId)) throw AutoRoutingMapException_t(AutoRoutingMapException_t::kStartMap);
    nodes.push_back(std::make_unique<Goal_t>(start, a, true, maps, static_cast<double>(result.header.startTime)));

    std::uint32_t current = start.mapId;
    std::size_t crossing = 0;  // the crossing goals made so far
    if (!records.empty() && records.front().MapId() == start.mapId) maps.OpenRouting(start.mapId);
    for (const RouteRecord_t& record : records) {
        if (record.MapId() != current) {
            if (!maps.HasMap(record.MapId())) throw AutoRoutingMapException_t(AutoRoutingMapException_t::kRecordMap);
            current = record.MapId();
            maps.OpenRouting(current);
        }
        std::uint32_t road = record.RoadId();
        if (road == kRouteNoId24) road = nodes[nodes.size() - 1].GetRoadId();
        if (record.NodeId() == kRouteNoId24) {
            nodes.push_back(std::make_unique<Goal_t>(record, road, maps, result.crossings, crossing++));
        } else {
            nodeBeyondEnd = record.NodeId();
            nodes.push_back(std::make_unique<Node_t>(record, road, current, maps));
        }
    }
    const std::uint32_t c = records.empty() ? end.firstNode : records.back().NodeId();
    nodeBeyondEnd = ((nodeBeyondEnd == end.firstNode && end.secondNode != kRouteNoNode) || end.firstNode == kRouteNoNode)
                        ? end.secondNode
                        : end.firstNode;
    if (end.mapId != current && !maps.HasMap(end.mapId)) throw AutoRoutingMapException_t(AutoRoutingMapException_t::kEndMap);
    nodes.push_back(std::make_unique<Goal_t>(end, c, false, maps, 0.0));

    MakeInstructionTexts(maps);
    MakeSignTexts(maps);
}

std::string AutoRoute_t::GetRoadNameAt(std::size_t k, RouteMapsIntf_t& maps)
{
    glo::Assert(k < nodes.size(), __FILE__, __LINE__);
    const AbstNode_t& node = nodes[k];
    if (!maps.HasMap(node.GetMapId())) throw AutoRoutingMapException_t(AutoRoutingMapException_t::kNameMap);
    std::shared_ptr<const RouteRoad_t> road;
    if (node.GetManeuver().HasNextRoadFlag()) {
        glo::Assert(k + 1 < nodes.size(), __FILE__, __LINE__);
        const AbstNode_t& next = nodes[k + 1];
        glo::Assert(next.GetMapId() == node.GetMapId(), __FILE__, __LINE__);
        glo::Assert(next.GetRoadId() != kRouteNoNode, __FILE__, __LINE__);
        road = maps.LoadRoad(next.GetMapId(), next.GetRoadId());
    } else {
        std::uint32_t roadMap = node.GetMapId();
        road = maps.LoadRoad(roadMap, node.GetRoadId());
        for (std::size_t j = k + 1; j < nodes.size() && IsRampRoad(*road); ++j) {
            const AbstNode_t& n = nodes[j];
            if (n.GetMapId() == roadMap && n.GetRoadId() == road->roadId) continue;
            if (n.GetMapId() != roadMap && !maps.HasMap(n.GetMapId())) throw AutoRoutingMapException_t(AutoRoutingMapException_t::kRampMap);
            roadMap = n.GetMapId();
            road = maps.LoadRoad(roadMap, n.GetRoadId());
        }
    }
    if (node.GetManeuver().GetKind() != 10 || (road->firstLabel != -1 && road->firstLabel != 0)) return road->name;
    return std::string();
}

void AutoRoute_t::MakeInstructionTexts(RouteMapsIntf_t& maps)
{
    const std::size_t n = nodes.size();
    glo::Assert(n != 0, __FILE__, __LINE__);
    glo::Assert(nodes[0].GetManeuver().GetKind() == Maneuver_t::kStart, __FILE__, __LINE__);
    glo::Assert(nodes[n - 1].GetManeuver().GetKind() == Maneuver_t::kArrival, __FILE__, __LINE__);

    // Skip what lies within 2 m of the start.
    std::uint32_t budget = static_cast<std::uint32_t>(2.0 / kMetresPerMapUnit);
    std::size_t i = 0;
    for (; i < n; ++i) {
        const std::uint32_t len = nodes[i].GetLength();
        if (len > budget) break;
        budget -= len;
    }
    if (i + 1 >= n) return;

    // The start heading.
    const std::shared_ptr<const RouteRoad_t> held = maps.LoadRoad(nodes[i].GetMapId(), nodes[i].GetRoadId());
    const RouteRoad_t& road = *held;
    std::vector<MDB_position_type> positions{nodes[i].GetPosition()};
    if (i == 0 && n == 2) {
        positions.push_back(nodes[1].GetPosition());
    } else {
        std::vector<MDB_position_type> all;
        for (const RoutePiece_t& piece : road.pieces) all.insert(all.end(), piece.points.begin(), piece.points.end());
        const auto fromPlace = AutoRoutePlace(nodes[i], nodes[i].GetMapId(), road, maps);
        const auto toPlace = AutoRoutePlace(nodes[i + 1], nodes[i].GetMapId(), road, maps);
        if (!fromPlace || !toPlace) {
            // The next node is not on this road: the heading is the one towards it.
            positions.push_back(nodes[i + 1].GetPosition());
        } else {
            const std::size_t from = AutoRoutePointIndex(road, *fromPlace);
            const std::size_t to = AutoRoutePointIndex(road, *toPlace);
            if (from <= to)
                for (std::size_t p = from; p <= to; ++p) positions.push_back(all[p]);
            else
                for (std::size_t p = from + 1; p-- > to;) positions.push_back(all[p]);
        }
    }
    MDB_position_type towards = positions.front();
    for (const MDB_position_type& p : positions)
        if (p.lat != positions.front().lat || p.lon != positions.front().lon) {
            towards = p;
            break;
        }
    nodes[0].text = AutoRouteFormatRoad(CompassSectorText(AutoRouteBearing(positions.front(), towards)), road.name,
                                    __LINE__);

    struct Ids_t {
        std::uint32_t normal, rampName, rampNoName;
    };
    auto formatManeuver = [&](const AbstNode_t& node, const std::string& name, const Ids_t& ids) {
        const bool onRamp = IsRampRoad(*maps.LoadRoad(node.GetMapId(), node.GetRoadId())) && !node.GetManeuver().HasNextRoadFlag();
        if (onRamp && name.empty()) return win::LoadResourceString(ids.rampNoName, __FILE__, __LINE__).GetText();
        if (onRamp) return AutoRouteFormat(ids.rampName, name, __LINE__);
        return AutoRouteFormatRoad(ids.normal, name, __LINE__);
    };
    for (std::size_t k = i + 1; k + 1 < n; ++k) {
        AbstNode_t& node = nodes[k];
        const Maneuver_t m = node.GetManeuver();
        const std::uint8_t kind = m.GetKind();
        if (AutoRouteIsCrossingKind(kind)) continue;
        const std::string name = GetRoadNameAt(k, maps);
        std::string text;
        switch (kind) {
        // The route records' codes, as the voice and the turn pictures read them: 1 to 7 turn by
        // angle (1 slightly right, 2 right, 3 sharply right, 5 sharply left, 6 left, 7 slightly
        // left), 4 turns back, 13 leaves a ferry, 14 enters a roundabout (its exit, 15 to 19, says
        // which way to leave it).
        case 1: text = formatManeuver(node, name, {6538, 6537, 6536}); break;
        case 2: text = formatManeuver(node, name, {6541, 6540, 6539}); break;
        case 3: text = formatManeuver(node, name, {6547, 6546, 6545}); break;
        case 4: text = formatManeuver(node, name, {6562, 6561, 6560}); break;
        case 5: text = formatManeuver(node, name, {6550, 6549, 6548}); break;
        case 6: text = formatManeuver(node, name, {6544, 6543, 6542}); break;
        case 7: text = formatManeuver(node, name, {6775, 6774, 6773}); break;
        case 8: text = formatManeuver(node, name, {6535, 6534, 6533}); break;
        case 24: text = formatManeuver(node, name, {6567, 6566, 6565}); break;
        case 25: text = formatManeuver(node, name, {6570, 6569, 6568}); break;
        case 15: case 16: {
            const std::uint32_t base = (kind == 15 ? 6578 : 6590) + 3u * m.GetVariant();
            text = formatManeuver(node, name, {base + 2, base + 1, base});
            break;
        }
        case 18: case 19: {
            const std::uint32_t base = 6638 + 6u * m.GetVariant() + (kind == 19 ? 3u : 0u);
            text = formatManeuver(node, name, {base + 2, base + 1, base});
            break;
        }
        case 17:
            text = m.GetKind17Flag() ? formatManeuver(node, name, {6574, 6573, 6572})
                                     : formatManeuver(node, name, {6577, 6576, 6575});
            break;
        case 10: {
            const std::uint32_t base = m.GetKind10SecondFlag() ? (m.IsLeftExit() ? 6551 : 6553)
                                                               : (m.IsLeftExit() ? 6555 : 6557);
            text = name.empty() ? win::LoadResourceString(base + 1, __FILE__, __LINE__).GetText()
                                : AutoRouteFormat(base, name, __LINE__);
            break;
        }
        case 12: text = AutoRouteFormatRoad(6559, name, __LINE__); break;
        case 13: text = AutoRouteFormatRoad(6571, name, __LINE__); break;
        case 22: text = AutoRouteFormatRoad(6563, name, __LINE__); break;
        case 23: text = AutoRouteFormatRoad(6564, name, __LINE__); break;
        default: break;  // 9, 11, 14 and unknown kinds have no text
        }
        if (!text.empty()) node.text = text;
    }
}

void AutoRoute_t::MakeSignTexts(RouteMapsIntf_t& maps)
{
    // A segment's link positions are read only when a later segment's links may match it: the
    // walk over a road's steps is the costly part, and most roads hold no node links.
    struct Segment_t {
        std::uint32_t road, map, here, next;
        std::size_t node;
        bool read = false;
        std::uint32_t a = kRouteNoLinkPosition, b = kRouteNoLinkPosition;
    };
    std::vector<Segment_t> segments;
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        const AbstNode_t& here = nodes[i];
        const AbstNode_t& next = nodes[i + 1];
        if (!maps.HasMap(here.GetMapId())) throw AutoRoutingMapException_t(AutoRoutingMapException_t::kSignMap);
        if (here.GetRoadId() == kRouteNoNode || here.GetNodeId() == kRouteNoNode || next.GetNodeId() == kRouteNoNode ||
            next.GetMapId() != here.GetMapId())
            continue;
        segments.push_back({here.GetRoadId(), here.GetMapId(), here.GetNodeId(), next.GetNodeId(), i});
    }
    // A road without link positions can neither hold nor match a sign link.
    const auto positioned = [&maps](Segment_t& seg) {
        if (!seg.read) {
            seg.read = true;
            seg.a = maps.CountRoadLinks(seg.map, seg.road, seg.here);
            if (seg.a != kRouteNoLinkPosition) seg.b = maps.CountRoadLinks(seg.map, seg.road, seg.next);
        }
        return seg.a != kRouteNoLinkPosition && seg.b != kRouteNoLinkPosition;
    };
    for (std::size_t s = 1; s < segments.size(); ++s) {
        Segment_t& seg = segments[s];
        if (!maps.HasNodeLinks(seg.map, seg.road) || !positioned(seg)) continue;
        const std::vector<RouteNodeLink_t> links = maps.GetNodeLinks(seg.map, seg.road, seg.a, seg.b);
        const RouteNodeLink_t* winner = nullptr;
        std::size_t winnerT = 0;
        for (const RouteNodeLink_t& link : links) {
            const std::size_t lowest = s >= 4 ? s - 4 : 0;
            for (std::size_t t = s; t-- > lowest;) {
                Segment_t& back = segments[t];
                if (back.map != seg.map || link.roadId != back.road || !positioned(back)) continue;
                if (link.position < std::min(back.a, back.b) || link.position >= std::max(back.a, back.b)) continue;
                if (winner == nullptr || t > winnerT) {
                    winner = &link;
                    winnerT = t;
                }
                break;
            }
        }
        if (winner == nullptr) continue;
        for (std::size_t t = winnerT; t < s; ++t) {
            const std::size_t k = segments[t].node + 1;
            AbstNode_t& node = nodes[k];
            if (AutoRouteIsCrossingKind(node.GetManeuver().GetKind())) continue;
            // A link without sign data leaves the manoeuvre's own text (the engine answers 3).
            try {
                const RoadSign_t sign = maps.ReadRoadSign(seg.map, *winner);
                node.text = sign.GetText(node.GetManeuver(), GetRoadNameAt(k, maps));
            } catch (const MdbException_t& e) {
                if (e.GetStatus() != 3) throw;
            }
            break;
        }
    }
}

} // namespace mpl
