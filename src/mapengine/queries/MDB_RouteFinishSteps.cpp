// MDB_RouteFinishSteps.cpp - headings, end turns, stretch marks and the map-change steps of the
// finishing pass.

#include "mapengine/queries/MDB_RouteFinishSteps.h"

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_Maneuver.h"
#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/queries/MDB_RouteGraph.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Null slots are skipped and the first slot with the id wins; nullptr when none holds it, which
// callers have to test before reading the map.
const MDB_rte_map_type* finishSlot(const MDB_rte_map_type* const* slots, int count, std::uint32_t map_id)
{
    for (int i = 0; i < count; ++i)
        if (slots[i] && slots[i]->map_id == map_id) return slots[i];
    return nullptr;
}

// The heading of a position towards one of its nodes; false when the node is neither.
bool finishPosHeading(const MDB_road_pos_type* p, std::uint32_t node, std::uint8_t* heading)
{
    // A negative node id means the position has no node on that side, so the sign is tested before
    // the cast to unsigned. Side a is tried first, so a position with the same node on both sides
    // answers with heading_a. *heading is left alone on false.
    if (!p) return false;
    if (p->node_a >= 0 && static_cast<std::uint32_t>(p->node_a) == node) {
        *heading = p->heading_a;
        return true;
    }
    if (p->node_b >= 0 && static_cast<std::uint32_t>(p->node_b) == node) {
        *heading = p->heading_b;
        return true;
    }
    return false;
}

// Whether a position lies exactly on a node of its own: not moved there and at no distance.
bool finishPosOnNode(const MDB_road_pos_type* p, std::uint32_t node)
{
    // A moved position is refused before its distances are looked at, even when one of them is 0.
    if (!p || (p->flags & MDB_RPOS_MOVED)) return false;
    if (p->node_a >= 0 && static_cast<std::uint32_t>(p->node_a) == node) return p->dist_a == 0;
    if (p->node_b >= 0 && static_cast<std::uint32_t>(p->node_b) == node) return p->dist_b == 0;
    return false;
}

// The heading of the link of a record's node on road with the direction bit.
int finishLinkHeading(const MDB_rte_map_type* slot, std::uint32_t node, std::uint32_t road, bool direction,
                      std::uint8_t* heading)
{
    // Records that stand for a map change carry MDB_ROUTE_NO_ROAD or MDB_ROUTE_NO_NODE; they have
    // no link to look up and answer MDB_NOT_FOUND, as a node without such a link does. *heading is
    // written on MDB_OK alone.
    if (!slot || !slot->map || road == MDB_ROUTE_NO_ROAD || node == MDB_ROUTE_NO_NODE) return MDB_NOT_FOUND;
    MDB_link_type link;
    const int st = MDB_link_by_road(nullptr, slot, static_cast<std::int32_t>(node), road, direction, &link);
    if (st == MDB_OK) *heading = link.heading;
    return st;
}

// Whether the record array still ends within size bytes once `more` records are added. The sum is
// done in 64 bits, so a large count cannot wrap round and appear to fit.
bool finishRecsFit(const MDB_route_result_type* r, std::size_t size, std::uint32_t more)
{
    return std::uint64_t{r->recs_offset} + (std::uint64_t{r->rec_count} + more) * sizeof(MDB_route_node_rec_type) <= size;
}

// The records lie inside the result's own block, recs_offset bytes from its start, so the pointer
// holds for as long as that block stays where it is.
MDB_route_node_rec_type* finishRecs(MDB_route_result_type* r)
{
    return reinterpret_cast<MDB_route_node_rec_type*>(reinterpret_cast<std::uint8_t*>(r) + r->recs_offset);
}

// A copy of record `from` inserted at index `at` (the records from there move up by one); the
// caller checked the room.
void finishInsertCopy(MDB_route_result_type* r, std::uint32_t at, std::uint32_t from)
{
    // The copy is taken before the move, because `from` may itself be at or above `at` and would
    // then be shifted. With 5 records, at 2 and from 1, records 2 to 4 move to 3 to 5, index 2
    // gets the copy and the count becomes 6.
    MDB_route_node_rec_type* recs = finishRecs(r);
    const MDB_route_node_rec_type copy = recs[from];
    std::memmove(&recs[at + 1], &recs[at], (r->rec_count - at) * sizeof(MDB_route_node_rec_type));
    recs[at] = copy;
    ++r->rec_count;
}

// A road id is kept in 24 bits: 0x012345 is stored as road_lo 0x2345 and road_hi 0x01. Bits above
// the 24th are dropped.
void finishSetRoad(MDB_route_node_rec_type& r, std::uint32_t road)
{
    r.road_lo = static_cast<std::uint16_t>(road & 0xFFFF);
    r.road_hi = static_cast<std::uint8_t>((road >> 16) & 0xFF);
}

void finishSetNode(MDB_route_node_rec_type& r, std::uint32_t node)
{
    r.node_lo = static_cast<std::uint16_t>(node & 0xFFFF);
    r.node_hi = static_cast<std::uint8_t>((node >> 16) & 0xFF);
}

// The low six bits of cross_flags hold the turn angle in steps of 4 on a circle of 256; 16 there
// gives 64, a quarter of the circle, which is then turned into a turn code.
std::uint8_t finishCrossingCode(const MDB_map_change_type& item)
{
    return static_cast<std::uint8_t>(MDB_turn_code((item.cross_flags & 0x3F) * 4));
}

} // namespace

