#ifndef APP_NAVIGATOR_H
#define APP_NAVIGATOR_H
// APP_Navigator.h - the one guidance object: follows the active route fix by fix through the
// ten navigation states, tracks progress along it, announces manoeuvres, via points and the
// destination, recalculates the route when the vehicle leaves it, and tells the guidance
// displays (NavListener_t) what changed. Everything runs on the user-interface thread.
//
// What the navigator needs of the program comes through NavContext_t (servers, settings, the
// documents' databases) and NavHost_t (the main frame's timer, keep-awake, map, question and the
// route calculation); a navigator built without them is detached: it follows nothing and is
// what the display tests set by hand.

#include "app/nav/APP_MmpServer.h"
#include "app/shell/APP_DebugServer.h"
#include "geo/GEO_Position.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_Time.h"
#include "mpl/MPL_Maneuver.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Route.h"
#include "unt/vpm/VPM_VoiceItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vpm {
class VoicePlayer_t;
}

namespace app {

class NavPreferences_t;

// What the guidance displays hear. Listeners must remove themselves before they are destroyed;
// one added while guidance runs asks GetState itself.
class NavListener_t {
public:
    NavListener_t() = default;
    NavListener_t(const NavListener_t&) = delete;
    NavListener_t& operator=(const NavListener_t&) = delete;
    virtual ~NavListener_t() = default;
    // The progress values changed; read them from the navigator (GetProgress, GetGuidance,
    // GetCurrentLink).
    virtual void OnProgress() {}
    // A guidance message ("Arriving at X", the route text of a manoeuvre) with its manoeuvre.
    virtual void OnMessage(const std::string& text, const glo::Optional_t<mpl::Maneuver_t>& maneuver)
    {
        static_cast<void>(text);
        static_cast<void>(maneuver);
    }
    // The navigation state changed (0 to 9).
    virtual void OnState(std::int32_t state) { static_cast<void>(state); }
};

// The navigator's voice: the program's voice player, or a recorder in tests.
class NavVoice_t {
public:
    virtual ~NavVoice_t() = default;
    virtual void Say(std::uint8_t maneuver, std::int32_t announcement, double distance, std::int32_t direction, bool then) = 0;
    virtual void Say(vpm::Instruction_t instruction, std::int32_t announcement, double distance, std::int32_t direction, bool then) = 0;
    virtual void Say(vpm::Target_t target, std::int32_t announcement, double distance, std::int32_t direction, bool then) = 0;
    virtual void SetRequested(bool requested) = 0;
};

// Whether the main map window has a product, and whether it can route.
enum class NavProduct_t { kNone, kCannotRoute, kCanRoute };

// The main frame's services. Missing ones do nothing (calculate: the route stays as it is).
struct NavHost_t {
    std::function<void()> armRecalcTimer;      // one shot, 50 ms; its handler calls OnRecalcTimer
    std::function<void(bool)> keepAwake;       // sleep and screen saver held off, or let go
    std::function<bool()> suspending;          // the computer is going to sleep
    std::function<void()> redrawMap;
    std::function<void()> followOnMap;         // the map follows the vehicle and the next turn
    std::function<bool(const std::string&)> askYesNo;
    std::function<NavProduct_t()> product;
    // Calculates the route's legs from its first point (the vehicle) on, its generated points
    // put into the database; may throw RouteAborted_t.
    std::function<void(udb::Route_t&, udb::Database_t&, const glo::Optional_t<double>& startHeading)> calculate;
    std::function<void(bool)> waitCursor;
};

// Where the navigator's inputs come from; the program's own when built by Instance.
struct NavContext_t {
    PvtServer_t* positions = nullptr;
    MmpServer_t* matches = nullptr;
    NavPreferences_t* prefs = nullptr;
    // The application settings "LockOnRoad" and "Navigating".
    std::function<bool()> lockOnRoad;
    std::function<bool()> navigating;
    std::function<void(bool)> setNavigating;
    // The documents' user database, active-route database and passed-via set.
    std::function<udb::Database_t*()> userDatabase;
    std::function<udb::Database_t*()> activeDatabase;
    std::function<std::set<udb::WaypointId_t>*()> passedVias;
    std::string logFolder;  // of "NavDbg.txt"; empty: the data folder
};

// The program's context: the position and map-matching servers, the navigation settings, the
// shell's settings and the document.
NavContext_t ProgramNavContext();

class Navigator_t : public PvtListener_t, public MmpListener_t {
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

    // The way from the vehicle along the current route segment (or straight leg).
    struct Guidance_t {
        bool valid = false;
        double distance = 0.0;  // metres
        double bearing = 0.0;   // degrees
    };

    struct Progress_t {
        double distanceToNext = 0.0;         // metres, to the next announced manoeuvre
        double distanceToDestination = 0.0;  // metres
        double timeToNext = 0.0;             // seconds; negative when unknown
        double timeToDestination = 0.0;      // seconds; negative when unknown
        glo::Time_t fixTime;                 // of the last valid fix; now at first
    };

