// APP_RouteAvoider.cpp - the road-link picker of the avoidances map.

#include "APP_RouteAvoider.h"

#include "APP_RouteAvoidMapWindow.h"
#include "APP_RouteEditText.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"
#include "map/MAP_Projector.h"
#include "mpl/MPL_Maneuver.h"
#include "pal/gui/PAL_CommonDialogs.h"

namespace app {

namespace {

// Lets the user draw a road to avoid with two clicks, or replace one end of the selected road with
// one. The first click stores a one-point route and stretches a line from it; the second completes
// a copy, has the router calculate it, and ends in Finish or Abort. state_ is 1 from the first
// click until then, and during that time the picker listens to the database so that roadKey_
// follows renames. mode_ tells the second click whether to append a point (0), replace the start
// (1) or replace the end (2). A stored route of exactly one point marks a road not yet finished.
bool AvoiderSameKey(const udb::RouteId_t& a, const udb::RouteId_t& b) { return !(a < b) && !(b < a); }

// The positions of the last points that start (kind 22) and end (kind 23) the calculated road.
struct AvoiderEnds_t {
    glo::Optional_t<geo::Position_t> start, end;
};

// The low five bits of a maneuver hold its kind, so a value of 54 gives 54 & 31 = 22, a start.
// Later matches overwrite earlier ones, and an end that never occurs stays unset, which the caller
// must check.
AvoiderEnds_t AvoiderFindEnds(const udb::Route_t& route, const udb::Database_t& database)
{
    AvoiderEnds_t ends;
    for (const udb::RouteWaypoint_t& p : route.points) {
        const auto w = database.GetWaypoints().find(p.id);
        glo::Assert(w != database.GetWaypoints().end(), "RouteAvoider", 321);
        if (!w->second.maneuver.IsSet()) continue;
        const unsigned kind = w->second.maneuver.Get() & 0x1F;
        if (kind == mpl::Maneuver_t::kStart) ends.start = w->second.position;
        if (kind == mpl::Maneuver_t::kStart + 1) ends.end = w->second.position;
    }
    return ends;
}

bool AvoiderSamePlace(const geo::Position_t& a, const geo::Position_t& b)
{
    return a == b;
}

// Moves the waypoint of a via point onto the calculated point beside it.
void AvoiderMoveOnto(udb::Database_t& database, const udb::RouteWaypoint_t& via, const udb::RouteWaypoint_t& beside)
{
    glo::Assert(!via.id.IsRouteNode(), "RouteAvoider", 76);
    glo::Assert(beside.id.IsRouteNode(), "RouteAvoider", 88);
    const auto& waypoints = database.GetWaypoints();
    const auto target = waypoints.find(via.id);
    const auto onRoad = waypoints.find(beside.id);
    glo::Assert(target != waypoints.end() && onRoad != waypoints.end(), "RouteAvoider", 73);
    udb::Waypoint_t moved = target->second;
    moved.position = onRoad->second.position;
    database.UpdateWaypoint(target->first, moved);
}

} // namespace

RouteAvoider_t::RouteAvoider_t(RouteAvoidancesMapWindow_t& window, RouteAvoidancesDatabase_t& database,
                               RouteAvoidancesSelection_t& selection)
    : map::AbstTool_t(kCursors[0]), window_(window), database_(database), selection_(selection)
{
}

RouteAvoider_t::~RouteAvoider_t()
{
    band_.reset();
    try {
        // State 1 is exactly the time the picker is registered as a listener, so this is when it
        // has to sign off.
        if (state_ == 1) database_.RemoveListener(this);
    } catch (...) {
    }
}

void RouteAvoider_t::Activate()
{
    map::AbstTool_t::Activate();
    // A road left under way when the tool was changed gets its line back.
    EnsureBand();
}

// The state, the anchor and the road key survive, so a road begun before the switch can go on when
// the tool returns.
void RouteAvoider_t::Deactivate()
{
    map::AbstTool_t::Deactivate();
    mode_ = 0;
    band_.reset();
}

int RouteAvoider_t::GetCursor() const { return mode_ >= 0 && mode_ <= 2 ? kCursors[mode_] : kCursors[0]; }

void RouteAvoider_t::OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point)
{
    if (!IsActive() || !window_.GetMapRegion().Contains(point)) return;
    map::AbstTool_t::OnLButtonDown(flags, point);
    if (state_ == 0)
        StartAt(flags, point);
    else if (state_ == 1)
        ContinueAt(flags, point);
    else
        glo::Assert(false, "RouteAvoider", 200);
}

