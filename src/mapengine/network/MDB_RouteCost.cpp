// MDB_RouteCost.cpp - the cost model of route calculations.

#include "mapengine/network/MDB_RouteCost.h"

#include <algorithm>

namespace {

// Base speed per class in miles per hour, with kKmh the same in kilometres per hour; each step of
// a link's speed code adds 5. Class 5 with code 2 is 55 + 10 = 65 mph or 90 + 10 = 100 km/h.
constexpr std::uint8_t kMph[8] = {0, 5, 20, 30, 40, 55, 65, 80};
constexpr std::uint8_t kKmh[8] = {0, 10, 30, 50, 70, 90, 100, 130};
// Both surcharge tables are in 256ths of a link's base cost: 51 adds about a fifth, while 256 in
// the vehicle 6 table doubles the cost of the link.
constexpr std::uint32_t kDistanceSurcharge[8] = {51, 51, 12, 0, 0, 0, 0, 0};
constexpr std::uint32_t kVehicle6Surcharge[8] = {256, 256, 256, 128, 64, 0, 0, 0};
constexpr std::uint64_t kCircumference = 40076594;  // metres in 2^32 semicircles

// A chain of nodes followed for the crossing cost ends after this many nodes at the latest, so
// that a road that loops without coming back to its start cannot hold the search.
constexpr int kChainNodes = 1024;
// Size of the link buffer for one node; links beyond it do not count towards the crossing cost.
constexpr int kNodeLinks = 64;

const MDB_rte_cfg_type& cfgOf(const MDB_route_ctx_type* ctx)
{
    return MDB_rte_cfg_or_default(ctx->cfg);
}

int clampClass(int c)
{
    return c < 0 ? 0 : (c > 7 ? 7 : c);
}

// Saturates one below MDB_COST_CLOSED, so a very large sum stays an expensive cost and never reads
// as closed.
std::uint32_t toCost(std::uint64_t v)
{
    return v >= MDB_COST_CLOSED ? MDB_COST_CLOSED - 1 : static_cast<std::uint32_t>(v);
}

// Turn band value for an angle (1/256 circle); across and U-turn marks.
struct Band {
    std::uint32_t value;
    bool across;
    bool u_turn;
};

// The bands for the two driving sides mirror each other: t = 64 gives 2 in right-hand traffic, but
// 4 and across in left-hand traffic, and t = 192 the reverse. The tests rely on their order.
// Nearly straight (within 45 degrees) and U-turn angles are gone by the time the side is looked
// at, so the band ending at 159 really starts at 145.
Band turnBand(int t, bool easy, bool left_hand)
{
    if (t <= 32 || t >= 224) {
        return {0, false, false};
    }
    if (t >= 112 && t <= 144) {
        return {20, false, true};
    }
    if (left_hand) {
        if (t <= 48) return {2, true, false};
        if (t <= 80) return {4, true, false};
        if (t <= 96) return {easy ? 4u : 6u, true, false};
        if (t <= 111) return {easy ? 6u : 10u, true, false};
        if (t <= 159) return {easy ? 4u : 8u, false, false};
        if (t <= 175) return {easy ? 2u : 4u, false, false};
        if (t <= 207) return {2, false, false};
        return {1, false, false};
    }
    if (t <= 48) return {1, false, false};
    if (t <= 80) return {2, false, false};
    if (t <= 96) return {easy ? 2u : 4u, false, false};
    if (t <= 111) return {easy ? 4u : 8u, false, false};
    if (t <= 159) return {easy ? 6u : 10u, true, false};
    if (t <= 175) return {easy ? 4u : 8u, true, false};
    if (t <= 207) return {4, true, false};
    return {2, true, false};
}

// True within 16 units (22.5 degrees) of a right angle to either side, 64 or 192.
bool crossingAngle(std::uint8_t a)
{
    return (a >= 48 && a <= 80) || (a >= 176 && a <= 208);
}

// The link excludes the configured vehicle: its access bit is set, and the mask is not the
// carpool-only one or carpool lanes are avoided.
bool excludesVehicle(const MDB_rte_cfg_type& cfg, const MDB_link_type& link)
{
    const std::uint32_t mask = MDB_link_access(link);
    // A vehicle type above 9 has no access bit and is never excluded; testing it first also keeps
    // the shift in range.
    if (cfg.vehicle_type > 9 || (mask & (1u << cfg.vehicle_type)) == 0) {
        return false;
    }
    // Bit 1 is masked out before the comparison, so the pattern matches whether or not that bit is
    // set.
    const bool carpool_only = (mask & ~2u) == 0x1F5;
    return cfg.avoid_carpool != 0 || !carpool_only;
}

}  // namespace

