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

// One entry of a link list while it is decoded: its items as the stream gives them, then the
// values completed, filtered and written into a link record.
struct LinkEntry_t {
    std::uint32_t index = 0;
    MDB_link_item_type item;
    unsigned level = 0;
    bool last = false;
    int kind = 2;
    bool hasTarget = false, hasLength = false, headingGiven = false, kindPasses = false;
    std::int32_t target = -1;
    std::uint32_t length = 0, lflags = 0;
    std::uint8_t mark = 0;
    std::int32_t roadIndex = -1;
    int heading = -1;
    int chord = -1, straight = -1;
    MDB_node_type far;
    bool farRead = false;
    std::uint32_t straightDist = 0;
    const RoadData_t* data = nullptr;
    unsigned roadLevel = 0;
    bool replace = false;
};

struct Decoder_t {
    MDB_map_type* map = nullptr;
    const MDB_link_req_type* req = nullptr;
    const MDB_route_ctx_type* ctx = nullptr;
    RecLayout_t lay{};
    RoadData_t roads[256] = {};
    std::uint8_t touched[256] = {};  // the roads whose entries a read filled, for the next read
    int touchedCount = 0;

    // The walk over one list.
    const MDB_node_type* node = nullptr;
    const MDB_route_rec_type* rec = nullptr;
    MDB_link_list_type list;
    std::uint64_t listStart = 0;
    bool full = false;
    unsigned shift = 0;
    bool altClasses = false;
    std::int32_t prevRoad = -1;
    int prevHeading = -1, firstHeading = -1;
    std::uint32_t acc = 0;
    bool backSeen = false;
    std::pair<std::uint8_t, std::uint8_t> pairs[kMaxPairs];
    int pairCount = 0;
    std::uint32_t primary = kNone;
    int waiting[64];  // appended records waiting for a heading
    int waitCount = 0;

    bool linkBack() const { return req->target >= 0 && req->kind == MDB_LINK_KIND_FORWARD; }
    int& count() const { return *req->count; }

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
    int open();
    int readEntry(LinkEntry_t& e);
    int completeBack(LinkEntry_t& e);
    int completeForward(LinkEntry_t& e);
    void track(LinkEntry_t& e);
    int loadRoad(LinkEntry_t& e);
    bool wanted(LinkEntry_t& e) const;
    void chordAndLength(LinkEntry_t& e, MDB_link_type& l) const;
    int roadFields(const LinkEntry_t& e, MDB_link_type& l) const;
    int append(const LinkEntry_t& e, const MDB_link_type& l);
    void fill(std::uint8_t h);
    int finish();
};

int Decoder_t::run()
{
    if (int st = open()) return st;
    for (std::uint32_t entry = 0;; ++entry) {
        LinkEntry_t e;
        e.index = entry;
        if (int st = readEntry(e)) return st;
        if (int st = completeBack(e)) return st;
        if (int st = completeForward(e)) return st;
        if (e.roadIndex >= 0 && (e.roadIndex >= rec->roads)) return MDB_BAD_DATA;
        track(e);
        if (int st = loadRoad(e)) return st;
        if (!wanted(e)) {
            if (e.last) break;
            continue;
        }
        MDB_link_type l;
        chordAndLength(e, l);
        if (int st = roadFields(e, l)) return st;
        if (int st = append(e, l)) return st;
        if (linkBack() || e.last) break;
    }
    return finish();
}

// The request checked, the record's layout read and the list opened.
int Decoder_t::open()
{
    node = req->node;
    rec = req->record;
    const MDB_nod_info_type& nod = map->nod;
    if (!req->links || !req->count || req->room < 0) return MDB_BAD_DATA;
    count() = 0;
    if (!MDB_nod_section_ok(nod) || rec->index != node->record) return MDB_BAD_DATA;
    if (int st = layout(map, rec, &lay)) return st;
    listStart = 0;
    if (int st = MDB_link_list_open(map, node, &list, &listStart)) return st;
    full = list.full;
    shift = linkShift(nod);
    altClasses = ctx && ctx->cfg && ctx->cfg->alt_class_set != 0 && (nod.flags & 0x4000);
    prevRoad = -1;
    prevHeading = firstHeading = -1;
    acc = 0;
    backSeen = false;
    pairCount = 0;
    primary = kNone;
    waitCount = 0;
    return MDB_OK;
}