// The bridge map is tested before the families, so a change that touches it is reported as a
// bridge change whatever the families are. With here and next both the bridge map, the answer is
// MDB_MAP_CHANGE_IN_BRIDGE. A bridge_map_id of 0 means there is no bridge map, and two maps of one
// family give no change.
int MDB_map_change_kind(const MDB_rte_map_type* here, const MDB_rte_map_type* next, std::uint32_t bridge_map_id,
                        bool meeting_passed)
{
    if (!here || !next) return MDB_MAP_CHANGE_NONE;
    if (bridge_map_id != 0 && here->map_id == bridge_map_id) return MDB_MAP_CHANGE_IN_BRIDGE;
    if (bridge_map_id != 0 && next->map_id == bridge_map_id) return MDB_MAP_CHANGE_INTO_BRIDGE;
    if (here->family != next->family) return meeting_passed ? MDB_MAP_CHANGE_FAMILY_PASSED : MDB_MAP_CHANGE_FAMILY;
    return MDB_MAP_CHANGE_NONE;
}

// Headings are bytes on a circle of 256, so adding 128 turns one round and the cast takes care of
// the wrap. The result is the direction of travel, out of the node when leaving and into it
// otherwise. Links and positions give headings as seen from their own end, hence the turns by 128
// below.
int MDB_record_heading(const MDB_route_node_rec_type* recs, std::uint32_t count, const MDB_rte_map_type* const* slots,
                       int slot_count, const MDB_road_pos_type* start, const MDB_road_pos_type* end, std::uint32_t index,
                       bool leaving, std::uint8_t* heading)
{
    if (!recs || !heading || index >= count) return MDB_BAD_DATA;
    const MDB_route_node_rec_type& r = recs[index];
    const std::uint32_t node = MDB_route_rec_node(r);
    // The last record has no following record to lead to; the route leaves it for the end
    // position. That position's heading points at the node, so it is reversed: 200 becomes 328,
    // stored as 72.
    if (leaving && index + 1 == count) {
        std::uint8_t h = 0;
        if (!finishPosHeading(end, node, &h)) return MDB_BAD_DATA;
        *heading = static_cast<std::uint8_t>(h + 128);
        return MDB_OK;
    }
    const MDB_rte_map_type* slot = finishSlot(slots, slot_count, r.map_id);
    if (!leaving && index == 0) {
        std::uint8_t h = 0;
        if (!finishPosHeading(start, node, &h)) return MDB_BAD_DATA;
        // The way the start's road comes into the node: its link there back towards the
        // start's other node. The road's heading at the start says nothing of it on a road that
        // bends between the two.
        const bool atA = start->node_a >= 0 && static_cast<std::uint32_t>(start->node_a) == node;
        // The other node tells the right link apart from a second link of the same road at this
        // node. If there is no other node, the start is in another map or the links cannot be
        // read, the start's own heading stays as the answer.
        const std::int32_t other = atA ? start->node_b : start->node_a;
        MDB_link_type links[MDB_DESC_MAX_LINKS];
        int n = 0;
        if (slot && slot->map && start->map_id == r.map_id && start->road_id >= 0 && other >= 0 &&
            MDB_node_links_read(slot, static_cast<std::int32_t>(node), links, MDB_DESC_MAX_LINKS, &n) == MDB_OK)
            for (int k = 0; k < n; ++k)
                if (links[k].road == static_cast<std::uint32_t>(start->road_id) && links[k].target == static_cast<std::uint32_t>(other)) {
                    // The link leads from the node back to the start, against the travel, so it is
                    // turned round.
                    h = static_cast<std::uint8_t>(links[k].heading + 128);
                    break;
                }
        *heading = h;
        return MDB_OK;
    }
    // Bit 0x40 of rec_flags is the direction in which the route runs along the record's road.
    if (leaving) return finishLinkHeading(slot, node, MDB_route_rec_road(r), (r.rec_flags & 0x40) != 0, heading);
    const MDB_route_node_rec_type& p = recs[index - 1];
    std::uint8_t h = 0;
    // The way in is found as the link that leads back along the previous record's road, so the
    // direction bit is inverted for the lookup and the heading reversed afterwards. The lookup is
    // done in this record's map, which is right when both records are of one map.
    const int st = finishLinkHeading(slot, node, MDB_route_rec_road(p), (p.rec_flags & 0x40) == 0, &h);
    if (st == MDB_OK) *heading = static_cast<std::uint8_t>(h + 128);
    return st;
}

