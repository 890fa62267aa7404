// APP_MapWindowMessages.cpp - the main map window's message map: every command and update entry
// with its handler, searched in table order before the map display's own commands.

#include "APP_MapWindow.h"

namespace app {

namespace {

using MapWindowEntry_t = MapWindow_t::MessageEntry_t;
using MapWindowKind_t = MapWindow_t::MessageEntry_t::Kind_t;

// Maps command ids to the main window's handlers through one table that serves both running a
// command and updating its menu item or pane. RunCommand and UpdateCommandUi scan the table in
// order and stop at the first entry that covers the id and has the right kind. The message entry
// points OnCommand and OnUpdateCommand try this table first and fall back to the base class when
// it has no match. GetPaneText uses the same update entries to obtain a status text on demand.
MapWindowEntry_t MapWindowCommand(std::uint32_t id, void (MapWindow_t::*handler)())
{
    return {MapWindowKind_t::kCommand, id, id, handler, nullptr, nullptr};
}

// A range entry passes the id to its handler, which is how one handler can tell the commands of
// the range apart.
MapWindowEntry_t MapWindowCommandRange(std::uint32_t first, std::uint32_t last, void (MapWindow_t::*handler)(std::uint32_t))
{
    return {MapWindowKind_t::kCommandRange, first, last, nullptr, handler, nullptr};
}

// An update entry may share its id with a command entry; the kind keeps them apart, so the order
// between the two does not matter.
MapWindowEntry_t MapWindowUpdate(std::uint32_t id, void (MapWindow_t::*handler)(CmdUi_t&))
{
    return {MapWindowKind_t::kUpdate, id, id, nullptr, nullptr, handler};
}

// The handler has the same form as for a single id and can read the actual one from ui.id.
MapWindowEntry_t MapWindowUpdateRange(std::uint32_t first, std::uint32_t last, void (MapWindow_t::*handler)(CmdUi_t&))
{
    return {MapWindowKind_t::kUpdateRange, first, last, nullptr, nullptr, handler};
}

} // namespace

// The table is built at the first call and lives until the program ends, so the reference returned
// stays valid.
const std::vector<MapWindow_t::MessageEntry_t>& MapWindow_t::MessageMap()
{
    using W = MapWindow_t;
    // Order counts between entries of the same kind that cover the same id, where the first one
    // wins. Commands and updates need not be grouped alike: ids 33887 to 33891 are one command
    // range but four update entries. Ids 33911 and 33912 run the same toggle yet have different
    // update handlers, one for the menu text and one for the check mark.
    static const std::vector<MessageEntry_t> table = {
        // commands
        MapWindowCommand(9209, &W::OnCenterOnVessel),
        MapWindowCommand(9197, &W::OnFind),
        MapWindowCommand(33848, &W::OnFindNearCurrentPosition),
        MapWindowCommand(33886, &W::OnGoToNearCurrentPosition),
        MapWindowCommandRange(33887, 33891, &W::OnFindPage),
        MapWindowCommand(33885, &W::OnGoToRecent),
        MapWindowCommand(32870, &W::OnFindRecent),
        MapWindowCommand(33901, &W::OnAddFavorite),
        MapWindowCommand(9191, &W::OnZoomToSelection),
        MapWindowCommand(9203, &W::OnNewRoute),
        MapWindowCommand(33930, &W::OnCelestialInfo),
        MapWindowCommand(33851, &W::OnNewWaypoint),
        MapWindowCommand(33928, &W::OnSetHomeHere),
        MapWindowCommand(57635, &W::OnEditCut),
        MapWindowCommand(57634, &W::OnEditCopy),
        MapWindowCommand(57637, &W::OnEditPaste),
        MapWindowCommand(9190, &W::OnDeleteSelection),
        MapWindowCommand(9204, &W::OnCopyRoute),
        MapWindowCommand(9259, &W::OnNewRouteAlt),
        MapWindowCommand(9200, &W::OnSelectionProperties),
        MapWindowCommand(9201, &W::OnRemoveWaypointsFromRoute),
        MapWindowCommand(kCmdHandTool, &W::OnHandTool),
        MapWindowCommand(9187, &W::OnZoomToMostDetailedCmd),
        MapWindowCommand(9188, &W::OnZoomToLeastDetailedCmd),
        MapWindowCommand(kCmdPointerTool, &W::OnPointerTool),
        MapWindowCommand(kCmdRulerTool, &W::OnRulerTool),
        MapWindowCommand(kCmdResetTool, &W::OnResetTool),
        MapWindowCommand(kCmdWaypointTool, &W::OnWaypointTool),
        MapWindowCommand(9183, &W::OnZoomInCmd),
        MapWindowCommand(9184, &W::OnZoomOutCmd),
        MapWindowCommand(kCmdZoomTool, &W::OnZoomTool),
        MapWindowCommand(33850, &W::OnFollowVessel),
        MapWindowCommand(33859, &W::OnAutoZoom),
        MapWindowCommand(33903, &W::OnFollowWithAutoZoom),
        MapWindowCommand(33911, &W::OnToggleOrientation),
        MapWindowCommand(33912, &W::OnToggleOrientation),
        // update entries
        MapWindowUpdate(33888, &W::OnUpdateFindPage),
        MapWindowUpdate(33886, &W::OnUpdateGoToNearCurrentPosition),
        MapWindowUpdate(33848, &W::OnUpdateFindNearCurrentPosition),
        MapWindowUpdate(9197, &W::OnUpdateFind),
        MapWindowUpdate(33891, &W::OnUpdateFindPage),
        MapWindowUpdate(33887, &W::OnUpdateFindPage),
        MapWindowUpdateRange(33889, 33890, &W::OnUpdateFindPage),
        MapWindowUpdate(33885, &W::OnUpdateGoToRecent),
        MapWindowUpdate(9191, &W::OnUpdateZoomToSelection),
        MapWindowUpdateRange(57634, 57635, &W::OnUpdateEditCutCopy),
        MapWindowUpdate(9259, &W::OnUpdateNewRouteAlt),
        MapWindowUpdate(57637, &W::OnUpdateEditPaste),
        MapWindowUpdate(9190, &W::OnUpdateDeleteSelection),
        MapWindowUpdate(9204, &W::OnUpdateCopyRoute),
        MapWindowUpdate(9200, &W::OnUpdateSelectionProperties),
        MapWindowUpdate(9201, &W::OnUpdateRemoveWaypointsFromRoute),
        MapWindowUpdate(kCmdHandTool, &W::OnUpdateHandTool),
        MapWindowUpdate(kPanePosition, &W::OnUpdatePositionPane),
        MapWindowUpdate(kPaneToolStatus, &W::OnUpdateToolPane),
        MapWindowUpdate(9187, &W::OnUpdateZoomToMostDetailed),
        MapWindowUpdate(9188, &W::OnUpdateZoomToLeastDetailed),
        MapWindowUpdate(kCmdPointerTool, &W::OnUpdatePointerTool),
        MapWindowUpdate(kCmdRulerTool, &W::OnUpdateRulerTool),
        MapWindowUpdate(kCmdWaypointTool, &W::OnUpdateWaypointTool),
        MapWindowUpdate(9183, &W::OnUpdateZoomIn),
        MapWindowUpdate(9184, &W::OnUpdateZoomOut),
        MapWindowUpdate(kCmdZoomTool, &W::OnUpdateZoomTool),
        MapWindowUpdate(33850, &W::OnUpdateFollowVessel),
        MapWindowUpdate(33911, &W::OnUpdateOrientationMenu),
        MapWindowUpdate(33912, &W::OnUpdateOrientationButton),
        MapWindowUpdate(33859, &W::OnUpdateAutoZoom),
        MapWindowUpdateRange(9212, 9228, &W::OnUpdateContextItem),
        MapWindowUpdate(33854, &W::OnUpdateContextItem),
        MapWindowUpdate(33858, &W::OnUpdateContextItem),
        MapWindowUpdate(33924, &W::OnUpdateContextItem),
        MapWindowUpdate(33931, &W::OnUpdateContextItem),
    };
    return table;
}

// Returns whether a handler was found, not whether the command achieved anything. An id that has
// just update entries gives false, so the caller can pass it on.
bool MapWindow_t::RunCommand(std::uint32_t id)
{
    for (const MessageEntry_t& entry : MessageMap()) {
        // Single entries have first equal to last, so one range test serves both forms.
        if (id < entry.first || id > entry.last) continue;
        // The kind is tested before the call because the pointers for the other forms are null in
        // this entry.
        if (entry.kind == MessageEntry_t::Kind_t::kCommand) {
            (this->*entry.command)();
            return true;
        }
        // For id 33889 the find-page entry matches, since it lies between 33887 and 33891, and the
        // handler receives 33889.
        if (entry.kind == MessageEntry_t::Kind_t::kCommandRange) {
            (this->*entry.commandRange)(id);
            return true;
        }
    }
    return false;
}

// The handler writes its answer into ui. With no matching entry ui is left untouched and false
// lets the caller use its own fallback.
bool MapWindow_t::UpdateCommandUi(CmdUi_t& ui)
{
    for (const MessageEntry_t& entry : MessageMap()) {
        if (ui.id < entry.first || ui.id > entry.last) continue;
        // Both update kinds store their handler in the same member, so one branch serves them.
        if (entry.kind == MessageEntry_t::Kind_t::kUpdate || entry.kind == MessageEntry_t::Kind_t::kUpdateRange) {
            (this->*entry.update)(ui);
            return true;
        }
    }
    return false;
}

// Runs the pane's update handler at once instead of waiting for the next update round;
// ShowToolStatusText relies on this. A pane without an entry, or a handler that sets no text,
// gives an empty string.
std::string MapWindow_t::GetPaneText(std::uint32_t paneId)
{
    CmdUi_t ui;
    ui.id = paneId;
    if (!UpdateCommandUi(ui)) return {};
    return ui.text.value_or(std::string());
}

bool MapWindow_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    // A notification code other than 0 goes straight to the base class. The sign is checked before
    // the cast, as -1 would turn into 4294967295.
    if (code == 0 && sourceId > 0 && RunCommand(static_cast<std::uint32_t>(sourceId))) return true;
    return map::Window_t::OnCommand(sourceId, code);
}

void MapWindow_t::OnUpdateCommand(std::int32_t id, pal::gui::CommandState_t& state)
{
    // Ids of 0 or below have no entry here and would become large numbers in the unsigned id.
    if (id <= 0) return;
    CmdUi_t ui;
    ui.id = static_cast<std::uint32_t>(id);
    // The present state is copied in first, so a handler that sets one field leaves the other as
    // it was: OnUpdateFollowVessel writes just the check mark.
    ui.enabled = state.enabled;
    ui.checked = state.checked;
    if (!UpdateCommandUi(ui)) {
        // The base class gets the original state, which has not been changed up to this point.
        map::Window_t::OnUpdateCommand(id, state);
        return;
    }
    // The enabled and checked fields are carried back; a text set by the handler is not passed on
    // by this route.
    state.enabled = ui.enabled;
    state.checked = ui.checked;
}

std::int64_t MapWindow_t::OnMessage(const pal::gui::Message_t& message)
{
    // This message is answered here and its result returned directly; the rest go to the base
    // class.
    if (message.message == kMsgShowProductNotice) return OnShowProductRestrictions();
    return map::Window_t::OnMessage(message);
}

} // namespace app
