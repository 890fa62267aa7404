// APP_Simulator.cpp - made-up fixes and satellite reports, standing or driving a route.

#include "app/link/APP_Simulator.h"

#include "app/link/APP_TrackPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// Each timer tick reports slightly changed satellites, then one fix, and asks for the next tick. A
// drive keeps its place as a leg and point cursor into a copied route. PlanSegment turns the
// stretch ahead into metres per tick and ticks left, and Step uses these up, calling Advance at
// each route point. Timer ticks and navigator states are ignored until Start has run.
constexpr double kMphPerMetrePerSecond = 2.2374145431945305;
constexpr double kShortSegmentMetres = 0.5;
// A jump onto the route: the drive goes on after this many fixes the navigator kept on its
// route, when the vessel lies at most this far from it (the navigator's cross-track limit).
constexpr int kResumeFixes = 3;
constexpr double kResumeMetres = 30.0;
constexpr int kFollowingRouteState = 6;

// A whole number in [0, scale], from the C library's generator whatever its range.
double RandomShare(int scale)
{
    // The product is formed in double, so a large rand() value cannot overflow an int. The top
    // value comes up only when rand() returns RAND_MAX itself.
    return std::trunc(static_cast<double>(std::rand()) * scale / RAND_MAX);
}

} // namespace

Simulator_t::Simulator_t(PvtServer_t& positions, FrameServer_t& frames, glo::Optional_t<geo::Position_t> lastPosition)
    : positions_(&positions), frames_(&frames), lastPosition_(lastPosition)
{
    for (std::size_t i = 0; i < satellites_.satellites.size(); ++i) {
        auto& sat = satellites_.satellites[i];
        sat.satelliteNumber = static_cast<std::uint8_t>(i + 2);
        sat.status = 3;
        sat.signalStrength = static_cast<std::int16_t>(3000 + RandomShare(1800));
        sat.elevation = static_cast<std::uint8_t>(RandomShare(90));
        sat.azimuth = static_cast<std::uint16_t>(RandomShare(359));
    }
    if (lastPosition_.IsSet()) position_ = lastPosition_.Get();
}

void Simulator_t::Start()
{
    if (running_) return;
    running_ = true;
    // A restart returns to the stored position, not to where the last run ended, and takes over
    // only latitude and longitude.
    if (lastPosition_.IsSet()) position_ = geo::Position_t(lastPosition_.Get().GetLatitude(), lastPosition_.Get().GetLongitude());
    if (scheduleTick) scheduleTick(1000);
    // OnNavState ignores changes while stopped, so guidance already under way has to be picked up
    // here.
    const int state = navigatorState();
    if (state == 5 || state == 6 || state == 7 || state == 9) StartRoute();
}

void Simulator_t::Stop()
{
    if (!running_) return;
    running_ = false;
    distance_ = 0;
    frames_->OnConnectionStatus(ConnectionStatus_t::kLost);
}

void Simulator_t::OnTimer()
{
    // A tick still pending when Stop ran ends here without asking for another, which breaks the
    // timer chain.
    if (!running_) return;
    JitterSatellites();
    Step();
    if (scheduleTick) scheduleTick(1000);
}

void Simulator_t::SetPosition(const geo::Position_t& position)
{
    position_ = position;
    // This test must come before following_ is cleared: only a jump that interrupts a drive arms
    // the count, and a second jump while waiting leaves the count as it is.
    if (following_) ticksOnRouteAfterJump_ = 0;
    following_ = false;
}

void Simulator_t::OnNavState(int state)
{
    if (!running_) return;
    glo::Assert(state <= 9, __FILE__, __LINE__);
    if (state != kFollowingRouteState) ticksOnRouteAfterJump_ = -1;
    // States 6, 7 and 9 leave a drive as it is.
    if (state == 1 || state == 4 || state == 8) {
        distance_ = 0;
        following_ = false;
    } else if (state == 5) {
        StartRoute();
    }
    lastNavState_ = state;
}

