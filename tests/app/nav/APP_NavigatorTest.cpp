// The navigator on made-up routes: the state table for fixes, lost fixes, the recalculation timer
// and the stop; a guided drive along roads with its prompts at the distances of each stretch and
// the arrival; leaving the route and what each "OffroadRecalc" choice does; routes of straight
// legs; the repairs (a route that comes back to its start, a via point visited twice, a failed
// calculation). The route calculation is a stand-in that joins two via points by an L of two
// roads (east or west first, then north or south), so every distance below is known exactly.

#include "app/nav/APP_NavPreferences.h"
#include "app/nav/APP_Navigator.h"
#include "app/route/APP_AutoRouter.h"

#include "support/TestSupport.h"
#include "tdb/TDB_Exception.h"
#include "geo/GEO_Vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {
struct NavigatorTestAccess_t {
    static void Set(Navigator_t& n, Navigator_t::State_t state, bool hasFix)
    {
        n.state_ = state;
        n.hasFix_ = hasFix;
    }
    static double Near(const Navigator_t& n) { return n.nearDistance_; }
    static double Far(const Navigator_t& n) { return n.farDistance_; }
    static double Dest(const Navigator_t& n) { return n.destinationDistance_; }
};
} // namespace app

namespace {

using app::Navigator_t;
using Access = app::NavigatorTestAccess_t;
using Instruction = vpm::Instruction_t;

constexpr double kLat0 = 47.14, kLon0 = 9.52;
constexpr double kMetresPerDegree = 111195.0;

// x metres east and y metres north of a place in Vaduz.
geo::Position_t At(double x, double y)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(kLat0 + y / kMetresPerDegree);
    p.SetLongitudeDegrees(kLon0 + x / (kMetresPerDegree * std::cos(kLat0 * M_PI / 180)));
    return p;
}

// One prompt: 'M' a manoeuvre byte, 'I' an instruction, 'T' a target.
struct Said_t {
    char kind;
    int value;
    int announcement;
    double distance;
    int direction;
    bool then;
};

class RecordingVoice_t : public app::NavVoice_t {
public:
    explicit RecordingVoice_t(std::vector<Said_t>& said) : said_(said) {}
    void Say(std::uint8_t m, std::int32_t a, double d, std::int32_t dir, bool then) override { said_.push_back({'M', m, a, d, dir, then}); }
    void Say(Instruction i, std::int32_t a, double d, std::int32_t dir, bool then) override
    {
        said_.push_back({'I', int(i), a, d, dir, then});
    }
    void Say(vpm::Target_t t, std::int32_t a, double d, std::int32_t dir, bool then) override
    {
        said_.push_back({'T', int(t), a, d, dir, then});
    }
    void SetRequested(bool) override {}

private:
    std::vector<Said_t>& said_;
};

class Listener_t : public app::NavListener_t {
public:
    void OnProgress() override { ++progress; }
    void OnMessage(const std::string& text, const glo::Optional_t<mpl::Maneuver_t>& maneuver) override
    {
        messages.push_back(text);
        kinds.push_back(maneuver.IsSet() ? maneuver.Get().GetKind() : -1);
    }
    void OnState(std::int32_t state) override { states.push_back(state); }
    int progress = 0;
    std::vector<std::string> messages;
    std::vector<int> kinds;  // of the messages' manoeuvres, -1 for none
    std::vector<int> states;
};

const win::RegKey_t::KeyCreator_t kCreate;

class AppNavigator : public ::testing::Test {
protected:
    void SetUp() override { Build(); }
    void TearDown() override
    {
        if (nav) nav->RemoveListener(&listener);
    }

    void Build()
    {
        app::NavContext_t c;
        c.prefs = &prefs;
        c.lockOnRoad = [] { return true; };
        c.navigating = [this] { return navigating; };
        c.setNavigating = [this](bool on) {
            navigating = on;
            ++navigatingWrites;
        };
        c.userDatabase = [this] { return &user; };
        c.activeDatabase = [this] { return &active; };
        c.passedVias = [this] { return &passed; };
        c.logFolder = dir.Path();
        nav = std::make_unique<Navigator_t>(c, std::make_unique<RecordingVoice_t>(said));
        app::NavHost_t host;
        host.armRecalcTimer = [this] { ++timers; };
        host.keepAwake = [this](bool on) { awake.push_back(on); };
        host.askYesNo = [this](const std::string&) { return answer; };
        host.product = [this] { return product; };
        host.calculate = [this](udb::Route_t& route, udb::Database_t& database, const glo::Optional_t<double>& heading) {
            ++calculations;
            headings.push_back(heading.IsSet() ? heading.Get() : -1.0);
            if (failure) failure();
            if (straight) StraightLegs(route, database);
            else RoadLegs(route, database);
            if (patch) patch(route, database);
        };
        nav->SetHost(host);
        nav->AddListener(&listener);
    }

    udb::WaypointId_t AddUserWaypoint(const std::string& name, const geo::Position_t& p)
    {
        udb::Waypoint_t w;
        w.position = p;
        user.InsertWaypoint(udb::WaypointId_t(name), w);
        user.EndTransaction();
        return udb::WaypointId_t(name);
    }

    // A route of the user data through the waypoints (empty legs), and guidance along it from a
    // fix heading east at start.
    udb::RouteId_t NavigateUserRoute(const std::string& name, const std::vector<udb::WaypointId_t>& points, const geo::Position_t& start)
    {
        udb::Route_t route;
        for (const auto& key : points) route.points.push_back(udb::RouteWaypoint_t(key, udb::Path_t()));
        udb::RouteId_t key(name);
        user.InsertRoute(key, route);
        user.EndTransaction();
        Fix(start, 90, roadSpeed);
        nav->NavigateRoute(key);
        nav->OnRecalcTimer();
        return key;
    }

    geo::Position_t WaypointPosition(const udb::Database_t& database, const udb::WaypointId_t& key) const
    {
        return database.GetWaypoints().find(key)->second.position;
    }

    // The stand-in calculation: between two via points an L of two roads, a turn at the corner
    // and an arrival point at the next via point; legs timed at roadSpeed.
    void RoadLegs(udb::Route_t& route, udb::Database_t& database)
    {
        udb::Route_t out;
        std::vector<udb::RouteWaypoint_t> vias;
        for (const auto& p : route.points)
            if (!p.id.IsRouteNode()) vias.push_back(p);
        for (std::size_t i = 0; i < vias.size(); ++i) {
            if (i + 1 == vias.size()) {
                out.points.push_back(udb::RouteWaypoint_t(vias[i].id, udb::Path_t()));
                break;
            }
            const geo::Position_t a = WaypointPosition(database, vias[i].id), b = WaypointPosition(database, vias[i + 1].id);
            const geo::Position_t corner(a.GetLatitude(), b.GetLongitude());
            if (quietMidpoint) {
                // A point of kind 11 half way along the first road.
                const geo::Position_t mid(a.GetLatitude(), int(std::int64_t(a.GetLongitude()) + b.GetLongitude()) / 2);
                out.points.push_back(udb::RouteWaypoint_t(vias[i].id, Leg({a, mid})));
                out.points.push_back(Node(database, mid, 11, "", {mid, corner}));
            } else {
                out.points.push_back(udb::RouteWaypoint_t(vias[i].id, Leg({a, corner})));
            }
            const bool eastFirst = b.GetLongitude() > a.GetLongitude();
            const bool southThen = b.GetLatitude() < a.GetLatitude();
            const std::uint8_t turn = eastFirst == southThen ? 2 : 6;  // right : left
            if (roundabout) {
                // The corner is a roundabout: its entry (kind 14, no text of its own) and, a
                // fortieth of the second road on, its first exit (kind 15) with the text.
                const geo::Position_t exit(corner.GetLatitude() + (b.GetLatitude() - corner.GetLatitude()) / 40, b.GetLongitude());
                out.points.push_back(Node(database, corner, 14, "", {corner, exit}));
                out.points.push_back(Node(database, exit, 15, kRoundaboutExit, {exit, b}));
            } else {
                out.points.push_back(Node(database, corner, turn, "Turn onto Second Road", {corner, b}));
            }
            out.points.push_back(Node(database, b, 23, "Arrive", {b}));
        }
        // The leg times sit on the record of the point whose leg it is.
        for (const auto& p : out.points) {
            auto found = database.GetWaypoints().find(p.id);
            udb::Waypoint_t w = found->second;
            w.ete = p.leg.Distance() / roadSpeed;
            database.UpdateWaypoint(p.id, w);
        }
        route = out;
    }

