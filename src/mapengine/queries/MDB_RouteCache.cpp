// MDB_RouteCache.cpp - the decoded nodes a route search keeps across searches.

#include "mapengine/queries/MDB_RouteCache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// Makes and frees the cache, drops one map's nodes from it, counts its bytes and compacts it when
// room runs short. A store pairs an arena of records laid end to end with a hash table whose slots
// hold byte offsets into that arena. Code that moves records must therefore rebuild the table and
// the offsets kept with link targets, then recount the bytes. The sweep does so when room() finds
// the node budget exceeded, after the epoch has been raised; forgetting a map raises it too.
MDB_route_cache_type* MDB_route_cache_new(std::size_t budget_bytes)
{
    auto* c = new (std::nothrow) MDB_route_cache_type;
    if (c) c->budget = budget_bytes;
    return c;
}

void MDB_route_cache_free(MDB_route_cache_type* cache)
{
    // Null is accepted, since delete ignores it; the stores and the finishing memo go with their
    // owning pointers.
    delete cache;
}

// Removes the map's stores for every class set. storeFor matches by address and id, so a store
// left behind could be taken up by a map opened later at the same address with the same id.
void MDB_route_cache_forget(MDB_route_cache_type* cache, const MDB_map_type* map)
{
    if (!cache) return;
    auto& v = cache->stores;
    for (std::size_t i = 0; i < v.size();) {
        if (v[i]->map == map) {
            // The next store slides into index i, so i advances only when nothing is erased.
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    std::size_t bytes = 0;
    for (const auto& s : v) bytes += s->bytes();
    cache->bytes = bytes;
    ++cache->epoch;
    MDB_finish_memo_forget(cache->finish.get(), map);
}

std::size_t MDB_route_cache_bytes(const MDB_route_cache_type* cache)
{
    return cache ? cache->bytes + MDB_finish_memo_bytes(cache->finish.get()) : 0;
}

// The memo is made on the first call, with an eighth of the budget as it stands then, and stays
// owned by the cache.
MDB_finish_memo_type* MDB_route_cache_finish_memo(MDB_route_cache_type* cache)
{
    return cache ? cache->finishMemo() : nullptr;
}

namespace {

using mdb_search_store::SearchStore_t;
using mdb_search_store::SearchStoreHead_t;
using mdb_search_store::SearchStoreSlot_t;
using mdb_search_store::kSearchNoHead;

// The table bytes a store of n records is built with (as insert would grow it to).
std::size_t cacheTableBytes(std::size_t n)
{
    // Leaves one further insert free of growth: 31 records fit 64 slots (2 * 32 = 64), 32 need 128
    // (66 > 64).
    std::size_t size = mdb_search_store::kSearchFirstSlots;
    while (2 * (n + 1) > size) size *= 2;
    return size * sizeof(SearchStoreSlot_t);
}

std::size_t cacheRecordBytes(SearchStore_t& s, std::size_t at)
{
    const SearchStoreHead_t* h = s.head(static_cast<std::uint32_t>(at));
    return SearchStore_t::recordBytes(h->count, h->ban_count);
}

} // namespace

bool MDB_route_cache_type::sweep(std::size_t more)
{
    // With a budget of 8000, the memo has 1000, the nodes 7000, and the kept records, their tables
    // and the request together 3500.
    const std::size_t limit = nodeBudget() / 2;
    if (more >= limit) return false;
    // What was used since the last sweep, per store and use (kept, read again by a later
    // search): its bytes and records.
    const std::size_t n = stores.size();
    std::vector<std::size_t> marked[3] = {std::vector<std::size_t>(n, 0), std::vector<std::size_t>(n, 0), std::vector<std::size_t>(n, 0)};
    std::vector<std::size_t> count(n, 0);
    std::size_t markedAll[3] = {0, 0, 0}, tables = 0;
    for (std::size_t i = 0; i < n; ++i) {
        SearchStore_t& s = *stores[i];
        for (std::size_t at = 0; at < s.arena.size(); at += cacheRecordBytes(s, at)) {
            const std::uint8_t used = mdb_search_store::searchUseOf(s.head(static_cast<std::uint32_t>(at))->used);
            if (!used) continue;
            marked[used][i] += cacheRecordBytes(s, at);
            ++count[i];
        }
        markedAll[1] += marked[1][i];
        markedAll[2] += marked[2][i];
        // Counts every marked record, even those dropped below, so the tables built later never
        // exceed this sum.
        tables += count[i] ? cacheTableBytes(count[i] + 1) : 0;
    }
    // Nothing has been changed up to here; room() empties the stores on false.
    if (tables + more >= limit) return false;
    // The room for records, the nodes read again first.
    std::size_t room[3] = {0, 0, limit - more - tables};
    // With 1000 bytes of room and 600 read again, 400 remain for the records merely kept; if those
    // total 800, a store holding 200 of them gets a share of 100 and skips its oldest 100.
    room[1] = room[2] > markedAll[2] ? room[2] - markedAll[2] : 0;
    try {
        for (std::size_t i = 0; i < n; ++i) {
            SearchStore_t& s = *stores[i];
            // The oldest records of each mark beyond the store's share of its room go too.
            std::size_t skip[3] = {0, 0, 0}, skipped[3] = {0, 0, 0};
            for (int m = 1; m <= 2; ++m) {
                const std::size_t share = markedAll[m] <= room[m]
                                              ? marked[m][i]
                                              : static_cast<std::size_t>(static_cast<double>(marked[m][i]) * static_cast<double>(room[m]) /
                                                                         static_cast<double>(markedAll[m]));
                skip[m] = marked[m][i] - std::min(share, marked[m][i]);
            }
            std::size_t write = 0, kept = 0;
            for (std::size_t at = 0; at < s.arena.size();) {
                const std::size_t bytes = cacheRecordBytes(s, at);
                SearchStoreHead_t* h = s.head(static_cast<std::uint32_t>(at));
                const std::uint8_t used = mdb_search_store::searchUseOf(h->used);
                // Whole records are skipped until the quota is met, so a store may keep slightly
                // less than its share, never more.
                if (used && skipped[used] >= skip[used]) {
                    h->used %= mdb_search_store::kSearchUseStep;  // (its search stays)
                    // Source and target may overlap, hence memmove; the size was read beforehand
                    // because the move can overwrite the old head.
                    if (write != at) std::memmove(s.arena.data() + write, s.arena.data() + at, bytes);
                    write += bytes;
                    ++kept;
                } else if (used) {
                    skipped[used] += bytes;
                }
                at += bytes;
            }
            s.arena.resize(write);
            // The table afresh: only the kept records (the positions alone go).
            std::vector<SearchStoreSlot_t>().swap(s.table);
            s.used = 0;
            // An empty table is valid: find returns null and insert builds the first slots.
            if (kept == 0) continue;
            s.table.assign(cacheTableBytes(kept + 1) / sizeof(SearchStoreSlot_t),
                           SearchStoreSlot_t{mdb_search_store::kSearchNoId, kSearchNoHead, {0, 0}});
            const std::uint32_t mask = static_cast<std::uint32_t>(s.table.size() - 1);
            for (std::size_t at = 0; at < write; at += cacheRecordBytes(s, at)) {
                const SearchStoreHead_t* h = s.head(static_cast<std::uint32_t>(at));
                const std::uint32_t id = static_cast<std::uint32_t>(h->node.id);
                // The probe ends because the table is at most half full.
                std::uint32_t j = SearchStore_t::hash(id) & mask;
                while (s.table[j].id != mdb_search_store::kSearchNoId) j = (j + 1) & mask;
                s.table[j] = SearchStoreSlot_t{id, static_cast<std::uint32_t>(at), h->node.pos};
                ++s.used;
            }
            // Where the targets' records are now (their positions hold).
            for (std::size_t at = 0; at < write; at += cacheRecordBytes(s, at)) {
                // Needs the finished table, as a target's record may lie later in the arena.
                // Targets whose records were dropped return to kSearchNoHead.
                const std::uint32_t a = static_cast<std::uint32_t>(at);
                const SearchStoreHead_t* h = s.head(a);
                const MDB_link_type* links = s.links(a);
                mdb_search_store::SearchTarget_t* targets = s.targets(a, h->count);
                for (int k = 0; k < h->count; ++k) {
                    if (targets[k].head == kSearchNoHead) continue;
                    const SearchStoreSlot_t* e = s.find(links[k].target);
                    targets[k].head = e ? e->head : kSearchNoHead;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Some stores may already be compacted without a matching table, so all are emptied.
        dropAll();
        return false;
    }
    bytes = 0;
    for (const auto& s : stores) bytes += s->bytes();
    return true;
}
