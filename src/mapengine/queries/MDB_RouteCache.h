#ifndef MDB_ROUTECACHE_H
#define MDB_ROUTECACHE_H
// MDB_RouteCache.h - the decoded nodes a route search keeps across searches (the definition of
// MDB_route_cache_type, for the search and its node cache only): per map and class choice a
// hash table of node ids with each node's position and, when it was decoded, its own links,
// their targets' positions and its restriction records, within a byte budget.

#include "mapengine/queries/MDB_RouteResult.h"
#include "mapengine/queries/MDB_RouteSearch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mdb_search_store {

constexpr std::uint32_t kSearchNoHead = 0xFFFFFFFFu;
constexpr std::uint32_t kSearchNoId = 0xFFFFFFFFu;
// Without a caller's cache each search keeps its own, bounded thus.
constexpr std::size_t kSearchLocalCacheBytes = MDB_ROUTE_OWN_CACHE_BYTES;
// The first table of a map's nodes (it doubles from there), and the bytes its first node
// records take without growing: most searches stay within them.
constexpr std::size_t kSearchFirstSlots = 64;
constexpr std::size_t kSearchFirstArenaBytes = 16384;

// How a record was used, by one search (it kept it) or by a later one again.
constexpr std::uint8_t kSearchUseStep = 64;
constexpr std::uint8_t kSearchUseKept = 1;
constexpr std::uint8_t kSearchUseAgain = 2;
inline std::uint8_t searchUseOf(std::uint8_t used) { return static_cast<std::uint8_t>(used / kSearchUseStep); }

// A decoded node's record in its map's arena: this head, then its own links, then what the
// searches learnt of each link's target (SearchTarget_t), then the costs kept for the node
// (SearchCostMemo below), then its restriction records, all in one run of memory, so that an
// expansion touches a few neighbouring cache lines, which can be asked for ahead.
struct SearchStoreHead_t {
    MDB_node_type node;
    std::uint8_t count;
    std::uint8_t ban_count;
    // Its use since the cache last made room (MDB_route_cache_type::sweep): kSearchUseKept or
    // kSearchUseAgain times kSearchUseStep (none: 0), plus the last search that kept or read it
    // (its SearchNodeCache's serial, below kSearchUseStep).
    std::uint8_t used = 0;
    std::uint32_t cost_gen = 0;  // the store's cost_gen its kept costs were taken under
};

// The costs kept for a node, as 32-bit words: each own link's cost taken forward, then each
// one's taken backward, then (for a node of at most kSearchConnMemoLinks links) the cost of
// passing the node from link a to link b at a * count + b. A word is unknown or closed (the
// link, or the turn, may not be taken), or the cost itself; costs from kSearchMemoClosed - 1 on
// are not kept (they are taken again each time).
namespace SearchCostMemo {
constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
constexpr std::uint32_t kClosed = 0xFFFFFFFEu;
constexpr int kConnLinks = 8;
inline std::size_t words(int count)
{
    const std::size_t n = static_cast<std::size_t>(count);
    return 2 * n + (count <= kConnLinks ? n * n : 0);
}
} // namespace SearchCostMemo

// What the kept costs are taken from, beside the links: the configuration's cost settings, the
// per-class values derived from them and how the calculation has the node's map. Kept costs
// hold while it stays the same. A store's first key is all zero: the costs its nodes keep
// before a search sets another are those of that key, so no key needs to stand apart from it.
constexpr std::size_t kSearchCostKeyWords = 43;
using SearchCostKey_t = std::array<std::uint32_t, kSearchCostKeyWords>;

// A link's target as the searches found it: its position (latitude kSearchUnknownLat until
// looked up) and its record in the arena (kSearchNoHead until it is decoded).
struct SearchTarget_t {
    MDB_position_type pos;
    std::uint32_t head;
};

// A node of the table: its position (its header was read) and its decoded record, if any.
struct SearchStoreSlot_t {
    std::uint32_t id;
    std::uint32_t head;
    MDB_position_type pos;
};

