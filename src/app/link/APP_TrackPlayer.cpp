// APP_TrackPlayer.cpp - the track replay.

#include "app/link/APP_TrackPlayer.h"

#include "geo/GEO_Vector.h"
#include "ioa/IOA_Pvt.h"

#include <algorithm>
#include <cmath>

namespace app {

void FixTimeOf(glo::Time_t moment, std::int32_t& weekStartDays, double& timeOfWeek)
{
    glo::Time_t g = moment;
    g += glo::TimeSpan_t(13);
    const double sinceEpoch = glo::TimeSpan_t(glo::Time_t::Difference(g, ioa::PvtEpoch())).GetSeconds();
    const int weekday = g.GetUtcTm(0).tm_wday;
    weekStartDays = static_cast<std::int32_t>(std::trunc(sinceEpoch / 86400.0 - weekday));
    timeOfWeek = sinceEpoch - weekStartDays * 86400.0;
}

std::uint32_t TrackPlayerInterval(int rateIndex)
{
    if (rateIndex <= 0) return 0;
    if (rateIndex >= 6) return 1;
    return 4000u >> rateIndex;
}

bool TrackReplay_t::Start(std::vector<TrackPoint_t> track)
{
    if (playing_) Stop();
    track_ = std::move(track);
    cursor_ = 0;
    if (track_.empty()) return false;
    // A replay measures its first point against itself, never against an earlier replay.
    lastTime_.Reset();
    positions_->OnConnectionStatus(ConnectionStatus_t::kIdentified);
    lastPosition_ = track_[0].position;
    playing_ = true;
    if (!Step()) {
        Stop();
        return false;
    }
    return true;
}

void TrackReplay_t::Stop()
{
    playing_ = false;
    positions_->OnConnectionStatus(ConnectionStatus_t::kLost);
    if (onStopped) onStopped();
}

bool TrackReplay_t::Tick()
{
    if (!playing_) return false;
    ++cursor_;
    if (cursor_ < track_.size() && Step()) {
        lastPosition_ = track_[cursor_].position;
        lastTime_ = track_[cursor_].time;
        return true;
    }
    Stop();
    return false;
}

bool TrackReplay_t::WindowVelocity(double& east, double& north) const
{
    if (!track_[cursor_].time.IsSet()) return false;
    // The run of points around the cursor whose times go strictly forward.
    std::size_t first = cursor_, last = cursor_;
    const auto seconds = [this](std::size_t i, std::size_t j) {
        return glo::TimeSpan_t(glo::Time_t::Difference(track_[j].time.Get(), track_[i].time.Get())).GetSeconds();
    };
    while (first > 0 && cursor_ - (first - 1) <= kTrackPlayerWindow && track_[first - 1].time.IsSet() && seconds(first - 1, first) > 0)
        --first;
    while (last + 1 < track_.size() && last + 1 - cursor_ <= kTrackPlayerWindow && track_[last + 1].time.IsSet() &&
           seconds(last, last + 1) > 0)
        ++last;
    if (last - first < 2 || seconds(first, last) < 2.0) return false;
    // Least squares of the local east and north offsets (metres from the cursor point) against time.
    const geo::Position_t& origin = track_[cursor_].position;
    double st = 0, se = 0, sn = 0, stt = 0, ste = 0, stn = 0;
    const double n = static_cast<double>(last - first + 1);
    for (std::size_t i = first; i <= last; ++i) {
        const geo::Vector_t v(geo::PositionPair_t(origin, track_[i].position));
        const double b = v.GetBearing() / 57.29577951308239;
        const double e = v.GetDistance() * std::sin(b), m = v.GetDistance() * std::cos(b);
        const double t = seconds(cursor_, i);  // negative before the cursor point
        st += t;
        se += e;
        sn += m;
        stt += t * t;
        ste += t * e;
        stn += t * m;
    }
    const double d = n * stt - st * st;
    if (!(d > 0)) return false;
    east = (n * ste - st * se) / d;
    north = (n * stn - st * sn) / d;
    return std::isfinite(east) && std::isfinite(north);
}

bool TrackReplay_t::Step()
{
    geo::Vector_t step(geo::PositionPair_t(lastPosition_, track_[cursor_].position));
    while (skipNearPoints && step.GetDistance() < kNearPointMetres) {
        if (++cursor_ >= track_.size()) return false;
        step = geo::Vector_t(geo::PositionPair_t(lastPosition_, track_[cursor_].position));
    }
    const TrackPoint_t& point = track_[cursor_];
    double speed = 0, bearing = 0, east = 0, north = 0;
    if (point.course.IsSet() && point.speed.IsSet() && std::isfinite(point.course.Get()) && std::isfinite(point.speed.Get())) {
        // The receiver's own course and speed.
        speed = std::clamp(point.speed.Get(), 0.0, kTrackPlayerTopSpeed);
        bearing = std::fmod(std::fmod(point.course.Get(), 360.0) + 360.0, 360.0);
    } else if (WindowVelocity(east, north)) {
        // Over the points around: the noise of one pair of positions, tens of metres in a poor
        // receiver's track, would swing the bearing by as much as the road turns.
        speed = std::max(1.0, std::min(kTrackPlayerTopSpeed, std::hypot(east, north)));
        bearing = std::fmod(std::atan2(east, north) * 57.29577951308239 + 360.0, 360.0);
    } else {
        double dt = 1.0;
        if (lastTime_.IsSet() && point.time.IsSet())
            dt = glo::TimeSpan_t(glo::Time_t::Difference(point.time.Get(), lastTime_.Get())).GetSeconds();
        // A point at the same moment as the last one (or earlier) counts as a second later.
        if (!(dt > 0)) dt = 1.0;
        speed = std::max(1.0, std::min(kTrackPlayerTopSpeed, step.GetDistance() / dt));
        bearing = step.GetBearing();
    }
    ioa::PvtData_t fix;
    fix.altitude = point.position.GetElevation().IsSet() ? static_cast<float>(point.position.GetElevation().Get()) : 0.0f;
    fix.horizontalError = 9;
    fix.fixType = 3;
    if (point.time.IsSet()) FixTimeOf(point.time.Get(), fix.weekStartDays, fix.timeOfWeek);
    fix.latitude = point.position.GetLatitude() * M_PI / 2147483648.0;
    fix.longitude = point.position.GetLongitude() * M_PI / 2147483648.0;
    fix.eastVelocity = static_cast<float>(speed * std::sin(bearing / 57.29577951308239));
    fix.northVelocity = static_cast<float>(speed * std::cos(bearing / 57.29577951308239));
    fix.leapSeconds = 13;
    lastSpeed = speed;
    lastBearing = bearing;
    positions_->ProcessFix(fix);
    return true;
}

} // namespace app
