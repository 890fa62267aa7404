// MDB_Maneuver.cpp - intersection description and manoeuvre classification.

#include "mapengine/queries/MDB_Maneuver.h"

#include "mapengine/network/MDB_NodeRead.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_RoadPos.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Reduces the links that meet at a node to a description relative to the arriving and leaving
// roads, and picks a manoeuvre code from such a description. The describing functions read the
// node, check whether a restriction prescribes the path, separate equal headings and then count
// links by side, kind and class around the leaving link. MDB_classify_maneuver reads no map data:
// it applies its rules in a fixed order to the turn angle, the road kinds and the finished
// description. Headings and turns are bytes, 256 to the full circle, so their differences wrap by
// themselves.
constexpr std::uint32_t kManOneWayAgainst = 0x2;  // link flag bit 1: not enterable from the node

bool ManEnterable(const MDB_link_type& l) { return (l.flags & kManOneWayAgainst) == 0; }
int ManDirection(const MDB_link_type& l) { return (l.flags & MDB_LINK_DIRECTION) ? 1 : 0; }
// The cast back to a byte does the wrapping: 10 - 250 gives 16, a heading 16 units clockwise of
// the other.
std::uint8_t ManDiff(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a - b); }
// |a - b| folded to 0..128.
std::uint8_t ManDeviation(std::uint8_t a, std::uint8_t b)
{
    // Headings 250 and 10 differ by 240 one way round, which folds to 16.
    const std::uint8_t v = ManDiff(a, b);
    return v <= 128 ? v : static_cast<std::uint8_t>(256 - v);
}
void ManRaise(std::uint8_t& field, int value) { field = static_cast<std::uint8_t>(std::max<int>(field, value)); }
// The counters stop at 255, since wrapping to 0 would make a link group look absent.
void ManCount(std::uint8_t& field) { if (field < 255) ++field; }

// The turn angle band tests the rules use again and again.
bool ManWithin(std::uint8_t t, int band) { return t <= band || t >= 256 - band; }  // closed: t <= b or t >= 256-b
// The two tests differ only at the edges: for a band of 32, values 32 and 224 are within but not
// inside, while 31 and 225 are both.
bool ManInside(std::uint8_t t, int band) { return t < band || t > 256 - band; }   // open: t < b or t > 256-b

// The leaving fan's bounds for the kinds on both sides.
void ManFanBounds(const MDB_desc_road_type& arriving, const MDB_desc_road_type& leaving, bool forced, int* a, int* b)
{
    // Bounds are offsets from the leaving heading; a link is in the fan below a or above b. With
    // 128 and 128 each link but one exactly opposite counts. This case is tested first, so it also
    // holds for a prescribed path.
    if (arriving.kind == MDB_ROAD_KIND_ROUNDABOUT && leaving.kind != MDB_ROAD_KIND_ROUNDABOUT) {
        *a = 128, *b = 128;
    } else if (forced) {
        *a = 64, *b = 192;
    } else if (leaving.kind == MDB_ROAD_KIND_RAMP) {
        *a = 48, *b = 208;
    } else {
        *a = 32, *b = 224;
    }
}

// Counts one link by its side of the leaving heading (y = its heading - leaving heading).
void ManCountSide(MDB_node_desc_type* d, std::uint8_t y, int kind)
{
    // Offsets 1 to 127 lie to the right and 128 to 255 to the left, so a link exactly opposite
    // counts as left. A link at the same heading belongs to neither side.
    const bool ramp = kind == MDB_ROAD_KIND_RAMP, round = kind == MDB_ROAD_KIND_ROUNDABOUT;
    if (y == 0) {
        ManCount(d->same);
        if (ramp) ManCount(d->same_ramps);
    } else if (y < 128) {
        ManCount(d->right);
        if (ramp) ManCount(d->right_ramps);
        if (round) ManCount(d->right_rounds);
    } else {
        ManCount(d->left);
        if (ramp) ManCount(d->left_ramps);
        if (round) ManCount(d->left_rounds);
    }
}

// Working state of one description. An arrival or leaving index of -1 means that no link was found
// for that road, and d is the heading in which the traveller moves through the node.
struct ManScan_t {
    const MDB_link_type* links = nullptr;
    int count = 0;
    int arrival = -1, leaving = -1;
    std::uint8_t d = 0;  // arrival direction
    int a = 32, b = 224;
    MDB_link_kind_fn kind_of = nullptr;
    void* data = nullptr;
    // Links that cannot be entered from the node offer no choice to the driver and are left out,
    // as are the arrival and leaving links themselves.
    bool IsOther(int i) const { return i != arrival && i != leaving && ManEnterable(links[i]); }
};