void Simulator_t::Faster()
{
    if (speedStep_ < 4) ++speedStep_;
    // Replanning from the present position makes the new step count in mid-segment; while
    // standing, the step is just kept for the next drive.
    PlanSegment();
}

void Simulator_t::Slower()
{
    if (speedStep_ > 0) --speedStep_;
    PlanSegment();
}

void Simulator_t::StartRoute()
{
    distance_ = 0;
    following_ = false;
    ticksOnRouteAfterJump_ = -1;
    std::vector<SimLeg_t> route;
    if (!activeRoute || !activeRoute(route) || route.empty()) return;
    if (!askDrive()) return;
    route_ = std::move(route);
    leg_ = 0;
    point_ = 0;
    // Must be set before Advance, because PlanSegment does nothing unless a drive is on; Advance
    // then returns false if the route has no usable segment or its leg lacks a travel time.
    following_ = true;
    following_ = Advance();
}

void Simulator_t::ResumeRoute()
{
    // Cleared first, so each jump gets one attempt even if no segment is near enough.
    ticksOnRouteAfterJump_ = -1;
    std::vector<SimLeg_t> route;
    if (!activeRoute || !activeRoute(route) || route.empty()) return;
    // The segment nearest the vessel, measured on the plane of each segment's start (segments
    // are short against the earth's radius).
    bool found = false;
    // Starting at the limit makes the comparison below also the 30 m test.
    double best = kResumeMetres;
    double bestBearing = 0;
    std::size_t bestLeg = 0, bestPoint = 0;
    geo::Position_t bestAt;
    for (std::size_t l = 0; l < route.size(); ++l) {
        const auto& points = route[l].points;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const geo::Vector_t segment(geo::PositionPair_t(points[i], points[i + 1]));
            if (segment.GetDistance() < kShortSegmentMetres) continue;
            const geo::Vector_t toVessel(geo::PositionPair_t(points[i], position_));
            // Projects the vessel onto the segment. A vessel 40 m from the start and 30 degrees
            // off the bearing lies 34.6 m along and 20 m aside, so it qualifies. The cosine makes
            // wrapping the angle needless.
            const double angle = (toVessel.GetBearing() - segment.GetBearing()) * M_PI / 180.0;
            const double along = toVessel.GetDistance() < 1e-6
                                     ? 0.0
                                     : std::clamp(toVessel.GetDistance() * std::cos(angle), 0.0, segment.GetDistance());
            const geo::Position_t at = geo::PositionPair_t(geo::Vector_t(points[i], along, segment.GetBearing())).Second();
            const double off = geo::Vector_t(geo::PositionPair_t(at, position_)).GetDistance();
            // On an exact tie the later segment wins, so at a shared point the drive takes the
            // outgoing segment.
            if (off <= best) {
                found = true;
                best = off;
                bestLeg = l;
                bestPoint = i;
                bestAt = at;
                bestBearing = segment.GetBearing();
            }
        }
    }
    if (!found) return;
    route_ = std::move(route);
    leg_ = bestLeg;
    point_ = bestPoint;
    // The vessel is moved onto the line; PlanSegment measures from here to the segment's end, so
    // cursor and position must be set before it.
    position_ = bestAt;
    bearing_ = bestBearing;
    following_ = true;
    PlanSegment();
}

// On true, both CursorPoint and NextPoint are valid; on false, leg_ is past the last leg and
// neither may be called.
bool Simulator_t::SkipShortSegments()
{
    while (leg_ < route_.size()) {
        const auto& points = route_[leg_].points;
        while (point_ + 1 < points.size()) {
            if (geo::Vector_t(geo::PositionPair_t(points[point_], points[point_ + 1])).GetDistance() >= kShortSegmentMetres)
                return true;
            ++point_;
        }
        ++leg_;
        point_ = 0;
    }
    return false;
}

bool Simulator_t::Advance()
{
    // At the route's end this stays zero, so the closing fix reports a standing vehicle.
    distance_ = 0;
    if (!SkipShortSegments()) return false;
    const geo::Vector_t segment(geo::PositionPair_t(CursorPoint(), NextPoint()));
    position_ = CursorPoint();
    bearing_ = segment.GetBearing();
    PlanSegment();
    return following_;
}

