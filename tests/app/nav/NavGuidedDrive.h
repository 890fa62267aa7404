#ifndef TESTS_APP_NAV_NAVGUIDEDDRIVE_H
#define TESTS_APP_NAV_NAVGUIDEDDRIVE_H
// NavGuidedDrive.h - one guided drive on a product for the guidance tests and benchmark: the
// navigator (its own databases, the route calculation on the given map) and the map matcher;
// Go To the end of a line from its start, half the calculated route driven with receiver
// noise, then off the road at right angles until the route counts as left, the recalculation
// timer, and on along the new route to the arrival. Every fix goes through matcher, navigator
// and two listeners that read what displays read.

#include "NavDriveTrace.h"
#include "app/nav/APP_MmpMapMatcher.h"
#include "app/nav/APP_NavPreferences.h"
#include "app/nav/APP_Navigator.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace navtest {

using GuideClock_t = std::chrono::steady_clock;

// The prompts as the voice got them, with the time of the first after a mark.
class GuideVoice_t : public app::NavVoice_t {
public:
    void Say(std::uint8_t m, std::int32_t, double, std::int32_t, bool) override { Queued('M', m); }
    void Say(vpm::Instruction_t i, std::int32_t, double, std::int32_t, bool) override { Queued('I', int(i)); }
    void Say(vpm::Target_t t, std::int32_t, double, std::int32_t, bool) override { Queued('T', int(t)); }
    void SetRequested(bool) override {}
    void Mark() { first.reset(); }
    std::optional<GuideClock_t::time_point> first;
    std::vector<std::pair<char, int>> said;

private:
    void Queued(char kind, int value)
    {
        said.emplace_back(kind, value);
        if (!first) first = GuideClock_t::now();
    }
};

class GuideListener_t : public app::NavListener_t {
public:
    explicit GuideListener_t(const app::Navigator_t& navigator) : navigator_(navigator) {}
    void OnProgress() override
    {
        const auto& p = navigator_.GetProgress();
        sum += p.distanceToNext + p.distanceToDestination + p.timeToNext + p.timeToDestination;
    }
    void OnMessage(const std::string& text, const glo::Optional_t<mpl::Maneuver_t>&) override { messages.push_back(text); }
    void OnState(std::int32_t state) override { states.push_back(state); }
    double sum = 0;
    std::vector<std::string> messages;
    std::vector<int> states;

private:
    const app::Navigator_t& navigator_;
};

struct GuidedDrive_t {
    bool started = false, left = false, recalculated = false, arrived = false;
    std::vector<double> fixMs;      // each fix through matcher, navigator and listeners
    std::optional<double> recalcMs; // timer call to new route stored and first prompt queued
    geo::Position_t offRoad;        // where the route was left
    int fixesOffRoad = 0;           // fixes (one a second) off the road until the route counted as left
    std::vector<int> states;
    std::vector<std::pair<char, int>> said;
    std::vector<std::string> messages;
    udb::Route_t newRoute;
};

inline double GuideMsSince(GuideClock_t::time_point t)
{
    return std::chrono::duration<double, std::milli>(GuideClock_t::now() - t).count();
}

// The user data and navigation state a navigator under test works on, and the context over them.
struct NavTestState_t {
    udb::Database_t user{"WPT", 10}, active{"WPT", 10};
    std::set<udb::WaypointId_t> passed;
    bool navigating = false;
    app::NavContext_t Context(app::NavPreferences_t& navPrefs, const std::string& logFolder)
    {
        app::NavContext_t context;
        context.prefs = &navPrefs;
        context.lockOnRoad = [] { return true; };
        context.navigating = [this] { return navigating; };
        context.setNavigating = [this](bool on) { navigating = on; };
        context.userDatabase = [this] { return &user; };
        context.activeDatabase = [this] { return &active; };
        context.passedVias = [this] { return &passed; };
        context.logFolder = logFolder;
        return context;
    }
};

