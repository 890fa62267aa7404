// APP_Pointer.cpp - the pointer tool: selection by click and box, double click, moving waypoints
// and editing routes by dragging.

#include "app/views/APP_Pointer.h"

#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_Selection.h"
#include "geo/GEO_Settings.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_String.h"
#include "map/MAP_NrstFeature.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Exceptions.h"

#include <algorithm>

namespace app {

namespace {

// Turns mouse input on a map window into selection changes and into edits of the user database. A
// press in the idle state opens a marquee, and its release selects by click or by box. Clicking
// something already selected enters a drag state through SetState; rubber bands then follow the
// mouse until a later release finishes the edit. Route edits change a copy of the route, rebuild
// the legs through RouteLegs_t, store the copy and end the transaction. The bands can be removed
// and rebuilt at any time from state_, while the database callbacks at the end adjust or cancel an
// edit whose route has changed.
constexpr std::uint32_t kPointerMoveStatus = 8986;
constexpr std::uint32_t kPointerExtendStatus = 8987;

// Two keys count as the same when neither orders before the other, so the result follows the key's
// own ordering.
bool PointerSameName(const udb::WaypointId_t& a, const udb::WaypointId_t& b) { return !(a < b) && !(b < a); }

bool PointerShift(std::uint32_t flags) { return (flags & pal::gui::kMkShift) != 0; }

udb::Database_t& PointerUserData() { return Document_t::GetDatabase(); }

// The index of the via point before / after index (generated points skipped); npos when none.
std::size_t PointerViaBefore(const udb::Route_t& route, std::size_t index)
{
    // The index is lowered before the test, so the point at index itself is not considered, and
    // points.size() is a valid start. With index 0 there is nothing before it and the result is
    // npos.
    while (index > 0) {
        --index;
        if (!route.points[index].id.IsRouteNode()) return index;
    }
    return std::string::npos;
}

std::size_t PointerViaAfter(const udb::Route_t& route, std::size_t index)
{
    // The search starts one past index, so the point itself is skipped here too.
    for (++index; index < route.points.size(); ++index)
        if (!route.points[index].id.IsRouteNode()) return index;
    return std::string::npos;
}

// Starting from the size examines the final point first; an empty route gives npos.
std::size_t PointerLastVia(const udb::Route_t& route) { return PointerViaBefore(route, route.points.size()); }

// Cohen-Sutherland: whether some of the segment lies inside the rectangle (edges inclusive).
int PointerOutCode(double x, double y, const pal::gui::Rect_t& r)
{
    // Each side has its own bit, so a point left of and above the rectangle gets 1 + 4 = 5. The
    // comparisons are strict, which gives a point on an edge the code 0.
    int code = 0;
    if (x < r.left) code |= 1;
    if (x > r.right) code |= 2;
    if (y < r.top) code |= 4;
    if (y > r.bottom) code |= 8;
    return code;
}

bool PointerSegmentMeetsRect(pal::gui::Point_t a, pal::gui::Point_t b, const pal::gui::Rect_t& r)
{
    double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    int c0 = PointerOutCode(x0, y0, r), c1 = PointerOutCode(x1, y1, r);
    // Clipping needs at most two steps for each end, four in all. The fixed limit ends the loop
    // even if rounding keeps an end just outside an edge.
    for (int round = 0; round < 8; ++round) {
        if ((c0 | c1) == 0) return true;
        // A shared bit means that both ends lie beyond the same side, so the segment cannot reach
        // the rectangle.
        if ((c0 & c1) != 0) return false;
        const int out = c0 != 0 ? c0 : c1;
        double x = 0, y = 0;
        // The side chosen is one that the other end is not beyond, so the two coordinates differ
        // and the divisor is not zero. For a rectangle from 0 to 10 and a segment from (-5, 5) to
        // (5, 5), the first code is 1, the end moves to (0, 5) with code 0, and the next round
        // returns true.
        if (out & 8) {
            x = x0 + (x1 - x0) * (r.bottom - y0) / (y1 - y0);
            y = r.bottom;
        } else if (out & 4) {
            x = x0 + (x1 - x0) * (r.top - y0) / (y1 - y0);
            y = r.top;
        } else if (out & 2) {
            y = y0 + (y1 - y0) * (r.right - x0) / (x1 - x0);
            x = r.right;
        } else {
            y = y0 + (y1 - y0) * (r.left - x0) / (x1 - x0);
            x = r.left;
        }
        // The two codes cannot be equal here, because equal nonzero codes share a bit and have
        // returned already. The comparison therefore tells which end was clipped.
        if (out == c0) {
            x0 = x, y0 = y, c0 = PointerOutCode(x0, y0, r);
        } else {
            x1 = x, y1 = y, c1 = PointerOutCode(x1, y1, r);
        }
    }
    return (c0 | c1) == 0;
}

pal::gui::Point_t PointerScreen(const map::Projector_t& projector, const geo::Position_t& position)
{
    const map::IntPoint_t p = projector.PositionToScreen(position);
    return {p.x, p.y};
}

// Compares the sequence of point keys and nothing else; new leg shapes or other route data do not
// count as a difference.
bool PointerRoutesDiffer(const udb::Route_t& a, const udb::Route_t& b)
{
    if (a.points.size() != b.points.size()) return true;
    for (std::size_t i = 0; i < a.points.size(); ++i)
        if (!PointerSameName(a.points[i].id, b.points[i].id)) return true;
    return false;
}

// How a click with Shift and a plain click treat one kind of feature in the selection.
template <class Id_t>
struct PointerKind_t {
    bool (Selection_t::*contains)(const Id_t&) const;
    void (Selection_t::*add)(const Id_t&);
    void (Selection_t::*erase)(const Id_t&);
};
// These tables of member pointers let one template handle the selection of waypoints, routes and
// tracks alike.
const PointerKind_t<udb::WaypointId_t> kPointerWaypoints{&Selection_t::ContainsWaypoint, &Selection_t::AddWaypoint,
                                                         &Selection_t::EraseWaypoint};
const PointerKind_t<udb::RouteId_t> kPointerRoutes{&Selection_t::ContainsRoute, &Selection_t::AddRoute,
                                                   &Selection_t::EraseRoute};
const PointerKind_t<udb::TrackId_t> kPointerTracks{&Selection_t::ContainsTrack, &Selection_t::AddTrack,
                                                   &Selection_t::EraseTrack};

// With Shift the hit goes into the selection, or out when it was in; returns whether Shift was held.
template <class Id_t>
bool PointerShiftToggles(std::uint32_t flags, Selection_t& selection, const Id_t& hit, const PointerKind_t<Id_t>& kind)
{
    if (!PointerShift(flags)) return false;
    if ((selection.*kind.contains)(hit))
        (selection.*kind.erase)(hit);
    else
        (selection.*kind.add)(hit);
    return true;
}

// The keys of keys that are selected, in their order.
template <class Id_t, class Keys_t>
std::vector<Id_t> PointerSelected(const Selection_t& selection, const Keys_t& keys, const PointerKind_t<Id_t>& kind)
{
    std::vector<Id_t> selected;
    for (const Id_t& key : keys)
        if ((selection.*kind.contains)(key)) selected.push_back(key);
    return selected;
}

} // namespace

// --- route legs

std::function<std::size_t(udb::Route_t&, std::size_t, udb::Database_t&)> RouteLegs_t::alongRoads;

std::size_t RouteLegs_t::Straighten(udb::Route_t& route, std::size_t index, const udb::Database_t& database)
{
    // The generated points between the via point and its neighbours go.
    const std::size_t next = PointerViaAfter(route, index);
    // With no via point after index, the generated points up to the end of the route are removed.
    const std::size_t nextEnd = next == std::string::npos ? route.points.size() : next;
    // The points behind index go first, since erasing them does not move index. In V0 g g V3 g V5
    // with index 3, this step leaves V0 g g V3 V5 and the next one V0 V3 V5, with the index now 1.
    route.points.erase(route.points.begin() + static_cast<std::ptrdiff_t>(index + 1),
                       route.points.begin() + static_cast<std::ptrdiff_t>(nextEnd));
    const std::size_t before = PointerViaBefore(route, index);
    if (before != std::string::npos) {
        route.points.erase(route.points.begin() + static_cast<std::ptrdiff_t>(before + 1),
                           route.points.begin() + static_cast<std::ptrdiff_t>(index));
        index = before + 1;
        // A leg is stored on the point where it starts, so the way into the via point belongs to
        // its predecessor.
        route.points[before].leg = udb::Path_t(route.points[before].id, route.points[index].id, database);
    }
    // The last point has no way out and gets an empty leg, which also clears one it had before it
    // became the last.
    if (index + 1 < route.points.size())
        route.points[index].leg = udb::Path_t(route.points[index].id, route.points[index + 1].id, database);
    else
        route.points[index].leg = udb::Path_t();
    // The box is renewed after both legs are in place, since it depends on the route's final
    // shape.
    route.UpdateBox();
    return index;
}

// Either way can remove or add generated points, so a caller that goes on working with the via
// point must use the returned index. Without a connected router the legs are straight.
std::size_t RouteLegs_t::Recalculate(udb::Route_t& route, std::size_t index, udb::Database_t& database)
{
    return alongRoads ? alongRoads(route, index, database) : Straighten(route, index, database);
}

// Stores the waypoint first, because the legs are then rebuilt from the database and need the new
// position. Each route using it is changed in a copy and written once.
void UpdateWaypointAndRoutes(const udb::WaypointId_t& key, const udb::Waypoint_t& record)
{
    udb::Database_t& database = PointerUserData();
    database.UpdateWaypoint(key, record);
    for (udb::RouteId_t routeKey : database.RoutesUsingWaypoint(key)) {
        const auto found = database.GetRoutes().find(routeKey);
        // A route with fewer than two points has no leg to rebuild.
        if (found == database.GetRoutes().end() || found->second.points.size() < 2) continue;
        udb::Route_t route = found->second;
        // Each occurrence; the legs around one may move the indices of the later ones.
        for (std::size_t i = 0; i < route.points.size(); ++i)
            if (PointerSameName(route.points[i].id, key)) i = RouteLegs_t::Recalculate(route, i, database);
        database.UpdateRoute(routeKey, route);
    }
    // The transaction ends after the waypoint and its routes are written, so they belong to one
    // edit.
    database.EndTransaction();
}

// --- the tool

Pointer_t::Pointer_t(MapWindow_t& window) : map::AbstTool_t(kCursor), window_(&window) {}

Pointer_t::~Pointer_t()
{
    // The registration ends before the object does, as the database would otherwise call a
    // destroyed observer.
    Observe(false);
    if (band1_) band1_->EraseNoThrow();
    if (band2_) band2_->EraseNoThrow();
}

// Registers at most once, since a request for the state already held does nothing. observing_
// changes together with the actual registration, so without a document it keeps its value.
void Pointer_t::Observe(bool on)
{
    if (on == observing_ || !Document_t::Exists()) return;
    if (on)
        PointerUserData().AddObserver(this);
    else
        PointerUserData().RemoveObserver(this);
    observing_ = on;
}

void Pointer_t::Activate()
{
    map::AbstTool_t::Activate();
    // Deactivate removes the bands but keeps state_, so an interrupted drag gets its bands back
    // here.
    RestoreFeedback();
}

void Pointer_t::Deactivate()
{
    map::AbstTool_t::Deactivate();
    DeleteBands();
}

void Pointer_t::OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point)
{
    if (!IsActive()) return;
    map::AbstTool_t::OnLButtonDown(flags, point);
    // In a drag state the press opens no marquee; the release that follows ends the edit.
    if (state_ != kIdle) return;
    // The old marquee must be gone before the new one is built. The assignment alone would
    // construct the new one first and destroy the old one afterwards.
    box_.reset();
    // The corners are clamped to the client area itself (a click at its corner pixel is a box
    // at 0, 0, which selects nothing).
    box_ = std::make_unique<gdi::Marquee_t>(*window_, gdi::ClampToClient(*window_, point, 0),
                                            pal::gui::Brush_t::Solid(pal::gui::Rgb(255, 255, 255)), 2, false);
}

