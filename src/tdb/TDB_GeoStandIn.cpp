#include "tdb/TDB_GeoStandIn.h"

#include <algorithm>

namespace geo {

namespace {

constexpr std::int32_t kMaxLatitude = 1 << 30;

void CheckLatitude(std::int32_t latitude, unsigned line)
{
    if (latitude < -kMaxLatitude || latitude > kMaxLatitude) throw glo::OutOfRange_t(__FILE__, line);
}

// Eastward distance from a to b, modulo 2^32.
std::uint32_t Arc(std::int32_t from, std::int32_t to)
{
    return static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from);
}

} // namespace

Position_t::Position_t(std::int32_t latitude, std::int32_t longitude)
    : latitude_(latitude), longitude_(longitude)
{
    CheckLatitude(latitude, __LINE__);
}

Position_t::Position_t(std::int32_t latitude, std::int32_t longitude, const glo::Optional_t<double>& elevation)
    : latitude_(latitude), longitude_(longitude), elevation_(elevation)
{
    CheckLatitude(latitude, __LINE__);
}

void Position_t::SetLatitude(std::int32_t latitude)
{
    CheckLatitude(latitude, __LINE__);
    latitude_ = latitude;
}

bool Position_t::operator==(const Position_t& other) const
{
    return latitude_ == other.latitude_ && longitude_ == other.longitude_ && elevation_ == other.elevation_;
}

Box_t::Box_t(const Position_t& northEast, const Position_t& southWest)
    : empty_(false), northEast_(northEast), southWest_(southWest) {}

const Position_t& Box_t::GetNorthEast() const
{
    if (empty_) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return northEast_;
}

const Position_t& Box_t::GetSouthWest() const
{
    if (empty_) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return southWest_;
}

bool Box_t::ContainsLongitude(std::int32_t longitude) const
{
    if (empty_) return false;
    return Arc(West(), longitude) < Arc(East(), longitude) || longitude == East();
}

bool Box_t::OverlapsInLongitude(const Box_t& other) const
{
    if (empty_ || other.empty_) return false;
    return ContainsLongitude(other.East()) || ContainsLongitude(other.West()) ||
           other.ContainsLongitude(East()) || other.ContainsLongitude(West());
}

void Box_t::Normalize()
{
    if (empty_) return;
    if (North() < South()) {
        const std::int32_t north = North();
        northEast_.SetLatitude(South());
        southWest_.SetLatitude(north);
    }
    if (Arc(East(), West()) < Arc(West(), East())) {
        const std::int32_t east = East();
        northEast_.SetLongitude(West());
        southWest_.SetLongitude(east);
    }
}

void Box_t::Extend(const Box_t& other) { *this = BoxUnion(*this, other); }

Box_t Box_t::FromSegment(const PositionPair_t& segment)
{
    Box_t box(segment.first, segment.second);
    box.Normalize();
    return box;
}

Box_t Box_t::FromPolyline(const Polyline_t& polyline)
{
    Box_t box;
    if (polyline.empty()) return box;
    const Position_t* previous = &polyline.front();
    for (const Position_t& position : polyline) {
        box.Extend(FromSegment({*previous, position}));
        previous = &position;
    }
    return box;
}

Box_t BoxUnion(const Box_t& a, const Box_t& b)
{
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const std::int32_t north = std::max(a.North(), b.North());
    const std::int32_t south = std::min(a.South(), b.South());
    std::int32_t west, east;
    const bool aHoldsB = a.ContainsLongitude(b.West()) && a.ContainsLongitude(b.East());
    const bool bHoldsA = b.ContainsLongitude(a.West()) && b.ContainsLongitude(a.East());
    if (aHoldsB && bHoldsA) {
        if (a.West() == b.West() && a.East() == b.East()) {
            west = a.West();
            east = a.East();
        } else {
            west = INT32_MIN;
            east = INT32_MAX;
        }
    } else if (a.OverlapsInLongitude(b)) {
        const std::uint32_t width = Arc(a.West(), a.East());
        west = width < Arc(b.West(), a.East()) ? b.West() : a.West();
        east = width < Arc(a.West(), b.East()) ? b.East() : a.East();
    } else if (Arc(a.East(), b.West()) < Arc(b.East(), a.West())) {
        west = a.West();
        east = b.East();
    } else {
        west = b.West();
        east = a.East();
    }
    return Box_t(Position_t(north, east), Position_t(south, west));
}

} // namespace geo
