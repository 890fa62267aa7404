// DemoRoute.cpp - velmor-demo route: a route over an installed product, described or as GeoJSON.

#include "DemoRoute.h"

#include "DemoImage.h"
#include "DemoTown.h"

#include "mapengine/core/MDB_Geometry.h"
#include "mapengine/core/MDB_LabelRead.h"
#include "mapengine/core/MDB_Levels.h"
#include "mapengine/core/MDB_Map.h"
#include "mapengine/core/MDB_Nearest.h"
#include "mapengine/routing/MDB_GuideRoads.h"
#include "mapengine/routing/MDB_Maneuver.h"
#include "mapengine/routing/MDB_RouteSearch.h"
#include "mapengine/routing/MDB_ULine.h"

#include "tdb/TDB_MapAvailability.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_map>

namespace demo {

namespace {

constexpr double kRouteSemicircles = 2147483648.0 / 180.0;
constexpr std::size_t kRouteWorkBuffer = 4u << 20;

std::int32_t RouteToSemicircles(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * kRouteSemicircles)); }
double RouteToDegrees(std::int32_t semicircles) { return semicircles / kRouteSemicircles; }

bool RouteInside(const MDB_box_type& b, const MDB_position_type& p)
{
    return p.lat <= b.north && p.lat >= b.south && p.lon <= b.east && p.lon >= b.west;
}

struct RouteNode_t {
    std::int32_t id;
    MDB_position_type pos;
    std::vector<std::uint32_t> roads;
};

// The roads of a map by their lines, and its nodes.
struct RouteRoadIndex_t {
    std::unordered_map<std::uint32_t, std::int32_t> lineRoad;   // line id -> NET road
    bool nodesRead = false;
    std::vector<RouteNode_t> nodes;  // read when first needed
};

// Every map of the images opened, each with its routing map slot.
struct RouteMaps_t {
    std::vector<std::unique_ptr<MDB_map_type>> maps;
    std::vector<std::unique_ptr<MDB_rte_map_type>> slots;
    std::vector<RouteRoadIndex_t> lineRoads;
    RouteMaps_t() = default;
    RouteMaps_t(const RouteMaps_t&) = delete;
    RouteMaps_t& operator=(const RouteMaps_t&) = delete;
    ~RouteMaps_t()
    {
        for (auto& m : maps) MDB_close_map(m.get());
    }
    MDB_rte_map_type* SlotOf(std::uint32_t map_id) const
    {
        for (const auto& s : slots)
            if (s->map_id == map_id) return s.get();
        return nullptr;
    }
};

// The NET road of every routable line of a map, by line id, for maps whose lines name their
// label rather than their road: the roads of the routing records walked once.
RouteRoadIndex_t RouteLineRoads(MDB_map_type* map)
{
    RouteRoadIndex_t found;
    std::set<std::int32_t> roads;
    for (std::int32_t index = 0; index < (1 << 22); ++index) {
        MDB_route_rec_type rec;
        if (MDB_road_record(map, index, &rec) != MDB_OK) break;
        for (std::uint32_t k = 0; k < rec.roads; ++k) {
            MDB_road_entry_type e;
            if (MDB_link_entry(map, &rec, k, false, &e) == MDB_OK && e.net_road >= 0) roads.insert(e.net_road);
        }
    }
    std::unordered_map<std::uint32_t, std::int32_t>& lines = found.lineRoad;
    const MDB_box_type box = map->query.box;
    const auto level = map->query.level;
    MDB_select_level(map, 24, 0);
    for (std::int32_t road : roads) {
        MDB_ulnk_hdr_type rec;
        if (MDB_road_get(map, road, &rec) != MDB_OK) continue;
        for (rec.piece = 0; rec.piece < rec.pieces;) {
            std::uint32_t ids[4];
            int n = 0;
            if (MDB_read_line_refs(map, &rec, ids, &n) != MDB_OK || n <= 0) break;
            for (int k = 0; k < n; ++k) lines.emplace(ids[k], road);  // the read moves on by n
        }
    }
    map->query.box = box;
    MDB_select_level(map, 24, 0);
    map->query.level = level;
    return found;
}

