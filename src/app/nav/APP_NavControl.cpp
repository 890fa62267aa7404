// APP_NavControl.cpp - leaving the route, its recalculation from the vehicle's position, and
// the operations that start, restart and stop guidance.

#include "app/nav/APP_NavPreferences.h"
#include "app/nav/APP_NavText.h"
#include "app/nav/APP_Navigator.h"

#include "app/nav/APP_NavDebugLog.h"

#include "app/route/APP_AutoRouter.h"
#include "glo/GLO_Exception.h"
#include "tdb/TDB_Exception.h"

#include <algorithm>
#include <sstream>

namespace app {

namespace {

// Decides at a fix whether the vehicle is still on the route, and recalculates the route from its
// position when it is not. CheckOffRoute counts fixes off the route until OffRouteStep arms a
// timer; OnRecalcTimer then asks or announces as the settings say and goes on to
// RecalcFromPosition, which has RebuildRoute replace the start and calculate. GoTo, NavigateRoute
// and RestartInitialRoute fill the active database and end in the same recalculation. That
// database must hold exactly one route; route_ is the working copy of it, and changes have to be
// written back under routeKey_.
constexpr std::int32_t kControlFreshRouteCounter = -10;
constexpr double kControlFinalApproachMetres = 250.0;
constexpr std::uint8_t kControlKindFinal = 22;
constexpr std::uint32_t kControlRetryFixes = 4;  // a failed recalculation is tried again at the fifth fix

// The start point's key and record: a map point at the position.
udb::WaypointId_t StartPointKey()
{
    return udb::WaypointId_t(NavText(kNavTextStartName), udb::WaypointId_t::kMapPoint, {}, 0, 0xFFFFFFFFu,
                             std::vector<std::uint8_t>(udb::WaypointId_t::kRefBytes, 0xFF), 0, 0xFFFFFFFFu);
}

udb::Waypoint_t StartPointRecord(const geo::Position_t& position)
{
    udb::Waypoint_t waypoint;
    waypoint.position = position;
    waypoint.displayMode = 1;
    waypoint.color = 0;
    waypoint.symbol = 18;
    return waypoint;
}

// Compares with IdenticalKeys, so a key that is merely similar does not count as a use.
bool UsedByRoute(const udb::Route_t& route, const udb::WaypointId_t& key)
{
    return std::any_of(route.points.begin(), route.points.end(),
                       [&](const udb::RouteWaypoint_t& p) { return udb::IdenticalKeys(p.id, key); });
}

} // namespace

std::string NavText(NavTextId_t id)
{
    // Without the language file the loader answers "#id".
    std::string text;
    // A loader that throws leaves text empty, which leads to the built-in English text below.
    try {
        text = glo::LoadString(id);
    } catch (const std::exception&) {
    }
    if (!text.empty() && text != "#" + std::to_string(id)) return text;
    {
        switch (id) {
        case kNavTextRecalculate: return "You have left the route. Calculate a new route from here?";
        case kNavTextDestination: return "Destination ";
        case kNavTextViaPoint: return "Via point ";
        case kNavTextArriving: return "Arriving at ";
        case kNavTextRouteName: return "Active Route";
        case kNavTextStartName: return "Start";
        }
        // An id without a built-in text gives an empty string.
        return {};
    }
}

// ----- off the route

void Navigator_t::CheckOffRoute()
{
    if (TrackRouteProgress()) {
        // A negative counter climbs by one per fix on the route, while a positive one falls to 0
        // at once: two fixes off the route followed by one on it leave no trace.
        offRouteCounter_ = offRouteCounter_ < 0 ? offRouteCounter_ + 1 : 0;
        OnRouteStep();
        return;
    }
    // Near the end the destination may lie off the road network: a fix the matcher could not put
    // on a road still counts as on the route.
    const auto final = ManeuverOf(cursor_.point + 1);
    if (state_ == FollowingRoute && final.IsSet() && final.Get().GetKind() == kControlKindFinal &&
        progress_.distanceToNext < kControlFinalApproachMetres && !matched_) {
        // The off-route counter is left as it stands here.
        OnRouteStep();
        return;
    }
    OffRouteStep();
}

// Also brings guidance back from LeftRoute when the vehicle returns to the route by itself; a
// recalculation timer still running then finds FollowingRoute and does nothing.
void Navigator_t::OnRouteStep()
{
    SetState(FollowingRoute);
    UpdateProgress(cursor_);
    AnnounceApproach();
}

void Navigator_t::OffRouteStep()
{
    // The cap keeps the unsigned threshold within the range of the signed counter.
    const auto threshold = static_cast<std::int32_t>(std::min<std::uint32_t>(OffRouteThreshold(), 1u << 30));
    // After a lost fix there is no grace: the first fix off the route already passes the
    // threshold.
    if (state_ == RouteNoFix) offRouteCounter_ = threshold;
    if (state_ == FollowingRoute || state_ == RouteNoFix) {
        ++offRouteCounter_;
        // With a fresh route's counter at -10 and a threshold of 3, the thirteenth fix off the
        // route in a row gets here.
        if (offRouteCounter_ >= threshold) {
            Log("Off route: starting timer\n");
            SetState(LeftRoute);
            // The timer is armed on the change to LeftRoute; later fixes in that state take the
            // path below and do not arm it again.
            if (host_.armRecalcTimer) host_.armRecalcTimer();
            return;
        }
        UpdateProgress(cursor_);
        return;
    }
    SetState(LeftRoute);
    UpdateProgress(cursor_);
    AnnounceApproach();
}

void Navigator_t::OnRecalcTimer()
{
    std::ostringstream line;
    line << "Recalc Timer: state is " << state_ << "\n";
    Log(line.str());
    // A vehicle off the route follows the user's setting. WaitingForFix skips announcement and
    // question, since the recalculation was already under way, and other states need none.
    if (state_ == LeftRoute || state_ == RouteNoFix) {
        ++announcement_;
        std::int32_t choice = context_.prefs ? context_.prefs->offroadRecalc.Get() : NavPreferences_t::kRecalcAtOnce;
        // A stored value out of range is replaced by the announcing choice, in the settings as
        // well.
        if (choice < NavPreferences_t::kRecalcAtOnce || choice > NavPreferences_t::kRecalcOff) {
            choice = NavPreferences_t::kRecalcAnnounce;
            if (context_.prefs) context_.prefs->offroadRecalc.Set(NavPreferences_t::kRecalcAnnounce);
        }
        switch (choice) {
        case NavPreferences_t::kRecalcAtOnce: break;
        case NavPreferences_t::kRecalcAnnounce:
            voice_->Say(vpm::Instruction_t::Recalculating, announcement_, 0, vpm::kNoDirection, false);
            break;
        case NavPreferences_t::kRecalcAsk:
            voice_->Say(vpm::Instruction_t::OffRoute, announcement_, 0, vpm::kNoDirection, false);
            voice_->Say(vpm::Instruction_t::Recalculate, announcement_, 0, vpm::kNoDirection, false);
            // A refusal, or a host that cannot ask, leaves the state as it is and the old route in
            // place.
            if (!(host_.askYesNo && host_.askYesNo(NavText(kNavTextRecalculate)))) return;
            break;
        default: voice_->Say(vpm::Instruction_t::OffRoute, announcement_, 0, vpm::kNoDirection, false); return;
        }
    } else if (state_ != WaitingForFix) {
        return;
    }
    // The state must change first: RebuildRoute returns without calculating when it still finds
    // WaitingForFix.
    SetState(CalculatingRoute);
    RecalcFromPosition();
}

// ----- starting guidance

void Navigator_t::RecalcFromPosition()
{
    udb::Database_t& active = Active();
    // None or several routes leave nothing definite to calculate, so guidance stops.
    if (active.GetRoutes().size() != 1) {
        StopNavigation();
        return;
    }
    const NavProduct_t product = host_.product ? host_.product() : NavProduct_t::kCanRoute;
    if (product == NavProduct_t::kNone) throw tdb::NoProductSelected_t(__FILE__, __LINE__);
    if (product == NavProduct_t::kCannotRoute) {
        StopNavigation();
        return;
    }
    // Starts from the stored route and not from what an earlier attempt left in route_; after a
    // failure the database holds the route as it was asked for.
    routeKey_ = active.GetRoutes().begin()->first;
    route_ = active.GetRoutes().begin()->second;
    ++announcement_;
    bool ok = false;
    // Guidance under way (its route was calculated once) survives a recalculation that fails:
    // the reason goes to the log and the calculation is tried again a few fixes later.
    const bool guiding = initialRoute_.IsSet();
    // A failure in the first calculation ends in Stopped, and errors other than a cancellation go
    // on to the caller. Once guidance runs, a cancellation or a glo::Exception_t leads to a retry
    // instead.
    try {
        ok = RebuildRoute();
    } catch (const RouteAborted_t&) {
        if (guiding) return RetryRecalculation("cancelled or no route");
        SetState(Stopped);
        return;
    } catch (const glo::Exception_t& e) {
        if (guiding) {
            std::ostringstream why;
            why << e.what() << " (" << (e.GetSourceFile() ? e.GetSourceFile() : "") << ":" << e.GetLine() << ")";
            return RetryRecalculation(why.str());
        }
        // A calculation that failed leaves no guidance half started.
        SetState(Stopped);
        throw;
    } catch (...) {
        SetState(Stopped);
        throw;
    }
    retryFixes_ = 0;
    // False is no error: there is no fix yet, or the destination is already reached.
    if (!ok) return;
    // Set by the first success and kept through later recalculations. It marks guidance as under
    // way and is what RestartInitialRoute goes back to.
    if (!initialRoute_.IsSet()) {
        initialRoute_ = route_;
        startPosition_ = position_;
    }
    std::ostringstream line;
    line << "Route " << routeKey_.name.GetText() << ": " << route_.points.size() << " points, "
         << (roadRoute_ ? "along roads" : "straight") << "\n";
    Log(line.str());
    if (log_) WriteNavRouteListing(*log_, route_, active);
    // Without a fix there is no position to place on the route yet.
    if (state_ != RouteNoFix) {
        // Checks the new route against the present position at once, without waiting for the next
        // fix.
        if (roadRoute_) CheckOffRoute();
        else UpdateProgressUnmatched();
        AnnounceGuidanceStart();
    }
    KeepDisplayAwake(true);
}

void Navigator_t::RetryRecalculation(const std::string& why)
{
    Log("Recalculation failed: " + why + "; trying again\n");
    // The cursor's indexes belong to a route that is no longer valid.
    cursor_ = Cursor_t{};
    retryFixes_ = kControlRetryFixes;
    SetState(WaitingForFix);
}

// Returns true when a new route is ready to follow. The order matters: passed via points go first,
// then the old start, and the new start is put in before the calculation.
bool Navigator_t::RebuildRoute()
{
    switch (state_) {
    case NoFix:
    case RouteNoFix: SetState(WaitingForFix); return false;
    case WaitingForFix: return false;
    case CalculatingRoute: break;
    default: SetState(CalculatingRoute);
    }
    DropPassedVias();
    udb::Database_t& active = Active();
    if (route_.points.size() > 1) {
        // The vehicle has left the first via point: the new start replaces it.
        const udb::WaypointId_t first = route_.points.front().id;
        // Removes the first point with the road nodes after it: start, node, node, via,
        // destination becomes via, destination. A route of a single point is skipped above, as
        // that point is the destination.
        auto end = route_.points.begin() + 1;
        while (end != route_.points.end() && end->id.IsRouteNode()) ++end;
        route_.points.erase(route_.points.begin(), end);
        route_.UpdateBox();
        active.UpdateRoute(routeKey_, route_);
        // A route that comes back to its start (A-B-A) still needs the record.
        if (!UsedByRoute(route_, first)) active.EraseWaypoint(first);
    }
    if (host_.redrawMap) host_.redrawMap();
    InsertStartPoint();
    CalculateWorkingRoute();
    cursor_ = Cursor_t{};
    lastSide_ = vpm::kNoDirection;
    newStretch_ = true;
    // No stretch worth driving is left, so the vehicle is at its destination: arrival is announced
    // and the route is not started.
    if (!route_.SkipShortSegments(cursor_)) {
        cursor_ = Cursor_t{};
        voice_->Say(vpm::Instruction_t::ArrivingAtDestination, announcement_, 0, vpm::kNoDirection, false);
        SetState(FixNoRoute);
        if (host_.waitCursor) host_.waitCursor(false);
        return false;
    }
    // Road nodes among the points show that the calculation followed roads; without them guidance
    // runs in straight lines.
    roadRoute_ = std::any_of(route_.points.begin(), route_.points.end(),
                             [](const udb::RouteWaypoint_t& p) { return p.id.IsRouteNode(); });
    // The state was CalculatingRoute before the calculation, so NoFix here means that the fix was
    // lost in the meantime. The route is then started but waits in RouteNoFix.
    const bool lost = state_ == NoFix;
    SetState(RouteStarted);
    SetState(lost ? RouteNoFix : FollowingRoute);
    if (host_.redrawMap) host_.redrawMap();
    PrepareNewRoute();
    if (host_.waitCursor) host_.waitCursor(false);
    return true;
}

// Passed via points leave the route; one visited twice keeps its later visit.
void Navigator_t::DropPassedVias()
{
    std::set<udb::WaypointId_t>* passed = PassedVias();
    if (passed == nullptr) return;
    udb::Database_t& active = Active();
    if (!active.GetRoutes().empty() && !passed->empty()) {
        // Works on a copy from which each key is taken at its first match: with A passed, a route
        // A-B-A becomes B-A.
        std::set<udb::WaypointId_t> dropping = *passed;
        udb::Route_t kept;
        for (const udb::RouteWaypoint_t& p : route_.points) {
            // Road nodes and paths are left out, as the coming calculation makes new ones between
            // the via points.
            if (p.id.IsRouteNode()) continue;
            const auto found = dropping.find(p.id);
            if (found != dropping.end() && udb::IdenticalKeys(*found, p.id)) {
                dropping.erase(found);
                continue;
            }
            kept.points.push_back(udb::RouteWaypoint_t(p.id, udb::Path_t()));
        }
        kept.UpdateBox();
        active.UpdateRoute(routeKey_, kept);
        route_ = kept;
    }
    passed->clear();
}

void Navigator_t::InsertStartPoint()
{
    udb::Database_t& active = Active();
    udb::WaypointId_t key = StartPointKey();
    // A waypoint of the user may already bear the start's name; the key is then changed to a free
    // one, and the route below must use the changed key.
    if (active.GetWaypoints().count(key)) udb::MakeWaypointNameUnique(active, key);
    active.InsertWaypoint(key, StartPointRecord(position_));
    // This changes the working copy; CalculateWorkingRoute writes it to the database, whether it
    // succeeds or fails.
    route_.points.insert(route_.points.begin(), udb::RouteWaypoint_t(key, udb::Path_t()));
}

void Navigator_t::CalculateWorkingRoute()
{
    udb::Database_t& active = Active();
    // The way the vehicle faces: its course over ground while it moves, standing the matched
    // road's direction of travel (a course is noise then).
    glo::Optional_t<double> startHeading = course_;
    if (!startHeading.IsSet() && matched_) startHeading = heading_;
    if (host_.waitCursor) host_.waitCursor(true);
    try {
        // Without a calculate hook the route keeps its via points alone and is followed in
        // straight lines.
        if (host_.calculate) host_.calculate(route_, active, startHeading);
    } catch (...) {
        // A calculation that failed leaves the route as it was asked for, its start point first
        // (the next calculation replaces that point with its own, as after any start).
        udb::Route_t asked;
        for (const udb::RouteWaypoint_t& p : route_.points)
            if (!p.id.IsRouteNode()) asked.points.push_back(udb::RouteWaypoint_t(p.id, udb::Path_t()));
        asked.UpdateBox();
        active.UpdateRoute(routeKey_, asked);
        active.EndTransaction();
        // The exception passes by the line in RebuildRoute that ends the wait cursor, so it is
        // ended here.
        if (host_.waitCursor) host_.waitCursor(false);
        throw;
    }
    route_.UpdateBox();
    active.UpdateRoute(routeKey_, route_);
    active.EndTransaction();
}

void Navigator_t::PrepareNewRoute()
{
    if (roadRoute_) {
        stretchLength_ = DistanceToNext(cursor_);
        stretchTime_ = TimeFrom(cursor_.point);
        ComputeRemaining();
        // Gives a fresh route ten fixes more before it counts as left, for instance while the
        // vehicle is still turning round.
        offRouteCounter_ = kControlFreshRouteCounter;
        return;
    }
    remainingDistance_ = 0;
    // Adds the legs that end at the points after the cursor: at point 0 of three points, those of
    // points 1 and 2.
    for (std::size_t p = cursor_.point + 1; p < route_.points.size(); ++p) remainingDistance_ += route_.points[p].leg.Distance();
    StraightProgress(cursor_.point);
    stretchLength_ = progress_.distanceToNext;
    stretchTime_ = 0;
}

// Ends in NoFix when there was no position and in Stopped when guidance was running. States
// without guidance stay as they are. The active database is emptied after an arrival; otherwise
// its route remains.
void Navigator_t::StopNavigation()
{
    switch (state_) {
    case NoFix:
    case FixNoRoute:
    case Stopped: break;
    case RouteNoFix:
    case WaitingForFix: SetState(NoFix); break;
    case CalculatingRoute:
    case RouteStarted:
    case FollowingRoute:
    case LeftRoute: SetState(Stopped); break;
    case Arrived:
        SetState(FixNoRoute);
        EmptyActiveDatabase();
        break;
    default: glo::Assert(false, __FILE__, __LINE__);
    }
    KeepDisplayAwake(false);
    if (host_.redrawMap) host_.redrawMap();
}

// Expects the active database to hold the route's waypoints and no other route, because
// RecalcFromPosition stops unless there is exactly one.
void Navigator_t::ReplaceActiveRoute(udb::Route_t route)
{
    udb::Database_t& active = Active();
    route.UpdateBox();
    udb::RouteId_t key(NavText(kNavTextRouteName));
    active.InsertRoute(key, route);
    active.EndTransaction();
    // Must come before the recalculation: with the old value a failure would be retried as
    // guidance under way, and a success would not store the new initial route.
    initialRoute_.Reset();
    RecalcFromPosition();
}

// A new guidance forgets the via points passed; the user data it starts from.
udb::Database_t* Navigator_t::BeginNewGuidance()
{
    if (std::set<udb::WaypointId_t>* passed = PassedVias()) passed->clear();
    return context_.userDatabase ? context_.userDatabase() : nullptr;
}

// An unknown waypoint, or no user database, returns before the guidance now running is stopped.
void Navigator_t::GoTo(const udb::WaypointId_t& key)
{
    udb::Database_t* user = BeginNewGuidance();
    if (user == nullptr) return;
    const auto found = user->GetWaypoints().find(key);
    if (found == user->GetWaypoints().end()) return;
    // Key and record are copied before the active database is emptied, so they do not depend on
    // what it held.
    const udb::WaypointId_t id = found->first;
    const udb::Waypoint_t record = found->second;
    StopNavigation();
    EmptyActiveDatabase();
    Active().InsertWaypoint(id, record);
    udb::Route_t route;
    route.points.push_back(udb::RouteWaypoint_t(id, udb::Path_t()));
    ReplaceActiveRoute(std::move(route));
}

void Navigator_t::NavigateRoute(const udb::RouteId_t& key)
{
    udb::Database_t* user = BeginNewGuidance();
    if (user == nullptr) return;
    const auto found = user->GetRoutes().find(key);
    if (found == user->GetRoutes().end()) return;
    const udb::Route_t route = found->second;
    StopNavigation();
    EmptyActiveDatabase();
    udb::Database_t& active = Active();
    for (const udb::RouteWaypoint_t& p : route.points) {
        // A point the route visits twice has one record and is inserted once.
        if (active.GetWaypoints().count(p.id)) continue;
        const auto waypoint = user->GetWaypoints().find(p.id);
        // A route of the user data must have a record for each of its points; a missing one is
        // treated as a program error.
        glo::Assert(waypoint != user->GetWaypoints().end(), __FILE__, __LINE__);
        active.InsertWaypoint(waypoint->first, waypoint->second);
    }
    ReplaceActiveRoute(route);
}

void Navigator_t::RestartInitialRoute()
{
    if (!initialRoute_.IsSet()) return;
    // A copy, because initialRoute_ is reset below while this is still the source.
    const udb::Route_t initial = initialRoute_.Get();
    glo::Assert(!initial.points.empty() && !initial.points.front().id.IsRouteNode(), __FILE__, __LINE__);
    udb::Database_t& active = Active();
    const udb::WaypointId_t& first = initial.points.front().id;
    // The place where guidance first started, or the present position when none was kept.
    const geo::Position_t start = startPosition_.IsSet() ? startPosition_.Get() : position_;
    // The start's record is moved back if it still exists and made anew if a recalculation has
    // erased it.
    if (active.GetWaypoints().count(first)) {
        udb::Waypoint_t record = active.GetWaypoints().find(first)->second;
        record.position = start;
        active.UpdateWaypoint(first, record);
    } else {
        active.InsertWaypoint(first, StartPointRecord(start));
    }
    udb::Route_t route;
    // Keeps the via points whose records are still in the active database; the road nodes of the
    // old calculation are left out.
    for (const udb::RouteWaypoint_t& p : initial.points)
        if (!p.id.IsRouteNode() && active.GetWaypoints().count(p.id)) route.points.push_back(p);
    route.UpdateBox();
    if (std::set<udb::WaypointId_t>* passed = PassedVias()) passed->clear();
    // The one active route is changed under its own key; inserting another beside it would make
    // two, and RecalcFromPosition would stop.
    if (active.GetRoutes().size() == 1) {
        udb::RouteId_t key = active.GetRoutes().begin()->first;
        active.UpdateRoute(key, route);
        active.EndTransaction();
        initialRoute_.Reset();
        RecalcFromPosition();
        return;
    }
    ReplaceActiveRoute(std::move(route));
}

} // namespace app
