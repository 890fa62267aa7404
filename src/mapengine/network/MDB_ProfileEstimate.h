#ifndef MDB_PROFILEESTIMATE_H
#define MDB_PROFILEESTIMATE_H
// MDB_ProfileEstimate.h - elevations of an elevation profile where no DEM covers it, estimated
// from the maps' contour and depth lines and their spot heights and soundings: a short run of
// samples by a radius search around each sample (inverse-distance mean of the nearest objects
// with an elevation), a longer one by a list of nodes along the polyline (the run's ends, each
// crossing of a contour line, spot heights beside it, midpoints where nodes lie far apart) with
// the samples between them on Catmull-Rom splines or straight lines.
//
// Distances along the polyline are in 1/32768 semicircle like the sample step; elevations in
// 1/256 metre.

#include "mapengine/network/MDB_DemProfile.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/objects/MDB_ObjInfo.h"

#include <cstdint>

// What the estimation works on: the profile's records, the polyline with its segment table
// (per segment its start distance and length, semicircles) and the rest of the work space.
// Everything the estimation keeps lives in that work space: its first 2112 bytes hold the
// object pools' header, the node list of a long run grows after them and the pooled objects
// (each line and point met, by map and object id, with its elevation) from its end.
struct MDB_profile_ctx_type {
    MDB_elev_profile_cfg_type* cfg = nullptr;
    MDB_elev_profile_type* result = nullptr;
    const MDB_position_type* points = nullptr;
    std::uint32_t point_count = 0;
    const std::uint32_t* segments = nullptr;
    void* work = nullptr;         // the rest of the work space
    std::uint64_t work_size = 0;  // its bytes
    void* pools = nullptr;        // while a run is estimated: its object pools (in the work space)
};

// The position at a distance along the polyline (1/32768 semicircle).
MDB_position_type MDB_profile_position(const MDB_profile_ctx_type* ctx, std::uint64_t distance);

// Fills samples first..last (a run without DEM). 0; 2 the work space is too small (for the
// node list or the pooled objects); 3 nothing gave an elevation; or the status of a callback.
int MDB_profile_estimate(MDB_profile_ctx_type* ctx, std::uint32_t first, std::uint32_t last);

// The elevation at a position from the nearest objects with an elevation: 0, 3 none found, 2
// the work space cannot hold the objects met, or the status of a callback. Outside a run it
// pools the objects in ctx->work for this one search.
int MDB_profile_radius_search(MDB_profile_ctx_type* ctx, const MDB_position_type* position, std::int32_t* elevation);

// The elevation an object carries: contour and depth lines and spot heights by their label (a
// decimal number of feet), the others by their extended information (info, may be null when
// the object has none). 0, or 3 when it has none.
int MDB_profile_object_elev(MDB_map_type* map, std::uint16_t type, std::uint8_t subtype, const MDB_obj_info_type* info,
                            std::int32_t label, std::int32_t* elevation);

// Catmull-Rom spline through p1 (t = 0) and p2 (t = 2^31), with p0 and p3 beside them.
std::int32_t MDB_catmull_rom(std::int32_t p0, std::int32_t p1, std::int32_t p2, std::int32_t p3, std::uint32_t t);

// A node of the list: a distance along the polyline and the elevation there.
struct MDB_profile_node_type {
    std::uint64_t distance = 0;
    std::int32_t elevation = 0;
    std::uint8_t flags = 0;  // MDB_PROFILE_NODE_BREAK: no elevation on either side
};
constexpr std::uint8_t MDB_PROFILE_NODE_BREAK = 0x01;

// Samples first..last (sample i at i * step) from count nodes in distance order: between two
// nodes on a spline or a straight line; outside the nodes, or next to a break, no elevation.
// Nodes at the same distance give the later node's elevation.
void MDB_profile_fill(const MDB_profile_node_type* nodes, std::uint32_t count, std::uint64_t step,
                      std::uint32_t first, std::uint32_t last, std::int32_t* samples);

#endif