// The road kind of a link: kind 0 and *has_road false for a link without road.
int ManKind(const ManScan_t& s, int i, int* kind, bool* has_road)
{
    *kind = 0;
    *has_road = false;
    // A missing callback is treated like status 3, a link without a road, which is not an error.
    // Any other nonzero status ends the description.
    const int st = s.kind_of ? s.kind_of(s.data, &s.links[i], kind) : 3;
    if (st == 3) {
        *kind = 0;
        return 0;
    }
    *has_road = st == 0;
    return st;
}

// The straightest enterable link other than the arrival link (the leaving link on a tie).
void ManStraightest(const ManScan_t& s, MDB_node_desc_type* out)
{
    // The start value 256 is above the greatest possible deviation of 128, so the first usable
    // link is always taken.
    int best = -1, best_dev = 256;
    for (int i = 0; i < s.count; ++i) {
        if (i == s.arrival || !ManEnterable(s.links[i])) continue;
        ManCount(out->enterable);
        const int dev = ManDeviation(s.links[i].heading, s.d);
        if (dev <= 80) ManCount(out->ahead);
        if (dev < best_dev) {
            best = i, best_dev = dev;
            // Ties count only the further links that share the best deviation, so a better link
            // starts the count again. With d = 0, headings 10 and 246 both deviate by 10 and give
            // one tie.
            out->ties = 0;
        } else if (dev == best_dev) {
            ManCount(out->ties);
            // On a tie the leaving link is preferred, so following it is not described as turning
            // away from the straightest way.
            if (i == s.leaving) best = i;
        }
    }
    if (best < 0) return;
    out->straightest = s.links[best];
    out->has_straightest = 1;
}

// The other links around the leaving link: classes, levels, the fan and its sides.
int ManFan(const ManScan_t& s, const MDB_desc_road_type& leaving, MDB_node_desc_type* out, bool* near_only)
{
    const std::uint8_t lh = s.links[s.leaving].heading;
    // Headings are compared rather than link indexes, so a leaving link with the same heading as
    // the straightest one also counts as straightest. Left and right mean up to 31 units beside
    // it.
    const std::uint8_t x = ManDiff(lh, out->straightest.heading);
    out->leaving_is_straightest = x == 0;
    out->leaving_right = x >= 1 && x <= 31;
    out->leaving_left = x >= 225;
    out->no_others = 1;
    // Starts from the leaving road and is cleared by any link in the fan that is not a ramp. Links
    // outside the fan are checked later, in ManRampFan.
    out->all_ramps = leaving.kind == MDB_ROAD_KIND_RAMP;
    bool widened = false;
    for (int i = 0; i < s.count; ++i) {
        if (!s.IsOther(i)) continue;
        const MDB_link_type& l = s.links[i];
        out->no_others = 0;
        // Class and level maxima cover all other enterable links, in the fan or not; only
        // max_level_near is limited to the surroundings of the fan.
        ManRaise(out->max_class, MDB_link_class(l));
        ManRaise(out->max_level, MDB_link_road_level(l));
        const std::uint8_t y = ManDiff(l.heading, lh), z = ManDiff(l.heading, s.d);
        const bool ahead = z <= 16 || z >= 240;
        // This zone reaches 16 units further than the fan on each side: with bounds 32 and 224 it
        // takes offsets below 48 or above 208. Links found only here leave the fan empty but set
        // near_only.
        if (y < s.a + 16 || y > s.b - 16 || ahead) {
            widened = true;
            ManRaise(out->max_level_near, MDB_link_road_level(l));
        }
        if (!(y < s.a || y > s.b || ahead)) continue;
        int kind = 0;
        bool has_road = false;
        // The road kind is asked for only after the angle test, so links outside the fan cost no
        // lookup.
        if (const int st = ManKind(s, i, &kind, &has_road)) return st;
        if (kind != MDB_ROAD_KIND_RAMP) out->all_ramps = 0;
        ManCount(out->fan);
        if (kind == MDB_ROAD_KIND_RAMP) ManCount(out->fan_ramps);
        out->min_dev = std::min(out->min_dev, ManDeviation(l.heading, s.d));
        ManCountSide(out, y, kind);
    }
    *near_only = widened && out->fan == 0;
    return 0;
}