    void StraightLegs(udb::Route_t& route, udb::Database_t& database)
    {
        for (std::size_t i = 0; i < route.points.size(); ++i)
            route.points[i].leg = i + 1 < route.points.size()
                                      ? udb::Path_t(route.points[i].id, route.points[i + 1].id, database)
                                      : udb::Path_t();
    }

    static udb::Path_t Leg(const std::vector<geo::Position_t>& points)
    {
        udb::Path_t leg(udb::RouteNode_t{}, points);
        leg.roadValue = 77;
        return leg;
    }

    udb::RouteWaypoint_t Node(udb::Database_t& database, const geo::Position_t& at, std::uint8_t maneuver,
                              const std::string& text, const std::vector<geo::Position_t>& points)
    {
        std::vector<std::uint8_t> ref(8, 0);
        ref[0] = 31;
        udb::WaypointId_t key("~N" + std::to_string(++nodes), udb::WaypointId_t::kMapPoint, {}, 0, 0, ref);
        database.InsertWaypoint(key, udb::Waypoint_t(at, 0.0, text, maneuver, 77));
        return udb::RouteWaypoint_t(key, Leg(points));
    }

    // A fix at p heading that way at speed (m/s), from the receiver and then matched.
    void Fix(const geo::Position_t& p, double heading, double speed, bool matched = true)
    {
        ioa::PvtData_t fix;
        fix.fixType = 3;
        fix.latitude = p.GetLatitudeDegrees() * M_PI / 180;
        fix.longitude = p.GetLongitudeDegrees() * M_PI / 180;
        fix.eastVelocity = float(speed * std::sin(heading * M_PI / 180));
        fix.northVelocity = float(speed * std::cos(heading * M_PI / 180));
        nav->OnPvt(fix);
        nav->OnMmp(app::MmpData_t({}, {}, p, heading, speed, glo::Time_t(), !matched));
    }

    // A fix whose receiver position and course differ from where the matcher put the vehicle.
    void FixApart(const geo::Position_t& receiver, double course, const geo::Position_t& matched, double heading, double speed)
    {
        ioa::PvtData_t fix;
        fix.fixType = 3;
        fix.latitude = receiver.GetLatitudeDegrees() * M_PI / 180;
        fix.longitude = receiver.GetLongitudeDegrees() * M_PI / 180;
        fix.eastVelocity = float(speed * std::sin(course * M_PI / 180));
        fix.northVelocity = float(speed * std::cos(course * M_PI / 180));
        nav->OnPvt(fix);
        nav->OnMmp(app::MmpData_t({}, {}, matched, heading, speed, glo::Time_t(), false));
    }

    // Along the points (x, y pairs in metres) at roadSpeed, one fix a second.
    void DrivePath(const std::vector<std::pair<double, double>>& path)
    {
        for (std::size_t i = 0; i + 1 < path.size() && nav->GetState() != Navigator_t::Arrived; ++i)
            Drive(path[i].first, path[i].second, path[i + 1].first, path[i + 1].second);
    }

    void Lost()
    {
        ioa::PvtData_t fix;
        nav->OnPvt(fix);
    }

    // From (x0, y0) to (x1, y1) in steps of speed metres, one fix a second.
    void Drive(double x0, double y0, double x1, double y1)
    {
        const double length = std::hypot(x1 - x0, y1 - y0);
        const double heading = geo::NormalizeBearing(std::atan2(x1 - x0, y1 - y0) * 180 / M_PI);
        for (double s = 0; s <= length && nav->GetState() != Navigator_t::Arrived; s += roadSpeed)
            Fix(At(x0 + (x1 - x0) * s / length, y0 + (y1 - y0) * s / length), heading, roadSpeed);
    }

    // Guidance to (x, y) from the origin, driving east: Go To, the first fix, the timer.
    void StartGuidanceTo(double x, double y)
    {
        Fix(At(0, 0), 90, roadSpeed);
        nav->GoTo(AddUserWaypoint("DEST", At(x, y)));
        nav->OnRecalcTimer();
    }

    std::vector<Said_t> Prompts(char kind, int value) const
    {
        std::vector<Said_t> out;
        for (const Said_t& s : said)
            if (s.kind == kind && s.value == value) out.push_back(s);
        return out;
    }

    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir.Path() + "/user.db");
    win::RegKey_t settings{win::RegKey_t(store, "HKCU"), "Software\\Velmor\\Tarvik\\Settings", kCreate};
    app::NavPreferences_t prefs{settings};
    udb::Database_t user{"WPT", 10}, active{"WPT", 10};
    std::set<udb::WaypointId_t> passed;
    bool navigating = false;
    int navigatingWrites = 0;
    int timers = 0;
    int calculations = 0;
    std::vector<double> headings;  // given to each calculation, -1 for none
    int nodes = 0;
    std::vector<bool> awake;
    bool answer = true;
    bool straight = false;
    bool quietMidpoint = false;
    bool roundabout = false;
    static constexpr const char* kRoundaboutExit = "At the roundabout take the first exit onto Second Road";
    double roadSpeed = 15.0;  // m/s: 33.5 mph
    std::function<void()> failure;
    std::function<void(udb::Route_t&, udb::Database_t&)> patch;  // reshapes the stand-in's route
    app::NavProduct_t product = app::NavProduct_t::kCanRoute;
    std::vector<Said_t> said;
    Listener_t listener;
    std::unique_ptr<Navigator_t> nav;
};

// ----- the state table without a route