// 1-9: the entry's flag and items.
int Decoder_t::readEntry(LinkEntry_t& e)
{
    MDB_link_item_type& item = e.item;
    if (int st = MDB_link_list_head(&list, &item)) return st;
    if (item.has_road) backSeen = false;
    if (int st = MDB_link_list_items(&list, &item)) return st;
    e.level = list.level;
    e.last = item.flag & 0x80;
    e.kind = item.kind;
    e.hasTarget = item.has_target;
    e.hasLength = item.has_length;
    e.roadIndex = item.has_road ? item.road : e.hasTarget ? prevRoad : -1;
    e.heading = prevHeading;
    e.headingGiven = item.has_heading;
    if (e.headingGiven) {
        e.heading = item.heading;
        acc = 0;
    } else if (e.kind == 2) {
        if (full) return MDB_BAD_DATA;
        e.mark |= 4;
    }
    if (e.hasLength) {
        if (e.kind == 1 && !list.forward_seen && (!full || item.toggle)) e.mark ^= 1;
        e.length = shift < 32 ? item.length << shift : 0;
        if (full) {
            acc += e.length;
            e.length = acc;
        }
    }
    if (e.hasTarget) {
        if (item.far_index != kNone) {
            std::uint32_t id = 0;
            if (int st = MDB_node_link_entry(map, rec, item.far_index, &id)) return st;
            e.target = static_cast<std::int32_t>(id);
        } else {
            e.mark |= 2;
            e.target = static_cast<std::int32_t>(item.target_id);
        }
    }
    e.chord = item.chord_bearing;
    e.straight = item.straightness;
    if (item.chord) e.lflags |= MDB_LINK_CHORD;
    e.kindPasses = req->kind < 0 || req->kind == e.kind;
    return MDB_OK;
}

// 10: a compact link against the road's direction, completed from the link back at its target.
int Decoder_t::completeBack(LinkEntry_t& e)
{
    if (full || e.kind != 0 || !e.kindPasses) return MDB_OK;
    e.far.id = e.target;
    if (int st = MDB_node_record(map, &e.far)) return st;
    MDB_route_rec_type farRec;
    if (int st = MDB_road_record(map, e.far.record, &farRec)) return st;
    MDB_link_type back;
    int got = 0;
    MDB_link_req_type q;
    q.node = &e.far;
    q.record = &farRec;
    q.links = &back;
    q.room = 1;
    q.count = &got;
    q.target = node->id;
    q.kind = MDB_LINK_KIND_FORWARD;
    q.all_levels = true;
    const int st = MDB_read_node_links(map, &q, nullptr);
    if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
    if (got == 0) return MDB_BAD_DATA;
    e.length = back.length;
    e.roadIndex = back.road_index;
    e.chord = (back.start_heading + 128) & 0xFF;
    e.straight = back.straightness;
    e.lflags |= back.flags & MDB_LINK_CHORD;
    if (e.kind != list.prev_kind || e.roadIndex != prevRoad) backSeen = false;
    if (!e.headingGiven && !backSeen) {
        int found = -1;
        for (int p = 0; p < pairCount; ++p)
            if (pairs[p].first == e.roadIndex) found = pairs[p].second;
        if (found < 0) return MDB_BAD_DATA;
        e.heading = (found + 128) & 0xFF;
    }
    return MDB_OK;
}