// The nodes of one map.
struct SearchStore_t {
    const MDB_map_type* map = nullptr;
    std::uint32_t map_id = 0;
    std::uint8_t alt = 0;  // the alternative class set the links were read with
    std::vector<SearchStoreSlot_t> table;  // open addressing, a power of two long (or empty)
    std::uint32_t used = 0;
    std::vector<unsigned char> arena;  // the decoded nodes' records, by byte offset (a multiple of 8)
    // The key the nodes' kept costs hold for, and its generation: a search under another key
    // moves it on, and a record of an older generation forgets its costs when next read.
    SearchCostKey_t cost_key{};
    std::uint32_t cost_gen = 0;

    // Node ids are offsets in the node section: neighbours differ in their low bits by small
    // steps, often by multiples of a power of two. Every bit of the id is mixed into the low
    // bits the table uses, so that probe runs stay short.
    static std::uint32_t hash(std::uint32_t id)
    {
        std::uint32_t h = id;
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return h;
    }

    SearchStoreSlot_t* find(std::uint32_t id)
    {
        if (table.empty()) return nullptr;
        const std::uint32_t mask = static_cast<std::uint32_t>(table.size() - 1);
        for (std::uint32_t i = hash(id) & mask;; i = (i + 1) & mask) {
            SearchStoreSlot_t& e = table[i];
            if (e.id == id) return &e;
            if (e.id == kSearchNoId) return nullptr;
        }
    }

    // A record's parts: head, links, targets, kept costs and restriction records in this order.
    static constexpr std::size_t kHeadBytes = (sizeof(SearchStoreHead_t) + 7) & ~std::size_t{7};
    static std::size_t recordBytes(int count, int ban_count)
    {
        const std::size_t n = static_cast<std::size_t>(count);
        return (kHeadBytes + n * (sizeof(MDB_link_type) + sizeof(SearchTarget_t)) + SearchCostMemo::words(count) * 4 +
                static_cast<std::size_t>(ban_count) * sizeof(MDB_restr_type) + 7) & ~std::size_t{7};
    }
    SearchStoreHead_t* head(std::uint32_t at) { return reinterpret_cast<SearchStoreHead_t*>(arena.data() + at); }
    MDB_link_type* links(std::uint32_t at) { return reinterpret_cast<MDB_link_type*>(arena.data() + at + kHeadBytes); }
    SearchTarget_t* targets(std::uint32_t at, int count)
    {
        return reinterpret_cast<SearchTarget_t*>(arena.data() + at + kHeadBytes + static_cast<std::size_t>(count) * sizeof(MDB_link_type));
    }
    std::uint32_t* memo(std::uint32_t at, int count)
    {
        return reinterpret_cast<std::uint32_t*>(arena.data() + at + kHeadBytes +
                                                static_cast<std::size_t>(count) * (sizeof(MDB_link_type) + sizeof(SearchTarget_t)));
    }
    MDB_restr_type* bans(std::uint32_t at, int count)
    {
        return reinterpret_cast<MDB_restr_type*>(reinterpret_cast<unsigned char*>(memo(at, count)) + SearchCostMemo::words(count) * 4);
    }
    // The record of node id at a byte offset a search was given for it (null when it is not
    // that node's: an offset from before the arena was emptied).
    SearchStoreHead_t* recordAt(std::uint32_t at, std::uint32_t id)
    {
        if (at == kSearchNoHead || std::size_t{at} + kHeadBytes > arena.size()) return nullptr;
        SearchStoreHead_t* h = head(at);
        return static_cast<std::uint32_t>(h->node.id) == id ? h : nullptr;
    }

    // The bytes a new node adds to the table (it doubles when half full).
    std::size_t growth() const
    {
        if (2 * (used + 1) <= table.size()) return 0;
        return std::max<std::size_t>(table.size(), kSearchFirstSlots) * sizeof(SearchStoreSlot_t);
    }