// True only when the exclusion closes the link. With a penalty of 0 or more the link stays usable,
// and MDB_link_cost adds a positive penalty to its cost.
bool MDB_link_closed_to_vehicle(const MDB_rte_cfg_type* cfg, const MDB_link_type& link)
{
    const MDB_rte_cfg_type& c = MDB_rte_cfg_or_default(cfg);
    return excludesVehicle(c, link) && c.restricted_access_penalty == MDB_CLOSED;
}

// Prepares the per-class factors that the other cost functions read, so it must run before them. A
// configuration that fails the check returns before the context is touched.
int MDB_route_cost_setup(MDB_route_ctx_type* ctx, const MDB_rte_cfg_type* cfg, std::uint32_t cosine)
{
    if (MDB_rte_cfg_check(cfg) != MDB_OK) {
        return MDB_BAD_DATA;
    }
    const MDB_rte_cfg_type& c = MDB_rte_cfg_or_default(cfg);
    // The context keeps a pointer, not a copy: the configuration must outlive every use of the
    // context and stay unchanged meanwhile, or the factors derived below no longer match it.
    ctx->cfg = &c;
    // Emptied at every setup, so that nothing stored under an earlier configuration carries over.
    ctx->avoided_located.clear();
    ctx->avoided_road_steps.clear();
    ctx->avoided_lines.clear();
    ctx->avoided_road_points.clear();
    const std::size_t links = std::min<std::size_t>(c.avoided_link_count, c.avoided_links.size());
    // The index counts as usable only when it covers exactly the counted links and has one more
    // start than keys. If a third link was added after indexing two, the sizes differ and the flag
    // is false.
    MDB_avoid_filter_make(&ctx->avoid_filter,
                          links != 0 && c.avoided_link_index.size() == links &&
                              c.avoided_road_begin.size() == c.avoided_road_keys.size() + 1,
                          c.avoided_road_keys, c.avoided_areas, c.avoided_area_count);
    ctx->cosine = cosine != 0 ? cosine : 1;
    ctx->class_flags = 0;
    for (int i = 0; i < MDB_ROAD_CLASSES; ++i) {
        const std::uint32_t speed = MDB_rte_class_speed(c, i);
        ctx->class_speed_ms[i] = static_cast<std::uint16_t>((speed + 5) / 10);
        // Seconds per metre in 1024ths, from a speed in tenths of a metre per second. A speed of
        // 250 gives 25 m/s and factor 40, so 1000 m take 1000 * 40 / 1024 + 1 = 40 s.
        ctx->class_time_factor[i] = static_cast<std::uint16_t>(10240 / speed);
        ctx->class_length_ratio[i] = 0;
        if (c.fastest == 0) {
            // Default speed over configured speed in 128ths, for distance mode only: twice the
            // default speed gives 64 and halves the cost of a length, half of it gives 256 and
            // doubles it. A class at its default keeps 0, which means no adjustment.
            const std::uint32_t ratio = MDB_default_class_speed[i] * 128u / speed;
            if (ratio != 128) {
                ctx->class_length_ratio[i] = static_cast<std::uint16_t>(ratio);
                ctx->class_flags |= MDB_CLASS_RATIOS;
            }
        }
    }
    // The same unit as class_time_factor, from whole metres per second: 32 m/s gives 320 / 10 =
    // 32. The check above has already refused an estimate_speed of 0.
    ctx->estimate_factor = (10240u / c.estimate_speed) / 10;
    return MDB_OK;
}

