#ifndef APP_SIMULATOR_H
#define APP_SIMULATOR_H
// APP_Simulator.h - the stand-in for the GPS receiver: while it runs, a made-up satellite
// report and fix every second; when guidance starts along the active route, the simulated
// vehicle drives along the route's polylines at a speed from each leg's travel time, else it
// stands still at its last position. A jump (SetPosition) while it drives stops the drive; when
// the navigator keeps the vessel on its route for a few fixes after the jump (the new position
// lies on the route), the drive goes on from the route's point nearest the vessel. User-interface
// thread only; the main frame's one-shot timer calls OnTimer.

#include "app/link/APP_PvtServer.h"
#include "geo/GEO_Vector.h"

#include <functional>
#include <vector>

namespace app {

// The part of the active route the drive needs: per leg its polyline and the leg's travel
// time in seconds (absent when the route point is not in the waypoint table).
struct SimLeg_t {
    std::vector<geo::Position_t> points;
    glo::Optional_t<double> travelTime;
};

class Simulator_t {
public:
    // lastPosition: the stored "LastPosition", when there is one.
    Simulator_t(PvtServer_t& positions, FrameServer_t& frames, glo::Optional_t<geo::Position_t> lastPosition = {});

    void Start();
    void Stop();
    bool IsRunning() const noexcept { return running_; }
    void OnTimer();
    void SetPosition(const geo::Position_t& position);
    void OnNavState(int state);
    // Speed steps 0 to 4 multiply the natural speed by 1, 1.2, 1.8, 3.6 and 9.
    void Faster();
    void Slower();

    // The main frame's timer 5 (milliseconds); the navigator's state; the active route (false
    // when the active-route table does not hold exactly one); the question whether to drive it;
    // the map's elevation at a position (0 without one); the PC clock.
    std::function<void(std::uint32_t)> scheduleTick;
    std::function<int()> navigatorState = [] { return 1; };
    std::function<bool(std::vector<SimLeg_t>&)> activeRoute;
    std::function<bool()> askDrive = [] { return true; };
    std::function<double(const geo::Position_t&)> elevationAt;
    std::function<glo::Time_t()> now = [] { return glo::Time_t(); };

    const geo::Position_t& GetPosition() const noexcept { return position_; }
    bool IsFollowing() const noexcept { return following_; }
    double GetSpeed() const noexcept { return distance_; }

private:
    void StartRoute();
    // After a jump onto the route: the drive from the route's point nearest the vessel.
    void ResumeRoute();
    bool Advance();
    void PlanSegment();
    void JitterSatellites();
    void Step();
    // Moves the cursor past segments shorter than 0.5 m and across legs; false at the end.
    bool SkipShortSegments();
    const geo::Position_t& CursorPoint() const { return route_[leg_].points[point_]; }
    const geo::Position_t& NextPoint() const { return route_[leg_].points[point_ + 1]; }

    PvtServer_t* positions_;
    FrameServer_t* frames_;
    bool running_ = false;
    bool following_ = false;
    int lastNavState_ = 1;
    ioa::SatDataMsg_t satellites_;
    std::vector<SimLeg_t> route_;
    geo::Position_t position_;
    double distance_ = 0;  // metres a tick: the speed
    double bearing_ = 0;
    int secondsLeft_ = 0;
    std::size_t leg_ = 0;
    std::size_t point_ = 0;
    int speedStep_ = 0;
    // Fixes the navigator has kept the vessel on its route since a jump that stopped the drive;
    // -1 when no such jump waits.
    int ticksOnRouteAfterJump_ = -1;
    glo::Optional_t<geo::Position_t> lastPosition_;
};

} // namespace app

#endif
