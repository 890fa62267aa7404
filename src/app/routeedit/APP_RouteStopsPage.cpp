// APP_RouteStopsPage.cpp - the stops page of the route dialog: the list of stops with its end
// row, the edit and find tool bars, the buttons, the keyboard, undo and redo.

#include "app/routeedit/APP_RouteDialog.h"

#include "afx/AFX_Clipboard.h"
#include "app/data/APP_WaypointSelectDialog.h"
#include "app/data/APP_WptVector.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/routeedit/APP_RouteEditText.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_MapWindowFind.h"
#include "app/views/APP_Selection.h"
#include "pal/gui/PAL_WaitCursor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace app {

namespace {

QString PageText(std::uint32_t id) { return QString::fromStdString(RouteEditText(id)); }

// The order of the tests matters: the base map is asked for only once the window exists and has a
// product. Callers must handle the null result.
const mpl::Map_t* RouteMapOf(const MapWindow_t* map)
{
    return map != nullptr && map->HasProduct() && map->GetBaseMap().IsOpen() ? &map->GetBaseMap() : nullptr;
}

constexpr unsigned kSingleStopZoom = 24;

} // namespace

// The journal is made before the stops and before any edit, so that it records all of this page's
// changes.
RouteStopsPage_t::RouteStopsPage_t(RouteDialog_t& owner, QWidget* parent)
    : QWidget(parent), owner_(owner), journal_(std::make_unique<RouteStopsJournal_t>(owner.Edited().Database()))
{
    MapWindow_t* map = owner_.MainMap();
    // The window pointer is read once, but RouteMapOf runs at each call, so a map opened or closed
    // later is taken into account.
    stops_ = std::make_unique<RouteStops_t>(
        owner_.Edited(), RoutePreferences_t::Instance(), [map] { return RouteMapOf(map); },
        [map](udb::RouteId_t& key, udb::Database_t& database) {
            // The calculation needs a map object even when none is open, so a default-constructed
            // one is passed then.
            const mpl::Map_t closed;
            const mpl::Map_t* routeMap = RouteMapOf(map);
            return RecalculateRoute(routeMap != nullptr ? *routeMap : closed, key, database);
        });
    stops_->duplicateFolded = [this] { QMessageBox::information(this, owner_.windowTitle(), PageText(kTextStopsFolded)); };
    stops_->stored = [](const udb::RouteId_t& key) {
        Selection_t& selection = Selection_t::Instance();
        if (!selection.GetRoutes().empty()) {
            // Iterates over a copy, because EraseRoute changes the very set being walked.
            for (const udb::RouteId_t& route : udb::RouteIdSet_t(selection.GetRoutes())) selection.EraseRoute(route);
            selection.SetChanged(true);
        }
        selection.AddRoute(key);
    };
    BuildList();
    // Comes after BuildList, which creates the list and the actions used here. With the end row
    // selected, the first insertion appends.
    Refresh(stops_->EndRow());
}

RouteStopsPage_t::~RouteStopsPage_t() = default;

// Every trigger of the action goes through Run, which checks that the command is enabled. The
// entry in commands_ lets UpdateCommands and the context menu find the action again.
QAction* RouteStopsPage_t::AddCommand(QWidget* bar, std::uint32_t id, std::uint32_t text, const QKeySequence& keys)
{
    auto* action = new QAction(PageText(text), this);
    action->setToolTip(PageText(text));
    if (!keys.isEmpty()) action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, [this, id] { Run(id); });
    bar->addAction(action);
    commands_[id] = action;
    return action;
}