// Replaces the search speeds by the travel speeds, class by class, where one is set. It has to
// follow MDB_route_cost_setup, which writes the same fields. The length ratios keep the values
// derived from the search speeds.
void MDB_route_cost_travel(MDB_route_ctx_type* ctx)
{
    const MDB_rte_cfg_type& c = cfgOf(ctx);
    for (int i = 0; i < MDB_ROAD_CLASSES; ++i) {
        const std::uint32_t speed = c.travel_speed[i];
        if (speed != 0) {
            ctx->class_speed_ms[i] = static_cast<std::uint16_t>((speed + 5) / 10);
            ctx->class_time_factor[i] = static_cast<std::uint16_t>(10240 / speed);
        }
    }
}

// Metres between two positions without a square root: the larger of big and 7/8 big + 1/2 small.
// With both legs 1000 the result is 1375 where the exact value is 1414; it ranges from about 3%
// below to just under 1% above the planar distance. The context's cosine is scaled by 2^31 and
// shrinks the longitude leg.
std::uint32_t MDB_dist_estimate(const MDB_route_ctx_type* ctx, const MDB_position_type* a, const MDB_position_type* b)
{
    // Widened before subtracting, because the difference of two 32-bit coordinates may not fit 32
    // bits.
    const std::int64_t lat = static_cast<std::int64_t>(a->lat) - b->lat;
    const std::int64_t lon = static_cast<std::int64_t>(a->lon) - b->lon;
    const std::uint64_t dlat = static_cast<std::uint64_t>(lat < 0 ? -lat : lat);
    const std::uint64_t alon = static_cast<std::uint64_t>(lon < 0 ? -lon : lon);
    const std::uint64_t dlon = (alon * ctx->cosine) >> 31;
    const std::uint64_t big = std::max(dlat, dlon);
    const std::uint64_t small = std::min(dlat, dlon);
    const std::uint64_t n = std::max(((7 * big) / 4 + small) / 2, big);
    return static_cast<std::uint32_t>((n * kCircumference) >> 32);
}

// Seconds for a length. Speed code 7 takes the configured speed of the class; the other codes
// carry a speed of their own, which the configuration does not change. The added 1 keeps even a
// link of length 0 from costing nothing.
std::uint32_t MDB_link_time(const MDB_route_ctx_type* ctx, std::uint32_t length, int road_class, int speed_code,
                            bool miles)
{
    if (speed_code == 7) {
        if (road_class >= 0 && road_class <= 7) {
            return toCost((static_cast<std::uint64_t>(length) * ctx->class_time_factor[road_class]) / 1024 + 1);
        }
        return length / 1024 + 1;
    }
    const int c = clampClass(road_class);
    const std::uint32_t code = static_cast<std::uint32_t>(speed_code < 0 ? 0 : speed_code);
    std::uint32_t v;
    if (c == 7 && code == 6) {
        // The top code of class 7 does not follow the formula: it gets the speed of code 0 (130
        // km/h or 80 mph) instead of 160 km/h or 110 mph.
        v = miles ? 357 : 361;
    } else if (miles) {
        v = (kMph[c] + 5 * code) * 4580 / 1024;
    } else {
        // 2850 / 1024 turns km/h into tenths of a metre per second, and 4580 / 1024 does so for
        // mph: 100 km/h gives 278, 65 mph gives 290.
        v = (kKmh[c] + 5 * code) * 2850 / 1024;
    }
    if (v == 0) {
        // Class 0 with code 0 has speed 0, which would divide by zero below.
        v = 1;
    }
    return toCost(((static_cast<std::uint64_t>(length) * (10240 / v)) >> 10) + 1);
}

