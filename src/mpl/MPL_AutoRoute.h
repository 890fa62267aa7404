#ifndef MPL_AUTOROUTE_H
#define MPL_AUTOROUTE_H
// MPL_AutoRoute.h - a calculated route leg as the rest of the program takes it: route nodes in
// route order, each a network node the route passes (Node_t) or a point that is none (Goal_t:
// the start, the destination, the crossings from one map into the next), with its manoeuvre,
// position, leaving road, length and time of its stretch and its instruction text; and the
// conversion of the engine's result into them.
//
// The conversion reads the maps of the route through RouteMapsIntf_t: the opened maps of one
// calculation by map id, with the few reads a node, a goal and the instruction texts need.

#include "glo/GLO_Exception.h"
#include "mapengine/reading/MDB_Status.h"
#include "mpl/MPL_Maneuver.h"
#include "mpl/MPL_RoadSign.h"
#include "mpl/MPL_RouteResult.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace mpl {

// A map the route needs is not among the maps of the calculation. The line tells which: the
// start's map (73), a record's (97), the destination's (153), or a map asked for by the texts
// (195 the sign pass, 865 a node's road name, 905 a road the ramp walk reaches).
class AutoRoutingMapException_t : public glo::Exception_t {
public:
    static constexpr unsigned kStartMap = 73, kRecordMap = 97, kEndMap = 153, kSignMap = 195, kNameMap = 865,
                              kRampMap = 905;
    explicit AutoRoutingMapException_t(unsigned line) : glo::Exception_t("MPL_AutoRoute", line, {}, {}) {}
};

// One routable line piece of a road, with its points.
struct RoutePiece_t {
    std::uint16_t lineType = 0;
    std::uint8_t subType = 0;
    std::uint32_t lineId = 0;
    std::vector<MDB_position_type> points;
};

// A road's geometry: its id, first label reference (-1 none), pieces and name.
struct RouteRoad_t {
    std::uint32_t roadId = 0;
    std::int32_t firstLabel = -1;
    std::vector<RoutePiece_t> pieces;
    std::string name;  // the label of the first piece's line
};

// The link position of a node on a road without node data: no link record lies there.
constexpr std::uint32_t kRouteNoLinkPosition = 0xFFFFFFFFu;

// A link record of a road node (the sign pass): its road and its position among the road's
// links, and what the map needs to read its signs.
struct RouteNodeLink_t {
    std::uint32_t roadId = 0;
    std::uint32_t position = 0;
    std::array<std::uint8_t, 16> record{};
};

class RouteMapsIntf_t {
public:
    virtual ~RouteMapsIntf_t() = default;
    virtual bool HasMap(std::uint32_t mapId) const = 0;
    // Prepares the map for routing in the conversion's routing slot (MdbException_t).
    virtual void OpenRouting(std::uint32_t mapId) = 0;

    struct NodeData_t {
        MDB_position_type position{0, 0};
        std::uint32_t lineId = 0;           // the line of the road at the node
        std::uint32_t distanceAlong = 0;    // map units from the road's start to the node
        std::uint16_t pieceIndex = 0;
        std::uint16_t pointIndex = 0;
    };
    // A network node on a road (node information and the node's record).
    virtual NodeData_t ReadNode(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t nodeId) = 0;
    struct LineData_t {
        std::uint16_t lineType = 0;
        std::string name;
    };
    virtual LineData_t ReadLine(std::uint32_t mapId, std::uint32_t lineId) = 0;
    // The road's piece that holds the line.
    virtual std::uint16_t PieceOfLine(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t lineId) = 0;
    // The road, shared with the maps' cache: the handle keeps it valid whatever the maps later
    // read, forget or evict.
    virtual std::shared_ptr<const RouteRoad_t> LoadRoad(std::uint32_t mapId, std::uint32_t roadId) = 0;
    // The sign pass: the position of a node among the road's links (kRouteNoLinkPosition when
    // the road has no such positions), the link records between two positions, and the signs of
    // a link (MdbException_t status 3: no sign data).
    virtual std::uint32_t CountRoadLinks(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t nodeId) = 0;
    // False when the road certainly has no node link records (then no positions are read for it).
    virtual bool HasNodeLinks(std::uint32_t /*mapId*/, std::uint32_t /*roadId*/) { return true; }
    virtual std::vector<RouteNodeLink_t> GetNodeLinks(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t a,
                                                      std::uint32_t b) = 0;
    virtual RoadSign_t ReadRoadSign(std::uint32_t mapId, const RouteNodeLink_t& link) = 0;
};

