// APP_MapWindowMenu.cpp - the main map's context menu: built for the tool's state, the selected
// user data under the point, the clipboard and the fix; its items run here.

#include "APP_MapWindow.h"

#include "APP_ClipboardBridge.h"
#include "APP_ContextMenu.h"
#include "APP_MapObjects.h"
#include "APP_NavigationEntry.h"
#include "APP_NavigationLinks.h"
#include "APP_NewWaypointDialog.h"
#include "APP_Pointer.h"
#include "APP_RouteEdit.h"
#include "APP_Ruler.h"
#include "APP_Selection.h"
#include "APP_SelectionEdit.h"
#include "app/link/APP_PvtServer.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "map/MAP_NrstFeature.h"

#include <algorithm>

namespace app {

namespace {

// Builds the context menu for a point and carries out the item chosen. FillContextMenu collects
// the facts about the tool, the selection, the clipboard and the fix into one input, lets
// BuildContextMenu turn it into items, and asks the update handlers which to gray.
// OnContextCommand then receives the chosen id with the point: it replays mouse events to a tool,
// calls a helper for the place, or passes the id to RunCommand and finally to the application's
// main window. The two text methods serve both the menu's wording and the question whether an item
// exists.
constexpr std::uint32_t kMapMenuHomeName = 529;
constexpr std::uint32_t kMapMenuTideText = 6134;
constexpr std::uint32_t kMapMenuPropertiesText = 6121, kMapMenuCentreText = 6122;

// The route relation of the point: 1 on the one selected route without a waypoint, 3 at its
// first or last point, 2 at a via point it passes once, 4 on the one active route, else 0.
int MapMenuRouteRelation(const udb::Database_t& user, const udb::WaypointIdSet_t& waypointsHere,
                         const std::vector<udb::RouteId_t>& selectedRoutesHere, std::size_t activeRoutesHere)
{
    // Exactly one selected route at the point is needed for relations 1 to 3. With several
    // waypoints here, the first of the set decides.
    if (selectedRoutesHere.size() == 1) {
        if (waypointsHere.empty()) return 1;
        const udb::WaypointId_t& waypoint = *waypointsHere.begin();
        const auto found = user.GetRoutes().find(selectedRoutesHere.front());
        // A selected route must still be in the database; a stale selection fails here instead of
        // reading past the end.
        glo::Assert(found != user.GetRoutes().end(), __FILE__, __LINE__);
        const udb::Route_t& route = found->second;
        // Points are matched by equivalent name, not by the whole id.
        const auto same = [&waypoint](const udb::RouteWaypoint_t& p) { return udb::Name_t::IsEquivalent(p.id.name, waypoint.name); };
        // The ends are tested before counting, so a round trip that starts and finishes at the
        // waypoint gives 3 and not 0.
        if (!route.points.empty() && (same(route.points.front()) || same(route.points.back()))) return 3;
        std::size_t count = 0;
        for (const udb::RouteWaypoint_t& p : route.points)
            if (!p.id.IsRouteNode() && same(p)) ++count;
        // In a route A B C B D, C gives 2 and B gives 0, since B alone does not say which of its
        // two passes is meant.
        return count == 1 ? 2 : 0;
    }
    // Also reached with two or more selected routes here, not just with none.
    return activeRoutesHere == 1 ? 4 : 0;
}

// For these ids OnContextCommand skips ResetRightButton. The finish, stop and end-measuring items
// go on to send right-button events to the tool, which would otherwise arrive after a reset.
bool MapMenuKeepsRightButton(std::uint32_t id)
{
    return id == kCmdFinish || id == kCmdStopRuler || id == kCmdEndMeasuring || id == kCmdSetPosition || id == kCmdSetHome ||
           id == kCmdCelestialHere;
}

} // namespace

void MapWindow_t::FillContextMenu(std::vector<pal::MenuItem_t>& menu, pal::gui::Point_t point)
{
    const Selection_t& selection = Selection_t::Instance();
    ContextMenuInput_t in;
    const udb::WaypointIdSet_t waypointsHere = WaypointsAtPoint(point);
    const udb::WaypointIdSet_t selectedUser = selection.GetUserWaypoints();
    // Counts the waypoints that are both under the point and selected, so a selection elsewhere
    // does not affect the items for this place.
    for (const udb::WaypointId_t& k : waypointsHere)
        if (selectedUser.count(k) != 0) ++in.selectedWaypointsHere;
    const auto routesHere = RoutesAtPoint(point);
    std::vector<udb::RouteId_t> selectedRoutesHere;
    // The first list of routes is narrowed to the selected ones; the size of the second is passed
    // below as the number of active routes.
    for (const udb::RouteId_t& k : routesHere.first)
        if (selection.ContainsRoute(k)) selectedRoutesHere.push_back(k);
    in.selectedRoutesHere = selectedRoutesHere.size();

    // With another tool active, toolMode keeps its default. The extra pointer tests cover a
    // missing tool that equals a null GetTool.
    if (GetTool() == pointerTool_.get() && pointerTool_) in.toolMode = pointerTool_->GetState();
    else if (GetTool() == rulerTool_.get() && rulerTool_) in.toolMode = rulerTool_->GetState();
    // The route relation is worked out just for a tool in state 0, and needs an open document for
    // the database.
    if (in.toolMode == 0 && Document_t::Exists())
        in.routeRelation = MapMenuRouteRelation(Document_t::GetDatabase(), waypointsHere, selectedRoutesHere, routesHere.second.size());
    if (in.toolMode >= 5 && in.toolMode <= 8 && pointerTool_) in.canDropAtCursor = pointerTool_->CanDropAtCursor(point);

    // HasProduct comes first because the product and the base map are read only when there is one.
    in.productCanRoute = HasProduct() && GetProduct().GetRoutingFlag() != 0;
    in.hasOpenMap = HasProduct() && GetBaseMap().IsOpen();
    if (const std::optional<std::string> removal = RemoveFromRouteText(false)) in.removalText = *removal;
    // User data means waypoints, routes and tracks; the next line uses the total of the selection,
    // which the code treats as a separate question.
    in.userDataSelected = selection.WaypointCount() + selection.RouteCount() + selection.TrackCount() != 0;
    in.anythingSelected = selection.Total() != 0;
    in.canPaste = ClipboardHasUserData();
    const glo::Optional_t<ioa::PvtData_t>& fix = PvtServer_t::Instance().GetLastFix();
    // Setting the position by hand is offered when there is no usable fix or the simulator runs.
    // The order matters: Get is reached only once IsSet has held.
    in.offerSetPosition = !fix.IsSet() || !fix.Get().HasFix() || NavigationEntry_t::Instance().IsSimulatorRunning();
    // The home waypoint is recognised by its name in the language file, so a waypoint stored under
    // another name is not found.
    in.homeExists = Document_t::Exists() && Document_t::GetDatabase().GetWaypoints().count(udb::WaypointId_t(Text(kMapMenuHomeName))) != 0;
    in.selectionDescription = selection.GetDescription();
    in.centreText = GetFeatureMenuText();
    in.propertiesText = GetPropertiesMenuText();
    const map::NrstFeature_t& held = GetFeatureUnderCursor();
    in.tideStation = held.kind == map::NrstFeature_t::kPoint && held.type == 29;
    in.tideText = Text(kMapMenuTideText);

    for (pal::MenuItem_t& item : BuildContextMenu(in)) {
        if (item.kind == pal::MenuItemKind_t::kSeparator) {
            AppendMenuSeparator(menu);
            continue;
        }
        // Items whose part of the program is missing show grayed (their update handlers).
        CmdUi_t ui;
        ui.id = item.id;
        // The message map is asked first; an id without an update entry goes to
        // OnUpdateContextItem, whose default is enabled.
        if (!UpdateCommandUi(ui)) OnUpdateContextItem(ui);
        if (!ui.enabled) item.flags |= pal::kMenuGrayed;
        menu.push_back(std::move(item));
    }
}

bool MapWindow_t::OnContextCommand(std::uint32_t flags, pal::gui::Point_t point, std::uint32_t id)
{
    map::Tool_t* tool = GetTool();
    // The tool's right-button state is cleared before the command runs, except for the ids that
    // keep it.
    if (tool && !MapMenuKeepsRightButton(id)) tool->ResetRightButton();
    const Selection_t& selection = Selection_t::Instance();
    const bool userDataSelected = selection.WaypointCount() + selection.RouteCount() + selection.TrackCount() != 0;
    // Replays a left click at the menu's point, so the tool acts as if the user had clicked there.
    const auto click = [&flags, &point](map::Tool_t* t) {
        if (!t) return;
        t->OnLButtonDown(flags, point);
        t->OnLButtonUp(flags, point);
    };
    switch (id) {
    case 0: break;
    case kCmdCenterItem:
        // With user data selected, the item means the selection and not the feature under the
        // cursor; the properties item below decides in the same way.
        if (!userDataSelected) CenterOnFeature();
        else RunCommand(kCmdZoomToSelection);
        break;
    case kCmdPropertiesItem:
        if (!userDataSelected) map::Window_t::OnContextCommand(flags, point, id);
        else RunCommand(kCmdSelectionProperties);
        break;
    case kCmdTideItem: ShowTideAt(point); break;
    case kCmdNewWaypointHere: {
        ErasePopupsNow();
        try {
            // Taken as a copy, so the dialog's callback works on the feature chosen here even if
            // the cursor moves on.
            const map::NrstFeature_t held = GetFeatureUnderCursor();
            if (held.position) {
                const geo::Position_t at = *held.position;
                // The callback refers to locals of this block, so it must run before the dialog
                // call returns.
                RunNewWaypointDialog(Document_t::GetDatabase(), [this, &held, &at] { return CreateWaypointFromFeature(held, at, false); },
                                     GetWidget());
                MarkForRedraw();
            } else {
                // A feature without a position falls back to the place of the point itself.
                RunNewWaypointDialogAt(point);
            }
        } catch (const glo::OutOfRange_t&) {
        }
        break;
    }
    case kCmdToolClick:
    case kCmdDropHere:
    case kCmdRulerPoint: click(tool); break;
    case kCmdFinish:
    case kCmdStopRuler:
        if (tool) tool->OnRButtonUp(flags, point);
        break;
    case kCmdMoveWaypoint:
    case kCmdExtendRoute:
    case kCmdMoveRoutePoint:
    case kCmdInsertRoutePoint:
        if (pointerTool_) {
            // The tool is made active and reset before the click, so the click starts from a fresh
            // state. The id is not handed over: the pointer tool itself finds out what the click
            // means at this point.
            SetTool(pointerTool_.get());
            pointerTool_->Reset();
            click(pointerTool_.get());
        }
        break;
    case kCmdMeasure:
        if (rulerTool_) {
            SetTool(rulerTool_.get());
            rulerTool_->Reset();
            click(rulerTool_.get());
        }
        break;
    case kCmdEndMeasuring:
        if (tool) {
            // Sends a release and then one more full right click, where the finish item sends just
            // the release.
            tool->OnRButtonUp(flags, point);
            tool->OnRButtonDown(flags, point);
            tool->OnRButtonUp(flags, point);
        }
        break;
    case kCmdDeleteItem: RunCommand(kCmdDeleteSelection); break;
    case kCmdRemoveItem: RunCommand(kCmdRemoveFromRoute); break;
    case kCmdReverseRoute: ReverseHeldRoute(point); break;
    case kCmdRecalculateRoute: RecalculateHeldRoute(point); break;
    // The one item that returns its helper's result; the others end in true.
    case kCmdFindNearHere: return FindNearPoint(point);
    case kCmdGoTo: GoToPoint(point); break;
    case kCmdSetPosition: SetPositionHere(point); break;
    case kCmdSetHome: StoreHomeWaypoint(GetProjector().ScreenToPosition(map::IntPoint_t{point.x, point.y})); break;
    case kCmdCelestialHere: ShowCelestialAt(point); break;
    default:
        // The main menu's commands: the map window's own ones run here, the rest go to the
        // application's main window.
        if (!RunCommand(id) && NavigationEntry_t::Instance().sendToMainWindow) NavigationEntry_t::Instance().sendToMainWindow(id);
        break;
    }
    return true;
}

std::optional<std::string> MapWindow_t::GetPropertiesMenuText()
{
    const Selection_t& selection = Selection_t::Instance();
    const std::size_t total = selection.Total();
    const bool allUserWaypoints = total >= 2 && selection.GetUserWaypoints().size() == total;
    // One object, or two or more that are all user waypoints, are named by their description.
    // Three waypoints qualify; two waypoints and a route do not and take the general text.
    if (total == 1 || allUserWaypoints) return Text(9068, {selection.GetDescription()});
    // The map display's item, in the words of the language file.
    if (!map::Window_t::GetPropertiesMenuText()) return std::nullopt;
    return Text(kMapMenuPropertiesText);
}

std::optional<std::string> MapWindow_t::GetFeatureMenuText()
{
    const Selection_t& selection = Selection_t::Instance();
    // Any selection takes precedence over the feature under the cursor.
    if (selection.Total() != 0) return Text(9067, {selection.GetDescription()});
    // The base class decides whether there is an item at all; its wording is replaced by the
    // language file's.
    if (!map::Window_t::GetFeatureMenuText()) return std::nullopt;
    return Text(kMapMenuCentreText);
}

// Grays the items whose handler has not been set: many cases simply test whether the callback in
// NavigationEntry_t is filled.
void MapWindow_t::OnUpdateContextItem(CmdUi_t& ui)
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    const Selection_t& selection = Selection_t::Instance();
    switch (ui.id) {
    case kCmdGoTo: ui.enabled = entry.CanGoTo(); break;
    case kCmdFindNearHere: ui.enabled = static_cast<bool>(entry.findNear); break;
    case kCmdRecalculateRoute: ui.enabled = static_cast<bool>(entry.recalculateStoredRoute); break;
    case kCmdReverseRoute: {
        ui.enabled = static_cast<bool>(entry.reverseStoredRoute);
        // Without a handler, a held route can still be reversed if it has no route nodes and no
        // calculated legs.
        if (!ui.enabled && heldRoute_.IsSet() && Document_t::Exists()) {
            const auto found = Document_t::GetDatabase().GetRoutes().find(heldRoute_.Get());
            ui.enabled = found != Document_t::GetDatabase().GetRoutes().end();
            // ui.enabled stands first in the condition: for a route not found it is false, so the
            // end iterator is not read. It also stops the loop at the first point that does not
            // qualify, while a route without points stays enabled.
            for (std::size_t i = 0; ui.enabled && i < found->second.points.size(); ++i)
                ui.enabled = !found->second.points[i].id.IsRouteNode() && found->second.points[i].leg.type != udb::Path_t::kCalculated;
        }
        break;
    }
    case kCmdTideItem: ui.enabled = static_cast<bool>(entry.tideDialog); break;
    // Needs both the dialog and at least one selected user waypoint.
    case kCmdNewRouteFromSelection: ui.enabled = static_cast<bool>(entry.newRouteDialog) && !selection.GetUserWaypoints().empty(); break;
    case kCmdNavigateRoute:
    case kCmdSaveActiveRoute: ui.enabled = static_cast<bool>(entry.sendToMainWindow); break;
    default: ui.enabled = true; break;
    }
}

} // namespace app