void Pointer_t::OnLButtonUp(std::uint32_t flags, pal::gui::Point_t point)
{
    if (!IsActive()) {
        map::AbstTool_t::OnLButtonUp(flags, point);
        return;
    }
    // The state at the time of the release picks the handler. A click handled by EndBox may enter
    // a drag state, which a later release then finishes.
    switch (state_) {
    case kIdle:
        EndBox(flags, point);
        break;
    case kMoveWaypoint:
        EndWaypointMove(flags, point);
        break;
    case kExtendFront:
    case kExtendBack:
        EndExtendRoute(flags, point);
        break;
    case kInsertVia:
        EndInsertVia(flags, point);
        break;
    case kMoveVia:
        EndMoveVia(flags, point);
        break;
    default:
        break;
    }
    map::AbstTool_t::OnLButtonUp(flags, point);
}

void Pointer_t::OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point)
{
    map::AbstTool_t::OnRButtonUp(flags, point);
    // The right button cancels a drag without touching the database.
    Reset();
}

void Pointer_t::OnMouseEnter(std::uint32_t flags, pal::gui::Point_t point)
{
    // An open marquee may leave the map region. Otherwise, entering outside the region cancels the
    // drag, and entering inside it rebuilds the bands.
    if (!box_) {
        if (!window_->GetMapRegion().Contains(point))
            Reset();
        else
            RestoreFeedback();
    }
    UpdateDrag(point);
    (void)flags;
}