// Writes the turn angles of the first and the last record; those between are not touched. An angle
// is the heading out minus the heading in, modulo 256, and 0 where either is unknown.
void MDB_route_turn_times(MDB_route_node_rec_type* recs, std::uint32_t count, const MDB_rte_map_type* const* slots,
                          int slot_count, const MDB_road_pos_type* start, const MDB_road_pos_type* end,
                          const MDB_rte_cfg_type* cfg)
{
    if (!recs || count == 0) return;
    // (A calculation's result stage for a profiler, MDB_route_calc_stage_set.)
    struct Stage_t {
        // The destructor puts the earlier stage back on each return path below, so the early
        // returns need no code of their own for it.
        std::uint8_t was = MDB_route_calc_stage_mark(MDB_ROUTE_STAGE_RESULT);
        ~Stage_t() { MDB_route_calc_stage_mark(was); }
    } const stage;
    // Bits 0x80 and 0x40 are kept and the angle goes into the low six bits in steps of 4: 203 is
    // stored as 50, which reads back as 200.
    const auto set = [&recs](std::uint32_t i, std::uint8_t angle) {
        recs[i].rec_flags = static_cast<std::uint8_t>((recs[i].rec_flags & 0xC0) | ((angle / 4) & 0x3F));
    };
    // The first record: from the way the start comes to its node.
    std::uint8_t in = 0, out = 0;
    const std::uint32_t first = MDB_route_rec_node(recs[0]);
    bool known = false;
    // A start right on the node has no way in to measure, so the configured start heading stands
    // in for it when there is one.
    if (finishPosOnNode(start, first)) {
        known = cfg && cfg->start_heading;
        if (known) in = *cfg->start_heading;
    } else {
        known = MDB_record_heading(recs, count, slots, slot_count, start, end, 0, false, &in) == MDB_OK;
    }
    // With one record and the end on its node there is no way out either, so no turn can be worked
    // out.
    if (count == 1 && finishPosOnNode(end, first)) known = false;
    set(0, known && MDB_record_heading(recs, count, slots, slot_count, start, end, 0, true, &out) == MDB_OK
               ? static_cast<std::uint8_t>(out - in)
               : 0);
    // A lone record is first and last at once, and the call above has already measured it towards
    // the end position.
    if (count == 1) return;
    // The last record: towards the end position.
    const std::uint32_t last = count - 1;
    // After a change of map the previous record's road id belongs to another map and cannot be
    // looked up at this node; the angle is set to 0 as it is for an end on the node.
    if (finishPosOnNode(end, MDB_route_rec_node(recs[last])) || recs[last].map_id != recs[last - 1].map_id) {
        set(last, 0);
        return;
    }
    const bool ok = MDB_record_heading(recs, count, slots, slot_count, start, end, last, false, &in) == MDB_OK &&
                    MDB_record_heading(recs, count, slots, slot_count, start, end, last, true, &out) == MDB_OK;
    set(last, ok ? static_cast<std::uint8_t>(out - in) : 0);
}

// Looks at the stretch of road between nodes a and b. Nodes are counted in steps along the road,
// and the mark of a step belongs to the piece from it to the next one. first_mark and last_mark
// are in the order of travel from a to b, whichever way the steps run.
int MDB_stretch_marks(MDB_map_type* map, const MDB_ulnk_hdr_type* road, std::int32_t a, std::int32_t b, std::uint8_t mask,
                      MDB_stretch_marks_type* out)
{
    if (!map || !road || !out) return MDB_BAD_DATA;
    *out = MDB_stretch_marks_type{};
    // A road with neither marks nor a link table has nothing to report; the answer is MDB_OK with
    // all fields, the steps included, at their defaults.
    if (road->mark_kind == 0 && road->link_table == 0) return MDB_OK;
    std::uint16_t sa = 0, sb = 0, n = 0;
    if (int st = MDB_road_link_count(map, a, road, &sa, &n)) return st;
    if (int st = MDB_road_link_count(map, b, road, &sb, &n)) return st;
    out->step = sa;
    out->next_step = sb;
    const std::uint16_t lo = std::min(sa, sb), hi = std::max(sa, sb);
    // From step 3 to step 7 the marks of steps 3 and 6 are read, 6 being the last piece before 7.
    // Equal steps span no piece, and hi - 1 would then lie outside the stretch.
    if (road->mark_kind != 0 && lo != hi) {
        bool first = (MDB_road_step_marks(map, road, lo) & mask) != 0;
        bool last = (MDB_road_step_marks(map, road, static_cast<std::uint16_t>(hi - 1)) & mask) != 0;
        // Travel from 7 down to 3 meets the piece of step 6 first, so the two answers change
        // places.
        if (sa > sb) std::swap(first, last);
        out->first_mark = first;
        out->last_mark = last;
    }
    if (road->link_table != 0 && hi > lo) {
        // The entries from the smaller step up to the step before the larger one.
        MDB_node_link_rec_type rec;
        rec.road = road->road;
        rec.range[0] = lo;
        rec.range[1] = hi;
        const int st = MDB_node_links_first(map, &rec);
        // No entry in the range is an ordinary answer and means no signs; other failures go to the
        // caller, with the marks already filled in.
        if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
        out->signs = st == MDB_OK;
    }
    return MDB_OK;
}

// Afterwards no record between the first and the last differs in map from both its neighbours.
// When MDB_NO_ROOM is returned, the copies made up to then stay in the result.
int MDB_route_double_lone_records(MDB_route_result_type* result, std::size_t size)
{
    if (!result) return MDB_BAD_DATA;
    for (std::uint32_t i = 1; i + 1 < result->rec_count; ++i) {
        MDB_route_node_rec_type* recs = finishRecs(result);
        // Maps A, B, C become A, B, B, C. The earlier of the two B records loses its length and
        // time and the later one keeps them, so the sums over the records do not change.
        if (recs[i].map_id == recs[i - 1].map_id || recs[i].map_id == recs[i + 1].map_id) continue;
        if (!finishRecsFit(result, size, 1)) return MDB_NO_ROOM;
        finishInsertCopy(result, i + 1, i);
        recs = finishRecs(result);
        recs[i].length = 0;
        recs[i].time = 0;
        ++i;  // the copy is no lone record
    }
    return MDB_OK;
}

