#ifndef MDB_GEOMETRY_H
#define MDB_GEOMETRY_H
// MDB_Geometry.h - integer geometry on semicircles: boxes that may wrap across the 180-degree
// meridian, binary search, rounded scaling, Q31 trigonometry, planar distances and compass
// directions. A Q31 fraction v means v / 2^31 (1.0 is 0x7FFFFFFF).

#include "mapengine/reading/MDB_Status.h"

#include <cstdint>

// Sum and difference of semicircle values around the circle (modulo 2^32, never overflowing).
inline std::int32_t MDB_wrap_add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t MDB_wrap_sub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// a / b rounded to the nearest, halves away from 0; b > 0.
inline std::int64_t MDB_round_div(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

void MDB_box_overlap(const MDB_box_type* a, const MDB_box_type* b, std::uint8_t* flag);
void MDB_box_inside(const MDB_box_type* outer, const MDB_box_type* b, std::uint8_t* flag);
void MDB_point_in_box(const MDB_box_type* box, const MDB_position_type* point, std::uint8_t* flag);
void MDB_box_intersect(const MDB_box_type* a, const MDB_box_type* b, MDB_box_type* result);
void MDB_box_around(const MDB_position_type* point, std::int32_t half, std::int32_t cos_factor, MDB_box_type* result);
void MDB_segment_box(const MDB_position_type* p1, const MDB_position_type* p2, std::int32_t m, MDB_box_type* result);
// Widens a box by a point, longitudes compared around the circle.
void MDB_box_extend(MDB_box_type* box, std::int32_t lat, std::int32_t lon);

// compare(context, index): 0 equal, 1 the key sorts before the entry, 2 after, else stop.
typedef int (*MDB_compare_fn)(void* context, std::int32_t index);
// The number of entries equal to the key; *index the first of them, or the insertion point.
int MDB_bsearch(MDB_compare_fn compare, void* context, std::int32_t first, std::int32_t last, std::int32_t* index);

std::int32_t MDB_muldiv_round(std::int32_t a, std::int32_t b, std::int32_t c);
std::int32_t MDB_fx_mul(std::int32_t a, std::int32_t b);
std::uint32_t MDB_isqrt64(std::uint64_t n);
std::uint32_t MDB_dist_semicircles(std::int32_t dlon, std::int32_t dlat, std::int32_t scale);
std::uint32_t MDB_nearest_on_segment(const MDB_position_type* a, const MDB_position_type* b,
                                     const MDB_position_type* q, MDB_position_type* result, std::int32_t cos_factor);
bool MDB_orient(const MDB_position_type* a, const MDB_position_type* b, const MDB_position_type* c);
// 1 for equal points, else 2 north, 3 north-east ... 9 north-west.
int MDB_compass_dir(const MDB_position_type* a, const MDB_position_type* b);

std::int32_t MDB_fx_sin(std::int32_t angle);
std::int32_t MDB_fx_cos(std::int32_t angle);
std::int32_t MDB_fx_atan2(std::int32_t x, std::int32_t y);

#endif