void Pointer_t::OnMouseMove(std::uint32_t flags, pal::gui::Point_t point)
{
    map::AbstTool_t::OnMouseMove(flags, point);
    if (!box_) {
        if (!window_->GetMapRegion().Contains(point)) {
            // Outside the map region the bands vanish but state_ stays, so the drag resumes when
            // the mouse moves back in.
            OnMouseLeave();
            return;
        }
        // The bands have to exist again before UpdateDrag runs, because it asserts them in the
        // drag states.
        RestoreFeedback();
    }
    UpdateDrag(point);
}

void Pointer_t::OnMouseLeave()
{
    map::AbstTool_t::OnMouseLeave();
    DeleteBands();
}

int Pointer_t::GetCursor() const
{
    switch (state_) {
    case kMoveWaypoint:
    case kMoveVia:
        return kMoveCursor;
    case kExtendFront:
    case kExtendBack:
    case kInsertVia:
        return kEditCursor;
    default:
        return kCursor;
    }
}

// A XOR line is removed by drawing it again over the same pixels, so it has to go before the map
// beneath is repainted. RedrawFeedback brings the bands back, as the state is kept.
void Pointer_t::PreDraw() { DeleteBands(); }

void Pointer_t::RedrawFeedback(pal::gui::Point_t point)
{
    if (IsLeftDown() && box_) box_->MoveCorner(gdi::ClampToClient(*window_, point, 0));
    if (window_->GetMapRegion().Contains(point)) {
        RestoreFeedback();
        UpdateDrag(point);
    }
}

void Pointer_t::Reset()
{
    // The range test relies on the drag states being numbered without gaps from kMoveWaypoint to
    // kMoveVia. Going through SetState also removes the bands.
    if (state_ >= kMoveWaypoint && state_ <= kMoveVia) SetState(kIdle);
    statusText_.clear();
}

// Takes the bands off the window and then drops them, which is what RestoreFeedback looks for
// before it builds new ones. Calling it without bands does nothing.
void Pointer_t::DeleteBands()
{
    if (band1_) band1_->EraseNoThrow();
    if (band2_) band2_->EraseNoThrow();
    band1_.reset();
    band2_.reset();
}

// The waypoint must exist in the user database; its present position and projection are used, so
// the point is right after a move of the map.
pal::gui::Point_t Pointer_t::ScreenPointOf(const udb::WaypointId_t& key) const
{
    const udb::WaypointTable_t& table = PointerUserData().GetWaypoints();
    const auto found = table.find(key);
    glo::Assert(found != table.end(), "Pointer", __LINE__);
    return PointerScreen(window_->GetProjector(), found->second.position);
}

void Pointer_t::CreateBands(pal::gui::Point_t first, pal::gui::Point_t second)
{
    // Both slots must be empty, since replacing a band that is still drawn would break the pairing
    // of drawing and erasing.
    glo::Assert(!band1_ && !band2_, "Pointer", 1042);
    band1_ = std::make_unique<gdi::XorLine_t>(*window_, first, 2, true);
    band2_ = std::make_unique<gdi::XorLine_t>(*window_, second, 2, true);
}