// Smallest time factor a link can get, in 1024ths of a second per metre, found by trying every
// class with every speed code in both units. The speed formula repeats the one in MDB_link_time
// and must change together with it, or the result stops being a lower bound.
std::uint32_t MDB_link_time_floor(const MDB_route_ctx_type* ctx)
{
    std::uint32_t best = 0xFFFFFFFFu;
    for (int c = 0; c < MDB_ROAD_CLASSES && c < 8; ++c) {
        best = std::min<std::uint32_t>(best, ctx->class_time_factor[c]);
        for (std::uint32_t code = 0; code < 7; ++code)
            for (const bool miles : {false, true}) {
                std::uint32_t v;
                if (c == 7 && code == 6)
                    v = miles ? 357 : 361;
                else if (miles)
                    v = (kMph[c] + 5 * code) * 4580 / 1024;
                else
                    v = (kKmh[c] + 5 * code) * 2850 / 1024;
                // The fastest coded speed is class 7 with code 5 in miles: 105 mph gives 469, and
                // 10240 / 469 = 21. Only a configured class speed can bring the floor lower at
                // this point.
                best = std::min(best, 10240 / std::max<std::uint32_t>(v, 1));
            }
    }
    const std::uint8_t bridge = cfgOf(ctx).bridge_factor;
    // MDB_link_cost scales base costs on the bridge map by the same eighths, so a factor below 8
    // lowers the floor too: 21 with factor 6 becomes 15.
    if (bridge < 8) best = best * bridge / 8;
    return best;
}

std::uint32_t MDB_distance_cost_floor(const MDB_route_ctx_type* ctx)
{
    // 128 is the plain length. Ratios above it cannot raise the floor, since a class without a
    // ratio still costs its length.
    std::uint32_t best = 128;
    for (int c = 0; c < MDB_ROAD_CLASSES; ++c)
        if (ctx->class_length_ratio[c] != 0) best = std::min<std::uint32_t>(best, ctx->class_length_ratio[c]);
    return best;
}

// Returns only the surcharge, which the caller adds to the base. Each part is a multiple of the
// original base, so they add up and do not compound: class 5 with avoid_major_roads (2 times) and
// a toll factor of 3 (2 times) on a base of 100 give 400. Factors 0 and 1 add nothing.
std::uint32_t MDB_link_flag_cost(const MDB_route_ctx_type* ctx, const MDB_link_type* link, std::uint32_t base)
{
    const MDB_rte_cfg_type& c = cfgOf(ctx);
    const int cls = MDB_link_class(*link);
    std::uint64_t cost = 0;
    if (c.avoid_major_roads != 0 && cls >= 4) {
        cost += static_cast<std::uint64_t>(base) * static_cast<std::uint32_t>(cls - 3);
    }
    if (c.toll_factor > 1 && (link->flags & MDB_LINK_TOLL) != 0) {
        cost += static_cast<std::uint64_t>(base) * (c.toll_factor - 1u);
    }
    if (c.unpaved_factor > 1 && (link->flags & MDB_LINK_UNPAVED) != 0) {
        cost += static_cast<std::uint64_t>(base) * (c.unpaved_factor - 1u);
    }
    if ((link->flags & (1u << 24)) != 0 && c.vehicle_type == 0) {
        cost += base;
    }
    return toCost(cost);
}

std::uint32_t MDB_turn_cost(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, int class_in, int class_out,
                            int level_in, int level_out, std::uint8_t heading_in, std::uint8_t heading_out,
                            bool crossing_a, bool crossing_b, bool halve, bool zero, bool reverse, bool* u_turn)
{
    const MDB_rte_cfg_type& c = cfgOf(ctx);
    if (u_turn != nullptr) {
        *u_turn = false;
    }
    // The subtraction wraps at 256, as headings do: from 240 to 48 is a turn of 64.
    std::uint8_t t = static_cast<std::uint8_t>(heading_out - heading_in);
    if (reverse) {
        // In reverse the turn is measured from the outgoing to the incoming heading, which swaps
        // the sides.
        t = static_cast<std::uint8_t>(-t);
    }
    const int mean = clampClass((class_in + class_out) / 2);
    const bool easy = mean <= 2 && level_in == 0 && level_out == 0;
    const bool left_hand = slot != nullptr && (slot->flags & MDB_SLOT_LEFT_HAND) != 0;
    const Band band = turnBand(t, easy, left_hand);
    // Nearly straight on: no cost, and u_turn stays false.
    if (band.value == 0) {
        return 0;
    }
    if (u_turn != nullptr) {
        *u_turn = band.u_turn;
    }
    if (c.turn_factor == 0) {
        return band.value;
    }
    // Band value times factor times mean class: band 4, factor 2 and class 3 give 24 seconds. In
    // distance mode the class speed turns this into metres, 480 at 20 m/s.
    std::uint64_t cost = static_cast<std::uint64_t>(band.value) * c.turn_factor * static_cast<std::uint32_t>(mean);
    if (c.fastest == 0) {
        cost *= ctx->class_speed_ms[mean];
    }
    if (c.vehicle_type == 6) {
        cost *= 4;
    }
    if (band.across && (crossing_a || crossing_b)) {
        // Not below 1, so the discount cannot make a turn across traffic free, even where mean
        // class 0 made the product 0.
        cost = std::max<std::uint64_t>(3 * cost / 4, 1);
    }
    // Either mark alone halves the cost; both together remove it.
    if (halve) {
        cost = zero ? 0 : cost / 2;
    } else if (zero) {
        cost /= 2;
    }
    if (slot != nullptr && slot == ctx->bridge) {
        if (level_in >= 4 || level_out >= 4 || (level_in >= 3 && level_out >= 3)) {
            // Both bridge reductions round up, so a cost above 0 stays above 0: 10 becomes 3 here
            // and 8 in the other branch.
            cost = (cost + 3) / 4;
        } else {
            cost = (3 * cost + 3) / 4;
        }
    }
    if (!easy && level_in == 0) {
        cost = c.fastest != 0 ? 3 * cost / 4 : cost / 4;
    }
    return toCost(cost);
}