// Gives each marked map change a record of its own. The items are used up in the order of the
// changes along the route, so they must have been written in that order, one for each record that
// passes the test below.
int MDB_split_map_changes(MDB_route_result_type* result, std::size_t size)
{
    if (!result) return MDB_BAD_DATA;
    auto* items = result->item_count
                      ? reinterpret_cast<MDB_map_change_type*>(reinterpret_cast<std::uint8_t*>(result) + result->items_offset)
                      : nullptr;
    std::uint32_t item = 0;
    for (std::uint32_t j = 1; j < result->rec_count; ++j) {
        MDB_route_node_rec_type* recs = finishRecs(result);
        const int kind = MDB_route_rec_change_kind(recs[j]);
        // The manoeuvre code is in the low five bits; the bits above are marks and have to be
        // masked off before the comparison.
        if ((recs[j].maneuver & 0x1F) != MDB_MAN_AFTER_MAP_CHANGE || kind < 1 || kind > 4) continue;
        if (!items || item >= result->item_count) return MDB_NO_ROOM;
        const MDB_map_change_type& it = items[item++];
        if (!finishRecsFit(result, size, 1)) return MDB_NO_ROOM;
        // Here the crossing lies in the old map's record, and P, N become P, X, N. X takes over
        // P's road, length and time and has no node; P is left without a road and at length 0; N
        // gets the turn code of the crossing. The sums stay the same.
        if (kind == MDB_MAP_CHANGE_INTO_BRIDGE || kind == MDB_MAP_CHANGE_FAMILY) {
            finishInsertCopy(result, j + 1, j);
            recs = finishRecs(result);
            MDB_route_node_rec_type& prev = recs[j - 1];
            MDB_route_node_rec_type& cross = recs[j];
            MDB_route_node_rec_type& copy = recs[j + 1];
            copy.rec_flags &= 0x7F;
            copy.maneuver = finishCrossingCode(it);
            // The crossing record has to take road, length and time from the previous record
            // before that one is emptied below.
            finishSetRoad(cross, MDB_route_rec_road(prev));
            cross.length = prev.length;
            cross.time = prev.time;
            finishSetNode(cross, MDB_ROUTE_NO_NODE);
            cross.rec_flags = it.cross_flags;
            finishSetRoad(prev, MDB_ROUTE_NO_ROAD);
            prev.rec_flags = 0;
            prev.length = 0;
            prev.time = 0;
        } else {
            // In the other two kinds P, N become P, X, N with the crossing's turn in P, which
            // keeps its road, length and time. X is a copy of P without road, node or length, and
            // N still carries the map-change code.
            finishInsertCopy(result, j, j - 1);
            recs = finishRecs(result);
            MDB_route_node_rec_type& turn = recs[j - 1];
            MDB_route_node_rec_type& change = recs[j];
            turn.maneuver = finishCrossingCode(it);
            turn.rec_flags = it.cross_flags;
            finishSetRoad(change, MDB_ROUTE_NO_ROAD);
            finishSetNode(change, MDB_ROUTE_NO_NODE);
            change.rec_flags = 0;
            change.length = 0;
            change.time = 0;
        }
        // Without this step the loop would meet N again in the second shape, still with its
        // map-change code, and use up another item for the same change.
        ++j;  // past the record inserted
    }
    return MDB_OK;
}

namespace {

// The node beyond a map change's crossing as a road position's node: its distance, the point
// index of the crossing and the heading towards it; false when it is neither node.
bool finishFarNode(const MDB_road_pos_type& rp, std::uint32_t node, std::uint32_t* dist, std::uint16_t* point,
                   std::uint8_t* heading, bool* is_b)
{
    // The position lies between shape points point and point + 1, so with point 4 the way to node
    // a begins at 4 and the way to node b at 5. Node a wins if both are the same node.
    if (rp.node_a >= 0 && static_cast<std::uint32_t>(rp.node_a) == node) {
        *dist = rp.dist_a;
        *point = rp.point;
        *heading = rp.heading_a;
        *is_b = false;
        return true;
    }
    if (rp.node_b >= 0 && static_cast<std::uint32_t>(rp.node_b) == node) {
        *dist = rp.dist_b;
        *point = static_cast<std::uint16_t>(rp.point + 1);
        *heading = rp.heading_b;
        *is_b = true;
        return true;
    }
    return false;
}

// Replaces one part of a sum: 1000 with 300 exchanged for 450 gives 1150. The signed 64-bit step
// and the clamp keep a total smaller than its part from wrapping: 100 with 300 exchanged for 50
// gives 0.
std::uint32_t finishAdd(std::uint32_t total, std::uint32_t old_value, std::uint32_t new_value)
{
    const std::int64_t v = std::int64_t{total} - old_value + new_value;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 0xFFFFFFFFll));
}

