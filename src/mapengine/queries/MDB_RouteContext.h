#ifndef MDB_ROUTECONTEXT_H
#define MDB_ROUTECONTEXT_H
// MDB_RouteContext.h - what route calculations keep between them: the maps a caller offered,
// opened with their routing slots and the road finder's link index, and the decoded nodes the
// searches read (MDB_route_cache_type). A caller that calculates many routes over the same maps
// keeps one context and hands it to every calculation (MDB_route_req_type::context); the first
// calculation over a map opens and indexes it, the later ones find it open.
//
// A kept map is known by the image object it was opened from (the context holds a reference to
// it), its number in the image, its name and its map id. A product opened again after its files
// changed hands out new image objects, so nothing read from the old files is served for it; the
// maps of the old image are closed once they are the least recently used beyond the context's
// bound, or at once with MDB_route_context_flush. A context is for one thread at a time.

#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/queries/MDB_RoadPos.h"
#include "mapengine/queries/MDB_RouteSearch.h"

#include <cstddef>
#include <cstdint>

struct MDB_route_context_type;

// One kept map: the opened per-map record, its routing slot (slot.map null when the map has no
// routing data) and the road finder's working storage for it.
struct MDB_route_kept_map_type {
    MDB_map_type map;
    MDB_rte_map_type slot;
    MDB_line_work_type work;
};

// A context keeping at most max_maps maps open (at least 1) and at most node_cache_bytes of
// decoded nodes. Null when out of memory.
MDB_route_context_type* MDB_route_context_open(std::uint32_t max_maps = 64, std::size_t node_cache_bytes = std::size_t{64} << 20);
// Closes every kept map and frees the context (null is allowed).
void MDB_route_context_close(MDB_route_context_type* context);
// Closes every kept map and drops the decoded nodes; the context stays usable.
void MDB_route_context_flush(MDB_route_context_type* context);

// The kept map of an offered map, opened on first use; null when it cannot be opened. The map
// counts as used by the current calculation (see MDB_route_context_done).
MDB_route_kept_map_type* MDB_route_context_map(MDB_route_context_type* context, const MDB_map_location& location,
                                               const char* name, std::uint32_t map_id);
// The decoded-node cache of the context.
MDB_route_cache_type* MDB_route_context_cache(MDB_route_context_type* context);
// Ends a calculation: beyond the bound, the maps used longest ago are closed.
void MDB_route_context_done(MDB_route_context_type* context);
// Maps kept open now.
std::uint32_t MDB_route_context_maps(const MDB_route_context_type* context);

#endif
