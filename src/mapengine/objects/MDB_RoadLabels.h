#ifndef MDB_ROADLABELS_H
#define MDB_ROADLABELS_H
// MDB_RoadLabels.h - the label references of a NET road record, the road's label kind and the
// reference to its first line.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// The labels of the road at a NET road offset. wanted >= 0: the first label whose attached value
// equals it, in labels[0]. Otherwise index 0 to 3 gives that label in labels[0] (3 when the road
// has none there), index 4 all labels (missing slots -1). *kind receives the road's label kind.
// 3 for an offset of -1 or beyond the road section.
int MDB_road_labels(MDB_map_type* map, std::int32_t road, std::int32_t wanted, int index, std::int32_t labels[4],
                    std::uint32_t* kind);

// The RGN object id (subdivision << 16 | index) of the road's first line on the most detailed
// level, from the line reference after the road's labels, flag byte, length and level counts.
int MDB_road_line_id(MDB_map_type* map, std::int32_t road, std::uint32_t* id);

#endif