// The reader of both kinds: at_new for the crossing at record i's node into other's map,
// otherwise at the next record's node back into record i's map.
int finishMapChangeRead(const MDB_map_change_env_type& env, MDB_route_result_type* result, std::uint32_t i,
                        const MDB_rte_map_type* other, std::uint32_t radius, MDB_map_change_type* item,
                        std::uint8_t* heading, bool at_new)
{
    // Both directions read record i and the one after it, so i may not be the last record.
    if (!result || !item || !heading || !other || !other->map || i + 1 >= result->rec_count) return MDB_BAD_DATA;
    MDB_route_node_rec_type* recs = finishRecs(result);
    const MDB_route_node_rec_type& crossing = recs[at_new ? i : i + 1];
    const MDB_rte_map_type* own = finishSlot(env.slots, env.slot_count, crossing.map_id);
    if (!own || !own->map) return MDB_BAD_DATA;
    // The crossing node with its level, and its link on the road that leads across.
    const std::int32_t node = static_cast<std::int32_t>(MDB_route_rec_node(crossing));
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = node;
    if (int st = MDB_node_read(own, &n, &q)) return st;
    int level = 0;
    if (int st = MDB_node_level(own, nullptr, &n, &q, &level)) return st;
    // At a new map's crossing the road across is the one the route arrives on: the previous
    // record's, or the start's for record 0. Otherwise it is the road the next record leaves on.
    // With neither known, the search goes without a heading.
    std::uint32_t across = MDB_ROUTE_NO_ROAD;
    if (!at_new) across = MDB_route_rec_road(recs[i + 1]);
    else if (i > 0) across = MDB_route_rec_road(recs[i - 1]);
    else if (env.start && env.start->road_id >= 0) across = static_cast<std::uint32_t>(env.start->road_id);
    MDB_link_type links[MDB_DESC_MAX_LINKS];
    int count = 0;
    bool found = false;
    if (across != MDB_ROUTE_NO_ROAD) {
        const int st = MDB_node_links_read(own, node, links, MDB_DESC_MAX_LINKS, &count);
        if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
        // The link points away from the crossing on this map's side, so its reverse points across
        // into the other map. `found` tells the search whether the heading was set here.
        for (int k = 0; k < count && !found; ++k)
            if (links[k].road == across) {
                *heading = static_cast<std::uint8_t>(links[k].heading + 128);
                found = true;
            }
    }
    // Above level 0 the crossing is looked for on the main road types; where none lies there (a
    // minor road that the search crossed on), on all of them.
    MDB_road_pos_type rp;
    int st = MDB_find_map_road_pos(other, &n.pos, at_new ? 1 : 0, *heading, found, radius, level != 0, env.cfg, env.work, &rp);
    if (st == MDB_NOT_FOUND && level != 0)
        st = MDB_find_map_road_pos(other, &n.pos, at_new ? 1 : 0, *heading, found, radius, false, env.cfg, env.work, &rp);
    if (st != MDB_OK) return st;
    item->cross_lat = rp.pos.lat;
    item->cross_lon = rp.pos.lon;
    item->cross_line = rp.candidate_id;
    item->cross_piece = rp.piece;
    MDB_route_node_rec_type& r = recs[i];
    // Record i now names the road in the other map, the one its crossing piece runs on.
    if (rp.road_id >= 0) finishSetRoad(r, static_cast<std::uint32_t>(rp.road_id));
    std::uint32_t dist = 0;
    bool isB = false;
    // The crossing road must end at the neighbouring record's node, otherwise the position belongs
    // to a different road. By this point the item's crossing fields and the record's road have
    // been written, the lengths not yet.
    if (!finishFarNode(rp, MDB_route_rec_node(recs[at_new ? i + 1 : i]), &dist, &item->cross_point, heading, &isB))
        return MDB_BAD_DATA;
    // Bit 0x40 marks travel on the b side. It is only set here, so cross_flags must come in with
    // it cleared.
    if (isB) item->cross_flags |= 0x40;
    // finishFarNode gives the heading from the crossing to the far node; here the route runs the
    // other way, from that node to the crossing.
    if (!at_new) *heading = static_cast<std::uint8_t>(*heading + 128);
    // The division rounds down: a distance of 1000 gives 9. With a class factor of 2048 the time
    // is 9 * 2048 / 1024 + 1 = 19, and without a table of times it is 1.
    const std::uint32_t length = dist / 107;
    // The class is a three-bit value, so the factor table needs entries for 0 to 7.
    const int cls = static_cast<int>((rp.flags >> MDB_RPOS_CLASS_SHIFT) & 7);
    const std::uint32_t factor = env.times ? env.times->class_time_factor[cls] : 0;
    const std::uint32_t time = static_cast<std::uint32_t>(std::uint64_t{length} * factor / 1024 + 1);
    // (The header stays the sum of the records and the start piece.)
    result->length = finishAdd(result->length, r.length, length);
    result->time = finishAdd(result->time, r.time, time);
    r.length = length;
    r.time = time;
    return MDB_OK;
}

} // namespace

// The crossing is at record i's node, and `other` is the map the route goes on in. Record i gets
// the road there that leads to the next record's node.
int MDB_map_change_at_new(const MDB_map_change_env_type& env, MDB_route_result_type* result, std::uint32_t i,
                          const MDB_rte_map_type* other, std::uint32_t radius, MDB_map_change_type* item,
                          std::uint8_t* heading)
{
    return finishMapChangeRead(env, result, i, other, radius, item, heading, true);
}

