#ifndef MDB_CLASSICNOD_H
#define MDB_CLASSICNOD_H
// MDB_ClassicNod.h - the readers of the classic node format, which MDB_NodeRead.h dispatches
// to for maps whose NOD holds node groups instead of a node section.

#include "mapengine/network/MDB_NodeRead.h"

// The node query->id: its header, group and level (query->group, query->level).
int MDB_classic_node(const MDB_rte_map_type* slot, MDB_node_type* node, MDB_node_query_type* query);
// The node's classic link list from query->links_at, as MDB_link_list_read.
int MDB_classic_links(const MDB_rte_map_type* slot, const MDB_node_query_type* query, const MDB_node_type* node,
                      int min_level, MDB_link_type* links, int room, int* count, std::uint32_t* restr_pos,
                      std::int32_t target, std::int32_t road, bool all_levels);
// The road reference of road-table entry index of a group.
int MDB_classic_road_ref(const MDB_rte_map_type* slot, const MDB_group_type& group, std::uint32_t index, std::uint32_t* road);
// The record of the next index of a node's restriction list (it->pos, it->group).
int MDB_classic_restr_next(const MDB_rte_map_type* slot, MDB_restr_iter_type* it, MDB_restr_type* out);

#endif
