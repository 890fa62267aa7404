// MDB_RouteResult.cpp - route result blocks and their finishing pass.

#include "mapengine/queries/MDB_RouteResult.h"

#include "mapengine/network/MDB_ClassOverride.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/network/MDB_NodeRead.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/queries/MDB_RouteFinishSteps.h"
#include "mapengine/queries/MDB_Maneuver.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

bool routeResultFits(const MDB_route_result_type* r, std::size_t size)
{
    if (!r || size < sizeof(MDB_route_result_type)) return false;
    const std::uint64_t items = std::uint64_t{r->item_count} * sizeof(MDB_map_change_type);
    const std::uint64_t recs = std::uint64_t{r->rec_count} * sizeof(MDB_route_node_rec_type);
    if (r->item_count != 0 && (r->items_offset < sizeof(MDB_route_result_type) || r->items_offset + items > size))
        return false;
    if (r->recs_offset < sizeof(MDB_route_result_type) || r->recs_offset + recs > size) return false;
    return true;
}

// Marks the result's stage of a calculation for a profiler (MDB_route_calc_stage_set) while
// it lives.
struct RouteResultStage_t {
    std::uint8_t was;
    explicit RouteResultStage_t(std::uint8_t stage) : was(MDB_route_calc_stage_mark(stage)) {}
    ~RouteResultStage_t() { MDB_route_calc_stage_mark(was); }
    RouteResultStage_t(const RouteResultStage_t&) = delete;
    RouteResultStage_t& operator=(const RouteResultStage_t&) = delete;
};

const MDB_rte_map_type* routeResultSlot(const MDB_rte_map_type* const* slots, int count, std::uint32_t map_id)
{
    for (int i = 0; i < count; ++i)
        if (slots[i] && slots[i]->map_id == map_id) return slots[i];
    return nullptr;
}

} // namespace

// A map's part of the memo. Nodes and roads are found by their ids in the map.
// Entries by a 32-bit key in one table of open addressing (a power of two long, at most half
// full): a look-up reads one or two neighbouring slots instead of a chain of list nodes.
// References to entries hold until the next insert.
template <typename V>
class MDB_finish_table_type {
public:
    std::size_t size() const { return used_; }

    V* find(std::uint32_t key)
    {
        if (slots_.empty()) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = mix(key) & mask;; i = (i + 1) & mask) {
            Slot_t& s = slots_[i];
            if (!s.used) return nullptr;
            if (s.key == key) return &s.value;
        }
    }

    // Asks for the slot a look-up of key reads first (the tables outgrow the caches: a look-up
    // asked for a step ahead does not wait for memory).
    void ask(std::uint32_t key) const
    {
        if (!slots_.empty()) __builtin_prefetch(&slots_[mix(key) & (slots_.size() - 1)]);
    }

    // The entry of key, made (value-initialised) when missing.
    V& insert(std::uint32_t key)
    {
        if (V* v = find(key)) return *v;
        if (2 * (used_ + 1) > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = mix(key) & mask;
        while (slots_[i].used) i = (i + 1) & mask;
        slots_[i] = Slot_t{key, true, V{}};
        ++used_;
        return slots_[i].value;
    }

    void clear()
    {
        std::vector<Slot_t>().swap(slots_);
        used_ = 0;
    }

private:
    struct Slot_t {
        std::uint32_t key = 0;
        bool used = false;
        V value{};
    };
    static std::size_t mix(std::uint32_t key)
    {
        const std::uint32_t h = key * 0x9E3779B1u;
        return h ^ (h >> 16);
    }
    // (A failed allocation leaves the table as it was.)
    void grow()
    {
        std::vector<Slot_t> old(std::max<std::size_t>(slots_.size() * 2, 64));
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (Slot_t& e : old) {
            if (!e.used) continue;
            std::size_t i = mix(e.key) & mask;
            while (slots_[i].used) i = (i + 1) & mask;
            slots_[i] = std::move(e);
        }
    }

    std::vector<Slot_t> slots_;
    std::size_t used_ = 0;
};

struct MDB_finish_memo_map_type {
    struct Road_t {
        int kind_status = -1;  // -1: not read yet
        int kind = 0;
        int tables = -1;       // -1: record not read yet; 1: a step mark or node link table, 0: none
        int whole = -1;        // -1: not read yet; 1: its first and last steps are routing nodes
        bool flag = false;     // the road record's flag
        bool label_read = false;
        std::uint32_t label = 0;
    };
    static constexpr std::uint32_t kNoQuery = 0xFFFFFFFFu;
    struct Node_t {
        MDB_node_type node;
        std::uint8_t flags = 0;  // the query's node flags
        std::uint8_t count = 0;
        std::uint32_t restr_pos = 0;
        std::uint32_t link_at = 0;
        std::uint32_t query_at = kNoQuery;  // the whole query of a node with restriction records (in queries)
    };
    const MDB_map_type* map = nullptr;
    std::uint32_t map_id = 0;
    std::uint8_t resolution = 0;  // the slot's, which node positions are rounded to
    MDB_finish_table_type<Node_t> nodes;
    std::vector<MDB_link_type> links;
    std::vector<MDB_node_query_type> queries;
    MDB_finish_table_type<Road_t> roads;

    void clear()
    {
        nodes.clear();
        std::vector<MDB_link_type>().swap(links);
        std::vector<MDB_node_query_type>().swap(queries);
        roads.clear();
    }
};

struct MDB_finish_memo_type {
    // What an entry costs beside its contents (the hash node and its bucket, roughly).
    static constexpr std::size_t kEntryBytes = 32;

    std::size_t budget = 0;
    std::size_t bytes = 0;
    std::vector<std::unique_ptr<MDB_finish_memo_map_type>> maps;

    MDB_finish_memo_map_type* mapFor(const MDB_rte_map_type* slot)
    {
        for (auto& m : maps)
            if (m->map == slot->map && m->map_id == slot->map_id && m->resolution == slot->resolution) return m.get();
        auto m = std::make_unique<MDB_finish_memo_map_type>();
        m->map = slot->map;
        m->map_id = slot->map_id;
        m->resolution = slot->resolution;
        maps.push_back(std::move(m));
        return maps.back().get();
    }

    // Makes room for more bytes: when they would pass the budget, everything kept goes (the
    // maps' parts stay, empty). False when they do not fit even then.
    bool room(std::size_t more)
    {
        if (bytes + more <= budget) return true;
        for (auto& m : maps) m->clear();
        bytes = 0;
        return more <= budget;
    }
};

MDB_finish_memo_type* MDB_finish_memo_new(std::size_t budget_bytes)
{
    auto* m = new (std::nothrow) MDB_finish_memo_type;
    if (m) m->budget = budget_bytes;
    return m;
}

void MDB_finish_memo_free(MDB_finish_memo_type* memo)
{
    delete memo;
}

void MDB_finish_memo_forget(MDB_finish_memo_type* memo, const MDB_map_type* map)
{
    if (!memo) return;
    auto& v = memo->maps;
    v.erase(std::remove_if(v.begin(), v.end(), [map](const auto& m) { return m->map == map; }), v.end());
    std::size_t bytes = 0;
    for (const auto& m : v)
        bytes += m->nodes.size() * (sizeof(MDB_finish_memo_map_type::Node_t) + MDB_finish_memo_type::kEntryBytes) +
                 m->links.size() * sizeof(MDB_link_type) + m->queries.size() * sizeof(MDB_node_query_type) +
                 m->roads.size() * (sizeof(MDB_finish_memo_map_type::Road_t) + MDB_finish_memo_type::kEntryBytes);
    memo->bytes = bytes;
}

std::size_t MDB_finish_memo_bytes(const MDB_finish_memo_type* memo)
{
    return memo ? memo->bytes : 0;
}

namespace {

// What the finishing pass reads of nodes and roads, through the caller's memo or one of its
// own: a road's kind and first label come from its line data, which is decoded once per road
// instead of at every node the road passes or meets, and with the caller's memo a node or road
// that an earlier calculation read is not read again.
struct RouteResultRoads_t {
    using Road_t = MDB_finish_memo_map_type::Road_t;
    using Node_t = MDB_finish_memo_map_type::Node_t;

    // cfg: for vehicle type 4 the route takes a roundabout as a road as any other.
    RouteResultRoads_t(MDB_finish_memo_type* given, const MDB_rte_cfg_type* cfg)
        : memo(given && given->budget != 0 ? given : &own), plainRoundabouts(MDB_rte_cfg_or_default(cfg).vehicle_type == 4)
    {
        own.budget = static_cast<std::size_t>(-1);  // one pass's reads: kept to its end
    }

    MDB_finish_memo_type own;
    MDB_finish_memo_type* memo;
    // The links of the node being looked at, for one step at a time (made once: a node's links
    // fill at most count of them, and nothing reads beyond).
    MDB_desc_scratch_type scratch;
    const MDB_rte_map_type* slot = nullptr;  // the map the kinds are asked for next
    MDB_finish_memo_map_type* part = nullptr;
    Road_t spare;
    bool plainRoundabouts;

    // A road kind as the route takes it.
    int takenAs(int kind) const { return plainRoundabouts && kind == MDB_ROAD_KIND_ROUNDABOUT ? MDB_ROAD_KIND_ORDINARY : kind; }

    void use(const MDB_rte_map_type* s)
    {
        if (s == slot && part) return;
        slot = s;
        part = memo->mapFor(s);
    }

    // Asks for what is kept of a record's node and road ahead of their look-ups, in the map
    // whose part is in use (a record of another map is left alone).
    void ask(const MDB_rte_map_type* s, const MDB_route_node_rec_type& r) const
    {
        if (s != slot || !part) return;
        part->nodes.ask(MDB_route_rec_node(r));
        if (const std::uint32_t road = MDB_route_rec_road(r); road != MDB_ROUTE_NO_ROAD) part->roads.ask(road);
    }

