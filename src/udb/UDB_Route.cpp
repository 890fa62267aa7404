/*
 * Builds, edits, measures and streams a route: a row of points in which point i holds the leg
 * leading to point i+1, so the last point's leg leads nowhere. Points whose key is a route node
 * are generated and lie between the vias; via_iterator steps over them. Inserting and erasing set
 * the leg before the changed place and then call UpdateBox, because the route's box is the union
 * of its legs' boxes. Waypoint positions, times and manoeuvres are looked up by key in the
 * database passed in.
 */
#include "udb/UDB_Route.h"

#include "udb/UDB_Database.h"
#include "udb/UDB_Exceptions.h"

#include <algorithm>
#include <cmath>

namespace udb {

namespace {

// The length of linkKey in the stream. The vector must keep at least this many bytes, because
// Write and Read use its buffer directly.
constexpr std::size_t kLinkKeyBytes = 8;

geo::Box_t BoxOfTwo(const geo::Position_t& a, const geo::Position_t& b)
{
    return geo::Box_t::FromSegment(geo::PositionPair_t(a, b));
}

} // namespace

namespace {

// The extremes of boxes or points that span less than a quarter turn of longitude, none crossing
// the 180-degree meridian and none carrying elevations: every segment's box is then its own
// span, and every union of such boxes taken one after the other is their extremes.
class NearExtremes_t {
public:
    void Add(std::int32_t north, std::int32_t south, std::int32_t east, std::int32_t west)
    {
        // The first values replace the zeros, which would otherwise count as a point at latitude
        // and longitude 0.
        if (!any_) {
            north_ = north, south_ = south, east_ = east, west_ = west;
            any_ = true;
            return;
        }
        north_ = std::max(north_, north);
        south_ = std::min(south_, south);
        east_ = std::max(east_, east);
        west_ = std::min(west_, west);
    }
    // False when they span a quarter turn or more.
    bool Box(geo::Box_t& box) const
    {
        // Without any values the answer is an empty box and still a success, so a route without
        // legs needs no slower way.
        if (!any_) {
            box = geo::Box_t();
            return true;
        }
        // The difference is taken in 64 bits because it can reach 2^32 - 1. On failure the
        // caller's box is left untouched.
        if (std::int64_t(east_) - west_ >= (std::int64_t(1) << 30)) return false;
        box = geo::Box_t(north_, south_, east_, west_);
        return true;
    }

private:
    bool any_ = false;
    std::int32_t north_ = 0, south_ = 0, east_ = 0, west_ = 0;
};

// The box of near points (above); false for any other points.
bool BoxOfNearPoints(const std::vector<geo::Position_t>& points, geo::Box_t& box)
{
    NearExtremes_t extremes;
    for (const geo::Position_t& p : points) {
        // A box can carry altitudes, which these four extremes would lose, so points with an
        // elevation go the slower way.
        if (p.GetElevation().IsSet()) return false;
        extremes.Add(p.GetLatitude(), p.GetLatitude(), p.GetLongitude(), p.GetLongitude());
    }
    // Points on both sides of the 180-degree meridian fail here by their span: longitudes 179 and
    // -179 degrees look 358 degrees apart.
    return extremes.Box(box);
}

// The union of the legs' boxes when they are near (above); false for any other boxes.
bool UnionOfNearBoxes(const Route_t::Points_t& points, geo::Box_t& box)
{
    NearExtremes_t extremes;
    for (const RouteWaypoint_t& p : points) {
        const geo::Box_t& leg = p.leg.box;
        // Legs without a box, such as the one of a newly appended last point, must not add their
        // coordinates to the extremes.
        if (leg.IsEmpty()) continue;
        // West greater than east marks a box across the 180-degree meridian, for which minimum and
        // maximum would give the wrong side.
        if (leg.GetNorthEastAltitude().IsSet() || leg.GetSouthWestAltitude().IsSet() || leg.West() > leg.East()) return false;
        extremes.Add(leg.North(), leg.South(), leg.East(), leg.West());
    }
    return extremes.Box(box);
}

} // namespace

// No points give an empty box, and a single point gives a box of no extent. Otherwise the extremes
// are tried first, and the union over the segments is built when they do not apply.
geo::Box_t BoxOfPoints(const std::vector<geo::Position_t>& points)
{
    geo::Box_t box;
    if (points.size() == 1) return BoxOfTwo(points[0], points[0]);
    if (points.size() > 1 && BoxOfNearPoints(points, box)) return box;
    for (std::size_t i = 1; i < points.size(); ++i) box.Extend(BoxOfTwo(points[i - 1], points[i]));
    return box;
}

Path_t::Path_t() : linkKey(kLinkKeyBytes, 0xFF) {}

// The box is computed from the member points, because points_ has been moved from by then. Members
// are initialised in the order of their declaration, so points must stay declared before box.
Path_t::Path_t(const RouteNode_t& node, std::vector<geo::Position_t> points_)
    : type(kCalculated), roadValue(static_cast<std::int32_t>(node.roadValue)), linkKey(kLinkKeyBytes, 0xFF),
      mapId(node.mapId), refWord(node.lineValue), direction(kForward), points(std::move(points_)), box(BoxOfPoints(points))
{
}

// Makes a straight leg between two stored waypoints. Both keys must be in the database, which is
// asserted before their positions are read.
Path_t::Path_t(const WaypointId_t& from, const WaypointId_t& to, const Database_t& database)
    : linkKey(kLinkKeyBytes, 0xFF)
{
    const auto& waypoints = database.GetWaypoints();
    const auto a = waypoints.find(from);
    glo::Assert(a != waypoints.end(), "UDB_Path", __LINE__);
    const auto b = waypoints.find(to);
    glo::Assert(b != waypoints.end(), "UDB_Path", __LINE__);
    SetStraight(a->second.position, b->second.position);
}

// Replaces the geometry and its box together but leaves type as it is.
void Path_t::SetStraight(const geo::Position_t& from, const geo::Position_t& to)
{
    points = {from, to};
    box = BoxOfTwo(from, to);
}

// Runs straight from the first point to the last, ignoring the shape between them. It is unset for
// a leg without points.
glo::Optional_t<geo::Vector_t> Path_t::GetVector() const
{
    if (points.empty()) return {};
    return geo::Vector_t(geo::PositionPair_t(points.front(), points.back()));
}

double Path_t::PolylineLength() const
{
    double sum = 0;
    for (std::size_t i = 1; i < points.size(); ++i) sum += geo::Distance(points[i - 1], points[i]);
    return sum;
}

// A straight leg is measured end to end and the other types along their points. A leg without
// points has length 0 either way.
double Path_t::Distance() const
{
    if (type == kStraight) {
        const auto v = GetVector();
        return v.IsSet() ? v.Get().GetDistance() : 0.0;
    }
    return PolylineLength();
}

bool Path_t::IsEmptyStraight() const
{
    return type == kStraight && points.empty();
}

// The order of the fields is the stream format, so a change here needs the same change in Read.
void Path_t::Write(basic_ostream& out) const
{
    bin::WriteZString(out, name);
    bin::WriteLE(out, type);
    bin::WriteLE(out, roadValue);
    bin::WriteU32(out, mapId);
    bin::WriteU16(out, refWord);
    bin::WriteLE(out, direction);
    bin::WriteU32(out, static_cast<std::uint32_t>(points.size()));
    for (const geo::Position_t& p : points) WritePosition(out, p);
    WriteBox(out, box);
    if (out.DataVersion() >= 108) out.write(reinterpret_cast<const char*>(linkKey.data()), kLinkKeyBytes);
}

void Path_t::Read(basic_istream& in)
{
    if (!in.good()) return;
    // Everything is read into a local leg and taken over at the end, so a stream that fails
    // halfway leaves this object as it was.
    Path_t leg;
    bin::ReadZString(in, leg.name);
    ReadEnum(in, leg.type, 0, 3);
    bin::ReadLE(in, leg.roadValue);
    bin::ReadU32(in, leg.mapId);
    // Data versions below 101 hold this value in one byte, so reading two would shift every later
    // field.
    if (in.DataVersion() < 101) {
        std::uint8_t word = 0;
        bin::ReadLE(in, word);
        leg.refWord = word;
    } else {
        bin::ReadU16(in, leg.refWord);
    }
    ReadEnum(in, leg.direction, 0, 2);
    std::uint32_t count = 0;
    bin::ReadU32(in, count);
    // Checked before reserve, since a damaged count could ask for room for up to 2^32 - 1
    // positions.
    if (!CountFits(in, count, kMinPositionBytes)) return;
    leg.points.reserve(count);
    for (std::uint32_t i = 0; i < count && in.good(); ++i) {
        geo::Position_t p;
        ReadPosition(in, p);
        leg.points.push_back(p);
    }
    ReadBox(in, leg.box);
    // For older data the key keeps the 0xFF bytes that the constructor gave it.
    if (in.DataVersion() >= 108) in.read(reinterpret_cast<char*>(leg.linkKey.data()), kLinkKeyBytes);
    if (in.good()) *this = leg;
}

void RouteWaypoint_t::Write(basic_ostream& out) const
{
    id.Write(out);
    leg.Write(out);
}

void RouteWaypoint_t::Read(basic_istream& in)
{
    RouteWaypoint_t point;
    point.id.Read(in);
    if (in.good()) point.leg.Read(in);
    // Key and leg are replaced together or not at all.
    if (in.good()) {
        id = point.id;
        leg = point.leg;
    }
}

// Moves to the next via, or to points.size() as the end. With a via at 0, generated points at 1
// and 2 and a via at 3, the steps are 0, 3, 4. Incrementing the end asserts.
Route_t::via_iterator& Route_t::via_iterator::operator++()
{
    auto& pts = route_->points;
    glo::Assert(index_ < pts.size() && !pts[index_].id.IsRouteNode(), "UDB_Route", 186);
    ++index_;
    while (index_ < pts.size() && pts[index_].id.IsRouteNode()) ++index_;
    return *this;
}

// Goes back over generated points to the previous via, and from the end to the last one. At index
// 0 it stays where it is.
Route_t::via_iterator& Route_t::via_iterator::operator--()
{
    auto& pts = route_->points;
    if (index_ == 0) return *this;
    glo::Assert(index_ == pts.size() || !pts[index_].id.IsRouteNode(), "UDB_Route", 196);
    --index_;
    while (index_ > 0 && pts[index_].id.IsRouteNode()) --index_;
    glo::Assert(!pts[index_].id.IsRouteNode(), "UDB_Route", 196);
    return *this;
}

// The path describes the way to the new point, so it is stored in the point before it. For the
// first point there is none, and the path is not used.
void Route_t::AppendWaypoint(const WaypointId_t& key, const Path_t& path)
{
    if (!points.empty()) points.back().leg = path;
    points.emplace_back(key, Path_t());
    UpdateBox();
}

Route_t::iterator Route_t::InsertWaypoint(iterator before, const RouteWaypoint_t& point, const Path_t& path)
{
    // The index is kept because inserting can reallocate the vector and invalidate the iterator.
    const auto index = before - points.begin();
    // The path leads into the new point, while the way out of it is the leg that the new point
    // brings along.
    if (index > 0) points[static_cast<std::size_t>(index - 1)].leg = path;
    const auto result = points.insert(points.begin() + index, point);
    UpdateBox();
    return result;
}

// The path bridges the gap from the previous point to the one after the erased point. Returns the
// position of that following point; end() is returned unchanged and nothing is erased.
Route_t::iterator Route_t::ErasePoint(iterator point, const Path_t& path)
{
    if (point == points.end()) return point;
    const auto index = point - points.begin();
    if (index > 0) points[static_cast<std::size_t>(index - 1)].leg = path;
    const auto result = points.erase(points.begin() + index);
    UpdateBox();
    return result;
}

Route_t::via_iterator Route_t::InsertVia(iterator before, const RouteWaypoint_t& point)
{
    // The leg leading to the new via starts out empty, as the former one led to another point.
    const auto inserted = InsertWaypoint(before, point, Path_t());
    glo::Assert(!inserted->id.IsRouteNode(), "UDB_Route", 311);
    return via_iterator(this, static_cast<std::size_t>(inserted - points.begin()));
}

void Route_t::ClearLeg(via_iterator via)
{
    const std::size_t index = via.Index();
    glo::Assert(index < points.size() && !points[index].id.IsRouteNode(), "UDB_Route", 615);
    // The index stays the same while points are erased, because each erasure moves the next
    // candidate to index + 1. The loop stops at the next via or at the end.
    while (index + 1 < points.size() && points[index + 1].id.IsRouteNode())
        ErasePoint(points.begin() + static_cast<std::ptrdiff_t>(index + 1), Path_t());
    glo::Assert(index + 1 == points.size() || !points[index + 1].id.IsRouteNode(), "UDB_Route", 626);
    points[index].leg = Path_t();
    UpdateBox();
}

void Route_t::EraseGenerated(via_iterator via)
{
    const std::size_t index = via.Index();
    glo::Assert(index < points.size() && !points[index].id.IsRouteNode(), "UDB_Route", 640);
    std::size_t end = index + 1;
    while (end < points.size() && points[end].id.IsRouteNode()) ++end;
    // Removes the generated points in one step and computes the box once, where ClearLeg goes
    // through ErasePoint for each. With vias at 0 and 3 the points 1 and 2 go, and the second via
    // moves to 1.
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(index + 1), points.begin() + static_cast<std::ptrdiff_t>(end));
    points[index].leg = Path_t();
    UpdateBox();
}

