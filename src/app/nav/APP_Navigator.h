#ifndef APP_NAVIGATOR_H
#define APP_NAVIGATOR_H
// APP_Navigator.h - the navigator as the guidance displays see it: its navigation state, the
// progress values (distances and times to the next manoeuvre and to the destination, the time
// of the last fix), the guidance record (the way to the next route point) and the displays
// that listen to it. It follows no route itself: route following sets these values through
// SetState, SetProgress and SetGuidance, and the listeners hear of each change.

#include "glo/GLO_Time.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace app {

class NavListener_t {
public:
    NavListener_t() = default;
    NavListener_t(const NavListener_t&) = delete;
    NavListener_t& operator=(const NavListener_t&) = delete;
    virtual ~NavListener_t() = default;
    // The progress values and the guidance record changed; read them from the navigator.
    virtual void OnProgress() {}
    // A guidance message (the manoeuvre's first byte when it announces one).
    virtual void OnMessage(const std::string& text, const std::optional<std::uint8_t>& maneuver)
    {
        static_cast<void>(text);
        static_cast<void>(maneuver);
    }
    // The navigation state changed (0 to 9).
    virtual void OnState(std::int32_t state) { static_cast<void>(state); }
};

class Navigator_t {
public:
    enum State_t : std::int32_t {
        NoFix = 0,
        FixNoRoute = 1,
        RouteNoFix = 2,
        WaitingForFix = 3,
        CalculatingRoute = 4,
        RouteStarted = 5,
        FollowingRoute = 6,
        LeftRoute = 7,
        Stopped = 8,
        Arrived = 9,
    };

    // The way from the current position to the next route point.
    struct Guidance_t {
        bool valid = false;
        double distance = 0.0;  // metres
        double bearing = 0.0;   // degrees
    };

    struct Progress_t {
        double distanceToNext = 0.0;         // metres
        double distanceToDestination = 0.0;  // metres
        double timeToNext = 0.0;             // seconds; negative when unknown
        double timeToDestination = 0.0;      // seconds; negative when unknown
        glo::Time_t fixTime;                 // of the last valid fix; now at first
    };

    // A leg of the active route as map matching favours it: its road link and the manoeuvre
    // byte of its route point.
    struct LegInfo_t {
        std::int32_t linkId = -1;
        std::uint8_t maneuver = 0;
    };

    Navigator_t() = default;
    Navigator_t(const Navigator_t&) = delete;
    Navigator_t& operator=(const Navigator_t&) = delete;
    static Navigator_t& Instance();

    State_t GetState() const noexcept { return state_; }
    const Progress_t& GetProgress() const noexcept { return progress_; }
    const Guidance_t& GetGuidance() const noexcept { return guidance_; }

    // The current leg and the leg of the next manoeuvre; {-1, 0} unless guidance is active
    // (states 5, 6, 7 and 9).
    LegInfo_t GetCurrentLegInfo() const noexcept { return IsGuiding() ? currentLeg_ : LegInfo_t(); }
    LegInfo_t GetNextManeuverLegInfo() const noexcept { return IsGuiding() ? nextManeuverLeg_ : LegInfo_t(); }
    void SetLegInfo(const LegInfo_t& current, const LegInfo_t& nextManeuver)
    {
        currentLeg_ = current;
        nextManeuverLeg_ = nextManeuver;
    }
    bool IsGuiding() const noexcept
    {
        return state_ == RouteStarted || state_ == FollowingRoute || state_ == LeftRoute || state_ == Arrived;
    }

    void AddListener(NavListener_t* listener);
    void RemoveListener(NavListener_t* listener);

    // Each tells the listeners; a state outside 0 to 9 is an internal error.
    void SetState(State_t state);
    void SetProgress(const Progress_t& progress, const Guidance_t& guidance);
    void Announce(const std::string& text, const std::optional<std::uint8_t>& maneuver = std::nullopt);

private:
    template <class F>
    void Broadcast(F call);

    State_t state_ = NoFix;
    Progress_t progress_;
    Guidance_t guidance_;
    LegInfo_t currentLeg_, nextManeuverLeg_;
    std::set<NavListener_t*> listeners_;
};

} // namespace app

#endif
