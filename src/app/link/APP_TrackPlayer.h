#ifndef APP_TRACKPLAYER_H
#define APP_TRACKPLAYER_H
// APP_TrackPlayer.h - the replay of a saved track as made-up fixes: each step takes the next
// point, works out speed and bearing from the last point played, and hands the position server
// one fix. Start reports status 1 to the position server, Stop status 2; the window around it
// (track and rate lists, start button, fields) drives it with its timer.

#include "app/link/APP_PvtServer.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"

#include <functional>
#include <string>
#include <vector>

namespace app {

struct TrackPoint_t {
    geo::Position_t position;             // with its optional altitude
    glo::Optional_t<glo::Time_t> time;
    // The receiver's own course over ground (degrees) and speed (m/s), where the track holds
    // them (a GPX 1.0 track): the replayed fix carries them as they were.
    glo::Optional_t<double> course;
    glo::Optional_t<double> speed;
};

// Points either side of a replayed point that its speed and bearing are taken over.
constexpr std::size_t kTrackPlayerWindow = 3;

// The fix time of a moment: the week start in days after 1989-12-31 and the seconds into that
// week, of the moment plus 13 s (leap seconds).
void FixTimeOf(glo::Time_t moment, std::int32_t& weekStartDays, double& timeOfWeek);

// Milliseconds between fixes for a rate index; 0 pauses.
std::uint32_t TrackPlayerInterval(int rateIndex);

constexpr double kTrackPlayerTopSpeed = 75.98055555555555;  // 170 mph with a 1609 m mile
constexpr double kNearPointMetres = 2.0;

// The replay itself, without a window; app::TrackPlayer_t (the player's window) drives it.
class TrackReplay_t {
public:
    explicit TrackReplay_t(PvtServer_t& positions) : positions_(&positions) {}

    // Starts at the first point: status 1, then the first fix. False (and stopped again) when
    // the track is empty or no fix came of it.
    bool Start(std::vector<TrackPoint_t> track);
    // Status 2; onStopped (the device link's restart) follows.
    void Stop();
    // One timer tick: the next fix, or the end of the replay (false).
    bool Tick();
    bool IsPlaying() const noexcept { return playing_; }

    bool skipNearPoints = false;
    std::function<void()> onStopped;
    // The last fix's speed (m/s) and bearing (degrees), for the window's fields.
    double lastSpeed = 0;
    double lastBearing = 0;

private:
    bool Step();
    // The velocity (m/s east and north) over the points around the cursor: the straight line
    // fitted to their positions against their times. False where those points lack times or
    // their times do not run forward over at least 2 s.
    bool WindowVelocity(double& east, double& north) const;

    PvtServer_t* positions_;
    std::vector<TrackPoint_t> track_;
    std::size_t cursor_ = 0;
    geo::Position_t lastPosition_;
    glo::Optional_t<glo::Time_t> lastTime_;
    bool playing_ = false;
};

} // namespace app

#endif
