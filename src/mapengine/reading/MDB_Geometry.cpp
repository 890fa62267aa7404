/*
 * Compares, joins and measures boxes, segments and points on 32-bit angles, where 2^32 units make
 * the full circle. Box tests turn the longitudes until one box's west edge is the smallest signed
 * number; plain comparisons then hold across the 180-degree meridian too. Distances are planar:
 * longitude differences are shrunk by a Q31 cosine factor, then joined with latitude differences
 * through the integer square root. Nothing here keeps state between calls.
 */
#include "mapengine/reading/MDB_Geometry.h"

#include "utl/UTL_Trig.h"

#include <cmath>
#include <cstdlib>

namespace {

// Keeps the low 32 bits: 2^31 comes out as -2^31, the same angle.
std::int32_t Wrap(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

std::uint32_t Width(const MDB_box_type* b)
{
    return static_cast<std::uint32_t>(b->east) - static_cast<std::uint32_t>(b->west);
}

// Moves a longitude so that the reference west edge lands on -2^31.
std::int32_t Moved(std::int32_t lon, std::int32_t refWest)
{
    // The signed order of moved values is the order of their eastward distance from refWest, so a
    // box's own east edge can be compared with <=.
    return MDB_wrap_sub(lon, MDB_wrap_sub(refWest, INT32_MIN));
}

std::int32_t HalfTowardZero(std::int32_t v)
{
    return v / 2;
}

} // namespace

void MDB_box_overlap(const MDB_box_type* a, const MDB_box_type* b, std::uint8_t* flag)
{
    *flag = 0;
    if (!(a->south <= b->north && a->north >= b->south)) return;
    const MDB_box_type* narrow = b;
    const MDB_box_type* wide = a;
    // Testing the narrower box's two edges is enough: it cannot reach around the wider one with
    // both edges outside.
    if (Width(a) < Width(b)) {
        narrow = a;
        wide = b;
    }
    const std::int32_t east = Moved(wide->east, wide->west);
    *flag = Moved(narrow->west, wide->west) <= east || Moved(narrow->east, wide->west) <= east;
}

void MDB_box_inside(const MDB_box_type* outer, const MDB_box_type* b, std::uint8_t* flag)
{
    const std::int32_t east = Moved(outer->east, outer->west);
    const std::int32_t bEast = Moved(b->east, outer->west);
    // With an outer box from 0 to 100, a box running from 80 around the circle to 20 has both
    // edges inside; only bWest <= bEast rejects it.
    const std::int32_t bWest = Moved(b->west, outer->west);
    *flag = b->north <= outer->north && b->south >= outer->south && bEast <= east && bWest <= east && bWest <= bEast;
}

void MDB_point_in_box(const MDB_box_type* box, const MDB_position_type* point, std::uint8_t* flag)
{
    *flag = point->lat >= box->south && point->lat <= box->north &&
            Moved(point->lon, box->west) <= Moved(box->east, box->west);
}

void MDB_box_intersect(const MDB_box_type* a, const MDB_box_type* b, MDB_box_type* result)
{
    // The wider box is the reference, and the other's west edge counts only when it lies inside
    // it. The boxes must be known to overlap, as nothing in the result marks an empty
    // intersection.
    const MDB_box_type* ref = Width(a) >= Width(b) ? a : b;
    const MDB_box_type* other = ref == a ? b : a;
    MDB_box_type r;
    r.north = a->north < b->north ? a->north : b->north;
    r.south = a->south > b->south ? a->south : b->south;
    const std::int32_t refEast = Moved(ref->east, ref->west);
    r.west = Moved(other->west, ref->west) <= refEast ? other->west : ref->west;
    r.east = Moved(a->east, ref->west) < Moved(b->east, ref->west) ? a->east : b->east;
    *result = r;
}

void MDB_box_around(const MDB_position_type* point, std::int32_t half, std::int32_t cos_factor, MDB_box_type* result)
{
    const std::int64_t south = static_cast<std::int64_t>(point->lat) - half;
    const std::int64_t north = static_cast<std::int64_t>(point->lat) + half;
    result->south = south < -0x40000000 ? -0x40000000 : static_cast<std::int32_t>(south);
    result->north = north > 0x40000000 ? 0x40000000 : static_cast<std::int32_t>(north);
    // A degree of longitude shrinks towards the poles, so the half width is divided by the cosine.
    // The condition keeps the quotient below one half; otherwise half is used undivided.
    const std::int32_t lonHalf = cos_factor / 2 > half ? utl_fixed_divide(half, cos_factor) : half;
    result->west = MDB_wrap_sub(point->lon, lonHalf);
    result->east = MDB_wrap_add(point->lon, lonHalf);
}

void MDB_segment_box(const MDB_position_type* p1, const MDB_position_type* p2, std::int32_t m, MDB_box_type* result)
{
    // The western end is the one from which the other lies less than half a circle to the east.
    const bool p1West = static_cast<std::uint32_t>(MDB_wrap_sub(p2->lon, p1->lon)) < 0x80000000u;
    const MDB_position_type* w = p1West ? p1 : p2;
    const MDB_position_type* e = p1West ? p2 : p1;
    const std::int32_t north = p1->lat > p2->lat ? p1->lat : p2->lat;
    const std::int32_t south = p1->lat < p2->lat ? p1->lat : p2->lat;
    // Halved before adding, as the sum of two latitudes near a pole would not fit 32 bits.
    const std::int32_t midLat = HalfTowardZero(p1->lat) + HalfTowardZero(p2->lat);
    const std::int32_t midLon = MDB_wrap_add(w->lon, HalfTowardZero(MDB_wrap_sub(e->lon, w->lon)));
    std::int32_t c = MDB_fx_cos(midLat);
    if (c == 0) c = 1;
    const std::int32_t dx = MDB_fx_mul(MDB_wrap_sub(p2->lon, p1->lon), c);
    const std::int32_t dy = MDB_wrap_sub(p2->lat, p1->lat);
    const std::uint32_t length = MDB_dist_semicircles(dx, dy, 0x80000000);
    if (m <= 0 || length >= static_cast<std::uint32_t>(m)) {
        *result = {north, e->lon, south, w->lon};
        return;
    }
    std::int32_t lonHalf, latHalf;
    if (length < 256) {
        // So short a segment gets the box of a circle of radius m / 2, which also avoids dividing
        // by a length of 0.
        lonHalf = latHalf = m / 2;
    } else {
        // The box encloses the ellipse of points whose distances to both ends add up to at most m.
        // Its half axes are a and b: for m = 1000 and length = 600, a is 500 and b is sqrt(1000000
        // - 360000) / 2 = 400. The segment's direction (u, v) turns them into half extents.
        const std::int32_t a = m / 2;
        const std::uint64_t m2 = static_cast<std::uint64_t>(m) * static_cast<std::uint64_t>(m);
        const std::uint64_t l2 = static_cast<std::uint64_t>(length) * length;
        const std::int32_t b = static_cast<std::int32_t>(MDB_isqrt64(m2 - l2) / 2);
        const auto l = static_cast<std::int32_t>(length);
        const std::int32_t u = utl_fixed_divide(dx, l);
        const std::int32_t v = utl_fixed_divide(dy, l);
        lonHalf = static_cast<std::int32_t>(MDB_dist_semicircles(MDB_fx_mul(a, u), MDB_fx_mul(b, v), 0x80000000));
        latHalf = static_cast<std::int32_t>(MDB_dist_semicircles(MDB_fx_mul(a, v), MDB_fx_mul(b, u), 0x80000000));
    }
    if (c / 2 > lonHalf) lonHalf = utl_fixed_divide(lonHalf, c);
    result->north = Wrap(static_cast<std::int64_t>(midLat) + latHalf);
    result->south = Wrap(static_cast<std::int64_t>(midLat) - latHalf);
    result->east = MDB_wrap_add(midLon, lonHalf);
    result->west = MDB_wrap_sub(midLon, lonHalf);
}

void MDB_box_extend(MDB_box_type* box, std::int32_t lat, std::int32_t lon)
{
    if (lat > box->north) box->north = lat;
    if (lat < box->south) box->south = lat;
    // Holds while box and point together span less than half the circle; a longitude already
    // inside moves neither edge.
    if (static_cast<std::uint32_t>(MDB_wrap_sub(lon, box->east)) < 0x80000000u) box->east = lon;
    if (static_cast<std::uint32_t>(MDB_wrap_sub(box->west, lon)) < 0x80000000u) box->west = lon;
}

int MDB_bsearch(MDB_compare_fn compare, void* context, std::int32_t first, std::int32_t last, std::int32_t* index)
{
    if (last < first) {
        *index = first;
        return 0;
    }
    std::int32_t lo = first, hi = last, mid = first;
    int answer = 1;
    bool found = false;
    while (lo <= hi) {
        mid = static_cast<std::int32_t>((static_cast<std::int64_t>(lo) + hi) / 2);
        answer = compare(context, mid);
        if (answer == 0) {
            found = true;
            break;
        }
        if (answer == 1) hi = mid - 1;
        else if (answer == 2) lo = mid + 1;
        else break;
    }
    // For entries 10, 20, 30 and key 25, the last probe is index 2 with answer 1, so the insertion
    // point is 2.
    if (!found) {
        *index = answer == 2 ? mid + 1 : mid;
        return 0;
    }
    // The last equal entry in mid..hi, then the first in lo..mid.
    std::int32_t a = mid, b = hi;
    // For 5, 7, 7, 7, 9 and key 7 the first hit is index 2; this loop ends at 3, the next one at
    // 1, and the count is 3. The probe rounds up here, since rounding down would never leave a
    // two-entry range.
    while (a < b) {
        const std::int32_t probe = static_cast<std::int32_t>((static_cast<std::int64_t>(a) + b + 1) / 2);
        if (compare(context, probe) == 0) a = probe;
        else b = probe - 1;
    }
    const std::int32_t lastEqual = a;
    a = lo;
    b = mid;
    while (a < b) {
        const std::int32_t probe = static_cast<std::int32_t>((static_cast<std::int64_t>(a) + b) / 2);
        if (compare(context, probe) == 0) b = probe;
        else a = probe + 1;
    }
    *index = a;
    return lastEqual - a + 1;
}

std::int32_t MDB_muldiv_round(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0) return 0;
    // The doubled quotient keeps one more binary digit for rounding: 7 * 1 / 2 gives q = 7, and (7
    // + 1) >> 1 = 4.
    const std::int64_t q = 2 * static_cast<std::int64_t>(a) * b / c;
    return Wrap((q + 1) >> 1);
}