    // Asks for what is kept of every record's node and road, and for the kept nodes' links,
    // before the pass looks at them one by one: the look-ups of a route's records then wait
    // for memory together instead of one after another (the memo outgrows the caches, and
    // other work in between takes them).
    void warm(const MDB_rte_map_type* const* slots, int slot_count, const MDB_route_node_rec_type* recs, std::uint32_t count)
    {
        std::uint32_t mapId = 0;
        MDB_finish_memo_map_type* p = nullptr;
        const auto partOf = [&](const MDB_route_node_rec_type& r) {
            if (!p || r.map_id != mapId) {
                const MDB_rte_map_type* s = routeResultSlot(slots, slot_count, r.map_id);
                p = s ? memo->mapFor(s) : nullptr;
                mapId = r.map_id;
            }
            return p;
        };
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!partOf(recs[i])) continue;
            p->nodes.ask(MDB_route_rec_node(recs[i]));
            if (const std::uint32_t road = MDB_route_rec_road(recs[i]); road != MDB_ROUTE_NO_ROAD) p->roads.ask(road);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!partOf(recs[i])) continue;
            if (const Node_t* n = p->nodes.find(MDB_route_rec_node(recs[i])); n && n->link_at < p->links.size())
                __builtin_prefetch(p->links.data() + n->link_at);
        }
    }

    // (A reference stays valid until the next call: making room may drop what is kept.)
    Road_t& at(std::uint32_t road)
    {
        if (Road_t* known = part->roads.find(road)) return *known;
        constexpr std::size_t more = sizeof(Road_t) + MDB_finish_memo_type::kEntryBytes;
        if (!memo->room(more)) {
            spare = Road_t{};  // no room at all: read, not kept
            return spare;
        }
        try {
            Road_t& r = part->roads.insert(road);
            memo->bytes += more;
            return r;
        } catch (const std::bad_alloc&) {
            memo->room(memo->budget + 1);
            spare = Road_t{};
            return spare;
        }
    }

    // The node as MDB_describe_node_read reads it, its links into scratch.
    int describeRead(std::int32_t node, MDB_desc_node_type* read, MDB_desc_scratch_type* scratch)
    {
        if (const Node_t* known = part->nodes.find(static_cast<std::uint32_t>(node))) {
            const Node_t& n = *known;
            *read = MDB_desc_node_type{};
            read->id = node;
            read->header_read = true;
            read->node = n.node;
            if (n.query_at != MDB_finish_memo_map_type::kNoQuery) {
                read->query = part->queries[n.query_at];
            } else {
                read->query.id = node;
                read->query.flags = n.flags;
            }
            read->restr_pos = n.restr_pos;
            scratch->count = n.count;
            std::copy_n(part->links.data() + n.link_at, n.count, scratch->links);
            return MDB_OK;
        }
        const int st = MDB_describe_node_read(slot, node, read, scratch);
        if (st != MDB_OK) return st;
        // A node with restriction records keeps its whole query: its records are read through it.
        const bool restricted = (read->query.flags & MDB_NODE_RESTRICTED) != 0;
        const std::size_t more = sizeof(Node_t) + MDB_finish_memo_type::kEntryBytes +
                                 static_cast<std::size_t>(scratch->count) * sizeof(MDB_link_type) +
                                 (restricted ? sizeof(MDB_node_query_type) : 0);
        if (!memo->room(more)) return st;
        try {
            Node_t n;
            n.node = read->node;
            n.flags = read->query.flags;
            n.count = static_cast<std::uint8_t>(scratch->count);
            n.restr_pos = read->restr_pos;
            n.link_at = static_cast<std::uint32_t>(part->links.size());
            if (restricted) {
                part->queries.push_back(read->query);
                n.query_at = static_cast<std::uint32_t>(part->queries.size() - 1);
            }
            part->links.insert(part->links.end(), scratch->links, scratch->links + scratch->count);
            part->nodes.insert(static_cast<std::uint32_t>(node)) = n;
            memo->bytes += more;
        } catch (const std::bad_alloc&) {
            // Short of memory: the node is read again next time.
            memo->room(memo->budget + 1);
        }
        return st;
    }
};

int routeResultKindOf(void* data, const MDB_link_type* link, int* kind)
{
    auto* known = static_cast<RouteResultRoads_t*>(data);
    if (!known || !link || !kind || !known->part) return MDB_BAD_DATA;
    RouteResultRoads_t::Road_t& r = known->at(link->road);
    if (r.kind_status < 0) r.kind_status = MDB_link_road_kind(known->slot->map, link, &r.kind);
    *kind = r.kind;
    return r.kind_status;
}

// The kind of a road as the route takes it (0 when it cannot be read).
int routeResultKind(RouteResultRoads_t* known, std::uint32_t road)
{
    MDB_link_type l;
    l.road = road;
    int kind = 0;
    return routeResultKindOf(known, &l, &kind) == MDB_OK ? known->takenAs(kind) : 0;
}

std::uint32_t routeResultFirstLabel(RouteResultRoads_t* known, std::uint32_t road)
{
    if (road == MDB_ROUTE_NO_ROAD) return 0;
    RouteResultRoads_t::Road_t& r = known->at(road);
    if (!r.label_read) {
        r.label_read = true;
        MDB_ulnk_hdr_type rec;
        if (MDB_road_get(known->slot->map, static_cast<std::int32_t>(road), &rec) == MDB_OK && rec.label_count != 0)
            r.label = static_cast<std::uint32_t>(rec.labels[0]);
    }
    return r.label;
}

// Reads a road's record and keeps what the pass asks of it: whether it has a step mark table or
// a node link table, and its flag. False when it cannot be read (it then has neither).
bool routeResultRoadRecord(RouteResultRoads_t* known, std::uint32_t road, MDB_ulnk_hdr_type* rec)
{
    const bool read = MDB_road_get(known->slot->map, static_cast<std::int32_t>(road), rec) == MDB_OK;
    RouteResultRoads_t::Road_t& r = known->at(road);
    r.tables = read && (rec->mark_kind != 0 || rec->link_table != 0) ? 1 : 0;
    r.flag = read && (rec->bit_stream ? (rec->flags & 0x08) != 0 : rec->kind != 0xF0 && (rec->kind & 0x02) != 0);
    return read && r.tables == 1;
}

// The restriction marks (mask 0x11) on road between nodes a and b, as MDB_stretch_marks finds
// them; a road without a step mark table or node link table has none (its record is read once).
MDB_stretch_marks_type routeResultStretch(RouteResultRoads_t* known, std::uint32_t road, std::uint32_t a, std::uint32_t b)
{
    MDB_stretch_marks_type marks;
    if (road == MDB_ROUTE_NO_ROAD || a == MDB_ROUTE_NO_NODE || b == MDB_ROUTE_NO_NODE) return marks;
    if (known->at(road).tables == 0) return marks;
    MDB_ulnk_hdr_type rec;
    if (!routeResultRoadRecord(known, road, &rec)) return marks;
    if (MDB_stretch_marks(known->slot->map, &rec, static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), 0x11, &marks) != MDB_OK)
        marks = MDB_stretch_marks_type{};
    return marks;
}

// The road record's flag: bit 3 of the flag byte of a bit-stream record, bit 1 of the byte
// before a byte record.
bool routeResultRoadFlag(RouteResultRoads_t* known, std::uint32_t road)
{
    if (road == MDB_ROUTE_NO_ROAD) return false;
    if (known->at(road).tables < 0) {
        MDB_ulnk_hdr_type rec;
        routeResultRoadRecord(known, road, &rec);
    }
    return known->at(road).flag;
}

// Whether a road's first and last steps are routing nodes (MDB_road_attrs); no when its record
// cannot be read.
bool routeResultWholeRoad(RouteResultRoads_t* known, std::uint32_t road)
{
    if (known->at(road).whole < 0) {
        MDB_ulnk_hdr_type rec;
        bool whole = false;
        const bool read = MDB_road_get(known->slot->map, static_cast<std::int32_t>(road), &rec) == MDB_OK &&
                          MDB_road_attrs(known->slot->map, &rec, nullptr, nullptr, nullptr, &whole, nullptr) == MDB_OK;
        known->at(road).whole = read && whole ? 1 : 0;
    }
    return known->at(road).whole == 1;
}

// The number of a node's links on road (0 when the node cannot be read).
int routeResultLinksOnRoad(RouteResultRoads_t* known, std::uint32_t node, std::uint32_t road)
{
    const auto onRoad = [road](const MDB_link_type* links, int count) {
        return static_cast<int>(std::count_if(links, links + count, [road](const MDB_link_type& l) { return l.road == road; }));
    };
    // A kept node's links are counted where they are kept.
    if (const RouteResultRoads_t::Node_t* kept = known->part->nodes.find(node))
        return onRoad(known->part->links.data() + kept->link_at, kept->count);
    MDB_desc_scratch_type& scratch = known->scratch;
    scratch.count = 0;
    MDB_desc_node_type read;
    if (known->describeRead(static_cast<std::int32_t>(node), &read, &scratch) != MDB_OK) return 0;
    return onRoad(scratch.links, scratch.count);
}

// Record i - 1 gets the whole-road mark when its leg to record i (a record without a code yet,
// or the last before a map change) is one whole road: the road runs from the one node to the
// other, has only one link at each of them, and its first and last steps are routing nodes.
void routeResultMarkWholeRoad(RouteResultRoads_t* known, const MDB_rte_map_type* slot, MDB_route_node_rec_type* recs,
                              std::uint32_t i)
{
    MDB_route_node_rec_type& p = recs[i - 1];
    const std::uint32_t road = MDB_route_rec_road(p);
    const int code = recs[i].maneuver & 0x1F;
    if (!slot || !slot->map || p.map_id != recs[i].map_id || road == MDB_ROUTE_NO_ROAD ||
        (code != MDB_MAN_NONE && code != MDB_MAN_BEFORE_MAP_CHANGE))
        return;
    known->use(slot);
    if (!routeResultWholeRoad(known, road)) return;
    if (routeResultLinksOnRoad(known, MDB_route_rec_node(p), road) == 1 &&
        routeResultLinksOnRoad(known, MDB_route_rec_node(recs[i]), road) == 1)
        p.rec_flags |= 0x80;
}

// The link on road with the direction bit among a node's links as the pass reads them (its
// other links stay in scratch); false when the node has none or cannot be read.
bool routeResultLinkOn(RouteResultRoads_t* known, std::uint32_t node, std::uint32_t road, bool direction,
                       MDB_desc_scratch_type* scratch, MDB_desc_node_type* read, MDB_link_type* link)
{
    if (known->describeRead(static_cast<std::int32_t>(node), read, scratch) != MDB_OK) return false;
    for (int k = 0; k < scratch->count; ++k)
        if (scratch->links[k].road == road && ((scratch->links[k].flags & MDB_LINK_DIRECTION) != 0) == direction) {
            *link = scratch->links[k];
            return true;
        }
    return false;
}

constexpr std::size_t kRouteResultOverrides = 64;  // class overrides of a node read at most

// The records the manoeuvre loop has not come to yet wait at the end of the result's area, so
// that the records it inserts (passed nodes, forks) and merges move only the records up to the
// next one: during the loop the result counts those, and size() is where the waiting ones
// begin.
struct RouteResultTail_t {
    MDB_route_result_type* result;
    MDB_route_node_rec_type* recs;
    std::uint32_t first = 0;  // where the first waiting record lies
    std::uint32_t waiting = 0;

    // (in_place: the first records left in place, the first two by default.)
    RouteResultTail_t(MDB_route_result_type* r, std::size_t area, std::uint32_t in_place = 2)
        : result(r), recs(reinterpret_cast<MDB_route_node_rec_type*>(reinterpret_cast<std::uint8_t*>(r) + r->recs_offset))
    {
        const auto room = static_cast<std::uint32_t>((area - r->recs_offset) / sizeof(MDB_route_node_rec_type));
        const std::uint32_t kept = std::min<std::uint32_t>(r->rec_count, in_place);
        waiting = r->rec_count - kept;
        first = room - waiting;
        std::memmove(&recs[first], &recs[kept], std::size_t{waiting} * sizeof(MDB_route_node_rec_type));
        r->rec_count = kept;
    }
    RouteResultTail_t(const RouteResultTail_t&) = delete;
    RouteResultTail_t& operator=(const RouteResultTail_t&) = delete;
    ~RouteResultTail_t() { close(); }