// With every other link on a ramp and some near the fan but none in it, the fan widens.
int ManRampFan(const ManScan_t& s, MDB_node_desc_type* out, bool near_only)
{
    // This pass includes links that cannot be entered; one link without a road, or on another kind
    // of road, is enough to keep the fan as it was.
    for (int i = 0; i < s.count && out->all_ramps; ++i) {
        if (i == s.arrival || i == s.leaving) continue;
        int kind = 0;
        bool has_road = false;
        if (const int st = ManKind(s, i, &kind, &has_road)) return st;
        if (!has_road || kind != MDB_ROAD_KIND_RAMP) out->all_ramps = 0;
    }
    if (!out->all_ramps || !near_only) return 0;
    const std::uint8_t lh = s.links[s.leaving].heading;
    for (int i = 0; i < s.count; ++i) {
        if (!s.IsOther(i)) continue;
        const std::uint8_t y = ManDiff(s.links[i].heading, lh), z = ManDiff(s.links[i].heading, s.d);
        // The wider bounds take offsets up to 48 from the leaving heading or up to 32 from the
        // arrival direction. The fan was empty before, so nothing is counted twice, and each link
        // counts as a ramp because the first pass has shown it.
        if (!(y <= 48 || y >= 208 || z <= 32 || z >= 224)) continue;
        ManCount(out->fan);
        ManCount(out->fan_ramps);
        ManCountSide(out, y, MDB_ROAD_KIND_RAMP);
    }
    return 0;
}

// With same_direction false it finds the link that leads back along the road, which is how the
// arrival link is identified. The first match wins, and -1 means none.
int ManFind(const MDB_link_type* links, int count, std::uint32_t road, int direction, bool same_direction)
{
    for (int i = 0; i < count; ++i)
        if (links[i].road == road && (ManDirection(links[i]) == direction) == same_direction) return i;
    return -1;
}

// A road that runs through the node has a link on either side of it; a single link means that the
// road ends or starts here.
bool ManOnlyOne(const MDB_link_type* links, int count, std::uint32_t road)
{
    return std::count_if(links, links + count, [road](const MDB_link_type& l) { return l.road == road; }) == 1;
}

// Rules 5: a sharp turn (48 < t < 208).
int ManSharp(std::uint8_t t, int tc, const MDB_node_desc_type& d, bool bridge, bool left_hand, bool both_one_way,
             bool same)
{
    // The band lies on the side where a driver turns back: 97 to 128 for left-hand traffic, 128 to
    // 159 otherwise. It counts as turning back only between two one-way roads of the same name.
    const bool back_band = left_hand ? (t > 96 && t <= 128) : (t >= 128 && t < 160);
    if (back_band && same && both_one_way) return MDB_MAN_BACK;
    if (bridge) {
        if (!same) return tc;
        if (d.no_others && (t <= 96 || t >= 160)) return 0;
    }
    if (!same || !d.no_others) return tc;
    // With no other way to take and an unchanged name, a bend is not announced until it is close
    // to a reversal: 90 gives 0, while 100 gives its turn code 3.
    return (t < 96 || t > 160) ? 0 : tc;
}

// Rules 6: from a ramp onto a ramp.
int ManRampToRamp(std::uint8_t t, int tc, const MDB_node_desc_type& d)
{
    // Fan ramps only to the left or straight over the leaving link ask to keep right, ramps on
    // both sides give the general ramp code, and ramps only to the right ask to keep left.
    if (d.fan_ramps) return d.right_ramps == 0 ? MDB_MAN_KEEP_RIGHT : d.left_ramps ? MDB_MAN_RAMP_TO_RAMP : MDB_MAN_KEEP_LEFT;
    if (d.leaving_is_straightest) {
        // With a single link ahead, or nothing but ramps around, there is no choice to announce.
        if (d.ahead <= 1 || d.all_ramps) return 0;
        if (d.fan == 0) return MDB_MAN_RAMP_TO_RAMP;
        if (d.fan == d.right && d.min_dev < 32) return MDB_MAN_KEEP_LEFT;
        if (d.fan == d.left && d.min_dev < 32) return MDB_MAN_KEEP_RIGHT;
        return MDB_MAN_RAMP_TO_RAMP;
    }
    // Angles 1 to 15 have turn code 0, but the leaving ramp is not the straightest way here, so
    // even a small turn is reported as 1, and likewise as 7 from 240 on.
    if (t > 0 && t <= 16) return 1;
    return t < 240 ? tc : 7;
}

// Keep right when every fan link lies left, keep left when every one lies right; 0 otherwise.
int ManKeepSide(const MDB_node_desc_type& d)
{
    // Callers make sure that the fan is not empty, since with all counts 0 this first test would
    // succeed.
    if (d.left == d.fan) return MDB_MAN_KEEP_RIGHT;
    if (d.right == d.fan) return MDB_MAN_KEEP_LEFT;
    // A link straight over the leaving one belongs to neither side and leads here. The value is -1
    // because 0 is itself a manoeuvre code, and callers accept anything from 0 up.
    return -1;
}

