/*
 * Computes with latitude and longitude boxes that may carry an altitude range. A box runs eastward
 * from its west to its east edge, and longitudes fill the whole 32-bit range, so a box may cross
 * the wrap-around point and have a west value above its east value. For that reason longitudes are
 * compared by the unsigned distance from Arc and not by plain order. Union, intersection and
 * containment build on this, and the boxes of segments and polylines are made by normalising and
 * joining. An empty box has no edges: the edge accessors throw, while the set operations test for
 * it first.
 */
#include "geo/GEO_Box.h"

#include "geo/GEO_Constants.h"
#include "geo/GEO_Polyline.h"
#include "geo/GEO_Vector.h"

#include <algorithm>

namespace geo {

namespace {

// Eastward distance from one meridian to another, modulo 2^32.
std::uint32_t Arc(std::int32_t from, std::int32_t to) noexcept
{
    // Unsigned subtraction wraps, so the distance is right across the seam: from 2147483000 to
    // -2147483000 it is 1296.
    return static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from);
}

// From the westmost to the eastmost value is 2^32 - 1 units, and as both edges are included this
// range holds every longitude.
constexpr std::int32_t kWestmost = INT32_MIN;
constexpr std::int32_t kEastmost = INT32_MAX;

} // namespace

glo::Optional_t<double> MaxAltitude(const glo::Optional_t<double>& x, const glo::Optional_t<double>& y)
{
    return x < y ? y : x;
}

glo::Optional_t<double> MinAltitude(const glo::Optional_t<double>& x, const glo::Optional_t<double>& y)
{
    return y < x ? y : x;
}

// The corners are stored as given, neither sorted nor checked; corners in unknown order need
// Normalize afterwards.
Box_t::Box_t(const Position_t& northEast, const Position_t& southWest)
    : empty_(false), northEast_(northEast), southWest_(southWest)
{
}

Box_t::Box_t(std::int32_t north, std::int32_t south, std::int32_t east, std::int32_t west,
             const glo::Optional_t<double>& upper, const glo::Optional_t<double>& lower)
    : empty_(false), northEast_(north, east, upper), southWest_(south, west, lower)
{
}

// The radius is used unscaled as half the height and half the width.
Box_t::Box_t(const Circle_t& circle) { SetAround(circle.GetCentre(), circle.GetRadius(), circle.GetRadius()); }

const Position_t& Box_t::GetNorthEast() const
{
    if (empty_) throw glo::OutOfRange_t("GEO_Box.h", 175);
    return northEast_;
}

const Position_t& Box_t::GetSouthWest() const
{
    if (empty_) throw glo::OutOfRange_t("GEO_Box.h", 189);
    return southWest_;
}

std::int32_t Box_t::North() const
{
    if (empty_) throw glo::OutOfRange_t("GEO_Box.h", 203);
    return northEast_.GetLatitude();
}

std::int32_t Box_t::South() const
{
    if (empty_) throw glo::OutOfRange_t("GEO_Box.h", 217);
    return southWest_.GetLatitude();
}

std::int32_t Box_t::East() const
{
    if (empty_) throw glo::OutOfRange_t("GEO_Box.h", 231);
    return northEast_.GetLongitude();
}

std::int32_t Box_t::West() const
{
    if (empty_) throw glo::OutOfRange_t("GEO_Box.h", 245);
    return southWest_.GetLongitude();
}

const glo::Optional_t<double>& Box_t::GetNorthEastAltitude() const
{
    if (empty_) throw glo::OutOfRange_t("GEO_Box.h", 259);
    return northEast_.GetElevation();
}

const glo::Optional_t<double>& Box_t::GetSouthWestAltitude() const
{
    if (empty_) throw glo::OutOfRange_t("GEO_Box.h", 273);
    return southWest_.GetElevation();
}

glo::Optional_t<double> Box_t::AltitudeSpan() const
{
    // The accessors throw on an empty box, so only a box with edges can report an unset span.
    const auto& upper = GetNorthEastAltitude();
    const auto& lower = GetSouthWestAltitude();
    if (!upper.IsSet() || !lower.IsSet()) return {};
    return upper.Get() - lower.Get();
}

bool Box_t::ContainsLongitude(std::int32_t longitude) const
{
    if (empty_) return false;
    const std::int32_t west = West();
    const std::int32_t east = East();
    // Inside the box the longitude is nearer, going east, to the west edge than to the east edge.
    // For edges 100 and 200, 150 gives 50 against 2^32 - 50 and is inside, while 250 gives 150
    // against 50 and is outside. The east edge itself has distance 0 from east and needs its own
    // test.
    return Arc(west, longitude) < Arc(east, longitude) || longitude == east;
}