// Anchors the bands at both ends of the leg to be split. routeCopy_ and viaIndex_ must be set and
// a via point must follow, which ClickRoutes checks before it enters kInsertVia.
void Pointer_t::ShowLegBands()
{
    const std::size_t next = PointerViaAfter(routeCopy_, viaIndex_);
    glo::Assert(next != std::string::npos, "Pointer", 992);
    CreateBands(ScreenPointOf(routeCopy_.points[viaIndex_].id), ScreenPointOf(routeCopy_.points[next].id));
}

// Anchors the bands at the via points on either side of the one being moved, so it needs an
// interior point. ClickWaypoints sends the route's end points to the extend states instead.
void Pointer_t::ShowNeighbourBands()
{
    const std::size_t before = PointerViaBefore(routeCopy_, viaIndex_);
    const std::size_t after = PointerViaAfter(routeCopy_, viaIndex_);
    glo::Assert(before != std::string::npos, "Pointer", 1015);
    glo::Assert(after != std::string::npos, "Pointer", 1025);
    CreateBands(ScreenPointOf(routeCopy_.points[before].id), ScreenPointOf(routeCopy_.points[after].id));
}

// Prepares bands, anchor and observation for the new state. The members that a state reads, such
// as currentWaypoint_ or routeCopy_ with viaIndex_, must be filled in before the call.
void Pointer_t::SetState(int state)
{
    switch (state) {
    case kIdle:
        statusText_.clear();
        // Going idle does not end the observation. The callbacks below test state_ themselves, so
        // a notification that arrives while idle changes nothing.
        DeleteBands();
        break;
    case kMoveWaypoint: {
        glo::Assert(!band1_, "Pointer", 1358);
        const udb::WaypointTable_t& table = PointerUserData().GetWaypoints();
        const auto found = table.find(currentWaypoint_);
        glo::Assert(found != table.end(), "Pointer", __LINE__);
        // The anchor is kept as a map position, not a screen point, because the distance and
        // heading in the status text are measured from it.
        anchor_ = found->second.position;
        band1_ = std::make_unique<gdi::XorLine_t>(*window_, PointerScreen(window_->GetProjector(), anchor_), 2, true);
        // Moving a waypoint does not depend on a particular route, so the callbacks are not needed
        // in this state.
        Observe(false);
        break;
    }
    case kExtendFront:
    case kExtendBack: {
        glo::Assert(!band1_, "Pointer", 1381);
        const udb::WaypointTable_t& table = PointerUserData().GetWaypoints();
        const auto found = table.find(currentWaypoint_);
        glo::Assert(found != table.end(), "Pointer", __LINE__);
        anchor_ = found->second.position;
        band1_ = std::make_unique<gdi::XorLine_t>(*window_, PointerScreen(window_->GetProjector(), anchor_), 2, true);
        Observe(true);
        break;
    }
    case kInsertVia:
        ShowLegBands();
        Observe(true);
        break;
    case kMoveVia:
        ShowNeighbourBands();
        Observe(true);
        break;
    default:
        break;
    }
    // The state changes last, once the bands that the other methods assert are in place.
    state_ = state;
}

void Pointer_t::RestoreFeedback()
{
    // One existing band is enough to return, so calling this on each mouse move is cheap and does
    // not draw a second set.
    if (band1_ || band2_) return;
    switch (state_) {
    case kMoveWaypoint: {
        const udb::WaypointTable_t& table = PointerUserData().GetWaypoints();
        const auto found = table.find(currentWaypoint_);
        // The waypoint may have been erased while its drag was under way, and without an anchor
        // the drag is cancelled.
        if (found == table.end()) {
            Reset();
            return;
        }
        anchor_ = found->second.position;
        band1_ = std::make_unique<gdi::XorLine_t>(*window_, PointerScreen(window_->GetProjector(), anchor_), 2, true);
        break;
    }
    case kExtendFront:
    case kExtendBack: {
        const udb::RouteTable_t& routes = PointerUserData().GetRoutes();
        const auto route = routes.find(editedRoute_);
        glo::Assert(route != routes.end() && !route->second.points.empty(), "Pointer", 935);
        // The end is read from the stored route each time, so the band starts at the present end
        // even if the route has changed meanwhile.
        const udb::WaypointId_t& end =
            state_ == kExtendFront ? route->second.points.front().id : route->second.points.back().id;
        const auto found = PointerUserData().GetWaypoints().find(end);
        glo::Assert(found != PointerUserData().GetWaypoints().end(), "Pointer", 935);
        anchor_ = found->second.position;
        band1_ = std::make_unique<gdi::XorLine_t>(*window_, PointerScreen(window_->GetProjector(), anchor_), 2, true);
        break;
    }
    case kInsertVia:
        ShowLegBands();
        break;
    case kMoveVia:
        ShowNeighbourBands();
        break;
    default:
        break;
    }
}

void Pointer_t::UpdateDrag(pal::gui::Point_t point)
{
    // Needs the bands of the current state; callers run RestoreFeedback first or stay idle. While
    // idle it moves the free corner of an open marquee.
    switch (state_) {
    case kIdle:
        if (IsLeftDown() && box_) box_->MoveCorner(gdi::ClampToClient(*window_, point, 0));
        break;
    case kMoveWaypoint:
    case kExtendFront:
    case kExtendBack: {
        glo::Assert(band1_ != nullptr, "Pointer", state_ == kMoveWaypoint ? 79 : 109);
        band1_->MoveEnd(point);
        const geo::Position_t at = window_->GetProjector().ScreenToPosition({point.x, point.y});
        // The status text gives distance and heading from the anchor to the mouse, recalculated
        // for each move.
        const geo::Vector_t vector{geo::PositionPair_t(anchor_, at)};
        const mat::UnitEntry_t& units =
            mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get());
        const std::uint32_t text = state_ == kMoveWaypoint ? kPointerMoveStatus : kPointerExtendStatus;
        statusText_ = glo::StringReplace(glo::LoadString(text),
                                         {units.FormatWithUnit(vector.GetDistance(), true), geo::FormatHeading(vector)},
                                         __FILE__, __LINE__);
        break;
    }
    case kInsertVia:
    case kMoveVia:
        glo::Assert(band1_ && band2_, "Pointer", 140);
        // Both free ends meet at the mouse, previewing the two legs that the drop would create.
        band1_->MoveEnd(point);
        band2_->MoveEnd(point);
        break;
    default:
        break;
    }
}

