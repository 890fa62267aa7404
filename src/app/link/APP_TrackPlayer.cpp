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

bool TrackReplay_t::Step()
{
    geo::Vector_t step(geo::PositionPair_t(lastPosition_, track_[cursor_].position));
    while (skipNearPoints && step.GetDistance() < kNearPointMetres) {
        if (++cursor_ >= track_.size()) return false;
        step = geo::Vector_t(geo::PositionPair_t(lastPosition_, track_[cursor_].position));
    }
    const TrackPoint_t& point = track_[cursor_];
    double dt = 1.0;
    if (lastTime_.IsSet() && point.time.IsSet())
        dt = glo::TimeSpan_t(glo::Time_t::Difference(point.time.Get(), lastTime_.Get())).GetSeconds();
    // A point at the same moment as the last one (or earlier) counts as a second later.
    if (!(dt > 0)) dt = 1.0;
    const double speed = std::max(1.0, std::min(kTrackPlayerTopSpeed, step.GetDistance() / dt));
    const double bearing = step.GetBearing();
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