// Rules 7: leaving a ramp onto another kind of road.
int ManOffRamp(std::uint8_t t, const MDB_node_desc_type& d, int leaving_class, int leaving_level)
{
    // The order of these tests matters, as each later one assumes that the earlier ones have not
    // decided. Sharp turns never arrive here, so t is at most 48 or at least 208.
    if (d.ahead == 1 && d.link_count > 2 && ManWithin(t, 32)) return MDB_MAN_LEAVE_RAMP;
    if (d.fan && d.fan_ramps == 0) {
        if (const int k = ManKeepSide(d); k >= 0) return k;
    }
    if (!d.leaving_is_straightest && d.fan && ManWithin(t, 32) && d.fan_ramps == d.fan) {
        if (const int k = ManKeepSide(d); k >= 0) return k;
    }
    if (leaving_class >= 5 && leaving_level >= 3) return MDB_MAN_LEAVE_RAMP;
    // Within the angles that reach this function, this means 32 to 48 for a right turn and 208 to
    // 224 for a left turn.
    if (t >= 32 && t < 128) return 2;
    if (t >= 128 && t <= 224) return 6;
    if (d.fan) return MDB_MAN_LEAVE_RAMP;
    // With two links the ramp merely goes over into another road, and there is nothing to decide.
    if (d.link_count <= 2) return 0;
    if (d.ahead <= 1) return MDB_MAN_LEAVE_RAMP;
    return ManWithin(t, 16) ? 0 : MDB_MAN_LEAVE_RAMP;
}

// Rules 8: entering a ramp.
int ManOntoRamp(std::uint8_t t, int tc, const MDB_node_desc_type& d, int arriving_class, int arriving_level)
{
    // The comparison also holds for an empty fan, which is why the tests inside check again
    // whether there are fan ramps at all.
    if (ManInside(t, 32) && d.fan == d.fan_ramps) {
        if (d.ahead == 1) return 0;
        if (d.fan == 0 && ManWithin(t, 16)) return MDB_MAN_RAMP_TO_RAMP;
        if (d.right_ramps == 0 && d.fan_ramps) return MDB_MAN_KEEP_RIGHT;
        if (d.left_ramps || d.fan_ramps == 0) return MDB_MAN_ENTER_RAMP;
        // What remains are fan ramps to the right and none to the left.
        return MDB_MAN_KEEP_LEFT;
    }
    if (ManInside(t, 48) && d.ahead == 1) return 0;
    if (ManWithin(t, 32)) return MDB_MAN_ENTER_RAMP;
    if (arriving_class >= 5 && arriving_level >= 3) return MDB_MAN_ENTER_RAMP;
    // For example, t = 40 with two links ahead and an arriving class of 3 passes all the tests
    // above and gets the plain turn code 2.
    return tc;
}

// Bundles the inputs of rules 9. The description is held by reference and must outlive it. Two
// roads without names also count as the same, so named is kept beside it to tell that case apart.
struct ManOrdinary_t {
    std::uint8_t t;
    int tc;
    const MDB_node_desc_type& d;
    int leaving_class, leaving_level;
    bool arriving_mark, leaving_mark, bridge, same, named;
    int previous_code;
    std::uint32_t previous_length;
};

// Rule 9.1: a restriction prescribes the path; keep to the side the other roads leave free.
int ManForced(const MDB_node_desc_type& d)
{
    // Ramps are weighed before the totals, and a link straight over the leaving one blocks either
    // answer. With -1 the remaining rules decide.
    if (d.right_ramps && !d.left_ramps && !d.same_ramps) return MDB_MAN_KEEP_LEFT;
    if (d.left_ramps && !d.right_ramps && !d.same_ramps) return MDB_MAN_KEEP_RIGHT;
    if (d.right && !d.left && !d.same) return MDB_MAN_KEEP_LEFT;
    if (d.left && !d.right && !d.same) return MDB_MAN_KEEP_RIGHT;
    return -1;
}

// Rules 9.3 and 9.4: following the road through the junction.
bool ManFollows(const ManOrdinary_t& o)
{
    const MDB_node_desc_type& d = o.d;
    const bool marks_turn = o.arriving_mark && o.leaving_mark && o.t > 16 && o.t < 240;
    // The leaving road must clearly outrank the others: where another link has level 2 it needs at
    // least 4, while a highest level of 0 sets no such demand.
    if (d.leaving_is_straightest && !d.forced && (d.ties == 0 || o.leaving_level > d.max_level) && o.same && o.named &&
        ManWithin(o.t, 32) && !marks_turn && (d.max_level == 0 || o.leaving_level >= d.max_level + 2))
        return true;
    // The second way does without the straightest link: no other link near the fan may have a
    // level above 0.
    return d.max_level_near == 0 && !d.forced && d.enterable > 1 && o.same && o.named && o.leaving_level >= 2 &&
           ManWithin(o.t, 32);
}