// The crossing is at the next record's node, and `other` is record i's own map. Record i gets the
// road there that leads from its node to the crossing.
int MDB_map_change_at_old(const MDB_map_change_env_type& env, MDB_route_result_type* result, std::uint32_t i,
                          const MDB_rte_map_type* other, std::uint32_t radius, MDB_map_change_type* item,
                          std::uint8_t* heading)
{
    return finishMapChangeRead(env, result, i, other, radius, item, heading, false);
}

namespace {

// Most nodes the walk back to a keep code's fork passes (links of no length cannot make it
// walk for ever).
constexpr int kFinishForkSteps = 4000;

// The fork record at node x on record k's leg, leg metres before its end; at: x's position,
// links: x's links.
MDB_route_node_rec_type finishForkRecord(const MDB_route_node_rec_type& k, std::uint32_t x, const MDB_position_type& at,
                                         std::uint32_t leg, const MDB_node_desc_type& f, const MDB_desc_scratch_type& links)
{
    MDB_route_node_rec_type fork = k;
    const std::uint32_t road = MDB_route_rec_road(k);
    const bool direction = (k.rec_flags & 0x40) != 0;
    finishSetNode(fork, x);
    fork.node_lat = at.lat;
    fork.node_lon = at.lon;
    fork.maneuver = 0;
    fork.delay = 0;
    fork.length = leg;
    // The time is shared out by length: 60 for 800 gives 15 for a leg of 200. A record of length 0
    // cannot be divided by, so any leg above 0 takes its whole time; the cap below keeps a fork
    // from exceeding its record.
    const std::uint64_t time = k.length ? std::uint64_t{k.time} * leg / k.length : std::uint64_t{k.time} * leg;
    fork.time = static_cast<std::uint32_t>(std::min<std::uint64_t>(time, k.time));
    std::uint8_t angle = 0;
    for (int j = 0; j < links.count; ++j)
        if (links.links[j].road == road && ((links.links[j].flags & MDB_LINK_DIRECTION) != 0) == direction) {
            // The arrival link points back along the route, so its reverse is the heading of
            // travel. An arrival of 10 gives 138, and a leaving link at 150 then makes a turn of
            // 12, stored as 3. Without a matching link the angle stays 0.
            angle = static_cast<std::uint8_t>(links.links[j].heading - static_cast<std::uint8_t>(f.arrival.heading + 128));
            break;
        }
    fork.rec_flags = static_cast<std::uint8_t>((direction ? 0x40 : 0) | ((angle / 4) & 0x3F));
    return fork;
}

} // namespace

// Walks back node by node from record i over the links travelled and stops at the first node with
// more than one way ahead. *out is written when one is found; MDB_NOT_FOUND is the ordinary answer
// when the walk meets a record with a code, a map change or the start of the route.
int MDB_find_keep_fork(const MDB_node_desc_type& d, const MDB_route_node_rec_type* recs, std::uint32_t count,
                       std::uint32_t i, const MDB_rte_map_type* const* slots, int slot_count, const MDB_rte_cfg_type* cfg,
                       MDB_keep_fork_type* out)
{
    if (!recs || !out || i == 0 || i >= count || !d.has_arrival) return MDB_NOT_FOUND;
    const MDB_rte_map_type* slot = finishSlot(slots, slot_count, recs[i].map_id);
    if (!slot || !slot->map) return MDB_NOT_FOUND;
    std::uint32_t k = i - 1;
    MDB_link_type link = d.arrival;
    // `walked` limits the whole search, while `leg` is the distance from the current node to the
    // end of record k's leg and starts again with each record passed.
    std::uint64_t walked = link.length, leg = link.length;
    std::uint8_t turn = static_cast<std::uint8_t>((recs[i].rec_flags & 0x3F) * 4);
    MDB_desc_scratch_type scratch;
    for (int step = 0; step < kFinishForkSteps && walked < 4000; ++step) {
        // Node and road ids are looked up in one slot, so the walk cannot go on across a change of
        // map.
        if (recs[k].map_id != recs[k + 1].map_id) return MDB_NOT_FOUND;
        const std::uint32_t x = link.target;
        if (x == MDB_route_rec_node(recs[k])) {
            // A record without a code is walked over, back along the road of the one before.
            if ((recs[k].maneuver & 0x1F) != MDB_MAN_NONE || k == 0) return MDB_NOT_FOUND;
            turn = static_cast<std::uint8_t>((recs[k].rec_flags & 0x3F) * 4);
            --k;
            // The direction bit is inverted to get the link that leads back from this node along
            // the earlier record's road.
            if (MDB_link_by_road(nullptr, slot, static_cast<std::int32_t>(x), MDB_route_rec_road(recs[k]),
                                 (recs[k].rec_flags & 0x40) == 0, &link) != MDB_OK)
                return MDB_NOT_FOUND;
            walked += link.length;
            leg = link.length;
            continue;
        }
        // This node lies inside the leg of record k, so the route arrives and leaves on the same
        // road in the same direction; one description serves for both.
        const MDB_desc_road_type on{MDB_route_rec_road(recs[k]), (recs[k].rec_flags >> 6) & 1, 0};
        MDB_desc_road_type walkedRoad = on;
        if (MDB_link_road_kind(slot->map, &link, &walkedRoad.kind) != MDB_OK) walkedRoad.kind = 0;
        MDB_position_type at{0, 0};
        MDB_node_desc_type f;
        if (int st = MDB_describe_node(slot, cfg, &scratch, static_cast<std::int32_t>(x), &at, turn, walkedRoad, walkedRoad, &f,
                                       nullptr, nullptr))
            return st;
        // The fork needs other roads at the node and at least two ways ahead. `after` is the
        // record behind which the fork record belongs.
        if (!f.no_others && f.ahead > 1) {
            out->rec = finishForkRecord(recs[k], x, at, static_cast<std::uint32_t>(leg), f, scratch);
            out->desc = f;
            out->after = k;
            return MDB_OK;
        }
        if (!f.has_arrival) return MDB_NOT_FOUND;
        // Becomes the turn for the next node back. Straightest at 140 and arrival at 10 give 140 -
        // 138 = 2.
        turn = f.has_straightest ? static_cast<std::uint8_t>(f.straightest.heading - (f.arrival.heading + 128)) : 0;
        link = f.arrival;
        walked += link.length;
        leg += link.length;
    }
    return MDB_NOT_FOUND;
}