Route_t::via_iterator Route_t::EraseVia(via_iterator via)
{
    // Must come first: otherwise the generated points behind this via would remain and appear to
    // belong to the via before it. Afterwards the next point is a via or the end, as the returned
    // iterator requires.
    ClearLeg(via);
    const auto next = ErasePoint(via.Base(), Path_t());
    return via_iterator(this, static_cast<std::size_t>(next - points.begin()));
}

Route_t::via_iterator Route_t::via_begin()
{
    // A route with points has to begin with a via, since the iterator starts at index 0 without
    // skipping anything.
    glo::Assert(points.empty() || !points.front().id.IsRouteNode(), "UDB_Route", 117);
    return via_iterator(this, 0);
}

void Route_t::UpdateBox()
{
    // Recomputed after every edit of a route: the legs of a route across a country take the
    // quick way.
    if (UnionOfNearBoxes(points, box)) return;
    // Emptied first, because the quick way leaves the old box in place when it fails, and
    // extending that one would keep the extent of legs already erased.
    box = geo::Box_t();
    for (const RouteWaypoint_t& p : points) box.Extend(p.leg.box);
}

double Route_t::GetLength() const
{
    double sum = 0;
    for (const RouteWaypoint_t& p : points) sum += p.leg.Distance();
    return sum;
}

