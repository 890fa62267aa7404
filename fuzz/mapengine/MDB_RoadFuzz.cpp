// Fuzz target: road decoding over a fixture road network whose NOD and NET subfiles (and the
// subdivision's road references) are patched by the input: routing records, nodes, link lists,
// the road walk, road geometry, the line search's road lines, NET road records and the
// operations over them.
//
// Input: byte 0 selects what the rest patches (0 NOD, 1 NET, 2 the road references, 3 all
// three), byte 1 the block size of the map image; then the bytes, XORed over the subfile from
// byte 2 of the input on at the position given by bytes 2 and 3.

#include "mapengine/objects/MDB_Label.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/objects/MDB_RoadLabels.h"
#include "mapengine/network/MDB_RoadNet.h"
#include "mapengine/network/MDB_Search.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"
#include "FUZZ_Check.h"

#include <cstring>
#include <memory>

namespace {

// A chain of six nodes: road 0 links node 0 to 1 to 2, and road 1 goes on from node 2 (its
// firstNode) to 5. Node 5 gets no link, so the chain ends there.
support::NetGraph_t Graph()
{
    support::NetGraph_t g;
    // These bases are the subdivision centre set further down, shifted left by 8 bits: 0x100000
    // becomes 0x10000000 and 0x080000 becomes 0x08000000. Change both together, or the nodes leave
    // the mapped area.
    g.lonBase = 0x10000000;
    g.latBase = 0x08000000;
    g.nodes.resize(6);
    for (int i = 0; i < 6; ++i) {
        g.nodes[i].dlon = static_cast<std::int16_t>(10 * i);
        g.nodes[i].dlat = static_cast<std::int16_t>(-3 * i);
    }
    g.nodes[0].links = {{0, 1}};
    g.nodes[1].links = {{0, 2}};
    g.nodes[2].links = {{1, 3}};
    g.nodes[3].links = {{1, 4}};
    g.nodes[4].links = {{1, 5}};
    support::NetRoad_t a;
    a.cls = 6;
    a.labels = {0x11, 0x22};
    a.kind = 0x05;
    a.directions = {1, 2};
    a.languages = {1, 2};
    support::NetRoad_t b;
    b.cls = 3;
    b.onePiece = false;
    b.firstNode = 2;
    b.countWidth = 6;
    b.counts = {0x01, 0x01};
    g.roads = {a, b};
    return g;
}

// XORs in place and stops at the end of the target, so the size never changes and a zero input
// byte leaves its target byte as it was.
void Patch(support::Bytes_t& target, const std::uint8_t* data, std::size_t size)
{
    // An empty target must return here because the next line takes a remainder by its size.
    if (size < 2 || target.empty()) return;
    // Little-endian offset wrapped into the target: bytes 05 01 give 261, which in a 100-byte
    // target becomes 61.
    const std::size_t at = (data[0] | data[1] << 8) % target.size();
    for (std::size_t i = 2; i < size && at + i - 2 < target.size(); ++i) target[at + i - 2] ^= data[i];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Two selector bytes plus the two offset bytes that Patch reads.
    if (size < 4) return 0;
    static const support::BuiltNet_t kNet = support::BuildNet(Graph());
    // The network is built once; patching a copy keeps one input's changes out of the next.
    support::BuiltNet_t net = kNet;
    support::Bytes_t refs = support::RoadRefGroup(1, {0}, {{1, 1}, {1, 2}, {1, 3}});
    const std::uint8_t what = data[0] & 3;
    // With 3, the same bytes go into the three targets, but the offset wraps by each target's own
    // size, so they can land at different places.
    if (what == 0 || what == 3) Patch(net.nod, data + 2, size - 2);
    if (what == 1 || what == 3) Patch(net.net, data + 2, size - 2);
    if (what == 2 || what == 3) Patch(refs, data + 2, size - 2);

    support::MapDesc_t d;
    d.name = "FUZZ";
    d.levels = {{0, 24}};
    support::MapSubdiv_t s;
    s.lat = 0x080000;
    s.lon = 0x100000;
    s.halfWidth = 0x4000;
    s.halfHeight = 0x4000;
    s.roadRefs = refs;
    support::MapShape_t line;
    line.type = 6;
    line.netRoad = true;
    // For a line marked netRoad the label holds the offset of a NET road. It comes from the
    // unpatched network, so it stays fixed while the bytes it leads to may change.
    line.label = kNet.roadOffsets[0];
    line.deltas = {{0x100, 0}};
    s.lines.push_back(line);
    d.subdivs.push_back(s);
    d.raw["NET"] = net.net;
    d.raw["NOD"] = net.nod;
    // The block size runs from 1 to 31 and is never 0: byte value 30 gives 31, and 31 gives 1
    // again.
    auto image = std::make_shared<support::MemImage_t>(1 + data[1] % 31);
    support::BuildMap(d).InstallInto(*image);
    MDB_map_type map;
    if (MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)) != MDB_OK) return 0;

    const auto statusOk = [](int st) { return st >= 0 && st <= 3; };
    for (std::int32_t record = 0; record < 3; ++record) {
        MDB_route_rec_type rec;
        fuzzsupport::Require(statusOk(MDB_road_record(&map, record, &rec)), "record status");
        for (std::uint8_t link = 0; link < 3; ++link) {
            MDB_road_rec_type road;
            if (MDB_road_read(&map, record, link, &road) != MDB_OK) continue;
            MDB_road_walk_type nodes;
            MDB_node_type node;
            int ws = MDB_road_walk_first(&map, record, link, &nodes, &node);
            for (int i = 0; ws == MDB_OK && i < 0x8000; ++i) ws = MDB_road_walk_next(&map, &nodes, &node);
            fuzzsupport::Require(statusOk(ws), "node walk ends");
            MDB_road_rec_type walk = road;
            int steps = 0;
            // The loop below has no cap of its own: it ends when MDB_road_next_piece returns
            // something other than MDB_OK, after at most 32767 successful steps.
            int st;
            while ((st = MDB_road_next_piece(&map, &walk)) == MDB_OK) ++steps;
            fuzzsupport::Require(statusOk(st) && steps <= 0x7FFF, "walk ends");
            for (std::uint32_t piece = 0; piece < 4; ++piece) {
                // A fresh copy per piece, since the call takes the record by non-const pointer.
                MDB_road_rec_type r = road;
                MDB_line_type l;
                // 300 is 0x12C, so it shares no bit with 0x8000. It is the detail, and the next
                // check holds the point count to it whatever the status was.
                fuzzsupport::Require(statusOk(MDB_road_line_geometry(&map, &r, piece, &l, 300 | 0x8000)), "geometry");
                fuzzsupport::Require(l.shape.points.size() <= 300, "points bounded by the detail");
            }
        }
    }
    for (std::uint32_t detail : {1u, 1000u}) {
        MDB_line_type l;
        int count = 0;
        int st = MDB_line_first(&map, &l, detail, nullptr);
        while (st == MDB_OK && count < 64) {
            ++count;
            st = MDB_line_next(&map, &l, detail, nullptr);
        }
        fuzzsupport::Require(statusOk(st), "line search status");
    }
    // Offsets from the unpatched network, looked up in a map whose NET bytes may have been
    // patched.
    for (std::uint32_t road : kNet.roadOffsets) {
        MDB_ulnk_hdr_type rec;
        if (MDB_road_get(&map, static_cast<std::int32_t>(road), &rec) == MDB_OK) {
            fuzzsupport::Require(rec.label_count <= 4 && rec.levels <= MDB_LEVELS, "record bounded");
            std::uint32_t ids[4];
            int n = 0;
            for (int i = 0; i < 4 && MDB_read_line_refs(&map, &rec, ids, &n) == MDB_OK; ++i) {}
        }
        // The results of these two lookups are not checked; a failing status is an accepted
        // outcome.
        std::int32_t labels[4];
        std::uint32_t kind = 0;
        MDB_road_labels(&map, static_cast<std::int32_t>(road), -1, 4, labels, &kind);
        std::uint32_t id = 0;
        MDB_road_line_id(&map, static_cast<std::int32_t>(road), &id);
        // Latitude first. The longitude is 0x800 past the subdivision centre, which is 8 map units
        // after dropping 8 bits, well within the fixture line's 0x100 length.
        const MDB_position_type pos{0x08000000, 0x10000800};
        MDB_line_type l;
        std::uint32_t distance = 0, length = 0;
        fuzzsupport::Require(statusOk(MDB_road_distance_along(&map, &pos, static_cast<std::int32_t>(road), 1000, &l,
                                                              &distance, &length)),
                             "distance status");
        MDB_line_match_type match;
        match.net_road = static_cast<std::int32_t>(road);
        MDB_line_info_at_pos(&map, &pos, &l, 1000, &match);
        // The calls above may have left anything in l, so the label and road are set again before
        // the direction lookup.
        l.shape.label = 0x11;
        l.net_road = static_cast<std::int32_t>(road);
        // "Main" leaves 11 characters free before the terminator, which must still be present
        // whatever the call appends.
        char text[16] = "Main";
        MDB_lbl_add_direction(&map, &l, text, sizeof text);
        fuzzsupport::Require(std::memchr(text, 0, sizeof text) != nullptr, "text terminated");
    }
    MDB_close_map(&map);
    return 0;
}
