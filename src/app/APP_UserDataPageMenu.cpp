// APP_UserDataPageMenu.cpp - the edit commands (cut, copy, paste) and the context menu of the
// user-data list pages, and the waypoints page's own items in it.

#include "APP_FormView.h"

#include "afx/AFX_Clipboard.h"
#include "app/data/APP_WaypointDialog.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_ClipboardBridge.h"
#include "app/views/APP_ContextMenu.h"
#include "app/views/APP_Favorites.h"
#include "app/views/APP_MapPrompts.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_Selection.h"
#include "app/views/APP_SelectionEdit.h"
#include "pal/gui/PAL_Menu.h"
#include "udb/UDB_WaypointPreferences.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QTreeView>

namespace app {

namespace {

// Carries the edit commands and the right-click menus of the list pages. A watcher on a list's
// viewport turns the right click into ShowContextMenu, which builds the items, waits for a choice
// and hands it on: for user data first to the page's own OnMenuCommand, then to OnCmdMsg, and last
// to the main window through NavigationEntry_t. User-data pages work on the shared Selection_t,
// while the favourites page works on the names selected in its own list. The two ids here exist
// only inside the menu and are exchanged for real commands before they are sent.
constexpr std::uint32_t kMenuDelete = 9229;
constexpr std::uint32_t kMenuZoomTo = 9230;

pal::MenuItem_t Command(std::uint32_t id, const std::string& text, bool enabled = true)
{
    pal::MenuItem_t item;
    item.id = id;
    item.text = text;
    if (!enabled) item.flags = pal::kMenuGrayed;
    return item;
}

pal::MenuItem_t Separator()
{
    pal::MenuItem_t item;
    item.kind = pal::MenuItemKind_t::kSeparator;
    return item;
}

// The right click on a list (its viewport gets the event) and, when pressed is given, every press
// of a mouse button, handed on before the list sees it.
class ListMenuWatcher_t : public QObject {
public:
    // Without pressed, mouse presses pass through with no extra call.
    explicit ListMenuWatcher_t(std::function<void(QPoint)> show, std::function<void()> pressed = {})
        : show_(std::move(show)), pressed_(std::move(pressed))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The press is reported but not consumed: the function goes on to return false, so the
        // list still handles its own selection afterwards. A context-menu event is consumed, so
        // the list does not act on it as well.
        if (event->type() == QEvent::MouseButtonPress && pressed_) pressed_();
        if (event->type() != QEvent::ContextMenu) return false;
        show_(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

private:
    std::function<void(QPoint)> show_;
    std::function<void()> pressed_;
};

udb::Name_t PageNamePrefix() { return udb::Name_t(udb::WaypointPreferences().name.Get()); }

} // namespace

// One function answers two questions. With ui it only reports whether the command is available,
// and without ui it carries the command out. True means that the id belongs to this page, even
// when nothing could be done, as with no document open.
bool UserDataPage_t::OnEditCommand(std::uint32_t id, CmdUi_t* ui)
{
    if (id != kCmdEditCut && id != kCmdEditCopy && id != kCmdEditPaste) return false;
    if (ui != nullptr) {
        // Paste depends on what the clipboard holds; cut and copy depend on something being
        // selected.
        ui->enabled = Document_t::Exists() && (id == kCmdEditPaste ? ClipboardHasUserData() : Selection_t::Instance().Total() > 0);
        return true;
    }
    if (!Document_t::Exists()) return true;
    if (id == kCmdEditCut) Cut();
    else if (id == kCmdEditCopy) Copy();
    else Paste();
    return true;
}

// Puts the selection on the clipboard twice over, as binary items in the user-data formats and as
// plain text, then lets AddClipboardData add to it. False means that there was no document or
// nothing selected, in which case the clipboard object is never created; Cut relies on this
// result.
bool UserDataPage_t::Copy()
{
    const Selection_t& selection = Selection_t::Instance();
    if (!Document_t::Exists() || selection.Total() == 0) return false;
    // The one selected track also goes in its own formats, as the map window's copy puts it.
    const std::vector<udb::ClipboardItem_t> items =
        SelectionClipboardItems(Document_t::GetDatabase(), selection, PageNamePrefix(), udb::WaypointPreferences().NameLength());
    std::string text;
    AppendSelectionText(text);
    afx::OClipboard_t out;
    for (const udb::ClipboardItem_t& item : items) out.AddBinary(UserDataClipFormat(item.format), item.bytes);
    out.AddText(text);
    AddClipboardData(out);
    return true;
}

void UserDataPage_t::Cut()
{
    // Deleting comes strictly after a successful copy, so data that did not reach this point of
    // the copy stay in the document. The deletion itself is the main window's command; if no
    // sender is set, a cut amounts to a copy.
    if (!Copy()) return;
    if (const auto& send = NavigationEntry_t::Instance().sendToMainWindow) send(kCmdDeleteSelection);
}

void UserDataPage_t::Paste()
{
    const MergeQuestions_t questions = PasteMergeQuestions();
    PasteIntoDocument(&questions);
}

// Needs the list's window, so a call before it exists does nothing. The page owns the watcher,
// whose functions capture this. Calling again replaces the old watcher, and Qt drops a destroyed
// event filter by itself.
void UserDataPage_t::WatchContextMenu()
{
    if (!list_.HasWindow()) return;
    menuWatcher_ = std::make_unique<ListMenuWatcher_t>([this](QPoint at) { ShowContextMenu({at.x(), at.y()}); },
                                                       [this] { KeepOnlyOwnKind(); });
    // The filter sits on the viewport because a scroll area's mouse and context-menu events arrive
    // there and not at the view itself.
    list_.View()->viewport()->installEventFilter(menuWatcher_.get());
}

void UserDataPage_t::ShowContextMenu(pal::gui::Point_t screenPoint)
{
    const Selection_t& selection = Selection_t::Instance();
    const std::size_t n = selection.Total();
    const std::size_t users = selection.GetUserWaypoints().size();
    const std::string description = selection.GetDescription();
    std::vector<pal::MenuItem_t> items;
    // The page's own items come first, and a page that adds some ends them with a separator.
    AddMenuItems(items);
    items.push_back(Command(kCmdEditCut, Text(8957), n > 0));
    items.push_back(Command(kCmdEditCopy, Text(8958), n > 0));
    items.push_back(Command(kCmdEditPaste, Text(8959)));
    items.push_back(Command(kMenuDelete, Text(9065, {description}), n > 0));
    items.push_back(Separator());
    items.push_back(Command(kMenuZoomTo, Text(9067, {description}), n > 0));
    // True when the selection is nothing but user waypoints. Three of them give n = 3 and users =
    // 3, so properties are offered for the group; two of them and a route give n = 3 and users =
    // 2, so the item is plain and grey. A single route has users = 0 but n = 1 and gets the text
    // with its description.
    const bool allUsers = users > 0 && users == n;
    // Properties: of the user waypoints, of the one item, else the plain text and disabled.
    const std::string properties = allUsers ? Text(9257) : n == 1 ? Text(9068, {description}) : Text(8964);
    items.push_back(Command(kCmdSelectionProperties, properties, n == 1 || allUsers));
    const std::uint32_t chosen = pal::gui::TrackPopupMenu(this, screenPoint, items);
    // Zero means that the menu was closed without a choice. The page's own items are tried before
    // the general commands.
    if (chosen == 0 || OnMenuCommand(chosen)) return;
    // The edit commands are the page's own, whichever view is active.
    if (OnCmdMsg(chosen, nullptr)) return;
    // What nobody here took goes to the main window; the two menu-only ids are translated first,
    // the others keep their number.
    const std::uint32_t command = chosen == kMenuDelete ? kCmdDeleteSelection : chosen == kMenuZoomTo ? kCmdZoomToSelection : chosen;
    if (const auto& send = NavigationEntry_t::Instance().sendToMainWindow) send(command);
}

// Gives another page the same right-click watcher, whose class is local to this file; the caller
// therefore holds it as a plain QObject. No press function is passed, so presses change nothing
// beyond what the list does itself. The caller must keep watcher alive for as long as the menu
// should work.
void WatchFavoritesMenu(ListPage_t& page, std::unique_ptr<QObject>& watcher, std::function<void(pal::gui::Point_t)> show)
{
    if (!page.GetList().HasWindow()) return;
    watcher = std::make_unique<ListMenuWatcher_t>([show = std::move(show)](QPoint at) { show({at.x(), at.y()}); });
    page.GetList().View()->viewport()->installEventFilter(watcher.get());
}

void FavoritesPage_t::ShowContextMenu(pal::gui::Point_t screenPoint)
{
    // Favourites are not part of Selection_t, so a selection of user data left from elsewhere is
    // dropped before this menu opens. The items below are enabled by the names selected in this
    // list.
    Selection_t::Instance().Clear();
    const std::size_t selected = SelectedNames().size();
    const std::vector<pal::MenuItem_t> items = {Command(kCmdRun, Text(7230), selected == 1), Command(kCmdDeleteSelection, Text(7231), selected > 0),
                                                Separator(), Command(kCmdSelectionProperties, Text(7232), selected == 1),
                                                Command(kCmdAdd, Text(7233))};
    const std::uint32_t chosen = pal::gui::TrackPopupMenu(this, screenPoint, items);
    // These items already carry real command ids, so no translation is needed; the null ui means
    // carry out.
    if (chosen != 0) OnCmdMsg(chosen, nullptr);
}

// Follows the same protocol as OnEditCommand: ui asks for the state, no ui runs the command.
// Commands that need one favourite check the count again when run, since they can arrive by
// another way than the menu.
bool FavoritesPage_t::OnCmdMsg(std::uint32_t id, CmdUi_t* ui)
{
    const std::vector<std::string> names = SelectedNames();
    switch (id) {
    case kCmdEditCut:
    case kCmdEditCopy:
    case kCmdEditPaste:
        // Favourites are no user data: nothing to cut, copy or paste here.
        if (ui != nullptr) ui->enabled = false;
        return true;
    case kCmdDeleteSelection:
        if (ui != nullptr) ui->enabled = !names.empty();
        else if (DeleteFavoritesAsked(names)) FillFavorites(false);
        return true;
    case kCmdSelectionProperties:
        if (ui != nullptr) {
            ui->enabled = names.size() == 1;
        } else if (names.size() == 1) {
            for (const Favorite_t& f : rows_)
                if (f.name == names.front()) {
                    // A copy: the refill replaces the rows.
                    const Favorite_t old = f;
                    if (EditFavoriteByDialog(old, nullptr)) FillFavorites(true);
                    // Leaving at once is required: after a refill the loop would go on over rows
                    // that have been replaced.
                    break;
                }
        }
        return true;
    case kCmdAdd:
        // The test of ui comes first, so a mere query for the state never opens the dialog.
        if (ui == nullptr && AddFavoriteByDialog(nullptr)) FillFavorites(false);
        return true;
    case kCmdRun:
        if (ui != nullptr) ui->enabled = names.size() == 1;
        else if (names.size() == 1) RunSelected();
        return true;
    case kSelectAllCommand:
        if (ui != nullptr) {
            ui->enabled = list_.HasWindow() && list_.GetItemCount() > 0;
        } else if (list_.HasWindow()) {
            Selection_t::Instance().Clear();
            for (std::int32_t row = 0; row < list_.GetItemCount(); ++row) list_.SetItemState(row, pal::gui::kLvisSelected, pal::gui::kLvisSelected);
        }
        return true;
    default:
        return false;
    }
}

void WaypointsPage_t::AddMenuItems(std::vector<pal::MenuItem_t>& items)
{
    // These items act on one waypoint, so several selected rows, or none, add nothing, not even
    // the separator.
    if (list_.GetSelectedCount() != 1) return;
    MapWindow_t* map = WaypointDialogMapWindow();
    if (map != nullptr && map->HasProduct() && map->GetProduct().GetRoutingFlag() != 0) items.push_back(Command(kCmdGoTo, Text(413)));
    if (map != nullptr && map->HasProduct() && map->GetBaseMap().IsOpen()) items.push_back(Command(kCmdFindNearHere, Text(9150)));
    items.push_back(Command(kCmdNewRouteFromSelection, Text(9258)));
    items.push_back(Separator());
}

bool WaypointsPage_t::OnMenuCommand(std::uint32_t command)
{
    const std::int32_t row = list_.GetNextItem(-1, pal::gui::kLvniSelected);
    // The item data is an index into keys_, which need not equal the row. Without a selected row,
    // keys_.size() serves as "none", and the same bounds check below also rejects an index that is
    // out of range.
    const auto item = row >= 0 ? static_cast<std::size_t>(list_.GetItemData(row)) : keys_.size();
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    switch (command) {
    case kCmdGoTo:
        if (item < keys_.size() && entry.goTo) entry.goTo(keys_[item]);
        return true;
    case kCmdFindNearHere:
        if (item < keys_.size() && entry.findNear && Document_t::Exists()) {
            const auto found = Document_t::GetDatabase().GetWaypoints().find(keys_[item]);
            // The key may no longer be in the database although the list still shows it, so the
            // result of find is checked before its position is used.
            if (found != Document_t::GetDatabase().GetWaypoints().end()) entry.findNear(found->second.position, std::string());
        }
        return true;
    case kCmdNewRouteFromSelection:
        if (entry.newRouteDialog) entry.newRouteDialog(true);
        return true;
    // True above means that the command was this page's, even if nothing happened, and ends the
    // handling in ShowContextMenu; false lets it go on to OnCmdMsg and the main window.
    default:
        return false;
    }
}

// Gives a key only when exactly one row is selected and its item data is a valid index into keys_;
// the menu items and their commands both start from this check.
std::optional<udb::RouteId_t> RoutesPage_t::GetSelectedRoute() const
{
    if (list_.GetSelectedCount() != 1) return std::nullopt;
    const std::int32_t row = list_.GetNextItem(-1, pal::gui::kLvniSelected);
    const auto item = row >= 0 ? static_cast<std::size_t>(list_.GetItemData(row)) : keys_.size();
    if (item >= keys_.size()) return std::nullopt;
    return keys_[item];
}

void RoutesPage_t::OnProperties()
{
    const Selection_t& selection = Selection_t::Instance();
    // Both tests are needed: a total of 1 may be an item of another kind, and one route may be
    // selected together with other items.
    if (selection.Total() != 1 || selection.GetRoutes().size() != 1) return;
    if (const auto& dialog = NavigationEntry_t::Instance().routeDialog) dialog(*selection.GetRoutes().begin());
}

void RoutesPage_t::AddMenuItems(std::vector<pal::MenuItem_t>& items)
{
    if (!GetSelectedRoute()) return;
    const NavigationEntry_t& entry = NavigationEntry_t::Instance();
    MapWindow_t* map = WaypointDialogMapWindow();
    if (map != nullptr && map->HasProduct() && map->GetProduct().GetRoutingFlag() != 0) items.push_back(Command(kCmdNavigateRoute, Text(414)));
    items.push_back(Command(kCmdCopyRoute, Text(8955)));
    // Greyed when the entry point has not been set, instead of being left out.
    items.push_back(Command(kCmdReverseRoute, Text(9264), static_cast<bool>(entry.reverseStoredRoute)));
    items.push_back(Command(kCmdRecalculateRoute, Text(9265), static_cast<bool>(entry.recalculateStoredRoute)));
    items.push_back(Separator());
}

bool RoutesPage_t::OnMenuCommand(std::uint32_t command)
{
    // Navigating and copying a route are offered in the menu but not handled here; false passes
    // them on to OnCmdMsg and then to the main window.
    if (command != kCmdReverseRoute && command != kCmdRecalculateRoute) return false;
    std::optional<udb::RouteId_t> key = GetSelectedRoute();
    const NavigationEntry_t& entry = NavigationEntry_t::Instance();
    // A cancelled calculation leaves the stored route as it was (the entry points end quietly).
    if (key && command == kCmdReverseRoute && entry.reverseStoredRoute) entry.reverseStoredRoute(*key);
    if (key && command == kCmdRecalculateRoute && entry.recalculateStoredRoute) entry.recalculateStoredRoute(*key);
    return true;
}

} // namespace app