// --- selection

void Pointer_t::EndBox(std::uint32_t flags, pal::gui::Point_t point)
{
    if (!box_) return;
    const pal::gui::Region_t region = window_->GetMapRegion();
    const pal::gui::Rect_t boxRect = box_->GetRect();
    pal::gui::Rect_t rect;
    // A click gives a box without width or height, whose intersection with the map region would be
    // empty. It is therefore taken as it is when its corner lies in the region.
    if ((boxRect.Width() == 0 || boxRect.Height() == 0) && region.Contains({boxRect.left, boxRect.top})) {
        rect = boxRect;
    } else {
        // Inclusive corners: the box's edge pixels count as inside.
        pal::gui::Region_t meet;
        meet.Combine(region, pal::gui::Region_t(boxRect), pal::gui::RegionOp_t::kAnd);
        rect = meet.IsEmpty() ? pal::gui::Rect_t{} : meet.GetBox();
    }
    // An all-zero rectangle means that nothing of the map was hit, and the selection stays
    // unchanged.
    if (rect.left != 0 || rect.top != 0 || rect.right != 0 || rect.bottom != 0) {
        if (window_->GetClientRect().Contains(point)) box_->MoveCorner(gdi::ClampToClient(*window_, point, 0));
        // The selection changes: the hover popups go.
        window_->ErasePopupsNow();
        // Up to 10 in both directions counts as a click, which tolerates a slight slip of the
        // mouse. A box of 10 by 10 selects at the point, while one of 11 by 3 selects by area.
        if (rect.Width() <= 10 && rect.Height() <= 10)
            SelectAt(flags, point);
        else
            SelectInBox(flags, rect);
        if (Document_t::Exists() && Document_t::Get().updateViews) Document_t::Get().updateViews(0);
    }
    box_.reset();
}

void Pointer_t::SelectOnly(const udb::WaypointId_t& key)
{
    Selection_t& selection = Selection_t::Instance();
    selection.Clear();
    selection.AddWaypoint(key);
}

// Waypoints win over routes and routes over tracks, and the first kind that is hit takes the
// click. A click on none of them clears the selection.
void Pointer_t::SelectAt(std::uint32_t flags, pal::gui::Point_t point)
{
    const udb::WaypointIdSet_t waypoints = window_->WaypointsAtPoint(point);
    if (!waypoints.empty()) {
        ClickWaypoints(flags, point, std::vector<udb::WaypointId_t>(waypoints.begin(), waypoints.end()));
        return;
    }
    const udb::RouteIdSet_t routes = window_->RoutesAtPoint(point).first;
    if (!routes.empty()) {
        ClickRoutes(flags, point, std::vector<udb::RouteId_t>(routes.begin(), routes.end()));
        return;
    }
    const udb::TrackIdSet_t tracks = window_->TracksAtPoint(point).first;
    if (tracks.empty())
        Selection_t::Instance().Clear();
    else
        ClickTrack(flags, *tracks.begin());
}

// A first click selects and a second one on the selected waypoint starts a move. When the waypoint
// is not selected but exactly one selected route uses it, the click starts an edit of that route
// instead: extending it at an end, or moving an interior via point.
void Pointer_t::ClickWaypoints(std::uint32_t flags, pal::gui::Point_t point, const std::vector<udb::WaypointId_t>& hits)
{
    Selection_t& selection = Selection_t::Instance();
    currentWaypoint_ = hits.front();
    if (PointerShiftToggles(flags, selection, currentWaypoint_, kPointerWaypoints)) return;
    const std::vector<udb::WaypointId_t> selected = PointerSelected(selection, hits, kPointerWaypoints);
    // Exactly one selected waypoint among the hits makes the click unambiguous, and that one
    // replaces the first hit. A selected waypoint that is not the user's own stays selected but
    // cannot be moved.
    if (selected.size() == 1) {
        currentWaypoint_ = selected.front();
        if (currentWaypoint_.type == udb::WaypointId_t::kUser) {
            // EndWaypointMove measures from this point to tell a real move from a repeated click.
            pressPoint_ = point;
            SetState(kMoveWaypoint);
        }
        return;
    }
    const udb::Database_t& database = PointerUserData();
    const udb::RouteIdSet_t routes = database.RoutesUsingWaypoint(currentWaypoint_);
    const std::vector<udb::RouteId_t> selectedRoutes = PointerSelected(selection, routes, kPointerRoutes);
    if (routes.empty() || selectedRoutes.size() != 1) {
        SelectOnly(currentWaypoint_);
        return;
    }
    editedRoute_ = selectedRoutes.front();
    const auto found = database.GetRoutes().find(editedRoute_);
    glo::Assert(found != database.GetRoutes().end(), "Pointer", 399);
    const udb::Route_t& route = found->second;
    // The ends are tested before the interior, with the front first, so a route of a single point
    // is extended at its front.
    if (!route.points.empty() && PointerSameName(route.points.front().id, currentWaypoint_)) {
        SetState(kExtendFront);
    } else if (!route.points.empty() && PointerSameName(route.points.back().id, currentWaypoint_)) {
        SetState(kExtendBack);
    } else {
        std::size_t count = 0, at = 0;
        for (std::size_t i = 0; i < route.points.size(); ++i)
            if (PointerSameName(route.points[i].id, currentWaypoint_)) ++count, at = i;
        // The via point can be moved only if it occurs once. In A B C B D a click on B finds two
        // places, so it is just selected.
        if (count == 1) {
            // The copy and the index into it belong together and must be set before SetState,
            // which draws the neighbour bands from them.
            routeCopy_ = route;
            viaIndex_ = at;
            SetState(kMoveVia);
        } else {
            SelectOnly(currentWaypoint_);
        }
    }
}

