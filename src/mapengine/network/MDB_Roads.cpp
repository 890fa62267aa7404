// MDB_Roads.cpp - subdivision boxes and road-search rectangles.

#include "mapengine/network/MDB_Roads.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/objects/MDB_Objects.h"

// Supplies the road readers with rectangles: a subdivision's own box and the two search boxes kept
// in map->query. A subdivision that is not the loaded one is loaded first and stays loaded, so
// map->tre.subdiv may change under the caller; on failure box is left unwritten.
int MDB_subdivision_box(MDB_map_type* map, std::uint16_t n, MDB_box_type* box)
{
    if (!map || !box) return MDB_BAD_DATA;
    if (map->tre.subdiv.number != n)
        if (int st = MDB_load_subdivision(map, n, false)) return st;
    *box = map->tre.subdiv.box;
    return MDB_OK;
}

void MDB_road_query_boxes(MDB_map_type* map, const MDB_position_type* position, std::int32_t radius,
                          std::int32_t inner_radius)
{
    if (!map || !position) return;
    std::int32_t c = MDB_fx_cos(position->lat);
    // A cosine of 0 is replaced by 1, so the box helper never receives a zero scale.
    if (c == 0) c = 1;
    MDB_box_around(position, radius, c, &map->query.box);
    if (inner_radius > 0)
        MDB_box_around(position, inner_radius, c, &map->query.secondary);
    else
        map->query.secondary = *MDB_empty_box();
}