// Rules 9.5 and 9.6: keep right or left at a fork; -1 when neither.
int ManFork(const ManOrdinary_t& o, bool near)
{
    const MDB_node_desc_type& d = o.d;
    const int cd = std::abs(static_cast<int>(d.max_class) - o.leaving_class);
    // A fork is announced only between roads of similar rank. Classes 3 and 5 are alike because
    // both reach 3, while 2 and 4 are alike only by the middle test on name and angle.
    const bool alike = cd <= 1 || (!o.same && o.tc == 0 && d.min_dev <= 16) ||
                       (o.leaving_class >= 3 && d.max_class >= 3 && cd <= 2);
    if (!near || !alike || !ManInside(o.t, 32)) return -1;
    // At least one link on the left must be other than a ramp and none may lie to the right. In a
    // bridge map the slight turn codes 1 and 7 stand in for the keep codes.
    if (d.left > d.left_ramps && d.right == 0) return o.bridge ? 1 : MDB_MAN_KEEP_RIGHT;
    if (d.right > d.right_ramps && d.left == 0) return o.bridge ? 7 : MDB_MAN_KEEP_LEFT;
    return -1;
}

// Rule 9.7: the leaving link is the straightest.
int ManStraightOn(const ManOrdinary_t& o)
{
    const MDB_node_desc_type& d = o.d;
    const std::uint8_t t = o.t;
    if (o.arriving_mark && o.leaving_mark && t > 16 && t < 240) return o.tc;
    // An unchanged name allows a bend of up to 47 units, and a tie is harmless only if the leaving
    // road is at least equal in both level and class. Without the same name the next test allows
    // 31.
    if (o.same && (d.ties == 0 || (o.leaving_level >= d.max_level && o.leaving_class >= d.max_class)) && ManInside(t, 48))
        return 0;
    if ((d.ties == 0 || d.fan == d.fan_ramps) && ManInside(t, 32)) return 0;
    if (d.no_others) {
        if (ManInside(t, 48) || o.same) return 0;
        // Just after a change of map, within a length of 15, a node without other links is passed
        // over even though the name differs.
        if (o.previous_code == MDB_MAN_AFTER_MAP_CHANGE && o.previous_length <= 15) return 0;
    }
    if (d.fan || d.right || d.left || d.same || d.ties || !o.leaving_mark) return o.tc;
    return ManWithin(t, 32) ? 0 : o.tc;
}

// Rules 9: between ordinary roads.
int ManOrdinary(const ManOrdinary_t& o)
{
    const MDB_node_desc_type& d = o.d;
    const bool near = d.leaving_is_straightest || d.leaving_left || d.leaving_right;
    // A prescribed path comes first, because the usual rules would pass over a junction whose only
    // peculiarity is the restriction.
    if (d.forced) {
        if (const int k = ManForced(d); k >= 0) return k;
    }
    // Holds when the fan is empty or made up of ramps only: going nearly straight on past ramps
    // needs no instruction.
    if (d.fan == d.fan_ramps && near && ManInside(o.t, 32)) return 0;
    if (ManFollows(o)) return 0;
    if (const int k = ManFork(o, near); k >= 0) return k;
    if (d.leaving_is_straightest) return ManStraightOn(o);
    if (d.has_straightest) {
        // For a new name on a link that is not the straightest, a turn code of 0 is raised to 1 or
        // 7 so that the change is still announced. An angle of exactly 0 stays 0.
        if (o.tc != 0 || o.same) return o.tc;
        if (o.t > 0 && o.t <= 16) return 1;
        return o.t >= 240 ? 7 : o.tc;
    }
    // Without a straightest link the description is of no use, and only the names and the angle
    // decide.
    if (!o.same) return o.tc;
    return ManWithin(o.t, 32) ? 0 : o.tc;
}

struct ManBearing_t {
    const MDB_rte_map_type* slot;
    MDB_position_type from;
};

// Gives the bearing from the node to the link's target node, computed from both positions. It is
// finer evidence than the stored heading when two links share one.
int ManBearingTo(void* data, const MDB_link_type* link, std::uint8_t* bearing)
{
    const auto* b = static_cast<const ManBearing_t*>(data);
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = static_cast<std::int32_t>(link->target);
    if (int st = MDB_node_read_core(b->slot, &n, &q)) return st;
    *bearing = MDB_bearing(&b->from, &n.pos);
    return 0;
}

// A prescribed path of more than three nodes that the route keeps to through the node, from the
// arriving onto the leaving road.
bool ManForcedLongPath(const MDB_rte_map_type* slot, const MDB_node_query_type& q, const MDB_restr_type& r, std::int32_t node,
                       const MDB_desc_road_type& arriving, const MDB_desc_road_type& leaving, const MDB_desc_route_type& route)
{
    // A path of n nodes has n - 1 roads; roads[i] joins nodes[i] and nodes[i + 1], so at an inner
    // node the road before it is roads[at - 1].
    std::uint32_t roads[MDB_RESTR_MAX_NODES - 1];
    if (MDB_restr_roads(slot, &q, &r, roads) != MDB_OK) return false;
    for (int at = 1; at + 1 < r.node_count; ++at)
        if (r.nodes[at] == static_cast<std::uint32_t>(node) && roads[at - 1] == arriving.road && roads[at] == leaving.road &&
            MDB_route_drives_path(route, r, roads, at))
            return true;
    return false;
}

