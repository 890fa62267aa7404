#include "mpl/MPL_RouteMaps.h"

#include "mapengine/objects/MDB_Label.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/queries/MDB_RouteContext.h"
#include "mapengine/queries/MDB_RouteGraph.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/network/MDB_ULine.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Link.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace mpl {

namespace {

// Road names as the instructions show them: the best road label, in the program's text
// encoding (not the map's code page).
constexpr std::uint32_t kRouteMapsNameFlags = MDB_LBLF_UI_TEXT | MDB_LBLF_RAIL_TYPE_NAME | MDB_LBLF_BEST_ROAD_LABEL |
                                              MDB_LBLF_TYPE_NAME | 0x4;

// Beyond these many roads and lines or nodes read, a Clear starts the caches afresh: a worker that routes
// across a whole country does not keep every road it ever passed.
constexpr std::size_t kRouteMapsKeptRoads = 8192;
constexpr std::size_t kRouteMapsKeptNodes = 65536;
// Nor does it hold on to the images of more maps than an engine context keeps open.
constexpr std::size_t kRouteMapsKeptMaps = 16;

// The map id an entry of a cache was read from: every key starts with it.
std::uint32_t RouteMapsKeyMap(std::uint64_t roadKey)
{
    return static_cast<std::uint32_t>(roadKey >> 32);
}

template <typename Key_t>
std::uint32_t RouteMapsKeyMap(const Key_t& nodeKey)
{
    return RouteMapsKeyMap(nodeKey.road);
}

template <typename Key_t, typename Value_t>
std::uint32_t RouteMapsEntryMap(const std::pair<const Key_t, Value_t>& entry)
{
    return RouteMapsKeyMap(entry.first);
}

std::uint32_t RouteMapsEntryMap(std::uint64_t roadKey)
{
    return RouteMapsKeyMap(roadKey);
}

template <typename Cache_t>
void RouteMapsEraseMap(Cache_t& cache, std::uint32_t mapId)
{
    for (auto it = cache.begin(); it != cache.end();) {
        if (RouteMapsEntryMap(*it) == mapId) it = cache.erase(it);
        else ++it;
    }
}

} // namespace

void RouteMaps_t::Add(const Map_t& map)
{
    const std::uint32_t id = map.GetMapId();
    if (maps_.count(id) == 0) {
        const MDB_map_type* record = map.Record();
        ReadFrom_t from;
        from.image = record->location.image;
        from.number = record->location.number;
        from.key = map.GetMapKey();
        from.name = record->name;
        auto known = readFrom_.find(id);
        if (known == readFrom_.end() || !from.image || known->second.image != from.image ||
            known->second.number != from.number || known->second.key != from.key || known->second.name != from.name) {
            ForgetReads(id);
            if (from.image) readFrom_[id] = std::move(from);
        }
        maps_.emplace(id, map);
        resolution_ = -1;
    }
}

void RouteMaps_t::ForgetReads(std::uint32_t mapId)
{
    readFrom_.erase(mapId);
    RouteMapsEraseMap(roads_, mapId);
    RouteMapsEraseMap(linkTables_, mapId);
    RouteMapsEraseMap(steps_, mapId);
    RouteMapsEraseMap(nodes_, mapId);
    RouteMapsEraseMap(places_, mapId);
    RouteMapsEraseMap(placedRoads_, mapId);
    RouteMapsEraseMap(lines_, mapId);
    RouteMapsEraseMap(shapes_, mapId);
}

void RouteMaps_t::ForgetAllReads()
{
    readFrom_.clear();
    roads_.clear();
    linkTables_.clear();
    steps_.clear();
    nodes_.clear();
    places_.clear();
    placedRoads_.clear();
    lines_.clear();
    shapes_.clear();
}

void RouteMaps_t::ContextClose_t::operator()(MDB_route_context_type* context) const
{
    MDB_route_context_close(context);
}