// Adds up the times stored with the waypoints. The result is unset when two vias follow each other
// directly, with no generated points between them; a route without points gives zero seconds.
// Every key must be in the database.
glo::Optional_t<glo::TimeSpan_t> Route_t::Duration(const Database_t& database) const
{
    const auto& waypoints = database.GetWaypoints();
    double seconds = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto found = waypoints.find(points[i].id);
        glo::Assert(found != waypoints.end(), "UDB_Route", 377);
        seconds += found->second.ete;
        if (i + 1 < points.size() && !points[i].id.IsRouteNode() && !points[i + 1].id.IsRouteNode()) return {};
    }
    return glo::TimeSpan_t(seconds);
}

// Returns a copy of the stored waypoint. The end iterator asserts, while a key that the database
// lacks throws KeyNotFound_t.
Waypoint_t Route_t::GetWaypointAt(const_iterator point, const Database_t& database) const
{
    glo::Assert(point != points.end(), "UDB_Route", 330);
    const auto& waypoints = database.GetWaypoints();
    const auto found = waypoints.find(point->id);
    if (found == waypoints.end()) throw KeyNotFound_t(point->id, "UDB_Route", 335);
    return found->second;
}

Waypoint_t Route_t::GetWaypointBefore(const_iterator point, const Database_t& database) const
{
    glo::Assert(point != points.begin(), "UDB_Route", 350);
    const auto& waypoints = database.GetWaypoints();
    const auto found = waypoints.find(std::prev(point)->id);
    if (found == waypoints.end()) throw KeyNotFound_t(std::prev(point)->id, "UDB_Route", 355);
    return found->second;
}

