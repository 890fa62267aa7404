// MDB_RoadAhead.cpp - the signs of the next exit ahead of a vehicle.

#include "mapengine/queries/MDB_RoadAhead.h"

#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_RoadPos.h"

// Places the vehicle on its road, takes the node it is heading for and sets aside the link it
// arrives by and the one going straight on. The remaining links are tried in order; the first with
// a guidance record that refers to the vehicle's road, on the side it comes from, decides the
// answer.
bool MDB_describe_road_at(MDB_map_type* map, const MDB_position_type* position, std::uint8_t heading, char* text1,
                          int size1, char* text2, int size2, char* text3, int size3, const char* separator,
                          bool* ramp)
{
    char* texts[3] = {text1, text2, text3};
    const int sizes[3] = {size1, size2, size3};
    // Emptied before the arguments are checked, so an early false leaves no old text behind; null
    // or zero-sized buffers are passed over here and refused below.
    for (int i = 0; i < 3; ++i)
        if (texts[i] && sizes[i] > 0) texts[i][0] = '\0';
    if (ramp) *ramp = false;
    if (!map || !position || !text1 || !text2 || !text3 || size1 <= 0 || size2 <= 0 || size3 <= 0) return false;
    MDB_rte_map_type slot;
    if (MDB_open_route_map(map, &slot, false, false) != MDB_OK) return false;
    MDB_query_keep_type keep(map);
    // The vehicle's road and the nodes ahead of and behind it.
    MDB_road_query_type query;
    query.pos = *position;
    query.radius = 100;
    query.heading = heading;
    query.heading_valid = 1;
    query.start = 1;
    MDB_line_work_type work;
    MDB_line_match_type candidate;
    MDB_road_pos_type rp;
    if (MDB_find_road_pos(&slot, &query, &work, 257, &candidate, &rp) != MDB_OK) return false;
    const std::uint32_t dirs = rp.flags & (MDB_RPOS_DIR_A | MDB_RPOS_DIR_B);
    // Exactly one direction must be set: with both or neither, the node ahead cannot be told from
    // the one behind.
    if (dirs != MDB_RPOS_DIR_A && dirs != MDB_RPOS_DIR_B) return false;
    const std::int32_t ahead = dirs == MDB_RPOS_DIR_B ? rp.node_b : rp.node_a;
    const std::int32_t behind = dirs == MDB_RPOS_DIR_B ? rp.node_a : rp.node_b;
    // Negative numbers must go before the casts to unsigned below, where -1 would equal the
    // 0xFFFFFFFF that marks a link without a target.
    if (ahead < 0 || behind < 0 || rp.road_id < 0) return false;
    MDB_link_type links[6];
    int count = 0;
    if (MDB_node_links_read(&slot, ahead, links, 6, &count) != MDB_OK || count <= 2) return false;
    int arriving = -1;
    // Both the far node and the road must match, since two different roads can join the same pair
    // of nodes.
    for (int i = 0; i < count && arriving < 0; ++i)
        if (links[i].target == static_cast<std::uint32_t>(behind) && links[i].road == static_cast<std::uint32_t>(rp.road_id))
            arriving = i;
    if (arriving < 0) return false;
    int straight = -1;
    // Without a straight link, -1 equals no index, so the loop below leaves out only the arriving
    // link.
    if (!MDB_straight_link(links, count, arriving, &straight, false, MDB_link_road_kind, map)) straight = -1;
    MDB_select_level(map, 24, 0);
    MDB_ulnk_hdr_type vehicleRoad;
    if (MDB_road_get(map, rp.road_id, &vehicleRoad) != MDB_OK) return false;
    std::uint16_t aheadStep = 0, behindStep = 0;
    if (MDB_road_link_count(map, ahead, &vehicleRoad, &aheadStep, nullptr) != MDB_OK ||
        MDB_road_link_count(map, behind, &vehicleRoad, &behindStep, nullptr) != MDB_OK)
        return false;
    // Tells whether the vehicle comes from the higher steps of its road; equal steps count as
    // higher.
    const bool fromAbove = behindStep >= aheadStep;
    for (int i = 0; i < count; ++i) {
        if (i == arriving || i == straight || links[i].target == 0xFFFFFFFFu) continue;
        MDB_ulnk_hdr_type exitRoad;
        if (MDB_road_get(map, static_cast<std::int32_t>(links[i].road), &exitRoad) != MDB_OK || exitRoad.link_table == 0)
            continue;
        std::uint16_t from = 0, to = 0;
        if (MDB_road_link_count(map, ahead, &exitRoad, &from, nullptr) != MDB_OK ||
            MDB_road_link_count(map, static_cast<std::int32_t>(links[i].target), &exitRoad, &to, nullptr) != MDB_OK)
            continue;
        // The range runs from the node ahead to the link's far node, so only records of that
        // stretch of the exit road are visited.
        MDB_node_link_rec_type rec;
        rec.road = static_cast<std::int32_t>(links[i].road);
        rec.range[0] = from;
        rec.range[1] = to;
        for (int st = MDB_node_links_first(map, &rec); st == MDB_OK; st = MDB_node_links_next(map, &rec)) {
            if (rec.road_ref != static_cast<std::uint32_t>(rp.road_id)) continue;
            // Keeps records on the side the vehicle comes from. With the node ahead at step 4 and
            // the one behind at 7, steps 4 and up pass; with the one behind at 2, only steps below
            // 4 do.
            if (fromAbove ? rec.ref_step < aheadStep : rec.ref_step >= aheadStep) continue;
            std::uint32_t entries[20];
            int n = 0;
            // The first matching record is final: if it has no signs, the remaining links are not
            // tried.
            if (MDB_get_road_signs(map, &rec, entries, 20, &n) != MDB_OK || n == 0) return false;
            int kind = 0;
            // Failing to read the attributes leaves ramp false but does not fail the call.
            if (ramp && MDB_road_attrs(map, &exitRoad, nullptr, nullptr, &kind, nullptr, nullptr) == MDB_OK)
                *ramp = kind == MDB_ROAD_KIND_RAMP;
            for (int k = 0; k < n; ++k) {
                const int sk = MDB_sign_kind(entries[k]);
                char text[51];
                if (sk > 5 || MDB_get_sign_text(map, entries[k], text, sizeof text) != MDB_OK || text[0] == '\0') return false;
                // Kinds 0 and 1 go to text1, 2 and 3 to text2, 4 and 5 to text3.
                const int t = sk <= 1 ? 0 : sk <= 3 ? 1 : 2;
                MDB_text_append(separator, sizes[t], texts[t], text);
            }
            return true;
        }
    }
    return false;
}
