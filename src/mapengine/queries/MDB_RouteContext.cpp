// MDB_RouteContext.cpp - maps, road finder indexes and decoded nodes kept across calculations.

#include "mapengine/queries/MDB_RouteContext.h"

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_RouteGraph.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace mdb_route_context {

// One entry per combination of image, number and name. The map id is not part of the key: a
// different id makes the same entry close and reopen its map.
struct RouteContextMap_t {
    std::shared_ptr<const MDB_map_image> image;  // the key; also keeps the image alive
    std::uint16_t number = 0;
    char name[12] = {};
    std::uint32_t map_id = 0;
    std::uint64_t used = 0;  // the calculation that used it last
    bool opened = false;     // map holds an open record
    MDB_route_kept_map_type kept;
};

} // namespace mdb_route_context

using mdb_route_context::RouteContextMap_t;

struct MDB_route_context_type {
    std::uint32_t max_maps = 64;
    std::uint64_t calculation = 1;
    MDB_route_cache_type* cache = nullptr;
    // Held by pointer so that a kept map handed out by MDB_route_context_map stays at its address
    // while the vector grows or is sorted; closing or removing the entry ends its use.
    std::vector<std::unique_ptr<RouteContextMap_t>> maps;

    void closeMap(RouteContextMap_t& m)
    {
        // The cache is given the record's address, which a reopened entry uses again, so its nodes
        // have to go before another map is read into that record.
        MDB_route_cache_forget(cache, &m.kept.map);
        m.kept.work = MDB_line_work_type{};
        if (m.opened) MDB_close_map(&m.kept.map);
        m.opened = false;
    }

    ~MDB_route_context_type()
    {
        // Closing a map still uses the cache, so the cache is freed after the last one.
        for (auto& m : maps) closeMap(*m);
        MDB_route_cache_free(cache);
    }
};

MDB_route_context_type* MDB_route_context_open(std::uint32_t max_maps, std::size_t node_cache_bytes)
{
    auto* c = new (std::nothrow) MDB_route_context_type;
    if (!c) return nullptr;
    c->max_maps = std::max<std::uint32_t>(max_maps, 1);
    c->cache = MDB_route_cache_new(node_cache_bytes);
    if (!c->cache) {
        delete c;
        return nullptr;
    }
    return c;
}

void MDB_route_context_close(MDB_route_context_type* context)
{
    delete context;
}

void MDB_route_context_flush(MDB_route_context_type* context)
{
    if (!context) return;
    for (auto& m : context->maps) context->closeMap(*m);
    context->maps.clear();
}

MDB_route_kept_map_type* MDB_route_context_map(MDB_route_context_type* context, const MDB_map_location& location,
                                               const char* name, std::uint32_t map_id)
{
    if (!context || !location.image || !name) return nullptr;
    char key[12] = {};
    // The zeroed buffer and the limit of 11 characters leave the key terminated and padded, so all
    // 12 bytes can be compared. Names that differ only after the 11th character give the same key.
    std::strncpy(key, name, sizeof key - 1);
    for (auto& m : context->maps) {
        if (m->image != location.image || m->number != location.number || std::memcmp(m->name, key, sizeof key) != 0)
            continue;
        if (m->map_id != map_id) {
            // The same image says another map lives there now: read it afresh.
            context->closeMap(*m);
            m->kept = MDB_route_kept_map_type{};
            m->map_id = map_id;
        }
        m->used = context->calculation;
        // Only an entry just closed for a changed map id is not open here; it leaves the loop, is
        // found again below and is reopened in place.
        if (!m->opened) break;
        return m->kept.slot.map ? &m->kept : nullptr;
    }
    RouteContextMap_t* m = nullptr;
    for (auto& k : context->maps)
        if (k->image == location.image && k->number == location.number && std::memcmp(k->name, key, sizeof key) == 0) m = k.get();
    if (!m) {
        context->maps.push_back(std::make_unique<RouteContextMap_t>());
        m = context->maps.back().get();
        m->image = location.image;
        m->number = location.number;
        std::memcpy(m->name, key, sizeof key);
        m->map_id = map_id;
        m->used = context->calculation;
    }
    // A map that cannot be opened or has no routing data is remembered as such (opened with
    // a null slot), so that it is not tried again in every calculation.
    m->opened = true;
    m->kept = MDB_route_kept_map_type{};
    // The routing slot is opened only after the map itself. If either fails, the slot is reset to
    // null, and this call and later ones with the same key and id return null.
    if (MDB_open_map(&m->kept.map, key, nullptr, location) != MDB_OK ||
        MDB_open_route_map(&m->kept.map, &m->kept.slot, false, true) != MDB_OK) {
        MDB_close_map(&m->kept.map);
        m->kept.slot = MDB_rte_map_type{};
    }
    return m->kept.slot.map ? &m->kept : nullptr;
}

MDB_route_cache_type* MDB_route_context_cache(MDB_route_context_type* context)
{
    return context ? context->cache : nullptr;
}

void MDB_route_context_done(MDB_route_context_type* context)
{
    if (!context) return;
    auto& v = context->maps;
    // The bound is applied only here, so one calculation may hold more maps than max_maps without
    // losing any it is using.
    if (v.size() > context->max_maps) {
        // Latest use comes first: with max_maps 2 and used values 5, 7, 6 the order becomes 7, 6,
        // 5 and the map last used in calculation 5 is closed.
        std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a->used > b->used; });
        while (v.size() > context->max_maps) {
            context->closeMap(*v.back());
            v.pop_back();
        }
    }
    ++context->calculation;
}

std::uint32_t MDB_route_context_maps(const MDB_route_context_type* context)
{
    if (!context) return 0;
    std::uint32_t n = 0;
    // Entries remembered as failed are not counted here, though they do take up room under
    // max_maps.
    for (const auto& m : context->maps)
        if (m->opened && m->kept.slot.map) ++n;
    return n;
}