void RouteStopsPage_t::BuildList()
{
    auto* layout = new QVBoxLayout(this);
    auto* edit = new QToolBar(this);
    AddCommand(edit, kCmdUndo, kTextUndo, QKeySequence::Undo);
    AddCommand(edit, kCmdRedo, kTextRedo, QKeySequence(Qt::CTRL | Qt::Key_Y));
    edit->addSeparator();
    AddCommand(edit, kCmdCut, kTextCut, QKeySequence::Cut);
    AddCommand(edit, kCmdCopy, kTextCopy, QKeySequence::Copy);
    AddCommand(edit, kCmdPaste, kTextPaste, QKeySequence::Paste);
    AddCommand(edit, kCmdDelete, kTextDeleteStops, QKeySequence::Delete);
    edit->addSeparator();
    AddCommand(edit, kCmdMoveUp, kTextMoveUp);
    AddCommand(edit, kCmdMoveDown, kTextMoveDown);
    auto* find = new QToolBar(this);
    AddCommand(find, kCmdFindName, kTextFindByName);
    AddCommand(find, kCmdFindNearest, kTextFindNearest);
    AddCommand(find, kCmdFindRecent, kTextFindRecent);
    // The context menu's own.
    AddCommand(this, kCmdFindNearStop, kTextFindNearStop);
    // The edit bar above the find bar, so that neither hides commands behind its extension.
    layout->addWidget(edit);
    layout->addWidget(find);

    auto* body = new QHBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName("stops");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    body->addWidget(list_, 1);
    auto* buttons = new QToolBar(this);
    buttons->setOrientation(Qt::Vertical);
    buttons->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddCommand(buttons, kCmdRecalculate, kTextRecalculate);
    AddCommand(buttons, kCmdReverse, kTextReverse);
    AddCommand(buttons, kCmdAddWaypoints, kTextAddWaypoints);
    AddCommand(buttons, kCmdProperties, kTextStopProperties);
    AddCommand(buttons, kCmdProfile, kTextProfile);
    body->addWidget(buttons);
    layout->addLayout(body, 1);
    // Attached to the page itself, so the command gets no button but is still in commands_ for the
    // context menu.
    AddCommand(this, kCmdSelectAll, kTextSelectAll, QKeySequence::SelectAll);

    // Runs when the user changes the selection; Refresh blocks the list's signals, so rebuilding
    // the rows does not move the map.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        UpdateCommands();
        if (owner_.ShowOnMapBox().isChecked()) ShowSelectedOnMap();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Run(kCmdProperties); });
    connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // An id of 0 stands for a separator. The menu shares the actions of the tool bars and so
        // their enabled state. at() throws for an unknown id, so each id listed here must have
        // been added by AddCommand above.
        for (std::uint32_t id : std::initializer_list<std::uint32_t>{kCmdCut, kCmdCopy, kCmdDelete, kCmdPaste, 0u, kCmdProperties, 0u,
                                                                     kCmdFindNearStop, 0u, kCmdMoveUp, kCmdMoveDown, 0u, kCmdSelectAll})
            if (id == 0)
                menu.addSeparator();
            else
                menu.addAction(commands_.at(id));
        menu.exec(list_->viewport()->mapToGlobal(at));
    });
}

QAction* RouteStopsPage_t::Command(std::uint32_t id) const
{
    const auto found = commands_.find(id);
    return found == commands_.end() ? nullptr : found->second;
}

// Walks the list from top to bottom, which yields the ascending rows that RouteStops_t relies on
// when it takes the front or the back. The end row is included if selected.
RouteStops_t::Rows_t RouteStopsPage_t::SelectedRows() const
{
    RouteStops_t::Rows_t rows;
    for (int r = 0; r < list_->count(); ++r)
        if (list_->item(r)->isSelected()) rows.push_back(static_cast<std::size_t>(r));
    return rows;
}

// Row r of the list is stop r, and the end row comes last, so list rows can be used as stop
// indices. Must run after each change of the stops; the row is clamped to the end row.
void RouteStopsPage_t::Refresh(std::size_t row)
{
    // Clearing and selecting would otherwise emit itemSelectionChanged in the middle of the
    // rebuild, so UpdateCommands is called explicitly at the end.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const udb::WaypointId_t& stop : stops_->Stops()) list_->addItem(QString::fromStdString(stop.name.GetText()));
    list_->addItem(PageText(kTextEndOfRoute));
    const int selected = static_cast<int>(std::min(row, stops_->EndRow()));
    list_->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
    list_->scrollToItem(list_->item(selected));
    UpdateCommands();
}