    using LegInfo_t = NavLegInfo_t;

    using Cursor_t = udb::Route_t::LegCursor_t;

    // Detached: no servers, no settings, no databases.
    Navigator_t();
    Navigator_t(NavContext_t context, std::unique_ptr<NavVoice_t> voice);
    ~Navigator_t() override;
    Navigator_t(const Navigator_t&) = delete;
    Navigator_t& operator=(const Navigator_t&) = delete;
    // The program's navigator, built on first use (the main frame builds it at start-up); Find
    // gives it only when built, so that the views and map matching never build it.
    static Navigator_t& Instance();
    static Navigator_t* Find() noexcept;

    void SetHost(NavHost_t host) { host_ = std::move(host); }
    NavHost_t& GetHost() noexcept { return host_; }
    void SetVoice(std::unique_ptr<NavVoice_t> voice);

    State_t GetState() const noexcept { return state_; }
    const Progress_t& GetProgress() const noexcept { return progress_; }
    const Guidance_t& GetGuidance() const noexcept { return guidance_; }
    const glo::Optional_t<geo::Vector_t>& GetCurrentLink() const noexcept { return currentLink_; }
    bool TimesValid() const noexcept { return timesValid_; }
    const geo::Position_t& GetPosition() const noexcept { return position_; }
    double GetHeading() const noexcept { return heading_; }
    double GetSpeed() const noexcept { return speed_; }
    const udb::Route_t& GetWorkingRoute() const noexcept { return route_; }
    const udb::RouteId_t& GetRouteKey() const noexcept { return routeKey_; }
    Cursor_t GetCursor() const noexcept { return cursor_; }
    bool IsRoadRoute() const noexcept { return roadRoute_; }
    std::int32_t GetOffRouteCounter() const noexcept { return offRouteCounter_; }
    std::int32_t GetAnnouncementNumber() const noexcept { return announcement_; }
    bool IsGuiding() const noexcept
    {
        return state_ == RouteStarted || state_ == FollowingRoute || state_ == LeftRoute || state_ == Arrived;
    }

    // Map matching's questions: the current leg and the next manoeuvre's leg ({-1, 0} unless
    // guiding), and where the next manoeuvre is.
    LegInfo_t GetCurrentLegInfo() const;
    LegInfo_t GetNextManeuverLegInfo() const;
    glo::Optional_t<geo::Position_t> GetNextManeuverPosition() const;
    // The road from the vehicle to the next manoeuvre: the rest of the current leg (the vehicle
    // first) and the legs of silent points after it. The map fits it during auto zoom.
    std::vector<geo::Position_t> GuidancePath() const;
    bool TakeRecentre() noexcept;

    void AddListener(NavListener_t* listener);
    void RemoveListener(NavListener_t* listener);

    void OnPvt(const ioa::PvtData_t& fix) override;
    void OnMmp(const MmpData_t& data) override;
    void OnConnectionStatus(ConnectionStatus_t::Status_t status) override;

    void UpdateOnFix();
    void OnFixLost();
    void SetState(State_t state);
    void KeepDisplayAwake(bool on);

    // Guidance control.
    void CheckOffRoute();
    void OnRecalcTimer();
    void RecalcFromPosition();
    void StopNavigation();
    void GoTo(const udb::WaypointId_t& key);
    void NavigateRoute(const udb::RouteId_t& key);
    void RestartInitialRoute();
    void AnnounceOnRequest();

    // Displays and tests set the values by hand on a detached navigator.
    void SetProgress(const Progress_t& progress, const Guidance_t& guidance);
    void Announce(const std::string& text, const glo::Optional_t<mpl::Maneuver_t>& maneuver = {});

    // The announcement distance of a stretch driven at mph with "PromptDistance" promptDistance.
    static double AnnounceDistance(double mph, std::int32_t promptDistance);

private:
    friend struct NavigatorTestAccess_t;
    template <class F>
    void Broadcast(F call);
    void Log(const std::string& text);
    void Init();

    // Settings and documents.
    bool LockOnRoad() const;
    void WriteNavigating(bool on);
    std::uint32_t OffRouteThreshold() const;
    std::int32_t PromptDistance() const;
    udb::Database_t& Active() const;
    std::set<udb::WaypointId_t>* PassedVias() const;
    void EmptyActiveDatabase();
    const udb::Waypoint_t& WaypointOf(std::size_t point) const;
    std::string NameOf(std::size_t point) const;