void RouteOpen(const std::vector<std::string>& images, RouteMaps_t& out)
{
    for (const std::string& path : images) {
        auto image = std::make_shared<ImageFiles_t>(path);
        for (const std::string& name : image->NamesWith(".NOD")) {
            auto map = std::make_unique<MDB_map_type>();
            MDB_map_location location;
            location.image = image;
            if (MDB_open_map(map.get(), name.c_str(), name.c_str(), location) != MDB_OK)
                throw ShowError_t("Opening map " + name + " of " + path + " failed");
            auto slot = std::make_unique<MDB_rte_map_type>();
            if (MDB_open_route_map(map.get(), slot.get(), false, false) != MDB_OK) {
                MDB_close_map(map.get());
                continue;  // a map without routing data
            }
            out.lineRoads.push_back(RouteLineRoads(map.get()));
            out.maps.push_back(std::move(map));
            out.slots.push_back(std::move(slot));
        }
    }
    if (out.slots.empty()) throw ShowError_t("The product has no map with routing data");
}

// Every routing node of a map with its position and roads, reached over the links from the
// first node of each routing record and the nodes of its far-node table.

bool RouteLooksLikeNode(const MDB_rte_map_type* slot, std::int32_t id)
{
    MDB_link_type links[64];
    int count = 0;
    if (MDB_node_links_read(slot, id, links, 64, &count) != MDB_OK || count == 0) return false;
    for (int i = 0; i < count; ++i) {
        MDB_link_type back[64];
        int n = 0;
        if (links[i].target == 0xFFFFFFFFu ||
            MDB_node_links_read(slot, static_cast<std::int32_t>(links[i].target), back, 64, &n) != MDB_OK)
            return false;
        bool returns = false;
        for (int k = 0; k < n; ++k) returns = returns || back[k].target == static_cast<std::uint32_t>(id);
        if (!returns) return false;
    }
    return true;
}

std::vector<RouteNode_t> RouteAllNodes(const MDB_rte_map_type* slot)
{
    std::vector<RouteNode_t> nodes;
    std::vector<std::int32_t> todo;
    std::set<std::int32_t> seen;
    for (std::int32_t index = 0; index < (1 << 22); ++index) {
        MDB_route_rec_type rec;
        if (MDB_road_record(slot->map, index, &rec) != MDB_OK) break;
        // The record's first node follows its header (at the first place after the header's
        // known parts that reads as a node whose links lead to nodes).
        const std::uint32_t header = 19 + ((rec.flags & 0x800) ? 1u : 0u) + (std::uint32_t{rec.roads} * rec.road_bits + 7) / 8 +
                                     3u * rec.far_count + std::uint32_t{rec.class_runs} * slot->map->nod.class_run_size;
        for (std::uint32_t at = rec.start + header; at < rec.start + header + 64 && at < rec.end; ++at)
            if (RouteLooksLikeNode(slot, static_cast<std::int32_t>(at))) {
                if (seen.insert(static_cast<std::int32_t>(at)).second) todo.push_back(static_cast<std::int32_t>(at));
                break;
            }
        for (std::uint32_t i = 0; i < rec.far_count; ++i) {
            std::uint32_t id = 0;
            if (MDB_node_link_entry(slot->map, &rec, i, &id) == MDB_OK && seen.insert(static_cast<std::int32_t>(id)).second)
                todo.push_back(static_cast<std::int32_t>(id));
        }
    }
    while (!todo.empty()) {
        const std::int32_t node = todo.back();
        todo.pop_back();
        MDB_node_type n;
        MDB_node_query_type q;
        q.id = node;
        MDB_link_type links[64];
        int count = 0;
        if (MDB_node_read_core(slot, &n, &q) != MDB_OK || MDB_node_links_read(slot, node, links, 64, &count) != MDB_OK) continue;
        RouteNode_t out{node, n.pos, {}};
        for (int i = 0; i < count; ++i) {
            out.roads.push_back(links[i].road);
            const auto t = static_cast<std::int32_t>(links[i].target);
            if (links[i].target != 0xFFFFFFFFu && seen.insert(t).second) todo.push_back(t);
        }
        nodes.push_back(std::move(out));
    }
    return nodes;
}