void RouteStopsPage_t::UpdateCommands()
{
    // Lets the method be called before BuildList has made the list.
    if (list_ == nullptr) return;
    const RouteStops_t::Rows_t rows = SelectedRows();
    const std::size_t count = stops_->Stops().size();
    const udb::Database_t& database = owner_.Edited().Database();
    const bool oneRow = rows.size() == 1;
    const bool anyUser = std::any_of(database.GetWaypoints().begin(), database.GetWaypoints().end(),
                                     [](const auto& w) { return w.first.type == udb::WaypointId_t::kUser && !w.first.IsRouteNode(); });
    const MapWindow_t* map = owner_.MainMap();
    const bool searchable = map != nullptr && map->HasProduct();
    // Rebuilt in full on each call. ProfileOffered is asked only from two stops on, which spares
    // its possibly costly look at the maps. Paste into an empty route needs no selected row,
    // otherwise exactly one.
    const std::map<std::uint32_t, bool> enabled = {
        {kCmdAddWaypoints, oneRow && anyUser},
        {kCmdReverse, count >= 2},
        {kCmdRecalculate, count >= 2 && RouteMapOf(map) != nullptr},
        {kCmdProperties, stops_->SingleStopSelected(rows)},
        {kCmdProfile, count >= 2 && ProfileOffered()},
        {kCmdRedo, journal_->CanRedo()},
        {kCmdUndo, journal_->CanUndo()},
        {kCmdDelete, stops_->HasSelectedStops(rows)},
        {kCmdPaste, (count == 0 || oneRow) && ClipboardHoldsWaypoints()},
        {kCmdCopy, stops_->HasSelectedStops(rows)},
        {kCmdCut, stops_->HasSelectedStops(rows)},
        {kCmdMoveUp, stops_->CanMoveUp(rows)},
        {kCmdMoveDown, stops_->CanMoveDown(rows)},
        {kCmdFindName, searchable && oneRow},
        {kCmdFindNearest, RouteMapOf(map) != nullptr && oneRow},
        {kCmdFindNearStop, RouteMapOf(map) != nullptr && stops_->SingleStopSelected(rows)},
        {kCmdFindRecent, oneRow},
        {kCmdSelectAll, true},
    };
    for (const auto& [id, on] : enabled)
        if (QAction* action = Command(id)) action->setEnabled(on);
}

// Brings the enabled states up to date first, since the clipboard, the map or the database may
// have changed since the last check. Buttons, double click and the Delete key all pass through
// here, so Execute can rely on the conditions in UpdateCommands. False means that nothing was run.
bool RouteStopsPage_t::Run(std::uint32_t id)
{
    UpdateCommands();
    QAction* action = Command(id);
    if (action == nullptr || !action->isEnabled()) return false;
    Execute(id);
    UpdateCommands();
    return true;
}

void RouteStopsPage_t::Execute(std::uint32_t id)
{
    // Read before the edit, because Refresh replaces the list's rows and with them the selection.
    const RouteStops_t::Rows_t rows = SelectedRows();
    switch (id) {
    case kCmdReverse: return Edit([this] { return stops_->Reverse(); });
    case kCmdDelete: return Edit([this, rows] { return stops_->DeleteSelected(rows); });
    case kCmdMoveUp: return Edit([this, rows] { return stops_->MoveUp(rows); });
    case kCmdMoveDown: return Edit([this, rows] { return stops_->MoveDown(rows); });
    case kCmdCut:
        // Copied first, while the selected stops still exist.
        Copy();
        return Edit([this, rows] { return stops_->DeleteSelected(rows); });
    case kCmdCopy: return Copy();
    case kCmdPaste: return Paste();
    case kCmdUndo: return UndoRedo(true);
    case kCmdRedo: return UndoRedo(false);
    case kCmdRecalculate:
        // A cancelled calculation may leave an open transaction behind, which is rolled back. The
        // legs then stay pending.
        if (!stops_->Recalculate()) journal_->Rollback();
        journal_->Edited();
        return Refresh(stops_->EndRow());
    case kCmdFindName: return AddFound(false);
    case kCmdFindRecent: return AddFound(true);
    case kCmdFindNearest: return AddFoundNear(false);
    case kCmdFindNearStop: return AddFoundNear(true);
    case kCmdAddWaypoints: return AddWaypoints();
    case kCmdProperties: return Properties();
    case kCmdProfile: return Profile();
    case kCmdSelectAll: list_->selectAll(); return;
    default: return;
    }
}

// The common frame of the stop edits: run the edit, drop what could be redone, then show the list
// with the row the edit answered. An exception from the edit skips the last two steps, so a caller
// that catches it has to refresh the list itself.
void RouteStopsPage_t::Edit(const std::function<std::size_t()>& edit)
{
    const pal::gui::WaitCursor_t wait;
    const std::size_t row = edit();
    journal_->Edited();
    Refresh(row);
}