TEST_F(AppNavigator, FixesLossesAndStopsMoveThroughTheStateTable)
{
    enum Event_t { kFix, kLost, kLinkLost, kStop, kTimer };
    struct Row_t {
        const char* label;
        Navigator_t::State_t from;
        bool hasFix;
        Event_t event;
        Navigator_t::State_t to;
        bool prompt12;
        int timers;
    };
    // Rows of the navigator's transition table; a row whose state stays tells nobody.
    const Row_t rows[] = {
        {"first fix", Navigator_t::NoFix, false, kFix, Navigator_t::FixNoRoute, false, 0},
        {"fix while waiting arms the timer", Navigator_t::WaitingForFix, false, kFix, Navigator_t::WaitingForFix, false, 1},
        {"fix while calculating", Navigator_t::CalculatingRoute, true, kFix, Navigator_t::CalculatingRoute, false, 0},
        {"fix after a stop", Navigator_t::Stopped, true, kFix, Navigator_t::Stopped, false, 0},
        {"lost while following", Navigator_t::FollowingRoute, true, kLost, Navigator_t::RouteNoFix, true, 0},
        {"lost while off the route", Navigator_t::LeftRoute, true, kLost, Navigator_t::RouteNoFix, true, 0},
        {"link lost while started", Navigator_t::RouteStarted, true, kLinkLost, Navigator_t::RouteNoFix, true, 0},
        {"lost while calculating", Navigator_t::CalculatingRoute, true, kLost, Navigator_t::NoFix, true, 0},
        {"lost after arrival", Navigator_t::Arrived, true, kLost, Navigator_t::NoFix, true, 0},
        {"lost once only", Navigator_t::FollowingRoute, false, kLost, Navigator_t::FollowingRoute, false, 0},
        {"stop without route", Navigator_t::FixNoRoute, true, kStop, Navigator_t::FixNoRoute, false, 0},
        {"stop while waiting", Navigator_t::WaitingForFix, true, kStop, Navigator_t::NoFix, false, 0},
        {"stop without fix", Navigator_t::RouteNoFix, false, kStop, Navigator_t::NoFix, false, 0},
        {"stop while following", Navigator_t::FollowingRoute, true, kStop, Navigator_t::Stopped, false, 0},
        {"stop while calculating", Navigator_t::CalculatingRoute, true, kStop, Navigator_t::Stopped, false, 0},
        {"stop after arrival", Navigator_t::Arrived, true, kStop, Navigator_t::FixNoRoute, false, 0},
        {"timer while following", Navigator_t::FollowingRoute, true, kTimer, Navigator_t::FollowingRoute, false, 0},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        Access::Set(*nav, row.from, row.hasFix);
        said.clear();
        listener.states.clear();
        timers = 0;
        navigatingWrites = 0;
        const int announcement = nav->GetAnnouncementNumber();
        switch (row.event) {
        case kFix: Fix(At(0, 0), 90, 10); break;
        case kLost: Lost(); break;
        case kLinkLost: nav->OnConnectionStatus(app::ConnectionStatus_t::kLost); break;
        case kStop: nav->StopNavigation(); break;
        case kTimer: nav->OnRecalcTimer(); break;
        }
        EXPECT_EQ(row.to, nav->GetState());
        EXPECT_EQ(row.from == row.to ? std::vector<int>{} : std::vector<int>{row.to}, listener.states);
        if (row.from != row.to) {
            const bool guiding = row.to >= Navigator_t::RouteNoFix && row.to <= Navigator_t::LeftRoute;
            EXPECT_EQ(guiding, navigating);
        } else if (row.event != kStop) {
            EXPECT_EQ(0, navigatingWrites);
        }
        EXPECT_EQ(row.prompt12 ? 1u : 0u, Prompts('I', int(Instruction::LostSatelliteReception)).size());
        EXPECT_EQ(row.timers, timers);
        if (row.event == kLost || row.event == kLinkLost) EXPECT_EQ(announcement + 1, nav->GetAnnouncementNumber());
    }
}

TEST_F(AppNavigator, LockOnRoadTakesThePositionFromTheMatchOnly)
{
    ioa::PvtData_t fix;
    fix.fixType = 3;
    fix.latitude = 0.8;
    fix.longitude = 0.16;
    fix.eastVelocity = 2;
    nav->OnPvt(fix);
    EXPECT_EQ(Navigator_t::NoFix, nav->GetState());
    EXPECT_DOUBLE_EQ(2.0, nav->GetSpeed());
    EXPECT_EQ(0, nav->GetPosition().GetLatitude());
    nav->OnMmp(app::MmpData_t({}, {}, At(5, 5), 45, 2, glo::Time_t(), true));
    EXPECT_EQ(Navigator_t::FixNoRoute, nav->GetState());
    EXPECT_EQ(At(5, 5).GetLatitude(), nav->GetPosition().GetLatitude());
    EXPECT_DOUBLE_EQ(45.0, nav->GetHeading());
}

TEST_F(AppNavigator, StartingWhileNavigatingWaitsForAFixAndEmptyOtherwise)
{
    active.InsertWaypoint(udb::WaypointId_t("OLD"), udb::Waypoint_t());
    active.EndTransaction();
    navigating = true;
    nav.reset();
    Build();
    EXPECT_EQ(Navigator_t::WaitingForFix, nav->GetState());
    EXPECT_EQ(1u, active.GetWaypoints().size());
    EXPECT_TRUE(said.empty());
    Fix(At(0, 0), 90, 10);
    EXPECT_EQ(1, timers);

    navigating = false;
    nav.reset();
    Build();
    EXPECT_EQ(Navigator_t::NoFix, nav->GetState());
    EXPECT_TRUE(active.GetWaypoints().empty());
}

// ----- guidance along roads

TEST_F(AppNavigator, GoToWithoutAFixWaitsThenCalculatesOnTheTimer)
{
    nav->GoTo(AddUserWaypoint("DEST", At(1000, -800)));
    EXPECT_EQ(Navigator_t::WaitingForFix, nav->GetState());
    EXPECT_EQ(0, calculations);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(std::vector<bool>{false}, awake);  // the stop before a new guidance
    Fix(At(0, 0), 90, roadSpeed);
    EXPECT_EQ(1, timers);
    nav->OnRecalcTimer();
    EXPECT_EQ(1, calculations);
    EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
    EXPECT_EQ((std::vector<int>{3, 4, 5, 6}), listener.states);
    EXPECT_TRUE(navigating);
    EXPECT_EQ((std::vector<bool>{false, true}), awake);
    // Driving east along the first road: "continue east", then the turn.
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ('I', said[0].kind);
    EXPECT_EQ(int(Instruction::Continue), said[0].value);
    EXPECT_EQ(2, said[0].direction);
    EXPECT_NEAR(1000, said[0].distance, 2);
    EXPECT_EQ('M', said[1].kind);
    EXPECT_EQ(2, said[1].value);
    EXPECT_TRUE(said[1].then);
    // The working route: start, its leg to the corner, the turn, the arrival point, the goal.
    const udb::Route_t& route = nav->GetWorkingRoute();
    ASSERT_EQ(4u, route.points.size());
    EXPECT_EQ("Start", route.points.front().id.name.GetText());
    EXPECT_EQ("DEST", route.points.back().id.name.GetText());
    EXPECT_TRUE(nav->IsRoadRoute());
}

