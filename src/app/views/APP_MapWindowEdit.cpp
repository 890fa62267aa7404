// APP_MapWindowEdit.cpp - editing the selection on the main map and the clipboard.

#include "APP_MapWindow.h"

#include "APP_ClipboardBridge.h"
#include "APP_MapPrompts.h"
#include "APP_NavigationEntry.h"
#include "APP_NewWaypointDialog.h"
#include "APP_Selection.h"
#include "APP_SelectionEdit.h"
#include "afx/AFX_Clipboard.h"
#include "afx/AFX_Dialog.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "udb/UDB_WaypointPreferences.h"

namespace app {

namespace {

// Carries out the map's edit commands on the shared selection and the document's database, and
// sets the state of their menu items. Copying turns the selection into clipboard blocks plus plain
// text, and cutting is a copy followed by a second command. Pasting reads the blocks back through
// a clipboard source, merges them into the database and puts its questions through the shared
// prompts. Copy and paste both take the name prefix and length from the waypoint preferences.
// Delete, route removal, route copy and a successful paste end by asking the views to update.
udb::Name_t MapEditNamePrefix()
{
    return udb::Name_t(udb::WaypointPreferences().name.Get());
}

std::uint32_t MapEditNameLength()
{
    return udb::WaypointPreferences().NameLength();
}

// Does nothing without a document or without an installed callback, so the commands can call it
// unconditionally.
void MapEditUpdateViews()
{
    if (Document_t::Exists() && Document_t::Get().updateViews) Document_t::Get().updateViews(0);
}

// The plain text of a copy: the selected items' names, one a line.
std::string MapEditSelectionText(const Selection_t& selection)
{
    std::string text;
    // The break goes before a line once there is text, so the result has no trailing one: "A" and
    // "B" give "A\r\nB".
    const auto line = [&text](const std::string& s) {
        if (!text.empty()) text += "\r\n";
        text += s;
    };
    for (const udb::WaypointId_t& k : selection.GetWaypoints()) line(k.name.GetText());
    for (const udb::RouteId_t& k : selection.GetRoutes()) line(k.name.GetText());
    for (const udb::TrackId_t& k : selection.GetTracks()) line(k.Text());
    return text;
}

// False for an empty selection, decided before the clipboard object is made; OnEditCut relies on
// this result before it goes on.
bool MapEditCopy()
{
    const Selection_t& selection = Selection_t::Instance();
    if (selection.Total() == 0) return false;
    // Built before the OClipboard_t exists, so an exception here comes before the clipboard is
    // involved.
    const std::vector<udb::ClipboardItem_t> items =
        SelectionClipboardItems(Document_t::GetDatabase(), selection, MapEditNamePrefix(), MapEditNameLength());
    afx::OClipboard_t out;
    for (const udb::ClipboardItem_t& item : items) out.AddBinary(UserDataClipFormat(item.format), item.bytes);
    out.AddText(MapEditSelectionText(selection));
    return true;
}

} // namespace

// Both writing and reading come through here, so the two sides register the same name. Each space
// becomes an underscore: "a b c" is registered as "a_b_c".
std::uint32_t UserDataClipFormat(const std::string& udbFormat)
{
    std::string name = udbFormat;
    for (char& c : name)
        if (c == ' ') c = '_';
    return afx::RegisterClipboardFormat(name);
}

bool UserDataClipSource_t::IsFormatAvailable(const std::string& format) const
{
    return clipboard_.Offers(UserDataClipFormat(format));
}

bool UserDataClipSource_t::GetBytes(const std::string& format, std::string& bytes) const
{
    const std::uint32_t id = UserDataClipFormat(format);
    const std::string* block = clipboard_.Block(id);
    // A missing format is reported by the result alone; the caller's bytes stay as they were.
    if (block == nullptr) return false;
    bytes = afx::DecodeClipBinary(reinterpret_cast<const std::uint8_t*>(block->data()), block->size(), id);
    return true;
}

bool ClipboardHasUserData()
{
    const afx::IClipboard_t clipboard;
    return udb::CanPaste(UserDataClipSource_t(clipboard), udb::ClipboardKind_t::kDatabase);
}

MapPrompts_t& MapPrompts_t::Instance()
{
    // Made on the first call and shared from then on. The first function returns the dialog's
    // DoModal result as a number, the second the id of the button pressed, which callers compare
    // with kIdYes or kIdOk.
    static MapPrompts_t prompts{
        [](const std::string& text, const std::string& caption) {
            afx::GenericQueryDialog_t dialog(text, caption);
            return static_cast<int>(dialog.DoModal());
        },
        [](const std::string& text, std::uint32_t flags) {
            return pal::gui::MessageBox(pal::gui::kNoWindow, text, "Tarvik", flags);
        },
    };
    return prompts;
}

void MapWindow_t::OnDeleteSelection()
{
    udb::Database_t& database = Document_t::GetDatabase();
    DeleteQuestions_t ask;
    ask.routedWaypoint = [](const std::string& name) { return MapPrompts_t::Instance().query(Text(9074, {name}), Text(9075)); };
    // Anything but Yes counts as a refusal.
    ask.trackLog = [] {
        return MapPrompts_t::Instance().message(Text(9076), pal::gui::kMbYesNo | pal::gui::kMbIconQuestion) ==
               pal::gui::kIdYes;
    };
    DeleteSelection(database, Selection_t::Instance(), ask);
    // Has to follow the deletion, so that the selection is checked against the database as it now
    // stands. The selection holds keys, and OnSelectionProperties asserts that a selected waypoint
    // can still be found.
    SelectionKeeper_t::Prune(Selection_t::Instance(), database);
    MapEditUpdateViews();
}

void MapWindow_t::OnRemoveWaypointsFromRoute()
{
    // The same test as in the update handler, so the command does nothing where its item is
    // disabled. It also covers the case of no document, before GetDatabase is called.
    if (!RemoveFromRouteText(true)) return;
    RemoveWaypointsFromRoutes(Document_t::GetDatabase(), Selection_t::Instance());
    MapEditUpdateViews();
}

void MapWindow_t::OnCopyRoute()
{
    if (Selection_t::Instance().RouteCount() != 1) return;
    CopySelectedRoute(Document_t::GetDatabase(), Selection_t::Instance());
    MapEditUpdateViews();
}

void MapWindow_t::OnEditCut()
{
    // Command 9190 goes through the message map and runs only after a successful copy; an empty
    // selection or an exception while copying stops the cut there.
    if (MapEditCopy()) RunCommand(9190);
}

void MapWindow_t::OnEditCopy()
{
    MapEditCopy();
}

void MapWindow_t::OnEditPaste()
{
    const MergeQuestions_t questions = PasteMergeQuestions();
    PasteIntoDocument(&questions);
}

void RecalculateRouteCopy(udb::Route_t& route, udb::Database_t& database)
{
    // Stands in when no map source is installed or it returns null, so the router gets a map
    // object in either case. Declared before the router so that it outlives it.
    const mpl::Map_t closed;
    const NavigationEntry_t& entry = NavigationEntry_t::Instance();
    const mpl::Map_t* map = entry.routeMap ? entry.routeMap() : nullptr;
    AutoRouter_t router(AutoRouteRequest_t{RoutePreferences_t::Instance(), route, map != nullptr ? *map : closed, database, false, {}, 0, false});
    router.CalcRoute();
}

MergeQuestions_t PasteMergeQuestions()
{
    MergeQuestions_t questions;
    questions.ask = [](const std::string& text, const std::string& caption) { return MapPrompts_t::Instance().query(text, caption); };
    questions.recalculate = &RecalculateRouteCopy;
    return questions;
}

void PasteIntoDocument(const MergeQuestions_t* questions)
{
    if (!Document_t::Exists()) return;
    const afx::IClipboard_t clipboard;
    const UserDataClipSource_t source(clipboard);
    PasteResult_t result;
    // A stopped route calculation ends silently, while other program exceptions go on to the
    // message below.
    try {
        result = PasteUserData(source, Document_t::GetDatabase(), MapEditNamePrefix(), MapEditNameLength(), questions);
    } catch (const RouteAborted_t&) {
        // The user stopped a route calculation: the document takes the unfinished merge back.
        Document_t::Get().CommitChange();
        return;
    } catch (const glo::Exception_t& e) {
        // A merge cut short: the document rolls back what it had taken in.
        Document_t::Get().CommitChange();
        result = PasteResult_t();
        // The text must not be empty, because the test below takes an empty error for success.
        result.error = *e.what() != 0 ? std::string(e.what()) : std::string("the user data could not be merged");
    }
    if (!result.error.empty()) {
        MapPrompts_t::Instance().message(Text(9268, {result.error}), pal::gui::kMbOk | pal::gui::kMbIconWarning);
        return;
    }
    // Nothing was pasted and nothing failed: no message and no view update.
    if (!result.pasted) return;
    if (!result.renamed.empty() && Document_t::Get().reportConversions) {
        Document_t::Get().reportConversions(result.renamed);
    } else if (!result.renamed.empty()) {
        std::string text;
        // Each pair starts with a line break, so the list stands below the heading text: A renamed
        // to B adds "\nA → B".
        for (const auto& [from, to] : result.renamed) text += "\n" + from.name.GetText() + " \u2192 " + to.name.GetText();
        MapPrompts_t::Instance().message(Text(62803) + text, pal::gui::kMbOk | pal::gui::kMbIconInformation);
    }
    MapEditUpdateViews();
}

void MapWindow_t::OnZoomToSelection()
{
    const Selection_t& selection = Selection_t::Instance();
    map::Registry_t& settings = MapSettings();
    // Any setting other than All counts as hidden, even one that still shows some of the routes.
    const bool routesHidden =
        selection.RouteCount() != 0 && settings.displayRoutes.Get() != map::Registry_t::DisplayUserData_t::All;
    const bool tracksHidden =
        selection.TrackCount() != 0 && settings.displayTracks.Get() != map::Registry_t::DisplayUserData_t::All;
    bool routesCount = true, tracksCount = true;
    if (routesHidden || tracksHidden) {
        // 486 asks about both kinds, 487 about routes alone, 488 about tracks alone.
        const std::uint32_t question = routesHidden && tracksHidden ? 486 : routesHidden ? 487 : 488;
        const bool ok = MapPrompts_t::Instance().message(Text(question), pal::gui::kMbOkCancel | pal::gui::kMbIconQuestion) ==
                        pal::gui::kIdOk;
        if (ok) {
            if (routesHidden) settings.displayRoutes.Set(map::Registry_t::DisplayUserData_t::All);
            if (tracksHidden) settings.displayTracks.Set(map::Registry_t::DisplayUserData_t::All);
            MarkForRedraw();
        } else {
            // Cancel does not stop the zoom; it only leaves the hidden kinds out of the box. With
            // a waypoint and a hidden route selected, the waypoint alone counts. If the box ends
            // up empty, ZoomToBox does nothing.
            routesCount = !routesHidden;
            tracksCount = !tracksHidden;
        }
    }
    ZoomToBox(SelectionBox(Document_t::GetDatabase(), selection, routesCount, tracksCount));
}

void MapWindow_t::ZoomToBox(const geo::Box_t& box)
{
    if (box.IsEmpty()) return;
    const geo::Position_t& ne = box.GetNorthEast();
    const geo::Position_t& sw = box.GetSouthWest();
    if (ne.GetLatitude() == sw.GetLatitude() && ne.GetLongitude() == sw.GetLongitude() &&
        ne.GetElevation() == sw.GetElevation()) {
        // A single point has no extent to work out a scale from, so the map is only moved.
        SetCenter(ne);
        return;
    }
    ZoomToArea(box);
}

void MapWindow_t::OnSelectionProperties()
{
    // The cases are tried in the order waypoints, routes, tracks: with one waypoint and one route
    // selected, the waypoint's properties open.
    const Selection_t& selection = Selection_t::Instance();
    udb::Database_t& database = Document_t::GetDatabase();
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    // One waypoint of any kind (one from the map data is shown only), or several of the user's.
    if (entry.waypointDialog && (selection.WaypointCount() == 1 ||
                                 (selection.WaypointCount() > 1 && selection.GetUserWaypoints().size() == selection.WaypointCount()))) {
        entry.waypointDialog(selection.GetWaypoints());
        return;
    }
    // Reached with one waypoint only when no waypoint dialog is installed.
    if (selection.WaypointCount() == 1) {
        const udb::WaypointId_t key = *selection.GetWaypoints().begin();
        const auto found = database.GetWaypoints().find(key);
        glo::Assert(found != database.GetWaypoints().end(), __FILE__, __LINE__);
        if (found->first.type == udb::WaypointId_t::kUser) {
            NewWaypointDialog_t dialog(database, found->first, GetWidget(), NewWaypointDialog_t::Purpose_t::kProperties);
            // The transaction is ended only when the dialog reports success.
            if (NewWaypointDialog_t::Runner()(dialog)) database.EndTransaction();
        }
        // Waypoints taken from map data have their own dialog, not part of the program yet.
        return;
    }
    // Several user waypoints need the installed dialog; without it the command stops here instead
    // of going on to a route or track selected with them.
    if (selection.WaypointCount() >= 2 && selection.GetUserWaypoints().size() == selection.WaypointCount()) return;
    if (selection.RouteCount() == 1) {
        if (entry.routeDialog) entry.routeDialog(*selection.GetRoutes().begin());
        return;
    }
    if (selection.TrackCount() == 1) {
        // Stays empty when there is no context point; the track dialog is called all the same.
        glo::Optional_t<geo::Position_t> at;
        if (GetContextPoint()) at = GetProjector().ScreenToPosition(map::IntPoint_t{GetContextPoint()->x, GetContextPoint()->y});
        if (entry.trackDialog) entry.trackDialog(*selection.GetTracks().begin(), at);
    }
}

void MapWindow_t::OnUpdateDeleteSelection(CmdUi_t& ui)
{
    const Selection_t& selection = Selection_t::Instance();
    ui.enabled = selection.Total() > 0;
    ui.text = Text(9064, {selection.GetDescription()});
}

void MapWindow_t::OnUpdateRemoveWaypointsFromRoute(CmdUi_t& ui)
{
    const std::optional<std::string> text = RemoveFromRouteText(true);
    ui.enabled = text.has_value();
    // When the removal does not apply, the item keeps its present text and is only disabled.
    if (text) ui.text = *text;
}

void MapWindow_t::OnUpdateCopyRoute(CmdUi_t& ui)
{
    ui.enabled = Selection_t::Instance().RouteCount() == 1;
}

void MapWindow_t::OnUpdateEditCutCopy(CmdUi_t& ui)
{
    ui.enabled = Selection_t::Instance().Total() > 0;
}

void MapWindow_t::OnUpdateEditPaste(CmdUi_t& ui)
{
    ui.enabled = ClipboardHasUserData();
}

void MapWindow_t::OnUpdateZoomToSelection(CmdUi_t& ui)
{
    const Selection_t& selection = Selection_t::Instance();
    ui.enabled = selection.Total() > 0;
    ui.text = Text(9066, {selection.GetDescription()});
}

void MapWindow_t::OnUpdateSelectionProperties(CmdUi_t& ui)
{
    const Selection_t& selection = Selection_t::Instance();
    const std::size_t total = selection.Total();
    // The test for more than zero keeps an empty selection, where 0 equals 0, from passing as all
    // user waypoints.
    const bool allUserWaypoints = total > 0 && selection.GetUserWaypoints().size() == total;
    ui.enabled = total == 1 || allUserWaypoints;
    // This case comes first, so even a single user waypoint gets 9257. One route gets 9096 with
    // its description; an empty or mixed selection gets 9266 and is disabled.
    if (allUserWaypoints) ui.text = Text(9257);
    else if (total != 1) ui.text = Text(9266);
    else ui.text = Text(9096, {selection.GetDescription()});
}

std::optional<std::string> MapWindow_t::RemoveFromRouteText(bool menuBarItem) const
{
    if (!Document_t::Exists()) return std::nullopt;
    // The app:: is needed: inside the class the plain name finds this member, which takes one
    // argument, and hides the free function. An empty text becomes no value, so callers have one
    // thing to test.
    std::string text = app::RemoveFromRouteText(Document_t::GetDatabase(), Selection_t::Instance(), menuBarItem);
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace app