// Prices the roads met at a node by the highest class and level among the links that lie roughly
// at right angles to the way in or out. A null links pointer or an empty list costs 0.
std::uint32_t MDB_crossing_cost(const MDB_route_ctx_type* ctx, const MDB_link_type* links, int count,
                                std::uint8_t heading_in, std::uint8_t heading_out, int class_in, int level_in,
                                bool reverse, int* highest)
{
    const MDB_rte_cfg_type& c = cfgOf(ctx);
    const int threshold = c.crossing_class;
    if (reverse) {
        // A reverse search runs against the direction of travel: the headings change places and
        // each turns by half a circle.
        const std::uint8_t in = heading_in;
        heading_in = static_cast<std::uint8_t>(heading_out + 128);
        heading_out = static_cast<std::uint8_t>(in + 128);
    }
    // Starts just below the threshold, so without any crossing link *highest receives
    // crossing_class - 1.
    int high_class = threshold - 1;
    int high_level = 0;
    int crossing = 0;
    bool all_oneway = true;
    for (int i = 0; links != nullptr && i < count; ++i) {
        const MDB_link_type& l = links[i];
        const int cls = MDB_link_class(l);
        // Links on exactly the incoming or outgoing heading are taken as the route's own way, not
        // as a crossing.
        if (cls < threshold || l.heading == heading_in || l.heading == heading_out) {
            continue;
        }
        if (!crossingAngle(static_cast<std::uint8_t>(l.heading - heading_in)) &&
            !crossingAngle(static_cast<std::uint8_t>(l.heading - heading_out))) {
            continue;
        }
        ++crossing;
        high_class = std::max(high_class, cls);
        high_level = std::max(high_level, MDB_link_road_level(l));
        all_oneway = all_oneway && (l.flags & MDB_LINK_ONEWAY_MASK) != 0;
    }
    if (highest != nullptr) {
        *highest = high_class;
    }
    if (crossing == 0) {
        return 0;
    }
    const std::int64_t u = c.crossing_unit;
    // With unit 4, crossing class 5, arriving class 3 and equal levels the cost is 20 + 4 = 24. A
    // single crossing link halves it to 12, and if that link is one-way it drops to 6. The
    // subtractions stop at 0 and the halvings round up.
    std::int64_t cost = u * high_class;
    if (high_class > class_in) {
        cost += u;
    } else if (high_class < class_in) {
        cost = std::max<std::int64_t>(cost - u, 0);
    }
    if (high_level > level_in) {
        cost += u * (high_level - level_in + 1);
    } else if (high_level < level_in) {
        cost = std::max<std::int64_t>(cost - u * (level_in - high_level), 0);
    }
    if (c.fastest == 0) {
        cost *= ctx->class_speed_ms[clampClass(high_class)];
    }
    if (high_level == 0 && level_in == 0 && high_class <= 2 && class_in <= 2) {
        cost = (cost + 1) / 2;
    }
    if (crossing == 1) {
        cost = (cost + 1) / 2;
    }
    if (all_oneway) {
        cost = (cost + 1) / 2;
    }
    return toCost(static_cast<std::uint64_t>(cost));
}