TEST_F(AppNavigator, ADriveAnnouncesAtTheStretchDistancesAndArrives)
{
    StartGuidanceTo(1000, -800);
    said.clear();
    listener.messages.clear();
    Drive(0, 0, 1000, 0);
    // 1000 m at 33.5 mph: no far prompt, the near one at 240 m ("PromptDistance" 50).
    const auto turns = Prompts('M', 2);
    ASSERT_EQ(1u, turns.size());
    EXPECT_LE(turns[0].distance, 240.0);
    EXPECT_GT(turns[0].distance, 240.0 - roadSpeed - 1);
    EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
    said.clear();
    Drive(1000, -roadSpeed, 1000, -800);
    // Past the turn: the destination ahead at once, again at 240 m, the arrival within 50 m.
    const auto targets = Prompts('T', int(vpm::Target_t::Destination));
    ASSERT_EQ(2u, targets.size());
    EXPECT_GT(targets[0].distance, 700);
    EXPECT_LE(targets[1].distance, 240);
    ASSERT_EQ(1u, Prompts('I', int(Instruction::ArrivingAtDestination)).size());
    EXPECT_LE(Prompts('I', int(Instruction::ArrivingAtDestination))[0].distance, 50);
    EXPECT_EQ(Navigator_t::Arrived, nav->GetState());
    // At the arrival the destination is the next point: the info bar's distance to the next
    // point and the page's distance to go are one value.
    EXPECT_DOUBLE_EQ(nav->GetProgress().distanceToNext, nav->GetProgress().distanceToDestination);
    EXPECT_DOUBLE_EQ(nav->GetProgress().timeToNext, nav->GetProgress().timeToDestination);
    EXPECT_FALSE(navigating);
    ASSERT_FALSE(awake.empty());
    EXPECT_FALSE(awake.back());
    ASSERT_EQ(4u, listener.messages.size());
    EXPECT_EQ((std::vector<std::string>{"Turn onto Second Road", "Destination DEST", "Destination DEST", "Arriving at DEST"}),
              listener.messages);
    // Arrived: the progress values still follow the vehicle, nothing more is said.
    said.clear();
    const int progress = listener.progress;
    Fix(At(1000, -790), 180, 2);
    EXPECT_EQ(progress + 1, listener.progress);
    EXPECT_NEAR(10, nav->GetProgress().distanceToNext, 1);
    // Standing on the destination: nothing left to drive.
    Fix(At(1000, -800), 180, 0);
    EXPECT_NEAR(0, nav->GetProgress().distanceToNext, 1);
    EXPECT_NEAR(0, nav->GetProgress().distanceToDestination, 1);
    EXPECT_EQ(Navigator_t::Arrived, nav->GetState());
    // The receiver at the goal while the match stays 32 m back on the road (a spur it never
    // took): the goal is reached, not 32 m ahead for ever.
    FixApart(At(1000, -800), 180, At(1000, -768), 180, 0);
    EXPECT_NEAR(0, nav->GetProgress().distanceToNext, 1);
    EXPECT_NEAR(0, nav->GetProgress().timeToNext, 0.5);
    EXPECT_NEAR(0, nav->GetProgress().distanceToDestination, 1);
    // Away from it again, the distance to the goal as the crow flies when the route left winds.
    FixApart(At(1000, -780), 0, At(1000, -760), 0, 2);
    EXPECT_NEAR(20, nav->GetProgress().distanceToNext, 1);
    EXPECT_TRUE(said.empty());
    nav->StopNavigation();
    EXPECT_EQ(Navigator_t::FixNoRoute, nav->GetState());
    EXPECT_TRUE(active.GetRoutes().empty());
}

// Restart (the command, or the simulator at its trip's end) after an arrival: "Navigating"
// follows the state the restart ends in, at the destination as back at the start.
TEST_F(AppNavigator, RestartAfterArrivalWritesNavigatingByTheStateItEndsIn)
{
    struct Case_t {
        const char* label;
        double x, y;  // where the vehicle is when the restart comes
        Navigator_t::State_t state;
    };
    const Case_t cases[] = {
        {"still at the destination", 1000, -800, Navigator_t::FixNoRoute},
        {"back at the start", 0, 0, Navigator_t::FollowingRoute},
        {"30 m short of the destination", 1000, -770, Navigator_t::FollowingRoute},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        Fix(At(0, 0), 90, roadSpeed);
        nav->GoTo(AddUserWaypoint(c.label, At(1000, -800)));
        nav->OnRecalcTimer();
        Drive(0, 0, 1000, 0);
        Drive(1000, -roadSpeed, 1000, -800);
        ASSERT_EQ(Navigator_t::Arrived, nav->GetState());
        Fix(At(c.x, c.y), 90, roadSpeed);
        nav->RestartInitialRoute();
        if (nav->GetState() == Navigator_t::WaitingForFix) nav->OnRecalcTimer();
        EXPECT_EQ(c.state, nav->GetState());
        EXPECT_EQ(c.state == Navigator_t::FollowingRoute, navigating);
        ASSERT_FALSE(awake.empty());
        EXPECT_EQ(c.state == Navigator_t::FollowingRoute, awake.back());
        if (c.state != Navigator_t::FollowingRoute) continue;
        if (c.y == 0) Drive(0, 0, 1000, 0);
        Drive(1000, c.y == 0 ? -roadSpeed : c.y, 1000, -800);
        EXPECT_EQ(Navigator_t::Arrived, nav->GetState());
        EXPECT_FALSE(navigating);
        EXPECT_FALSE(awake.back());
    }
}

TEST_F(AppNavigator, ApproachDistancesFollowTheStretchLengthAndSpeed)
{
    struct Row_t {
        const char* label;
        double length, mph;
        double nearDistance, farDistance;
    };
    // Worked from the announcement rules: base 120/160/300/450/650 m by speed, times 1.5.
    const Row_t rows[] = {
        {"1000 m at 35 mph", 1000, 35, 240, -1},
        {"6000 m at 50 mph", 6000, 50, 675, 2558.31},
        {"4000 m at 50 mph", 4000, 50, 675, 1110.21},
        {"150 m at 25 mph: shorter than the near distance", 150, 25, -1, -1},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        roadSpeed = row.mph * 1609 / 3600;
        nav.reset();
        active.EraseAllRoutes();
        active.EraseAllWaypoints();
        user.EraseAllWaypoints();
        navigating = false;
        Build();
        StartGuidanceTo(row.length, -500);
        EXPECT_NEAR(row.nearDistance, Access::Near(*nav), 0.01);
        EXPECT_NEAR(row.farDistance, Access::Far(*nav), 0.01);
        EXPECT_EQ(-1, Access::Dest(*nav));
    }
    struct Prompt_t {
        std::int32_t promptDistance;
        double mph, metres;
    };
    // "PromptDistance" 50 gives the table's distances; 0 halves and 100 doubles them.
    for (const Prompt_t& p : {Prompt_t{50, 25, 180}, Prompt_t{50, 35, 240}, Prompt_t{50, 45, 450}, Prompt_t{50, 55, 675},
                              Prompt_t{50, 80, 975}, Prompt_t{0, 35, 120}, Prompt_t{100, 35, 480}})
        EXPECT_NEAR(p.metres, Navigator_t::AnnounceDistance(p.mph, p.promptDistance), 1e-9) << p.promptDistance << " " << p.mph;
}

TEST_F(AppNavigator, AClosePairOfManoeuvresIsSpokenAsOne)
{
    // The arrival 100 m after the turn: closer than its own announcement distance.
    StartGuidanceTo(1000, -100);
    said.clear();
    Drive(0, 0, 1000, 0);
    const auto turns = Prompts('M', 2);
    ASSERT_EQ(1u, turns.size());
    const auto chained = Prompts('I', int(Instruction::ArriveAtDestination));
    ASSERT_EQ(1u, chained.size());
    EXPECT_TRUE(chained[0].then);
    EXPECT_EQ(0, chained[0].distance);
    EXPECT_EQ(turns[0].announcement, chained[0].announcement);
}

