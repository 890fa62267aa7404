#ifndef MPL_ROUTEMAPS_H
#define MPL_ROUTEMAPS_H
// MPL_RouteMaps.h - the opened maps of one route calculation by map id (private copies of the
// caller's maps), what the conversion of the engine's result reads through them, and the
// calculation itself: the engine's route over these maps between two positions, with the
// growing work buffer of MPL_RouteRequest.h.

#include "mapengine/network/MDB_RouteCfg.h"
#include "mapengine/network/MDB_RouteCost.h"
#include "mapengine/queries/MDB_RouteSearch.h"
#include "mpl/MPL_Map.h"
#include "mpl/MPL_RoadGeometry.h"
#include "mpl/MPL_RouteRequest.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct MDB_route_context_type;

namespace mpl {

class RouteMaps_t : public RouteMapsIntf_t {
public:
    RouteMaps_t() = default;
    RouteMaps_t(const RouteMaps_t&) = delete;
    RouteMaps_t& operator=(const RouteMaps_t&) = delete;

    // Adds a copy of an open map (one per map id).
    void Add(const Map_t& map);
    // Forgets every map. What was read of a map's roads and nodes is kept for the next legs and
    // served again only when the same map (the same image, map number, name and key) is added
    // back; a map that is not added back cannot be read.
    void Clear();
    // Forgets the maps whose ids are not in keep and leaves the others in place with what the
    // engine read of them; when the caches have grown beyond their bounds, Clear instead.
    void KeepOnly(const std::set<std::uint32_t>& keep);
    Map_t& Get(std::uint32_t mapId);
    const std::map<std::uint32_t, Map_t>& Maps() const noexcept { return maps_; }

    bool HasMap(std::uint32_t mapId) const override { return maps_.count(mapId) != 0; }
    void OpenRouting(std::uint32_t mapId) override;
    NodeData_t ReadNode(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t nodeId) override;
    LineData_t ReadLine(std::uint32_t mapId, std::uint32_t lineId) override;
    std::uint16_t PieceOfLine(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t lineId) override;
    std::shared_ptr<const RouteRoad_t> LoadRoad(std::uint32_t mapId, std::uint32_t roadId) override;
    // The sign pass over the maps' node link and sign tables: a node's step on its road
    // (kRouteNoLinkPosition when the road has no node data), the road's link records between
    // two steps, and the signs of one record.
    std::uint32_t CountRoadLinks(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t nodeId) override;
    bool HasNodeLinks(std::uint32_t mapId, std::uint32_t roadId) override;
    std::vector<RouteNodeLink_t> GetNodeLinks(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t a,
                                              std::uint32_t b) override;
    RoadSign_t ReadRoadSign(std::uint32_t mapId, const RouteNodeLink_t& link) override;
    // A road's shape as LoadRoadGeometry reads it through these maps, kept with the other reads
    // of its map and forgotten with them (a map of the same id from another image is read
    // afresh). The reference holds until the next Add, Clear or KeepOnly.
    const RoadGeometry_t& KeptRoadGeometry(std::uint32_t mapId, std::uint32_t roadId);

    // What the engine keeps from one calculation over these maps to the next (opened maps,
    // their road indexes, decoded nodes); made on first use, kept across Clear.
    MDB_route_context_type* RouteContext();
    // The routing resolution of a calculation over these maps (RouteResolution), kept until the
    // maps change.
    std::uint8_t Resolution();

    // Maps on demand: where a calculation's search reaches the edge of the maps offered and none
    // of them goes on, the engine asks the finder for the maps that cover a position (family: the
    // map code of the map the search is in). Those it answers are added to these maps and handed
    // to the engine, at most room of them per calculation beyond the maps offered. An empty
    // finder (the default) asks for none.
    using MapFinder_t = std::function<std::vector<const Map_t*>(const MDB_position_type& position, std::uint16_t family)>;
    void SetMapFinder(MapFinder_t finder, std::uint16_t room)
    {
        finder_ = std::move(finder);
        finderRoom_ = room;
    }
    const MapFinder_t& MapFinder() const noexcept { return finder_; }
    std::uint16_t MapFinderRoom() const noexcept { return finderRoom_; }

private:
    struct ContextClose_t {
        void operator()(MDB_route_context_type* context) const;
    };
    std::unique_ptr<MDB_route_context_type, ContextClose_t> context_;
    std::map<std::uint32_t, Map_t> maps_;
    MapFinder_t finder_;
    std::uint16_t finderRoom_ = 0;
    const std::shared_ptr<const RouteRoad_t>& CachedRoad(std::uint32_t mapId, std::uint32_t roadId);
    const std::vector<std::int32_t>& CachedSteps(std::uint32_t mapId, std::uint32_t roadId);