void Simulator_t::PlanSegment()
{
    if (!following_ || leg_ >= route_.size()) return;
    const SimLeg_t& leg = route_[leg_];
    if (!leg.travelTime.IsSet()) {
        // The leg is unknown to the waypoint table: the drive ends here.
        following_ = false;
        distance_ = 0;
        return;
    }
    // Travel times under one second become 0 and take the 45 mph default instead of dividing by
    // zero. A 3000 m leg with 120.9 s gives 3000 / 120 = 25 m/s, inside the 20 to 300 mph limits.
    const double seconds = std::trunc(leg.travelTime.Get());
    double legLength = 0;
    for (std::size_t i = 0; i + 1 < leg.points.size(); ++i)
        legLength += geo::Vector_t(geo::PositionPair_t(leg.points[i], leg.points[i + 1])).GetDistance();
    double natural = 45 / kMphPerMetrePerSecond;
    if (seconds != 0)
        natural = std::max(20 / kMphPerMetrePerSecond, std::min(300 / kMphPerMetrePerSecond, legLength / seconds));
    const double speed = natural * (1 + (std::pow(3.0, speedStep_) - 1) * 0.1);
    const double range = geo::Vector_t(geo::PositionPair_t(position_, NextPoint())).GetDistance();
    if (speed < range) {
        // At 45 m/s with 100 m to go this gives 2: one tick moves 45 m, the next goes straight to
        // the point, covering the remaining 55 m.
        secondsLeft_ = static_cast<int>(std::trunc(range / speed));
        distance_ = speed;
    } else {
        secondsLeft_ = 1;
        distance_ = range;
    }
}

void Simulator_t::JitterSatellites()
{
    for (auto& sat : satellites_.satellites) {
        if (sat.satelliteNumber == 0) continue;
        // Changes by -30 to 30 add up from tick to tick, hence the clamp.
        const double strength = sat.signalStrength + RandomShare(60) - 30;
        sat.signalStrength = static_cast<std::int16_t>(std::max(3000.0, std::min(4800.0, strength)));
    }
    positions_->ProcessSatData(satellites_);
}

void Simulator_t::Step()
{
    ioa::PvtData_t fix;
    FixTimeOf(now(), fix.weekStartDays, fix.timeOfWeek);
    // The count rises only in fixes where the navigator is in state 6. The third one resumes the
    // drive before the move below, so that same fix already advances.
    if (!following_ && ticksOnRouteAfterJump_ >= 0 && navigatorState() == kFollowingRouteState &&
        ++ticksOnRouteAfterJump_ >= kResumeFixes)
        ResumeRoute();
    if (following_) {
        if (--secondsLeft_ <= 0) {
            // Landing exactly on the point drops the rounding error of the single moves.
            position_ = NextPoint();
            ++point_;
            if (!Advance()) following_ = false;
        } else {
            position_ = geo::PositionPair_t(geo::Vector_t(position_, distance_, bearing_)).Second();
        }
    }
    fix.altitude = elevationAt ? static_cast<float>(elevationAt(position_)) : 0.0f;
    fix.horizontalError = 9;
    fix.fixType = 3;
    // Position units divide a half circle into 2^31 parts: 536870912 becomes pi / 4, or 45
    // degrees.
    fix.latitude = position_.GetLatitude() * M_PI / 2147483648.0;
    fix.longitude = position_.GetLongitude() * M_PI / 2147483648.0;
    // Bearings run clockwise from north, so sine gives east: 25 m/s at 90 degrees is 25 east and 0
    // north.
    fix.eastVelocity = static_cast<float>(distance_ * std::sin(bearing_ / 57.29577951308239));
    fix.northVelocity = static_cast<float>(distance_ * std::cos(bearing_ / 57.29577951308239));
    // Matches the 13 s that FixTimeOf adds to the clock time.
    fix.leapSeconds = 13;
    positions_->ProcessFix(fix);
}

} // namespace app