// 10: a compact link along the road's direction: its heading and straight distance from the
// target node's position.
int Decoder_t::completeForward(LinkEntry_t& e)
{
    if (full || e.kind != 1) return MDB_OK;
    e.far.id = e.target;
    if (int st = MDB_node_record(map, &e.far)) return st;
    e.farRead = true;
    const MDB_node_type& far = e.far;
    const std::int32_t c = meanCosine(node->pos, far.pos);
    if (!e.hasLength) e.heading = bearing(node->pos, far.pos, c);
    if (!list.forward_seen) {
        if (pairCount >= kMaxPairs) return MDB_NO_ROOM;
        pairs[pairCount++] = {static_cast<std::uint8_t>(e.roadIndex & 0xFF), static_cast<std::uint8_t>(e.heading & 0xFF)};
    }
    const std::uint32_t raw = MDB_dist_semicircles(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(far.pos.lon) - static_cast<std::uint32_t>(node->pos.lon)),
        static_cast<std::int32_t>(static_cast<std::uint32_t>(far.pos.lat) - static_cast<std::uint32_t>(node->pos.lat)), c);
    const std::uint64_t step = std::uint64_t{1} << std::min(shift, 31u);
    e.straightDist = static_cast<std::uint32_t>(std::min<std::uint64_t>(((raw + step / 2) & ~(step - 1)), 0xFFFFFFFFu));
    return MDB_OK;
}

// 11: state, waiting headings, primary links.
void Decoder_t::track(LinkEntry_t& e)
{
    if (e.headingGiven || e.hasTarget) {
        prevRoad = e.roadIndex;
        prevHeading = e.heading;
        list.prev_kind = e.kind;
        if (e.index == 0 && e.heading >= 0) firstHeading = e.heading;
        if (waitCount && e.heading >= 0) fill(static_cast<std::uint8_t>(e.heading));
    }
    if (!e.hasTarget) return;
    if (e.kind == 1 && !list.forward_seen) {
        list.forward_seen = true;
        primary = static_cast<std::uint32_t>(e.target);
    } else if (e.kind == 0 && !backSeen) {
        backSeen = true;
        primary = static_cast<std::uint32_t>(e.target);
    } else {
        e.lflags |= MDB_LINK_CONTINUES;
    }
}

int Decoder_t::loadRoad(LinkEntry_t& e)
{
    if (e.roadIndex >= 0)
        if (int st = road(static_cast<std::uint32_t>(e.roadIndex), &e.data)) return st;
    e.roadLevel = e.data ? (e.data->flags >> 4) & 7 : 0;
    return MDB_OK;
}

// 12: filters and merging. A continuing link of the road just appended replaces it when that
// one lies below the wanted level, and is left out otherwise.
bool Decoder_t::wanted(LinkEntry_t& e) const
{
    bool append = e.kindPasses && (req->target < 0 || e.target == req->target);
    if (append && req->road >= 0) append = e.hasTarget && e.data && e.data->net == req->road;
    if (append && !req->all_levels) {
        const int minLevel = req->min_level;
        append = e.hasTarget ? (static_cast<int>(e.level) >= minLevel || static_cast<int>(e.roadLevel) >= minLevel)
                             : static_cast<int>(e.level) >= minLevel;
    }
    if (append && e.hasTarget && (e.lflags & MDB_LINK_CONTINUES) && !req->all_levels && count() > 0) {
        const MDB_link_type& prev = req->links[count() - 1];
        if (prev.road_index == static_cast<std::uint8_t>(e.roadIndex) &&
            (prev.flags & MDB_LINK_DIRECTION) == (e.kind == 1 ? MDB_LINK_DIRECTION : 0u)) {
            if (static_cast<int>((prev.flags >> MDB_LINK_LEVEL_SHIFT) & 7) < req->min_level) e.replace = true;
            else append = false;
        }
    }
    return append;
}

