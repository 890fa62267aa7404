/*
 * Thins a track as points are added, by deciding whether the point before the new one may go.
 * AddThroughRule holds the common steps and calls the virtual Keep, in which the distance, time
 * and automatic rules add the newest leg to their sums and compare them with a threshold. The
 * anchor and last indices carry the decision to the next call, so a point is erased one call late,
 * once its successor is in the track.
 */
#include "udb/UDB_TrackFilter.h"

#include <cmath>

namespace udb {

namespace {

constexpr double kTurnSlowSpeed = 1.1176;  // 2.5 mph
constexpr double kTurnFastSpeed = 4.4704;  // 10 mph
constexpr double kDegreesPerRadian = 57.29577951308239;
constexpr double kAutoThresholds[3] = {25.0, 15.0, 7.5};

// The track's last point counted from its first.
std::int64_t LastIndex(const Track_t& track)
{
    return static_cast<std::int64_t>(track.PointCount()) - 1;
}

} // namespace

bool NullFilter_t::AddPoint(Track_t& track, const Trackpoint_t& point)
{
    track.AppendPoint(point);
    return false;
}

bool TrackFilter_t::AddThroughRule(Track_t& track, const Trackpoint_t& point)
{
    if (track.PointCount() == 0) {
        track.AppendPoint(point);
        last = anchor = 0;
        restart = false;
        OnFirstPoint(point);
        return false;
    }
    if (restart) {
        // The point that ended the track so far becomes an anchor, so the erase below cannot take
        // it.
        last = anchor = LastIndex(track);
        restart = false;
        OnFirstPoint(point);
    }
    track.AppendPoint(point);
    Track_t::PointIterator_t previous = track.EndPoints();
    --previous;
    --previous;
    // Keep has to run before the erase, because it measures the leg from previous to the new
    // point.
    const bool stays = Keep(track, previous, point);
    bool removed = false;
    // With anchor 0 and last 1, a third point erases index 1 and takes its place; with both at 1,
    // nothing is erased and it becomes index 2. Keep may just have set anchor to last, which
    // spares previous.
    if (anchor != last) {
        track.ErasePoint(previous);  // the point at last
        removed = true;
    }
    last = LastIndex(track);
    if (stays) {
        anchor = last;
        ResetAccumulators();
    }
    return removed;
}

bool DistanceFilter_t::Keep(Track_t& track, Track_t::PointIterator_t previous, const Trackpoint_t&)
{
    const auto leg = track.VectorToNext(previous);
    glo::Assert(leg.IsSet(), "UDB_DistanceFilter", __LINE__);
    // The excess is not carried over: with a threshold of 100, two legs of 60 make 120, the point
    // stays and the sum starts again at 0.
    travelled += leg.Get().GetDistance();
    return travelled >= threshold;
}

bool TimeFilter_t::Keep(Track_t& track, Track_t::PointIterator_t previous, const Trackpoint_t&)
{
    const auto leg = track.GetSummary(previous, track.EndPoints());
    if (leg.duration.IsSet()) elapsed += leg.duration.Get().GetSeconds();
    return elapsed >= threshold;
}

AutoFilter_t::AutoFilter_t(std::int32_t level)
    : threshold(kAutoThresholds[level < 0 ? 0 : level > 2 ? 2 : level])
{
}

void AutoFilter_t::OnFirstPoint(const Trackpoint_t& point)
{
    if (point.position.GetElevation().IsSet()) altitudes[0] = point.position.GetElevation().Get();
}

// Spares the point before the new one, since AddThroughRule erases it only while anchor and last
// differ.
void AutoFilter_t::ReAnchor()
{
    anchor = last;
    climb = deviation = drift = 0;
}

void AutoFilter_t::Turns(double bearing, double speed, const Trackpoint_t& point)
{
    if (speed <= kTurnSlowSpeed) {
        turning = false;
        return;
    }
    // Brought into -180 to 180 so that crossing north counts as a small change: from 350 to 15 is
    // -335, then 25, which starts a turn.
    double delta = bearing - heading;
    while (delta > 180) delta -= 360;
    while (delta < -180) delta += 360;
    delta = std::fabs(delta);
    heading = bearing;
    if (!turning) {
        if (delta > 20 || (delta > 5 && speed > kTurnFastSpeed)) {
            turning = true;
            turnStart = point.time;
            ReAnchor();
        }
        return;
    }
    if (delta >= 3) return;
    turning = false;
    if (!point.time.IsSet() || !turnStart.IsSet() ||
        glo::Time_t::Difference(point.time.Get(), turnStart.Get()).GetSeconds() > 3.5)
        ReAnchor();
}

bool AutoFilter_t::KeepsByAltitude(double a)
{
    const double d0 = a - altitudes[0];
    const double d1 = a - altitudes[1];
    const double d2 = a - altitudes[2];
    // Finds a climb or descent that levels off: after 100, 100.7 and 101.3, an altitude of 101.4
    // gives d2 1.4, d1 0.7 and d0 0.1, so the point stays.
    bool stays = (d2 > 1.2192 && d1 > 0.6096 && d0 < 0.3048) || (d2 < -1.2192 && d1 < -0.6096 && d0 > -0.3048);
    climb += d0;
    if (std::fabs(climb) >= 3.0) stays = true;
    altitudes[2] = altitudes[1];
    altitudes[1] = altitudes[0];
    altitudes[0] = a;
    return stays;
}

bool AutoFilter_t::Keep(Track_t& track, Track_t::PointIterator_t previous, const Trackpoint_t& point)
{
    const auto leg = track.VectorToNext(previous);
    glo::Assert(leg.IsSet(), "UDB_AutoFilter", __LINE__);
    const double bearing = leg.Get().GetBearing();
    const auto summary = track.GetSummary(previous, track.EndPoints());
    const auto speed = summary.Speed();
    if (speed.IsSet()) Turns(bearing, speed.Get(), point);
    if (speed.IsSet() && summary.duration.IsSet()) {
        const double radians = bearing / kDegreesPerRadian;
        const double vn = speed.Get() * std::cos(radians);
        const double ve = speed.Get() * std::sin(radians);
        const double d = std::hypot(vn - velocity[0], ve - velocity[1]);
        const double oldDrift = drift;
        drift += d;
        // Trapezoid over time of the summed velocity changes: a change of 2 m/s over 5 s adds 5
        // metres, a further 5 s at that velocity adds 10, and the total of 15 reaches the level 1
        // limit.
        deviation += summary.duration.Get().GetSeconds() * (drift + oldDrift) / 2;
        velocity = {{vn, ve}};
    }
    bool stays = deviation >= threshold;
    if (point.position.GetElevation().IsSet() && KeepsByAltitude(point.position.GetElevation().Get())) stays = true;
    return stays;
}

} // namespace udb