std::int32_t MDB_fx_mul(std::int32_t a, std::int32_t b)
{
    // The shift rounds down, not toward 0: -1 times one half gives -1.
    return Wrap((static_cast<std::int64_t>(a) * b) >> 31);
}

std::uint32_t MDB_isqrt64(std::uint64_t n)
{
    // The floor of the root from the processor's square root, then made exact: a double holds
    // the root of any 64-bit number to well within one.
    std::uint64_t root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    // A number near 2^64 becomes 2^64 as a double; its root 2^32 would overflow when squared
    // below.
    if (root > 0xFFFFFFFFull) root = 0xFFFFFFFFull;
    while (root * root > n) --root;
    while (root < 0xFFFFFFFFull && (root + 1) * (root + 1) <= n) ++root;
    // Rounded to the nearest root: up when n lies past root^2 + root.
    if (n - root * root > root) ++root;
    return static_cast<std::uint32_t>(root);
}

std::uint32_t MDB_dist_semicircles(std::int32_t dlon, std::int32_t dlat, std::int32_t scale)
{
    const std::int64_t x = scale == INT32_MIN ? dlon : MDB_fx_mul(dlon, scale);
    const std::uint64_t sum = static_cast<std::uint64_t>(x * x) + static_cast<std::uint64_t>(static_cast<std::int64_t>(dlat) * dlat);
    return MDB_isqrt64(sum);
}