// Returns the code to use, which may be MDB_MAN_NONE, and adds bits to *marks without clearing
// those already there.
int MDB_mark_maneuver(int code, const MDB_rec_node_facts_type& here, int state, std::uint32_t previous_length, bool first,
                      std::uint8_t* marks)
{
    const MDB_node_desc_type& d = here.desc;
    const int t = here.turn;
    if (code == MDB_MAN_RAMP_TO_RAMP && here.leaving_kind == MDB_ROAD_KIND_RAMP) {
        // A change from ramp to ramp close behind another manoeuvre is dropped: 30 after a keep
        // code gives none, 60 without an arriving mark keeps the code and gets the mark. The first
        // record has no previous length to judge by.
        if (state != MDB_MAN_NONE && state != MDB_MAN_LEAVE_RAMP && (here.arriving_mark || (!first && previous_length < 40)))
            return MDB_MAN_NONE;
        *marks |= 0x40;
    } else if (code == MDB_MAN_ENTER_RAMP && here.described) {
        // Set when there is a road to the right that is no ramp, and either the left has none of
        // that sort or the turn is over 128; or when ramps on the right are all there is. Right 2
        // with 1 ramp and left 1 with 1 ramp sets it.
        if ((d.right > d.right_ramps && (d.left <= d.left_ramps || t > 128)) ||
            (d.right <= d.right_ramps && d.left == 0 && d.same == 0 && d.right != 0))
            *marks |= 0x40;
        // Turns of up to 32 either side of straight on count, so 20 and 230 pass and 100 does not.
        // Class 4 at level 2 with 20 sets the mark; class 5 at level 3 sets it at any angle.
        const bool major = here.arriving_class >= 5 || (here.arriving_level >= 2 && here.arriving_class >= 4);
        if ((major && (t <= 32 || t >= 224)) || (here.arriving_class >= 5 && here.arriving_level >= 3)) *marks |= 0x80;
    }
    return code;
}

namespace {

// The turn code of the first angle, of the second when that is straight on.
int finishTurnOf(std::uint8_t a, std::uint8_t b)
{
    const int c = MDB_turn_code(a);
    return c != 0 ? c : MDB_turn_code(b);
}

// none leaves both records as they are, merge puts one manoeuvre in the previous record and drops
// the code here, and write changes the previous record while the code here stays.
enum class Revise_t { none, merge, write };

// Which ending the rules take (steps 2 to 5 of the revision), *state and *code as they change.
Revise_t finishReviseKind(const MDB_route_node_rec_type& prev, const MDB_rec_node_facts_type& here,
                          const MDB_rec_node_facts_type& before, int* state, int* code)
{
    // The order of the tests matters, since each relies on the earlier ones having returned. The
    // caller passes a working copy of the state, so a change to it counts only when the answer is
    // not none.
    int& s = *state;
    int& c = *code;
    const std::uint8_t t = here.turn, pt = before.turn;
    const bool mark = here.arriving_mark;
    if (s == MDB_MAN_RAMP_TO_RAMP) {
        if (c == MDB_MAN_NONE) return Revise_t::none;
        s = MDB_MAN_NONE;
        return Revise_t::write;
    }
    const bool roundaboutExit = s == MDB_MAN_LEAVE_ROUNDABOUT || s == MDB_MAN_LEAVE_ROUNDABOUT_RIGHT ||
                                s == MDB_MAN_LEAVE_ROUNDABOUT_FAR || s == MDB_MAN_LEAVE_ROUNDABOUT_FAR_RIGHT;
    // A ramp left soon after the previous manoeuvre is folded into it: keep right becomes 2, keep
    // left 6, and others take the turn at the previous node or, if that is straight on, the one
    // here.
    if (c == MDB_MAN_LEAVE_RAMP && (s == MDB_MAN_ENTER_RAMP || mark || prev.length <= 75)) {
        if (before.desc.all_ramps || before.desc.forced || before.signs) return Revise_t::none;
        // A short slip road out of a roundabout is part of its exit: the exit stays the
        // manoeuvre. The angle at the roundabout's exit node is taken from the circle's own
        // heading there and says nothing of the side the route turns to.
        if (!roundaboutExit) s = s == MDB_MAN_KEEP_RIGHT ? 2 : s == MDB_MAN_KEEP_LEFT ? 6 : finishTurnOf(pt, t);
        return Revise_t::merge;
    }
    // The other way round, the leaving of the ramp is erased and the node here speaks for both,
    // with a plain turn code unless it goes on to another ramp.
    if (s == MDB_MAN_LEAVE_RAMP && (mark || c != MDB_MAN_NONE)) {
        if (c != MDB_MAN_RAMP_TO_RAMP) c = finishTurnOf(t, pt);
        s = MDB_MAN_NONE;
        return Revise_t::write;
    }
    if (here.arriving_kind == MDB_ROAD_KIND_RAMP && here.leaving_kind == MDB_ROAD_KIND_RAMP) return Revise_t::none;
    // This stands before the test for no code, so these states take in the node here even when it
    // has no manoeuvre of its own.
    if (s == 15 || s == 16 || s == 18 || s == 19) return Revise_t::merge;
    if (c == MDB_MAN_NONE || c == MDB_MAN_RAMP_TO_RAMP) return Revise_t::none;
    if ((c >= 1 && c <= 7) || c == MDB_MAN_KEEP_LEFT || c == MDB_MAN_KEEP_RIGHT) {
        // Two slight turns to the same side become one with the later code. Angles 30 and 40
        // merge, 30 and 60 only with the arriving mark, and 30 and 230 lie on opposite sides and
        // stay apart.
        const bool near = (pt < 48 && t < 48) || (pt > 208 && t > 208);
        const bool wide = mark && ((pt < 80 && t < 80) || (pt > 176 && t > 176));
        if (!near && !wide) return Revise_t::none;
        s = c;
        return Revise_t::merge;
    }
    // The state is not changed here, so the earlier turn stays the manoeuvre and the ramp entry is
    // absorbed.
    if (c == MDB_MAN_ENTER_RAMP && s >= 2 && s <= 6) return Revise_t::merge;
    if (c == MDB_MAN_ENTER_ROUNDABOUT && (s == MDB_MAN_KEEP_LEFT || s == MDB_MAN_KEEP_RIGHT)) {
        // Keep left merges into the roundabout where left_hand is set, keep right where it is not;
        // the opposite pairs stay two manoeuvres.
        if (here.left_hand != (s == MDB_MAN_KEEP_LEFT)) return Revise_t::none;
        s = c;
        return Revise_t::merge;
    }
    if (s <= 8 || s == MDB_MAN_KEEP_LEFT || s == MDB_MAN_KEEP_RIGHT) {
        s = c;
        return Revise_t::merge;
    }
    return Revise_t::none;
}

} // namespace