void RouteAvoider_t::OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point)
{
    if (!IsActive()) return;
    Cancel();
    map::AbstTool_t::OnRButtonUp(flags, point);
}

void RouteAvoider_t::OnMouseEnter(std::uint32_t, pal::gui::Point_t point)
{
    if (!window_.GetMapRegion().Contains(point)) return;
    EnsureBand();
    MoveBand(point);
}

void RouteAvoider_t::OnMouseMove(std::uint32_t flags, pal::gui::Point_t point)
{
    map::AbstTool_t::OnMouseMove(flags, point);
    if (!window_.GetMapRegion().Contains(point)) {
        // Leaving the map region drops the line; the next move inside rebuilds it from the stored
        // anchor.
        OnMouseLeave();
        return;
    }
    EnsureBand();
    MoveBand(point);
}

void RouteAvoider_t::OnMouseLeave()
{
    map::AbstTool_t::OnMouseLeave();
    band_.reset();
}

void RouteAvoider_t::RedrawFeedback(pal::gui::Point_t point)
{
    if (!window_.GetMapRegion().Contains(point)) return;
    EnsureBand();
    MoveBand(point);
}

// Rebuilds a missing line for a road under way. If that road has meanwhile gone from the database,
// the picker falls back to state 0, so callers must look at state_ again afterwards.
void RouteAvoider_t::EnsureBand()
{
    if (band_ || state_ == 0) return;
    glo::Assert(state_ == 1, "RouteAvoider", 524);
    if (database_.GetRoutes().count(roadKey_) == 0) {
        SetState(0);
        return;
    }
    StartBand(anchor_);
}

void RouteAvoider_t::StartBand(const geo::Position_t& position)
{
    glo::Assert(!band_, "RouteAvoider", 562);
    // Kept even when there is no window to draw in, so that EnsureBand can make the line later.
    anchor_ = position;
    if (!window_.HasWindow()) return;
    const map::IntPoint_t s = window_.GetProjector().PositionToScreen(position);
    band_ = std::make_unique<gdi::XorLine_t>(window_, pal::gui::Point_t{s.x, s.y}, 2, true);
}

void RouteAvoider_t::MoveBand(pal::gui::Point_t point)
{
    if (state_ == 1 && band_) band_->MoveEnd(point);
}

// Keeps the listener registration in step with the state: it is added on entering 1 and removed on
// leaving it, and setting the same state twice does not repeat either.
void RouteAvoider_t::SetState(int state)
{
    glo::Assert(state == 0 || state == 1, "RouteAvoider", 548);
    if (state == 0) {
        band_.reset();
        if (state_ == 1) database_.RemoveListener(this);
    } else if (state_ != 1) {
        database_.AddListener(this);
    }
    state_ = state;
}

std::optional<udb::WaypointId_t> RouteAvoider_t::WaypointAt(const geo::Position_t& position)
{
    try {
        return CreateAvoidanceWaypoint(database_, position);
    } catch (const glo::OutOfRange_t&) {
        return std::nullopt;  // a click where no waypoint can stand is ignored
    }
}

void RouteAvoider_t::StartAt(std::uint32_t, pal::gui::Point_t point)
{
    glo::Assert(!band_, "RouteAvoider", 213);
    const geo::Position_t at = window_.GetProjector().ScreenToPosition({point.x, point.y});
    const std::optional<udb::WaypointId_t> made = WaypointAt(at);
    if (!made) return;
    roadKey_ = udb::RouteId_t();
    udb::Route_t route;
    // A single point is stored as yet; Cancel and Abort recognise an unfinished road by that.
    route.points.emplace_back(*made, udb::Path_t());
    // The transaction stays open until the road is finished or cancelled.
    database_.InsertRoute(roadKey_, route);
    StartBand(at);
    SetState(1);
}