// 13: the record's target, headings, length and level.
void Decoder_t::chordAndLength(LinkEntry_t& e, MDB_link_type& l) const
{
    l.target = static_cast<std::uint32_t>(e.target);
    l.heading = static_cast<std::uint8_t>(e.heading < 0 ? 0 : e.heading);
    if (!full && e.kind == 1 && e.farRead) {
        const std::int32_t c = meanCosine(node->pos, e.far.pos);
        const std::uint8_t to = bearing(node->pos, e.far.pos, c);
        if (e.hasLength) {
            e.length += e.straightDist;
            e.chord = to;
            e.straight = e.length == 0 || e.straightDist >= e.length
                             ? 255
                             : static_cast<int>(std::uint64_t{e.straightDist} * 256 / e.length);
            if (!(to == l.heading && e.straightDist == e.length)) e.lflags |= MDB_LINK_CHORD;
        } else {
            e.length = e.straightDist;
        }
    }
    if (e.chord < 0) {
        e.chord = l.heading;
        e.straight = 255;
    }
    l.start_heading = static_cast<std::uint8_t>(e.chord);
    l.straightness = static_cast<std::uint8_t>(std::min(e.straight, 255));
    l.length = linkBack() ? e.length : toMetres(e.length);
    l.mark = e.mark;
    l.primary_target = primary;
    e.lflags |= (e.level & 7) << MDB_LINK_LEVEL_SHIFT;
    if (e.kind == 1) e.lflags |= MDB_LINK_DIRECTION;
}

// 13: what the record takes from its road (class, speed, access, toll), and its flags.
int Decoder_t::roadFields(const LinkEntry_t& e, MDB_link_type& l) const
{
    std::uint32_t lflags = e.lflags;
    const RoadData_t* d = e.data;
    if (!d) {
        l.road = kNone;
        l.road_index = 0xFF;
        l.flags = lflags;
        return MDB_OK;
    }
    l.road = static_cast<std::uint32_t>(d->net);
    l.road_index = static_cast<std::uint8_t>(e.roadIndex);
    if (d->flags & 8) lflags |= e.kind == 1 ? 1u : (e.kind == 0 ? 2u : 0u);
    if (d->lineType == 12) lflags |= MDB_LINK_LINE12;
    if (d->lineType == 10) lflags |= MDB_LINK_UNPAVED;
    std::uint32_t cls = d->flags & 7, speed = (d->flags >> 8) & 7;
    if (altClasses) {
        std::uint8_t a = 0, b = 0;
        const int st = MDB_road_alt_classes(map, rec, static_cast<std::uint32_t>(e.roadIndex), &a, &b);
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
    lflags |= e.roadLevel << MDB_LINK_ROAD_LEVEL_SHIFT;
    l.class_byte = static_cast<std::uint8_t>(speed | ((d->flags >> 11) & 1) << 3 | ((d->flags >> 12) & 7) << 4 |
                                             ((d->lineType == 26 || d->lineType == 27) ? 0x80 : 0));
    l.flags = lflags;
    return MDB_OK;
}

// 14: append. A record without a heading of its own waits for the next entry that has one.
int Decoder_t::append(const LinkEntry_t& e, const MDB_link_type& l)
{
    int& n = count();
    if (e.replace) {
        req->links[n - 1] = l;
        return MDB_OK;
    }
    if (n >= req->room) return MDB_NO_ROOM;
    if (!e.headingGiven && !e.hasTarget) {
        if (waitCount >= 64) return MDB_BAD_DATA;
        waiting[waitCount++] = n;
    }
    req->links[n++] = l;
    return MDB_OK;
}

// The waiting records take headings halfway between the one before them and h.
void Decoder_t::fill(std::uint8_t h)
{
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
}

// 15: the end of the list.
int Decoder_t::finish()
{
    if (waitCount) {
        if (firstHeading < 0 || count() == 0 || waiting[waitCount - 1] != count() - 1) return MDB_BAD_DATA;
        fill(static_cast<std::uint8_t>(firstHeading));
    }
    if (req->end_pos) *req->end_pos = static_cast<std::uint32_t>(listStart + MDB_link_list_bytes(list));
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