std::uint32_t MDB_nearest_on_segment(const MDB_position_type* a, const MDB_position_type* b,
                                     const MDB_position_type* q, MDB_position_type* result, std::int32_t cos_factor)
{
    const std::int64_t abLat = MDB_wrap_sub(b->lat, a->lat);
    const std::int64_t abLon = MDB_fx_mul(MDB_wrap_sub(b->lon, a->lon), cos_factor);
    const std::int64_t aqLat = MDB_wrap_sub(q->lat, a->lat);
    const std::int64_t aqLon = MDB_fx_mul(MDB_wrap_sub(q->lon, a->lon), cos_factor);
    const std::uint64_t e = MDB_isqrt64(static_cast<std::uint64_t>(abLat * abLat + abLon * abLon));
    MDB_position_type p = *a;
    if (e != 0 && (aqLat != 0 || aqLon != 0)) {
        // Differences below 2^30 (every segment and position a few hundred kilometres apart)
        // keep the products within 64 bits, where the same quotients come without the slow
        // 128-bit division.
        const auto small = [](std::int64_t v) { return v > -(std::int64_t{1} << 30) && v < (std::int64_t{1} << 30); };
        const bool narrow = small(abLat) && small(abLon) && small(aqLat) && small(aqLon);
        // t is how far along the segment, from a, the foot of the perpendicular from q lies. At or
        // below 0 the nearest point is a, from e on it is b.
        const std::int64_t t = narrow ? (aqLat * abLat + aqLon * abLon) / static_cast<std::int64_t>(e)
                                      : static_cast<std::int64_t>((static_cast<__int128>(aqLat) * abLat + static_cast<__int128>(aqLon) * abLon) /
                                                                  static_cast<__int128>(e));
        if (t >= static_cast<std::int64_t>(e)) {
            p = *b;
        } else if (t > 0) {
            const std::int64_t dLat = abLat * t / static_cast<std::int64_t>(e);
            const std::int64_t dLonScaled = abLon * t / static_cast<std::int64_t>(e);
            // The offset is still shrunk by cos_factor; the division below turns it back into true
            // longitude.
            std::int64_t dLon = dLonScaled;
            if (cos_factor != 0)
                dLon = narrow ? dLonScaled * 0x80000000LL / cos_factor
                              : static_cast<std::int64_t>(static_cast<__int128>(dLonScaled) * 0x80000000LL / cos_factor);
            p.lat = Wrap(a->lat + dLat);
            p.lon = MDB_wrap_add(a->lon, Wrap(dLon));
        }
    }
    if (result) *result = p;
    return MDB_dist_semicircles(MDB_wrap_sub(q->lon, p.lon), MDB_wrap_sub(q->lat, p.lat), cos_factor);
}