geo::PositionPair_t Route_t::GetLegEnds(const_iterator point, const Database_t& database) const
{
    const geo::Position_t start = GetWaypointAt(point, database).position;
    const auto next = std::next(point);
    // The last point has no following one, so its leg becomes a pair of equal positions.
    if (next == points.end()) return geo::PositionPair_t(start, start);
    return geo::PositionPair_t(start, GetWaypointAt(next, database).position);
}

// Returns the via that starts the stretch nearest to the position, or via_end() when the position
// lies beside none of the legs.
Route_t::via_iterator Route_t::FindNearestVia(const geo::Position_t& position, const Database_t& database)
{
    bool found = false;
    double best = 0;
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        double crossTrack = 0;
        geo::Position_t foot;
        std::int32_t where = 0;
        // Measured against the straight line between neighbouring waypoints, not along the points
        // stored in the leg.
        geo::DistanceToSegment(GetLegEnds(points.begin() + static_cast<std::ptrdiff_t>(i), database), position,
                               crossTrack, foot, where);
        if (where != geo::kOnSegment) continue;
        // With <= the later of two equally near legs wins.
        if (!found || std::fabs(crossTrack) <= best) {
            found = true;
            best = std::fabs(crossTrack);
            bestIndex = i;
        }
    }
    // A leg can start at a generated point, so the search then walks back to the via that this
    // point belongs to.
    if (!found) return via_end();
    while (bestIndex > 0 && points[bestIndex].id.IsRouteNode()) --bestIndex;
    return via_iterator(this, bestIndex);
}