void RouteStopsPage_t::UndoRedo(bool undo)
{
    const pal::gui::WaitCursor_t wait;
    if (!(undo ? journal_->Undo() : journal_->Redo())) return;
    // The replay changed the database, not the stops, so they are reloaded before Refresh reads
    // them.
    ResyncAfterUndo(owner_.Edited(), *stops_);
    Refresh(stops_->EndRow());
}

void RouteStopsPage_t::Copy()
{
    const WptVector_t keys = [this] {
        const std::vector<udb::WaypointId_t> ids = stops_->SelectedStops(SelectedRows());
        return WptVector_t(ids.begin(), ids.end());
    }();
    // Returns before the clipboard is opened, so its content stays when just the end row is
    // selected.
    if (keys.empty()) return;
    afx::OClipboard_t out;
    CopyWaypointsToClipboard(out, keys, owner_.Edited().Database());
}

void RouteStopsPage_t::Paste()
{
    WptVector_t keys;
    {
        const afx::IClipboard_t in;
        try {
            if (!PasteWaypointsFromClipboard(in, keys, owner_.Edited().Database())) return;
        } catch (const glo::Exception_t& e) {
            QMessageBox::warning(this, owner_.windowTitle(), QString::fromUtf8(e.what()));
            return;
        }
    }
    const RouteStops_t::Rows_t rows = SelectedRows();
    // Capturing keys by reference works because Edit calls the function before it returns.
    // Waypoints missing from the database are dropped by RouteStops_t::Paste.
    Edit([this, rows, &keys] { return stops_->Paste(rows, keys); });
}

void RouteStopsPage_t::AddFound(bool recent)
{
    MapWindow_t* map = owner_.MainMap();
    if (map == nullptr) return;
    const std::optional<udb::WaypointId_t> key = FindStopWaypoint(*map, recent);
    if (!key) return;
    const RouteStops_t::Rows_t rows = SelectedRows();
    Edit([this, rows, &key] { return stops_->InsertWaypoint(rows, *key); });
}

void RouteStopsPage_t::AddFoundNear(bool nearStop)
{
    MapWindow_t* map = owner_.MainMap();
    if (map == nullptr) return;
    const RouteStops_t::Rows_t rows = SelectedRows();
    // Searches around the centre of the map view unless a stop is asked for. UpdateCommands
    // enables that variant only with a single stop selected, which the assertion below relies on.
    geo::Position_t reference = map->GetProjector().GetCenter();
    if (nearStop) {
        const std::vector<udb::WaypointId_t> stop = stops_->SelectedStops(rows);
        glo::Assert(stop.size() == 1, "RouteStopsPage", __LINE__);
        const auto found = owner_.Edited().Database().GetWaypoints().find(stop.front());
        glo::Assert(found != owner_.Edited().Database().GetWaypoints().end(), "RouteStopsPage", __LINE__);
        reference = found->second.position;
    }
    const std::optional<udb::WaypointId_t> key = FindStopWaypointNear(*map, reference, RouteEditText(kTextAddStop));
    if (!key) return;
    Edit([this, rows, &key] { return stops_->InsertWaypoint(rows, *key); });
}

void RouteStopsPage_t::AddWaypoints()
{
    WaypointSelectDialog_t dialog(owner_.Edited().Database());
    if (dialog.DoModal() != pal::gui::kIdOk || dialog.GetChosen().empty()) return;
    const std::vector<udb::WaypointId_t> ids(dialog.GetChosen().begin(), dialog.GetChosen().end());
    const RouteStops_t::Rows_t rows = SelectedRows();
    try {
        Edit([this, rows, &ids] { return stops_->InsertWaypoints(rows, ids); });
    } catch (const RouteAborted_t&) {
        // The exception left Edit before its refresh, so the open changes are undone and the list
        // is rebuilt here.
        journal_->Rollback();
        Refresh(stops_->EndRow());
    }
}

void RouteStopsPage_t::AddSelectedWaypoints()
{
    const udb::WaypointIdSet_t selected = Selection_t::Instance().GetUserWaypoints();
    const std::vector<udb::WaypointId_t> ids(selected.begin(), selected.end());
    // Passes the end row instead of the list's selection, so the waypoints are appended whatever
    // is selected.
    if (!ids.empty()) Edit([this, &ids] { return stops_->InsertWaypoints({stops_->EndRow()}, ids); });
}