bool MDB_orient(const MDB_position_type* a, const MDB_position_type* b, const MDB_position_type* c)
{
    // The sign of a cross product, compared instead of subtracted to avoid overflow. With b due
    // north of a, a point c to the east gives true; so do three points in one line.
    const std::int64_t l = static_cast<std::int64_t>(MDB_wrap_sub(b->lat, a->lat)) * MDB_wrap_sub(c->lon, a->lon);
    const std::int64_t r = static_cast<std::int64_t>(MDB_wrap_sub(c->lat, a->lat)) * MDB_wrap_sub(b->lon, a->lon);
    return l >= r;
}

int MDB_compass_dir(const MDB_position_type* a, const MDB_position_type* b)
{
    if (a->lat == b->lat && a->lon == b->lon) return 1;
    std::int32_t c = MDB_fx_cos(HalfTowardZero(a->lat) + HalfTowardZero(b->lat));
    if (c == 0) c = 1;
    const std::int32_t dx = MDB_fx_mul(MDB_wrap_sub(b->lon, a->lon), c);
    const std::int32_t angle = MDB_fx_atan2(MDB_wrap_sub(0, dx), MDB_wrap_sub(b->lat, a->lat));
    static constexpr int kCodes[8] = {8, 9, 2, 3, 4, 5, 6, 7};
    // Adding half a sector (22.5 degrees) centres the sectors on their directions. Due north has
    // angle 0x40000000, so 0x50000000 >> 29 = 2 and the code is 2.
    const std::uint32_t sector = (static_cast<std::uint32_t>(angle) + 0x10000000u) >> 29;
    return kCodes[sector];
}

std::int32_t MDB_fx_sin(std::int32_t angle)
{
    return utl::SinSemicircle(angle);
}

std::int32_t MDB_fx_cos(std::int32_t angle)
{
    return utl::CosSemicircle(angle);
}

std::int32_t MDB_fx_atan2(std::int32_t x, std::int32_t y)
{
    const std::int32_t ax = x == INT32_MIN ? 0x7FFFFFFF : std::abs(x);
    const std::int32_t ay = y == INT32_MIN ? ax - 1 : std::abs(y);
    // The smaller side is divided by the larger, so the quotient stays below 1; past 45 degrees
    // the result is taken from 90. For (-3, -3), d goes from 0x20000000 to 0x60000000 and then to
    // its negative, -135 degrees.
    std::int32_t d;
    if (ax == 0) d = 0x40000000;
    else if (ay == 0) d = 0;
    else if (ax == ay) d = 0x20000000;
    else if (ax > ay) d = utl_atan_semicircle(utl_fixed_divide(ay, ax));
    else d = 0x40000000 - utl_atan_semicircle(utl_fixed_divide(ax, ay));
    if (x < 0) d = MDB_wrap_sub(INT32_MIN, d);
    if (y < 0) d = MDB_wrap_sub(0, d);
    return d == INT32_MIN ? INT32_MIN + 1 : d;
}