// A roundabout's entry has no text of its own (its exit says which exit to take): the display
// shows the exit's text and picture from the start of guidance and when the entry is announced,
// never an empty line.
TEST_F(AppNavigator, ARoundaboutShowsItsExitFromTheStartOfGuidance)
{
    roundabout = true;
    StartGuidanceTo(1000, -800);
    ASSERT_FALSE(listener.messages.empty());
    EXPECT_EQ(kRoundaboutExit, listener.messages.back()) << "at the start";
    EXPECT_EQ(15, listener.kinds.back());
    listener.messages.clear();
    listener.kinds.clear();
    said.clear();
    Drive(0, 0, 1000, 0);
    // The entry is spoken as itself at the near distance, the exit chained after it.
    ASSERT_EQ(1u, Prompts('M', 14).size());
    ASSERT_FALSE(listener.messages.empty());
    EXPECT_EQ(kRoundaboutExit, listener.messages.front()) << "at the entry's announcement";
    EXPECT_EQ(15, listener.kinds.front());
    EXPECT_EQ(0, std::count(listener.messages.begin(), listener.messages.end(), std::string()));
}

TEST_F(AppNavigator, PassingAQuietPointDefersTheNextAnnouncementBySixFixes)
{
    // 2000 m east to the turn, a kind 11 point at 1000 m: the turn is spoken at the far
    // distance (1110.21 m), six fixes after passing the point, and at the near distance.
    quietMidpoint = true;
    StartGuidanceTo(2000, -800);
    said.clear();
    int passedAt = -1, fix = 0;
    std::vector<int> spokenAt;
    for (double x = 0; x <= 2000; x += roadSpeed, ++fix) {
        const std::size_t before = said.size();
        Fix(At(x, 0), 90, roadSpeed);
        if (passedAt < 0 && nav->GetCursor().point == 1) passedAt = fix;
        for (std::size_t i = before; i < said.size(); ++i)
            if (said[i].kind == 'M' && said[i].value == 2) spokenAt.push_back(fix);
    }
    ASSERT_GE(passedAt, 0);
    ASSERT_EQ(3u, spokenAt.size());
    EXPECT_LT(spokenAt[0], passedAt);
    EXPECT_EQ(passedAt + 6, spokenAt[1]);
    EXPECT_GT(spokenAt[2], spokenAt[1]);
}

TEST_F(AppNavigator, LeavingTheRouteCountsFixesThenTheTimerActsByTheSetting)
{
    struct Row_t {
        const char* label;
        std::int32_t setting;
        bool answer;
        std::vector<int> prompts;  // instructions said by the timer
        bool recalculated;
        std::int32_t settingAfter;
    };
    const Row_t rows[] = {
        {"at once", 0, true, {}, true, 0},
        {"announced", 1, true, {int(Instruction::Recalculating)}, true, 1},
        {"asked, yes", 2, true, {int(Instruction::OffRoute), int(Instruction::Recalculate)}, true, 2},
        {"asked, no", 2, false, {int(Instruction::OffRoute), int(Instruction::Recalculate)}, false, 2},
        {"never", 3, true, {int(Instruction::OffRoute)}, false, 3},
        {"unknown value: rewritten as announced", 9, true, {int(Instruction::Recalculating)}, true, 1},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        nav.reset();
        active.EraseAllRoutes();
        active.EraseAllWaypoints();
        user.EraseAllWaypoints();
        timers = calculations = 0;
        navigating = false;
        prefs.offroadRecalc.Set(static_cast<app::NavPreferences_t::RecalcSetting_t>(row.setting));
        answer = row.answer;
        Build();
        StartGuidanceTo(1000, -800);
        // A fresh route starts its count at -10; the start's own fix was on the road, so 15
        // fixes heading north off the first road leave it (16 from a fresh count).
        EXPECT_EQ(-9, nav->GetOffRouteCounter());
        for (int i = 0; i < 14; ++i) Fix(At(100, 5), 0, roadSpeed);
        EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
        EXPECT_EQ(0, timers);
        Fix(At(100, 5), 0, roadSpeed);
        EXPECT_EQ(Navigator_t::LeftRoute, nav->GetState());
        EXPECT_EQ(1, timers);
        said.clear();
        nav->OnRecalcTimer();
        std::vector<int> instructions;
        for (const Said_t& s : said)
            if (s.kind == 'I' && (s.value == 14 || s.value == 16 || s.value == 17)) instructions.push_back(s.value);
        EXPECT_EQ(row.prompts, instructions);
        EXPECT_EQ(row.recalculated ? 2 : 1, calculations);
        EXPECT_EQ(row.recalculated ? Navigator_t::FollowingRoute : Navigator_t::LeftRoute, nav->GetState());
        EXPECT_EQ(row.settingAfter, prefs.offroadRecalc.Get());
        if (row.recalculated) {
            // The new route starts where the vehicle is.
            const udb::Route_t& route = nav->GetWorkingRoute();
            EXPECT_EQ(At(100, 5).GetLatitude(), WaypointPosition(active, route.points.front().id).GetLatitude());
            EXPECT_EQ(-9, nav->GetOffRouteCounter());
        }
    }
}

TEST_F(AppNavigator, TenFixesOnTheRouteLeaveTheUsualThreshold)
{
    StartGuidanceTo(1000, -800);
    Drive(0, 0, 135, 0);  // ten fixes on the road bring the count to 0
    EXPECT_EQ(0, nav->GetOffRouteCounter());
    for (int i = 0; i < 5; ++i) Fix(At(170, 0), 0, roadSpeed);
    EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
    Fix(At(170, 0), 0, roadSpeed);
    EXPECT_EQ(Navigator_t::LeftRoute, nav->GetState());
    // Back on the road before the timer ran: following again, and the timer does nothing.
    Fix(At(190, 0), 90, roadSpeed);
    EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
    nav->OnRecalcTimer();
    EXPECT_EQ(1, calculations);
}

TEST_F(AppNavigator, NearTheEndAFixOffTheRoadsStillCountsAsOnTheRoute)
{
    // The final manoeuvre (kind 22) lies ahead within 250 m: off the route but matched to no road.
    StartGuidanceTo(1000, -800);
    udb::Route_t route = nav->GetWorkingRoute();
    udb::Waypoint_t node = active.GetWaypoints().find(route.points[1].id)->second;
    node.maneuver = std::uint8_t(22);
    active.UpdateWaypoint(route.points[1].id, node);
    Drive(0, 0, 800, 0);
    for (bool matched : {false, true}) {
        SCOPED_TRACE(matched ? "on another road" : "off the roads");
        for (int i = 0; i < 8; ++i) Fix(At(820, 40), 0, roadSpeed, matched);
        EXPECT_EQ(matched ? Navigator_t::LeftRoute : Navigator_t::FollowingRoute, nav->GetState());
    }
}