    // Route walking.
    bool IsCalculated(std::size_t point) const;
    glo::Optional_t<mpl::Maneuver_t> ManeuverOf(std::size_t point) const;
    bool IsAnnounced(std::size_t point) const;
    glo::Optional_t<std::size_t> NextManeuverPoint(std::size_t node) const;
    // The text and picture the display shows for a manoeuvre point: its own, or, for a
    // roundabout's entry (which has no text of its own), its exit's, which says where to leave.
    std::pair<std::string, mpl::Maneuver_t> ShownManeuver(std::size_t point) const;
    std::size_t Destination() const { return route_.points.empty() ? 0 : route_.points.size() - 1; }
    double DistanceFrom(std::size_t point) const;
    // The calculated time of a point's leg; a straight leg without one (to or from a via point
    // off the roads) by its length at the off-road speed.
    double LegTime(std::size_t point) const;
    double TimeFrom(std::size_t point) const;
    double DistanceToNext(const Cursor_t& cursor) const;
    void ComputeRemaining();
    geo::PositionPair_t Segment(const Cursor_t& cursor) const;
    std::int32_t MatchSegment(const Cursor_t& cursor, bool& on) const;
    double RouteLengthBetween(Cursor_t a, const Cursor_t& b, const geo::Position_t& p, double& nearest) const;
    std::int32_t TurnSide(double bearing, std::size_t point) const;

    // Progress and announcements.
    bool TrackRouteProgress();
    bool FindNextManeuver();
    void UpdateProgress(const Cursor_t& cursor);
    void ComputeApproach();
    bool AnnounceApproach();
    void Arrive();
    bool AnnounceManeuver(const Cursor_t& cursor, bool requested, bool then);
    // One announcement: from where, the manoeuvre point, the distance said, and how.
    struct Spoken_t {
        Cursor_t cursor;
        std::size_t point;
        double distance;
        bool requested, then, silenced;
    };
    void SayFinal(const Spoken_t& s);
    void SayTowardsSide(std::int32_t side, double distance, bool then);
    std::string SayTarget(const Spoken_t& s, const glo::Optional_t<double>& lastBearing);
    std::pair<std::string, mpl::Maneuver_t> SayManeuver(const Spoken_t& s, const mpl::Maneuver_t& maneuver);
    void ChainFollowing(const Spoken_t& s);
    void ArrivedProgress();
    void AnnounceTarget(std::size_t target, std::int32_t side);
    void AnnounceGuidanceStart();
    void StraightProgress(std::size_t node);
    void StraightApproach();
    void StraightAnnouncement();
    void UpdateProgressUnmatched();
    void DeferredAnnouncement();
    void StartStretch();
    void Message(const std::string& text, const glo::Optional_t<mpl::Maneuver_t>& maneuver);
    void OffRouteStep();
    void OnRouteStep();

    // Recalculation.
    bool RebuildRoute();
    void RetryRecalculation(const std::string& why);
    void DropPassedVias();
    void InsertStartPoint();
    void CalculateWorkingRoute();
    void PrepareNewRoute();
    void ReplaceActiveRoute(udb::Route_t route);
    udb::Database_t* BeginNewGuidance();

    NavContext_t context_;
    NavHost_t host_;
    std::unique_ptr<NavVoice_t> voice_;
    bool detached_ = false;

    udb::RouteId_t routeKey_;
    udb::Route_t route_;
    State_t state_ = NoFix;
    geo::Position_t position_;
    double heading_ = 0.0;
    double speed_ = 0.0;
    double crossTrackLimit_ = 30.0;
    double headingLimit_ = 40.0;
    Cursor_t cursor_;
    std::int32_t offRouteCounter_ = 0;
    std::uint32_t retryFixes_ = 0;
    glo::Optional_t<double> course_;  // over ground, degrees, of the last fix while moving
    glo::Optional_t<geo::Position_t> fixPosition_;  // the receiver's own, of the last fix  // after a failed recalculation: fixes until it is tried again
    std::int32_t announcement_ = 0;
    std::set<NavListener_t*> listeners_;
    glo::Optional_t<geo::Vector_t> currentLink_;
    Progress_t progress_;
    Guidance_t guidance_;
    bool timesValid_ = true;
    bool hasFix_ = false;
    std::unique_ptr<DebugServer_t> log_;
    bool newStretch_ = false;
    double nearDistance_ = -1, farDistance_ = -1, destinationDistance_ = -1;
    double remainingDistance_ = 0, remainingTime_ = 0;
    double stretchTime_ = 0, stretchLength_ = 0;
    bool matched_ = false;
    bool recentre_ = false;
    std::int32_t lastSide_ = vpm::kNoDirection;
    std::int32_t deferred_ = -1;
    bool roadRoute_ = true;
    glo::Optional_t<geo::Position_t> startPosition_;
    glo::Optional_t<udb::Route_t> initialRoute_;
};

// The program's voice player as the navigator's voice.
std::unique_ptr<NavVoice_t> MakePlayerVoice(std::function<vpm::VoicePlayer_t&()> player);

} // namespace app

#endif