    // The caches are read several times for each node of every route: hashed by map id and road
    // (RoadKey), and by those and the node (NodeKey_t).
    static std::uint64_t RoadKey(std::uint32_t mapId, std::uint32_t roadId) noexcept
    {
        return (std::uint64_t{mapId} << 32) | roadId;
    }
    struct NodeKey_t {
        std::uint64_t road;
        std::uint32_t node;
        bool operator==(const NodeKey_t& other) const noexcept { return road == other.road && node == other.node; }
    };
    struct NodeKeyHash_t {
        std::size_t operator()(const NodeKey_t& k) const noexcept
        {
            return std::hash<std::uint64_t>()(k.road * 0x9E3779B97F4A7C15ull ^ k.node);
        }
    };

    std::unordered_map<std::uint64_t, std::shared_ptr<const RouteRoad_t>> roads_;
    std::unordered_set<std::uint64_t> linkTables_;  // roads with a node link table
    int resolution_ = -1;  // -1 until known
    // The routing resolution of each map (by map id and key) met so far, kept across Clear.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint8_t> mapResolutions_;
    // Per road: the routing node of each step; per node read on a road: its place there.
    std::unordered_map<std::uint64_t, std::vector<std::int32_t>> steps_;
    std::unordered_map<NodeKey_t, NodeData_t, NodeKeyHash_t> nodes_;
    // Per node on a road with node data: its place without the position, read for the whole road.
    std::unordered_map<NodeKey_t, NodeData_t, NodeKeyHash_t> places_;
    std::unordered_set<std::uint64_t> placedRoads_;
    // Per line (the goals' roads): its type and name.
    std::unordered_map<std::uint64_t, LineData_t> lines_;
    // Per road of the route points made: its shape.
    std::unordered_map<std::uint64_t, RoadGeometry_t> shapes_;
    MDB_rte_map_type slot_;
    std::uint32_t slotMap_ = 0;

    // The map whose roads and nodes the caches above hold, per map id: the image is held so
    // that no other image can take its place unnoticed.
    struct ReadFrom_t {
        std::shared_ptr<const MDB_map_image> image;
        std::uint16_t number = 0;
        std::uint32_t key = 0;
        std::string name;
    };
    std::map<std::uint32_t, ReadFrom_t> readFrom_;
    void ForgetReads(std::uint32_t mapId);
    void ForgetAllReads();
    bool ReadsOverBounds() const noexcept;
};

// The routing resolution of a calculation over the maps: the largest of their own (Map_t::
// OpenRouting), so that the node ids of every map the engine may use fit.
std::uint8_t RouteResolution(const RouteMaps_t& maps);

// The engine's progress reports of one calculation (kind 7: percent); false stops it, and the
// calculation then ends with MdbException_t.
struct RouteProgress_t {
    MDB_route_progress_fn fn = nullptr;
    std::uintptr_t data = 0;
};

// A road the start of a leg is placed on: the engine takes it on the map of mapId and searches
// no further for the start's road.
struct RouteStartCandidate_t {
    std::uint32_t mapId = 0;
    MDB_line_match_type match;
};

// The point of a road's lines (roadId: its NET road) nearest to the position, within radius
// metres, as the start candidate of a leg on the map; false when no line of the road is that
// near. The map's query area and level are left as they were.
bool FindRoadCandidate(Map_t& map, const MDB_position_type& position, std::uint32_t roadId, std::uint32_t radius,
                       RouteStartCandidate_t& candidate);

// Where a route to or from a point of map data begins or ends: the position of the first of the
// point's extended entries (its entrance); none when it has no entries or cannot be read.
std::optional<MDB_position_type> PointEntrance(Map_t& map, std::uint32_t pointId);

// A route leg between two positions (semicircles) over the maps: the engine looks for the
// start and end roads within searchRadius metres (on the calculation's own map, when no other
// map has one that near, within twice that). Statuses as RunRouteRequest answers them. The
// configuration's node id bits (id_bits) become the maps' routing resolution. Every map is
// offered to the engine as a candidate map, a single map as the calculation's own map. With a
// start candidate, the start lies on its road when its map is among the maps.
RouteAnswer_t CalculateRoute(RouteMaps_t& maps, const MDB_position_type& start, const MDB_position_type& end,
                             MDB_rte_cfg_type& cfg, std::uint32_t searchRadius, const RouteProgress_t& progress = {},
                             const RouteStartCandidate_t* startCandidate = nullptr);

// The leg of one map's route worker: the route maps are emptied and receive copies of the
// current map, the start's and the end's (one copy per map id), then the leg is calculated over
// them, the current map offered as the calculation's own map and the others as candidate maps.
// The maps must be open (glo::Assert_t otherwise); the route maps keep the copies, which the
// leg's nodes refer to.
RouteAnswer_t CalculateRoute(const Map_t& current, const MDB_position_type& start, const Map_t& startMap,
                             const MDB_position_type& end, const Map_t& endMap, MDB_rte_cfg_type& cfg,
                             RouteMaps_t& maps, std::uint32_t searchRadius, const RouteProgress_t& progress = {});

} // namespace mpl

#endif