    std::size_t size() const { return result->recs_offset + std::size_t{first} * sizeof(MDB_route_node_rec_type); }
    // Whether record i has a record after it (brought up when it waits).
    bool next(std::uint32_t i)
    {
        while (result->rec_count < i + 2 && waiting != 0) {
            recs[result->rec_count++] = recs[first++];
            --waiting;
        }
        return i + 1 < result->rec_count;
    }
    // Every record back in one run.
    void close()
    {
        std::memmove(&recs[result->rec_count], &recs[first], std::size_t{waiting} * sizeof(MDB_route_node_rec_type));
        result->rec_count += waiting;
        first += waiting;
        waiting = 0;
    }
};

// The route on either side of record i's node within its map (MDB_desc_route_type), walked along
// the legs of the records in place: asked only at nodes with restrictions of more than three
// nodes, where the walk ahead brings up the waiting records it needs.
struct RouteResultPath_t {
    const MDB_rte_map_type* slot;
    RouteResultTail_t* tail;
    std::uint32_t i;

    MDB_desc_route_type route() { return {&RouteResultPath_t::fill, this}; }

    static int fill(void* data, int side, int want, std::uint32_t* nodes, std::uint32_t* roads)
    {
        const auto* p = static_cast<const RouteResultPath_t*>(data);
        const MDB_route_node_rec_type* recs = p->tail->recs;
        int got = 0;
        const auto put = [&](std::uint32_t node, std::uint32_t road) {
            if (got < want) nodes[got] = node, roads[got++] = road;
        };
        std::vector<MDB_link_type> links;
        // The links of record j's leg, false when it leaves the map or cannot be walked.
        const auto leg = [&](std::uint32_t j) {
            return recs[j].map_id == recs[p->i].map_id && recs[j + 1].map_id == recs[p->i].map_id &&
                   MDB_route_rec_road(recs[j]) != MDB_ROUTE_NO_ROAD &&
                   MDB_route_leg_links(p->slot, recs[j], MDB_route_rec_node(recs[j + 1]), &links) && !links.empty();
        };
        if (side == 0) {
            // Back from the next record's node: the leg's inner nodes, then its own.
            for (std::uint32_t j = p->i; j-- > 0 && got < want && leg(j);) {
                for (std::size_t k = links.size() - 1; k-- > 0;) put(links[k].target, MDB_route_rec_road(recs[j]));
                put(MDB_route_rec_node(recs[j]), MDB_route_rec_road(recs[j]));
            }
        } else {
            for (std::uint32_t j = p->i; got < want && p->tail->next(j) && leg(j); ++j)
                for (const MDB_link_type& l : links) put(l.target, MDB_route_rec_road(recs[j]));
        }
        return got;
    }
};

// Whether a class override of more than three nodes names the route's path up to record i's
// node (route) with link as its last link.
bool routeResultLongOverride(const MDB_rte_map_type* slot, const MDB_desc_node_type& read, const MDB_restr_type& r,
                             const MDB_link_type& link, const MDB_desc_route_type& route)
{
    std::uint32_t roads[MDB_RESTR_MAX_NODES - 1];
    const int at = r.node_count - 2;  // the node its last link leaves
    return r.nodes[at] == static_cast<std::uint32_t>(read.id) && r.nodes[at + 1] == link.target &&
           MDB_restr_roads(slot, &read.query, &r, roads) == MDB_OK && roads[at] == link.road &&
           MDB_route_drives_path(route, r, roads, at, false);
}

// The class the route's link from a node by link has, arriving by the road arriving: at a node
// with restriction records a class override between the two roads gives it its own class (its
// time condition tested at the seconds the route has taken to the node, reached); the link's
// class otherwise. read and scratch: the node and its links as routeResultLinkOn read them.
// An override of more than three nodes applies when the route drove its path up to the link
// (route).
int routeResultLinkClass(RouteResultRoads_t* known, const MDB_rte_cfg_type* cfg, std::uint64_t reached,
                         const MDB_desc_node_type& read, const MDB_desc_scratch_type& scratch, const MDB_link_type& link,
                         std::uint32_t arriving, const MDB_desc_route_type& route)
{
    const int own = MDB_link_class(link);
    if (!(read.query.flags & MDB_NODE_RESTRICTED) || arriving == MDB_ROUTE_NO_ROAD) return own;
    int in = -1;
    for (int k = 0; k < scratch.count && in < 0; ++k)
        if (scratch.links[k].road == arriving) in = scratch.links[k].road_index;
    if (in < 0) return own;
    const MDB_rte_cfg_type& c = MDB_rte_cfg_or_default(cfg);
    const auto seconds = static_cast<std::uint32_t>(std::min<std::uint64_t>(reached, 0xFFFFFFFFu));
    MDB_class_override_best_type best;
    std::size_t seen = 0;
    MDB_restr_iter_type it;
    MDB_restr_type r;
    for (int st = MDB_restr_first(known->slot, read.restr_pos, &read.query, &it, &r); st == MDB_OK && seen < kRouteResultOverrides;
         st = MDB_restr_next(known->slot, &it, &r)) {
        if (!MDB_is_class_override(&r)) continue;
        ++seen;
        if (r.node_count > 3) {
            if (!routeResultLongOverride(known->slot, read, r, link, route)) continue;
        } else if (!MDB_class_override_joins(r, static_cast<std::uint8_t>(in), link.road_index)) {
            continue;
        }
        best.offer(MDB_class_override_rank(known->slot->map, r, c, seconds));
    }
    return best.found ? best.roadClass() : own;
}

// Where record i's leaving link ends at a node T that is not the next record's (on roads below
// level 3, roundabouts and ramps, whose nodes guidance must see), a record for T is inserted
// after i: i keeps the link's length and its own time for it (the extra seconds over the
// class's time kept; the class that of an override between the arriving road and i's own at a
// node with restriction records, reached the seconds into the route at i's node), the new
// record takes the rest, no code, and as turn angle the bend of the road at T. 1 when a link cannot be found (the new record is still inserted
// when only the way on from T is missing), 2 without room for the record.
int routeResultInsertPassedNode(RouteResultTail_t* tail, RouteResultRoads_t* known, const MDB_rte_map_type* slot,
                                const MDB_rte_cfg_type* cfg, const MDB_route_ctx_type& times, std::uint32_t i, std::uint32_t arriving,
                                std::uint64_t reached)
{
    MDB_route_result_type* result = tail->result;
    MDB_route_node_rec_type* recs = tail->recs;
    const MDB_route_node_rec_type& r = recs[i];
    const std::uint32_t road = MDB_route_rec_road(r);
    if (!slot || !slot->map || road == MDB_ROUTE_NO_ROAD || recs[i + 1].map_id != r.map_id) return MDB_OK;
    known->use(slot);
    const bool direction = (r.rec_flags & 0x40) != 0;
    MDB_desc_scratch_type& scratch = known->scratch;
    scratch.count = 0;
    MDB_desc_node_type read;
    MDB_link_type link;
    if (!routeResultLinkOn(known, MDB_route_rec_node(r), road, direction, &scratch, &read, &link)) return MDB_BAD_DATA;
    // (A road that passes the node twice has two such links: either may lead to the next record.)
    for (int k = 0; k < scratch.count; ++k)
        if (scratch.links[k].road == road && scratch.links[k].target == MDB_route_rec_node(recs[i + 1])) return MDB_OK;
    const int kind = routeResultKind(known, road);
    if (MDB_link_road_level(link) >= 3 && kind != 1 && kind != MDB_ROAD_KIND_RAMP) return MDB_OK;
    // (The path walk below may bring up waiting records: the room it leaves stays the same.)
    if (std::uint64_t{result->recs_offset} + (std::uint64_t{result->rec_count} + 1) * sizeof(MDB_route_node_rec_type) > tail->size())
        return MDB_NO_ROOM;
    RouteResultPath_t path{slot, tail, i};
    const std::uint64_t f =
        times.class_time_factor[routeResultLinkClass(known, cfg, reached, read, scratch, link, arriving, path.route())];
    const std::uint64_t own = std::uint64_t{r.length} * f / 1024 + 1;
    const std::uint64_t extra = r.time > own ? r.time - own : 0;
    const std::uint64_t kept = std::min<std::uint64_t>(extra + std::uint64_t{link.length} * f / 1024 + 1, 0xFFFFFFFFu);
    MDB_route_node_rec_type passed = r;
    passed.maneuver = 0;
    passed.delay = 0;
    passed.node_lo = static_cast<std::uint16_t>(link.target & 0xFFFF);
    passed.node_hi = static_cast<std::uint8_t>((link.target >> 16) & 0xFF);
    passed.rec_flags = static_cast<std::uint8_t>(r.rec_flags & 0x40);
    passed.time = r.time > kept ? static_cast<std::uint32_t>(r.time - kept) : 1;
    passed.length = r.length > link.length ? r.length - link.length : 1;
    recs[i].time = static_cast<std::uint32_t>(kept);
    recs[i].length = link.length;
    int st = MDB_OK;
    MDB_link_type on;
    if (routeResultLinkOn(known, link.target, road, direction, &scratch, &read, &on)) {
        passed.node_lat = read.node.pos.lat;
        passed.node_lon = read.node.pos.lon;
        // The other link of the road at T: the first when the way on is not the first, else the
        // second.
        int first = -1, second = -1, onward = -1;
        for (int k = 0; k < scratch.count; ++k) {
            if (scratch.links[k].road != road) continue;
            if (onward < 0 && ((scratch.links[k].flags & MDB_LINK_DIRECTION) != 0) == direction) onward = k;
            if (first < 0) first = k;
            else if (second < 0) second = k;
        }
        const int other = onward != first ? first : second;
        if (other >= 0) {
            const std::uint8_t angle = static_cast<std::uint8_t>(on.heading - scratch.links[other].heading + 128);
            passed.rec_flags = static_cast<std::uint8_t>(passed.rec_flags | ((angle / 4) & 0x3F));
        }
    } else {
        st = MDB_BAD_DATA;
    }
    std::memmove(&recs[i + 2], &recs[i + 1], (result->rec_count - i - 1) * sizeof(MDB_route_node_rec_type));
    recs[i + 1] = passed;
    ++result->rec_count;
    return st;
}

// How the route comes to a record's node: by the previous record's road (from its node, the
// direction bit of its link, its length), or for the first record by the start position's road
// from the position (no node there).
struct RouteResultArrival_t {
    std::uint32_t road = MDB_ROUTE_NO_ROAD;
    int direction = 0;
    std::uint32_t from = MDB_ROUTE_NO_NODE;
    std::uint32_t length = 0;
};