bool Box_t::OverlapsInLongitude(const Box_t& other) const
{
    if (empty_ || other.empty_) return false;
    // Both directions are needed: when one box covers the other, only the outer one contains edges
    // of its partner.
    return ContainsLongitude(other.East()) || ContainsLongitude(other.West()) || other.ContainsLongitude(East()) ||
           other.ContainsLongitude(West());
}

bool Box_t::Intersects(const Box_t& other) const
{
    // Boxes that merely touch count as intersecting, and altitudes play no part here.
    if (empty_ || other.empty_ || North() < other.South()) return false;
    return other.North() >= South() && OverlapsInLongitude(other);
}

Box_t BoxUnion(const Box_t& a, const Box_t& b)
{
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const std::int32_t north = std::max(a.North(), b.North());
    const std::int32_t south = std::min(a.South(), b.South());
    std::int32_t west;
    std::int32_t east;
    const bool aHoldsB = a.ContainsLongitude(b.West()) && a.ContainsLongitude(b.East());
    const bool bHoldsA = b.ContainsLongitude(a.West()) && b.ContainsLongitude(a.East());
    // Each box holding both edges of the other means equal ranges or two ranges that meet at both
    // ends.
    if (aHoldsB && bHoldsA) {
        if (a.West() == b.West() && a.East() == b.East()) {
            west = a.West();
            east = a.East();
        } else {
            // Together they go all the way round.
            west = kWestmost;
            east = kEastmost;
        }
    } else if (a.OverlapsInLongitude(b)) {
        // An edge of b is taken where it makes the range longer than a alone. For a 100 to 200 and
        // b 50 to 150, the distance from 50 to 200 is 150, above the span of 100, so west becomes
        // 50; from 100 to 150 is only 50, so east stays 200.
        const std::uint32_t span = Arc(a.West(), a.East());
        west = span < Arc(b.West(), a.East()) ? b.West() : a.West();
        east = span < Arc(a.West(), b.East()) ? b.East() : a.East();
    } else if (Arc(a.East(), b.West()) < Arc(b.East(), a.West())) {
        // Disjoint: bridge the smaller gap.
        west = a.West();
        // For a 0 to 10 and b 30 to 40 the gap from a to b is 20, far less than the way round,
        // giving 0 to 40.
        east = b.East();
    } else {
        west = b.West();
        east = a.East();
    }
    glo::Optional_t<double> upper;
    glo::Optional_t<double> lower;
    // A box counts only when both its altitudes are set; one with a single altitude adds nothing
    // to the result.
    const bool aSpan = a.AltitudeSpan().IsSet();
    const bool bSpan = b.AltitudeSpan().IsSet();
    if (aSpan && bSpan) {
        upper = MaxAltitude(a.GetNorthEastAltitude(), b.GetNorthEastAltitude());
        lower = MinAltitude(a.GetSouthWestAltitude(), b.GetSouthWestAltitude());
    } else if (aSpan || bSpan) {
        const Box_t& spanned = aSpan ? a : b;
        upper = spanned.GetNorthEastAltitude();
        lower = spanned.GetSouthWestAltitude();
    }
    return Box_t(north, south, east, west, upper, lower);
}

// The union is complete before it is assigned, so a box may be extended by itself, and an empty
// box simply becomes the other.
void Box_t::Extend(const Box_t& other) { *this = BoxUnion(*this, other); }

Box_t BoxIntersection(const Box_t& a, const Box_t& b)
{
    if (a.IsEmpty() || b.IsEmpty() || !a.Intersects(b)) return Box_t();
    const std::int32_t north = std::min(a.North(), b.North());
    const std::int32_t south = std::max(a.South(), b.South());
    std::int32_t west = a.West();
    std::int32_t east = a.East();
    const bool aHoldsB = a.ContainsLongitude(b.West()) && a.ContainsLongitude(b.East());
    const bool bHoldsA = b.ContainsLongitude(a.West()) && b.ContainsLongitude(a.East());
    // If each holds both edges of the other, the ranges are equal or share two separate pieces,
    // which one box cannot express; a's whole range is then kept.
    if (!(aHoldsB && bHoldsA)) {
        const std::uint32_t span = Arc(a.West(), a.East());
        // The same tests as in the union with the choices swapped: a 100 to 200 and b 50 to 150
        // give 100 to 150.
        west = span < Arc(b.West(), a.East()) ? a.West() : b.West();
        east = span < Arc(a.West(), b.East()) ? a.East() : b.East();
    }
    if (a.AltitudeSpan().IsSet() && b.AltitudeSpan().IsSet()) {
        const auto upper = MinAltitude(a.GetNorthEastAltitude(), b.GetNorthEastAltitude());
        const auto lower = MaxAltitude(a.GetSouthWestAltitude(), b.GetSouthWestAltitude());
        // The comparison is strict, so altitude ranges that only touch give an empty box, unlike
        // touching edges. If either box lacks a range, altitude is not compared and none is passed
        // on.
        if (lower < upper) return Box_t(north, south, east, west, upper, lower);
        return Box_t();
    }
    return Box_t(north, south, east, west);
}

