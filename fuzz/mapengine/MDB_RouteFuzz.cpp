// Fuzz target: route calculations over a small road network map whose NOD and NET bytes come
// from the fuzzer. A 4 x 4 grid with a turn ban and a class override along three links is
// written as a map once per node format; each input patches a copy of its NOD (from byte 4 on)
// and NET (the rest) at the offsets its first bytes give, then routes between node positions
// chosen by the input through the driver (in a guarded work area) and between coordinates
// through the calculation entry. Every outcome must be a status code, the guard bytes behind
// the work area must stay, and every search ends (the work area bounds it).
//
// Input: bytes 0-1 the NOD patch offset, 2-3 the NET patch offset, 4 the split between the
// NOD and NET patch bytes, 5 start node (bit 7: the calculation once more through a
// calculation context, twice, with the same answer), 6 end node (bit 7: the map in the classic
// node format), 7 configuration bits, then the patch bytes.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/queries/MDB_RouteContext.h"
#include "mapengine/queries/MDB_RouteSearch.h"

#include "FUZZ_WorkArea.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_RoadNetwork.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct RouteFuzzBase_t {
    support::RoadNetwork_t net;
    std::vector<support::RnMap_t> maps;
    support::MapDesc_t desc;
    // The map's files as the builder writes them, but NOD and NET (the input's): the other
    // files do not depend on those two, so they are written once.
    support::BuiltMap_t files;
    std::string nodName, netName;
};

RouteFuzzBase_t RouteFuzzMake(bool classic)
{
    return [classic] {
        RouteFuzzBase_t b;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) b.net.junctions.push_back({2300000 + 40 * r, 400000 + 40 * c});
        for (std::uint32_t k = 0; k < 8; ++k) {
            support::RnRoad_t road;
            for (std::uint32_t i = 0; i < 4; ++i) road.junctions.push_back(k < 4 ? k * 4 + i : i * 4 + (k - 4));
            road.oneWay = k == 2;
            road.roadClass = static_cast<std::uint8_t>(k % 4);
            road.level = static_cast<std::uint8_t>(k % 2);
            road.names = {"R"};
            b.net.roads.push_back(road);
        }
        b.net.bans = {{1, 5, 5}};
        // A class override along three links (row 0 from its first junction, up column 2), so
        // that the search's following of long restrictions meets the fuzzer's bytes.
        b.net.pathClasses = {{{0, 1, 2, 6}, {0, 0, 6}}};
        b.net.pathClassOf = {3};
        b.maps = support::PlanRoadNetwork(b.net, support::RnOptions_t{});
        support::RnEncoding_t enc;
        enc.classic = classic;
        enc.lineIds = [](std::size_t piece) { return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)}; };
        support::EncodeRoadMap(b.net, b.maps[0], enc);
        const support::RnMap_t& m = b.maps[0];
        b.desc.name = m.name;
        b.desc.mapId = m.number;
        b.desc.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = (m.north + m.south) / 2;
        s.lon = (m.east + m.west) / 2;
        s.halfWidth = static_cast<std::uint16_t>((m.east - m.west) / 2 + 2);
        s.halfHeight = static_cast<std::uint16_t>((m.north - m.south) / 2 + 2);
        for (const support::RnPiece_t& p : m.pieces) {
            support::MapShape_t line;
            line.type = 6;
            line.netRoad = true;
            line.label = m.roadOffsets.at(p.road);
            line.dlon = static_cast<std::int16_t>(p.points[0].lon - s.lon);
            line.dlat = static_cast<std::int16_t>(p.points[0].lat - s.lat);
            for (std::size_t i = 1; i < p.points.size(); ++i)
                line.deltas.push_back({p.points[i].lon - p.points[i - 1].lon, p.points[i].lat - p.points[i - 1].lat});
            s.lines.push_back(line);
        }
        b.desc.subdivs.push_back(s);
        b.desc.raw["NOD"] = m.nod;
        b.desc.raw["NET"] = m.net;
        b.files = support::BuildMap(b.desc);
        b.nodName = b.desc.name + ".NOD";
        b.netName = b.desc.name + ".NET";
        if (b.files.files.erase(b.nodName) != 1 || b.files.files.erase(b.netName) != 1) std::abort();
        return b;
    }();
}