RouteResultArrival_t routeResultArrivalAt(const MDB_route_node_rec_type* recs, std::uint32_t i)
{
    const MDB_route_node_rec_type& p = recs[i - 1];
    return {MDB_route_rec_road(p), (p.rec_flags >> 6) & 1, MDB_route_rec_node(p), p.length};
}

// The arrival at the first record's node from a start that lies off it on a road of its map:
// by the start's road, the direction bit that of the way from the start's other node (its link
// there points back to that node). No road when the start lies on the node (its road then says
// nothing of how the route comes there) or the link cannot be read.
RouteResultArrival_t routeResultStartArrival(RouteResultRoads_t* known, const MDB_rte_map_type* slot,
                                             const MDB_road_pos_type* start, const MDB_route_node_rec_type& first)
{
    RouteResultArrival_t a;
    const std::uint32_t node = MDB_route_rec_node(first);
    if (!slot || !slot->map || start->map_id != first.map_id || start->road_id < 0 || (start->flags & MDB_RPOS_MOVED)) return a;
    const bool atA = start->node_a >= 0 && static_cast<std::uint32_t>(start->node_a) == node;
    const std::int32_t other = atA ? start->node_b : start->node_a;
    if ((atA ? start->dist_a : start->dist_b) == 0 || other < 0) return a;
    known->use(slot);
    MDB_desc_scratch_type& scratch = known->scratch;
    scratch.count = 0;
    MDB_desc_node_type read;
    if (known->describeRead(static_cast<std::int32_t>(node), &read, &scratch) != MDB_OK) return a;
    const std::uint32_t road = static_cast<std::uint32_t>(start->road_id);
    for (int k = 0; k < scratch.count; ++k)
        if (scratch.links[k].road == road && scratch.links[k].target == static_cast<std::uint32_t>(other)) {
            a.road = road;
            a.direction = (scratch.links[k].flags & MDB_LINK_DIRECTION) ? 0 : 1;
            return a;
        }
    return a;
}

// The manoeuvre code at record i of the records in place (tail's), arriving as `in` says, from the node's
// description.
int routeResultManeuver(RouteResultRoads_t* known, const MDB_rte_map_type* slot, const MDB_rte_cfg_type* cfg,
                        RouteResultTail_t* tail, std::uint32_t i, const RouteResultArrival_t& in, int previous,
                        std::uint32_t bridge_map_id, MDB_rec_node_facts_type* facts)
{
    const MDB_route_node_rec_type* recs = tail->recs;
    *facts = MDB_rec_node_facts_type{};
    facts->turn = static_cast<std::uint8_t>((recs[i].rec_flags & 0x3F) * 4);
    const MDB_route_node_rec_type& r = recs[i];
    const std::uint32_t inRoad = in.road, outRoad = MDB_route_rec_road(r);
    if (!slot || !slot->map || inRoad == MDB_ROUTE_NO_ROAD || outRoad == MDB_ROUTE_NO_ROAD) return MDB_MAN_NONE;
    known->use(slot);
    const std::uint8_t turn = static_cast<std::uint8_t>((r.rec_flags & 0x3F) * 4);
    const MDB_desc_road_type arriving{inRoad, in.direction, routeResultKind(known, inRoad)};
    const MDB_desc_road_type leaving{outRoad, (r.rec_flags >> 6) & 1, routeResultKind(known, outRoad)};
    MDB_desc_scratch_type& scratch = known->scratch;
    scratch.count = 0;
    MDB_node_desc_type d;
    MDB_desc_node_type read;
    RouteResultPath_t path{slot, tail, i};
    const MDB_desc_route_type route = path.route();
    if (known->describeRead(static_cast<std::int32_t>(MDB_route_rec_node(r)), &read, &scratch) != MDB_OK ||
        MDB_describe_node_from(slot, cfg, &scratch, read, turn, arriving, leaving, &d, nullptr, nullptr, &routeResultKindOf,
                               known, &route) != MDB_OK)
        return MDB_turn_code(turn);
    int inClass = 0, inLevel = 0, outClass = 0, outLevel = 0;
    bool inOneWay = false, outOneWay = false;
    for (int k = 0; k < scratch.count; ++k) {
        const MDB_link_type& l = scratch.links[k];
        if (l.road == inRoad) {
            inClass = MDB_link_class(l);
            inLevel = MDB_link_road_level(l);
            inOneWay = inOneWay || (l.flags & MDB_LINK_ONEWAY_MASK) != 0;
        }
        if (l.road == outRoad) {
            outClass = MDB_link_class(l);
            outLevel = MDB_link_road_level(l);
            outOneWay = outOneWay || (l.flags & MDB_LINK_ONEWAY_MASK) != 0;
        }
    }
    const bool leftHand = (slot->flags & MDB_SLOT_LEFT_HAND) != 0;
    // The arriving mark lies next to this node on the arriving stretch, the leaving mark next to
    // it on the leaving one.
    const bool arrivingMark = routeResultStretch(known, inRoad, in.from, MDB_route_rec_node(r)).last_mark;
    const MDB_stretch_marks_type out = routeResultStretch(known, outRoad, MDB_route_rec_node(r), MDB_route_rec_node(recs[i + 1]));
    const std::uint32_t inName = routeResultFirstLabel(known, inRoad), outName = routeResultFirstLabel(known, outRoad);
    const auto named = [](std::uint32_t label) { return label != 0 && label != 0xFFFFFFFFu; };
    facts->described = true;
    facts->desc = d;
    facts->arriving_kind = arriving.kind;
    facts->leaving_kind = leaving.kind;
    facts->arriving_class = inClass;
    facts->arriving_level = inLevel;
    facts->arriving_mark = arrivingMark;
    facts->signs = out.signs;
    facts->arriving_named = named(inName);
    facts->leaving_named = named(outName);
    facts->left_hand = leftHand;
    return MDB_classify_maneuver(turn, arriving.kind, leaving.kind, inClass, outClass, inLevel, outLevel, arrivingMark,
                                 out.first_mark, &d, bridge_map_id != 0 && slot->map_id == bridge_map_id, previous, in.length,
                                 leftHand, inOneWay && outOneWay, inName, outName);
}

// Where the route goes on without a manoeuvre from a road onto one whose record's flag differs,
// the record says so: code 26, its marks cleared, bit 6 set when the leaving road's flag is
// clear.
void routeResultFlagChange(RouteResultRoads_t* known, const MDB_rte_map_type* slot, MDB_route_node_rec_type* recs,
                           std::uint32_t i, std::uint32_t in)
{
    const std::uint32_t out = MDB_route_rec_road(recs[i]);
    if (!slot || !slot->map || in == MDB_ROUTE_NO_ROAD || out == MDB_ROUTE_NO_ROAD || in == out) return;
    known->use(slot);
    const bool leaving = routeResultRoadFlag(known, out);
    if (routeResultRoadFlag(known, in) == leaving) return;
    recs[i].maneuver = static_cast<std::uint8_t>(MDB_MAN_ROAD_FLAG_CHANGE | (leaving ? 0 : 0x40));
}

using RouteResultExits_t = MDB_roundabout_exits_type;

// Most nodes one record's leg is walked along (a leg passes the nodes of one road).
constexpr int kRouteResultLegLinks = 65536;
// Most records the finishing pass inserts for nodes a route passes.
constexpr std::uint32_t kRouteResultPassedNodes = kRouteResultLegLinks;

// The way on along a road by a direction bit among a node's links: the last such link, of two
// (a road that passes the node twice) the one that reaches `to`; -1 when there is none.
int routeResultOnward(const MDB_link_type* links, int count, std::uint32_t road, bool direction, std::uint32_t to)
{
    int onward = -1;
    for (int k = 0; k < count; ++k) {
        const MDB_link_type& l = links[k];
        if (l.road == road && ((l.flags & MDB_LINK_DIRECTION) != 0) == direction &&
            (onward < 0 || links[onward].target != to || l.target == to))
            onward = k;
    }
    return onward;
}

// Walks a record's leg: from its node along its road by its direction bit, node by node, to the
// node `to` (the next record's). read(node, &links, &count) gives a node's links (false: it
// cannot be read); visit(step, links, count, onward) is called at each node before `to` with
// the way on there, and false from it ends the walk. True when the walk came to `to` (which is
// not read).
template <typename Read, typename Visit>
bool routeResultWalkLeg(std::uint32_t from, std::uint32_t road, bool direction, std::uint32_t to, Read&& read, Visit&& visit)
{
    std::uint32_t at = from;
    for (int step = 0; step < kRouteResultLegLinks; ++step) {
        const MDB_link_type* links = nullptr;
        int count = 0;
        if (!read(at, &links, &count)) return false;
        const int onward = routeResultOnward(links, count, road, direction, to);
        if (!visit(step, links, count, onward) || onward < 0) return false;
        if (links[onward].target == to) return true;
        at = links[onward].target;
    }
    return false;
}

// The exits at one node of a roundabout walk (scratch: the node's links, back: the link the
// route arrives by, onward: the way on along the roundabout or -1): every enterable link other
// than those two and the roundabout road's own (at the leg's last node, other roundabouts' too)
// counts by its side of the way on, a right angle from it by the traffic's side.
void routeResultExitsAt(RouteResultRoads_t* known, const MDB_desc_scratch_type& scratch, std::uint32_t road, int back,
                        int onward, bool last, bool left_hand, RouteResultExits_t* exits)
{
    const std::uint8_t arrival = static_cast<std::uint8_t>(scratch.links[back].heading + 128);
    const std::uint8_t c = static_cast<std::uint8_t>((onward >= 0 ? scratch.links[onward].heading : arrival) - arrival);
    bool first = false, second = false;
    for (int k = 0; k < scratch.count; ++k) {
        const MDB_link_type& l = scratch.links[k];
        if (k == onward || k == back || l.road == road || (l.flags & 0x2) || l.target == 0xFFFFFFFFu) continue;
        if (last && routeResultKind(known, l.road) == MDB_ROAD_KIND_ROUNDABOUT) continue;
        const std::uint8_t a = static_cast<std::uint8_t>(static_cast<std::uint8_t>(l.heading - arrival) - c);
        if (a < 112 || (a <= 144 && !left_hand))
            first = true;
        else
            second = true;
    }
    exits->first += first ? 1 : 0;
    exits->second += second ? 1 : 0;
}