MDB_route_context_type* RouteMaps_t::RouteContext()
{
    // The maps of a few legs and at most 32 MB of decoded nodes per worker.
    if (!context_) context_.reset(MDB_route_context_open(16, std::size_t{32} << 20));
    return context_.get();
}

bool RouteMaps_t::ReadsOverBounds() const noexcept
{
    return roads_.size() + lines_.size() > kRouteMapsKeptRoads || shapes_.size() > 2 * kRouteMapsKeptRoads || nodes_.size() + places_.size() > kRouteMapsKeptNodes ||
           readFrom_.size() > kRouteMapsKeptMaps;
}

const RoadGeometry_t& RouteMaps_t::KeptRoadGeometry(std::uint32_t mapId, std::uint32_t roadId)
{
    const std::uint64_t key = RoadKey(mapId, roadId);
    auto found = shapes_.find(key);
    if (found == shapes_.end()) found = shapes_.emplace(key, LoadRoadGeometry(*this, mapId, roadId)).first;
    return found->second;
}

void RouteMaps_t::Clear()
{
    maps_.clear();
    resolution_ = -1;
    if (ReadsOverBounds()) ForgetAllReads();
    slot_ = MDB_rte_map_type{};
    slotMap_ = 0;
}

void RouteMaps_t::KeepOnly(const std::set<std::uint32_t>& keep)
{
    if (ReadsOverBounds()) return Clear();
    for (auto it = maps_.begin(); it != maps_.end();) {
        if (keep.count(it->first) != 0) {
            ++it;
            continue;
        }
        if (slotMap_ == it->first) {
            slot_ = MDB_rte_map_type{};
            slotMap_ = 0;
        }
        it = maps_.erase(it);
        resolution_ = -1;
    }
}

Map_t& RouteMaps_t::Get(std::uint32_t mapId)
{
    auto it = maps_.find(mapId);
    if (it == maps_.end()) throw AutoRoutingMapException_t(AutoRoutingMapException_t::kRecordMap);
    return it->second;
}

void RouteMaps_t::OpenRouting(std::uint32_t mapId)
{
    // The slot stays open for its map until the map goes (Clear, KeepOnly): a route's
    // conversion asks for it at its start and at every map change.
    Map_t& map = Get(mapId);
    if (slotMap_ == mapId && slot_.map == map.Record()) return;
    slotMap_ = 0;  // until the slot is open again
    ThrowOnMdbError(MDB_open_route_map(map.Record(), &slot_, false, false), __FILE__, __LINE__,
                    MdbCheck_t::kStrict, 0);
    slotMap_ = mapId;
}

std::shared_ptr<const RouteRoad_t> RouteMaps_t::LoadRoad(std::uint32_t mapId, std::uint32_t roadId)
{
    return CachedRoad(mapId, roadId);
}

const std::shared_ptr<const RouteRoad_t>& RouteMaps_t::CachedRoad(std::uint32_t mapId, std::uint32_t roadId)
{
    Map_t& map = Get(mapId);  // also for a road read in an earlier leg: its map must be here now
    const std::uint64_t key = RoadKey(mapId, roadId);
    auto cached = roads_.find(key);
    if (cached != roads_.end()) return cached->second;
    Link_t link(map, roadId, Link_t::kRouteResolution, false);
    if (link.GetRecord().link_table != 0) linkTables_.insert(key);
    auto road = std::make_shared<RouteRoad_t>(std::move(link).TakeRoad());
    if (road->firstLabel > 0) road->name = map.GetLabel(static_cast<std::uint32_t>(road->firstLabel), kRouteMapsNameFlags);
    return roads_.emplace(key, std::move(road)).first->second;
}