void RouteAvoider_t::ContinueAt(std::uint32_t, pal::gui::Point_t point)
{
    glo::Assert(state_ == 1, "RouteAvoider", 249);
    EnsureBand();
    // EnsureBand may just have found the road gone and reset the state, and then there is nothing
    // to continue.
    if (state_ != 1) return;
    const std::optional<udb::WaypointId_t> click = WaypointAt(window_.GetProjector().ScreenToPosition({point.x, point.y}));
    if (!click) return;
    const udb::WaypointId_t& made = *click;
    const auto found = database_.GetRoutes().find(roadKey_);
    glo::Assert(found != database_.GetRoutes().end(), "RouteAvoider", 269);
    // The changes and the calculation are made on a copy, so a failed attempt leaves the stored
    // route as it was.
    udb::Route_t copy = found->second;
    const int mode = mode_;
    if (mode == 0) {
        copy.AppendWaypoint(made, udb::Path_t());
    } else if (mode == 1) {
        glo::Assert(copy.points.size() > 1, "RouteAvoider", 279);
        // The old start gives way to the new point: a road from A to B clicked at C becomes C to
        // B. The point is put into the list directly, so the box is recomputed afterwards.
        copy.EraseVia(copy.via_begin());
        copy.points.insert(copy.points.begin(), udb::RouteWaypoint_t(made, udb::Path_t()));
        copy.UpdateBox();
        mode_ = 0;
    } else {
        glo::Assert(mode == 2 && copy.points.size() > 1, "RouteAvoider", 285);
        auto last = copy.via_begin();
        // Walks to the last via point, the one to be replaced: A to B clicked at C becomes A to C.
        for (auto v = copy.via_begin(); v != copy.via_end(); ++v) last = v;
        copy.EraseVia(last);
        copy.AppendWaypoint(made, udb::Path_t());
        mode_ = 0;
    }
    // Collects the waypoints made for this attempt, so that Abort can remove those left unused.
    std::vector<udb::WaypointId_t> inserted{made};
    try {
        const AutoRouteRequest_t request{RoutePreferences_t::Instance(), copy, window_.RouteMap(), database_, false, {}, 0, true};
        AutoRouter_t router(request);
        try {
            router.CalcRoute();
        } catch (const RouteAborted_t&) {
            // The router is out of scope in the outer handler, so the points it made before
            // failing have to be collected here.
            inserted.insert(inserted.end(), router.InsertedWaypoints().begin(), router.InsertedWaypoints().end());
            throw;
        }
        inserted.insert(inserted.end(), router.InsertedWaypoints().begin(), router.InsertedWaypoints().end());
        const AvoiderEnds_t ends = AvoiderFindEnds(copy, database_);
        // A calculated road without both ends, or with both in the same place, is treated like a
        // failed calculation.
        if (!ends.start.IsSet() || !ends.end.IsSet()) throw RouteAborted_t("RouteAvoider", 338);
        if (AvoiderSamePlace(ends.start.Get(), ends.end.Get())) throw RouteAborted_t("RouteAvoider", 342);
        Finish(copy);
    } catch (const RouteAborted_t&) {
        Abort(inserted);
    }
}

