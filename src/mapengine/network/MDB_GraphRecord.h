#ifndef MDB_GRAPHRECORD_H
#define MDB_GRAPHRECORD_H
// MDB_GraphRecord.h - what the node section's readers share of a routing record: where its
// parts lie in NOD, and the cosine of two positions' mean latitude (private to the network
// layer's graph readers).

#include "mapengine/network/MDB_RoadNet.h"

#include <cstdint>

namespace mdb_graph {

// Positions of a routing record's parts in NOD.
struct RecLayout_t {
    std::uint64_t roads, far, runs, masks, option;
    bool hasOption;
};

int layout(MDB_map_type* map, const MDB_route_rec_type* rec, RecLayout_t* l);
std::int32_t meanCosine(const MDB_position_type& a, const MDB_position_type& b);

} // namespace mdb_graph

#endif