// Counts the exits the route passes on record i's roundabout road, walking its leg from i's
// node to the next record's (its leg may pass nodes without records of their own): at each
// node the way back is the last link on the road without i's direction bit; at the leg's last
// node, where the road may end, another roundabout road goes on. i's own node counts only when
// the route started on the roundabout before it (start_road: the start's road, whose link back
// also serves as the way back there; -1 none). The walk ends where the way on or back is
// missing. A record on another road forgets the exits counted.
void routeResultCountExits(RouteResultRoads_t* known, const MDB_rte_map_type* slot, const MDB_route_node_rec_type* recs,
                           std::uint32_t i, RouteResultExits_t* exits, std::int32_t start_road = -1)
{
    const MDB_route_node_rec_type& r = recs[i];
    const std::uint32_t road = MDB_route_rec_road(r);
    if (!slot || !slot->map || road == MDB_ROUTE_NO_ROAD) return;
    known->use(slot);
    if (routeResultKind(known, road) != MDB_ROAD_KIND_ROUNDABOUT) {
        *exits = RouteResultExits_t{};  // (a roundabout the route did not leave counts for no other)
        return;
    }
    const std::uint32_t to = MDB_route_rec_node(recs[i + 1]);
    const bool direction = ((r.rec_flags >> 6) & 1) != 0;
    const bool leftHand = (slot->flags & MDB_SLOT_LEFT_HAND) != 0;
    MDB_desc_scratch_type& scratch = known->scratch;
    const auto read = [known, &scratch](std::uint32_t node, const MDB_link_type** links, int* count) {
        scratch.count = 0;
        MDB_desc_node_type read;
        if (known->describeRead(static_cast<std::int32_t>(node), &read, &scratch) != MDB_OK) return false;
        *links = scratch.links;
        *count = scratch.count;
        return true;
    };
    // The way back at a node; at the first one, with a start road, also a link on that road.
    const auto back = [&](bool fromStart) {
        int b = -1;
        for (int k = 0; k < scratch.count; ++k) {
            const MDB_link_type& l = scratch.links[k];
            if (((l.flags & MDB_LINK_DIRECTION) != 0) != direction &&
                (l.road == road || (fromStart && l.road == static_cast<std::uint32_t>(start_road))))
                b = k;
        }
        return b;
    };
    const bool reached = routeResultWalkLeg(MDB_route_rec_node(r), road, direction, to, read,
                                            [&](int step, const MDB_link_type*, int, int onward) {
                                                const bool fromStart = step == 0 && start_road >= 0;
                                                const int b = back(fromStart);
                                                if (fromStart && b < 0) return false;
                                                if ((step > 0 || fromStart) && b >= 0 && onward >= 0)
                                                    routeResultExitsAt(known, scratch, road, b, onward, false, leftHand, exits);
                                                return true;
                                            });
    // The leg's last node.
    const MDB_link_type* links = nullptr;
    int count = 0;
    if (!reached || !read(to, &links, &count)) return;
    const int b = back(false);
    int onward = routeResultOnward(links, count, road, direction, to);
    // The roundabout goes on as another road.
    for (int k = 0; k < count && onward < 0; ++k)
        if (k != b && routeResultKind(known, links[k].road) == MDB_ROAD_KIND_ROUNDABOUT) onward = k;
    if (b >= 0) routeResultExitsAt(known, scratch, road, b, onward, true, leftHand, exits);
}

// The road of a start that lies on a roundabout before the first record's node (not on the node
// itself), whose exits there the route passes: -1 for any other start.
std::int32_t routeResultRoundaboutStart(const RouteResultRoads_t& known, const MDB_road_pos_type* start,
                                        const MDB_route_node_rec_type* recs, std::uint32_t count)
{
    if (count == 0 || start->map_id != recs[0].map_id || start->road_id < 0) return -1;
    if (known.takenAs(static_cast<int>((start->flags >> MDB_RPOS_KIND_SHIFT) & 7)) != MDB_ROAD_KIND_ROUNDABOUT) return -1;
    const std::uint32_t node = MDB_route_rec_node(recs[0]);
    const bool atA = start->node_a >= 0 && static_cast<std::uint32_t>(start->node_a) == node;
    const std::uint32_t dist = atA ? start->dist_a : start->dist_b;
    if (!(start->flags & MDB_RPOS_MOVED) && dist == 0) return -1;
    return start->road_id;
}

// A code that leaves a roundabout with the exit taken, by the exits counted since the route
// came onto it (which go back to none): bits 6 and 7 hold the exit's number less one, from the
// fifth to the eighth exit less five with code 18 or 19; past the eighth the plain turn.
std::uint8_t routeResultLeaveRoundabout(int code, RouteResultExits_t* exits)
{
    std::uint32_t k = 0;
    if (code == MDB_MAN_LEAVE_ROUNDABOUT) {
        k = exits->first;
        if (k == 0 && exits->second != 0) {
            k = exits->second;
            code = MDB_MAN_LEAVE_ROUNDABOUT_RIGHT;
        }
    } else {
        k = exits->second;
        if (k == 0 && exits->first != 0) {
            k = exits->first;
            code = MDB_MAN_LEAVE_ROUNDABOUT;
        }
    }
    *exits = RouteResultExits_t{};
    const std::uint32_t m = k == 0 ? 0 : k - 1;
    const bool right = code == MDB_MAN_LEAVE_ROUNDABOUT_RIGHT;
    if (m >= 8) return static_cast<std::uint8_t>(right ? 6 : 2);
    if (m >= 4) return static_cast<std::uint8_t>(((m & 3) << 6) | (right ? MDB_MAN_LEAVE_ROUNDABOUT_FAR_RIGHT : MDB_MAN_LEAVE_ROUNDABOUT_FAR));
    return static_cast<std::uint8_t>((m << 6) | code);
}

int routeResultCode(const MDB_route_node_rec_type& r)
{
    return r.maneuver & 0x1F;
}

// The code of record i inside its map, with its marks, and the revision of the previous record
// (before: the facts of its node; here: this node's, filled in); the exits counted go with a
// code that leaves a roundabout. Returns the code.
// (state: the code the pass carries from the record before, which a merge or a keep fork may
// have left other than that record's own; *revised: whether the record before was revised.)
// The first record (i 0) arrives as `in` says and revises nothing. (tail: the records in place.)
int routeResultCodeRecord(RouteResultRoads_t* known, const MDB_rte_map_type* slot, const MDB_rte_cfg_type* cfg,
                    RouteResultTail_t* tail, std::uint32_t i, const RouteResultArrival_t& in, int previous,
                    std::uint32_t bridge_map_id, const MDB_rec_node_facts_type& before, MDB_rec_node_facts_type* here,
                    RouteResultExits_t* exits, int state, bool* revised)
{
    MDB_route_node_rec_type* recs = tail->recs;
    int code = routeResultManeuver(known, slot, cfg, tail, i, in, previous, bridge_map_id, here);
    std::uint8_t marks = static_cast<std::uint8_t>(recs[i].maneuver & 0xE0);
    code = MDB_mark_maneuver(code, *here, state, in.length, i == 0, &marks);
    *revised = false;
    const int own = i == 0 ? MDB_MAN_NONE : recs[i - 1].maneuver & 0x1F;
    if (i > 0 && here->described && own != MDB_MAN_BEFORE_MAP_CHANGE && own != MDB_MAN_AFTER_MAP_CHANGE) {
        int s = state;
        *revised = MDB_revise_previous(&recs[i - 1], recs[i].length, *here, before, &s, &code, &marks);
    }
    // Mark 0x20 sends the reader to the next record's road for the name: never to a record
    // without one (the last before a map change).
    if (MDB_route_rec_road(recs[i + 1]) == MDB_ROUTE_NO_ROAD) marks = static_cast<std::uint8_t>(marks & ~0x20);
    if (code == MDB_MAN_LEAVE_ROUNDABOUT || code == MDB_MAN_LEAVE_ROUNDABOUT_RIGHT)
        recs[i].maneuver = routeResultLeaveRoundabout(code, exits);
    else
        recs[i].maneuver = static_cast<std::uint8_t>(marks | (code & 0x1F));
    if (code == MDB_MAN_NONE) routeResultFlagChange(known, slot, recs, i, in.road);
    return code;
}

// A record that goes on along the road it arrived by without a manoeuvre is no node guidance
// needs: the record before takes its metres and seconds, and it goes (the exits of a roundabout
// at its node are counted already). Not at the first or last record, nor after a map change,
// nor where the route turns back along the road (the direction bits differ): the record before
// would then name a leg that is no way along its road.
bool routeResultMergeAlong(MDB_route_result_type* result, std::uint32_t i)
{
    auto* recs = reinterpret_cast<MDB_route_node_rec_type*>(reinterpret_cast<std::uint8_t*>(result) + result->recs_offset);
    if (i == 0 || i + 1 >= result->rec_count) return false;
    MDB_route_node_rec_type& p = recs[i - 1];
    const MDB_route_node_rec_type& r = recs[i];
    const int before = routeResultCode(p);
    if (routeResultCode(r) != MDB_MAN_NONE || MDB_route_rec_road(p) != MDB_route_rec_road(r) || ((p.rec_flags ^ r.rec_flags) & 0x40) ||
        MDB_route_rec_road(r) == MDB_ROUTE_NO_ROAD || before == MDB_MAN_BEFORE_MAP_CHANGE || before == MDB_MAN_AFTER_MAP_CHANGE)
        return false;
    p.length = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{p.length} + r.length, 0xFFFFFFFFu));
    p.time = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{p.time} + r.time, 0xFFFFFFFFu));
    std::memmove(&recs[i], &recs[i + 1], (result->rec_count - i - 1) * sizeof(MDB_route_node_rec_type));
    --result->rec_count;
    return true;
}

// Whether the fork a keep code belongs to is looked for: a keep code (24, 25) from a road of
// class 3 or more that is no roundabout nor ferry, whose arrival link is shorter than 4000 m.
bool routeResultSeeksFork(int code, const MDB_rec_node_facts_type& here)
{
    if (code != MDB_MAN_KEEP_LEFT && code != MDB_MAN_KEEP_RIGHT) return false;
    if (!here.described || !here.desc.has_arrival || here.desc.arrival.length >= 4000 || here.arriving_class < 3) return false;
    const int kind = here.arriving_kind;
    return kind == MDB_ROAD_KIND_ORDINARY || kind == 1 || kind == MDB_ROAD_KIND_RAMP;
}