// A route that passes by its goal far from its end (a goal off the road, reached by a loop) is
// driven on: the arrival comes at the end, not where the goal is passed with 800 m left.
TEST_F(AppNavigator, AGoalPassedByFarFromTheRoutesEndIsReachedAtTheEnd)
{
    nav.reset();
    patch = [](udb::Route_t& route, udb::Database_t&) {
        route.points[1].leg = Leg({At(1000, 0), At(1000, -1200), At(1300, -1200), At(1300, -800), At(1000, -800)});
    };
    Build();
    StartGuidanceTo(1000, -800);
    Drive(0, 0, 1000, 0);
    Drive(1000, 0, 1000, -1200);
    EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
    Drive(1000, -1200, 1300, -1200);
    Drive(1300, -1200, 1300, -800);
    EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
    Drive(1300, -800, 1000, -800);
    EXPECT_EQ(Navigator_t::Arrived, nav->GetState());
    EXPECT_LT(nav->GetProgress().distanceToNext, 60);
}

// At its goal the vehicle has arrived, also where the last stretch winds on (along a spur
// and back) farther than the goal is, where the last stretch has no calculated time, and where
// the match stays 60 m short of the goal while the receiver itself stands at it.
TEST_F(AppNavigator, AVehicleAtItsGoalArrives)
{
    const struct {
        const char* label;
        bool spur;
        bool timeless;
        bool matchShort;
    } rows[] = {{"the last stretch runs 100 m past the goal and back", true, false, false},
                {"the last stretch has no calculated time", false, true, false},
                {"the match stays 60 m short of the goal", false, false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        nav.reset();
        active.EraseAllRoutes();
        active.EraseAllWaypoints();
        user.EraseAllWaypoints();
        patch = [&row](udb::Route_t& route, udb::Database_t& database) {
            // Point 1 is the turn at (1000, 0) whose leg leads to the goal at (1000, -800).
            if (row.spur) route.points[1].leg = Leg({At(1000, 0), At(1000, -900), At(1000, -800)});
            if (row.timeless)
                for (std::size_t p = 1; p < route.points.size(); ++p) {
                    udb::Waypoint_t w = database.GetWaypoints().find(route.points[p].id)->second;
                    w.ete = 0;
                    database.UpdateWaypoint(route.points[p].id, w);
                }
        };
        Build();
        StartGuidanceTo(1000, -800);
        Drive(0, 0, 1000, 0);
        if (row.matchShort) {
            Drive(1000, 0, 1000, -735);
            EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
            for (int i = 0; i < 3 && nav->GetState() != Navigator_t::Arrived; ++i)
                FixApart(At(1000, -797), 180, At(1000, -740), 180, 0.0);
        } else {
            Drive(1000, 0, 1000, -795);
            for (int i = 0; i < 3 && nav->GetState() != Navigator_t::Arrived; ++i) Fix(At(1000, -797), 180, 0.0);
        }
        EXPECT_EQ(Navigator_t::Arrived, nav->GetState());
    }
    patch = nullptr;
}

// The route climbs north, turns round a loop and goes north again 40 m west of its first
// stretch. A match on the far side for a fix (the receiver itself still on the first stretch)
// does not skip the loop: the vehicle drives round it on the route.
TEST_F(AppNavigator, AMatchAcrossALoopDoesNotSkipTheLoop)
{
    const std::vector<std::pair<double, double>> path{{0, 0},     {0, 300},   {-15, 330}, {-40, 340}, {-65, 330},
                                                      {-80, 300}, {-80, 270}, {-70, 250}, {-50, 245}, {-40, 255},
                                                      {-40, 700}};
    patch = [&path](udb::Route_t& route, udb::Database_t&) {
        std::vector<geo::Position_t> points;
        for (const auto& [x, y] : path) points.push_back(At(x, y));
        route.points[0].leg = Leg(points);
        route.points[1].leg = Leg({At(-40, 700), At(500, 700)});
    };
    Build();
    StartGuidanceTo(500, 700);
    Drive(0, 0, 0, 270);
    FixApart(At(0, 285), 0, At(-40, 285), 0, roadSpeed);
    std::vector<int> states;
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        Drive(path[i].first, path[i].second, path[i + 1].first, path[i + 1].second);
        states.push_back(nav->GetState());
    }
    EXPECT_EQ(std::vector<int>(states.size(), Navigator_t::FollowingRoute), states);
    patch = nullptr;
}

// The matcher puts the vehicle on a road 25 m beside the route heading 50 degrees off for
// eight fixes while the receiver's own position and course lie on the route: still on it.
TEST_F(AppNavigator, TheReceiversOwnFixOnTheRouteKeepsItOn)
{
    StartGuidanceTo(1000, -800);
    Drive(0, 0, 150, 0);
    for (int i = 0; i < 8; ++i) FixApart(At(165 + 15 * i, 0), 90, At(165 + 15 * i, 25), 40, roadSpeed);
    EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
    // Neither receiver nor match on the route: left after the usual count.
    for (int i = 0; i < 8; ++i) FixApart(At(300, 40 + 15 * i), 0, At(300, 40 + 15 * i), 0, roadSpeed);
    EXPECT_EQ(Navigator_t::LeftRoute, nav->GetState());
}

// ----- failures and repairs

TEST_F(AppNavigator, ACalculationThatFailsEndsInStopped)
{
    for (bool aborted : {true, false}) {
        SCOPED_TRACE(aborted ? "cancelled" : "error");
        awake.clear();
        failure = [aborted] {
            if (aborted) throw app::RouteAborted_t(__FILE__, __LINE__);
            throw std::runtime_error("disk gone");
        };
        Fix(At(0, 0), 90, roadSpeed);
        // With a fix the calculation runs at once.
        const auto key = AddUserWaypoint(aborted ? "DEST1" : "DEST2", At(1000, -800));
        if (aborted) EXPECT_NO_THROW(nav->GoTo(key));
        else EXPECT_THROW(nav->GoTo(key), std::runtime_error);
        EXPECT_EQ(1, calculations);
        calculations = 0;
        EXPECT_EQ(Navigator_t::Stopped, nav->GetState());
        EXPECT_FALSE(navigating);
        EXPECT_EQ(std::vector<bool>{false}, awake);
    }
}

