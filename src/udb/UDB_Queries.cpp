// The read-only queries of a database: what lies in a box or near a point, and what uses a waypoint.
// Each query prunes by item box, then leg or block box, then segment box before any distance.

#include "udb/UDB_Database.h"

#include <cmath>
#include <cstdlib>

namespace udb {

namespace {

constexpr double kMetresPerSemicircleAtEquator = 0.009330691929342794;

// The circle's radius is in semicircles, while the distances it is compared with are in metres.
double RadiusMetres(const geo::Circle_t& circle)
{
    return static_cast<double>(circle.GetRadius()) * kMetresPerSemicircleAtEquator;
}

geo::Box_t SegmentBox(const geo::Position_t& a, const geo::Position_t& b)
{
    return geo::Box_t::FromSegment(geo::PositionPair_t(a, b));
}

// Counts only when the foot of the perpendicular lies on the segment. Distance to the end points
// is not tested here, which is why TracksAt measures its points separately. The cross-track
// distance is signed, hence fabs.
bool SegmentWithin(const geo::Position_t& a, const geo::Position_t& b, const geo::Position_t& centre, double radius)
{
    double crossTrack = 0;
    geo::Position_t foot;
    std::int32_t where = 0;
    geo::DistanceToSegment(geo::PositionPair_t(a, b), centre, crossTrack, foot, where);
    return where == geo::kOnSegment && std::fabs(crossTrack) <= radius;
}

// Compares boxes and not the line itself, so a slanting segment can count when just its box
// overlaps. A leg with fewer than two points has no segment and meets nothing.
bool PathMeetsBox(const Path_t& leg, const geo::Box_t& box)
{
    if (!leg.box.Intersects(box)) return false;
    for (std::size_t i = 1; i < leg.points.size(); ++i)
        if (SegmentBox(leg.points[i - 1], leg.points[i]).Intersects(box)) return true;
    return false;
}

// The box test on each segment comes first because it is much cheaper than the distance
// calculation behind it.
bool PathMeetsCircle(const Path_t& leg, const geo::Box_t& circleBox, const geo::Position_t& centre, double radius)
{
    if (!leg.box.Intersects(circleBox)) return false;
    for (std::size_t i = 1; i < leg.points.size(); ++i)
        if (SegmentBox(leg.points[i - 1], leg.points[i]).Intersects(circleBox) &&
            SegmentWithin(leg.points[i - 1], leg.points[i], centre, radius))
            return true;
    return false;
}

// The great-circle distance is at least the difference in latitude along the meridian.
bool LatitudeTooFar(const geo::Position_t& a, const geo::Position_t& b, double metres)
{
    // Converted to double before subtracting, since the difference between the two poles is 2^31
    // semicircles and does not fit in 32 signed bits.
    const double dLat = std::fabs(static_cast<double>(a.GetLatitude()) - static_cast<double>(b.GetLatitude()));
    // The slack keeps rounding from dropping a waypoint near the limit. For 100 m the cut lies at
    // 101.0001 m, about 10,825 semicircles; the exact distance decides below that.
    return dLat * kMetresPerSemicircleAtEquator > metres * 1.000001 + 1.0;
}

} // namespace

WaypointIdSet_t Database_t::WaypointsInBox(const geo::Box_t& box) const
{
    WaypointIdSet_t result;
    // An empty box matches nothing, so its edges are never read.
    if (box.IsEmpty()) return result;
    const std::int32_t north = box.North();
    const std::int32_t south = box.South();
    for (const auto& w : waypoints_) {
        const geo::Position_t& p = w.second.position;
        // Latitude limits are inclusive. Longitude is left to the box, because a plain comparison
        // of west and east fails for a box across the 180-degree meridian.
        if (p.GetLatitude() >= south && p.GetLatitude() <= north && box.ContainsLongitude(p.GetLongitude()))
            result.insert(result.end(), w.first);
    }
    return result;
}

// Finds waypoints whose proximity area, taken as a box around the circle, meets the given box.
// Waypoints without a proximity distance are passed over.
WaypointIdSet_t Database_t::WaypointsNear(const geo::Box_t& box) const
{
    WaypointIdSet_t result;
    if (box.IsEmpty()) return result;
    for (const auto& w : waypoints_) {
        if (!w.second.proximity.IsSet()) continue;
        const geo::Position_t& p = w.second.position;
        const double distance = w.second.proximity.Get();
        // Cheap test first: the area's latitude span is the distance along the meridian.
        const double span = distance / kMetresPerSemicircleAtEquator * 1.000001 + 2.0;
        // The sums are done in double, so a large distance cannot overflow the integer latitude.
        if (p.GetLatitude() - span > box.North() || p.GetLatitude() + span < box.South()) continue;
        const geo::PositionPair_t east(geo::Vector_t(p, distance, 90));
        const geo::PositionPair_t north(geo::Vector_t(p, distance, 0));
        const geo::PositionPair_t south(geo::Vector_t(p, distance, 180));
        const std::int32_t eastEdge = east.Second().GetLongitude();
        // The west edge mirrors the east edge about the waypoint, in unsigned arithmetic so that
        // it wraps at the 180-degree meridian. With longitude -2147483000 and east edge
        // -2147482000, the result is 2147483296, which lies 1000 semicircles west of the waypoint.
        const std::int32_t westEdge = static_cast<std::int32_t>(
            2u * static_cast<std::uint32_t>(p.GetLongitude()) - static_cast<std::uint32_t>(eastEdge));
        const geo::Box_t area(north.Second().GetLatitude(), south.Second().GetLatitude(), eastEdge, westEdge);
        if (area.Intersects(box)) result.insert(result.end(), w.first);
    }
    return result;
}

WaypointIdSet_t Database_t::WaypointsMatching(const geo::Circle_t& circle) const
{
    WaypointIdSet_t result;
    const double radius = RadiusMetres(circle);
    for (const auto& w : waypoints_) {
        if (LatitudeTooFar(w.second.position, circle.GetCentre(), radius)) continue;
        // The comparison is strict, so a circle of radius zero matches nothing, not even a
        // waypoint at its centre.
        if (geo::Distance(circle.GetCentre(), w.second.position) < radius) result.insert(result.end(), w.first);
    }
    return result;
}

RouteIdSet_t Database_t::RoutesInBox(const geo::Box_t& box) const
{
    RouteIdSet_t result;
    for (const auto& r : routes_) {
        // Relies on the route's box covering its legs; a leg changed without Route_t::UpdateBox
        // could be missed here.
        if (!r.second.box.Intersects(box)) continue;
        for (const RouteWaypoint_t& p : r.second.points)
            if (PathMeetsBox(p.leg, box)) {
                result.insert(result.end(), r.first);
                // One leg is enough, and leaving the loop spares the remaining ones.
                break;
            }
    }
    return result;
}

RouteIdSet_t Database_t::RoutesAt(const geo::Circle_t& circle) const
{
    RouteIdSet_t result;
    // The box serves for pruning, and the radius in metres for the final test on each segment.
    const geo::Box_t circleBox(circle);
    const double radius = RadiusMetres(circle);
    for (const auto& r : routes_) {
        if (!r.second.box.Intersects(circleBox)) continue;
        for (const RouteWaypoint_t& p : r.second.points)
            if (PathMeetsCircle(p.leg, circleBox, circle.GetCentre(), radius)) {
                result.insert(result.end(), r.first);
                break;
            }
    }
    return result;
}

TrackIdSet_t Database_t::TracksInBox(const geo::Box_t& box) const
{
    TrackIdSet_t result;
    for (const auto& t : tracks_) {
        if (!t.second.GetSummary().box.Intersects(box)) continue;
        bool hit = false;
        for (const Track_t::Block_t& block : t.second.Blocks()) {
            if (hit) break;
            if (!block.summary.box.Intersects(box)) continue;
            // Starts at 1 because segments are tested, so a block with a single point is not found
            // by this query.
            for (std::size_t i = 1; i < block.points.size() && !hit; ++i)
                hit = SegmentBox(block.points[i - 1].position, block.points[i].position).Intersects(box);
        }
        if (hit) result.insert(result.end(), t.first);
    }
    return result;
}

TrackIdSet_t Database_t::TracksAt(const geo::Circle_t& circle) const
{
    TrackIdSet_t result;
    const geo::Box_t circleBox(circle);
    const double radius = RadiusMetres(circle);
    const geo::Position_t& centre = circle.GetCentre();
    for (const auto& t : tracks_) {
        if (!t.second.GetSummary().box.Intersects(circleBox)) continue;
        bool hit = false;
        for (const Track_t::Block_t& block : t.second.Blocks()) {
            if (hit) break;
            if (!block.summary.box.Intersects(circleBox)) continue;
            for (std::size_t i = 0; i < block.points.size() && !hit; ++i) {
                const geo::Position_t& p = block.points[i].position;
                // Each point is tested as well as the segment that follows it, so a block of one
                // point can be hit and so can a corner where no perpendicular falls on either
                // segment. The size check keeps the last point from reading past the block.
                hit = geo::Distance(centre, p) < radius ||
                      (i + 1 < block.points.size() && SegmentWithin(p, block.points[i + 1].position, centre, radius));
            }
        }
        if (hit) result.insert(result.end(), t.first);
    }
    return result;
}

RouteIdSet_t Database_t::RoutesUsingWaypoint(const WaypointId_t& key) const
{
    RouteIdSet_t result;
    for (const auto& r : routes_)
        for (const RouteWaypoint_t& p : r.second.points)
            if (Name_t::IsEquivalent(p.id.name, key.name)) {
                result.insert(result.end(), r.first);
                break;
            }
    return result;
}

geo::Box_t Database_t::GetBounds() const
{
    // Starts empty, so a database without any items returns an empty box.
    geo::Box_t box;
    for (const auto& r : routes_) box.Extend(r.second.box);
    for (const auto& t : tracks_) box.Extend(t.second.GetSummary().box);
    for (const auto& w : waypoints_)
        box.Extend(geo::Box_t(w.second.position, w.second.position));
    return box;
}

bool Database_t::HasNoUserWaypoints() const
{
    // True as well for a database that holds no waypoints.
    for (const auto& w : waypoints_)
        if (w.first.type == WaypointId_t::kUser) return false;
    return true;
}

} // namespace udb