// The keep code at the fork a keep code at record *i belongs to. Where the road forks before
// the record with ramps on one side only, among major roads (class and level 3 or more), and
// every link on each side is a ramp, guidance says to keep to the side without ramps at the fork
// itself: a record for the fork is inserted into the leg that holds it (which keeps the metres
// and seconds before the fork) with the keep code turned to that side; a fork at the end of the
// leg (no metres to it) takes the code on that leg's own record. The record at *i keeps its own
// code. The leg's record loses its whole-road mark (its leg ends at the fork now) and keeps its
// own turn angle and direction bit, also when the walk passed records on its way back. Answers
// the code carried to the next record: the fork's, or -1 when nothing changed.
int routeResultKeepFork(MDB_route_result_type* result, std::size_t size, const MDB_rte_map_type* const* slots,
                        int slot_count, const MDB_rte_cfg_type* cfg, const MDB_rec_node_facts_type& here, std::uint32_t* i)
{
    auto* recs = reinterpret_cast<MDB_route_node_rec_type*>(reinterpret_cast<std::uint8_t*>(result) + result->recs_offset);
    const int code = routeResultCode(recs[*i]);
    if (!routeResultSeeksFork(code, here)) return -1;
    MDB_keep_fork_type fork;
    if (MDB_find_keep_fork(here.desc, recs, result->rec_count, *i, slots, slot_count, cfg, &fork) != MDB_OK) return -1;
    MDB_route_node_rec_type& k = recs[fork.after];
    if (const int kept = routeResultCode(k); kept == MDB_MAN_BEFORE_MAP_CHANGE || kept == MDB_MAN_AFTER_MAP_CHANGE) return -1;
    const MDB_node_desc_type& f = fork.desc;
    if (f.left_ramps == f.right_ramps || f.same_ramps != 0 || f.max_class < 3 || f.max_level < 3 || f.left != f.left_ramps ||
        f.right != f.right_ramps)
        return -1;
    int side = code;
    if (code == MDB_MAN_KEEP_RIGHT && f.right_ramps && !f.left_ramps) side = MDB_MAN_KEEP_LEFT;
    else if (code == MDB_MAN_KEEP_LEFT && f.left_ramps && !f.right_ramps) side = MDB_MAN_KEEP_RIGHT;
    k.rec_flags &= 0x7F;
    if (fork.rec.length == 0) {
        k.maneuver = static_cast<std::uint8_t>((k.maneuver & 0xE0) | side);
        return side;
    }
    if (std::uint64_t{result->recs_offset} + (std::uint64_t{result->rec_count} + 1) * sizeof(MDB_route_node_rec_type) > size)
        return -1;
    k.length = k.length > fork.rec.length ? k.length - fork.rec.length : 0;
    k.time = k.time > fork.rec.time ? k.time - fork.rec.time : 0;
    fork.rec.maneuver = static_cast<std::uint8_t>(side);
    const std::uint32_t at = fork.after + 1;
    std::memmove(&recs[at + 1], &recs[at], (result->rec_count - at) * sizeof(MDB_route_node_rec_type));
    recs[at] = fork.rec;
    ++result->rec_count;
    ++*i;
    return side;
}

// Whether record r leaves its node along a one-way: its leaving link on its road (by its
// direction bit) is one-way. A node without that link answers no.
int routeResultLeavesOneWay(const MDB_rte_map_type* slot, const MDB_route_node_rec_type& r, bool* one_way)
{
    *one_way = false;
    const std::uint32_t road = MDB_route_rec_road(r);
    if (road == MDB_ROUTE_NO_ROAD) return MDB_OK;
    MDB_link_type link;
    const int st = MDB_link_by_road(nullptr, slot, static_cast<std::int32_t>(MDB_route_rec_node(r)), road,
                                    (r.rec_flags & 0x40) != 0, &link);
    if (st == MDB_NOT_FOUND) return MDB_OK;
    if (st != MDB_OK) return st;
    *one_way = (link.flags & MDB_LINK_ONEWAY_MASK) != 0;
    return MDB_OK;
}

// Two turns across the traffic within 30 m that together turn the route round (112 to 144
// units), leaving by a one-way: one turn back at the first node (mark 0x20), none at the second.
// The turn across the traffic is the left turn (6) under right-hand traffic, the right turn (2)
// under left-hand traffic.
int routeResultMergeCloseTurns(MDB_route_node_rec_type* recs, std::uint32_t count, const MDB_rte_map_type* const* slots,
                               int slot_count)
{
    for (std::uint32_t i = 1; i < count; ++i) {
        MDB_route_node_rec_type& p = recs[i - 1];
        MDB_route_node_rec_type& r = recs[i];
        const MDB_rte_map_type* slot = routeResultSlot(slots, slot_count, r.map_id);
        if (!slot || p.length > 30) continue;
        // (A map change keeps its code: its record's road may be one of the next map's.)
        const int change = routeResultCode(r);
        if (change == MDB_MAN_BEFORE_MAP_CHANGE || change == MDB_MAN_AFTER_MAP_CHANGE) continue;
        const int across = (slot->flags & MDB_SLOT_LEFT_HAND) ? 2 : 6;
        if (routeResultCode(p) != across && routeResultCode(r) != across) continue;
        const std::uint8_t sum = static_cast<std::uint8_t>((p.rec_flags & 0x3F) * 4 + (r.rec_flags & 0x3F) * 4);
        if (sum < 112 || sum > 144) continue;
        bool oneWay = false;
        if (int st = routeResultLeavesOneWay(slot, r, &oneWay)) return st;
        if (!oneWay) continue;
        p.maneuver = static_cast<std::uint8_t>((p.maneuver & 0xE0) | 0x20 | MDB_MAN_BACK);
        r.maneuver = static_cast<std::uint8_t>(r.maneuver & 0xC0);
    }
    return MDB_OK;
}

// A keep code shortly before a turn to the same side says nothing the turn does not: a keep
// right (25) within 60 m before a right turn (2), a keep left (24) before a left turn (6), goes.
// The walk back passes records without a code and stops at any other code; a record is walked
// while the lengths walked, its own included, stay at most 60 m.
void routeResultCancelKeepCodes(MDB_route_node_rec_type* recs, std::uint32_t count)
{
    for (std::uint32_t k = 0; k + 1 < count; ++k) {
        const int turn = routeResultCode(recs[k + 1]);
        if (turn != 2 && turn != 6) continue;
        const int keep = turn == 2 ? MDB_MAN_KEEP_RIGHT : MDB_MAN_KEEP_LEFT;
        std::uint64_t walked = 0;
        for (std::uint32_t j = k + 1; j-- > 0;) {
            walked += recs[j].length;
            if (walked > 60) break;
            const int code = routeResultCode(recs[j]);
            if (code == keep) recs[j].maneuver = 0;
            if (code != MDB_MAN_NONE) break;
        }
    }
}

// The class of a road of the slot's map; -1 when its record cannot be read.
int routeResultRoadClass(const MDB_rte_map_type* slot, std::uint32_t road)
{
    MDB_ulnk_hdr_type rec;
    int cls = 0;
    if (MDB_road_get(slot->map, static_cast<std::int32_t>(road), &rec) != MDB_OK ||
        MDB_road_attrs(slot->map, &rec, nullptr, &cls, nullptr, nullptr, nullptr) != MDB_OK)
        return -1;
    return cls;
}

// Turns in the bridge map from or onto a major road (class 5 and up) are bridge turns (17):
// the bridge map's roads between the other maps are the major ones, and a plain turn there
// would name a junction its lines only sketch. An arriving class of 6 or more marks it 0x40.
// The arriving road is the previous record's in the bridge map, for the first record the
// start's road when the start lies in the bridge map. 1 when a road cannot be read.
int routeResultFixBridgeTurns(MDB_route_node_rec_type* recs, std::uint32_t count, const MDB_rte_map_type* bridge,
                              const MDB_road_pos_type* start)
{
    std::uint32_t arriving = start->map_id == bridge->map_id && start->road_id >= 0
                                 ? static_cast<std::uint32_t>(start->road_id)
                                 : MDB_ROUTE_NO_ROAD;
    for (std::uint32_t i = 0; i < count; ++i) {
        MDB_route_node_rec_type& r = recs[i];
        if (r.map_id != bridge->map_id) {
            arriving = MDB_ROUTE_NO_ROAD;
            continue;
        }
        const int code = routeResultCode(r);
        const std::uint32_t leaving = MDB_route_rec_road(r);
        if ((code == 2 || code == 3 || code == 5 || code == 6) && arriving != MDB_ROUTE_NO_ROAD && leaving != MDB_ROUTE_NO_ROAD) {
            const int in = routeResultRoadClass(bridge, arriving), out = routeResultRoadClass(bridge, leaving);
            if (in < 0 || out < 0) return MDB_BAD_DATA;
            if (in >= 6) r.maneuver = MDB_MAN_BRIDGE_TURN | 0x40;
            else if (in >= 5 || out >= 5) r.maneuver = MDB_MAN_BRIDGE_TURN;
        }
        arriving = leaving;
    }
    return MDB_OK;
}


// The reader of a map change of a kind (1 to 4) fills the item reserved for it: a change into
// the bridge map or another family is looked for in the next record's map at record i's node,
// one out of the bridge map or into another family after the meeting node in record i's own
// map at the next record's node (within the bridge radius in the bridge map, else 100 m). False
// when the reader failed: the item then has the crossing node's place only.
bool routeResultReadChange(const MDB_map_change_env_type& env, MDB_route_result_type* result, MDB_map_change_type* item,
                           std::uint32_t i, int kind, std::uint32_t bridge_map_id, std::uint8_t* heading)
{
    const MDB_route_node_rec_type* recs =
        reinterpret_cast<const MDB_route_node_rec_type*>(reinterpret_cast<const std::uint8_t*>(result) + result->recs_offset);
    const bool atNew = kind == MDB_MAP_CHANGE_INTO_BRIDGE || kind == MDB_MAP_CHANGE_FAMILY;
    const MDB_route_node_rec_type& at = atNew ? recs[i] : recs[i + 1];
    MDB_map_change_type filled;
    filled.cross_lat = at.node_lat;
    filled.cross_lon = at.node_lon;
    std::memcpy(item, &filled, sizeof filled);
    const bool bridge = kind == MDB_MAP_CHANGE_INTO_BRIDGE || kind == MDB_MAP_CHANGE_IN_BRIDGE;
    const MDB_rte_map_type* other = routeResultSlot(env.slots, env.slot_count,
                                                    bridge ? bridge_map_id : kind == MDB_MAP_CHANGE_FAMILY ? recs[i + 1].map_id
                                                                                                           : recs[i].map_id);
    const std::uint32_t radius = bridge ? MDB_rte_cfg_or_default(env.cfg).bridge_radius : 100;
    const int st = atNew ? MDB_map_change_at_new(env, result, i, other, radius, &filled, heading)
                         : MDB_map_change_at_old(env, result, i, other, radius, &filled, heading);
    if (st != MDB_OK) return false;
    std::memcpy(item, &filled, sizeof filled);
    return true;
}

