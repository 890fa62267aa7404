// MDB_RouteCache.cpp - the decoded nodes a route search keeps across searches.

#include "mapengine/queries/MDB_RouteCache.h"

#include <new>

MDB_route_cache_type* MDB_route_cache_new(std::size_t budget_bytes)
{
    auto* c = new (std::nothrow) MDB_route_cache_type;
    if (c) c->budget = budget_bytes;
    return c;
}

void MDB_route_cache_free(MDB_route_cache_type* cache)
{
    delete cache;
}

void MDB_route_cache_forget(MDB_route_cache_type* cache, const MDB_map_type* map)
{
    if (!cache) return;
    auto& v = cache->stores;
    for (std::size_t i = 0; i < v.size();) {
        if (v[i]->map == map) {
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

MDB_finish_memo_type* MDB_route_cache_finish_memo(MDB_route_cache_type* cache)
{
    return cache ? cache->finishMemo() : nullptr;
}
