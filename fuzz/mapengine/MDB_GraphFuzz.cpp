// Fuzz target: the routing graph readers over a one-record node section whose first node (its
// header and link list) comes from the input, next to well-formed neighbours: link lists of
// every form with every filter, the quick scans, time conditions and boundary nodes over the
// same bytes, and a bit-stream NET road record.
//
// Input: byte 0 the NOD flag word's low byte (link extra data, length shift), byte 1 the
// routing record's flag word high byte (speed field, option byte), then node 0's bytes.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/network/MDB_Graph.h"
#include "mapengine/network/MDB_RouteCfg.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"
#include "FUZZ_Check.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 2 + 0x80) return 0;
    support::GraphNod_t g;
    g.flags = data[0] | 0x4000;
    support::GraphRecord_t& r = g.record;
    r.flags = static_cast<std::uint16_t>(0x20 | (data[1] & 0x60) << 8);
    r.lon = 0x10000000;
    r.lat = 0x01000000;
    r.roadBits = 38;
    r.roads = {{{0x0A, 12}, {0x1234, 16}, {0xD, 4}, {0x2B, 6}}, {{0xA3, 12}, {0x55, 16}, {0x3, 4}}};
    r.far = {support::GraphNodeId(1), support::GraphNodeId(2), support::GraphNodeId(0), 0xFFFFFF};
    r.runs = {{0, 10}, {1, 12}};
    const support::Bytes_t node0(data + 2, data + size);
    const support::Bytes_t back = support::MsbBits({{0x43, 8}, {0, 16}, {0x100, 16}, {0xC1, 8}, {0, 8}, {5, 9}});
    r.nodes = {node0, support::MsbBits({{0x63, 8}, {0x10, 16}, {0, 16}, {0x90, 8}, {0, 8}}), back};
    g.boundarySize = 9;
    g.boundary = support::Bytes_t(data + 2, data + size);
    g.extra = support::Bytes_t(data + 2, data + size);
    const support::BuiltNod_t nod = support::BuildGraphNod(g);

    std::vector<std::uint32_t> offsets;
    support::BitRoad_t road;
    const support::Bytes_t net = support::BuildBitNet({road}, 0, &offsets);
    support::Bytes_t netPatched = net;
    netPatched.resize(0x70);
    netPatched.insert(netPatched.end(), data + 2, data + size);
    support::PutLe(netPatched, 0x47, static_cast<std::uint32_t>(size - 2), 4);

    support::MapDesc_t d;
    d.name = "FUZZ";
    d.levels = {{0, 24}};
    support::MapSubdiv_t s;
    s.lat = 0x010000;
    s.lon = 0x100000;
    s.halfWidth = 0x1000;
    s.halfHeight = 0x1000;
    d.subdivs.push_back(s);
    d.raw["NET"] = netPatched;
    d.raw["NOD"] = nod.nod;
    auto image = std::make_shared<support::MemImage_t>(8);
    support::BuildMap(d).InstallInto(*image);
    MDB_map_type map;
    if (MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)) != MDB_OK) return 0;
    const auto statusOk = [](int st) { return st >= 0 && st <= 3; };

    MDB_route_rec_type rec;
    MDB_node_type node;
    node.id = static_cast<std::int32_t>(support::GraphNodeId(0));
    if (MDB_road_record(&map, 0, &rec) == MDB_OK && MDB_node_record(&map, &node) == MDB_OK) {
        MDB_rte_cfg_type cfg;
        cfg.alt_class_set = 1;
        MDB_route_ctx_type ctx;
        ctx.cfg = &cfg;
        MDB_link_type links[40];
        int count = 0;
        struct Filter_t {
            int minLevel, kind;
            std::int32_t target, road;
            bool all;
        } filters[] = {{0, -1, -1, -1, false}, {3, -1, -1, -1, false}, {0, 0, -1, -1, true},
                       {0, 1, static_cast<std::int32_t>(support::GraphNodeId(1)), -1, false}, {2, -1, -1, 0x55, false}};
        for (const Filter_t& f : filters)
            for (int room : {1, 40}) {
                MDB_link_req_type req;
                req.node = &node;
                req.record = &rec;
                req.links = links;
                req.room = room;
                req.count = &count;
                req.min_level = f.minLevel;
                req.kind = f.kind;
                req.target = f.target;
                req.road = f.road;
                req.all_levels = f.all;
                fuzzsupport::Require(statusOk(MDB_read_node_links(&map, &req, &ctx)), "link list status");
                fuzzsupport::Require(count >= 0 && count <= room, "records within the room");
                req.road_index = 0;
                fuzzsupport::Require(statusOk(MDB_link_find_compact(&map, &req)), "compact scan status");
                req.road_index = -1;
                fuzzsupport::Require(statusOk(MDB_link_find_full(&map, &req)), "full scan status");
            }
    }
    std::uint32_t pos = nod.extra;
    MDB_time_cond_type conds[12];
    int count = 0;
    for (int i = 0; i < 4 && pos != 0; ++i) {
        if (!statusOk(MDB_read_time_conditions(&map, &pos, conds, 12, &count))) break;
        fuzzsupport::Require(count <= 12, "time conditions within the room");
        if (count == 0) break;
    }
    std::int32_t found = 0;
    fuzzsupport::Require(statusOk(MDB_find_boundary_node(&map, 0x10000, 0x1000, &found, 0)), "boundary status");
    MDB_ulnk_hdr_type rr;
    fuzzsupport::Require(statusOk(MDB_road_get(&map, 0, &rr)), "road status");
    fuzzsupport::Require(rr.label_count <= 4, "labels bounded");
    MDB_close_map(&map);
    return 0;
}