// The turn angle of a map change (bits 0 to 5 of the item's flags) at its code-21 record i:
// from the heading h the reader left at the crossing to the way the route leaves the next map's
// first node (kinds 1 and 3), or from the way it arrives at the old map's last node to h (kinds
// 2 and 4); without h, from the arrival at the old map's last node to the leaving of the new
// map's first (the two nodes lie at one place). Within 32 units of straight on counts as straight
// on; 0 when a heading cannot be read.
std::uint8_t routeResultCrossingFlags(const MDB_map_change_env_type& env, const MDB_route_node_rec_type* recs,
                                      std::uint32_t count, const MDB_road_pos_type* end, std::uint32_t i, int kind,
                                      const std::uint8_t* h)
{
    std::uint8_t in = 0, out = 0;
    const auto heading = [&](std::uint32_t k, bool leaving, std::uint8_t* v) {
        return MDB_record_heading(recs, count, env.slots, env.slot_count, env.start, end, k, leaving, v) == MDB_OK;
    };
    const bool atNew = kind == MDB_MAP_CHANGE_INTO_BRIDGE || kind == MDB_MAP_CHANGE_FAMILY;
    bool ok = false;
    if (h && atNew) {
        in = *h;
        ok = heading(i, true, &out);
    } else if (h) {
        out = *h;
        ok = heading(i - 1, false, &in);
    } else {
        ok = heading(i - 1, false, &in) && heading(i, true, &out);
    }
    if (!ok) return 0;
    std::uint8_t angle = static_cast<std::uint8_t>(out - in);
    if (angle < 32 || angle > 224) angle = 0;
    return static_cast<std::uint8_t>(angle / 4);
}

// Codes 20 and 21 with the kinds of the map changes: the last record of a map before another
// map gets 20, the record after it 21, both with the change's kind; a change of family or into
// or out of the bridge map fills the next item (MDB_map_change_at_new or _at_old at the code-20
// record, the turn angle at the code-21 record). A record doubled for being alone in its map
// takes the kind of the change into it. 2 when more items are needed than were reserved, 1 when
// fewer were used.
int routeResultMapChanges(MDB_route_result_type* result, MDB_map_change_type* items, const MDB_map_change_env_type& env,
                          const MDB_road_pos_type* end, std::uint32_t bridge_map_id, std::int32_t meeting_node)
{
    auto* recs = reinterpret_cast<MDB_route_node_rec_type*>(reinterpret_cast<std::uint8_t*>(result) + result->recs_offset);
    const std::uint32_t n = result->rec_count;
    std::uint32_t filled = 0;
    bool passed = false, read = false;
    std::uint8_t h = 0;
    int previous = MDB_MAN_NONE, kind = MDB_MAP_CHANGE_NONE;
    const auto mark = [&recs](std::uint32_t i, int code, int k) {
        recs[i].maneuver = static_cast<std::uint8_t>((k << 5) | code);
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        MDB_route_node_rec_type& r = recs[i];
        if (meeting_node >= 0 && MDB_route_rec_node(r) == static_cast<std::uint32_t>(meeting_node)) passed = true;
        const bool last = i + 1 == n;
        const bool noRoad = MDB_route_rec_road(r) == MDB_ROUTE_NO_ROAD;
        if (!last && noRoad && recs[i + 1].map_id == r.map_id && i > 0 && i + 2 < n &&
            MDB_route_rec_node(recs[i + 1]) == MDB_route_rec_node(r) && previous == MDB_MAN_BEFORE_MAP_CHANGE) {
            // The first of a doubled record: the change into its map ends here.
            mark(i, MDB_MAN_AFTER_MAP_CHANGE, kind);
            if (kind != MDB_MAP_CHANGE_NONE) ++filled;
            previous = MDB_MAN_AFTER_MAP_CHANGE;
        } else if (!last && recs[i + 1].map_id != r.map_id) {
            kind = MDB_map_change_kind(routeResultSlot(env.slots, env.slot_count, r.map_id),
                                       routeResultSlot(env.slots, env.slot_count, recs[i + 1].map_id), bridge_map_id, passed);
            mark(i, MDB_MAN_BEFORE_MAP_CHANGE, kind);
            if (kind != MDB_MAP_CHANGE_NONE) {
                if (filled >= result->item_count || !items) return MDB_NO_ROOM;
                read = routeResultReadChange(env, result, &items[filled], i, kind, bridge_map_id, &h);
            }
            previous = MDB_MAN_BEFORE_MAP_CHANGE;
        } else if (previous == MDB_MAN_BEFORE_MAP_CHANGE) {
            mark(i, MDB_MAN_AFTER_MAP_CHANGE, kind);
            if (kind != MDB_MAP_CHANGE_NONE) {
                const std::uint8_t angle = routeResultCrossingFlags(env, recs, n, end, i, kind, read ? &h : nullptr);
                items[filled].cross_flags = static_cast<std::uint8_t>((items[filled].cross_flags & 0x40) | angle);
                ++filled;
            }
            previous = MDB_MAN_AFTER_MAP_CHANGE;
        } else {
            previous = MDB_MAN_NONE;
        }
    }
    return filled == result->item_count ? MDB_OK : MDB_BAD_DATA;
}
} // namespace

const MDB_route_node_rec_type* MDB_route_result_recs(const MDB_route_result_type* result, std::size_t size)
{
    if (!routeResultFits(result, size)) return nullptr;
    return reinterpret_cast<const MDB_route_node_rec_type*>(reinterpret_cast<const std::uint8_t*>(result) +
                                                            result->recs_offset);
}

const MDB_map_change_type* MDB_route_result_items(const MDB_route_result_type* result, std::size_t size)
{
    if (!routeResultFits(result, size) || result->item_count == 0) return nullptr;
    return reinterpret_cast<const MDB_map_change_type*>(reinterpret_cast<const std::uint8_t*>(result) +
                                                        result->items_offset);
}

std::size_t MDB_route_result_size(const MDB_route_result_type* result)
{
    if (!result) return 0;
    return sizeof(MDB_route_result_type) + std::size_t{result->item_count} * sizeof(MDB_map_change_type) +
           std::size_t{result->rec_count} * sizeof(MDB_route_node_rec_type);
}

int MDB_route_result_write(void* area, std::size_t room, const MDB_route_leg_type* legs, std::uint32_t count,
                           std::uint32_t cost, std::uint32_t start_length, std::uint32_t start_time, std::uint32_t bridge_map_id)
{
    if (!area || (count != 0 && !legs)) return MDB_BAD_DATA;
    const RouteResultStage_t stage(MDB_ROUTE_STAGE_RESULT);
    // One item is reserved for every crossing into a map of another family, into the bridge map
    // or out of it.
    std::uint32_t items = 0;
    for (std::uint32_t i = 1; i < count; ++i)
        if (legs[i].slot != legs[i - 1].slot &&
            MDB_map_change_kind(legs[i - 1].slot, legs[i].slot, bridge_map_id, false) != MDB_MAP_CHANGE_NONE)
            ++items;
    if (items > 0xFFFF) return MDB_NO_ROOM;
    const std::uint64_t need = sizeof(MDB_route_result_type) + std::uint64_t{items} * sizeof(MDB_map_change_type) +
                               std::uint64_t{count} * sizeof(MDB_route_node_rec_type);
    if (need > room) return MDB_NO_ROOM;
    auto* base = static_cast<std::uint8_t*>(area);
    MDB_route_result_type h;
    h.rec_count = count;
    h.item_count = static_cast<std::uint16_t>(items);
    h.cost = cost == 0 ? 1 : cost;
    h.start_length = start_length;
    h.start_time = start_time;
    h.items_offset = items ? static_cast<std::uint32_t>(sizeof(MDB_route_result_type)) : 0;
    h.recs_offset = static_cast<std::uint32_t>(sizeof(MDB_route_result_type) + items * sizeof(MDB_map_change_type));
    std::uint64_t length = start_length, time = start_time;
    std::memset(base + sizeof h, 0, static_cast<std::size_t>(need - sizeof h));
    for (std::uint32_t i = 0; i < count; ++i) {
        const MDB_route_leg_type& l = legs[i];
        MDB_route_node_rec_type r;
        r.map_id = l.slot ? l.slot->map_id : 0;
        r.road_lo = static_cast<std::uint16_t>(l.road & 0xFFFF);
        r.road_hi = static_cast<std::uint8_t>((l.road >> 16) & 0xFF);
        r.node_lo = static_cast<std::uint16_t>(l.node & 0xFFFF);
        r.node_hi = static_cast<std::uint8_t>((l.node >> 16) & 0xFF);
        r.rec_flags = static_cast<std::uint8_t>((l.turn / 4) & 0x3F);
        if (l.direction) r.rec_flags |= 0x40;
        r.length = l.length;
        r.time = l.time;
        r.node_lat = l.pos.lat;
        r.node_lon = l.pos.lon;
        std::memcpy(base + h.recs_offset + i * sizeof r, &r, sizeof r);
        length += l.length;
        time += l.time;
    }
    h.length = static_cast<std::uint32_t>(length > 0xFFFFFFFFu ? 0xFFFFFFFFu : length);
    h.time = static_cast<std::uint32_t>(time > 0xFFFFFFFFu ? 0xFFFFFFFFu : time);
    std::memcpy(base, &h, sizeof h);
    return MDB_OK;
}