    // The node's entry, made when missing (the table grows when half full); the caller has
    // made room for growth().
    SearchStoreSlot_t& insert(std::uint32_t id, std::size_t* bytes)
    {
        if (SearchStoreSlot_t* e = find(id)) return *e;
        if (2 * (used + 1) > table.size()) {
            const std::size_t size = std::max<std::size_t>(table.size() * 2, kSearchFirstSlots);
            std::vector<SearchStoreSlot_t> old(size, SearchStoreSlot_t{kSearchNoId, kSearchNoHead, {0, 0}});
            old.swap(table);  // (a failed allocation leaves the table as it was)
            *bytes += (size - old.size()) * sizeof(SearchStoreSlot_t);
            const std::uint32_t mask = static_cast<std::uint32_t>(size - 1);
            for (const SearchStoreSlot_t& e : old) {
                if (e.id == kSearchNoId) continue;
                std::uint32_t i = hash(e.id) & mask;
                while (table[i].id != kSearchNoId) i = (i + 1) & mask;
                table[i] = e;
            }
        }
        const std::uint32_t mask = static_cast<std::uint32_t>(table.size() - 1);
        std::uint32_t i = hash(id) & mask;
        while (table[i].id != kSearchNoId) i = (i + 1) & mask;
        ++used;
        table[i].id = id;
        return table[i];
    }

    void clear()
    {
        std::vector<SearchStoreSlot_t>().swap(table);
        used = 0;
        std::vector<unsigned char>().swap(arena);
    }

    std::size_t bytes() const
    {
        return table.size() * sizeof(SearchStoreSlot_t) + arena.size();
    }
};

} // namespace mdb_search_store

struct MDB_route_cache_type {
    std::size_t budget = 0;  // decoded nodes (seven eighths) and the finishing memo (an eighth)
    std::size_t bytes = 0;   // of the decoded nodes
    std::uint32_t epoch = 0; // counts the times kept records were dropped or moved
    std::uint32_t searches = 0;  // the searches that used the cache
    std::vector<std::unique_ptr<mdb_search_store::SearchStore_t>> stores;
    // The finishing passes' memo, made at the first pass.
    std::unique_ptr<MDB_finish_memo_type, void (*)(MDB_finish_memo_type*)> finish{nullptr, &MDB_finish_memo_free};

    std::size_t finishBudget() const { return budget / 8; }
    std::size_t nodeBudget() const { return budget - finishBudget(); }

    MDB_finish_memo_type* finishMemo()
    {
        if (!finish) finish.reset(MDB_finish_memo_new(finishBudget()));
        return finish.get();
    }

    mdb_search_store::SearchStore_t* storeFor(const MDB_rte_map_type* slot, std::uint8_t alt)
    {
        for (auto& s : stores)
            if (s->map == slot->map && s->map_id == slot->map_id && s->alt == alt) return s.get();
        auto s = std::make_unique<mdb_search_store::SearchStore_t>();
        s->map = slot->map;
        s->map_id = slot->map_id;
        s->alt = alt;
        stores.push_back(std::move(s));
        return stores.back().get();
    }

    // Makes room for bytes more: when they would pass the budget, what was used since room was
    // last made stays, within half the budget: first the nodes read again while kept (the
    // main roads most routes pass), then the latest nodes kept (the search under way); the
    // others are dropped and every record may move. False when the bytes do not fit even then.
    bool room(std::size_t more)
    {
        if (bytes + more <= nodeBudget()) return true;
        ++epoch;
        if (sweep(more) && bytes + more <= nodeBudget()) return true;
        dropAll();
        return more <= nodeBudget();
    }

    void dropAll()
    {
        for (auto& s : stores) s->clear();
        bytes = 0;
    }

    // Keeps, within half the node budget less more, the records read again since the last
    // sweep and then the ones kept since, the latest of each first (a store's arena holds its
    // records in the order they were kept), moves them to the front of their arenas, builds the
    // tables afresh for them and clears their marks. False when that could not be done.
    bool sweep(std::size_t more);
};

#endif