inline GuidedDrive_t DriveGuided(const std::vector<geo::Position_t>& line, const mpl::Map_t& base, app::RoutePreferences_t& routePrefs,
                                 app::NavPreferences_t& navPrefs, const std::string& logFolder, std::mt19937& random)
{
    GuidedDrive_t out;
    NavTestState_t state;
    udb::Database_t& user = state.user;
    udb::Database_t& active = state.active;
    const app::NavContext_t context = state.Context(navPrefs, logFolder);
    auto voiceOwner = std::make_unique<GuideVoice_t>();
    GuideVoice_t& voice = *voiceOwner;
    app::Navigator_t navigator(context, std::move(voiceOwner));
    bool timer = false;
    app::NavHost_t host;
    host.armRecalcTimer = [&timer] { timer = true; };
    host.calculate = [&](udb::Route_t& route, udb::Database_t& database, const glo::Optional_t<double>& heading) {
        app::AutoRouter_t(app::AutoRouteRequest_t{routePrefs, route, base, database, false, heading, 500, false}).CalcRoute();
    };
    navigator.SetHost(host);
    GuideListener_t display(navigator), status(navigator);
    navigator.AddListener(&display);
    navigator.AddListener(&status);
    const mpl::Map_t* baseMap = &base;
    app::MmpMapMatcher_t matcher;
    matcher.GetMapCache().SetBaseMap([baseMap] { return baseMap; });
    matcher.SetLegSource([&navigator] { return std::make_pair(navigator.GetCurrentLegInfo(), navigator.GetNextManeuverLegInfo()); });
    const Noise_t noise{"5 m", 5, false};
    double be = 0, bn = 0;
    int second = 0;
    const auto step = [&](const Sample_t& s, bool timed) {
        const ioa::PvtData_t fix = NoisyFix(s, noise, random, second++, be, bn);
        const GuideClock_t::time_point t = GuideClock_t::now();
        const app::MmpData_t data = matcher.Match(fix, CourseOf(fix, navigator.GetHeading()));
        navigator.OnPvt(fix);
        navigator.OnMmp(data);
        if (timed) out.fixMs.push_back(GuideMsSince(t));
    };
    const auto finish = [&] {
        navigator.RemoveListener(&display);
        navigator.RemoveListener(&status);
        out.states = display.states;
        out.said = voice.said;
        out.messages = display.messages;
        return out;
    };

    // Standing at the start: the first fixes, then Go To the end.
    const std::vector<Sample_t> standing = Sample({line.front(), line[1]}, 0.5);
    for (int i = 0; i < 3; ++i) step(standing.front(), false);
    udb::Waypoint_t goal;
    goal.position = line.back();
    user.InsertWaypoint(udb::WaypointId_t("GOAL"), goal);
    user.EndTransaction();
    navigator.GoTo(udb::WaypointId_t("GOAL"));
    out.started = navigator.GetState() == app::Navigator_t::FollowingRoute;
    if (!out.started) return finish();
    const std::vector<Sample_t> drive = Sample(RoutePolyline(navigator.GetWorkingRoute()), 14.0);
    if (drive.size() < 4) return finish();
    for (std::size_t i = 0; i < drive.size() / 2; ++i) step(drive[i], true);
    // Off the road at right angles.
    Sample_t off = drive[drive.size() / 2];
    std::swap(off.east, off.north);
    off.east = -off.east;
    for (int i = 0; i < 40 && !timer; ++i) {
        off.at = Moved(off.at, off.east, off.north);
        step(off, true);
        out.fixesOffRoad = i + 1;
    }
    out.left = timer && navigator.GetState() == app::Navigator_t::LeftRoute;
    if (!out.left) return finish();
    out.offRoad = off.at;
    voice.Mark();
    const GuideClock_t::time_point t = GuideClock_t::now();
    navigator.OnRecalcTimer();
    const GuideClock_t::time_point stored = GuideClock_t::now();
    out.recalculated = navigator.GetState() == app::Navigator_t::FollowingRoute && voice.first.has_value();
    if (!out.recalculated) return finish();
    out.recalcMs = std::chrono::duration<double, std::milli>(std::max(stored, *voice.first) - t).count();
    out.newRoute = active.GetRoutes().begin()->second;
    const std::vector<Sample_t> rest = Sample(RoutePolyline(navigator.GetWorkingRoute()), 14.0);
    for (std::size_t i = 0; i < rest.size() && navigator.GetState() != app::Navigator_t::Arrived; ++i) step(rest[i], true);
    // The last stretch may end short of the arrival distance between two samples.
    for (int i = 0; i < 3 && navigator.GetState() != app::Navigator_t::Arrived && !rest.empty(); ++i) step(rest.back(), true);
    out.arrived = navigator.GetState() == app::Navigator_t::Arrived;
    return finish();
}