// A restriction of the node that prescribes the path from the arriving onto the leaving road
// (one of more than three nodes only with the route to tell whether it keeps to it).
bool ManForcedPath(const MDB_rte_map_type* slot, const MDB_rte_cfg_type* cfg, const MDB_node_query_type& q,
                   std::uint32_t restr_pos, const MDB_desc_scratch_type& s, std::int32_t node,
                   const MDB_desc_road_type& arriving, const MDB_desc_road_type& leaving, const MDB_desc_route_type* route)
{
    const auto roadOf = [&](std::uint8_t index) {
        for (int i = 0; i < s.count; ++i)
            if (s.links[i].road_index == index) return s.links[i].road;
        return 0xFFFFFFFFu;
    };
    const bool zeroForces = cfg && cfg->kind7_zero_forces;
    MDB_restr_iter_type it;
    MDB_restr_type r;
    for (int st = MDB_restr_first(slot, restr_pos, &q, &it, &r); st == MDB_OK; st = MDB_restr_next(slot, &it, &r)) {
        // Only kind 7 is considered, with subkind 0 only if the configuration says so. Fewer than
        // three nodes cannot lead through a node.
        if (r.kind != 7 || (r.subkind == 0 && !zeroForces) || r.node_count < 3) continue;
        if (r.node_count > 3) {
            if (route && route->fn && ManForcedLongPath(slot, q, r, node, arriving, leaving, *route)) return true;
            continue;
        }
        // In a path of three nodes the middle one must be this node, as the two road indexes are
        // looked up among this node's links.
        if (r.nodes[1] != static_cast<std::uint32_t>(node)) continue;
        if (roadOf(r.road_index[0]) == arriving.road && roadOf(r.road_index[1]) == leaving.road) return true;
    }
    return false;
}

} // namespace

bool MDB_route_drives_path(const MDB_desc_route_type& route, const MDB_restr_type& r, const std::uint32_t* roads, int at, bool ahead)
{
    // The node must be an inner one of the path, and the path must fit the fixed arrays.
    if (!route.fn || at < 1 || at + 1 >= r.node_count || r.node_count > MDB_RESTR_MAX_NODES) return false;
    std::uint32_t nodes[MDB_RESTR_MAX_NODES], ways[MDB_RESTR_MAX_NODES];
    // Before the node: the path's nodes back to its first; after it: on to its last.
    const int before = at, after = r.node_count - 1 - at;
    // With 5 nodes and at = 2, the two nodes driven before must be 1 and then 0, over roads 1 and
    // 0; those after must be 3 and 4, over roads 2 and 3. A route that delivers fewer nodes does
    // not follow the path.
    if (route.fn(route.data, 0, before, nodes, ways) != before) return false;
    for (int t = 0; t < before; ++t)
        if (nodes[t] != r.nodes[at - 1 - t] || ways[t] != roads[at - 1 - t]) return false;
    if (!ahead) return true;
    if (route.fn(route.data, 1, after, nodes, ways) != after) return false;
    for (int t = 0; t < after; ++t)
        if (nodes[t] != r.nodes[at + 1 + t] || ways[t] != roads[at + t]) return false;
    return true;
}

int MDB_separate_headings(const MDB_rte_map_type* slot, MDB_desc_scratch_type* scratch, const MDB_position_type* node_pos)
{
    if (!slot || !scratch || !node_pos) return MDB_BAD_DATA;
    ManBearing_t b{slot, *node_pos};
    return MDB_separate_headings(scratch->links, scratch->count, &ManBearingTo, &b);
}

int MDB_describe_node(const MDB_rte_map_type* slot, const MDB_rte_cfg_type* cfg, MDB_desc_scratch_type* scratch,
                      std::int32_t node, MDB_position_type* node_pos, std::uint8_t turn, const MDB_desc_road_type& arriving,
                      const MDB_desc_road_type& leaving, MDB_node_desc_type* out, bool* arriving_ends_here,
                      bool* leaving_starts_here)
{
    if (!slot || !slot->map) return MDB_BAD_DATA;
    return MDB_describe_node_with(slot, cfg, scratch, node, node_pos, turn, arriving, leaving, out, arriving_ends_here,
                                  leaving_starts_here, &MDB_link_road_kind, slot->map);
}