void RouteAvoider_t::Finish(udb::Route_t& copy)
{
    // At least via, start, end, via: with four points the ends move onto points 1 and 2, two
    // different calculated points.
    glo::Assert(copy.points.size() >= 4, "RouteAvoider", 85);
    AvoiderMoveOnto(database_, copy.points.front(), copy.points[1]);
    AvoiderMoveOnto(database_, copy.points.back(), copy.points[copy.points.size() - 2]);
    database_.UpdateRoute(roadKey_, copy);
    // The two ends are named after their roads (the route's automatic name follows them).
    for (const bool first : {true, false}) {
        // Fetched anew on each pass, because renaming the first waypoint can change the route's
        // points and its key; RouteKeyChanged keeps roadKey_ current meanwhile.
        const auto& route = database_.GetRoutes().at(roadKey_);
        const udb::WaypointId_t key = first ? route.points.front().id : route.points.back().id;
        const auto w = database_.GetWaypoints().find(key);
        glo::Assert(w != database_.GetWaypoints().end(), "RouteAvoider", 478);
        const std::optional<std::string> name = window_.ProposeRoadName(w->second.position);
        if (!name) continue;
        // The name is made unique before the key is changed, since both ends can lie on the same
        // road and get the same proposal.
        udb::WaypointId_t named = w->first;
        named.name = udb::Name_t(*name);
        udb::MakeWaypointNameUnique(database_, named);
        database_.ChangeWaypointKeyIfDifferent(w->first, named);
    }
    // Its name is fixed from now on: later edits do not rename it.
    const udb::RouteId_t fixed{roadKey_.name};
    database_.ChangeRouteKey(roadKey_, fixed);
    roadKey_ = fixed;
    database_.EndTransaction();
    selection_.SelectRoad(roadKey_, 2);
    // Comes last because it ends the listening that the renames above depend on.
    SetState(0);
}

void RouteAvoider_t::Abort(const std::vector<udb::WaypointId_t>& made)
{
    // A road after its first click goes; an existing road whose end was being replaced stays as
    // it was, and only the points made for the attempt go.
    const auto found = database_.GetRoutes().find(roadKey_);
    if (found != database_.GetRoutes().end() && found->second.points.size() == 1) database_.EraseRoute(roadKey_);
    EraseUnusedGenerated(database_, made);
    database_.EndTransaction();
    // The picker is idle before the message appears, as a message box handles window messages
    // while it is open. A failure to show the message is swallowed, since the clean-up is already
    // done.
    SetState(0);
    try {
        if (showNoRoad)
            showNoRoad();
        else
            pal::gui::MessageBox(window_.Id(), RouteEditText(kTextNoRoadFound), RouteEditText(kTextDialogTitle), 0);
    } catch (...) {
    }
}

void RouteAvoider_t::Cancel()
{
    if (state_ == 0) return;
    const auto found = database_.GetRoutes().find(roadKey_);
    // An existing road whose end was being replaced has more points and is left untouched.
    if (found != database_.GetRoutes().end() && found->second.points.size() == 1) {
        database_.EraseRoute(roadKey_);
        database_.EndTransaction();
    }
    SetState(0);
    if (window_.HasWindow()) window_.Invalidate(true);
}

// Needs a selected road. The old line goes first because StartBand insists on there being none,
// and the new one is anchored at the end that is to be replaced.
void RouteAvoider_t::BeginChangeOfEnd(int mode, bool first)
{
    const udb::RouteId_t* selected = selection_.GetRoad();
    glo::Assert(selected != nullptr, "RouteAvoider", first ? 581 : 610);
    band_.reset();
    roadKey_ = *selected;
    mode_ = mode;
    const auto route = database_.GetRoutes().find(roadKey_);
    glo::Assert(route != database_.GetRoutes().end() && !route->second.points.empty(), "RouteAvoider", first ? 589 : 618);
    const udb::WaypointId_t& end = first ? route->second.points.front().id : route->second.points.back().id;
    const auto w = database_.GetWaypoints().find(end);
    glo::Assert(w != database_.GetWaypoints().end(), "RouteAvoider", first ? 593 : 622);
    StartBand(w->second.position);
    SetState(1);
}

void RouteAvoider_t::BeginNewStart() { BeginChangeOfEnd(1, true); }

void RouteAvoider_t::BeginNewEnd() { BeginChangeOfEnd(2, false); }

// Without this a rename by the database during state 1, such as those Finish sets off, would leave
// roadKey_ pointing at no route.
void RouteAvoider_t::RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey)
{
    if (state_ != 0 && AvoiderSameKey(oldKey, roadKey_)) roadKey_ = newKey;
}

} // namespace app