// Follows the link's road from node to node and sums the crossing costs on the way. It stops when
// the road ends or returns to its start, or when the callback fails; the sum so far is then
// returned without an error.
std::uint32_t MDB_node_crossing_cost(const MDB_rte_map_type* slot, const MDB_route_ctx_type* ctx, std::uint32_t node,
                                     const MDB_link_type* link, int side_level, bool reverse)
{
    const MDB_rte_cfg_type& c = cfgOf(ctx);
    if (ctx->node_links == nullptr || link == nullptr || c.crossing_level == 0) {
        return 0;
    }
    const int min_level = std::max(side_level - static_cast<int>(c.crossing_level), 0);
    const std::uint32_t road = link->road;
    const std::uint32_t direction = link->flags & MDB_LINK_DIRECTION;
    const int road_class = MDB_link_class(*link);
    const int road_level = MDB_link_road_level(*link);
    MDB_link_type links[kNodeLinks];
    std::uint64_t sum = 0;
    std::uint32_t previous = node;
    std::uint32_t current = link->target;
    for (int step = 0; step < kChainNodes && current != node; ++step) {
        int count = 0;
        if (ctx->node_links(ctx->node_links_data, slot, current, min_level, links, kNodeLinks, &count) != MDB_OK) {
            break;
        }
        // Keeps the loop inside the buffer whatever count the callback reports.
        count = std::clamp(count, 0, kNodeLinks);
        const MDB_link_type* arriving = nullptr;
        const MDB_link_type* leaving = nullptr;
        for (int i = 0; i < count; ++i) {
            const MDB_link_type& l = links[i];
            if (l.road != road) {
                continue;
            }
            // A link back to the previous node is tested first, so it is not mistaken for the
            // continuation when it has the same direction flag.
            if (arriving == nullptr && l.target == previous) {
                arriving = &l;
            } else if (leaving == nullptr && (l.flags & MDB_LINK_DIRECTION) == direction) {
                leaving = &l;
            }
        }
        if (arriving == nullptr || leaving == nullptr) {
            break;  // the road does not go on here
        }
        std::uint8_t heading_in = arriving->heading;
        // The arriving link is seen from the current node. When its direction flag differs from
        // the route's, its heading points backwards, and half a circle turns it into the heading
        // of travel: 10 becomes 138.
        if ((arriving->flags & MDB_LINK_DIRECTION) != direction) {
            heading_in = static_cast<std::uint8_t>(heading_in + 128);
        }
        sum += MDB_crossing_cost(ctx, links, count, heading_in, leaving->heading, road_class, road_level, reverse,
                                 nullptr);
        previous = current;
        current = leaving->target;
    }
    return toCost(sum);
}