void Route_t::Reverse()
{
    if (points.empty()) return;
    // Legs belong to the point they start from, so they shift by one against the points when
    // reversed. A, B, C with legs AB, BC and x become C, B, A with BC turned, AB turned and x. The
    // legs are copied beforehand because the points are overwritten on the way.
    const Path_t lastLeg = points.back().leg;
    std::vector<Path_t> oldLegs;
    oldLegs.reserve(points.size());
    for (const RouteWaypoint_t& p : points) oldLegs.push_back(p.leg);
    std::reverse(points.begin(), points.end());
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 1 == n) {
            points[i].leg = lastLeg;
            continue;
        }
        // The point now at i was at n-1-i; its new leg leads to the old point n-2-i.
        Path_t leg = oldLegs[n - 2 - i];
        std::reverse(leg.points.begin(), leg.points.end());
        // The road is now followed the other way, so the direction flips too; any other value
        // stays as it is.
        if (leg.direction == Path_t::kForward)
            leg.direction = Path_t::kReversed;
        else if (leg.direction == Path_t::kReversed)
            leg.direction = Path_t::kForward;
        points[i].leg = leg;
    }
}

// Moves the cursor to the next segment of at least half a metre, beginning with the one it stands
// on. False means that the route has no more of them.
bool Route_t::SkipShortSegments(LegCursor_t& cursor) const
{
    for (;;) {
        if (cursor.point >= points.size()) return false;
        const auto& polyline = points[cursor.point].leg.points;
        // Written with + 1 on the left because size() - 1 would wrap around for a leg without
        // points.
        if (cursor.position + 1 >= polyline.size()) {
            ++cursor.point;
            // The last point is not entered, since its leg leads nowhere.
            if (cursor.point + 1 >= points.size()) return false;
            cursor.position = 0;
            continue;
        }
        const geo::Vector_t segment(geo::PositionPair_t(polyline[cursor.position], polyline[cursor.position + 1]));
        if (segment.GetDistance() >= 0.5) return true;
        ++cursor.position;
    }
}