// A road position at the node nearest to p, on the road when it is given (-1 any road). For maps
// whose roads the road finder cannot walk from their routing records.
bool RouteNearestNodeOf(const MDB_rte_map_type* slot, RouteRoadIndex_t& index, std::int32_t road, const MDB_position_type& p,
                        MDB_road_pos_type* pos)
{
    if (!index.nodesRead) {
        index.nodes = RouteAllNodes(slot);
        index.nodesRead = true;
    }
    std::int32_t best = -1;
    std::uint64_t bestDist = ~std::uint64_t{0};
    for (const RouteNode_t& n : index.nodes) {
        if (road >= 0 && std::find(n.roads.begin(), n.roads.end(), static_cast<std::uint32_t>(road)) == n.roads.end()) continue;
        const std::int64_t dy = std::int64_t{n.pos.lat} - p.lat, dx = std::int64_t{n.pos.lon} - p.lon;
        const std::uint64_t d = static_cast<std::uint64_t>(dy * dy) + static_cast<std::uint64_t>(dx * dx);
        if (d < bestDist) bestDist = d, best = n.id;
    }
    return best >= 0 && MDB_road_pos_at_node(slot, best, pos) == MDB_OK;
}

// The nearest road of a map to p, within about 2 km, as a road position.
bool RoutePlaceIn(MDB_rte_map_type* slot, RouteRoadIndex_t& roads, const MDB_position_type& p, bool start,
                  MDB_road_pos_type* pos)
{
    MDB_map_type* map = slot->map;
    const MDB_box_type box = map->query.box;
    const auto level = map->query.level;
    MDB_select_level(map, 24, 0);
    std::int32_t cosine = MDB_fx_cos(p.lat);
    if (cosine == 0) cosine = 1;
    bool placed = false;
    MDB_line_work_type work;
    for (std::int32_t half : {42800, 214000}) {  // 400 m, 2 km
        MDB_box_around(&p, half, cosine, &map->query.box);
        MDB_line_match_type candidates[4];
        MDB_line_type line;
        if (MDB_find_near_lines(map, &p, &line, 2, candidates, 4, nullptr) != MDB_OK) continue;
        for (MDB_line_match_type& c : candidates) {
            if (c.distance == 0xFFFFFFFFu) continue;
            if (c.net_road < 0) {
                const auto road = roads.lineRoad.find(c.id);
                if (road == roads.lineRoad.end()) continue;
                c.net_road = road->second;
            }
            MDB_road_query_type q;
            q.pos = p;
            q.radius = static_cast<std::uint32_t>(half / 107);
            q.candidate = &c;
            q.start = start ? 1 : 0;
            if (MDB_find_road_pos(slot, &q, &work, 0, nullptr, pos) == MDB_OK || RouteNearestNodeOf(slot, roads, c.net_road, p, pos)) {
                placed = true;
                break;
            }
        }
        if (placed) break;
    }
    map->query.box = box;
    MDB_select_level(map, 24, 0);
    map->query.level = level;
    return placed;
}

int RoutePlace(RouteMaps_t& maps, const MDB_position_type& p, bool start, MDB_road_pos_type* pos)
{
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < maps.slots.size(); ++i)
            if ((pass == 0) == RouteInside(maps.slots[i]->bounds, p) &&
                RoutePlaceIn(maps.slots[i].get(), maps.lineRoads[i], p, start, pos))
                return static_cast<int>(i);
    return -1;
}

std::string RouteRoadName(MDB_map_type* map, std::uint32_t road)
{
    if (road == MDB_ROUTE_NO_ROAD) return "";
    MDB_road_label_rec_type rec;
    rec.road = static_cast<std::int32_t>(road);
    char text[256];
    if (MDB_read_label(map, &rec, MDB_LBL_KIND_ROAD, text, sizeof text, MDB_LBLF_UI_TEXT) != MDB_OK) return "";
    return text;
}

std::uint32_t RouteFirstLabel(MDB_map_type* map, std::uint32_t road)
{
    MDB_ulnk_hdr_type rec;
    if (road == MDB_ROUTE_NO_ROAD || MDB_road_get(map, static_cast<std::int32_t>(road), &rec) != MDB_OK || rec.label_count == 0)
        return 0;
    return static_cast<std::uint32_t>(rec.labels[0]);
}