int MDB_finish_route(MDB_route_result_type* result, std::size_t size, const MDB_road_pos_type* start,
                     const MDB_road_pos_type* end, const MDB_rte_map_type* const* slots, int slot_count,
                     const MDB_rte_cfg_type* cfg, MDB_finish_memo_type* memo, std::uint32_t bridge_map_id,
                     std::int32_t meeting_node)
{
    if (!result || !start) return MDB_BAD_DATA;
    if (!routeResultFits(result, size)) return MDB_NO_ROOM;
    const RouteResultStage_t stage(MDB_ROUTE_STAGE_FINISH);
    auto* base = reinterpret_cast<std::uint8_t*>(result);
    auto* recs = reinterpret_cast<MDB_route_node_rec_type*>(base + result->recs_offset);
    auto* items = result->item_count ? reinterpret_cast<MDB_map_change_type*>(base + result->items_offset) : nullptr;
    if (result->rec_count != 0) {
        const std::uint32_t first = MDB_route_rec_node(recs[0]);
        const bool isA = start->node_a >= 0 && first == static_cast<std::uint32_t>(start->node_a);
        const bool isB = start->node_b >= 0 && first == static_cast<std::uint32_t>(start->node_b);
        if (recs[0].map_id == start->map_id && !isA && !isB) return MDB_BAD_DATA;
    }
    if (int st = MDB_route_double_lone_records(result, size)) return st;
    recs = reinterpret_cast<MDB_route_node_rec_type*>(base + result->recs_offset);
    MDB_route_ctx_type times;  // the travel times of the classes
    if (MDB_route_cost_setup(&times, cfg, 0) == MDB_OK) MDB_route_cost_travel(&times);
    MDB_line_work_type work;  // the road finder's at map changes
    MDB_map_change_env_type env;
    env.slots = slots;
    env.slot_count = slot_count;
    env.start = start;
    env.cfg = cfg;
    env.times = &times;
    env.work = &work;
    if (int st = routeResultMapChanges(result, items, env, end, bridge_map_id, meeting_node)) return st;
    // Manoeuvres at the nodes inside one map.
    if (slots && slot_count > 0) {
        int previous = MDB_MAN_NONE;
        RouteResultRoads_t known(memo, cfg);
        known.warm(slots, slot_count, recs, result->rec_count);
        RouteResultExits_t exits;
        MDB_rec_node_facts_type before;  // of the previous record's node
        int carried = -1;  // the state for the next record when it is not the previous record's code
        const std::int32_t roundaboutStart = routeResultRoundaboutStart(known, start, recs, result->rec_count);
        RouteResultTail_t tail(result, size);
        std::uint64_t reached = result->start_time;  // seconds into the route at record i's node
        // Passed nodes the route may still get records for. Where a map's links along a road
        // run in a circle that misses the next record's node, each record inserted for a node of
        // it is merged into the one before and the next one inserted: the bound ends that.
        std::uint32_t passedLeft = kRouteResultPassedNodes;
        for (std::uint32_t i = 0; tail.next(i); ++i) {
            const MDB_rte_map_type* slot = routeResultSlot(slots, slot_count, recs[i].map_id);
            known.ask(recs[i + 1].map_id == recs[i].map_id ? slot : nullptr, recs[i + 1]);
            // (The record after i stays in i's map when a passed node's record is inserted.)
            const bool inside = i > 0 && recs[i].map_id == recs[i - 1].map_id && recs[i].map_id == recs[i + 1].map_id;
            const RouteResultArrival_t in = inside ? routeResultArrivalAt(recs, i)
                                            : i == 0 && recs[1].map_id == recs[0].map_id
                                                ? routeResultStartArrival(&known, slot, start, recs[0])
                                                : RouteResultArrival_t{};
            // (A failure leaves the record as it was.)
            if (passedLeft != 0) {
                const std::uint32_t had = result->rec_count;
                (void)routeResultInsertPassedNode(&tail, &known, slot, cfg, times, i, in.road, reached);
                if (result->rec_count != had) --passedLeft;
            }
            if (i > 0) routeResultMarkWholeRoad(&known, slot, recs, i);
            MDB_rec_node_facts_type here;
            here.turn = static_cast<std::uint8_t>((recs[i].rec_flags & 0x3F) * 4);
            const int state = carried >= 0 || i == 0 ? std::max(carried, 0) : recs[i - 1].maneuver & 0x1F;
            carried = -1;
            if ((inside || in.road != MDB_ROUTE_NO_ROAD) && (recs[i].maneuver & 0x1F) == 0) {
                bool revised = false;
                const int code = routeResultCodeRecord(&known, slot, cfg, &tail, i, in, previous, bridge_map_id, before, &here, &exits,
                                                       state, &revised);
                if (code != MDB_MAN_NONE) previous = code;
                if (!revised) carried = routeResultKeepFork(result, tail.size(), slots, slot_count, cfg, here, &i);
            }
            before = here;
            // The exits passed on the way to the next record.
            if (recs[i].map_id == recs[i + 1].map_id)
                routeResultCountExits(&known, slot, recs, i, &exits, i == 0 ? roundaboutStart : -1);
            // (Records merged, inserted or split before i keep the seconds up to its node.)
            reached += recs[i].time;
            if (inside && routeResultMergeAlong(result, i)) {
                carried = MDB_MAN_NONE;
                --i;  // the next record took its place
            }
        }
        tail.close();
        if (const std::uint32_t last = result->rec_count - 1; result->rec_count > 1)
            routeResultMarkWholeRoad(&known, routeResultSlot(slots, slot_count, recs[last].map_id), recs, last);
        if (int st = routeResultMergeCloseTurns(recs, result->rec_count, slots, slot_count)) return st;
    }
    routeResultCancelKeepCodes(recs, result->rec_count);
    if (int st = MDB_split_map_changes(result, size)) return st;
    recs = reinterpret_cast<MDB_route_node_rec_type*>(base + result->recs_offset);
    const MDB_rte_map_type* bridge = bridge_map_id ? routeResultSlot(slots, slot_count, bridge_map_id) : nullptr;
    if (bridge && bridge->map) return routeResultFixBridgeTurns(recs, result->rec_count, bridge, start);
    return MDB_OK;
}

bool MDB_route_leg_links(const MDB_rte_map_type* slot, const MDB_route_node_rec_type& r, std::uint32_t to,
                         std::vector<MDB_link_type>* links)
{
    links->clear();
    MDB_link_type buffer[MDB_DESC_MAX_LINKS];
    const auto read = [slot, &buffer](std::uint32_t node, const MDB_link_type** out, int* count) {
        *out = buffer;
        return MDB_node_links_read(slot, static_cast<std::int32_t>(node), buffer, MDB_DESC_MAX_LINKS, count) == MDB_OK;
    };
    const bool reached = routeResultWalkLeg(MDB_route_rec_node(r), MDB_route_rec_road(r), (r.rec_flags & 0x40) != 0, to, read,
                                            [links](int, const MDB_link_type* at, int, int onward) {
                                                if (onward >= 0) links->push_back(at[onward]);
                                                return true;
                                            });
    if (!reached) links->clear();
    return reached;
}

namespace {

// The delays the callback gives the links of record r's leg (to the next record's node `to`),
// each asked with the link's nodes, length and share of r's seconds; negative answers count 0.
std::uint64_t routeResultLegDelay(const MDB_rte_map_type* slot, const MDB_route_node_rec_type& r, const MDB_route_node_rec_type& next,
                                  const MDB_position_type& first, const std::vector<MDB_link_type>& links,
                                  MDB_leg_delay_fn leg_delay, std::uintptr_t data)
{
    std::uint64_t delay = 0;
    MDB_position_type here{r.node_lat, r.node_lon};
    std::int32_t node = static_cast<std::int32_t>(MDB_route_rec_node(r));
    for (std::size_t k = 0; k < links.size(); ++k) {
        const MDB_link_type& l = links[k];
        MDB_position_type there{next.node_lat, next.node_lon};
        if (k + 1 < links.size()) {
            MDB_node_type n;
            MDB_node_query_type q;
            q.id = static_cast<std::int32_t>(l.target);
            if (MDB_node_read_core(slot, &n, &q) == MDB_OK) there = n.pos;
        }
        MDB_leg_delay_info_type info;
        info.map = slot->map;
        info.slot = slot;
        info.road_class = static_cast<std::uint8_t>(MDB_link_class(l));
        info.road = static_cast<std::int32_t>(MDB_route_rec_road(r));
        info.time = links.size() == 1 || r.length == 0
                        ? r.time
                        : static_cast<std::uint32_t>(std::uint64_t{r.time} * l.length / r.length);
        info.node = node;
        info.next_node = static_cast<std::int32_t>(l.target);
        info.node_pos = &here;
        info.next_pos = &there;
        info.reference = &first;
        info.length = links.size() == 1 ? r.length : l.length;
        const std::int32_t answer = leg_delay(&info, data);
        if (answer > 0) delay += static_cast<std::uint32_t>(answer);
        here = there;
        node = static_cast<std::int32_t>(l.target);
    }
    return delay;
}

} // namespace

int MDB_insert_passed_node(MDB_route_result_type* result, std::size_t size, const MDB_rte_map_type* const* slots,
                           int slot_count, const MDB_rte_cfg_type* cfg, std::uint32_t i)
{
    if (!result || !routeResultFits(result, size)) return MDB_BAD_DATA;
    if (i + 1 >= result->rec_count) return MDB_OK;
    const auto* recs = reinterpret_cast<const MDB_route_node_rec_type*>(reinterpret_cast<const std::uint8_t*>(result) +
                                                                        result->recs_offset);
    RouteResultRoads_t known(nullptr, cfg);
    MDB_route_ctx_type times;
    if (MDB_route_cost_setup(&times, cfg, 0) == MDB_OK) MDB_route_cost_travel(&times);
    const std::uint32_t arriving = i > 0 && recs[i - 1].map_id == recs[i].map_id ? MDB_route_rec_road(recs[i - 1]) : MDB_ROUTE_NO_ROAD;
    std::uint64_t reached = result->start_time;
    for (std::uint32_t k = 0; k < i; ++k) reached += recs[k].time;
    RouteResultTail_t all(result, size, result->rec_count);  // every record in place
    return routeResultInsertPassedNode(&all, &known, routeResultSlot(slots, slot_count, recs[i].map_id), cfg, times, i, arriving,
                                       reached);
}

int MDB_count_roundabout_exits(const MDB_route_result_type* result, std::size_t size, const MDB_rte_map_type* const* slots,
                               int slot_count, std::uint32_t i, std::int32_t start_road, MDB_roundabout_exits_type* exits)
{
    if (!result || !exits || !routeResultFits(result, size) || i + 1 >= result->rec_count) return MDB_BAD_DATA;
    const auto* recs = reinterpret_cast<const MDB_route_node_rec_type*>(reinterpret_cast<const std::uint8_t*>(result) +
                                                                        result->recs_offset);
    RouteResultRoads_t known(nullptr, nullptr);
    routeResultCountExits(&known, routeResultSlot(slots, slot_count, recs[i].map_id), recs, i, exits, start_road);
    return MDB_OK;
}

int MDB_apply_leg_delays(MDB_route_result_type* result, std::size_t size, const MDB_rte_map_type* const* slots,
                         int slot_count, const MDB_rte_cfg_type* cfg, MDB_leg_delay_fn leg_delay,
                         std::uintptr_t leg_delay_data)
{
    (void)cfg;
    if (!result || !leg_delay || (slot_count > 0 && !slots)) return MDB_BAD_DATA;
    if (!routeResultFits(result, size)) return MDB_NO_ROOM;
    auto* recs = reinterpret_cast<MDB_route_node_rec_type*>(reinterpret_cast<std::uint8_t*>(result) + result->recs_offset);
    if (result->rec_count == 0) return MDB_OK;
    const MDB_position_type first{recs[0].node_lat, recs[0].node_lon};
    std::uint64_t total = result->time;
    std::vector<MDB_link_type> links;
    for (std::uint32_t i = 0; i + 1 < result->rec_count; ++i) {
        MDB_route_node_rec_type& r = recs[i];
        const MDB_route_node_rec_type& next = recs[i + 1];
        const std::uint32_t node = MDB_route_rec_node(r), to = MDB_route_rec_node(next), road = MDB_route_rec_road(r);
        if (node == MDB_ROUTE_NO_NODE || to == MDB_ROUTE_NO_NODE || road == MDB_ROUTE_NO_ROAD || r.map_id != next.map_id)
            continue;
        const MDB_rte_map_type* slot = routeResultSlot(slots, slot_count, r.map_id);
        if (!slot || !slot->map) continue;
        // A leg that passes nodes without records (its record took theirs) is asked link by
        // link, as the search asked it.
        if (!MDB_route_leg_links(slot, r, to, &links)) continue;
        const std::uint32_t delay =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(routeResultLegDelay(slot, r, next, first, links, leg_delay, leg_delay_data),
                                                               0xFFFFFFFFu));
        r.delay = delay;
        r.time = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{r.time} + delay, 0xFFFFFFFFu));
        total += delay;
    }
    result->time = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
    return MDB_OK;
}