// Lists the stretches of road along the route, each with its map, road and two end nodes. Any
// earlier contents of segments are dropped first, so a route with fewer than four points yields an
// empty list.
void Route_t::GetAvoidanceSegments(const Database_t& database, std::vector<AvoidanceSegment_t>& segments) const
{
    segments.clear();
    if (points.size() < 4) return;
    const auto& waypoints = database.GetWaypoints();
    const auto segmentOf = [](const Path_t& leg, std::uint32_t start, std::uint32_t end) {
        return AvoidanceSegment_t{leg.mapId, static_cast<std::uint32_t>(leg.roadValue), start, end, 1800, 0, 0};
    };
    // The low five bits hold the kind and the bits above them a sub-code: 85 is kind 21 with
    // sub-code 2, which the loop below skips, while a plain 21 is kept.
    const auto kindOf = [](const Waypoint_t& w) { return w.maneuver.Get() & 0x1F; };
    // A stretch runs between road nodes: a generated point's key carries its node (the
    // waypoint's link value is a distance along the road, which no avoidance could match).
    const auto nodeOf = [](const WaypointId_t& key) { return key.IsRouteNode() ? key.refValue2 : 0xFFFFFFFFu; };
    // With four points, the first one of kind 22 supplies the single stretch, bounded by the
    // route's own offsets instead of nodes. Without such a point the list stays empty.
    if (points.size() == 4) {
        for (const RouteWaypoint_t& p : points) {
            const auto found = waypoints.find(p.id);
            if (found == waypoints.end() || !found->second.maneuver.IsSet() || kindOf(found->second) != 22) continue;
            segments.push_back(segmentOf(p.leg, startOffset, endOffset));
            return;
        }
        return;
    }
    // Stops one short of the end because each stretch needs the node of the following point.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const auto here = waypoints.find(points[i].id);
        if (here == waypoints.end() || !here->second.maneuver.IsSet()) continue;
        const unsigned kind = kindOf(here->second);
        const unsigned subCode = here->second.maneuver.Get() >> 5;
        if (kind == 20 || kind == 23 || (kind == 21 && subCode != 0)) continue;
        const auto next = waypoints.find(points[i + 1].id);
        if (next == waypoints.end()) continue;
        segments.push_back(segmentOf(points[i].leg, nodeOf(points[i].id), nodeOf(points[i + 1].id)));
    }
    if (!segments.empty()) {
        // Elements 2 and 3 are the start and end filled in by segmentOf. The first stretch begins
        // at the route's start offset rather than at a node, and is dropped when that leaves it
        // without length.
        segments.front()[2] = startOffset;
        if (segments.front()[2] == segments.front()[3]) segments.erase(segments.begin());
    }
    // Tested again because the step above may have removed the only stretch. A single remaining
    // stretch gets both offsets.
    if (!segments.empty()) {
        segments.back()[3] = endOffset;
        if (segments.back()[2] == segments.back()[3]) segments.pop_back();
    }
}

void Route_t::Write(basic_ostream& out) const
{
    // The box comes before the count and the points, in the order in which Read expects them.
    WriteBox(out, box);
    bin::WriteU32(out, static_cast<std::uint32_t>(points.size()));
    for (const RouteWaypoint_t& p : points) p.Write(out);
    if (out.DataVersion() >= 106) bin::WriteZString(out, link);
}

void Route_t::Read(basic_istream& in)
{
    if (!in.good()) return;
    Route_t route;
    ReadBox(in, route.box);
    std::uint32_t count = 0;
    bin::ReadU32(in, count);
    // Compares the count with the least number of bytes that many points would take, before memory
    // is reserved for them.
    if (!CountFits(in, count, kMinWaypointKeyBytes + kMinLegBytes)) return;
    route.points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RouteWaypoint_t point;
        point.Read(in);
        // Returning here discards the points read so far and leaves the route unchanged.
        if (!in.good()) return;
        route.points.push_back(point);
    }
    if (in.DataVersion() >= 106) bin::ReadZString(in, route.link);
    if (in.good()) *this = route;
}

} // namespace udb