int RouteKind(MDB_map_type* map, std::uint32_t road)
{
    MDB_link_type l;
    l.road = road;
    int kind = 0;
    return MDB_link_road_kind(map, &l, &kind) == MDB_OK ? kind : 0;
}

// The manoeuvre at record i (arriving by record i - 1's road) of a route in one map.
int RouteManeuver(const RouteMaps_t& maps, const MDB_route_node_rec_type* recs, std::uint32_t i, int previous)
{
    const MDB_route_node_rec_type& r = recs[i];
    const MDB_route_node_rec_type& p = recs[i - 1];
    if (r.map_id != p.map_id) return MDB_MAN_AFTER_MAP_CHANGE;
    MDB_rte_map_type* slot = maps.SlotOf(r.map_id);
    const std::uint32_t inRoad = MDB_route_rec_road(p), outRoad = MDB_route_rec_road(r);
    if (!slot || inRoad == MDB_ROUTE_NO_ROAD || outRoad == MDB_ROUTE_NO_ROAD) return 0;
    const std::uint8_t turn = static_cast<std::uint8_t>((r.rec_flags & 0x3F) * 4);
    const MDB_desc_road_type arriving{inRoad, (p.rec_flags >> 6) & 1, RouteKind(slot->map, inRoad)};
    const MDB_desc_road_type leaving{outRoad, (r.rec_flags >> 6) & 1, RouteKind(slot->map, outRoad)};
    MDB_desc_scratch_type scratch;
    MDB_node_desc_type d;
    MDB_position_type at{0, 0};
    if (MDB_describe_node(slot, nullptr, &scratch, static_cast<std::int32_t>(MDB_route_rec_node(r)), &at, turn, arriving, leaving,
                          &d, nullptr, nullptr) != MDB_OK)
        return MDB_turn_code(turn);
    // Class and level of both roads from their links at the node.
    int inClass = 0, inLevel = 0, outClass = 0, outLevel = 0;
    bool inOneWay = false, outOneWay = false;
    for (int k = 0; k < scratch.count; ++k) {
        const MDB_link_type& l = scratch.links[k];
        if (l.road == inRoad) {
            inClass = MDB_link_class(l), inLevel = MDB_link_road_level(l);
            inOneWay = inOneWay || (l.flags & MDB_LINK_ONEWAY_MASK) != 0;
        }
        if (l.road == outRoad) {
            outClass = MDB_link_class(l), outLevel = MDB_link_road_level(l);
            outOneWay = outOneWay || (l.flags & MDB_LINK_ONEWAY_MASK) != 0;
        }
    }
    const bool leftHand = (slot->flags & MDB_SLOT_LEFT_HAND) != 0;
    return MDB_classify_maneuver(turn, arriving.kind, leaving.kind, inClass, outClass, inLevel, outLevel, false, false, &d, false,
                                 previous, p.length, leftHand, inOneWay && outOneWay, RouteFirstLabel(slot->map, inRoad),
                                 RouteFirstLabel(slot->map, outRoad));
}

std::string RouteJsonText(const std::string& s)
{
    std::string out;
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += esc;
        } else {
            out += c;
        }
    }
    return out;
}

// Product file texts are Latin-1.
std::string RouteUtf8(const std::string& latin1)
{
    std::string out;
    for (const char c : latin1) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | u >> 6);
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string RouteClock(std::uint32_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

} // namespace

std::vector<std::string> InstalledImages(const std::string& folder, std::vector<std::string>* copyrights)
{
    const DemoLayout_t layout(folder);
    if (!std::filesystem::exists(layout.registry + "/machine-registry.db"))
        throw ShowError_t("No product registry in " + layout.registry);
    ::setenv("VELMOR_REGISTRY_DIR", layout.registry.c_str(), 1);
    std::vector<std::string> images;
    const tdb::ProductDir_t& products = tdb::ProductDir_t::Instance();
    for (const auto& [code, product] : products) {
        if (code == tdb::ProductDir_t::kBuiltInCode) continue;
        if (copyrights)
            for (const tdb::CopyrightEntry_t& c : product.GetCopyright()) copyrights->push_back(RouteUtf8(c.text));
        std::vector<std::uint32_t> numbers;
        tdb::FindAvailableMaps(product, numbers, tdb::MapAvailabilityCache_t::Instance());
        for (std::uint32_t number : numbers) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(number));
            images.push_back(product.GetMapImageFolder() + "/" + digits + ".img");
        }
    }
    if (images.empty()) throw ShowError_t("The catalogue of " + layout.registry + " lists no installed map");
    return images;
}