// A whole drive along the route the navigator calculated, with receiver noise and never off it:
// every recalculation is a false one. Whether the drive arrives.
struct WholeDrive_t {
    bool started = false, arrived = false;
    std::size_t falseRecalcs = 0;
};

inline WholeDrive_t DriveWhole(const std::vector<geo::Position_t>& line, const mpl::Map_t& base, app::RoutePreferences_t& routePrefs,
                        app::NavPreferences_t& navPrefs, const std::string& logFolder, const Noise_t& noise,
                        std::mt19937& random)
{
    WholeDrive_t out;
    NavTestState_t state;
    udb::Database_t& user = state.user;
    const app::NavContext_t context = state.Context(navPrefs, logFolder);
    app::Navigator_t navigator(context, std::make_unique<GuideVoice_t>());
    bool timer = false;
    app::NavHost_t host;
    host.armRecalcTimer = [&timer] { timer = true; };
    host.calculate = [&](udb::Route_t& route, udb::Database_t& database, const glo::Optional_t<double>& heading) {
        app::AutoRouter_t(app::AutoRouteRequest_t{routePrefs, route, base, database, false, heading, 500, false}).CalcRoute();
    };
    navigator.SetHost(host);
    const mpl::Map_t* baseMap = &base;
    app::MmpMapMatcher_t matcher;
    matcher.GetMapCache().SetBaseMap([baseMap] { return baseMap; });
    matcher.SetLegSource([&navigator] { return std::make_pair(navigator.GetCurrentLegInfo(), navigator.GetNextManeuverLegInfo()); });
    double be = 0, bn = 0;
    int second = 0;
    const auto step = [&](const Sample_t& s) {
        const ioa::PvtData_t fix = NoisyFix(s, noise, random, second++, be, bn);
        const app::MmpData_t data = matcher.Match(fix, CourseOf(fix, navigator.GetHeading()));
        navigator.OnPvt(fix);
        navigator.OnMmp(data);
        if (timer) {
            timer = false;
            if (navigator.GetState() == app::Navigator_t::LeftRoute) ++out.falseRecalcs;
            navigator.OnRecalcTimer();
        }
    };
    const std::vector<Sample_t> standing = Sample({line.front(), line[1]}, 0.5);
    for (int i = 0; i < 3; ++i) step(standing.front());
    udb::Waypoint_t goal;
    goal.position = line.back();
    user.InsertWaypoint(udb::WaypointId_t("GOAL"), goal);
    user.EndTransaction();
    navigator.GoTo(udb::WaypointId_t("GOAL"));
    out.started = navigator.GetState() == app::Navigator_t::FollowingRoute;
    if (!out.started) return out;
    const std::vector<Sample_t> drive = Sample(RoutePolyline(navigator.GetWorkingRoute()), 14.0);
    for (std::size_t i = 0; i < drive.size() && navigator.GetState() != app::Navigator_t::Arrived; ++i) step(drive[i]);
    // Standing at the goal.
    Sample_t stop = drive.empty() ? standing.front() : drive.back();
    stop.east = stop.north = 0;
    for (int i = 0; i < 5 && navigator.GetState() != app::Navigator_t::Arrived; ++i) step(stop);
    out.arrived = navigator.GetState() == app::Navigator_t::Arrived;
    return out;
}

} // namespace navtest

#endif
