// APP_UserDataPageMenu.cpp - the context menu of the user-data list pages, and the waypoints
// page's own items in it.

#include "APP_FormView.h"

#include "app/data/APP_WaypointDialog.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_ContextMenu.h"
#include "app/views/APP_Favorites.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_Selection.h"
#include "pal/gui/PAL_Menu.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QTreeWidget>

namespace app {

namespace {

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

// The right click on a list (its viewport gets the event).
class ListMenuWatcher_t : public QObject {
public:
    explicit ListMenuWatcher_t(std::function<void(QPoint)> show) : show_(std::move(show)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu) return false;
        show_(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

private:
    std::function<void(QPoint)> show_;
};

} // namespace

void UserDataPage_t::WatchContextMenu()
{
    if (!list_.HasWindow()) return;
    menuWatcher_ = std::make_unique<ListMenuWatcher_t>([this](QPoint at) { ShowContextMenu({at.x(), at.y()}); });
    list_.Tree()->viewport()->installEventFilter(menuWatcher_.get());
}

void UserDataPage_t::ShowContextMenu(pal::gui::Point_t screenPoint)
{
    const Selection_t& selection = Selection_t::Instance();
    const std::size_t n = selection.Total();
    const std::size_t users = selection.GetUserWaypoints().size();
    const std::string description = selection.GetDescription();
    std::vector<pal::MenuItem_t> items;
    AddMenuItems(items);
    items.push_back(Command(kCmdEditCut, Text(8957), n > 0));
    items.push_back(Command(kCmdEditCopy, Text(8958), n > 0));
    items.push_back(Command(kCmdEditPaste, Text(8959)));
    items.push_back(Command(kMenuDelete, Text(9065, {description}), n > 0));
    items.push_back(Separator());
    items.push_back(Command(kMenuZoomTo, Text(9067, {description}), n > 0));
    const bool allUsers = users > 0 && users == n;
    items.push_back(Command(kCmdSelectionProperties, allUsers ? Text(9257) : Text(9068, {description}), n == 1 || allUsers));
    const std::uint32_t chosen = pal::gui::TrackPopupMenu(this, screenPoint, items);
    if (chosen == 0 || OnMenuCommand(chosen)) return;
    const std::uint32_t command = chosen == kMenuDelete ? kCmdDeleteSelection : chosen == kMenuZoomTo ? kCmdZoomToSelection : chosen;
    if (const auto& send = NavigationEntry_t::Instance().sendToMainWindow) send(command);
}

void WatchFavoritesMenu(ListPage_t& page, std::unique_ptr<QObject>& watcher, std::function<void(pal::gui::Point_t)> show)
{
    if (!page.GetList().HasWindow()) return;
    watcher = std::make_unique<ListMenuWatcher_t>([show = std::move(show)](QPoint at) { show({at.x(), at.y()}); });
    page.GetList().Tree()->viewport()->installEventFilter(watcher.get());
}

void FavoritesPage_t::ShowContextMenu(pal::gui::Point_t screenPoint)
{
    enum : std::uint32_t { kRun = 33902, kDelete = 9190, kEdit = 9200, kAdd = 33901 };
    const std::vector<std::string> names = SelectedNames();
    std::vector<pal::MenuItem_t> items = {Command(kRun, Text(7230), names.size() == 1), Command(kDelete, Text(7231), !names.empty()),
                                          Separator(), Command(kEdit, Text(7232), names.size() == 1), Command(kAdd, Text(7233))};
    const std::uint32_t chosen = pal::gui::TrackPopupMenu(this, screenPoint, items);
    bool changed = false;
    switch (chosen) {
    case kRun: RunSelected(); break;
    case kDelete: changed = DeleteFavoritesAsked(names); break;
    case kAdd: changed = AddFavoriteByDialog(nullptr); break;
    case kEdit:
        for (const Favorite_t& f : rows_)
            if (names.size() == 1 && f.name == names.front()) {
                changed = EditFavoriteByDialog(f, nullptr);
                break;
            }
        break;
    default: break;
    }
    if (changed) FillList();
}

void WaypointsPage_t::AddMenuItems(std::vector<pal::MenuItem_t>& items)
{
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
    const auto item = row >= 0 ? static_cast<std::size_t>(list_.GetItemData(row)) : keys_.size();
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    switch (command) {
    case kCmdGoTo:
        if (item < keys_.size() && entry.goTo) entry.goTo(keys_[item]);
        return true;
    case kCmdFindNearHere:
        if (item < keys_.size() && entry.findNear && Document_t::Exists()) {
            const auto found = Document_t::GetDatabase().GetWaypoints().find(keys_[item]);
            if (found != Document_t::GetDatabase().GetWaypoints().end()) entry.findNear(found->second.position, std::string());
        }
        return true;
    case kCmdNewRouteFromSelection:
        if (entry.newRouteDialog) entry.newRouteDialog(true);
        return true;
    default:
        return false;
    }
}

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
    items.push_back(Command(kCmdReverseRoute, Text(9264), static_cast<bool>(entry.reverseStoredRoute)));
    items.push_back(Command(kCmdRecalculateRoute, Text(9265), static_cast<bool>(entry.recalculateStoredRoute)));
    items.push_back(Separator());
}

bool RoutesPage_t::OnMenuCommand(std::uint32_t command)
{
    if (command != kCmdReverseRoute && command != kCmdRecalculateRoute) return false;
    std::optional<udb::RouteId_t> key = GetSelectedRoute();
    const NavigationEntry_t& entry = NavigationEntry_t::Instance();
    // A cancelled calculation leaves the stored route as it was (the entry points end quietly).
    if (key && command == kCmdReverseRoute && entry.reverseStoredRoute) entry.reverseStoredRoute(*key);
    if (key && command == kCmdRecalculateRoute && entry.recalculateStoredRoute) entry.recalculateStoredRoute(*key);
    return true;
}

} // namespace app