RouteReport_t CalculateRoute(const std::vector<std::string>& images, double lat1, double lon1, double lat2, double lon2,
                             bool fastest)
{
    RouteMaps_t maps;
    RouteOpen(images, maps);
    const MDB_position_type from{RouteToSemicircles(lat1), RouteToSemicircles(lon1)};
    const MDB_position_type to{RouteToSemicircles(lat2), RouteToSemicircles(lon2)};
    MDB_road_pos_type a, b;
    const int sa = RoutePlace(maps, from, true, &a);
    if (sa < 0) throw ShowError_t("No road near the start");
    const int sb = RoutePlace(maps, to, false, &b);
    if (sb < 0) throw ShowError_t("No road near the end");
    std::vector<MDB_rte_map_type*> more;
    for (auto& s : maps.slots) more.push_back(s.get());
    std::vector<std::uint8_t> buffer(kRouteWorkBuffer);
    MDB_rte_cfg_type cfg;
    cfg.fastest = fastest ? 1 : 0;
    MDB_route_result_type* result = nullptr;
    const int st = MDB_route_driver(maps.slots[sa].get(), &a, maps.slots[sb].get(), &b, more.data(), static_cast<int>(more.size()),
                                    buffer.data(), buffer.size(), &cfg, nullptr, nullptr, 0, &result);
    if (st == MDB_NOT_FOUND) throw ShowError_t("No route joins the two positions");
    if (st == MDB_NO_ROOM) throw ShowError_t("The route needs more than the work buffer of 4 MB");
    if (st != MDB_OK || !result) throw ShowError_t("The route calculation failed (engine status " + std::to_string(st) + ")");
    const std::size_t room = buffer.size() - static_cast<std::size_t>(reinterpret_cast<std::uint8_t*>(result) - buffer.data());
    const MDB_route_node_rec_type* recs = MDB_route_result_recs(result, room);
    if (!recs) throw ShowError_t("The route's result is damaged");
    RouteReport_t out;
    out.metres = result->length;
    out.seconds = result->time;
    out.line.push_back({lat1, lon1});
    out.line.push_back({RouteToDegrees(a.pos.lat), RouteToDegrees(a.pos.lon)});
    std::uint32_t along = result->start_length;
    int previous = 0;
    for (std::uint32_t i = 0; i < result->rec_count; ++i) {
        const MDB_route_node_rec_type& r = recs[i];
        const MDB_rte_map_type* slot = maps.SlotOf(r.map_id);
        const std::string mapName = slot ? slot->name : std::to_string(r.map_id);
        if (out.maps.empty() || out.maps.back() != mapName) out.maps.push_back(mapName);
        out.line.push_back({RouteToDegrees(r.node_lat), RouteToDegrees(r.node_lon)});
        const int code = i == 0 ? 0 : RouteManeuver(maps, recs, i, previous);
        previous = code;
        if ((code != 0 || i == 0) && slot) {
            RouteStep_t step;
            step.latitude = RouteToDegrees(r.node_lat);
            step.longitude = RouteToDegrees(r.node_lon);
            step.code = code;
            step.road = RouteRoadName(slot->map, MDB_route_rec_road(r));
            step.metres = along;
            out.steps.push_back(step);
        }
        along += r.length;
    }
    out.line.push_back({RouteToDegrees(b.pos.lat), RouteToDegrees(b.pos.lon)});
    out.line.push_back({lat2, lon2});
    return out;
}