void Box_t::Normalize()
{
    if (empty_) return;
    glo::Optional_t<double> upper = northEast_.GetElevation();
    glo::Optional_t<double> lower = southWest_.GetElevation();
    std::int32_t north = northEast_.GetLatitude();
    std::int32_t south = southWest_.GetLatitude();
    std::int32_t east = northEast_.GetLongitude();
    std::int32_t west = southWest_.GetLongitude();
    if (north < south) std::swap(north, south);
    // Picks the shorter way round: west 200 and east 100 become west 100 and east 200. A box wider
    // than half the circle is thereby turned into the rest of the circle, so call this only where
    // the short way is meant.
    if (Arc(east, west) < Arc(west, east)) std::swap(east, west);
    // A single altitude makes no range, so both are dropped.
    if (upper.IsSet() != lower.IsSet()) {
        upper.Reset();
        lower.Reset();
    } else if (upper.IsSet() && upper.Get() < lower.Get()) {
        std::swap(upper, lower);
    }
    *this = Box_t(north, south, east, west, upper, lower);
}

void Box_t::SetAround(const Position_t& centre, std::uint32_t latitudeHalfSpan, std::uint32_t longitudeHalfSpan)
{
    // 64-bit arithmetic keeps the sums from overflowing before they are limited to the greatest
    // latitude. Longitude has no such limit and goes through the wrapping helpers.
    const std::int64_t lat = centre.GetLatitude();
    const std::int64_t north = std::min<std::int64_t>(lat + latitudeHalfSpan, kMaxLatitude);
    const std::int64_t south = std::max<std::int64_t>(lat - latitudeHalfSpan, -kMaxLatitude);
    const auto half = static_cast<std::int32_t>(longitudeHalfSpan);
    *this = Box_t(static_cast<std::int32_t>(north), static_cast<std::int32_t>(south),
                  WrapAdd(centre.GetLongitude(), half), WrapSub(centre.GetLongitude(), half), centre.GetElevation(),
                  centre.GetElevation());
}

Box_t Box_t::FromSegment(const PositionPair_t& segment)
{
    // The ends may come in any order, since normalising sorts them.
    Box_t box(segment.First(), segment.Second());
    box.Normalize();
    return box;
}

Box_t Box_t::FromPolyline(const Polyline_t& line)
{
    Box_t box;
    if (line.empty()) return box;
    // Starting with the first point as its own predecessor gives a line of one point a box of zero
    // size. Boxing each segment separately lets a long line grow past half the circle, which
    // normalising its total extent would not.
    const Position_t* previous = &line.front();
    for (const Position_t& p : line) {
        box.Extend(FromSegment(PositionPair_t(*previous, p)));
        previous = &p;
    }
    return box;
}

PositionOffset_t Box_t::Size() const
{
    if (empty_) throw glo::OutOfRange_t("GEO_Box.h", 287);
    return PositionDifference(northEast_, southWest_);
}

Position_t Box_t::Center() const
{
    const PositionOffset_t size = Size();
    PositionOffset_t half;
    // Read as unsigned, the difference is the full eastward span even beyond 2^31: a stored
    // -294967296 means 4000000000, and its half, 2000000000, fits a signed value again. An odd
    // span is rounded down.
    half.latitude = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint32_t>(size.latitude) * (1 / 2.0)));
    half.longitude = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint32_t>(size.longitude) * (1 / 2.0)));
    if (size.elevation.IsSet()) half.elevation = size.elevation.Get() / 2.0;
    // Half the size is added to the south-west corner instead of averaging the edges, which would
    // go wrong for a box across the wrap-around point.
    return PositionPlusOffset(southWest_, half);
}

} // namespace geo