// Clicking a route selects it; clicking it again when it is the one selected hit starts inserting
// a via point into the leg under the mouse.
void Pointer_t::ClickRoutes(std::uint32_t flags, pal::gui::Point_t point, const std::vector<udb::RouteId_t>& hits)
{
    Selection_t& selection = Selection_t::Instance();
    editedRoute_ = hits.front();
    if (PointerShiftToggles(flags, selection, editedRoute_, kPointerRoutes)) return;
    const std::vector<udb::RouteId_t> selected = PointerSelected(selection, hits, kPointerRoutes);
    if (selected.size() == 1) {
        editedRoute_ = selected.front();
        const udb::Database_t& database = PointerUserData();
        const auto found = database.GetRoutes().find(editedRoute_);
        glo::Assert(found != database.GetRoutes().end(), "Pointer", 490);
        routeCopy_ = found->second;
        const geo::Position_t at = window_->GetProjector().ScreenToPosition({point.x, point.y});
        const udb::Route_t::via_iterator via = routeCopy_.FindNearestVia(at, database);
        // A leg needs a via point at its far end. If the nearest via point found is the last one,
        // there is no leg after it and no drag starts.
        if (via != routeCopy_.via_end() && PointerViaAfter(routeCopy_, via.Index()) != std::string::npos) {
            viaIndex_ = via.Index();
            SetState(kInsertVia);
        }
        return;
    }
    selection.Clear();
    selection.AddRoute(editedRoute_);
}

// Tracks can be selected or toggled here, but a click does not start a drag on them.
void Pointer_t::ClickTrack(std::uint32_t flags, const udb::TrackId_t& track)
{
    Selection_t& selection = Selection_t::Instance();
    if (PointerShiftToggles(flags, selection, track, kPointerTracks)) return;
    selection.Clear();
    selection.AddTrack(track);
}

void Pointer_t::SelectInBox(std::uint32_t flags, const pal::gui::Rect_t& rect)
{
    Selection_t& selection = Selection_t::Instance();
    // With Shift the box adds to the selection; unlike a click it does not take out what is
    // already selected.
    if (!PointerShift(flags)) selection.Clear();
    const udb::Database_t& database = PointerUserData();
    const map::Projector_t& projector = window_->GetProjector();
    const map::Registry_t& settings = MapSettings();
    const int displayRoutes = static_cast<int>(settings.displayRoutes.Get());
    const int displayTracks = static_cast<int>(settings.displayTracks.Get());
    const int category = CurrentWaypointCategory();
    for (const auto& [key, waypoint] : database.GetWaypoints()) {
        if (key.IsRouteNode()) continue;
        // A category outside 0 to kAllWaypointCategories - 1 applies no filter, so waypoints of
        // every category qualify.
        const bool oneCategory = category >= 0 && category < kAllWaypointCategories;
        if (oneCategory && !waypoint.categories.test(static_cast<std::size_t>(category))) continue;
        if (!rect.Contains(PointerScreen(projector, waypoint.position))) continue;
        // With the setting at 1, waypoints that are not the user's own are passed over, and the
        // route search below is skipped as well.
        if (displayRoutes == 1 && key.type != udb::WaypointId_t::kUser) continue;
        selection.AddWaypoint(key);
    }
    if (displayRoutes != 1) {
        for (const auto& [key, route] : database.GetRoutes()) {
            bool meets = false;
            for (const udb::RouteWaypoint_t& point : route.points) {
                // The shape of each leg is tested segment by segment, so a route is found where it
                // runs along the road, even with no via point in the box.
                const std::vector<geo::Position_t>& shape = point.leg.points;
                for (std::size_t i = 1; i < shape.size() && !meets; ++i)
                    meets = PointerSegmentMeetsRect(PointerScreen(projector, shape[i - 1]),
                                                    PointerScreen(projector, shape[i]), rect);
                if (meets) break;
            }
            if (meets) selection.AddRoute(key);
        }
    }
    // "DisplayTracks  " 0 shows the user's tracks; with 1, 2 and 3 a box picks none of them.
    if (displayTracks == 0) {
        for (const auto& [key, track] : database.GetTracks()) {
            const std::vector<udb::Trackpoint_t> points = track.Points();
            bool crosses = false;
            // A track of one point has no segment, so the point itself is tested, with the edges
            // counted as inside just as in the segment test.
            if (points.size() == 1) {
                const pal::gui::Point_t p = PointerScreen(projector, points.front().position);
                crosses = p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
            }
            for (std::size_t i = 1; i < points.size() && !crosses; ++i)
                crosses = PointerSegmentMeetsRect(PointerScreen(projector, points[i - 1].position),
                                                  PointerScreen(projector, points[i].position), rect);
            if (crosses) selection.AddTrack(key);
        }
    }
}