// A recalculation under way that fails (cancelled, or an internal check of the route's making)
// leaves guidance waiting: the reason is logged, and at the fifth fix the timer runs the
// calculation again; the route keeps its via points.
TEST_F(AppNavigator, ARecalculationThatFailsIsTriedAgainAndGuidanceGoesOn)
{
    for (bool aborted : {true, false}) {
        SCOPED_TRACE(aborted ? "cancelled" : "internal check");
        nav.reset();
        active.EraseAllRoutes();
        active.EraseAllWaypoints();
        user.EraseAllRoutes();
        user.EraseAllWaypoints();
        timers = calculations = 0;
        failure = nullptr;
        Build();
        const auto via = AddUserWaypoint("VIA", At(1000, 0));
        const auto dest = AddUserWaypoint("DEST", At(1000, -800));
        NavigateUserRoute("R", {AddUserWaypoint("FROM", At(0, 0)), via, dest}, At(0, 0));
        ASSERT_EQ(Navigator_t::FollowingRoute, nav->GetState());
        for (int i = 0; i < 16 && nav->GetState() != Navigator_t::LeftRoute; ++i) Fix(At(100, 60), 0, roadSpeed);
        ASSERT_EQ(Navigator_t::LeftRoute, nav->GetState());
        failure = [aborted] {
            if (aborted) throw app::RouteAborted_t(__FILE__, __LINE__);
            glo::Assert(false, "MPL_AutoRoute.cpp", 44);
        };
        timers = 0;
        EXPECT_NO_THROW(nav->OnRecalcTimer());
        EXPECT_EQ(Navigator_t::WaitingForFix, nav->GetState());
        EXPECT_TRUE(navigating);
        failure = nullptr;
        for (int i = 0; i < 4; ++i) Fix(At(100, 80 + 15 * i), 0, roadSpeed);
        EXPECT_EQ(0, timers);
        Fix(At(100, 140), 0, roadSpeed);
        EXPECT_EQ(1, timers);
        nav->OnRecalcTimer();
        EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
        std::vector<std::string> vias;
        for (const udb::RouteWaypoint_t& p : nav->GetWorkingRoute().points)
            if (!p.id.IsRouteNode()) vias.push_back(p.id.name.GetText());
        ASSERT_EQ(3u, vias.size());
        EXPECT_EQ("VIA", vias[1]);
        EXPECT_EQ("DEST", vias[2]);
        EXPECT_EQ(At(100, 140).GetLatitude(), WaypointPosition(active, nav->GetWorkingRoute().points.front().id).GetLatitude());
        // The start point of the failed calculation is not left behind.
        std::size_t starts = 0;
        for (const auto& [key, w] : active.GetWaypoints()) starts += !key.IsRouteNode() && key.name.GetText() != "VIA" && key.name.GetText() != "DEST";
        EXPECT_EQ(1u, starts);
    }
}

// The calculation is given the way the vehicle faces whenever it moves, matched to a road or
// not; standing off the roads, none (its course is noise then).
TEST_F(AppNavigator, TheRecalculationStartsWithTheHeadingWhileMoving)
{
    struct Row_t {
        const char* label;
        double speed;
        bool matched;
        double heading;  // given, -1 none
    };
    const Row_t rows[] = {{"matched, moving", 8, true, 30}, {"unmatched, moving", 8, false, 30},
                          {"unmatched, walking", 1.5, false, 30}, {"unmatched, standing", 0.5, false, -1},
                          {"matched, standing", 0.0, true, 30}};
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        headings.clear();
        Fix(At(0, 0), 30, row.speed, row.matched);
        nav->GoTo(AddUserWaypoint(std::string("D") + row.label, At(1000, -800)));
        nav->OnRecalcTimer();
        ASSERT_FALSE(headings.empty());
        EXPECT_NEAR(row.heading, headings.back(), 1e-3);
        nav->StopNavigation();
    }
}

TEST_F(AppNavigator, GuidanceStartIsRefusedWithoutARoutableProduct)
{
    Fix(At(0, 0), 90, roadSpeed);
    product = app::NavProduct_t::kCannotRoute;
    nav->GoTo(AddUserWaypoint("DEST", At(1000, -800)));
    EXPECT_EQ(Navigator_t::FixNoRoute, nav->GetState());
    EXPECT_EQ(0, calculations);
    product = app::NavProduct_t::kNone;
    EXPECT_THROW(nav->GoTo(udb::WaypointId_t("DEST")), tdb::NoProductSelected_t);
    // A waypoint the user data lacks: nothing happens, the passed set is emptied.
    passed.insert(udb::WaypointId_t("X"));
    nav->GoTo(udb::WaypointId_t("NOWHERE"));
    EXPECT_TRUE(passed.empty());
    EXPECT_EQ(Navigator_t::FixNoRoute, nav->GetState());
}

TEST_F(AppNavigator, ARouteBackToItsStartKeepsTheStartRecord)
{
    const auto a = AddUserWaypoint("A", At(0, 0));
    const auto b = AddUserWaypoint("B", At(1000, -800));
    NavigateUserRoute("LOOP", {a, b, a}, At(10, 0));
    EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
    EXPECT_EQ(1u, active.GetWaypoints().count(a));
    EXPECT_EQ("A", nav->GetWorkingRoute().points.back().id.name.GetText());
}

TEST_F(AppNavigator, AViaPointVisitedTwiceKeepsItsLaterVisit)
{
    std::vector<udb::WaypointId_t> keys;
    const std::pair<const char*, geo::Position_t> points[] = {
        {"A", At(0, 0)}, {"B", At(1000, -800)}, {"C", At(2000, 0)}, {"D", At(3000, -800)}};
    for (const auto& [name, p] : points) keys.push_back(AddUserWaypoint(name, p));
    NavigateUserRoute("TWICE", {keys[0], keys[1], keys[2], keys[1], keys[3]}, At(10, 0));
    passed.insert(keys[1]);
    Access::Set(*nav, Navigator_t::LeftRoute, true);
    nav->OnRecalcTimer();
    std::vector<std::string> vias;
    for (const auto& p : nav->GetWorkingRoute().points)
        if (!p.id.IsRouteNode()) vias.push_back(p.id.name.GetText());
    EXPECT_EQ((std::vector<std::string>{"Start", "C", "B", "D"}), vias);
    EXPECT_TRUE(passed.empty());
}

// The distance to go, as the active route page and the status bar show it, over a route of three
// legs through two via points: at every fix, the length of the route still ahead, every later leg
// included, as the L roads of the stand-in give it in metres (5400 m in all).
TEST_F(AppNavigator, TheDistanceToGoCountsEveryLaterLeg)
{
    std::vector<udb::WaypointId_t> keys;
    const std::pair<const char*, geo::Position_t> points[] = {
        {"A", At(0, 0)}, {"B", At(1000, -800)}, {"C", At(2000, 0)}, {"D", At(3000, -800)}};
    for (const auto& [name, p] : points) keys.push_back(AddUserWaypoint(name, p));
    NavigateUserRoute("LEGS", keys, At(0, 0));
    const std::vector<std::pair<double, double>> path{{0, 0},     {1000, 0},    {1000, -800}, {2000, -800},
                                                      {2000, 0},  {3000, 0},    {3000, -800}};
    double travelled = 0;
    int checked = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const auto [x0, y0] = path[i];
        const auto [x1, y1] = path[i + 1];
        const double length = std::hypot(x1 - x0, y1 - y0);
        const double heading = geo::NormalizeBearing(std::atan2(x1 - x0, y1 - y0) * 180 / M_PI);
        // Not on the corners themselves, where the route turns under the vehicle.
        for (double s = 10; s < length - 10; s += 2 * roadSpeed) {
            Fix(At(x0 + (x1 - x0) * s / length, y0 + (y1 - y0) * s / length), heading, roadSpeed);
            // The arrival comes within 50 m of the destination.
            if (nav->GetState() == Navigator_t::Arrived && i + 2 == path.size() && length - s < 50) break;
            ASSERT_NE(nav->GetState(), Navigator_t::Arrived) << "segment " << i << " at " << s;
            ASSERT_NE(nav->GetState(), Navigator_t::LeftRoute) << "segment " << i << " at " << s;
            const double expected = 5400 - (travelled + s);
            const double error = std::fabs(nav->GetProgress().distanceToDestination - expected);
            EXPECT_LT(error, 0.002 * expected + 1)
                << "segment " << i << " at " << s << ": " << nav->GetProgress().distanceToDestination << " for " << expected;
            ++checked;
        }
        travelled += length;
    }
    EXPECT_GT(checked, 150);
}