// Returns 0 for no penalty, MDB_CLOSED for no passage, and otherwise an amount in the unit of the
// route's costs.
std::int32_t MDB_restriction_penalty(const MDB_restr_type* restriction, const MDB_route_ctx_type* ctx)
{
    const MDB_rte_cfg_type& c = cfgOf(ctx);
    const int vehicle = c.vehicle_type;
    std::int64_t p = 0;
    switch (restriction->kind) {
    case 0:
        // 40 seconds per unit of toll factor: 3 gives 120. 255 closes, and 0 or 1 costs nothing.
        p = c.toll_factor < 2 ? 0 : (c.toll_factor == 255 ? MDB_CLOSED : c.toll_factor * 40);
        break;
    case 1:
        p = restriction->subkind == 0 ? 0 : 900;
        break;
    case 2:
        if (restriction->subkind <= 1) {
            p = c.kind2_penalty;
        } else {
            p = vehicle == 9 ? 0 : 4 * static_cast<std::int64_t>(c.kind2_penalty);
        }
        break;
    case 3:
        p = restriction->open == 0 ? MDB_CLOSED : static_cast<std::int64_t>(c.kind3_penalty);
        break;
    case 4:
        if (restriction->subkind == 10) {
            const bool free_lane = vehicle == 1 || vehicle == 4 || vehicle == 5 || vehicle == 9;
            p = (c.toll_factor > 1 && !free_lane) ? c.kind5_penalty : 0;
        } else {
            p = (c.avoid_carpool != 0 && vehicle != 3) ? c.kind5_penalty : 0;
        }
        break;
    case 5:
        p = restriction->open != 0 ? static_cast<std::int64_t>(c.kind56_open_penalty) : c.kind5_penalty;
        break;
    case 6:
        if (restriction->open != 0) {
            // An odd subkind is seasonal: free when the departure month is May to September.
            // Without a departure date the penalty applies all year.
            p = c.kind56_open_penalty;
        } else if ((restriction->subkind & 1) != 0 && c.departure_date != nullptr) {
            const int month = c.departure_date->month;
            p = (month >= 5 && month <= 9) ? 0 : c.restricted_access_penalty;
        } else {
            p = c.restricted_access_penalty;
        }
        break;
    default:
        break;
    }
    // Seconds become metres at the estimate speed: 120 s at 25 m/s are 3000 m. MDB_CLOSED must
    // stay out of this, since -1 times 25 would no longer equal it.
    if (p != 0 && p != MDB_CLOSED && c.fastest == 0) {
        p *= c.estimate_speed;
    }
    // A penalty never turns into the closed value by growing.
    if (p > 0x7FFFFFFF) {
        p = 0x7FFFFFFF;
    } else if (p < 0 && p != MDB_CLOSED) {
        p = MDB_CLOSED;
    }
    return static_cast<std::int32_t>(p);
}

std::uint32_t MDB_link_cost_out_type::total() const
{
    // Summed signed and in 64 bits because extra is negative where a class is faster than its
    // default in distance mode.
    const std::int64_t sum = static_cast<std::int64_t>(base) + turn + crossing + extra;
    if (sum < 0) {
        return 0;
    }
    return toCost(static_cast<std::uint64_t>(sum));
}