int MDB_describe_node_read(const MDB_rte_map_type* slot, std::int32_t node, MDB_desc_node_type* read,
                           MDB_desc_scratch_type* scratch)
{
    // Fills read and scratch for MDB_describe_node_from, which relies on both belonging to the
    // same node.
    if (!slot || !slot->map || !scratch || !read) return MDB_BAD_DATA;
    *read = MDB_desc_node_type{};
    read->id = node;
    read->query.id = node;
    if (int st = MDB_node_read_core(slot, &read->node, &read->query)) return st;
    // Set before the links are read, so a caller can still use the node's position when reading
    // the links fails.
    read->header_read = true;
    scratch->count = 0;
    int st = MDB_link_list_read(slot, nullptr, &read->query, &read->node, 0, scratch->links, MDB_DESC_MAX_LINKS,
                                &scratch->count, &read->restr_pos, -1, -1, true);
    if (st == MDB_NO_ROOM) st = MDB_OK;  // the first links are enough to describe the node
    return st;
}

int MDB_describe_node_from(const MDB_rte_map_type* slot, const MDB_rte_cfg_type* cfg, MDB_desc_scratch_type* scratch,
                           const MDB_desc_node_type& read, std::uint8_t turn, const MDB_desc_road_type& arriving,
                           const MDB_desc_road_type& leaving, MDB_node_desc_type* out, bool* arriving_ends_here,
                           bool* leaving_starts_here, MDB_link_kind_fn kind_of, void* data, const MDB_desc_route_type* route)
{
    if (!slot || !slot->map || !scratch || !out || !kind_of) return MDB_BAD_DATA;
    *out = MDB_node_desc_type{};
    // The restrictions are walked only for a node flagged as restricted and an arriving road with
    // a kind other than 0.
    const bool forced = (read.query.flags & MDB_NODE_RESTRICTED) && arriving.kind != 0 &&
                        ManForcedPath(slot, cfg, read.query, read.restr_pos, *scratch, read.id, arriving, leaving, route);
    // Must come before the links are described, as two links with one heading would otherwise be
    // counted as lying on no side of each other.
    if (int st = MDB_separate_headings(slot, scratch, &read.node.pos)) return st;
    return MDB_describe_links(scratch->links, scratch->count, turn, arriving, leaving, forced, kind_of, data, out,
                              arriving_ends_here, leaving_starts_here);
}

int MDB_describe_node_with(const MDB_rte_map_type* slot, const MDB_rte_cfg_type* cfg, MDB_desc_scratch_type* scratch,
                           std::int32_t node, MDB_position_type* node_pos, std::uint8_t turn, const MDB_desc_road_type& arriving,
                           const MDB_desc_road_type& leaving, MDB_node_desc_type* out, bool* arriving_ends_here,
                           bool* leaving_starts_here, MDB_link_kind_fn kind_of, void* data)
{
    if (!slot || !slot->map || !scratch || !out || !kind_of) return MDB_BAD_DATA;
    *out = MDB_node_desc_type{};
    MDB_desc_node_type read;
    const int st = MDB_describe_node_read(slot, node, &read, scratch);
    // The position is handed out even if the links could not be read, provided that the node
    // itself was.
    if (node_pos && read.header_read) *node_pos = read.node.pos;
    if (st != MDB_OK) return st;
    return MDB_describe_node_from(slot, cfg, scratch, read, turn, arriving, leaving, out, arriving_ends_here,
                                  leaving_starts_here, kind_of, data);
}

int MDB_turn_code(int angle)
{
    // Angles below 16 and above 240 give 0, straight on. The edges are not mirror images: 16
    // already gives 1 and 240 still gives 7, while 128 alone gives 4.
    if (angle >= 16 && angle <= 31) return 1;
    if (angle >= 32 && angle <= 96) return 2;
    if (angle >= 97 && angle <= 127) return 3;
    if (angle == 128) return 4;
    if (angle >= 129 && angle <= 159) return 5;
    if (angle >= 160 && angle <= 224) return 6;
    if (angle >= 225 && angle <= 240) return 7;
    return 0;
}

int MDB_separate_headings(MDB_link_type* links, int count, MDB_link_bearing_fn bearing, void* data)
{
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (links[i].heading != links[j].heading) continue;
            std::uint8_t b1 = 0, b2 = 0;
            if (!bearing) return 0;
            if (const int st = bearing(data, &links[i], &b1)) return st;
            if (const int st = bearing(data, &links[j], &b2)) return st;
            // Only the first of the two links is moved, by one unit away from the second, and only
            // the first equal pair is treated. With headings 64 and 64 and bearings 70 and 60, the
            // first becomes 65.
            if (b1 != b2) links[i].heading = static_cast<std::uint8_t>(links[i].heading + (ManDiff(b2, b1) > 128 ? 1 : -1));
            return 0;
        }
    }
    return 0;
}