void RouteStopsPage_t::Properties()
{
    const RouteStops_t::Rows_t rows = SelectedRows();
    if (!stops_->SingleStopSelected(rows)) return;
    const udb::WaypointId_t key = stops_->Stops()[rows.front()];
    const udb::Database_t& database = owner_.Edited().Database();
    const auto before = database.GetWaypoints().find(key);
    glo::Assert(before != database.GetWaypoints().end(), "RouteStopsPage", __LINE__);
    // Copied by value, because the dialog may change the waypoint before the comparison below.
    const geo::Position_t position = before->second.position;
    const auto& dialog = NavigationEntry_t::Instance().waypointDialog;
    if (!dialog || !dialog(udb::WaypointIdSet_t{key})) return;
    if (key.type == udb::WaypointId_t::kUser) {
        // Looked up again, since the dialog may have renamed or removed the waypoint. The legs are
        // rebuilt only if the position differs; a change of other data leaves them as they are.
        const auto after = database.GetWaypoints().find(key);
        if (after != database.GetWaypoints().end() && !(after->second.position == position)) {
            owner_.Edited().legsPending = true;
            stops_->ApplyStops();
        }
    }
    journal_->Edited();
    Refresh(stops_->EndRow());
}

bool RouteStopsPage_t::ProfileOffered()
{
    // Asking the maps may open several: asked again only when the route's points changed.
    const udb::Route_t& route = owner_.Edited().route;
    std::vector<geo::Position_t> points;
    for (const udb::RouteWaypoint_t& point : route.points)
        points.insert(points.end(), point.leg.points.begin(), point.leg.points.end());
    // The number of points is compared as well, because a point with an empty leg adds nothing to
    // the list: a route with one such point and a route with none both give an empty list, but the
    // counts are 1 and 0.
    if (!profileOffered_ || profileStops_ != route.points.size() || !(profilePoints_ == points)) {
        profilePoints_ = std::move(points);
        profileStops_ = route.points.size();
        profileOffered_ = RouteDialog_t::ProfileOffered(route, owner_.Edited().Database());
    }
    return *profileOffered_;
}

// Calculates pending legs first so that the profile can follow the roads. If the user cancels
// that, the hook still gets the route with the legs it has. Without a hook nothing is shown.
void RouteStopsPage_t::Profile()
{
    if (owner_.Edited().legsPending) CalculatePending();
    if (const auto& hook = RouteDialog_t::ProfileHook()) hook(owner_.Edited().route, this);
}

void RouteStopsPage_t::ShowSelectedOnMap()
{
    MapWindow_t* map = owner_.MainMap();
    if (map == nullptr) return;
    const udb::Database_t& database = owner_.Edited().Database();
    std::vector<geo::Position_t> positions;
    for (const udb::WaypointId_t& id : stops_->SelectedStops(SelectedRows())) {
        const auto found = database.GetWaypoints().find(id);
        glo::Assert(found != database.GetWaypoints().end(), "RouteStopsPage", __LINE__);
        positions.push_back(found->second.position);
    }
    // Reached with no positions when just the end row is selected; the map then stays where it is.
    if (positions.empty()) return;
    const geo::Box_t box = udb::BoxOfPoints(positions);
    // One stop, or several at the same place, span a box without extent, so the map is centred
    // there at a fixed zoom level instead of being fitted to the box.
    if (std::all_of(positions.begin(), positions.end(), [&](const geo::Position_t& p) { return p == positions.front(); })) {
        map->SetCenter(positions.front());
        map->SetZoomLevel(kSingleStopZoom);
    } else {
        map->ZoomToArea(box);
    }
    owner_.MarkMapMoved();
}

// True when the legs are ready, also if nothing was pending; false when the user cancelled. The
// flag then stays set, so the next call tries again.
bool RouteStopsPage_t::CalculatePending()
{
    if (!owner_.Edited().legsPending) return true;
    const pal::gui::WaitCursor_t wait;
    const bool done = stops_->Recalculate();
    if (!done) journal_->Rollback();
    Refresh(stops_->EndRow());
    return done;
}

void RouteStopsPage_t::CancelEdits()
{
    journal_->Cancel();
    // Reloaded after the replay, because Reload reads the working route, which follows the
    // database through its notifications.
    stops_->Reload();
}

void RouteStopsPage_t::keyPressEvent(QKeyEvent* event)
{
    // If the command is disabled, Run answers false and the key goes on to the base class.
    if (event->matches(QKeySequence::Delete) && Run(kCmdDelete)) return;
    QWidget::keyPressEvent(event);
}

} // namespace app
