// MDB_SectionLinks.cpp - a node's link list in the NOD node section, decoded into link records.
//
// A node's link list is an MSB-first bit stream after its header. Each entry starts with a
// flag (8 bits, or 4 bits in compact lists once a flag had bit 3): bits 0-2 the link level,
// bit 7 the last entry; the first entry's bit 5 halves the heading width. Full-form lists give
// kind, target, length, road index, heading and an optional chord pair by flag bits 3-6;
// compact lists code the items in flag bits 4-6, and their links against the road's
// direction are completed from the link back at the target node.

#include "mapengine/network/MDB_Graph.h"
#include "mapengine/network/MDB_GraphRecord.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/network/MDB_NodBits.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/network/MDB_RouteCfg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using mdb_graph::RecLayout_t;
using mdb_graph::layout;
using mdb_graph::meanCosine;

constexpr int kMaxPairs = 30;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The road data of entry r of a record's road table.
struct RoadData_t {
    bool loaded = false;
    std::uint32_t flags = 0;   // road flag word
    std::int32_t net = -1;     // NET road offset
    std::uint16_t access = 0;
    std::uint8_t lineType = 0;
    std::uint8_t alt[2] = {};
    bool hasAlt = false;
};

int roadData(MDB_map_type* map, const MDB_route_rec_type* rec, const RecLayout_t& l, std::uint32_t r, RoadData_t* d)
{
    *d = RoadData_t();
    std::uint8_t option = 0;
    if (l.hasOption)
        if (int st = MDB_nod_read(map, l.option, &option, 1)) return st;
    MDB_road_entry_type e;
    if (int st = MDB_road_entry(map, rec, r, MDB_ENTRY_ALL, option, &e)) return st;
    d->flags = e.flags;
    d->net = e.net_road;
    const std::uint32_t index = e.access_index;
    if (index != 0) {
        if (index > rec->access_count) return MDB_BAD_DATA;
        std::uint8_t m[2];
        if (int st = MDB_nod_read(map, l.masks + 2u * (index - 1), m, 2)) return st;
        d->access = MDB_le16(m);
    }
    std::uint8_t cls = 0;
    if (rec->class_runs) {
        if (int st = MDB_road_class(map, rec, r, &cls, nullptr, nullptr)) return st;
    }
    d->lineType = cls;
    d->loaded = true;
    return MDB_OK;
}

std::uint8_t bearing(const MDB_position_type& a, const MDB_position_type& b, std::int32_t cosine)
{
    const std::int32_t dlat = static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lat) - static_cast<std::uint32_t>(a.lat));
    const std::int32_t dlon = static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lon) - static_cast<std::uint32_t>(a.lon));
    const std::int32_t dx = MDB_fx_mul(dlon, cosine);
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(MDB_fx_atan2(dlat, dx)) >> 24);
}

std::uint32_t toMetres(std::uint32_t length)
{
    return static_cast<std::uint32_t>((std::uint64_t{length} * 40076594u) >> 32);
}

unsigned linkShift(const MDB_nod_info_type& nod)
{
    const unsigned value = (nod.flags >> 5) & 7;
    return (nod.flags & 0x2000) ? 8 - value : 8 + value;
}

std::uint8_t between(std::uint8_t k, std::uint8_t h) { return static_cast<std::uint8_t>(k + ((h - k) & 0xFF) / 2); }

struct Decoder_t {
    MDB_map_type* map = nullptr;
    const MDB_link_req_type* req = nullptr;
    const MDB_route_ctx_type* ctx = nullptr;
    RecLayout_t lay{};
    RoadData_t roads[256] = {};
    std::uint8_t touched[256] = {};  // the roads whose entries a read filled, for the next read
    int touchedCount = 0;
    bool linkBack() const { return req->target >= 0 && req->kind == MDB_LINK_KIND_FORWARD; }

    // Made ready for another read: the roads the last one loaded are forgotten.
    void start(MDB_map_type* m, const MDB_link_req_type* r, const MDB_route_ctx_type* c)
    {
        map = m;
        req = r;
        ctx = c;
        lay = RecLayout_t{};
        for (int i = 0; i < touchedCount; ++i) roads[touched[i]] = RoadData_t();
        touchedCount = 0;
    }