const RouteFuzzBase_t& RouteFuzzBase(bool classic)
{
    static const RouteFuzzBase_t section = RouteFuzzMake(false);
    static const RouteFuzzBase_t groups = RouteFuzzMake(true);
    return classic ? groups : section;
}

bool RouteFuzzStatusOk(int st)
{
    return st >= 0 && st <= 8;
}

struct RouteFuzzSupply_t {
    const MDB_map_type* map;
    bool given = false;
};

int RouteFuzzSupplyMap(int first, MDB_route_map_entry_type* entry, const MDB_box_type*, const MDB_box_type*,
                       const MDB_rte_cfg_type*, std::uintptr_t user)
{
    auto* s = reinterpret_cast<RouteFuzzSupply_t*>(user);
    if (first) s->given = false;
    if (s->given) return 1;
    s->given = true;
    entry->location = s->map->location;
    std::memcpy(entry->name, s->map->name, sizeof s->map->name);
    entry->info.map_id = s->map->map_id;
    entry->info.box = s->map->box;
    entry->info.flags = MDB_MAPINFO_ROUTING_GRAPH;
    return 0;
}

// Leg delays from the input: some links closed, some dearer.
std::int32_t RouteFuzzLegDelay(const MDB_leg_delay_info_type* info, std::uintptr_t data)
{
    return static_cast<std::int32_t>((info->length + data) % 7) - 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8 || size > 8 + 512) return 0;
    const RouteFuzzBase_t& base = RouteFuzzBase((data[6] & 0x80) != 0);
    const support::RnMap_t& m = base.maps[0];
    // The patches go into copies of the two subfiles, kept from input to input (no allocation
    // once they have grown to the largest patch).
    static support::Bytes_t nod, net;
    nod.assign(m.nod.begin(), m.nod.end());
    net.assign(m.net.begin(), m.net.end());
    const std::size_t nodAt = (data[0] | data[1] << 8) % (nod.size() + 1);
    const std::size_t netAt = (data[2] | data[3] << 8) % (net.size() + 1);
    const std::size_t patch = size - 8;
    const std::size_t split = patch ? data[4] % (patch + 1) : 0;
    for (std::size_t i = 0; i < split; ++i) {
        if (nodAt + i < nod.size()) nod[nodAt + i] = data[8 + i];
        else nod.push_back(data[8 + i]);
    }
    for (std::size_t i = split; i < patch; ++i) {
        const std::size_t at = netAt + (i - split);
        if (at < net.size()) net[at] = data[8 + i];
        else net.push_back(data[8 + i]);
    }
    auto image = std::make_shared<support::MemImage_t>(64);
    base.files.InstallInto(*image);
    image->Put(base.nodName, nod);
    image->Put(base.netName, net);
    MDB_map_type map;
    if (MDB_open_map(&map, base.desc.name.c_str(), nullptr, support::MemImage_t::Location(image)) != MDB_OK) return 0;
    MDB_rte_map_type slot;
    if (MDB_open_route_map(&map, &slot, false, false) == MDB_OK) {
        MDB_rte_cfg_type cfg;
        cfg.fastest = data[7] & 1;
        cfg.allow_u_turns = (data[7] >> 1) & 1;
        cfg.top_level = static_cast<std::uint8_t>((data[7] >> 2) & 3);
        cfg.turn_factor = (data[7] & 0x10) ? 3 : 0;
        if (data[7] & 0x20) {
            cfg.avoided_areas.push_back({static_cast<std::int32_t>((2300060u) << 8), static_cast<std::int32_t>(400100u << 8),
                                         static_cast<std::int32_t>(2300020u << 8), static_cast<std::int32_t>(400020u << 8)});
            cfg.avoided_area_count = 1;
            cfg.avoided_area_penalty = (data[7] & 0x40) ? MDB_CLOSED : 100;
        }
        cfg.start_free_distance = (data[4] & 0x80) ? 250 : 0;
        const std::size_t startNode = (data[5] & 0x7F) % m.nodes.size();
        const std::int32_t a = m.nodes[startNode].id;
        const std::int32_t b = m.nodes[data[6] % m.nodes.size()].id;
        MDB_road_pos_type pa, pb;
        const int sa = MDB_road_pos_at_node(&slot, a, &pa);
        const int sb = MDB_road_pos_at_node(&slot, b, &pb);
        if (!RouteFuzzStatusOk(sa) || !RouteFuzzStatusOk(sb)) std::abort();
        if (sa == MDB_OK && sb == MDB_OK) {
            // The work area with guard bytes behind it, at the end of an allocation (ASan sees
            // the rest).
            const std::size_t area = 24000 + 1000 * (data[7] >> 7);
            static fuzzsupport::WorkArea_t* driverArea = new fuzzsupport::WorkArea_t;
            std::uint8_t* buffer = driverArea->Get(area + 32, 0x5A);
            MDB_route_result_type* result = nullptr;
            // The same map once more as a bridge map of another family (its boundary nodes, if
            // any, then lead into it through the road finder) and as a map the search is offered.
            MDB_rte_map_type bridge = slot;
            bridge.map_id = slot.map_id ^ 0x40000000u;
            bridge.family = static_cast<std::uint16_t>(slot.family + 1);
            MDB_route_maps_type extra;
            if (data[4] & 0x40) {
                extra.bridge = &bridge;
                cfg.bridge_level = 0;
                cfg.bridge_factor = static_cast<std::uint8_t>(data[4] & 0x3F);
            }
            if (data[4] & 0x20) {
                extra.map_search = [](const MDB_position_type*, MDB_rte_map_type* const*, int, MDB_rte_map_type* slots,
                                      int offered, std::uint16_t, std::uintptr_t user) {
                    if (offered < 1) return 0;
                    slots[0] = *reinterpret_cast<const MDB_rte_map_type*>(user);
                    slots[0].map_id ^= 0x20000000u;
                    return 1;
                };
                extra.map_search_data = reinterpret_cast<std::uintptr_t>(&slot);
            }
            MDB_route_run_type req;
            req.start_slot = req.end_slot = &slot;
            req.start_pos = &pa;
            req.end_pos = &pb;
            req.area = buffer;
            req.size = area;
            req.cfg = &cfg;
            req.leg_delay = (data[3] & 0x80) ? RouteFuzzLegDelay : nullptr;
            req.leg_delay_data = data[3];
            req.maps = extra;
            const int st = MDB_route_driver(&req, &result);
            if (!RouteFuzzStatusOk(st)) std::abort();
            for (std::size_t i = area; i < area + 32; ++i)
                if (buffer[i] != 0x5A) std::abort();
            if (st == MDB_OK && !MDB_route_result_recs(result, area)) std::abort();
        }
        // A position near the chosen start node, placed by the road finder.
        MDB_line_work_type work;
        MDB_road_query_type q;
        q.pos = {(m.nodes[startNode].pos.lat + 3) * 256, (m.nodes[startNode].pos.lon + 5) * 256};
        q.radius = 50;
        q.entry_penalty = (data[2] & 1) ? 0xFFFFFFFFu : data[2];
        MDB_road_pos_type p;
        if (!RouteFuzzStatusOk(MDB_find_road_pos(&slot, &q, &work, 0, nullptr, &p))) std::abort();

        // The calculation entry over the same map.
        RouteFuzzSupply_t supply{&map};
        static fuzzsupport::WorkArea_t* calcArea = new fuzzsupport::WorkArea_t;
        const std::size_t calcSize = 1u << 17;
        std::uint8_t* calcBuffer = calcArea->Get(calcSize);
        MDB_route_req_type req;
        req.start = q.pos;
        req.end = {(m.nodes[data[6] % m.nodes.size()].pos.lat - 3) * 256, (m.nodes[data[6] % m.nodes.size()].pos.lon + 4) * 256};
        req.search_radius = 100;
        req.work_buffer = calcBuffer;
        req.work_size = static_cast<std::uint32_t>(calcSize);
        req.cfg = &cfg;
        req.map_supply = RouteFuzzSupplyMap;
        req.user_data = reinterpret_cast<std::uintptr_t>(&supply);
        const int plain = MDB_calc_route(&req);
        if (!RouteFuzzStatusOk(plain)) std::abort();
        // Twice more through a calculation context (the second time from the maps and nodes it
        // kept): the same answer. For half the inputs only (start byte bit 7), since each
        // calculation costs about as much as everything else of an input.
        if (data[5] & 0x80) {
            MDB_route_context_type* context = MDB_route_context_open(2, std::size_t{1} << 20);
            if (!context) std::abort();
            req.context = context;
            for (int pass = 0; pass < 2; ++pass)
                if (MDB_calc_route(&req) != plain) std::abort();
            MDB_route_context_close(context);
        }
    }
    MDB_close_map(&map);
    return 0;
}