int MDB_describe_links(const MDB_link_type* links, int count, std::uint8_t turn, const MDB_desc_road_type& arriving,
                       const MDB_desc_road_type& leaving, bool forced, MDB_link_kind_fn kind_of, void* data,
                       MDB_node_desc_type* out, bool* arriving_ends_here, bool* leaving_starts_here)
{
    *out = MDB_node_desc_type{};
    if (arriving_ends_here) *arriving_ends_here = false;
    if (leaving_starts_here) *leaving_starts_here = false;
    count = std::clamp(count, 0, MDB_DESC_MAX_LINKS);
    out->link_count = static_cast<std::uint8_t>(count);
    out->forced = forced;
    ManScan_t s;
    s.links = links;
    s.count = count;
    s.kind_of = kind_of;
    s.data = data;
    ManFanBounds(arriving, leaving, forced, &s.a, &s.b);
    if (arriving_ends_here) *arriving_ends_here = ManOnlyOne(links, count, arriving.road);
    if (leaving_starts_here) *leaving_starts_here = ManOnlyOne(links, count, leaving.road);
    // The arrival link is the one that leads back along the arriving road, hence the opposite
    // direction; the leaving link must run in the direction of travel.
    s.arrival = ManFind(links, count, arriving.road, arriving.direction, false);
    s.leaving = ManFind(links, count, leaving.road, leaving.direction, true);
    if (s.arrival >= 0) {
        out->arrival = links[s.arrival];
        out->has_arrival = 1;
        // Link headings point away from the node, so the direction of travel is the opposite one:
        // an arrival link at 192 means travelling at 64.
        s.d = static_cast<std::uint8_t>(links[s.arrival].heading + 128);
    } else if (s.leaving >= 0) {
        // Without an arrival link the direction is worked back from the turn: a leaving heading of
        // 100 and a turn of 30 give 70.
        s.d = ManDiff(links[s.leaving].heading, turn);
    }
    // Not an error: the caller gets a description that holds only the link count, the forced flag
    // and, where found, the arrival link.
    if (s.leaving < 0) return 0;
    ManStraightest(s, out);
    if (!out->has_straightest) return 0;
    bool near_only = false;
    if (const int st = ManFan(s, leaving, out, &near_only)) return st;
    return out->all_ramps ? ManRampFan(s, out, near_only) : 0;
}

int MDB_classify_maneuver(std::uint8_t turn, int arriving_kind, int leaving_kind, int arriving_class, int leaving_class,
                          int arriving_level, int leaving_level, bool arriving_mark, bool leaving_mark,
                          const MDB_node_desc_type* desc, bool in_bridge_map, int previous_code,
                          std::uint32_t previous_length, bool left_hand, bool both_one_way, std::uint32_t arriving_name,
                          std::uint32_t leaving_name)
{
    static const MDB_node_desc_type kManEmpty{};
    const MDB_node_desc_type& d = desc ? *desc : kManEmpty;
    const std::uint8_t t = turn;
    const int tc = MDB_turn_code(t);
    const bool same = arriving_name == leaving_name;
    // Ferries come before roundabouts and both before any angle test, so their codes do not depend
    // on the turn.
    if (arriving_kind == MDB_ROAD_KIND_FERRY) return leaving_kind == MDB_ROAD_KIND_FERRY ? 0 : MDB_MAN_LEAVE_FERRY;
    if (leaving_kind == MDB_ROAD_KIND_FERRY) return MDB_MAN_ENTER_FERRY;
    if (arriving_kind == MDB_ROAD_KIND_ROUNDABOUT) {
        if (leaving_kind == MDB_ROAD_KIND_ROUNDABOUT) return 0;
        return d.right_rounds ? MDB_MAN_LEAVE_ROUNDABOUT_RIGHT : MDB_MAN_LEAVE_ROUNDABOUT;
    }
    if (leaving_kind == MDB_ROAD_KIND_ROUNDABOUT) return MDB_MAN_ENTER_ROUNDABOUT;
    // Sharp turns are handled for ramps and ordinary roads alike. The rules below therefore see
    // only turns of 0 to 48 and 208 to 255.
    if (t > 48 && t < 208) return ManSharp(t, tc, d, in_bridge_map, left_hand, both_one_way, same);
    if (arriving_kind == MDB_ROAD_KIND_RAMP && leaving_kind == MDB_ROAD_KIND_RAMP) return ManRampToRamp(t, tc, d);
    if (arriving_kind == MDB_ROAD_KIND_RAMP) return ManOffRamp(t, d, leaving_class, leaving_level);
    if (leaving_kind == MDB_ROAD_KIND_RAMP) return ManOntoRamp(t, tc, d, arriving_class, arriving_level);
    const ManOrdinary_t o{t,           tc,           d,           leaving_class, leaving_level, arriving_mark,
                          leaving_mark, in_bridge_map, same,      arriving_name != 0, previous_code, previous_length};
    return ManOrdinary(o);
}