    int road(std::uint32_t r, const RoadData_t** d)
    {
        if (r >= req->record->roads) return MDB_BAD_DATA;
        if (!roads[r].loaded) {
            touched[touchedCount++] = static_cast<std::uint8_t>(r);
            if (int st = roadData(map, req->record, lay, r, &roads[r])) return st;
        }
        *d = &roads[r];
        return MDB_OK;
    }

    int run();
};

int Decoder_t::run()
{
    MDB_map_type* m = map;
    const MDB_nod_info_type& nod = m->nod;
    const MDB_node_type* node = req->node;
    const MDB_route_rec_type* rec = req->record;
    if (!req->links || !req->count || req->room < 0) return MDB_BAD_DATA;
    *req->count = 0;
    if (!MDB_nod_section_ok(nod) || rec->index != node->record) return MDB_BAD_DATA;
    if (int st = layout(m, rec, &lay)) return st;
    MDB_link_list_type list;
    std::uint64_t start = 0;
    if (int st = MDB_link_list_open(m, node, &list, &start)) return st;

    const bool full = list.full;
    const unsigned shift = linkShift(nod);
    const bool altClasses = ctx && ctx->cfg && ctx->cfg->alt_class_set != 0 && (nod.flags & 0x4000);
    std::int32_t prevRoad = -1;
    int prevHeading = -1, firstHeading = -1;
    std::uint32_t acc = 0;
    bool backSeen = false;
    bool& fwdSeen = list.forward_seen;
    int& prevKind = list.prev_kind;
    std::pair<std::uint8_t, std::uint8_t> pairs[kMaxPairs];
    int pairCount = 0;
    std::uint32_t primary = kNone;
    int waiting[64];  // appended records waiting for a heading
    int waitCount = 0;
    int& count = *req->count;
    const auto fill = [&](std::uint8_t h) {
        std::uint8_t k = 0;
        for (int w = 0; w < waitCount; ++w) {
            MDB_link_type& l = req->links[waiting[w]];
            if (w == 0) k = l.heading;
            l.heading = between(k, h);
            k = l.heading;
            l.mark &= ~0x0C;
            l.start_heading = l.heading;
        }
        waitCount = 0;
    };

    for (std::uint32_t entry = 0;; ++entry) {
        // 1-9: the entry's flag and items.
        MDB_link_item_type item;
        if (int st = MDB_link_list_head(&list, &item)) return st;
        if (item.has_road) backSeen = false;
        if (int st = MDB_link_list_items(&list, &item)) return st;
        const std::uint32_t f = item.flag;
        const unsigned level = list.level;
        const bool last = f & 0x80;
        const int kind = item.kind;
        const bool hasTarget = item.has_target, hasLength = item.has_length;
        std::int32_t target = -1;
        std::uint32_t length = 0, lflags = 0;
        std::uint8_t mark = 0;
        std::int32_t roadIndex = item.has_road ? item.road : hasTarget ? prevRoad : -1;
        int heading = prevHeading;
        const bool headingGiven = item.has_heading;
        if (headingGiven) {
            heading = item.heading;
            acc = 0;
        } else if (kind == 2) {
            if (full) return MDB_BAD_DATA;
            mark |= 4;
        }
        if (hasLength) {
            if (kind == 1 && !fwdSeen && (!full || item.toggle)) mark ^= 1;
            length = shift < 32 ? item.length << shift : 0;
            if (full) {
                acc += length;
                length = acc;
            }
        }
        if (hasTarget) {
            if (item.far_index != kNone) {
                std::uint32_t id = 0;
                if (int st = MDB_node_link_entry(m, rec, item.far_index, &id)) return st;
                target = static_cast<std::int32_t>(id);
            } else {
                mark |= 2;
                target = static_cast<std::int32_t>(item.target_id);
            }
        }
        int chord = item.chord_bearing, straight = item.straightness;
        if (item.chord) lflags |= MDB_LINK_CHORD;
        const bool kindPasses = req->kind < 0 || req->kind == kind;
        // 10: compact completions.
        MDB_node_type far;
        bool farRead = false;
        if (!full && kind == 0 && kindPasses) {
            far.id = target;
            if (int st = MDB_node_record(m, &far)) return st;
            MDB_route_rec_type farRec;
            if (int st = MDB_road_record(m, far.record, &farRec)) return st;
            MDB_link_type back;
            int got = 0;
            MDB_link_req_type q;
            q.node = &far;
            q.record = &farRec;
            q.links = &back;
            q.room = 1;
            q.count = &got;
            q.target = node->id;
            q.kind = MDB_LINK_KIND_FORWARD;
            q.all_levels = true;
            const int st = MDB_read_node_links(m, &q, nullptr);
            if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
            if (got == 0) return MDB_BAD_DATA;
            length = back.length;
            roadIndex = back.road_index;
            chord = (back.start_heading + 128) & 0xFF;
            straight = back.straightness;
            lflags |= back.flags & MDB_LINK_CHORD;
            if (kind != prevKind || roadIndex != prevRoad) backSeen = false;
            if (!headingGiven && !backSeen) {
                int found = -1;
                for (int p = 0; p < pairCount; ++p)
                    if (pairs[p].first == roadIndex) found = pairs[p].second;
                if (found < 0) return MDB_BAD_DATA;
                heading = (found + 128) & 0xFF;
            }
        }
        std::uint32_t straightDist = 0;
        if (!full && kind == 1) {
            far.id = target;
            if (int st = MDB_node_record(m, &far)) return st;
            farRead = true;
            const std::int32_t c = meanCosine(node->pos, far.pos);
            if (!hasLength) heading = bearing(node->pos, far.pos, c);
            if (!fwdSeen) {
                if (pairCount >= kMaxPairs) return MDB_NO_ROOM;
                pairs[pairCount++] = {static_cast<std::uint8_t>(roadIndex & 0xFF), static_cast<std::uint8_t>(heading & 0xFF)};
            }
            const std::uint32_t raw = MDB_dist_semicircles(
                static_cast<std::int32_t>(static_cast<std::uint32_t>(far.pos.lon) - static_cast<std::uint32_t>(node->pos.lon)),
                static_cast<std::int32_t>(static_cast<std::uint32_t>(far.pos.lat) - static_cast<std::uint32_t>(node->pos.lat)), c);
            const std::uint64_t step = std::uint64_t{1} << std::min(shift, 31u);
            straightDist = static_cast<std::uint32_t>(std::min<std::uint64_t>(((raw + step / 2) & ~(step - 1)), 0xFFFFFFFFu));
        }
        if (roadIndex >= 0 && (roadIndex >= rec->roads)) return MDB_BAD_DATA;
        // 11: state, waiting headings, primary links.
        if (headingGiven || hasTarget) {
            prevRoad = roadIndex;
            prevHeading = heading;
            prevKind = kind;
            if (entry == 0 && heading >= 0) firstHeading = heading;
            if (waitCount && heading >= 0) fill(static_cast<std::uint8_t>(heading));
        }
        if (hasTarget) {
            if (kind == 1 && !fwdSeen) {
                fwdSeen = true;
                primary = static_cast<std::uint32_t>(target);
            } else if (kind == 0 && !backSeen) {
                backSeen = true;
                primary = static_cast<std::uint32_t>(target);
            } else {
                lflags |= MDB_LINK_CONTINUES;
            }
        }
        // 12: filters and merging.
        const RoadData_t* d = nullptr;
        if (roadIndex >= 0)
            if (int st = road(static_cast<std::uint32_t>(roadIndex), &d)) return st;
        const unsigned roadLevel = d ? (d->flags >> 4) & 7 : 0;
        bool append = kindPasses && (req->target < 0 || target == req->target);
        if (append && req->road >= 0) append = hasTarget && d && d->net == req->road;
        if (append && !req->all_levels) {
            const int minLevel = req->min_level;
            append = hasTarget ? (static_cast<int>(level) >= minLevel || static_cast<int>(roadLevel) >= minLevel)
                               : static_cast<int>(level) >= minLevel;
        }
        bool replace = false;
        if (append && hasTarget && (lflags & MDB_LINK_CONTINUES) && !req->all_levels && count > 0) {
            const MDB_link_type& prev = req->links[count - 1];
            if (prev.road_index == static_cast<std::uint8_t>(roadIndex) &&
                (prev.flags & MDB_LINK_DIRECTION) == (kind == 1 ? MDB_LINK_DIRECTION : 0u)) {
                if (static_cast<int>((prev.flags >> MDB_LINK_LEVEL_SHIFT) & 7) < req->min_level) replace = true;
                else append = false;
            }
        }
        if (!append) {
            if (last) break;
            continue;
        }
        // 13: the record.
        MDB_link_type l;
        l.target = static_cast<std::uint32_t>(target);
        l.heading = static_cast<std::uint8_t>(heading < 0 ? 0 : heading);
        if (!full && kind == 1 && farRead) {
            const std::int32_t c = meanCosine(node->pos, far.pos);
            const std::uint8_t to = bearing(node->pos, far.pos, c);
            if (hasLength) {
                length += straightDist;
                chord = to;
                straight = length == 0 || straightDist >= length
                               ? 255
                               : static_cast<int>(std::uint64_t{straightDist} * 256 / length);
                if (!(to == l.heading && straightDist == length)) lflags |= MDB_LINK_CHORD;
            } else {
                length = straightDist;
            }
        }
        if (chord < 0) {
            chord = l.heading;
            straight = 255;
        }
        l.start_heading = static_cast<std::uint8_t>(chord);
        l.straightness = static_cast<std::uint8_t>(std::min(straight, 255));
        l.length = linkBack() ? length : toMetres(length);
        l.mark = mark;
        l.primary_target = primary;
        lflags |= (level & 7) << MDB_LINK_LEVEL_SHIFT;
        if (kind == 1) lflags |= MDB_LINK_DIRECTION;
        if (d) {
            l.road = static_cast<std::uint32_t>(d->net);
            l.road_index = static_cast<std::uint8_t>(roadIndex);
            if (d->flags & 8) lflags |= kind == 1 ? 1u : (kind == 0 ? 2u : 0u);
            if (d->lineType == 12) lflags |= MDB_LINK_LINE12;
            if (d->lineType == 10) lflags |= MDB_LINK_UNPAVED;
            std::uint32_t cls = d->flags & 7, speed = (d->flags >> 8) & 7;
            if (altClasses) {
                std::uint8_t a = 0, b = 0;
                const int st = MDB_road_alt_classes(m, rec, static_cast<std::uint32_t>(roadIndex), &a, &b);
                if (st == MDB_OK) {
                    cls = ctx->cfg->alt_class_set == 1 ? a : b;
                    speed = 7;
                } else if (st != MDB_NOT_FOUND) {
                    return st;
                }
            }
            lflags |= cls << MDB_LINK_CLASS_SHIFT;
            lflags |= std::uint32_t{d->access & 0x3FFu} << MDB_LINK_ACCESS_SHIFT;
            if (d->flags & 0x80) lflags |= MDB_LINK_TOLL;
            lflags |= roadLevel << MDB_LINK_ROAD_LEVEL_SHIFT;
            l.class_byte = static_cast<std::uint8_t>(speed | ((d->flags >> 11) & 1) << 3 | ((d->flags >> 12) & 7) << 4 |
                                                     ((d->lineType == 26 || d->lineType == 27) ? 0x80 : 0));
        } else {
            l.road = kNone;
            l.road_index = 0xFF;
        }
        l.flags = lflags;
        // 14: append.
        if (replace) {
            req->links[count - 1] = l;
        } else {
            if (count >= req->room) return MDB_NO_ROOM;
            if (!headingGiven && !hasTarget) {
                if (waitCount >= 64) return MDB_BAD_DATA;
                waiting[waitCount++] = count;
            }
            req->links[count++] = l;
        }
        if (linkBack() || last) break;
    }
    // 15: the end of the list.
    if (waitCount) {
        if (firstHeading < 0 || count == 0 || waiting[waitCount - 1] != count - 1) return MDB_BAD_DATA;
        fill(static_cast<std::uint8_t>(firstHeading));
    }
    if (req->end_pos) *req->end_pos = static_cast<std::uint32_t>(start + MDB_link_list_bytes(list));
    return MDB_OK;
}

} // namespace

int MDB_read_node_links(MDB_map_type* map, const MDB_link_req_type* req, const MDB_route_ctx_type* ctx)
{
    if (!map || !req || !req->node || !req->record) return MDB_BAD_DATA;
    // The decoder's road table is too large for the stack of a nested link-back read, and
    // making and clearing one for every node read cost more than the read: each thread keeps
    // one decoder per depth of nesting and reuses it.
    thread_local std::vector<std::unique_ptr<Decoder_t>> decoders;
    thread_local std::size_t depth = 0;
    if (decoders.size() <= depth) decoders.push_back(std::make_unique<Decoder_t>());
    Decoder_t& dec = *decoders[depth];
    dec.start(map, req, ctx);
    struct Nesting_t {
        std::size_t& depth;
        ~Nesting_t() { --depth; }
    } nesting{++depth};
    return dec.run();
}