// Metres per map unit (1/2^32 of the earth's circumference).
constexpr double kMetresPerMapUnit = 0.009330691929342794;

class Link_t;
struct LinkPoint_t;

class AbstNode_t {
public:
    virtual ~AbstNode_t() = default;
    virtual std::unique_ptr<AbstNode_t> Clone() const = 0;
    virtual const std::string& GetRoadName() const = 0;
    virtual std::uint32_t GetRoadId() const = 0;
    virtual std::uint16_t GetLineType() const = 0;
    virtual std::uint32_t GetLineId() const = 0;
    virtual std::uint32_t GetNodeId() const = 0;
    virtual MDB_position_type GetPosition() const = 0;
    virtual std::uint32_t GetMapId() const = 0;
    virtual Maneuver_t GetManeuver() const = 0;
    virtual std::uint32_t GetLength() const = 0;  // map units
    virtual std::uint32_t GetDistanceAlongRoad() const = 0;
    virtual double GetTime() const = 0;
    // Where the node lies on its road: (piece, point).
    virtual std::pair<std::uint16_t, std::uint16_t> PlaceOnRoad() const = 0;
    // The point of a link that is the node: a network node by its place on the link's road (the
    // map's node information), a goal by its own place (glo::Assert_t for a link of another road).
    virtual LinkPoint_t LocateOnRoad(const Link_t& link) const = 0;

    std::string text;  // the instruction, empty until the texts are made
};

class Node_t : public AbstNode_t {
public:
    Node_t(const RouteRecord_t& record, std::uint32_t roadId, std::uint32_t mapId, RouteMapsIntf_t& maps);

    std::unique_ptr<AbstNode_t> Clone() const override { return std::make_unique<Node_t>(*this); }
    const std::string& GetRoadName() const override { return roadName_; }
    std::uint32_t GetRoadId() const override { return roadId_; }
    std::uint16_t GetLineType() const override { return lineType_; }
    std::uint32_t GetLineId() const override { return data_.lineId; }
    std::uint32_t GetNodeId() const override { return nodeId_; }
    MDB_position_type GetPosition() const override { return data_.position; }
    std::uint32_t GetMapId() const override { return mapId_; }
    Maneuver_t GetManeuver() const override { return record_.GetManeuver(); }
    std::uint32_t GetLength() const override;
    std::uint32_t GetDistanceAlongRoad() const override { return data_.distanceAlong; }
    double GetTime() const override { return record_.Time(); }
    std::pair<std::uint16_t, std::uint16_t> PlaceOnRoad() const override
    {
        return {data_.pieceIndex, data_.pointIndex};
    }
    LinkPoint_t LocateOnRoad(const Link_t& link) const override;
    const RouteRecord_t& GetRecord() const noexcept { return record_; }

private:
    RouteRecord_t record_;
    std::uint32_t nodeId_;
    std::uint32_t roadId_;
    std::uint32_t mapId_;
    RouteMapsIntf_t::NodeData_t data_;
    std::uint16_t lineType_ = 0;
    std::string roadName_;
};

class Goal_t : public AbstNode_t {
public:
    // The start (isStart) or destination goal from its road location and the first or last
    // route node.
    Goal_t(const RoadLocation_t& location, std::uint32_t routeNode, bool isStart, RouteMapsIntf_t& maps, double time);
    // A map-crossing goal (kind 20 or 21) from its record and the result's crossing entries:
    // the route's ordinal-th crossing record (from 0) takes entry ordinal. glo::Assert_t for a
    // sub code of the other kind or an entry that is missing.
    Goal_t(const RouteRecord_t& record, std::uint32_t roadId, RouteMapsIntf_t& maps,
           const std::vector<RouteCrossing_t>& crossings, std::size_t ordinal);

