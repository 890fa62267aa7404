#ifndef MDB_ROUTECACHE_H
#define MDB_ROUTECACHE_H
// MDB_RouteCache.h - the decoded nodes a route search keeps across searches (the definition of
// MDB_route_cache_type, for the search and its node cache only): per map and class choice a
// hash table of node ids with each node's position and, when it was decoded, its own links,
// their targets' positions and its restriction records, within a byte budget.

#include "mapengine/queries/MDB_RouteResult.h"
#include "mapengine/queries/MDB_RouteSearch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mdb_search_store {

constexpr std::uint32_t kSearchNoHead = 0xFFFFFFFFu;
constexpr std::uint32_t kSearchNoId = 0xFFFFFFFFu;
// Without a caller's cache each search keeps its own, bounded thus.
constexpr std::size_t kSearchLocalCacheBytes = MDB_ROUTE_OWN_CACHE_BYTES;
// The first table of a map's nodes (it doubles from there), and the nodes and links its first
// records take without growing: most searches stay within them.
constexpr std::size_t kSearchFirstSlots = 64;
constexpr std::size_t kSearchFirstHeads = 32;
constexpr std::size_t kSearchFirstLinks = 128;

struct SearchStoreHead_t {
    MDB_node_type node;
    std::uint32_t link_at;
    std::uint32_t ban_at;
    std::uint8_t count;
    std::uint8_t ban_count;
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
    std::vector<SearchStoreHead_t> heads;
    std::vector<MDB_link_type> links;
    std::vector<MDB_position_type> link_pos;  // beside links: each target's position
    std::vector<MDB_restr_type> bans;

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
        std::vector<SearchStoreHead_t>().swap(heads);
        std::vector<MDB_link_type>().swap(links);
        std::vector<MDB_position_type>().swap(link_pos);
        std::vector<MDB_restr_type>().swap(bans);
    }

    std::size_t bytes() const
    {
        return table.size() * sizeof(SearchStoreSlot_t) + heads.size() * sizeof(SearchStoreHead_t) +
               links.size() * (sizeof(MDB_link_type) + sizeof(MDB_position_type)) + bans.size() * sizeof(MDB_restr_type);
    }
};

} // namespace mdb_search_store

struct MDB_route_cache_type {
    std::size_t budget = 0;  // decoded nodes (seven eighths) and the finishing memo (an eighth)
    std::size_t bytes = 0;   // of the decoded nodes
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

    // Makes room for bytes more: when they would pass the budget, every decoded node kept is
    // dropped. False when they do not fit even then.
    bool room(std::size_t more)
    {
        if (bytes + more <= nodeBudget()) return true;
        for (auto& s : stores) s->clear();
        bytes = 0;
        return more <= nodeBudget();
    }
};

#endif