std::string ManeuverText(int code)
{
    switch (code) {
    case 0: return "start";
    case 1: return "bear right";
    case 2: return "turn right";
    case 3: return "turn sharp right";
    case 4: return "turn back";
    case 5: return "turn sharp left";
    case 6: return "turn left";
    case 7: return "bear left";
    case MDB_MAN_RAMP_TO_RAMP: return "follow the ramp";
    case MDB_MAN_ENTER_RAMP: return "take the ramp";
    case MDB_MAN_LEAVE_RAMP: return "leave the ramp";
    case MDB_MAN_ENTER_FERRY: return "take the ferry";
    case MDB_MAN_LEAVE_FERRY: return "leave the ferry";
    case MDB_MAN_ENTER_ROUNDABOUT: return "enter the roundabout";
    case MDB_MAN_LEAVE_ROUNDABOUT: case MDB_MAN_LEAVE_ROUNDABOUT_RIGHT: return "leave the roundabout";
    case MDB_MAN_AFTER_MAP_CHANGE: return "go on into the next map";
    case MDB_MAN_KEEP_LEFT: return "keep left";
    case MDB_MAN_KEEP_RIGHT: return "keep right";
    default: return "manoeuvre " + std::to_string(code);
    }
}

void PrintRoute(const RouteReport_t& route, std::ostream& out)
{
    out << std::fixed << std::setprecision(2) << "Route: " << route.metres / 1000.0 << " km, " << RouteClock(route.seconds) << "\n";
    out << "Maps crossed:";
    for (const std::string& m : route.maps) out << " " << m;
    out << "\nManoeuvres:\n" << std::setprecision(5);
    for (const RouteStep_t& s : route.steps) {
        out << "  " << std::setw(8) << std::setprecision(2) << s.metres / 1000.0 << " km  " << std::setprecision(5) << s.latitude
            << " " << s.longitude << "  " << ManeuverText(s.code);
        if (!s.road.empty()) out << " onto " << s.road;
        out << "\n";
    }
    out << "  " << std::setw(8) << std::setprecision(2) << route.metres / 1000.0 << " km  arrive\n";
    for (const std::string& c : route.copyrights) out << c << "\n";
}

void PrintGeoJson(const RouteReport_t& route, bool fastest, std::ostream& out)
{
    out << "{\"type\": \"Feature\", \"properties\": {\"mode\": \"" << (fastest ? "fastest" : "shortest") << "\", \"metres\": "
        << route.metres << ", \"seconds\": " << route.seconds << ", \"maps\": [";
    for (std::size_t i = 0; i < route.maps.size(); ++i) out << (i ? ", " : "") << "\"" << RouteJsonText(route.maps[i]) << "\"";
    std::string attribution;
    for (const std::string& c : route.copyrights) attribution += (attribution.empty() ? "" : "; ") + c;
    out << "], \"attribution\": \"" << RouteJsonText(attribution) << "\"}, \"geometry\": {\"type\": \"LineString\", \"coordinates\": [";
    out << std::fixed << std::setprecision(7);
    for (std::size_t i = 0; i < route.line.size(); ++i)
        out << (i ? ", " : "") << "[" << route.line[i].second << ", " << route.line[i].first << "]";
    out << "]}}\n";
}

int RunRoute(int argc, char** argv)
{
    const auto usage = [] {
        std::cerr << "usage: velmor-demo route DIR LAT1 LON1 LAT2 LON2 [--shortest|--fastest] [--geojson]\n";
        return 2;
    };
    std::vector<std::string> plain;
    bool fastest = true, geojson = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--shortest") {
            fastest = false;
        } else if (a == "--fastest") {
            fastest = true;
        } else if (a == "--geojson") {
            geojson = true;
        } else if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
            return usage();
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() != 5) return usage();
    double v[4];
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        v[i] = std::strtod(plain[1 + i].c_str(), &end);
        if (end == plain[1 + i].c_str() || *end != '\0' || !std::isfinite(v[i])) return usage();
    }
    if (std::fabs(v[0]) > 90 || std::fabs(v[2]) > 90 || std::fabs(v[1]) > 180 || std::fabs(v[3]) > 180) {
        std::cerr << "velmor-demo route: latitudes lie within +-90 and longitudes within +-180 degrees\n";
        return 2;
    }
    try {
        std::vector<std::string> copyrights;
        const std::vector<std::string> images = InstalledImages(plain[0], &copyrights);
        RouteReport_t route = CalculateRoute(images, v[0], v[1], v[2], v[3], fastest);
        route.copyrights = copyrights;
        if (geojson)
            PrintGeoJson(route, fastest, std::cout);
        else
            PrintRoute(route, std::cout);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "velmor-demo route: " << e.what() << "\n";
        return 1;
    }
}

} // namespace demo