RouteMapsIntf_t::NodeData_t RouteMaps_t::ReadNode(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t nodeId)
{
    Get(mapId);
    const NodeKey_t key{RoadKey(mapId, roadId), nodeId};
    const auto known = nodes_.find(key);
    if (known != nodes_.end()) return known->second;
    if (slotMap_ != mapId) OpenRouting(mapId);
    MDB_node_type node;
    MDB_node_query_type query;
    query.id = static_cast<std::int32_t>(nodeId);
    ThrowOnMdbError(MDB_node_read(&slot_, &node, &query), __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
    NodeData_t data;
    data.position = node.pos;
    const std::shared_ptr<const RouteRoad_t> held = CachedRoad(mapId, roadId);
    const RouteRoad_t& road = *held;
    // The places of every node of the road as its node data gives them, read once per road.
    if (placedRoads_.insert(key.road).second) {
        const std::vector<std::int32_t>& steps = CachedSteps(mapId, roadId);
        for (const MDB_node_info_type& info : Get(mapId).RoadNodePlaces(roadId, steps)) {
            if (info.piece >= road.pieces.size() || info.point >= road.pieces[info.piece].points.size()) continue;
            NodeData_t place;
            place.lineId = road.pieces[info.piece].lineId;
            place.pieceIndex = info.piece;
            place.pointIndex = info.point;
            place.distanceAlong = info.distance;
            places_.emplace(NodeKey_t{key.road, static_cast<std::uint32_t>(info.node)}, place);
        }
    }
    const auto placed = places_.find(key);
    if (placed != places_.end()) {
        data = placed->second;
        data.position = node.pos;
        return nodes_.emplace(key, data).first->second;
    }
    // A road without node data: the node's nearest point, and the distance to it along the road.
    double best = std::numeric_limits<double>::max(), along = 0;
    const MDB_position_type* previous = nullptr;
    for (std::size_t p = 0; p < road.pieces.size(); ++p) {
        const RoutePiece_t& piece = road.pieces[p];
        for (std::size_t i = 0; i < piece.points.size(); ++i) {
            const MDB_position_type& pt = piece.points[i];
            if (previous) along += std::hypot(double(pt.lat) - previous->lat, double(pt.lon) - previous->lon);
            previous = &pt;
            const double d = std::hypot(double(pt.lat) - node.pos.lat, double(pt.lon) - node.pos.lon);
            if (d < best) {
                best = d;
                data.lineId = piece.lineId;
                data.pieceIndex = static_cast<std::uint16_t>(p);
                data.pointIndex = static_cast<std::uint16_t>(i);
                data.distanceAlong = static_cast<std::uint32_t>(along);
            }
        }
    }
    return nodes_.emplace(key, data).first->second;
}

RouteMapsIntf_t::LineData_t RouteMaps_t::ReadLine(std::uint32_t mapId, std::uint32_t lineId)
{
    Map_t& map = Get(mapId);
    // Pieces of roads with their own geometry are no objects of the map.
    if ((lineId & 0xFFFF) == MDB_ULINE_NO_ID) return {};
    // Read once: every route from or to a point on the line asks for it.
    const std::uint64_t key = RoadKey(mapId, lineId);
    if (const auto known = lines_.find(key); known != lines_.end()) return known->second;
    const Line_t line = map.GetLine(lineId);
    LineData_t data;
    data.lineType = line.line.shape.type;
    if (line.line.shape.label > 0) data.name = map.GetLabel(static_cast<std::uint32_t>(line.line.shape.label), kRouteMapsNameFlags);
    return lines_.emplace(key, std::move(data)).first->second;
}

std::uint16_t RouteMaps_t::PieceOfLine(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t lineId)
{
    const std::shared_ptr<const RouteRoad_t> held = CachedRoad(mapId, roadId);
    const RouteRoad_t& road = *held;
    for (std::size_t p = 0; p < road.pieces.size(); ++p)
        if (road.pieces[p].lineId == lineId) return static_cast<std::uint16_t>(p);
    return 0;
}

namespace {

// A node link record in the 16 bytes the conversion carries: the road and step it was read
// at, the referenced road and step, and the sign group.
void RouteMapsPut(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t RouteMapsGet(const std::uint8_t* at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t{at[i]} << (8 * i);
    return value;
}

RouteNodeLink_t RouteMapsPack(const MDB_node_link_rec_type& rec)
{
    RouteNodeLink_t link;
    link.roadId = rec.road_ref;
    link.position = rec.ref_step;
    std::uint8_t* b = link.record.data();
    RouteMapsPut(b, static_cast<std::uint32_t>(rec.road), 4);
    RouteMapsPut(b + 4, rec.step, 2);
    RouteMapsPut(b + 6, rec.road_ref, 4);
    RouteMapsPut(b + 10, rec.ref_step, 2);
    RouteMapsPut(b + 12, rec.sign_group, 2);
    return link;
}

MDB_node_link_rec_type RouteMapsUnpack(const RouteNodeLink_t& link)
{
    const std::uint8_t* b = link.record.data();
    MDB_node_link_rec_type rec;
    rec.road = static_cast<std::int32_t>(RouteMapsGet(b, 4));
    rec.step = static_cast<std::uint16_t>(RouteMapsGet(b + 4, 2));
    rec.road_ref = RouteMapsGet(b + 6, 4);
    rec.ref_step = static_cast<std::uint16_t>(RouteMapsGet(b + 10, 2));
    rec.sign_group = static_cast<std::uint16_t>(RouteMapsGet(b + 12, 2));
    return rec;
}

} // namespace

const std::vector<std::int32_t>& RouteMaps_t::CachedSteps(std::uint32_t mapId, std::uint32_t roadId)
{
    // One walk over a road's steps serves every node on it.
    Map_t& map = Get(mapId);
    const std::uint64_t key = RoadKey(mapId, roadId);
    auto steps = steps_.find(key);
    if (steps == steps_.end()) steps = steps_.emplace(key, map.RoadStepNodes(roadId)).first;
    return steps->second;
}

std::uint32_t RouteMaps_t::CountRoadLinks(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t nodeId)
{
    const std::vector<std::int32_t>& nodes = CachedSteps(mapId, roadId);
    const auto at = std::find(nodes.begin(), nodes.end(), static_cast<std::int32_t>(nodeId));
    // Roads without node data (or a node the data does not list) have no link positions.
    if (at == nodes.end()) return kRouteNoLinkPosition;
    return static_cast<std::uint32_t>(at - nodes.begin());
}

bool RouteMaps_t::HasNodeLinks(std::uint32_t mapId, std::uint32_t roadId)
{
    CachedRoad(mapId, roadId);
    return linkTables_.count(RoadKey(mapId, roadId)) != 0;
}

std::vector<RouteNodeLink_t> RouteMaps_t::GetNodeLinks(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t a,
                                                       std::uint32_t b)
{
    std::vector<RouteNodeLink_t> links;
    if (a > 0xFFFF || b > 0xFFFF) return links;
    // Most roads have no node link table: nothing to read then.
    if (!HasNodeLinks(mapId, roadId)) return links;
    for (const MDB_node_link_rec_type& rec :
         Get(mapId).GetNodeLinks(roadId, static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b)))
        links.push_back(RouteMapsPack(rec));
    return links;
}

RoadSign_t RouteMaps_t::ReadRoadSign(std::uint32_t mapId, const RouteNodeLink_t& link)
{
    return RoadSign_t(Get(mapId), RouteMapsUnpack(link));
}

namespace {

// The maps of a calculation as the engine asks for them: the own map first (the map the leg is
// calculated for), then every other map as a candidate. The engine places the ends on the
// candidate maps and keeps the own map for bridging gaps between them.
struct RouteMapsSupply_t {
    RouteMaps_t* maps;
    bool hasOwn = false;
    std::uint32_t ownId = 0;
    bool ownGiven = false;
    std::map<std::uint32_t, Map_t>::const_iterator next;
};

const Map_t* RouteMapsNextMap(RouteMapsSupply_t& supply, bool* own)
{
    const auto& maps = supply.maps->Maps();
    *own = false;
    if (supply.hasOwn && !supply.ownGiven) {
        supply.ownGiven = true;
        const auto at = maps.find(supply.ownId);
        if (at != maps.end()) {
            *own = true;
            return &at->second;
        }
    }
    while (supply.next != maps.end() && supply.hasOwn && supply.next->first == supply.ownId) ++supply.next;
    if (supply.next == maps.end()) return nullptr;
    return &(supply.next++)->second;
}

int RouteMapsSupplyFn(int first, MDB_route_map_entry_type* entry, const MDB_box_type*, const MDB_box_type*,
                      const MDB_rte_cfg_type*, std::uintptr_t user)
{
    auto* supply = reinterpret_cast<RouteMapsSupply_t*>(user);
    if (first) {
        supply->next = supply->maps->Maps().begin();
        supply->ownGiven = false;
    }
    bool own = false;
    const Map_t* next = RouteMapsNextMap(*supply, &own);
    if (!next) return 1;
    const Map_t& map = *next;
    const MDB_map_type* record = map.Record();
    entry->own = own ? 1 : 0;
    entry->location = record->location;
    entry->code_page = map.GetCodePage();
    std::memset(entry->name, 0, sizeof entry->name);
    std::strncpy(entry->name, record->name, sizeof entry->name - 1);
    entry->info = const_cast<Map_t&>(map).MapInfo();
    return 0;
}

// The engine's map search at a map edge: the finder's maps for the position, each added to the
// route maps, and those the engine does not have yet handed to it in the offered slots (their
// routing slots kept by the calculation context, or opened on the route maps' own copies).
struct RouteMapsSearch_t {
    RouteMaps_t* maps = nullptr;
    MDB_route_context_type* context = nullptr;
};

int RouteMapsSearchFn(const MDB_position_type* pos, MDB_rte_map_type* const* open, int openCount, MDB_rte_map_type* slots,
                      int offered, std::uint16_t family, std::uintptr_t data)
{
    auto& search = *reinterpret_cast<RouteMapsSearch_t*>(data);
    if (pos == nullptr || slots == nullptr || offered <= 0 || !search.maps->MapFinder()) return 0;
    std::vector<const Map_t*> found;
    try {
        found = search.maps->MapFinder()(*pos, family);
    } catch (const Exception_t&) {
        return 0;  // no map there to be had: the search goes on without
    }
    int filled = 0;
    for (const Map_t* map : found) {
        if (map == nullptr || !map->IsOpen()) continue;
        const std::uint32_t id = map->GetMapId();
        search.maps->Add(*map);
        bool known = false;
        for (int i = 0; i < openCount && !known; ++i) known = open[i] != nullptr && open[i]->map_id == id;
        if (known || filled >= offered) continue;
        Map_t& held = search.maps->Get(id);
        MDB_map_type* record = held.Record();
        if (search.context != nullptr) {
            MDB_route_kept_map_type* kept = MDB_route_context_map(search.context, record->location, record->name, id);
            if (kept == nullptr || kept->slot.map == nullptr) continue;
            slots[filled++] = kept->slot;
        } else if (MDB_open_route_map(record, &slots[filled], false, false) == MDB_OK) {
            ++filled;
        }
    }
    return filled;
}

RoadLocation_t RouteMapsLocation(const MDB_road_pos_type& p)
{
    RoadLocation_t l;
    l.lat = p.pos.lat;
    l.lon = p.pos.lon;
    l.firstNode = static_cast<std::uint32_t>(p.node_a);
    l.secondNode = static_cast<std::uint32_t>(p.node_b);
    l.lengthToFirst = p.dist_a;
    l.lengthToSecond = p.dist_b;
    l.roadId = static_cast<std::uint32_t>(p.road_id);
    l.lineId = p.line_id;
    l.pieceIndex = p.piece;
    l.pointIndex = p.point;
    l.distanceAlong = p.along;
    l.mapId = p.map_id;
    return l;
}

} // namespace

std::uint8_t RouteResolution(const RouteMaps_t& maps)
{
    // The engine takes only the maps whose node ids fit the bits, and it may take any of the
    // route maps: the largest routing resolution among them leaves none out.
    std::uint8_t bits = 0;
    for (const auto& [id, map] : maps.Maps())
        if (map.IsOpen() && map.IsRoutable()) bits = std::max(bits, map.OpenRouting());
    return bits;
}

std::uint8_t RouteMaps_t::Resolution()
{
    if (resolution_ >= 0) return static_cast<std::uint8_t>(resolution_);
    // As RouteResolution, each map's own resolution asked once.
    std::uint8_t bits = 0;
    for (const auto& [id, map] : maps_) {
        if (!map.IsOpen() || !map.IsRoutable()) continue;
        const auto key = std::make_pair(id, map.GetMapKey());
        auto known = mapResolutions_.find(key);
        if (known == mapResolutions_.end()) known = mapResolutions_.emplace(key, map.OpenRouting()).first;
        bits = std::max(bits, known->second);
    }
    resolution_ = bits;
    return bits;
}

namespace {

// The engine asks for its progress at every step of its search. The caller hears of a new
// percentage at once, and of the others every kProgressEvery steps (enough to notice a Cancel
// within a fraction of a millisecond): a caller's check of its stop flag or a lock per step
// took as long as the search itself.
constexpr std::uint32_t kProgressEvery = 64;

struct ProgressGate_t {
    RouteProgress_t caller;
    int percent = -1;
    std::uint32_t quiet = 0;  // steps since the caller last heard
};

bool ProgressGateFn(int kind, const MDB_step_report_type* node, const MDB_step_report_type* entry, int percent,
                    std::uintptr_t data)
{
    auto& gate = *reinterpret_cast<ProgressGate_t*>(data);
    if (kind == MDB_ROUTE_EVENT_PROGRESS && percent == gate.percent && ++gate.quiet < kProgressEvery) return true;
    if (kind == MDB_ROUTE_EVENT_PROGRESS) gate.percent = percent;
    gate.quiet = 0;
    return gate.caller.fn(kind, node, entry, percent, gate.caller.data);
}

// A leg over the route maps; with hasOwn, ownId is the own map of the calculation.
RouteAnswer_t RouteMapsCalculate(RouteMaps_t& maps, const MDB_position_type& start, const MDB_position_type& end,
                                 MDB_rte_cfg_type& cfg, std::uint32_t searchRadius, bool hasOwn,
                                 std::uint32_t ownId, const RouteProgress_t& progress,
                                 const RouteStartCandidate_t* candidate = nullptr)
{
    cfg.id_bits = maps.Resolution();
    RouteMapsSupply_t supply{&maps, hasOwn, ownId, false, maps.Maps().begin()};
    RouteMapsSearch_t search{&maps, nullptr};
    ProgressGate_t gate{progress};
    const RouteEngineRun_t engine = [&](std::uint8_t* buffer, std::size_t size, RoadLocation_t& from,
                                        RoadLocation_t& to) {
        MDB_route_req_type req;
        req.start = start;
        req.end = end;
        req.search_radius = searchRadius;
        req.work_buffer = buffer;
        req.work_size = static_cast<std::uint32_t>(size);
        req.cfg = &cfg;
        req.map_supply = &RouteMapsSupplyFn;
        req.user_data = reinterpret_cast<std::uintptr_t>(&supply);
        req.progress = progress.fn ? &ProgressGateFn : nullptr;
        req.progress_data = reinterpret_cast<std::uintptr_t>(&gate);
        req.context = maps.RouteContext();  // null when out of memory: the maps are opened per call
        if (maps.MapFinder()) {
            search.context = req.context;
            req.map_search = &RouteMapsSearchFn;
            req.route_maps = reinterpret_cast<std::uintptr_t>(&search);
            req.map_search_room = maps.MapFinderRoom();
        }
        // A start heading (the vehicle's course) also decides which way the start may leave its
        // road: a moving vehicle's route begins the way it faces.
        if (cfg.start_heading != nullptr) {
            req.start_course = *cfg.start_heading;
            req.start_course_valid = 1;
        }
        if (candidate != nullptr && maps.HasMap(candidate->mapId)) {
            req.start_candidate = &candidate->match;
            req.candidate_map_id = candidate->mapId;
        }
        const int status = MDB_calc_route(&req);
        if (status == MDB_OK) {
            from = RouteMapsLocation(req.start_pos);
            to = RouteMapsLocation(req.end_pos);
            // The result lies at the buffer's start; its size bounds what the reader may read.
            if (reinterpret_cast<std::uint8_t*>(req.result) != buffer) return 1;
        }
        return status;
    };
    // Every leg starts with the largest work buffer: its route is the one the engine finds with
    // room to spare, whatever the leg's length (see RunWithGrowingBuffer).
    return RunRouteRequest(engine, maps, true);
}

} // namespace

RouteAnswer_t CalculateRoute(RouteMaps_t& maps, const MDB_position_type& start, const MDB_position_type& end,
                             MDB_rte_cfg_type& cfg, std::uint32_t searchRadius, const RouteProgress_t& progress,
                             const RouteStartCandidate_t* startCandidate)
{
    // Route maps without a current map: a single map is the one the leg is calculated for.
    const bool single = maps.Maps().size() == 1;
    return RouteMapsCalculate(maps, start, end, cfg, searchRadius, single,
                              single ? maps.Maps().begin()->first : 0, progress, startCandidate);
}

std::optional<MDB_position_type> PointEntrance(Map_t& map, std::uint32_t pointId)
{
    if (!map.IsOpen()) return std::nullopt;
    try {
        const Point_t point = map.GetPoint(pointId);
        const std::vector<MDB_ext_entry_iter_type> entries = map.GetExtPointEntries(point.point);
        if (entries.empty()) return std::nullopt;
        return MDB_position_type{entries.front().latitude, entries.front().longitude};
    } catch (const Exception_t&) {
        // A point the map does not hold (a waypoint of an older map): its own position stays.
        return std::nullopt;
    }
}

bool FindRoadCandidate(Map_t& map, const MDB_position_type& position, std::uint32_t roadId, std::uint32_t radius,
                       RouteStartCandidate_t& candidate)
{
    if (!map.IsOpen() || roadId > 0x7FFFFFFFu) return false;
    MDB_map_type* record = map.Record();
    const MDB_box_type savedBox = record->query.box;
    const auto savedLevel = record->query.level;
    MDB_select_level(record, 24, 0);
    const std::int32_t half = static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t{radius} * 107, 0x3FFFFFFF));
    const std::int32_t cosine = MDB_fx_cos(position.lat);
    MDB_box_around(&position, half, cosine == 0 ? 1 : cosine, &record->query.box);
    MDB_line_type line;
    MDB_line_match_type match;
    MDB_line_cond_type cond;
    cond.mode = 1;
    cond.value = static_cast<std::int32_t>(roadId);
    const int status = MDB_find_near_lines(record, &position, &line, 2, &match, 1, &cond);
    record->query.box = savedBox;
    MDB_select_level(record, 24, 0);
    record->query.level = savedLevel;
    if (status != MDB_OK || match.net_road != cond.value || match.distance > static_cast<std::uint32_t>(half)) return false;
    candidate.mapId = map.GetMapId();
    candidate.match = match;
    return true;
}

RouteAnswer_t CalculateRoute(const Map_t& current, const MDB_position_type& start, const Map_t& startMap,
                             const MDB_position_type& end, const Map_t& endMap, MDB_rte_cfg_type& cfg,
                             RouteMaps_t& maps, std::uint32_t searchRadius, const RouteProgress_t& progress)
{
    glo::Assert(current.IsOpen() && startMap.IsOpen() && endMap.IsOpen(), __FILE__, __LINE__);
    maps.Clear();
    for (const Map_t* map : {&current, &startMap, &endMap}) maps.Add(*map);
    return RouteMapsCalculate(maps, start, end, cfg, searchRadius, true, current.GetMapId(), progress);
}

} // namespace mpl
