// APP_MiniMapWindow.cpp - the overview map of the active route page: the active route, the
// selected point's turn arrow, the vessel, the north arrow and the main map's view frame.

#include "app/views/APP_MiniMapWindow.h"

#include "app/shell/APP_Document.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationLinks.h"
#include "app/views/APP_Vessel.h"
#include "gdi/GDI_Exception.h"
#include "gdi/GDI_Savers.h"
#include "gdi/GDI_Selectors.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_String.h"
#include "map/MAP_Constants.h"
#include "map/gui/MAP_Styles.h"
#include "map/draw/MAP_LabelDraw.h"
#include "map/gui/MAP_DirectionArrow.h"
#include "tdb/TDB_Exception.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "udb/gui/UDB_DrawRoute.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <cmath>

namespace app {

namespace {

// Keeps a second, smaller map in step with the main one. Listener calls and the page's selection
// change the stored state (product, centre, angle, vessel marker), invalidating the window where
// needed; the painting hooks read that state later. Draw first empties the records of the previous
// paint, then shows either the background with a message or the map, over which the hooks lay
// route, arrows, marker and frame. The turn arrow's geometry is worked out in free functions on
// positions, and only DrawTurnArrow converts it to pixels. Attach must come before product changes
// are handled, as these read the main map.
constexpr double kMiniMapArrowMetres = 30.0;
constexpr double kMiniMapShortSegment = 0.5;
constexpr double kMiniMapDegreesPerRadian = 57.29577951308239;

// Halves round away from zero, 2.5 to 3 and -2.5 to -3, so offsets of opposite sign stay mirror
// images.
std::int32_t MiniMapNear(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// Two keys are the same when neither sorts before the other, so a difference that operator<
// ignores does not count.
bool MiniMapSameName(const udb::WaypointId_t& a, const udb::WaypointId_t& b) { return !(a < b) && !(b < a); }

pal::gui::Point_t MiniMapScreen(const map::Projector_t& projector, const geo::Position_t& position)
{
    const map::IntPoint_t p = projector.PositionToScreen(position);
    return {p.x, p.y};
}

geo::Vector_t MiniMapVector(const geo::Position_t& a, const geo::Position_t& b)
{
    return geo::Vector_t(geo::PositionPair_t(a, b));
}

geo::Position_t MiniMapGo(const geo::Position_t& from, double distance, double bearing)
{
    return geo::PositionPair_t(geo::Vector_t(from, distance, bearing)).Second();
}

// The first route point, from the start, with the key's name; the end when none.
std::size_t MiniMapFindRoutePoint(const udb::Route_t& route, const udb::WaypointId_t& key)
{
    // A result equal to points.size() means not found, so callers must compare before they index.
    for (std::size_t i = 0; i < route.points.size(); ++i)
        if (MiniMapSameName(route.points[i].id, key)) return i;
    return route.points.size();
}

// Manoeuvre kinds the guidance never announces.
bool MiniMapSilentKind(std::uint8_t kind) { return kind == 0 || kind == 11 || kind == 20 || kind == 21 || kind == 26; }

// The announced-point test: a generated point with a silent manoeuvre is passed over; via
// points and every point of a route without road legs pass.
bool MiniMapAnnounced(const udb::Route_t& route, std::size_t index, const udb::Database_t& database)
{
    // One calculated leg anywhere makes the whole route a road route, and its generated points are
    // then filtered.
    bool roadRoute = false;
    for (const udb::RouteWaypoint_t& point : route.points)
        if (point.leg.type == udb::Path_t::kCalculated) roadRoute = true;
    if (!roadRoute) return true;
    const udb::WaypointId_t& key = route.points[index].id;
    if (!key.IsRouteNode()) return true;
    const auto found = database.GetWaypoints().find(key);
    // A generated point that is not in the database, or has no manoeuvre, counts as not announced.
    if (found == database.GetWaypoints().end() || !found->second.maneuver.IsSet()) return false;
    return !MiniMapSilentKind(found->second.maneuver.Get());
}

} // namespace

// --- the geometry of the turn arrow

TurnArrowLine_t TurnArrowLine(const std::vector<geo::Position_t>& incomingLeg,
                              const std::vector<geo::Position_t>& outgoingLeg)
{
    TurnArrowLine_t result;
    // Outgoing: from the point along its own leg, every segment counted.
    std::vector<geo::Position_t> outgoing;
    // A leg of fewer than two positions has no direction: the bearing stays unset and the result
    // is empty.
    if (outgoingLeg.size() >= 2) {
        outgoing.push_back(outgoingLeg.front());
        double sum = 0;
        for (std::size_t i = 1; i < outgoingLeg.size(); ++i) {
            const geo::Vector_t segment = MiniMapVector(outgoingLeg[i - 1], outgoingLeg[i]);
            // The bearing is updated before the cut below, so the segment that reaches the limit
            // counts too. Segments under 0.5 m leave the earlier bearing in place, as their
            // direction says little about the road.
            if (segment.GetDistance() >= kMiniMapShortSegment) result.bearing = segment.GetBearing();
            // With segments of 20 m and 25 m the first is taken whole (sum 20); the second would
            // reach 45, so the line ends 30 - 20 = 10 m along it. A leg shorter than 30 m is taken
            // whole.
            if (sum + segment.GetDistance() < kMiniMapArrowMetres) {
                sum += segment.GetDistance();
                outgoing.push_back(outgoingLeg[i]);
                continue;
            }
            // The segment's end is taken as it is when it falls exactly on the limit, or when no
            // bearing is known along which to place a cut.
            if (sum + segment.GetDistance() == kMiniMapArrowMetres || !result.bearing.IsSet())
                outgoing.push_back(outgoingLeg[i]);
            else
                outgoing.push_back(MiniMapGo(outgoingLeg[i - 1], kMiniMapArrowMetres - sum, result.bearing.Get()));
            break;
        }
    }
    // Past this test outgoing holds at least the route point itself, which outgoing.front() below
    // relies on.
    if (!result.bearing.IsSet()) return result;
    // Incoming: back from the point along the previous leg; short segments add nothing.
    std::vector<geo::Position_t> incoming;
    // Without a usable previous leg the arrow consists of the outgoing part alone.
    if (incomingLeg.size() >= 2) {
        incoming.push_back(incomingLeg.back());
        double sum = 0;
        for (std::size_t i = incomingLeg.size() - 1; i > 0; --i) {
            const geo::Vector_t segment = MiniMapVector(incomingLeg[i - 1], incomingLeg[i]);
            // Counting a short segment as zero means that only one of 0.5 m or more can reach the
            // limit, so the cut below uses a dependable bearing. In exchange the incoming part can
            // be a little longer than 30 m: ten segments of 0.4 m add nothing here but 4 m in the
            // outgoing sum.
            const double length = segment.GetDistance() >= kMiniMapShortSegment ? segment.GetDistance() : 0.0;
            if (sum + length < kMiniMapArrowMetres) {
                sum += length;
                incoming.push_back(incomingLeg[i - 1]);
                continue;
            }
            // The cut is measured from the segment's end nearer to the route point, hence the
            // bearing turned by 180 degrees.
            if (sum + length == kMiniMapArrowMetres)
                incoming.push_back(incomingLeg[i - 1]);
            else
                incoming.push_back(MiniMapGo(incomingLeg[i], kMiniMapArrowMetres - sum, segment.GetBearing() + 180.0));
            break;
        }
    }
    // The positions were gathered from the point backwards; reversing them gives the line in
    // travel direction, ending at the point.
    result.line.assign(incoming.rbegin(), incoming.rend());
    // The point itself ends the incoming part and starts the outgoing one: once.
    if (!result.line.empty() && result.line.back() == outgoing.front())
        result.line.insert(result.line.end(), outgoing.begin() + 1, outgoing.end());
    else
        result.line.insert(result.line.end(), outgoing.begin(), outgoing.end());
    return result;
}

// Screen y grows downwards. At angle 0 the base centre lies 10 pixels below the tip and the
// corners 3 pixels to each side: (x + 3, y + 10) and (x - 3, y + 10). At a quarter turn the base
// lies 10 pixels to the left, and the head points right.
std::vector<pal::gui::Point_t> TurnArrowHead(pal::gui::Point_t tip, double angle)
{
    const double s = std::sin(angle), c = std::cos(angle);
    const pal::gui::Point_t base{tip.x - 2 * MiniMapNear(5 * s), tip.y - 2 * MiniMapNear(-5 * c)};
    const pal::gui::Point_t side{MiniMapNear(3 * c), MiniMapNear(3 * s)};
    return {tip, {base.x + side.x, base.y + side.y}, {base.x - side.x, base.y - side.y}};
}

glo::Optional_t<double> ArrivalAngle(const std::vector<geo::Position_t>& leg)
{
    glo::Optional_t<double> angle;
    if (leg.size() < 2) return angle;
    // Walks back from the arrival end, overwriting the angle until a segment is long enough; if
    // none is, the leg's first segment decides. A last segment with bearing 90 gives -90, which
    // turns east upwards.
    for (std::size_t i = leg.size() - 1; i > 0; --i) {
        const geo::Vector_t segment = MiniMapVector(leg[i - 1], leg[i]);
        angle = -segment.GetBearing();
        if (segment.GetDistance() >= kMiniMapShortSegment) break;
    }
    return angle;
}

// --- the window

MiniMapWindow_t::MiniMapWindow_t() : map::Window_t(false)
{
    ReplaceProjector(true, 0.0);
    GetScale().SetScale(2147483648.0);
}

MiniMapWindow_t::~MiniMapWindow_t()
{
    // The listener sets are left first, so that no notification reaches the window while its
    // members are going.
    Detach();
    vessel_.reset();
    directionArrow_.reset();
}

void MiniMapWindow_t::Attach(MapWindow_t* mainMap, VesselUpdater_t* updater, ColorSchemeMonitor_t* monitor)
{
    // Leaving earlier sets first lets the window be attached again without being registered twice.
    Detach();
    glo::Assert(updater != nullptr, "Application", 372);
    glo::Assert(mainMap != nullptr, "TDB_ProductSelection", 106);
    monitor_ = monitor;
    if (monitor_) monitor_->AddListener(this);
    // Only plain pointers are kept, and Detach calls through them, so the updater, the main map
    // and the monitor must live until this window detaches or is destroyed.
    updater_ = updater;
    updater_->AddListener(this);
    mainMap_ = mainMap;
    mainMap_->GetProductSelection().AddListener(this);
    udb::GetWaypointImages().GetListeners().AddListener(this);
    imagesJoined_ = true;
    // The product the main map shows already: the page (and this map) may be made long after
    // it was chosen, and the next change could be hours away (the overview stayed grey).
    if (HasWindow() && mainMap_->HasProduct()) OnProductSelectionChanged();
}

void MiniMapWindow_t::Detach() noexcept
{
    // Detach also runs in the destructor and is noexcept, where an escaping exception would end
    // the program; so it is swallowed here.
    try {
        if (monitor_) monitor_->RemoveListener(this);
        if (updater_) updater_->RemoveListener(this);
        if (mainMap_) mainMap_->GetProductSelection().RemoveListener(this);
        if (imagesJoined_) udb::GetWaypointImages().GetListeners().RemoveListener(this);
    } catch (...) {
    }
    // Cleared whether or not a removal threw, which makes a second Detach do nothing.
    monitor_ = nullptr;
    updater_ = nullptr;
    mainMap_ = nullptr;
    imagesJoined_ = false;
}

void MiniMapWindow_t::SetNoRoute(bool noRoute)
{
    if (noRoute == noRoute_) return;
    noRoute_ = noRoute;
    // The selection belongs to the route that has gone. It does not come back when a route
    // returns; the page has to select a point again.
    if (noRoute_) selected_ = {};
    if (HasWindow()) Invalidate(true);
}

map::DirectionArrow_t& MiniMapWindow_t::GetDirectionArrow()
{
    // Made on first use, by a paint or by a caller, and kept from then on.
    if (!directionArrow_)
        directionArrow_ = std::make_unique<map::DirectionArrow_t>(*this, 0.0, 0xFFFFFF, 0, 20, 20, 28, 17);
    return *directionArrow_;
}

// --- hooks

void MiniMapWindow_t::SetCenter(const geo::Position_t& centre)
{
    // An unchanged centre ends here, without the base class being called.
    if (GetProjector().GetCenter() == centre) return;
    map::Window_t::SetCenter(centre);
}

void MiniMapWindow_t::Redraw()
{
    if (HasWindow()) Invalidate(true);
}

void MiniMapWindow_t::ChangeProduct(const tdb::Product_t& product, const std::string& text1, const std::string& text2)
{
    SetProductWithMessage(product, text1, text2);
}

void MiniMapWindow_t::Draw(pal::gui::Dc_t& target)
{
    // Cleared ahead of the no-route branch too, so the getters report nothing after a paint that
    // drew no frame or arrows.
    drawnFrame_.clear();
    drawnArrows_.clear();
    if (noRoute_) {
        DrawBackgroundOnly(target);
        return;
    }
    map::Window_t::Draw(target);
}

void MiniMapWindow_t::ToolPreDraw(pal::gui::Dc_t& target)
{
    map::Window_t::ToolPreDraw(target);
    if (vessel_) vessel_->UpdateShape();
    map::DirectionArrow_t& arrow = GetDirectionArrow();
    // The arrow takes the map's current angle at each paint, so ShowSelectedLeg need not tell it
    // about a turn.
    arrow.SetDirection(GetProjector().GetAngle());
    arrow.UpdateShape();
}

void MiniMapWindow_t::DrawOverlaysUnderLabels(pal::gui::Dc_t& target) { DrawActiveRoute(target); }

void MiniMapWindow_t::DrawWindowOverlays(pal::gui::Dc_t& target)
{
    // Later items cover earlier ones: the frame lies lowest, then the vessel, with the direction
    // arrow on top.
    DrawMainViewFrame(target);
    if (vessel_) vessel_->Draw(target);
    GetDirectionArrow().Draw(target);
}

void MiniMapWindow_t::UseBaseMap()
{
    const tdb::Product_t* base = tdb::ProductDir_t::Instance().FindProduct(tdb::ProductDir_t::kBuiltInCode);
    if (base) SetProductWithMessage(*base, glo::LoadString(kBaseMapString), std::string());
}

void MiniMapWindow_t::DrawBackgroundOnly(pal::gui::Dc_t& target)
{
    map::Window_t::DrawBackgroundOnly(target);
    DrawNoRouteText(target);
}

// --- listeners

void MiniMapWindow_t::OnColorSchemeChanged(Scheme_t scheme)
{
    ApplyColorScheme(scheme == Scheme_t::Night ? 1 : 0);
}

void MiniMapWindow_t::ImageListChanged() { Redraw(); }

void MiniMapWindow_t::UpdateVessel(const glo::Optional_t<geo::Position_t>& position,
                                   const glo::Optional_t<double>& heading)
{
    // Without a route, updates are dropped and an existing marker keeps its last place and
    // heading.
    if (noRoute_) return;
    if (!position.IsSet()) {
        // When the position is lost the marker stays where it was and only its heading goes.
        // Repaints are requested just for that change, so repeated updates without a position cost
        // nothing.
        if (vessel_ && vessel_->hasHeading) {
            vessel_->hasHeading = false;
            InvalidateMaps();
            if (HasWindow()) Invalidate(true);
        }
        return;
    }
    if (vessel_)
        vessel_->MoveTo(position.Get());
    else
        vessel_ = std::make_unique<Vessel_t>(*this, position.Get(), 0.0, kVesselRed, 24u, 16u);
    if (heading.IsSet()) {
        // The heading is relative to north while the marker is drawn on a turned map, so the map's
        // angle is added: a vessel heading 90 on a map turned by -90 gets 0 and points up.
        vessel_->SetHeading(GetProjector().GetAngle() + heading.Get());
        if (!vessel_->hasHeading) {
            vessel_->hasHeading = true;
            InvalidateMaps();
            if (HasWindow()) Invalidate(true);
        }
    } else if (vessel_->hasHeading) {
        vessel_->hasHeading = false;
        InvalidateMaps();
        if (HasWindow()) Invalidate(true);
    }
}

void MiniMapWindow_t::OnProductSelectionChanged()
{
    glo::Assert(mainMap_ != nullptr, "TDB_ProductSelection", 106);
    // Attach tests HasProduct before calling this, so attaching to a main map that has no product
    // yet does not throw.
    if (!mainMap_->HasProduct()) throw tdb::NoProductSelected_t("TDB_ProductSelection", 94);
    const tdb::Product_t product = mainMap_->GetProduct();
    // The HasProduct test matters at the start: shownProduct_ begins as 0, and the code alone
    // could take a product with code 0 for one already shown.
    if (static_cast<int>(product.GetCode()) == shownProduct_ && HasProduct()) return;
    shownProduct_ = static_cast<int>(product.GetCode());
    const std::string message =
        glo::StringReplace(glo::LoadString(kProductString), {product.GetName()}, __FILE__, __LINE__) +
        glo::LoadString(kProductTailString);
    SetProductWithMessage(product, message, std::string());
}

void MiniMapWindow_t::SetProductWithMessage(const tdb::Product_t& product, const std::string& message,
                                            const std::string& title)
{
    // The old centre is read before the product changes and kept unless the selected point is in
    // the active route's database, in which case the map goes to that point.
    geo::Position_t centre = GetProjector().GetCenter();
    if (selected_.IsSet() && Document_t::Exists()) {
        const udb::WaypointTable_t& table = Document_t::GetActiveRouteDatabase().GetWaypoints();
        const auto found = table.find(selected_.Get());
        if (found != table.end()) centre = found->second.position;
    }
    GetProductSelection().SetProduct(product);
    // Zoom index 25 from the least detailed level; a shorter table takes its most detailed level.
    const unsigned levels = GetScale().GetTable().GetLevelCount();
    // A table of 30 levels gives index 25, one of 20 gives 19. The table must have at least one
    // level, since levels - 1 is unsigned.
    GetScale().SetZoomIndex(levels > kZoomIndex ? kZoomIndex : levels - 1);
    InvalidateMaps();
    if (HasWindow()) Invalidate(true);
    const geo::Position_t rounded(centre.GetLatitude(), centre.GetLongitude());
    map::Window_t::SetProduct(product.GetBaseMapImage(), rounded, GetProjector().GetScale(), message, title);
    // Centres again only if SetProduct left the map elsewhere. The comparison uses the rebuilt
    // position because that is the one handed to SetProduct. The base method is called directly.
    if (GetProjector().GetCenter() != rounded) map::Window_t::SetCenter(rounded);
}

// --- the selected point

void MiniMapWindow_t::SetSelectedPoint(const udb::WaypointId_t& key)
{
    // The key is stored even when the database does not know it, in which case the centre stays.
    // DrawActiveRoute asserts that a stored key is a point of the route.
    selected_ = key;
    if (Document_t::Exists()) {
        const udb::WaypointTable_t& table = Document_t::GetActiveRouteDatabase().GetWaypoints();
        const auto found = table.find(key);
        if (found != table.end()) SetCenter(found->second.position);
    }
    ShowSelectedLeg(key);
}

void MiniMapWindow_t::ShowSelectedLeg(const udb::WaypointId_t& key)
{
    const udb::Database_t& database = Document_t::GetActiveRouteDatabase();
    // The first route in the database is taken as the active one, so there must be at least one.
    glo::Assert(!database.GetRoutes().empty(), "MiniMapWindow", 620);
    const udb::Route_t& route = database.GetRoutes().begin()->second;
    const std::size_t found = MiniMapFindRoutePoint(route, key);
    std::size_t start = found;
    // A via point directly after a generated point is shown by that point's approach. With the via
    // point at index 4 and a generated one at 3, start becomes 3 and the leg of point 2 is
    // examined first. DrawActiveRoute shifts its arrow in the same way.
    if (!key.IsRouteNode() && found != 0 && found < route.points.size() && route.points[found - 1].id.IsRouteNode())
        start = found - 1;
    glo::Optional_t<double> angle;
    std::size_t s = std::min(start, route.points.size());
    // A point's leg leads away from it, so the leg into start belongs to start - 1. If that leg
    // has no segment of 0.5 m or more, the search goes on into earlier legs. For the first point
    // the loop does not run.
    while (s > 0 && s <= route.points.size()) {
        --s;
        const std::vector<geo::Position_t>& leg = route.points[s].leg.points;
        if (leg.size() < 2) continue;
        bool done = false;
        for (std::size_t i = leg.size() - 1; i > 0; --i) {
            const geo::Vector_t segment = MiniMapVector(leg[i - 1], leg[i]);
            // Kept as a provisional answer in case no long enough segment turns up.
            angle = -segment.GetBearing();
            if (segment.GetDistance() >= kMiniMapShortSegment) {
                done = true;
                break;
            }
        }
        if (done) break;
    }
    // With no direction found, the map is set back to angle 0 rather than keeping the previous
    // point's angle.
    const double turn = angle.IsSet() ? angle.Get() : 0.0;
    // The maps are invalidated only for a real turn; selecting points along a straight road does
    // not cause it.
    if (GetProjector().GetAngle() != turn) {
        GetProjector().SetAngle(turn);
        InvalidateMaps();
        if (HasWindow()) Invalidate(true);
    }
}

// --- drawing

void MiniMapWindow_t::DrawActiveRoute(pal::gui::Dc_t& target)
{
    const udb::Database_t& database = Document_t::GetActiveRouteDatabase();
    const map::Projector_t& projector = GetProjector();
    const geo::Box_t visible = projector.GetVisibleBox();
    // The box query only tells whether a route is in view; the route drawn is the first in the
    // database.
    const udb::RouteIdSet_t routes = database.RoutesInBox(visible);
    if (routes.empty()) return;
    const int state = NavigatorState();
    if (state != 2 && state != 5 && state != 6 && state != 7 && state != 9) return;
    const udb::Route_t& route = database.GetRoutes().begin()->second;
    udb::DrawRoute(route, target, projector, 2, IsQuickDrawing());
    // Drawn after the route, so the via points' symbols lie over its line.
    DrawViaPoints(target, database.WaypointsInBox(visible), route);
    if (!selected_.IsSet()) return;
    const std::size_t point = MiniMapFindRoutePoint(route, selected_.Get());
    glo::Assert(point < route.points.size(), "MiniMapWindow", 314);
    // A generated point, or the first, gets its own arrow and one at the next announced point.
    // With 3 selected, 4 silent and 5 a via point, the arrows are at 3 and 5. For the first point
    // DrawTurnArrow draws nothing, so only the following arrow appears.
    if (route.points[point].id.IsRouteNode() || point == 0) {
        DrawTurnArrow(target, route, point);
        std::size_t next = point + 1;
        while (next < route.points.size() && !MiniMapAnnounced(route, next, database)) ++next;
        if (next < route.points.size()) DrawTurnArrow(target, route, next);
    } else if (route.points[point - 1].id.IsRouteNode()) {
        DrawTurnArrow(target, route, point - 1);
    } else {
        DrawTurnArrow(target, route, point);
    }
}

void MiniMapWindow_t::DrawViaPoints(pal::gui::Dc_t& target, const udb::WaypointIdSet_t& keys, const udb::Route_t& route)
{
    const udb::Database_t& database = Document_t::GetActiveRouteDatabase();
    for (const udb::WaypointId_t& key : keys) {
        // Generated points get no symbol.
        if (key.IsRouteNode()) continue;
        const auto found = database.GetWaypoints().find(key);
        // The keys come from a box query on this same database, so a missing entry would mean its
        // index and its table disagree.
        glo::Assert(found != database.GetWaypoints().end(), "MiniMapWindow", 602);
        udb::DrawWaypointAsRoutePoint(found->second, target, GetProjector(), found->first.name.GetText(), found->first,
                                      route);
    }
}

void MiniMapWindow_t::DrawTurnArrow(pal::gui::Dc_t& target, const udb::Route_t& route, std::size_t point)
{
    // The first point has no leg before it, and point - 1 would wrap around.
    if (point == 0 || point >= route.points.size()) return;
    const TurnArrowLine_t arrow = TurnArrowLine(route.points[point - 1].leg.points, route.points[point].leg.points);
    // This also covers a last point whose own leg has fewer than two positions: it gives no
    // bearing, so no arrow.
    if (!arrow.bearing.IsSet() || arrow.line.size() < 2) return;
    const map::Projector_t& projector = GetProjector();
    std::vector<pal::gui::Point_t> screen;
    screen.reserve(arrow.line.size());
    for (const geo::Position_t& p : arrow.line) screen.push_back(MiniMapScreen(projector, p));
    const pal::gui::Color_t colour = map::PaletteColor(1);
    gdi::SmartBrush_t brush(target, colour);
    gdi::SmartPen_t pen(target, pal::gui::PenStyle_t::kSolid, 2, colour);
    target.Polyline(screen);
    drawnArrows_.push_back(screen);
    // Both angles are in degrees, and their sum is the direction on the screen: bearing 90 on a
    // map turned by -90 gives 0, a head pointing straight up.
    const double angle = (projector.GetAngle() + arrow.bearing.Get()) / kMiniMapDegreesPerRadian;
    target.Polygon(TurnArrowHead(screen.back(), angle));
}

void MiniMapWindow_t::DrawNoRouteText(pal::gui::Dc_t& target)
{
    const std::string text = glo::LoadString(kNoRouteString);
    pal::gui::LogFont_t lf = map::LabelMapFont();
    // The added 360 is half the divisor and rounds to the nearest pixel: 9960 / 720 gives 13, so
    // the height is -13.
    lf.height = -((100 * 96 + 360) / 720);  // 10 points on a 96 dots-per-inch screen
    lf.weight = 700;
    const pal::gui::Font_t font(lf);
    gdi::TextSettingsSaver_t textSettings(target);
    gdi::BkModeSaver_t bkMode(target);
    gdi::SmartFont_t selected(target, &font);
    target.SetBkColor(0);
    target.SetBkMode(pal::gui::BkMode_t::kTransparent);
    target.SetTextColor(map::CurrentColorScheme == 1 ? 0xB0FFFF : 0x000000);
    target.SetTextAlign(0);
    const map::IntRect_t s = GetProjector().GetScreenRect();
    const pal::gui::Rect_t screen{s.left, s.top, s.right, s.bottom};
    // The first DrawText works on a copy, whose resulting size is then used to centre the text.
    pal::gui::Rect_t measured = screen;
    target.DrawText(text, measured, 0x411);
    pal::gui::Rect_t place = screen;
    // Text 80 wide on a screen 200 wide starts 60 from the left edge and ends at 140. Text at
    // least as wide as the screen keeps the full width; the height below is treated alike.
    if (measured.Width() < screen.Width()) {
        place.left = screen.left + (screen.Width() - measured.Width()) / 2;
        place.right = place.left + measured.Width();
    }
    if (measured.Height() < screen.Height()) {
        place.top = screen.top + (screen.Height() - measured.Height()) / 2;
        place.bottom = place.top + measured.Height();
    }
    target.DrawText(text, place, 0x11);
}

// The part of the map the main map window shows, as a frame over the overview.
void MiniMapWindow_t::DrawMainViewFrame(pal::gui::Dc_t& target)
{
    if (!mainMap_ || !mainMap_->HasProduct()) return;
    const map::Projector_t& main = mainMap_->GetProjector();
    const map::IntRect_t r = main.GetScreenRect();
    // An empty screen rectangle has no view to outline.
    if (r.right <= r.left || r.bottom <= r.top) return;
    const map::Projector_t& projector = GetProjector();
    std::vector<pal::gui::Point_t> frame;
    // The corners run around the rectangle in order. Each goes from the main map's screen to a
    // position and on to this screen, and since the two maps can be turned differently the result
    // may be slanted; so a closed polyline is drawn, not a rectangle.
    const map::IntPoint_t corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (const map::IntPoint_t& corner : corners)
        frame.push_back(MiniMapScreen(projector, main.ScreenToPosition(corner)));
    frame.push_back(frame.front());
    gdi::SmartPen_t pen(target, pal::gui::PenStyle_t::kSolid, 2, map::PaletteColor(1));
    target.Polyline(frame);
    // The repeated first corner only closed the line; the record keeps the four corners.
    frame.pop_back();
    drawnFrame_ = frame;
}

} // namespace app