void Pointer_t::OnLButtonDblClk(std::uint32_t, pal::gui::Point_t point)
{
    if (!IsActive() || !window_->GetMapRegion().Contains(point)) return;
    // The first click of the pair may already have started a drag on a selected object; it is
    // dropped before a dialog opens.
    if (state_ != kIdle) Reset();
    const udb::WaypointIdSet_t waypoints = window_->WaypointsAtPoint(point);
    if (!waypoints.empty()) {
        const udb::WaypointId_t& first = *waypoints.begin();
        if (first.type == udb::WaypointId_t::kUser) {
            if (dialogs.waypoint) dialogs.waypoint(first);
        } else if (dialogs.nonUserWaypoint) {
            dialogs.nonUserWaypoint(first);
        }
        // A waypoint hit ends the search even when no dialog is connected for it, so the route or
        // track below does not answer instead.
        return;
    }
    const udb::RouteIdSet_t routes = window_->RoutesAtPoint(point).first;
    if (!routes.empty()) {
        if (dialogs.route) dialogs.route(*routes.begin());
        return;
    }
    const auto tracks = window_->TracksAtPoint(point);
    const geo::Position_t at = window_->GetProjector().ScreenToPosition({point.x, point.y});
    // The track log first, then the user's tracks.
    if (!tracks.second.empty() && dialogs.track)
        dialogs.track(*tracks.second.begin(), Document_t::GetActiveRouteDatabase(), at);
    if (!tracks.first.empty() && dialogs.track) dialogs.track(*tracks.first.begin(), Document_t::GetDatabase(), at);
}

// --- moves and route edits

void Pointer_t::EndWaypointMove(std::uint32_t, pal::gui::Point_t point)
{
    // The bands and the state are cleared before the database changes, so a redraw caused by the
    // update finds no drag in progress.
    DeleteBands();
    Reset();
    const std::int64_t dx = point.x - pressPoint_.x, dy = point.y - pressPoint_.y;
    // The squared distance is compared, so no root is needed. An offset of (1, 1) gives 2 and
    // counts as no move, while (2, 0) gives 4 and moves the waypoint.
    if (dx * dx + dy * dy <= 3) return;
    const udb::WaypointTable_t& table = PointerUserData().GetWaypoints();
    const auto found = table.find(currentWaypoint_);
    // The waypoint may have been erased during the drag, and then there is nothing left to move.
    if (found == table.end()) return;
    udb::Waypoint_t record = found->second;
    record.position = window_->GetProjector().ScreenToPosition({point.x, point.y});
    record.time = glo::Time_t();
    UpdateWaypointAndRoutes(currentWaypoint_, record);
}

void Pointer_t::EndExtendRoute(std::uint32_t, pal::gui::Point_t point)
{
    glo::Assert(band1_ != nullptr, "Pointer", 694);
    udb::WaypointId_t drop;
    try {
        drop = window_->WaypointForRoutePoint(point);
    } catch (const glo::OutOfRange_t&) {
        // No waypoint can be had for this point, so the route stays as it is and the drag goes on.
        return;
    }
    udb::Database_t& database = PointerUserData();
    const auto found = database.GetRoutes().find(editedRoute_);
    glo::Assert(found != database.GetRoutes().end(), "Pointer", 711);
    udb::Route_t route = found->second;
    if (route.points.empty()) return;
    if (state_ == kExtendBack) {
        const std::size_t last = PointerLastVia(route);
        // Dropping on the present end would add a leg from a waypoint to itself, so it is ignored.
        if (last != std::string::npos && PointerSameName(route.points[last].id, drop)) return;
        // The new point gets an empty leg. Recalculate then fills the leg of the point before it,
        // which now leads here.
        route.points.push_back(udb::RouteWaypoint_t(drop, udb::Path_t()));
        RouteLegs_t::Recalculate(route, route.points.size() - 1, database);
    } else {
        if (PointerSameName(route.points.front().id, drop)) return;
        route.points.insert(route.points.begin(), udb::RouteWaypoint_t(drop, udb::Path_t()));
        // At index 0 there is no predecessor, so only the leg from the new first point to the old
        // one is built.
        RouteLegs_t::Recalculate(route, 0, database);
    }
    database.UpdateRoute(editedRoute_, route);
    currentWaypoint_ = drop;
    database.EndTransaction();
    // The state is kept, so each further click extends the route again. The old band goes, and a
    // new one starts at the waypoint just added.
    DeleteBands();
    if (state_ != kExtendFront && state_ != kExtendBack) return;  // a database reaction reset the tool
    const auto dropped = database.GetWaypoints().find(currentWaypoint_);
    if (dropped == database.GetWaypoints().end()) return;
    anchor_ = dropped->second.position;
    band1_ = std::make_unique<gdi::XorLine_t>(*window_, PointerScreen(window_->GetProjector(), anchor_), 2, true);
}

// Tells whether dropping on this waypoint would alter the route without putting the same waypoint
// twice in a row. EndInsertVia and EndMoveVia check it before editing, and CanDropAtCursor uses it
// for the point under the mouse.
bool Pointer_t::DropChanges(const udb::WaypointId_t& drop)
{
    const udb::RouteTable_t& routes = PointerUserData().GetRoutes();
    const auto found = routes.find(editedRoute_);
    glo::Assert(found != routes.end(), "Pointer", 634);
    // Inserting and moving work on routeCopy_, to which viaIndex_ refers; extending works on the
    // stored route.
    const udb::Route_t& route = state_ == kInsertVia || state_ == kMoveVia ? routeCopy_ : found->second;
    if (route.points.empty()) return false;
    switch (state_) {
    case kExtendFront:
        return !PointerSameName(route.points.front().id, drop);
    case kExtendBack: {
        const std::size_t last = PointerLastVia(route);
        return last == std::string::npos || !PointerSameName(route.points[last].id, drop);
    }
    case kInsertVia: {
        const std::size_t next = PointerViaAfter(route, viaIndex_);
        // Either end of the split leg is refused: between A and B, a drop on A or B would give A A
        // B or A B B.
        return !PointerSameName(route.points[viaIndex_].id, drop) &&
               (next == std::string::npos || !PointerSameName(route.points[next].id, drop));
    }
    case kMoveVia: {
        const std::size_t before = PointerViaBefore(route, viaIndex_);
        const std::size_t after = PointerViaAfter(route, viaIndex_);
        // A drop on the via point itself changes nothing, and one on a neighbour would repeat that
        // neighbour, so these are refused.
        return !PointerSameName(route.points[viaIndex_].id, drop) &&
               (before == std::string::npos || !PointerSameName(route.points[before].id, drop)) &&
               (after == std::string::npos || !PointerSameName(route.points[after].id, drop));
    }
    default:
        return false;
    }
}