// Decides whether the manoeuvre at this node and the one before it are told as one, and rewrites
// the previous record, *state, *code and *marks to suit. Returns whether the previous record was
// revised; *marks may change even when it was not.
bool MDB_revise_previous(MDB_route_node_rec_type* prev, std::uint32_t length, const MDB_rec_node_facts_type& here,
                         const MDB_rec_node_facts_type& before, int* state, int* code, std::uint8_t* marks)
{
    int s = *state;
    const bool mark = here.arriving_mark;
    // A previous record of 60 with `length` 200 is open to revision, one of 120 is not. The
    // arriving mark lifts the limits of length and signs, but not the one for arriving on a named
    // road that is no ramp.
    const bool untouched = (!mark && here.signs) || s == MDB_MAN_NONE || s == MDB_MAN_ENTER_ROUNDABOUT ||
                           s == MDB_MAN_ROAD_FLAG_CHANGE || (here.arriving_named && here.arriving_kind != MDB_ROAD_KIND_RAMP) ||
                           (!mark && (prev->length > 100 || prev->length >= length));
    const Revise_t kind = untouched ? Revise_t::none : finishReviseKind(*prev, here, before, &s, code);
    if (kind == Revise_t::merge) {
        *code = MDB_MAN_NONE;
        // The slightest turn codes on either side are raised by one step in a merged manoeuvre.
        if (s == 1) s = 2;
        if (s == 7) s = 6;
        if (s == MDB_MAN_ENTER_RAMP) {
            // The marks found for the ramp entry move with it to the previous record. The old code
            // is read first because the low bits are overwritten further down, and it decides
            // whether 0x40 is added.
            const int own = prev->maneuver & 0x1F;
            prev->maneuver = static_cast<std::uint8_t>((prev->maneuver & 0x1F) | (*marks & 0xE0));
            *marks = 0;
            if (own == 5 || own == 6 || own == 7 || own == MDB_MAN_KEEP_LEFT) prev->maneuver |= 0x40;
        }
    }
    if (kind != Revise_t::none) {
        // Bit 0x40 was set for the ramp change that is now replaced, so it goes before the new
        // code is put in.
        if (*state == MDB_MAN_RAMP_TO_RAMP) prev->maneuver &= static_cast<std::uint8_t>(~0x40);
        // The marks in the upper three bits survive: 0x45 with a new state of 2 becomes 0x42.
        prev->maneuver = static_cast<std::uint8_t>((prev->maneuver & 0xE0) | (s & 0x1F));
        if (mark || !here.arriving_named) prev->maneuver |= 0x20;
        *state = s;
    }
    // Runs for untouched records too, and after a merge it sees the cleared code, so a name that
    // begins at this node is still marked.
    if ((*code == MDB_MAN_NONE || *code == MDB_MAN_RAMP_TO_RAMP) && here.leaving_named && !here.arriving_named) *marks |= 0x20;
    return kind != Revise_t::none;
}