// Closures come first, then the base cost, then everything measured against it. A closed link or a
// refused U-turn returns MDB_NOT_FOUND, and out then holds no usable cost.
int MDB_link_cost(const MDB_route_ctx_type* ctx, const MDB_link_cost_in_type* in, MDB_link_cost_out_type* out)
{
    const MDB_rte_cfg_type& c = cfgOf(ctx);
    const MDB_link_type& link = *in->link;
    *out = MDB_link_cost_out_type{};
    const bool fastest = c.fastest != 0;
    const int g = MDB_link_class(link);
    const int speed_code = link.class_byte & MDB_CLASS_SPEED_MASK;
    const bool miles = (link.class_byte & MDB_CLASS_MILES) != 0;
    // Turns penalties in seconds into metres when the route minimises distance: 5 s at 20 m/s
    // count as 100 m.
    const std::uint32_t speed_ms = ctx->class_speed_ms[g];

    // 1. Closed links.
    const bool excluded = excludesVehicle(c, link);
    if (excluded && c.restricted_access_penalty == MDB_CLOSED) {
        return MDB_NOT_FOUND;
    }
    if (c.toll_factor == 255 && (link.flags & MDB_LINK_TOLL) != 0) {
        return MDB_NOT_FOUND;
    }
    if (c.avoid_flagged_roads == 1 && (link.class_byte & MDB_CLASS_FLAGGED) != 0) {
        return MDB_NOT_FOUND;
    }

    // 2. Base cost.
    std::uint64_t base = fastest ? MDB_link_time(ctx, link.length, g, speed_code, miles) : link.length;
    std::int64_t extra = 0;

    // 3. Access penalty.
    if (excluded && c.restricted_access_penalty > 0) {
        extra += static_cast<std::int64_t>(c.restricted_access_penalty) * (fastest ? 1 : speed_ms);
    }

    // 4. Bridge map.
    const bool in_bridge = in->slot != nullptr && in->slot == ctx->bridge;
    // The bridge factor needs more than one map in the context; with a single map its links keep
    // their full cost.
    if (in_bridge && ctx->map_count > 1) {
        base = base * c.bridge_factor / 8;
    }

    // 5. Flag costs.
    base += MDB_link_flag_cost(ctx, &link, toCost(base));
    out->base = toCost(base);

    // 6. Road change (a soft cost, as those below that go into soft).
    std::int64_t soft = 0;
    if (link.road != in->arriving_road) {
        soft += static_cast<std::int64_t>(c.road_change_cost) * (fastest ? 1 : speed_ms);
    }

    // 7. Turn.
    std::uint32_t turn = 0;
    // An unchanged heading or a turn_factor of 0 skips the whole step, including the refusal of
    // U-turns.
    if (c.turn_factor != 0 && in->arriving_heading != link.heading) {
        bool u_turn = false;
        turn = MDB_turn_cost(ctx, in->slot, in->arriving_class, g, in->arriving_level, MDB_link_road_level(link),
                             in->arriving_heading, link.heading, in->crossing_a, in->crossing_b, in->halve, in->zero,
                             in->reverse, &u_turn);
        out->u_turn = u_turn;
        if (u_turn && c.allow_u_turns == 0 && !in->u_turn_allowed_here) {
            return MDB_NOT_FOUND;
        }
        if (turn != 0 && in->direction_mark) {
            // Goes into extra and not into soft, so the limit on soft costs does not reduce it.
            extra += static_cast<std::int64_t>(turn) * (c.allow_u_turns != 0 ? 3 : 15);
        }
    }

    // 8. Crossings.
    if (fastest && c.crossing_unit != 0 && !in_bridge && turn == 0 && in->node_links != nullptr && in->node_link_count > 0) {
        turn = MDB_crossing_cost(ctx, in->node_links, in->node_link_count, in->arriving_heading, link.heading,
                                 in->arriving_class, in->arriving_level, in->reverse, nullptr);
    }
    out->turn = turn;
    if (c.chain_crossing_costs != 0 && c.crossing_level != 0 && (link.flags & MDB_LINK_CONTINUES) != 0) {
        out->crossing = MDB_node_crossing_cost(in->slot, ctx, in->node, &link, in->side_level, in->reverse);
    }

    // 9. Class drop.
    const bool drop_skipped = (fastest && c.avoid_major_roads == 0) || c.vehicle_type == 5 || c.vehicle_type == 4;
    // Only a drop of two classes or more counts: 5 to 3 does, 5 to 4 does not.
    if (!drop_skipped && in->arriving_class > g + 1) {
        if (!fastest) {
            soft += c.class_drop_length;
        } else if (in->arriving_class > 3) {
            soft += 12 * static_cast<std::int64_t>(MDB_link_time(ctx, c.class_drop_length, g, speed_code, miles));
        }
    }

    const std::uint64_t b = out->base;
    if (!fastest) {
        // 10. Distance surcharges.
        if (c.distance_class_costs != 0) {
            if (MDB_link_road_level(link) == 0 && in->arriving_level != 0) {
                // Leaving a higher level for level 0 counts the turn a second time.
                soft += turn;
            }
            soft += static_cast<std::int64_t>(kDistanceSurcharge[g] * b / 256);
        }
        // 11. Class speeds other than the defaults.
        const std::uint32_t ratio = ctx->class_length_ratio[g];
        if (ratio != 0) {
            // Stores the difference to the base: with a base of 1000, ratio 64 gives -500 and
            // ratio 256 gives +1000.
            extra += static_cast<std::int64_t>(ratio * b / 128) - static_cast<std::int64_t>(b);
        }
    }

    // The soft costs within their share of the base cost: the turn first, then the crossings,
    // then the rest.
    std::uint64_t room = MDB_soft_cost_cap(c, b);
    out->turn = static_cast<std::uint32_t>(std::min<std::uint64_t>(out->turn, room));
    room -= out->turn;
    out->crossing = static_cast<std::uint32_t>(std::min<std::uint64_t>(out->crossing, room));
    room -= out->crossing;
    extra += std::min<std::int64_t>(soft, static_cast<std::int64_t>(room));

    // 12. Vehicle type 6.
    if (c.vehicle_type == 6) {
        // Added after the limit, so this surcharge applies in full.
        extra += static_cast<std::int64_t>(kVehicle6Surcharge[g] * b / 256);
    }
    out->extra = extra;
    return MDB_OK;
}