void Pointer_t::EndInsertVia(std::uint32_t, pal::gui::Point_t point)
{
    glo::Assert(band1_ && band2_, "Pointer", 774);
    udb::WaypointId_t drop;
    try {
        drop = window_->WaypointForRoutePoint(point);
    } catch (const glo::OutOfRange_t&) {
        return;
    }
    if (!DropChanges(drop)) return;
    const std::size_t end = PointerViaAfter(routeCopy_, viaIndex_);
    // With the state idle, the notification from the update below is ignored and cannot be taken
    // for a foreign change to the route.
    Reset();
    udb::Database_t& database = PointerUserData();
    try {
        // The point goes directly before the next via point. In V0 g g V3 with viaIndex_ 0, end is
        // 3 and the result is V0 g g N V3; Recalculate then removes the generated points and
        // builds both legs.
        routeCopy_.points.insert(routeCopy_.points.begin() + static_cast<std::ptrdiff_t>(end),
                                 udb::RouteWaypoint_t(drop, udb::Path_t()));
        RouteLegs_t::Recalculate(routeCopy_, end, database);
        database.UpdateRoute(editedRoute_, routeCopy_);
        database.EndTransaction();
    } catch (const udb::KeyNotFound_t&) {
        // The route was erased meanwhile.
    }
}

void Pointer_t::EndMoveVia(std::uint32_t, pal::gui::Point_t point)
{
    glo::Assert(band1_ && band2_, "Pointer", 839);
    udb::WaypointId_t drop;
    try {
        drop = window_->WaypointForRoutePoint(point);
    } catch (const glo::OutOfRange_t&) {
        return;
    }
    if (!DropChanges(drop)) return;
    // As in EndInsertVia, the drag ends before the update; routeCopy_ and viaIndex_ survive the
    // reset and are used below.
    Reset();
    udb::Database_t& database = PointerUserData();
    try {
        // Only the key in the route changes, so the waypoint that stood here keeps its own
        // position and record.
        routeCopy_.points[viaIndex_].id = drop;
        RouteLegs_t::Recalculate(routeCopy_, viaIndex_, database);
        database.UpdateRoute(editedRoute_, routeCopy_);
        database.EndTransaction();
    } catch (const udb::KeyNotFound_t&) {
    }
}

// Looks for an existing waypoint at the mouse, first the held one, then, if no map feature is
// under the cursor, the first hit. The range test leaves out kMoveWaypoint, which edits no route.
bool Pointer_t::CanDropAtCursor(pal::gui::Point_t point)
{
    if (!IsActive() || state_ < kExtendFront || state_ > kMoveVia) return false;
    glo::Optional_t<udb::WaypointId_t> candidate;
    if (window_->GetHeldWaypoint().IsSet()) {
        candidate = window_->GetHeldWaypoint();
    } else if (window_->GetFeatureUnderCursor().kind == map::NrstFeature_t::kNone) {
        const udb::WaypointIdSet_t hits = window_->WaypointsAtPoint(point);
        if (!hits.empty()) candidate = *hits.begin();
    }
    if (!candidate.IsSet()) {
        const auto found = PointerUserData().GetRoutes().find(editedRoute_);
        glo::Assert(found != PointerUserData().GetRoutes().end(), "Pointer", 634);
        // Without an existing waypoint at the mouse, the drop cannot repeat one of the route's
        // points, so it is allowed.
        return true;
    }
    return DropChanges(candidate.Get());
}

// --- database reactions (the user database, while a route edit is under way)

void Pointer_t::RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey)
{
    // A renamed route stays under edit: the tool takes over the new key, which the later lookups
    // and the update need.
    if (state_ >= kExtendFront && state_ <= kMoveVia && !(oldKey < editedRoute_) && !(editedRoute_ < oldKey))
        editedRoute_ = newKey;
}

void Pointer_t::RoutesCleared()
{
    if (state_ >= kExtendFront && state_ <= kMoveVia) Reset();
}

void Pointer_t::RouteErased(const udb::RouteId_t& key)
{
    // Only the erasure of the route under edit cancels the drag; other routes do not matter.
    if (state_ >= kExtendFront && state_ <= kMoveVia && !(key < editedRoute_) && !(editedRoute_ < key)) Reset();
}

void Pointer_t::RouteUpdated(const udb::RouteId_t& key, const udb::Route_t& route)
{
    if (state_ < kExtendFront || state_ > kMoveVia || key < editedRoute_ || editedRoute_ < key) return;
    // Extending reads the route's end afresh, so it survives any change that leaves a point.
    // Inserting and moving depend on routeCopy_ and viaIndex_, which no longer fit once the stored
    // sequence of points differs.
    if (state_ == kExtendFront || state_ == kExtendBack) {
        if (route.points.empty()) Reset();
    } else if (PointerRoutesDiffer(route, routeCopy_)) {
        Reset();
    }
}

} // namespace app