    std::unique_ptr<AbstNode_t> Clone() const override { return std::make_unique<Goal_t>(*this); }
    const std::string& GetRoadName() const override { return roadName_; }
    std::uint32_t GetRoadId() const override { return roadId_; }
    std::uint16_t GetLineType() const override { return lineType_; }
    std::uint32_t GetLineId() const override { return lineId_; }
    std::uint32_t GetNodeId() const override { return nodeBehind_; }
    MDB_position_type GetPosition() const override { return position_; }
    std::uint32_t GetMapId() const override { return mapId_; }
    Maneuver_t GetManeuver() const override { return maneuver_; }
    std::uint32_t GetLength() const override { return length_; }
    std::uint32_t GetDistanceAlongRoad() const override { return distanceAlong_; }
    double GetTime() const override { return time_; }
    std::pair<std::uint16_t, std::uint16_t> PlaceOnRoad() const override { return {pieceIndex_, pointIndex_}; }
    LinkPoint_t LocateOnRoad(const Link_t& link) const override;
    bool IsStartFlag() const noexcept { return startFlag_; }
    bool TowardsFirstNode() const noexcept { return towardsFirst_; }

private:
    std::uint32_t distanceAlong_ = 0;
    bool startFlag_ = true;
    std::string roadName_;
    std::uint16_t pieceIndex_ = 0;
    std::uint16_t pointIndex_ = 0;
    std::uint32_t roadId_ = 0;
    std::uint16_t lineType_ = 0;
    Maneuver_t maneuver_;
    std::uint32_t mapId_ = 0;
    bool towardsFirst_ = true;
    std::uint32_t nodeBehind_ = kRouteNoNode;
    MDB_position_type position_{0, 0};
    std::uint32_t length_ = 0;
    double time_ = 0.0;
    std::uint32_t lineId_ = 0;
};

class NodeList_t {
public:
    std::size_t size() const noexcept { return nodes_.size(); }
    bool empty() const noexcept { return nodes_.empty(); }
    // glo::Assert_t for an index out of range.
    const AbstNode_t& operator[](std::size_t i) const;
    AbstNode_t& operator[](std::size_t i);
    void push_back(std::unique_ptr<AbstNode_t> node) { nodes_.push_back(std::move(node)); }

private:
    std::vector<std::unique_ptr<AbstNode_t>> nodes_;
};

class AutoRoute_t {
public:
    // The empty route: zero totals, no nodes, zero node ids.
    AutoRoute_t() = default;
    // Converts an engine result (the nodes, then their instruction and sign texts).
    AutoRoute_t(const RouteResult_t& result, const RoadLocation_t& start, RouteMapsIntf_t& maps,
                const RoadLocation_t& end);
    static AutoRoute_t Convert(const RouteResult_t& result, const RoadLocation_t& start, RouteMapsIntf_t& maps,
                               const RoadLocation_t& end)
    {
        return AutoRoute_t(result, start, maps, end);
    }

    std::uint32_t cost = 0, length = 0, time = 0, startLength = 0;
    NodeList_t nodes;
    std::uint32_t nodeBehindStart = 0;
    std::uint32_t nodeBeyondEnd = 0;

    // The texts: the start heading and the manoeuvres, then the exit signs.
    void MakeInstructionTexts(RouteMapsIntf_t& maps);
    void MakeSignTexts(RouteMapsIntf_t& maps);
    std::string GetRoadNameAt(std::size_t k, RouteMapsIntf_t& maps);
};

// The string id of the compass sector of an initial bearing in degrees.
std::uint32_t CompassSectorText(double bearing);
// A road whose first routable piece is of line type 8 or 9, or 0x48 with sub-type 7 or 8.
bool IsRampRoad(const RouteRoad_t& road);

} // namespace mpl

#endif