// Go To from a vehicle standing off the roads: the calculation joins the vehicle to the road,
// and the road to a goal off it, by straight pieces that carry no calculated time. Those pieces
// count at the slowest road class's travel speed, 2.2 m/s, so that the time to the first turn
// (the start of the road, announced) is not nought and the time to the destination includes
// the way to and from the road; the road stretches keep their calculated times.
TEST_F(AppNavigator, StraightPiecesToAndFromTheRoadCountInTheTimes)
{
    constexpr double kOffRoad = 2.2;  // m/s
    const struct {
        const char* label;
        double startOff;  // metres north of the road's start at (0, 0)
        double goalOff;   // metres south of the road's end at (1000, -800)
    } rows[] = {{"200 m to the road, the goal 100 m beyond its end", 200, 100},
                {"50 m to the road, the goal at its end", 50, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        nav.reset();
        active.EraseAllRoutes();
        active.EraseAllWaypoints();
        user.EraseAllWaypoints();
        // As the route worker leaves a leg: the via point, straight to the start on the road
        // (kind 22), the road to the turn, the road to the arrival on the road (kind 23),
        // straight to the destination. Only the road stretches are timed (at roadSpeed).
        patch = [this](udb::Route_t& route, udb::Database_t& database) {
            const udb::WaypointId_t start = route.points.front().id, goal = route.points.back().id;
            udb::Waypoint_t via = database.GetWaypoints().find(start)->second;
            via.ete = 0;
            database.UpdateWaypoint(start, via);
            udb::Route_t out;
            out.points.push_back(udb::RouteWaypoint_t(start, udb::Path_t()));
            const udb::RouteWaypoint_t onRoad = Node(database, At(0, 0), 22, "Drive onto First Road", {At(0, 0), At(1000, 0)});
            const udb::RouteWaypoint_t turn =
                Node(database, At(1000, 0), 2, "Turn onto Second Road", {At(1000, 0), At(1000, -800)});
            udb::RouteWaypoint_t arrive = Node(database, At(1000, -800), 23, "Arrive", {});
            for (const auto& p : {onRoad, turn}) {
                udb::Waypoint_t w = database.GetWaypoints().find(p.id)->second;
                w.ete = p.leg.Distance() / roadSpeed;
                database.UpdateWaypoint(p.id, w);
            }
            out.points[0].leg = udb::Path_t(start, onRoad.id, database);
            arrive.leg = udb::Path_t(arrive.id, goal, database);
            out.points.push_back(onRoad);
            out.points.push_back(turn);
            out.points.push_back(arrive);
            out.points.push_back(udb::RouteWaypoint_t(goal, udb::Path_t()));
            route = out;
        };
        Build();
        Fix(At(0, row.startOff), 180, roadSpeed);
        nav->GoTo(AddUserWaypoint("DEST", At(1000, -800 - row.goalOff)));
        nav->OnRecalcTimer();
        ASSERT_EQ(Navigator_t::FollowingRoute, nav->GetState());
        const double roadTime = 1800 / roadSpeed;
        const double goalTime = row.goalOff / kOffRoad;
        // At the vehicle's place, half way to the road, and 405 m along the first road.
        const double half = row.startOff / 2;
        const struct {
            double toNext, timeToNext, toGo, timeToGo;
            std::function<void()> move;
        } steps[] = {
            {row.startOff, row.startOff / kOffRoad, row.startOff + 1800 + row.goalOff,
             row.startOff / kOffRoad + roadTime + goalTime, [&] { Fix(At(0, row.startOff), 180, roadSpeed); }},
            {half, half / kOffRoad, half + 1800 + row.goalOff, half / kOffRoad + roadTime + goalTime,
             [&] { Fix(At(0, half), 180, roadSpeed); }},
            {595, 595 / roadSpeed, 1395 + row.goalOff, 1395 / roadSpeed + goalTime,
             [&] {
                 Drive(0, half, 0, 0);
                 Drive(0, 0, 405, 0);
             }},
        };
        for (const auto& step : steps) {
            step.move();
            SCOPED_TRACE(testing::Message() << step.toNext << " m before the turn");
            ASSERT_EQ(Navigator_t::FollowingRoute, nav->GetState());
            const Navigator_t::Progress_t& progress = nav->GetProgress();
            ASSERT_TRUE(nav->TimesValid());
            EXPECT_NEAR(step.toNext, progress.distanceToNext, 0.002 * step.toNext + 0.5);
            EXPECT_NEAR(step.timeToNext, progress.timeToNext, 0.002 * step.timeToNext + 0.2);
            EXPECT_NEAR(step.toGo, progress.distanceToDestination, 0.002 * step.toGo + 0.5);
            EXPECT_NEAR(step.timeToGo, progress.timeToDestination, 0.002 * step.timeToGo + 0.2);
        }
    }
    patch = nullptr;
}

// ----- routes of straight legs

TEST_F(AppNavigator, AStraightRouteIsFollowedToItsViaPointAndDestination)
{
    straight = true;
    // The route's first point is where the vehicle stands: the start point takes its place.
    const auto a = AddUserWaypoint("A", At(0, 0));
    const auto v = AddUserWaypoint("V", At(1000, 0));
    const auto d = AddUserWaypoint("D", At(1000, 1000));
    NavigateUserRoute("LINE", {a, v, d}, At(0, 0));
    EXPECT_FALSE(nav->IsRoadRoute());
    EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
    EXPECT_LT(nav->GetProgress().timeToNext, 0);
    EXPECT_NEAR(1000, nav->GetProgress().distanceToNext, 2);
    said.clear();
    Drive(0, 0, 1000, 0);
    EXPECT_EQ(1u, Prompts('I', int(Instruction::ArrivingAtViaPoint)).size());
    EXPECT_EQ(Navigator_t::FollowingRoute, nav->GetState());
    EXPECT_EQ(1u, passed.count(udb::WaypointId_t("Start")));
    Drive(1000, 0, 1000, 1000);
    EXPECT_EQ(Navigator_t::Arrived, nav->GetState());
    EXPECT_EQ(1u, Prompts('I', int(Instruction::ArrivingAtDestination)).size());
}

TEST_F(AppNavigator, TheRequestCommandSpeaksByState)
{
    struct Row_t {
        const char* label;
        Navigator_t::State_t state;
        double speed;
        char kind;
        int value;
    };
    const Row_t rows[] = {
        {"searching", Navigator_t::NoFix, 0, 'I', int(Instruction::SearchingForSatellites)},
        {"standing", Navigator_t::FixNoRoute, 1.0, 'I', int(Instruction::ReadyToNavigate)},
        {"driving", Navigator_t::Stopped, 2.0, 'I', int(Instruction::Driving)},
        {"calculating", Navigator_t::CalculatingRoute, 2.0, 0, 0},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        Fix(At(0, 0), 90, row.speed);
        Access::Set(*nav, row.state, true);
        said.clear();
        nav->AnnounceOnRequest();
        if (row.kind == 0) {
            EXPECT_TRUE(said.empty());
            continue;
        }
        ASSERT_EQ(1u, said.size());
        EXPECT_EQ(row.kind, said[0].kind);
        EXPECT_EQ(row.value, said[0].value);
        if (row.value == int(Instruction::Driving)) EXPECT_EQ(2, said[0].direction);  // east
    }
}

} // namespace
