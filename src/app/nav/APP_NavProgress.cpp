// APP_NavProgress.cpp - where on the route the vehicle is, the progress values, and the
// announcements of manoeuvres, via points and the destination at their distances.

#include "app/nav/APP_NavText.h"
#include "app/nav/APP_Navigator.h"

#include "geo/GEO_CardinalDirections.h"
#include "glo/GLO_Exception.h"
#include "mapengine/network/MDB_RouteCfg.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <tuple>

namespace app {

namespace {

constexpr double kProgressMovingSpeed = 1.3;          // m/s
constexpr double kProgressNearStartMetres = 75.0;  // before a leg's first point, still on it
constexpr double kProgressSkipMetres = 60.0;  // of route ahead, reached within one fix
constexpr double kProgressArriveMetres = 50.0;            // from the goal: arrived
constexpr double kProgressArriveRemainingMetres = 300.0;  // of route left, for an arrival off the last stretch
// m/s: the straight pieces of a road route off the roads, at the slowest road class's travel
// speed (the route configuration keeps its speeds in tenths of a metre per second).
const double kProgressOffRoadSpeed = MDB_default_class_speed[0] / 10.0;
constexpr int kProgressSegmentSearch = 50;            // later segments tried for a fix
constexpr double kProgressMile = 1609.344;            // a maneuver across a kind 11 point is silent further out
constexpr std::uint8_t kProgressKindFinal = 22, kProgressKindTarget = 23, kProgressKindCompass = 17, kProgressKindQuiet = 11;
// A roundabout's entry, and the kinds of its exits.
constexpr std::uint8_t kProgressKindRoundabout = 14, kProgressKindFirstExit = 15, kProgressKindLastExit = 19;

bool IsSilentKind(std::uint8_t kind)
{
    return kind == 0 || kind == 11 || kind == 20 || kind == 21 || kind == 26;
}

// Into -180..180.
double TurnAngle(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

std::int32_t CompassPoint(double bearing)
{
    return static_cast<std::int32_t>(geo::CardinalDirection_t(bearing).GetDirection());
}

// Miles per hour, 1609 m to the mile; a time of 0 counts as infinitely fast.
double Mph(double metres, double seconds)
{
    return seconds > 0 ? metres * 3600.0 / 1609.0 / seconds : std::numeric_limits<double>::infinity();
}

// Resets the voice's requested flag however the prompt ends.
class Requested_t {
public:
    explicit Requested_t(NavVoice_t& voice) : voice_(voice) { voice_.SetRequested(true); }
    ~Requested_t() { voice_.SetRequested(false); }
    Requested_t(const Requested_t&) = delete;
    Requested_t& operator=(const Requested_t&) = delete;

private:
    NavVoice_t& voice_;
};

} // namespace

double Navigator_t::AnnounceDistance(double mph, std::int32_t promptDistance)
{
    const double base = mph < 30 ? 120 : mph < 40 ? 160 : mph < 50 ? 300 : mph < 60 ? 450 : 650;
    return base * 1.5 * std::pow(2.0, (promptDistance - 50) * 0.02);
}

// ----- the route's points

const udb::Waypoint_t& Navigator_t::WaypointOf(std::size_t point) const
{
    glo::Assert(point < route_.points.size(), __FILE__, __LINE__);
    const auto& waypoints = Active().GetWaypoints();
    const auto found = waypoints.find(route_.points[point].id);
    glo::Assert(found != waypoints.end(), __FILE__, __LINE__);
    return found->second;
}

std::string Navigator_t::NameOf(std::size_t point) const
{
    return point < route_.points.size() ? route_.points[point].id.name.GetText() : std::string();
}

bool Navigator_t::IsCalculated(std::size_t point) const
{
    return point < route_.points.size() && route_.points[point].id.IsRouteNode();
}

glo::Optional_t<mpl::Maneuver_t> Navigator_t::ManeuverOf(std::size_t point) const
{
    if (!IsCalculated(point)) return {};
    const udb::Waypoint_t& waypoint = WaypointOf(point);
    glo::Assert(waypoint.maneuver.IsSet(), __FILE__, __LINE__);
    return mpl::Maneuver_t::FromByte(waypoint.maneuver.Get());
}

bool Navigator_t::IsAnnounced(std::size_t point) const
{
    const auto maneuver = ManeuverOf(point);
    return maneuver.IsSet() && !IsSilentKind(maneuver.Get().GetKind());
}

std::pair<std::string, mpl::Maneuver_t> Navigator_t::ShownManeuver(std::size_t point) const
{
    const mpl::Maneuver_t maneuver = ManeuverOf(point).Get();
    const std::string& text = WaypointOf(point).roadName;
    if (!text.empty() || maneuver.GetKind() != kProgressKindRoundabout) return {text, maneuver};
    const auto exit = NextManeuverPoint(point);
    const auto exitManeuver = exit.IsSet() ? ManeuverOf(exit.Get()) : glo::Optional_t<mpl::Maneuver_t>();
    if (!exitManeuver.IsSet() || exitManeuver.Get().GetKind() < kProgressKindFirstExit ||
        exitManeuver.Get().GetKind() > kProgressKindLastExit)
        return {text, maneuver};
    return {WaypointOf(exit.Get()).roadName, exitManeuver.Get()};
}

glo::Optional_t<std::size_t> Navigator_t::NextManeuverPoint(std::size_t node) const
{
    if (!roadRoute_) {
        if (node + 1 < route_.points.size()) return node + 1;
        return {};
    }
    for (std::size_t p = node + 1; p < route_.points.size(); ++p)
        if (IsAnnounced(p)) return p;
    return {};
}

double Navigator_t::DistanceFrom(std::size_t point) const
{
    double d = 0;
    for (std::size_t p = point; p < route_.points.size(); ++p) {
        d += route_.points[p].leg.Distance();
        if (p + 1 >= route_.points.size() || IsAnnounced(p + 1)) break;
    }
    return d;
}

// The calculation times the road stretches only: the straight pieces between a via point off
// the roads and the road (and a leg that could not be routed) carry no time of their own. They
// are timed at the travel speed of the slowest road class, so that the time to the next turn
// and to the destination include the way to and from the road.
double Navigator_t::LegTime(std::size_t point) const
{
    const double recorded = WaypointOf(point).ete;
    const udb::Path_t& leg = route_.points[point].leg;
    if (recorded > 0 || leg.type != udb::Path_t::kStraight) return recorded;
    return leg.Distance() / kProgressOffRoadSpeed;
}

double Navigator_t::TimeFrom(std::size_t point) const
{
    double t = 0;
    for (std::size_t p = point; p < route_.points.size(); ++p) {
        t += LegTime(p);
        if (p + 1 >= route_.points.size() || IsAnnounced(p + 1)) break;
    }
    return t;
}

geo::PositionPair_t Navigator_t::Segment(const Cursor_t& cursor) const
{
    const auto& points = route_.points[cursor.point].leg.points;
    glo::Assert(cursor.position + 1 < points.size(), __FILE__, __LINE__);
    return geo::PositionPair_t(points[cursor.position], points[cursor.position + 1]);
}

double Navigator_t::DistanceToNext(const Cursor_t& cursor) const
{
    const auto& points = route_.points[cursor.point].leg.points;
    glo::Assert(cursor.position + 1 < points.size(), __FILE__, __LINE__);
    double d = geo::Distance(position_, points[cursor.position + 1]);
    for (std::size_t i = cursor.position + 1; i + 1 < points.size(); ++i) d += geo::Distance(points[i], points[i + 1]);
    const std::size_t next = cursor.point + 1;
    if (next < route_.points.size() && !IsAnnounced(next)) d += DistanceFrom(next);
    return d;
}

void Navigator_t::ComputeRemaining()
{
    remainingDistance_ = 0;
    remainingTime_ = 0;
    const auto next = NextManeuverPoint(cursor_.point);
    if (!next.IsSet()) return;
    for (std::size_t p = next.Get(); p < route_.points.size(); ++p) {
        remainingDistance_ += route_.points[p].leg.Distance();
        if (roadRoute_) remainingTime_ += LegTime(p);
    }
}

// 0 before the segment's start, 1 alongside, 2 past its end or alongside but off it.
std::int32_t Navigator_t::MatchSegment(const Cursor_t& cursor, bool& on) const
{
    const geo::PositionPair_t segment = Segment(cursor);
    const auto fits = [&](const geo::Position_t& at, double heading, std::int32_t& where) {
        double crossTrack = 0;
        geo::Position_t foot;
        geo::DistanceToSegment(segment, at, crossTrack, foot, where);
        const double turn = TurnAngle(geo::Vector_t(segment).GetBearing() - heading);
        return std::fabs(crossTrack) <= crossTrackLimit_ && (std::fabs(turn) <= headingLimit_ || speed_ < kProgressMovingSpeed);
    };
    std::int32_t where = 0;
    on = fits(position_, heading_, where);
    // The matcher may put the vehicle on a road beside the route for a few fixes (the other
    // side of a switchback, say): the receiver's own position and course on the segment also
    // keep it on the route.
    if (!on && fixPosition_.IsSet() && course_.IsSet()) {
        std::int32_t own = 0;
        if (fits(fixPosition_.Get(), course_.Get(), own)) {
            on = true;
            where = own;
        }
    }
    if (!on && where == geo::kOnSegment) return geo::kBeyondEnd;
    return where;
}

std::int32_t Navigator_t::TurnSide(double bearing, std::size_t point) const
{
    Cursor_t c{point, 0};
    if (!route_.SkipShortSegments(c)) return vpm::kNoDirection;
    const double turn = TurnAngle(geo::Vector_t(Segment(c)).GetBearing() - bearing);
    if (turn > 10.0) return vpm::kOnRight;
    if (turn < -10.0) return vpm::kOnLeft;
    return vpm::kNoDirection;
}

// ----- following the route

bool Navigator_t::TrackRouteProgress()
{
    bool on = false;
    const std::int32_t where = MatchSegment(cursor_, on);
    if (on && where == geo::kOnSegment) return true;
    if (on && where == geo::kBeforeStart &&
        geo::Distance(route_.points[cursor_.point].leg.points.front(), position_) < kProgressNearStartMetres)
        return true;
    return FindNextManeuver();
}

namespace {

// Metres from p to the segment (its nearer end when p lies beyond it).
double ProgressSegmentDistance(const geo::PositionPair_t& segment, const geo::Position_t& p)
{
    double crossTrack = 0;
    geo::Position_t foot;
    std::int32_t where = 0;
    geo::DistanceToSegment(segment, p, crossTrack, foot, where);
    if (where == geo::kOnSegment) return std::fabs(crossTrack);
    return std::min(geo::Distance(segment.First(), p), geo::Distance(segment.Second(), p));
}

} // namespace

// Along the route from the start of a's segment to the start of b's (b not before a), and
// the nearest those segments come to p.
double Navigator_t::RouteLengthBetween(Cursor_t a, const Cursor_t& b, const geo::Position_t& p, double& nearest) const
{
    double length = 0;
    while (a.point < b.point || (a.point == b.point && a.position < b.position)) {
        const auto& points = route_.points[a.point].leg.points;
        if (a.position + 1 < points.size()) {
            length += geo::Distance(points[a.position], points[a.position + 1]);
            nearest = std::min(nearest, ProgressSegmentDistance(geo::PositionPair_t(points[a.position], points[a.position + 1]), p));
            ++a.position;
        } else {
            ++a.point;
            a.position = 0;
        }
    }
    return length;
}

bool Navigator_t::FindNextManeuver()
{
    Cursor_t c = cursor_;
    bool found = false;
    // A segment further ahead than the vehicle can have driven since the last fix is taken only
    // where the receiver's own position lies nearer to it than to the route passed over: a
    // matched position on the far side of a loop or switchback must not skip the loop.
    double skipped = 0, nearestPassed = 1e12;
    const double reach = std::max(kProgressSkipMetres, 4.0 * speed_);
    const geo::Position_t own = fixPosition_.IsSet() ? fixPosition_.Get() : position_;
    for (int step = 0; step < kProgressSegmentSearch && !found; ++step) {
        const Cursor_t from = c;
        ++c.position;
        if (!route_.SkipShortSegments(c)) return false;
        skipped += RouteLengthBetween(from, c, own, nearestPassed);
        bool on = false;
        const std::int32_t where = MatchSegment(c, on);
        if (on && where == geo::kOnSegment && skipped > reach && ProgressSegmentDistance(Segment(c), own) >= nearestPassed)
            continue;
        if (on && where == geo::kOnSegment) found = true;
        else if (on && where == geo::kBeforeStart &&
                 geo::Distance(route_.points[c.point].leg.points.front(), position_) < kProgressNearStartMetres)
            return true;
    }
    if (!found) return false;
    bool passedManeuver = false, passedQuiet = false;
    std::set<udb::WaypointId_t>* passed = PassedVias();
    for (std::size_t p = cursor_.point + 1; p <= c.point; ++p) {
        const auto maneuver = ManeuverOf(p);
        passedManeuver |= IsAnnounced(p);
        passedQuiet |= maneuver.IsSet() && maneuver.Get().GetKind() == kProgressKindQuiet;
        if (!IsCalculated(p) && p != Destination() && passed) passed->insert(route_.points[p].id);
    }
    cursor_ = c;
    if (passedManeuver) {
        Log("Next maneuver: ");
        AnnounceManeuver(cursor_, false, false);
        StartStretch();
    } else if (passedQuiet) {
        deferred_ = 6;
    }
    return true;
}

void Navigator_t::StartStretch()
{
    stretchLength_ = DistanceToNext(cursor_);
    stretchTime_ = TimeFrom(cursor_.point);
    ComputeRemaining();
    newStretch_ = true;
}

void Navigator_t::UpdateProgress(const Cursor_t& cursor)
{
    if (!roadRoute_) {
        StraightProgress(cursor.point);
        return;
    }
    const geo::PositionPair_t segment = Segment(cursor);
    currentLink_ = geo::Vector_t(segment);
    progress_.distanceToNext = DistanceToNext(cursor);
    timesValid_ = true;
    const double share = stretchLength_ > 0 ? progress_.distanceToNext / stretchLength_ : 0.0;
    progress_.timeToNext = share * stretchTime_;
    progress_.distanceToDestination = progress_.distanceToNext + remainingDistance_;
    progress_.timeToDestination = progress_.timeToNext + remainingTime_;
    if (state_ == Arrived) ArrivedProgress();
    const geo::Vector_t ahead(geo::PositionPair_t(position_, segment.Second()));
    guidance_ = Guidance_t{true, ahead.GetDistance(), ahead.GetBearing()};
    Broadcast([](NavListener_t& listener) { listener.OnProgress(); });
}

// Arrived, the destination is the next point and no farther than the vehicle is from it: the
// route's last metres may wind past the goal, or end on a spur beside the road the match keeps
// to while the receiver stands at the goal.
void Navigator_t::ArrivedProgress()
{
    const geo::Position_t& goal = WaypointOf(Destination()).position;
    double away = geo::Distance(position_, goal);
    if (fixPosition_.IsSet()) away = std::min(away, geo::Distance(fixPosition_.Get(), goal));
    if (away < progress_.distanceToNext) {
        progress_.timeToNext *= progress_.distanceToNext > 0 ? away / progress_.distanceToNext : 0.0;
        progress_.distanceToNext = away;
    }
    progress_.distanceToDestination = progress_.distanceToNext;
    progress_.timeToDestination = progress_.timeToNext;
}

void Navigator_t::ComputeApproach()
{
    const auto next = NextManeuverPoint(cursor_.point);
    const std::size_t end = next.IsSet() ? next.Get() : route_.points.size();
    double d = 0, t = 0;
    // The prompts go by the calculated times alone: a straight piece to the road, timed only
    // for the times shown, brings no near prompt before the road.
    for (std::size_t p = cursor_.point; p < end; ++p) {
        d += route_.points[p].leg.Distance();
        t += WaypointOf(p).ete;
    }
    nearDistance_ = farDistance_ = destinationDistance_ = -1;
    // The arrival is caught on the last stretch however short its calculated time.
    if (next.IsSet() && next.Get() + 1 >= Destination()) destinationDistance_ = 50;
    if (t < 1.0) return;
    const double v = Mph(d, t);
    nearDistance_ = AnnounceDistance(v, PromptDistance());
    if (d < nearDistance_) nearDistance_ = -1;
    farDistance_ = d > 4827 && v > 45 ? 2558.31 : d > 1609 ? 1110.21 : -1;
    std::ostringstream line;
    line << "Approaching = " << farDistance_ << " Arrival = " << nearDistance_ << " Dest dist = " << destinationDistance_
         << " link dist = " << d << " Ave speed = " << v << "\n";
    Log(line.str());
}

bool Navigator_t::AnnounceApproach()
{
    if (newStretch_) {
        newStretch_ = false;
        if (roadRoute_) ComputeApproach();
        else StraightApproach();
        return false;
    }
    const double d = progress_.distanceToNext;
    // A vehicle at its goal has arrived: near the end of the route also where the route's last
    // metres wind (round a block, along a spur and back) farther than it is from the goal itself,
    // or where the match stayed on a road beside the goal (a short spur it never took) while the
    // receiver itself stands at the goal. Farther from the end a route that passes by its goal
    // (one off the road, reached by a loop) is driven on: the arrival is not told while a long
    // way is left.
    const geo::Position_t& goal = WaypointOf(Destination()).position;
    const double arrive = destinationDistance_ >= 0 ? destinationDistance_ : kProgressArriveMetres;
    const bool nearEnd = progress_.distanceToDestination <= kProgressArriveRemainingMetres &&
                         (geo::Distance(position_, goal) <= arrive ||
                          (fixPosition_.IsSet() && geo::Distance(fixPosition_.Get(), goal) <= arrive));
    if (d <= destinationDistance_ || nearEnd) {
        Arrive();
        return false;
    }
    if (d <= nearDistance_) {
        Log("Arriving: ");
        if (roadRoute_) AnnounceManeuver(cursor_, false, false);
        nearDistance_ = -1;
        return true;
    }
    if (d <= farDistance_) {
        Log("Approaching: ");
        AnnounceManeuver(cursor_, false, false);
        farDistance_ = -1;
    }
    return false;
}

void Navigator_t::Arrive()
{
    Log("Destination: ");
    // From here the destination is the next point: every display shows the one distance to it.
    progress_.distanceToNext = progress_.distanceToDestination;
    progress_.timeToNext = progress_.timeToDestination;
    Broadcast([](NavListener_t& listener) { listener.OnProgress(); });
    Message(NavText(kNavTextArriving) + NameOf(Destination()), {});
    SetState(Arrived);
    voice_->Say(vpm::Instruction_t::ArrivingAtDestination, announcement_, progress_.distanceToNext, lastSide_, false);
    lastSide_ = vpm::kNoDirection;
    // The cursor stays on the last segment of the route.
    std::size_t p = Destination();
    while (p > 0 && route_.points[p].leg.points.size() < 2) --p;
    const std::size_t count = route_.points[p].leg.points.size();
    cursor_ = Cursor_t{p, count >= 2 ? count - 2 : 0};
}

void Navigator_t::DeferredAnnouncement()
{
    if (deferred_ < 0) return;
    if (deferred_ == 0) {
        AnnounceManeuver(cursor_, false, false);
        deferred_ = -1;
        return;
    }
    --deferred_;
}

bool Navigator_t::AnnounceManeuver(const Cursor_t& cursor, bool requested, bool then)
{
    deferred_ = -1;
    recentre_ = true;
    if (!roadRoute_) {
        StraightAnnouncement();
        return true;
    }
    double d = 0;
    if (!then) {
        UpdateProgress(cursor);
        d = progress_.distanceToNext;
    }
    const auto next = NextManeuverPoint(cursor.point);
    if (!next.IsSet()) return false;
    const std::size_t n = next.Get();
    // The last segment before n, and whether a kind 11 point lies on the way.
    glo::Optional_t<double> lastBearing;
    bool quiet = false;
    for (std::size_t p = cursor.point; p < n; ++p) {
        const auto& points = route_.points[p].leg.points;
        if (points.size() >= 2)
            lastBearing = geo::Vector_t(geo::PositionPair_t(points[points.size() - 2], points.back())).GetBearing();
        if (p > cursor.point) {
            const auto m = ManeuverOf(p);
            quiet |= m.IsSet() && m.Get().GetKind() == kProgressKindQuiet;
        }
    }
    const Spoken_t spoken{cursor, n, d, requested, then, !requested && quiet && d >= kProgressMile};
    const mpl::Maneuver_t maneuver = ManeuverOf(n).Get();
    const std::uint8_t kind = maneuver.GetKind();
    std::ostringstream line;
    line << "Announcing maneuver " << int(kind) << " in " << d << "m\n";
    Log(line.str());
    std::string message;
    mpl::Maneuver_t shown = maneuver;
    if (kind == kProgressKindFinal) SayFinal(spoken);
    else if (kind == kProgressKindTarget) message = SayTarget(spoken, lastBearing);
    else std::tie(message, shown) = SayManeuver(spoken, maneuver);
    if (!then && !message.empty()) Message(message, shown);
    if (!spoken.silenced && kind != kProgressKindTarget) ChainFollowing(spoken);
    return true;
}

// Final manoeuvre: continue, or turn towards the side the destination lies on.
void Navigator_t::SayFinal(const Spoken_t& s)
{
    if (s.silenced) return;
    const geo::Vector_t segment(Segment(s.cursor));
    SayTowardsSide(TurnSide(segment.GetBearing(), s.point), segment.GetDistance(), s.then);
}

// Continue when the side is none, else turn right (kind 2) or left (kind 6).
void Navigator_t::SayTowardsSide(std::int32_t side, double distance, bool then)
{
    if (side == vpm::kNoDirection)
        voice_->Say(vpm::Instruction_t::Continue, announcement_, distance, vpm::kNoDirection, then);
    else
        voice_->Say(std::uint8_t(side == vpm::kOnRight ? 2 : 6), announcement_, distance, vpm::kNoDirection, then);
}

// A via point or the destination ahead; the message for the listeners.
std::string Navigator_t::SayTarget(const Spoken_t& s, const glo::Optional_t<double>& lastBearing)
{
    const std::size_t t = s.point + 1;
    const std::int32_t side = lastBearing.IsSet() ? TurnSide(lastBearing.Get(), s.point) : vpm::kNoDirection;
    std::string message;
    if (t >= Destination()) {
        if (s.distance < 50) {
            if (s.then) voice_->Say(vpm::Instruction_t::ArriveAtDestination, announcement_, 0, side, s.then);
        } else {
            message = NavText(kNavTextDestination) + NameOf(t);
            if (!s.silenced) voice_->Say(vpm::Target_t::Destination, announcement_, s.distance, side, false);
        }
        lastSide_ = side;
    } else if (s.then) {
        voice_->Say(vpm::Instruction_t::ArriveAtViaPoint, announcement_, 0, side, s.then);
    } else {
        message = NavText(kNavTextViaPoint) + NameOf(t);
        if (!s.silenced) voice_->Say(vpm::Target_t::ViaPoint, announcement_, s.distance, side, false);
    }
    return message;
}

// Any other manoeuvre, kind 17 with the compass point of the road after it; the text and picture
// it shows.
std::pair<std::string, mpl::Maneuver_t> Navigator_t::SayManeuver(const Spoken_t& s, const mpl::Maneuver_t& maneuver)
{
    std::int32_t direction = vpm::kNoDirection;
    if (maneuver.GetKind() == kProgressKindCompass) {
        Cursor_t first{s.point, 0};
        if (route_.SkipShortSegments(first)) direction = CompassPoint(geo::Vector_t(Segment(first)).GetBearing());
    }
    if (!s.silenced) voice_->Say(maneuver.GetByte(), announcement_, s.distance, direction, s.then);
    return ShownManeuver(s.point);
}

// The manoeuvre after this one follows closer than its own announcement distance: spoken now
// as "then".
void Navigator_t::ChainFollowing(const Spoken_t& s)
{
    const double d2 = DistanceFrom(s.point), t2 = TimeFrom(s.point);
    const double a = AnnounceDistance(Mph(d2, t2), PromptDistance());
    Cursor_t following{s.point, 0};
    if (d2 > 1 && d2 < a && route_.SkipShortSegments(following)) AnnounceManeuver(following, s.requested, true);
}

void Navigator_t::AnnounceTarget(std::size_t target, std::int32_t side)
{
    const mpl::Maneuver_t arrival = mpl::Maneuver_t::FromByte(kProgressKindTarget);
    if (target >= Destination()) {
        lastSide_ = side;
        if (state_ == Arrived) return;
        Message(NavText(kNavTextDestination) + NameOf(target), arrival);
        voice_->Say(vpm::Target_t::Destination, announcement_, 0, side, true);
        return;
    }
    Message(NavText(kNavTextViaPoint) + NameOf(target), arrival);
    voice_->Say(vpm::Target_t::ViaPoint, announcement_, 0, side, true);
}

void Navigator_t::AnnounceGuidanceStart()
{
    recentre_ = true;
    UpdateProgress(cursor_);
    const double bearing = currentLink_.IsSet() ? currentLink_.Get().GetBearing() : heading_;
    const std::int32_t c = CompassPoint(bearing);
    const bool along = speed_ > kProgressMovingSpeed && CompassPoint(heading_) == c;
    voice_->Say(along ? vpm::Instruction_t::Continue : vpm::Instruction_t::Drive, announcement_,
                progress_.distanceToNext, c, false);
    const auto next = NextManeuverPoint(cursor_.point);
    if (!next.IsSet()) {
        voice_->Say(vpm::Target_t::Destination, announcement_, 0, lastSide_, false);
        return;
    }
    const std::size_t n = next.Get();
    if (!roadRoute_) {
        AnnounceTarget(n, vpm::kNoDirection);
        return;
    }
    const mpl::Maneuver_t maneuver = ManeuverOf(n).Get();
    const auto [text, shown] = ShownManeuver(n);
    Message(text, shown);
    const std::uint8_t kind = maneuver.GetKind();
    const std::int32_t side = TurnSide(bearing, n);
    if (kind == kProgressKindFinal) {
        SayTowardsSide(side, 0, true);
    } else if (kind == kProgressKindTarget) {
        AnnounceTarget(n + 1, side);
    } else {
        std::int32_t direction = vpm::kNoDirection;
        Cursor_t first{n, 0};
        if (kind == kProgressKindCompass && route_.SkipShortSegments(first))
            direction = CompassPoint(geo::Vector_t(Segment(first)).GetBearing());
        voice_->Say(maneuver.GetByte(), announcement_, 0, direction, true);
    }
}

void Navigator_t::AnnounceOnRequest()
{
    ++announcement_;
    Requested_t requested(*voice_);
    switch (state_) {
    case NoFix:
    case RouteNoFix:
    case WaitingForFix: voice_->Say(vpm::Instruction_t::SearchingForSatellites, announcement_, 0, vpm::kNoDirection, false); break;
    case FixNoRoute:
    case Stopped:
        if (speed_ > kProgressMovingSpeed) voice_->Say(vpm::Instruction_t::Driving, announcement_, 0, CompassPoint(heading_), false);
        else voice_->Say(vpm::Instruction_t::ReadyToNavigate, announcement_, 0, vpm::kNoDirection, false);
        break;
    case CalculatingRoute: break;
    case RouteStarted:
    case FollowingRoute:
    case LeftRoute:
        Log("Request: ");
        AnnounceManeuver(cursor_, true, false);
        break;
    case Arrived:
        voice_->Say(vpm::Instruction_t::ArrivingAtDestination, announcement_, progress_.distanceToNext, lastSide_, false);
        break;
    default: glo::Assert(false, __FILE__, __LINE__);
    }
}

// ----- routes of straight legs

void Navigator_t::StraightProgress(std::size_t node)
{
    glo::Assert(node < route_.points.size(), __FILE__, __LINE__);
    const auto& points = route_.points[node].leg.points;
    const geo::Position_t end = points.empty() ? WaypointOf(node).position : points.back();
    const geo::Vector_t link(geo::PositionPair_t(position_, end));
    currentLink_ = link;
    progress_.distanceToNext = link.GetDistance();
    timesValid_ = false;
    progress_.timeToNext = -1;
    progress_.distanceToDestination = progress_.distanceToNext + remainingDistance_;
    progress_.timeToDestination = -1;
    guidance_ = Guidance_t{true, link.GetDistance(), link.GetBearing()};
    Broadcast([](NavListener_t& listener) { listener.OnProgress(); });
}

void Navigator_t::StraightApproach()
{
    const std::size_t p = cursor_.point + 1;
    nearDistance_ = farDistance_ = destinationDistance_ = -1;
    if (p >= route_.points.size()) return;
    const double d = geo::Distance(position_, WaypointOf(p).position);
    const double k = std::pow(2.0, (PromptDistance() - 50) * 0.02);
    farDistance_ = d > 600 * k ? 400 * k : d > 600 ? 400 : -1;
    (p == Destination() ? destinationDistance_ : nearDistance_) = 55 * k;
}

void Navigator_t::StraightAnnouncement()
{
    StraightProgress(cursor_.point);
    const std::int32_t c = CompassPoint(currentLink_.Get().GetBearing());
    const bool along = speed_ > kProgressMovingSpeed && CompassPoint(heading_) == c;
    voice_->Say(along ? vpm::Instruction_t::Continue : vpm::Instruction_t::Drive, announcement_,
                progress_.distanceToNext, c, false);
    if (cursor_.point + 1 < route_.points.size()) AnnounceTarget(cursor_.point + 1, vpm::kNoDirection);
}

void Navigator_t::UpdateProgressUnmatched()
{
    StraightProgress(cursor_.point);
    if (state_ == RouteNoFix || state_ == WaitingForFix) {
        SetState(FollowingRoute);
        return;
    }
    if (!AnnounceApproach() || state_ == Arrived) return;
    Cursor_t c = cursor_;
    const std::size_t count = route_.points[c.point].leg.points.size();
    c.position = count > 0 ? count - 1 : 0;
    if (!route_.SkipShortSegments(c)) {
        SetState(Arrived);
        voice_->Say(vpm::Instruction_t::ArrivingAtDestination, announcement_, progress_.distanceToNext, lastSide_, false);
        return;
    }
    if (std::set<udb::WaypointId_t>* passed = PassedVias())
        for (std::size_t p = cursor_.point; p < c.point; ++p) passed->insert(route_.points[p].id);
    cursor_ = c;
    newStretch_ = true;
    remainingDistance_ = 0;
    for (std::size_t p = cursor_.point + 1; p < route_.points.size(); ++p) remainingDistance_ += route_.points[p].leg.Distance();
    StraightProgress(cursor_.point);
    voice_->Say(vpm::Instruction_t::ArrivingAtViaPoint, announcement_, progress_.distanceToNext, lastSide_, false);
    StraightAnnouncement();
}

// ----- questions of map matching and the map

Navigator_t::LegInfo_t Navigator_t::GetCurrentLegInfo() const
{
    LegInfo_t info;
    if (!IsGuiding() || cursor_.point >= route_.points.size()) return info;
    if (roadRoute_ && !IsAnnounced(cursor_.point)) return info;
    info.linkId = route_.points[cursor_.point].leg.roadValue;
    if (const auto m = ManeuverOf(cursor_.point); m.IsSet()) info.maneuver = m.Get().GetByte();
    return info;
}

Navigator_t::LegInfo_t Navigator_t::GetNextManeuverLegInfo() const
{
    LegInfo_t info;
    if (!IsGuiding()) return info;
    const auto next = NextManeuverPoint(cursor_.point);
    if (!next.IsSet()) return info;
    info.linkId = route_.points[next.Get()].leg.roadValue;
    if (const auto m = ManeuverOf(next.Get()); m.IsSet()) info.maneuver = m.Get().GetByte();
    return info;
}

glo::Optional_t<geo::Position_t> Navigator_t::GetNextManeuverPosition() const
{
    if (!IsGuiding()) return {};
    const auto next = NextManeuverPoint(cursor_.point);
    if (!next.IsSet()) return {};
    const auto& points = route_.points[next.Get()].leg.points;
    return points.empty() ? WaypointOf(next.Get()).position : points.front();
}

std::vector<geo::Position_t> Navigator_t::GuidancePath() const
{
    std::vector<geo::Position_t> path{position_};
    if (cursor_.point >= route_.points.size()) return path;
    const auto& points = route_.points[cursor_.point].leg.points;
    for (std::size_t i = cursor_.position + 1; i < points.size(); ++i) path.push_back(points[i]);
    for (std::size_t p = cursor_.point + 1; roadRoute_ && p < route_.points.size() && !IsAnnounced(p); ++p)
        path.insert(path.end(), route_.points[p].leg.points.begin(), route_.points[p].leg.points.end());
    return path;
}

bool Navigator_t::TakeRecentre() noexcept
{
    const bool recentre = recentre_;
    recentre_ = false;
    return recentre;
}

} // namespace app
