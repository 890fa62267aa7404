// APP_FormView.cpp - the information pages below the map and the sheet that holds them.

#include "APP_FormView.h"

#include "app/data/APP_WaypointDialog.h"
#include "APP_GuidePages.h"

#include "app/nav/dlg/APP_CurrentStatusPage.h"
#include "app/link/dlg/APP_SatStatusDialog.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"
#include "app/shell/APP_UserTimeStr.h"
#include "app/views/APP_Favorites.h"
#include "app/views/APP_MapWindow.h"
#include "app/nav/APP_NavPreferences.h"
#include "app/track/APP_TrackDialog.h"
#include "app/views/APP_ContextMenu.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_Selection.h"
#include "afx/AFX_InitControlMember.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_Window.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Name.h"
#include "udb/UDB_WaypointPreferences.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QResizeEvent>
#include <QSplitterHandle>
#include <QPalette>
#include <QTabBar>
#include <QTreeView>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <cmath>
#include <cstdio>

namespace app {

namespace {

// These columns' alignments are passed on unchanged as the format argument of AddColumn.
constexpr std::int32_t kFormViewLeft = pal::gui::kLvcfmtLeft;
constexpr std::int32_t kFormViewRight = pal::gui::kLvcfmtRight;
constexpr std::int32_t kFormViewCentre = pal::gui::kLvcfmtCenter;

// Short date, a blank, the time and the zone, in the user's time zone.
std::string FormViewTime(glo::Time_t time)
{
    const UserTimeStr_t text(time);
    return text.FormatDate() + " " + text.FormatDateTime();
}


// The order of two values of a list page column: below 0 when a comes first.
template <class T>
int ThreeWayValue(const T& a, const T& b)
{
    // Needs only operator<, so it takes numbers as well as keys such as udb::RouteId_t. Two values
    // of which neither is less than the other give 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// An absent value orders first.
template <class T>
int ThreeWayOptional(const glo::Optional_t<T>& a, const glo::Optional_t<T>& b)
{
    // With one value missing, the IsSet() flags themselves are compared. False is less than true,
    // so unset against set gives -1, set against unset gives 1, and two unset values give 0. Get()
    // is reached only when both are set.
    if (!a.IsSet() || !b.IsSet()) return ThreeWayValue(a.IsSet(), b.IsSet());
    return ThreeWayValue(a.Get(), b.Get());
}

} // namespace

// --- headers

FormHeader_t::FormHeader_t(const win::RegKey_t& tabs, const std::string& name, std::uint32_t columnCount)
    : afx::Header_t(tabs, name, columnCount)
{
}

// The base call must come first: it makes the column that the lookup below reads, and at() throws
// for an index that has none.
void FormHeader_t::AddColumn(std::uint32_t index, std::int32_t position, const std::string& label, std::int32_t format,
                             std::int32_t width)
{
    afx::Header_t::AddColumn(index, position, label, format, width);
    // The stored label is the last language's: the one given now wins.
    if (GetColumns().at(index).label != label) ReplaceLabel(index, label);
}

// The place of an entry in the list is its column index, which the pages use again when they fill
// cells and sort. A negative position means the column stands at its own index: the third entry
// with position -1 gets index 2 and position 2.
void FormHeader_t::AddColumns(const std::vector<ColumnDefault_t>& columns)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnDefault_t& c = columns[i];
        AddColumn(static_cast<std::uint32_t>(i), c.position < 0 ? static_cast<std::int32_t>(i) : c.position, Text(c.label),
                  c.format, c.width);
    }
}

// The order here is fixed by two other places: the texts RoutesPage_t::AddRows passes to AddRow,
// and the cases 0 to 4 of CompareRoutesPageRows. A column added or moved here must be added or
// moved there too, and the count of 5 kept in step.
RoutesHeader_t::RoutesHeader_t(const win::RegKey_t& tabs) : FormHeader_t(tabs, "Routes", 5)
{
    AddColumns({{9060, kFormViewLeft, 140, -1},
                {8974, kFormViewRight, 75, -1},
                {8975, kFormViewRight, 55, -1},
                {8976, kFormViewRight, 75, -1},
                {9248, kFormViewRight, 89, -1}});
}

// The seven columns follow the order of the texts in TracksPage_t::AddRows and the cases 0 to 6 of
// CompareTracksPageRows. A change here needs the same change in both, and in the column range that
// TracksPage_t::OnNotify accepts.
TracksHeader_t::TracksHeader_t(const win::RegKey_t& tabs) : FormHeader_t(tabs, "Tracks", 7)
{
    AddColumns({{9060, kFormViewLeft, 105, -1},
                {8977, kFormViewCentre, 68, -1},
                {8978, kFormViewCentre, 116, -1},
                {8979, kFormViewCentre, 103, -1},
                {8974, kFormViewRight, 72, -1},
                {9146, kFormViewRight, 72, -1},
                {8980, kFormViewRight, 92, -1}});
}

// The columns come from WaypointColumns(), so only the order of the fields is changed here to suit
// ColumnDefault_t: label, format, width, position. The count of 10 given to the base is separate
// from that table and has to match it.
WaypointsHeader_t::WaypointsHeader_t(const win::RegKey_t& tabs) : FormHeader_t(tabs, "Waypoints", 10)
{
    std::vector<ColumnDefault_t> columns;
    for (const WaypointColumn_t& c : WaypointColumns()) columns.push_back({c.label, c.format, c.width, c.position});
    AddColumns(columns);
}

// The column indexes are those FavoritesPage_t::Compare switches on, from 0 to 4.
FavoritesHeader_t::FavoritesHeader_t(const win::RegKey_t& tabs) : FormHeader_t(tabs, "Favorites", 5)
{
    AddColumns({{9060, kFormViewLeft, 140, -1},
                {477, kFormViewCentre, 150, -1},
                {478, kFormViewCentre, 170, -1},
                {9100, kFormViewCentre, 80, -1},
                {479, kFormViewCentre, 140, -1}});
}

FormHeaders_t::FormHeaders_t(const win::RegKey_t& tabs) : routes(tabs), tracks(tabs), waypoints(tabs), favorites(tabs) {}

// Made on the first call and kept to the end of the process. The pages hold plain pointers to its
// members, which therefore stay valid however often pages are made and destroyed, and a new page
// finds the column layout the last one left.
FormHeaders_t& FormHeaders_t::Instance()
{
    static FormHeaders_t headers(Registry_t::Instance().tabs);
    return headers;
}

// --- pages

PropertyPage_t::PropertyPage_t(std::uint32_t templateId) : afx::ResizablePropertyPage_t(templateId) {}

// The page's own hook runs before the base class activates the page, so a list is brought up to
// date first. The sheet can call the same hook directly, without a change of page, when the whole
// view is activated.
bool PropertyPage_t::OnSetActive()
{
    OnViewActivated();
    return afx::ResizablePropertyPage_t::OnSetActive();
}

bool PropertyPage_t::OnKillActive()
{
    OnViewDeactivated();
    return afx::ResizablePropertyPage_t::OnKillActive();
}

// The header is not owned and may be null; OnInitDialog and OnDestroy test for that and then leave
// the columns alone.
ListPage_t::ListPage_t(std::uint32_t templateId, std::int32_t listId, afx::Header_t* header)
    : PropertyPage_t(templateId), listId_(listId), header_(header)
{
}

// The steps depend on each other: the base sets up the dialog, the list is bound to its control,
// the header gives it columns, and only then can FillList put texts into them. A control that
// cannot be bound ends in an exception naming its id, as nothing later works without the list.
bool ListPage_t::OnInitDialog()
{
    const bool result = PropertyPage_t::OnInitDialog();
    // A list of many rows takes the place of the template's list as a list of flat rows.
    if (!(flatRows_ ? list_.BindFlatRows(*this, listId_) : pal::gui::BindItem(*this, listId_, list_)))
        throw glo::Exception_t(__FILE__, __LINE__, "Control ID: " + std::to_string(listId_), "");
    AddAnchor(listId_, afx::kAnchorBoth, afx::kAnchorBoth);
    if (header_ != nullptr) header_->Apply(list_);
    ApplyColors();
    FillList();
    return result;
}

// The column order is read from the live list, so this has to happen before the base call takes
// the windows down.
void ListPage_t::OnDestroy()
{
    if (header_ != nullptr && list_.HasWindow()) {
        header_->ReadColumnOrder(list_);
        // Written now, while the settings are still this program's: the headers live to the
        // end of the process, after a next start may have begun.
        try {
            header_->Save();
        } catch (const std::exception&) {
            // A layout that cannot be written is only a layout lost.
        }
    }
    PropertyPage_t::OnDestroy();
}

// The scheme is kept even while the list has no window. ApplyColors then returns at once, and
// OnInitDialog applies the stored scheme when the list is there.
void ListPage_t::OnColorSchemeChanged(Scheme_t scheme)
{
    scheme_ = scheme;
    ApplyColors();
}

// Starts each time from the application's palette and not from the tree's present one. A change
// from night to day thus drops all the night colours without having to undo them one by one.
void ListPage_t::ApplyColors()
{
    if (!list_.HasWindow()) return;
    QTreeView* tree = list_.View();
    if (tree == nullptr) return;
    // At night the list is light yellow on black, as the other night pages; by day the desktop's colours.
    QPalette palette = QApplication::palette(tree);
    if (scheme_ == Scheme_t::Night) {
        const QColor text(255, 255, 176);
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::AlternateBase, QColor(24, 24, 24));
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, text);
    }
    tree->setPalette(palette);
}

// Rebuilds the whole list: the rows go and the derived page's AddRows puts in the present ones.
// Both run inside ChangeRows, so the selection notices they cause are not taken for clicks.
void ListPage_t::FillList()
{
    ChangeRows([this] {
        list_.DeleteAllItems();
        AddRows();
    });
}

// Every change of the rows goes through here. RowsAdded still runs with filling_ set, so what a
// page does there is covered as well. The flag is set to false at the end and not put back to an
// earlier value, so a change must not call ChangeRows itself.
void ListPage_t::ChangeRows(const std::function<void()>& change)
{
    if (!list_.HasWindow()) return;
    // Emptying, filling or reordering the list changes its selected rows: not the user's doing.
    filling_ = true;
    try {
        change();
        RowsAdded();
    } catch (...) {
        // Without this a failed fill would leave the flag set, and the page would ignore the
        // user's selections from then on.
        filling_ = false;
        throw;
    }
    filling_ = false;
}

// Appends one row: the first text goes in with the row, the others into columns 1, 2 and so on. An
// empty vector still makes a row, with a blank first cell. The returned row number is what callers
// need to attach their item data.
std::int32_t ListPage_t::AddRow(const std::vector<std::string>& texts, std::int32_t image)
{
    const std::int32_t row = list_.InsertItem(list_.GetItemCount(), texts.empty() ? std::string() : texts[0], image);
    for (std::size_t c = 1; c < texts.size(); ++c) list_.SetItemText(row, static_cast<std::int32_t>(c), texts[c]);
    return row;
}

// --- user-data pages

UserDataPage_t::UserDataPage_t(std::uint32_t templateId, std::int32_t listId, afx::Header_t* header, std::uint32_t changeFlag)
    : ListPage_t(templateId, listId, header), changeFlag_(changeFlag)
{
}

// Covers a page destroyed without OnDestroy. After OnDestroy it does nothing, since observed_ is
// null by then.
UserDataPage_t::~UserDataPage_t() { StopObserving(); }

bool UserDataPage_t::OnInitDialog()
{
    // Observing first: the fill of the list's first rows then already counts.
    if (observed_ == nullptr && Document_t::Exists()) {
        observed_ = &Document_t::GetDatabase();
        observed_->AddObserver(this);
    }
    const bool result = ListPage_t::OnInitDialog();
    WatchContextMenu();
    return result;
}

void UserDataPage_t::OnDestroy()
{
    menuWatcher_.reset();
    StopObserving();
    ListPage_t::OnDestroy();
}

// Each flag says whether that kind stays in the shared selection. Even with waypoints true only
// those of type kUser stay, and maps go in every case. Used with one flag set, it leaves just what
// one list page can show.
void UserDataPage_t::KeepInSelection(bool waypoints, bool routes, bool tracks)
{
    Selection_t& selection = Selection_t::Instance();
    const bool wasChanged = selection.IsChanged();
    // The changed flag is lowered to see whether this call alters anything, then joined with its
    // earlier value. If it was true before and nothing is erased, it ends true again, but
    // selectionChanged is not called.
    selection.SetChanged(false);
    // The loops run over copies of the sets, because erasing from the selection changes the set it
    // hands out and would upset an iteration over it.
    for (const udb::WaypointId_t& key : udb::WaypointIdSet_t(selection.GetWaypoints()))
        if (!waypoints || key.type != udb::WaypointId_t::kUser) selection.EraseWaypoint(key);
    if (!routes)
        for (const udb::RouteId_t& key : udb::RouteIdSet_t(selection.GetRoutes())) selection.EraseRoute(key);
    if (!tracks)
        for (const udb::TrackId_t& key : udb::TrackIdSet_t(selection.GetTracks())) selection.EraseTrack(key);
    for (const udb::Map_t& map : std::set<udb::Map_t>(selection.GetMaps())) selection.EraseMap(map);
    const bool changed = selection.IsChanged();
    selection.SetChanged(wasChanged || changed);
    if (changed && selectionChanged) selectionChanged();
}

// A null observed_ means the page is not registered, so a second call does nothing. The order of
// the tests matters: the database may be asked for only once the document is known to exist, and a
// pointer to a database that is no longer the current one is dropped without being used.
void UserDataPage_t::StopObserving()
{
    // The document may have gone (and its database with it) before the page.
    if (observed_ != nullptr && Document_t::Exists() && &Document_t::GetDatabase() == observed_) observed_->RemoveObserver(this);
    observed_ = nullptr;
}

// changeFlags is a set of bits, and each page passes its own bit to the constructor. A transaction
// that touched only routes leaves the list of tracks as it is.
void UserDataPage_t::TransactionComplete(const std::uint32_t& changeFlags)
{
    if ((changeFlags & changeFlag_) != 0) FillList();
}

void UserDataPage_t::OnViewActivated()
{
    // A list that follows the database is current; one that cannot is read again.
    if (observed_ == nullptr) FillList();
    else ShowSelection();
}

void UserDataPage_t::OnDocumentUpdate() { OnViewActivated(); }

// Copies the shared selection into the list; TakeRowSelection goes the other way. showing_ keeps
// the two apart: while it is set, OnNotify ignores item changes, which would otherwise write a
// half-shown state back. The earlier value is put back at the end, so calls may nest.
void UserDataPage_t::ShowSelection()
{
    if (!list_.HasWindow()) return;
    const bool wasShowing = std::exchange(showing_, true);
    // In one change: row by row, each change of a long list's selection went through all its
    // selected rows again.
    std::vector<bool> selected(static_cast<std::size_t>(list_.GetItemCount()));
    // The item data of a row, not its row number, is the index into the page's keys. The two
    // differ once the rows have been reordered.
    for (std::size_t row = 0; row < selected.size(); ++row)
        selected[row] = IsItemSelected(static_cast<std::size_t>(list_.GetItemData(static_cast<std::int32_t>(row))));
    list_.SetSelectedRows(selected);
    showing_ = wasShowing;
}

// Hands every row to SelectItem with its state, unselected ones too, since those have to be erased
// from the shared selection. Selected objects that have no row in this list are not touched.
void UserDataPage_t::TakeRowSelection()
{
    Selection_t& selection = Selection_t::Instance();
    // As in KeepInSelection, the flag is lowered to see whether these calls changed anything. The
    // listener hears of it once after all rows, not once for each row.
    const bool wasChanged = selection.IsChanged();
    selection.SetChanged(false);
    for (std::int32_t row = 0; row < list_.GetItemCount(); ++row)
        SelectItem(static_cast<std::size_t>(list_.GetItemData(row)), (list_.GetItemState(row, pal::gui::kLvisSelected) & pal::gui::kLvisSelected) != 0);
    const bool changed = selection.IsChanged();
    selection.SetChanged(wasChanged || changed);
    if (changed && selectionChanged) selectionChanged();
}

// An item change counts as the user's only when neither ShowSelection nor a fill is under way. It
// still goes on to the base class, while a double click on a list with selected rows is used up
// here.
bool UserDataPage_t::OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail)
{
    if (sourceId == listId_ && code == pal::gui::kLvnItemChanged && !showing_ && !IsFilling()) TakeRowSelection();
    if (sourceId == listId_ && code == pal::gui::kNmDblClk && list_.GetSelectedCount() > 0) {
        OnProperties();
        return true;
    }
    return ListPage_t::OnNotify(sourceId, code, detail);
}

bool UserDataPage_t::PreTranslateKey(const pal::gui::KeyInput_t& key)
{
    // Del in the list deletes the selected rows, as Edit > Delete does.
    if (key.key == pal::gui::kVkDelete && !key.control && !key.alt && !key.shift && list_.HasWindow() && list_.HasFocus() &&
        list_.GetSelectedCount() > 0) {
        // The key counts as handled even if no hook is set, so it does not go on to the base
        // class.
        if (const auto& send = NavigationEntry_t::Instance().sendToMainWindow) send(kCmdDeleteSelection);
        return true;
    }
    // Return is used up whenever the list has the focus, with or without selected rows; the
    // properties open only if there are some. Return with Ctrl or Alt goes to the base class.
    if (key.key != pal::gui::kVkReturn || key.control || key.alt || !list_.HasWindow() || !list_.HasFocus()) return ListPage_t::PreTranslateKey(key);
    if (list_.GetSelectedCount() > 0) OnProperties();
    return true;
}

// Serves two kinds of call: with ui set the caller only asks whether the command is enabled, and
// with ui null the command is carried out. The edit commands get the first chance, and false lets
// the caller look for another handler.
bool UserDataPage_t::OnCmdMsg(std::uint32_t id, CmdUi_t* ui)
{
    if (OnEditCommand(id, ui)) return true;
    if (id != kSelectAllCommand) return false;
    if (ui != nullptr) {
        ui->enabled = list_.HasWindow() && list_.GetItemCount() > 0;
        return true;
    }
    if (!list_.HasWindow()) return true;
    // One change of the selection for the whole list (row by row, each change of a long list's
    // selection went through all its selected rows again).
    const bool wasShowing = std::exchange(showing_, true);
    // Row -1 stands for all rows, as in the Windows list view. The notices this raises are held
    // off by showing_, and TakeRowSelection then carries the result over in one go.
    list_.SetItemState(-1, pal::gui::kLvisSelected, pal::gui::kLvisSelected);
    showing_ = wasShowing;
    TakeRowSelection();
    return true;
}

// Adds one line for each selected row, with tabs between its cells. Empty cells are left out
// together with their tab: "A", "", "5 km" gives "A", a tab and "5 km", so columns need not line
// up between lines. The text gets no line break at its end.
void UserDataPage_t::AppendSelectionText(std::string& text) const
{
    if (!list_.HasWindow() || list_.GetSelectedCount() == 0) return;
    // The sheet passes the same string through several pages, so text already there is closed with
    // a line break before this page's rows begin.
    if (!text.empty()) text += "\r\n";
    bool first = true;
    for (std::int32_t row = list_.GetNextItem(-1, pal::gui::kLvniSelected); row >= 0;
         row = list_.GetNextItem(row, pal::gui::kLvniSelected)) {
        if (!first) text += "\r\n";
        first = false;
        std::string line;
        for (std::int32_t c = 0; c < list_.GetColumnCount(); ++c) {
            const std::string cell = list_.GetItemText(row, c);
            if (cell.empty()) continue;
            if (!line.empty()) line += "\t";
            line += cell;
        }
        text += line;
    }
}

WaypointsPage_t::WaypointsPage_t()
    : UserDataPage_t(kTemplate, kList, &FormHeaders_t::Instance().waypoints, udb::kWaypointsChanged),
      categorySeen_(CurrentWaypointCategory())
{
    // Set in the constructor because ListPage_t::OnInitDialog reads it to choose how the list is
    // bound.
    flatRows_ = true;
}

WaypointsPage_t::~WaypointsPage_t()
{
    // Needed only if the page goes without OnDestroy, which clears listening_ after removing the
    // listener itself.
    if (listening_) udb::GetWaypointImages().GetListeners().RemoveListener(this);
}

// The listener is added before the base call, because that call already fills the list, and
// UseCurrentImages gives pictures only while listening_ is set. Added later, the first rows would
// come without their symbols.
bool WaypointsPage_t::OnInitDialog()
{
    if (!listening_) {
        try {
            udb::GetWaypointImages().GetListeners().AddListener(this);
            listening_ = true;
        } catch (const std::exception&) {
            // No symbol pictures (no resource file): the rows have none.
        }
    }
    const bool result = UserDataPage_t::OnInitDialog();
    if (list_.HasWindow()) rows_.Attach(list_);
    afx::InitControlMember(*this, kCategory, category_);
    AddAnchor(kCategoryLabel, afx::kAnchorFar, afx::kAnchorNear);
    AddAnchor(kCategory, afx::kAnchorFar, afx::kAnchorNear);
    // The width the box has now is remembered as its full width. OnResize may cut the box down,
    // and without this value could not widen it again.
    if (category_.HasWindow()) categoryWidth_ = category_.Combo()->width();
    FillCategories();
    return result;
}

// The base call moves the controls by their anchors; afterwards the category box is given its
// width back, measured from its right edge.
void WaypointsPage_t::OnResize(std::int32_t width, std::int32_t height)
{
    UserDataPage_t::OnResize(width, height);
    QComboBox* box = category_.HasWindow() ? category_.Combo() : nullptr;
    if (box == nullptr) return;
    // Its own width back from the right edge, cut where the page ends.
    if (categoryWidth_ == 0) categoryWidth_ = box->width();
    QRect at = box->geometry();
    // QRect::right() is the last column inside the box, hence the + 1. For a full width of 120 and
    // right() of 299 the left edge becomes 180 and the width stays 120. With right() at 79 the
    // left edge would be -40, is held at 0, and 80 remain.
    at.setLeft(std::max(0, at.right() + 1 - categoryWidth_));
    if (at != box->geometry()) box->setGeometry(at);
    QStyleOptionComboBox option;
    option.initFrom(box);
    // The arrow is measured in a box of fixed width, so that the answer does not depend on how far
    // the real one has been cut.
    option.rect = QRect(0, 0, 200, box->height());
    const int button = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).width();
    constexpr int kEdge = 2;  // the width of a window edge
    // The box must at least hold its arrow and both edges: with an arrow 18 wide that is 22. Below
    // this it is hidden and also disabled, so that it cannot take the focus.
    const bool fits = at.width() >= button + 2 * kEdge;
    box->setEnabled(fits);
    box->setVisible(fits);
}

// Each entry carries its category as item data: one of two special values, or the index of the
// name. OnCategoryChosen reads that value and not the position, which is shifted by the two
// entries at the top.
void WaypointsPage_t::FillCategories()
{
    if (!category_.HasWindow()) return;
    category_.ResetContent();
    category_.SetItemData(category_.AddString(Text(9174)), kAllWaypointCategories);
    category_.SetItemData(category_.AddString(Text(9175)), kNoWaypointCategory);
    auto& names = udb::WaypointCategoryName(udb::WaypointPreferences()).CategoryNames();
    for (std::size_t c = 0; c < names.size(); ++c)
        category_.SetItemData(category_.AddString(names[c]->Get()), static_cast<std::int64_t>(c));
    // The first entry is the fallback, kept if the current category matches none of the entries,
    // for instance because there are now fewer names.
    category_.SetCurSel(0);
    for (std::int32_t i = 0; i < category_.GetCount(); ++i)
        if (category_.GetItemData(i) == CurrentWaypointCategory()) category_.SetCurSel(i);
}

bool WaypointsPage_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kCategory && code == pal::gui::kCbnSelChange) {
        OnCategoryChosen();
        return true;
    }
    return UserDataPage_t::OnCommand(sourceId, code);
}

// Clearing the selection comes before ShowCategory, which may update all views at once. It also
// happens when the category already shown is chosen again, as only ShowCategory compares the two.
void WaypointsPage_t::OnCategoryChosen()
{
    const std::int32_t chosen = category_.GetCurSel();
    glo::Assert(chosen >= 0, __FILE__, __LINE__);
    // The waypoints selected under the old category may no longer be shown: none stays selected.
    Selection_t& selection = Selection_t::Instance();
    // A copy, because each EraseWaypoint changes the set in the selection while the loop runs.
    const udb::WaypointIdSet_t selected = selection.GetWaypoints();
    for (const udb::WaypointId_t& key : selected) selection.EraseWaypoint(key);
    if (selectionChanged) selectionChanged();
    ShowCategory(static_cast<int>(category_.GetItemData(chosen)));
}

// CurrentWaypointCategory() returns a reference to a value shared beyond this page, so the change
// is announced through updateViews. Without a document or a hook the page updates at least itself.
void WaypointsPage_t::ShowCategory(int category)
{
    if (category == CurrentWaypointCategory()) return;
    CurrentWaypointCategory() = category;
    if (Document_t::Exists() && Document_t::Get().updateViews) Document_t::Get().updateViews(0);
    else OnDocumentUpdate();
}

// The category may have been changed by something other than this page's box. categorySeen_ holds
// the one the rows were last filled for, so a difference calls for a new fill; otherwise the base
// class's cheaper update is enough.
void WaypointsPage_t::OnDocumentUpdate()
{
    FillCategories();
    if (CurrentWaypointCategory() != categorySeen_) FillList();
    else UserDataPage_t::OnDocumentUpdate();
}

bool WaypointsPage_t::OnCmdMsg(std::uint32_t id, CmdUi_t* ui)
{
    // Before a paste is carried out the list goes over to all categories, so that pasted waypoints
    // are not hidden by the category shown. A mere question about the state of the command, with
    // ui set, must not change the view.
    if (id == kPasteCommand && ui == nullptr) ShowCategory(kAllWaypointCategories);
    return UserDataPage_t::OnCmdMsg(id, ui);
}

// rows_ lets go of the list while it still has its window, so this comes before the base call.
// Clearing listening_ keeps the destructor from removing the listener a second time.
void WaypointsPage_t::OnDestroy()
{
    if (listening_) udb::GetWaypointImages().GetListeners().RemoveListener(this);
    listening_ = false;
    rows_.Detach();
    UserDataPage_t::OnDestroy();
}

const udb::WaypointImages_t* WaypointsPage_t::UseCurrentImages()
{
    // The holder keeps the list, which it may replace: the rows copy their pictures when they
    // are added, so the list is taken anew for every fill and not kept past it.
    const udb::WaypointImages_t* images = nullptr;
    if (listening_) images = udb::GetWaypointImages().GetImages();
    // A shared_ptr made from an empty owner and a plain pointer: it points to the images but does
    // not own them, so nothing here ever deletes them. The pointer is null when the page is not
    // listening, and the list then has no pictures.
    list_.SetImageList(std::shared_ptr<const pal::gui::ImageList_t>(std::shared_ptr<void>(), images));
    return images;
}

// Rows hold copies of their pictures, so a new image list shows only after a new fill.
void WaypointsPage_t::ImageListChanged()
{
    FillList();
    if (list_.HasWindow()) list_.Invalidate(true);
}

// An index beyond keys_ is simply not selected. This holds while keys_ is empty or shorter than
// the list during a fill.
bool WaypointsPage_t::IsItemSelected(std::size_t item) const
{
    return item < keys_.size() && Selection_t::Instance().ContainsWaypoint(keys_[item]);
}

void WaypointsPage_t::SelectItem(std::size_t item, bool selected)
{
    if (item >= keys_.size()) return;
    if (selected) Selection_t::Instance().AddWaypoint(keys_[item]);
    else Selection_t::Instance().EraseWaypoint(keys_[item]);
}

// Takes all selected rows together, so that one dialog serves several waypoints. The keys are
// copied out first, as the list and keys_ may be filled anew while the dialog runs.
void WaypointsPage_t::OnProperties()
{
    udb::WaypointIdSet_t keys;
    for (std::int32_t row = list_.GetNextItem(-1, pal::gui::kLvniSelected); row >= 0; row = list_.GetNextItem(row, pal::gui::kLvniSelected)) {
        const auto item = static_cast<std::size_t>(list_.GetItemData(row));
        if (item < keys_.size()) keys.insert(keys_[item]);
    }
    if (!keys.empty()) RunWaypointDialog(keys);
}

void WaypointsPage_t::AddRows() { FillRows(); }

// Rebuilds keys_ along with the rows and notes the category they were filled for. It must run
// inside ChangeRows, as it does both from FillList and from TransactionComplete.
void WaypointsPage_t::FillRows()
{
    keys_.clear();
    categorySeen_ = CurrentWaypointCategory();
    const udb::WaypointImages_t* images = UseCurrentImages();
    if (!Document_t::Exists()) {
        list_.DeleteAllItems();
        return;
    }
    rows_.Fill(list_, Document_t::GetDatabase(), images);
    keys_.resize(rows_.Rows().size());
    // keys_ is ordered by r.index and not by the place in Rows(), since a row is looked up through
    // its index. The indexes therefore have to run from 0 to one less than the number of rows.
    for (const ListCtrlWaypoints_t::Row_t& r : rows_.Rows()) keys_[r.index] = r.key;
}

// Unlike the base class this does not empty the list first. rows_.Fill gets the list as it stands,
// rather than one that has just lost all its rows through FillList.
void WaypointsPage_t::TransactionComplete(const std::uint32_t& changeFlags)
{
    if ((changeFlags & udb::kWaypointsChanged) != 0) ChangeRows([this] { FillRows(); });
}

// Called at the end of each ChangeRows, when the rows are in place again and a scroll position can
// be set.
void WaypointsPage_t::RowsAdded()
{
    UserDataPage_t::RowsAdded();
    rows_.RestoreScroll();
}

bool WaypointsPage_t::OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail)
{
    if (sourceId == kList && code == pal::gui::kLvnColumnClick) {
        // The rows only change their order.
        rows_.SortBy(static_cast<int>(detail));
        // keys_ is not rebuilt here. That works because it is looked up by item data, which has to
        // move with its row.
        ChangeRows([this] { rows_.Reorder(list_); });
        return true;
    }
    return UserDataPage_t::OnNotify(sourceId, code, detail);
}

RoutesPage_t::RoutesPage_t() : UserDataPage_t(kTemplate, kList, &FormHeaders_t::Instance().routes, udb::kRoutesChanged) {}

bool RoutesPage_t::IsItemSelected(std::size_t item) const
{
    return item < keys_.size() && Selection_t::Instance().ContainsRoute(keys_[item]);
}

void RoutesPage_t::SelectItem(std::size_t item, bool selected)
{
    if (item >= keys_.size()) return;
    if (selected) Selection_t::Instance().AddRoute(keys_[item]);
    else Selection_t::Instance().EraseRoute(keys_[item]);
}

// Works out what the list shows of one route. The bearing is that of the straight line from the
// first point to the last, not of the legs between. With fewer than two points, or with an end
// that is not in the database, bearing stays unset and heading keeps its default.
RoutesPageRow_t RoutesPageRowOf(const udb::Route_t& route, const udb::Database_t& database)
{
    RoutesPageRow_t row;
    row.length = route.GetLength();
    row.duration = route.Duration(database);
    // Counts every point that is not a plain route node, the two ends included. Of three points of
    // which only the middle one is a route node, vias becomes 2.
    for (const udb::RouteWaypoint_t& p : route.points)
        if (!p.id.IsRouteNode()) ++row.vias;
    if (route.points.size() > 1) {
        const auto first = database.GetWaypoints().find(route.points.front().id);
        const auto last = database.GetWaypoints().find(route.points.back().id);
        if (first != database.GetWaypoints().end() && last != database.GetWaypoints().end()) {
            const geo::Vector_t overall(geo::PositionPair_t(first->second.position, last->second.position));
            row.bearing = overall.GetBearing();
            row.heading = geo::FormatHeading(overall);
        }
    }
    return row;
}

// Equal values fall back on the key, so rows with different keys have a fixed order, and a
// descending sort is the exact reverse of an ascending one. Column 0 shows the name and uses the
// key alone. Other columns throw; RoutesPage_t::OnNotify lets none through.
int CompareRoutesPageRows(int column, const udb::RouteId_t& aKey, const RoutesPageRow_t& a, const udb::RouteId_t& bKey,
                          const RoutesPageRow_t& b)
{
    int c = 0;
    switch (column) {
    case 0: break;
    case 1: c = ThreeWayValue(a.length, b.length); break;
    case 2: c = ThreeWayOptional(a.duration, b.duration); break;
    case 3: c = ThreeWayOptional(a.bearing, b.bearing); break;
    case 4: c = ThreeWayValue(a.vias, b.vias); break;
    default: throw glo::Exception_t("RoutesPage", 235, "", "");
    }
    return c != 0 ? c : ThreeWayValue(aKey, bKey);
}

void RoutesPage_t::AddRows()
{
    keys_.clear();
    if (!Document_t::Exists()) return;
    const udb::Database_t& db = Document_t::GetDatabase();
    // The values are worked out once for each route, as the sort compares a route many times. The
    // entries are pointers into the database's own map and are used only within this call.
    std::vector<std::pair<const std::pair<const udb::RouteId_t, udb::Route_t>*, RoutesPageRow_t>> rows;
    for (const auto& entry : db.GetRoutes()) rows.emplace_back(&entry, RoutesPageRowOf(entry.second, db));
    std::stable_sort(rows.begin(), rows.end(), [this](const auto& l, const auto& r) {
        const int c = CompareRoutesPageRows(sortColumn_, l.first->first, l.second, r.first->first, r.second);
        // The comparison has to be strict in both directions. Writing descending as "not less"
        // would make equal elements come before each other, which std::stable_sort does not allow.
        return ascending_ ? c < 0 : c > 0;
    });
    const mat::UnitEntry_t& distance = mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get());
    for (const auto& [entry, r] : rows) {
        const udb::RouteId_t& key = entry->first;
        const std::int32_t row = AddRow({key.name.GetText(), distance.FormatWithUnit(r.length, true),
                                         r.duration.IsSet() ? r.duration.Get().ToString() : "", r.heading, std::to_string(r.vias)});
        // The item data is the index the key is about to get in keys_, so it has to be set before
        // the push_back.
        list_.SetItemData(row, static_cast<std::intptr_t>(keys_.size()));
        keys_.push_back(key);
    }
    if (list_.HasWindow() && list_.Header() != nullptr) {
        list_.Header()->setSortIndicatorShown(true);
        list_.Header()->setSortIndicator(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

bool RoutesPage_t::OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail)
{
    if (sourceId == kList && code == pal::gui::kLvnColumnClick) {
        const int column = static_cast<int>(detail);
        if (column < 0 || column > 4) return true;
        // A click on the sorted column turns the order round; another column starts ascending.
        // From column 0 ascending, a click on 0 gives descending, and a following click on 2 gives
        // column 2 ascending.
        ascending_ = column == sortColumn_ ? !ascending_ : true;
        sortColumn_ = column;
        FillList();
        return true;
    }
    return UserDataPage_t::OnNotify(sourceId, code, detail);
}

TracksPage_t::TracksPage_t() : UserDataPage_t(kTemplate, kList, &FormHeaders_t::Instance().tracks, udb::kTracksChanged) {}

TracksPage_t::~TracksPage_t() { StopObservingLog(); }

bool TracksPage_t::IsItemSelected(std::size_t item) const
{
    return item < keys_.size() && Selection_t::Instance().ContainsTrack(keys_[item]);
}

void TracksPage_t::SelectItem(std::size_t item, bool selected)
{
    if (item >= keys_.size()) return;
    if (selected) Selection_t::Instance().AddTrack(keys_[item]);
    else Selection_t::Instance().EraseTrack(keys_[item]);
}

// This page watches two databases: the base class observes the document's, and logObserver_ the
// one with the active route, which also holds the track log. Having an observer of its own, a
// change of the log need not look like a change of the listed tracks.
bool TracksPage_t::OnInitDialog()
{
    const bool result = UserDataPage_t::OnInitDialog();
    AddAnchor(kRecord, afx::kAnchorFar, afx::kAnchorFar);
    for (const std::int32_t id : {kLogDialog, kSaveLog, kLogFilter}) AddAnchor(id, afx::kAnchorFar, afx::kAnchorFar);
    if (log_ == nullptr && Document_t::Exists()) {
        log_ = &Document_t::GetActiveRouteDatabase();
        log_->AddObserver(&logObserver_);
    }
    UpdateTrackLogButtons();
    return result;
}

void TracksPage_t::OnDestroy()
{
    // The log is let go before the base call, while the page still has its windows.
    StopObservingLog();
    UserDataPage_t::OnDestroy();
}

void TracksPage_t::StopObservingLog()
{
    // The document may have gone (and its databases with it) before the page.
    if (log_ != nullptr && Document_t::Exists() && &Document_t::GetActiveRouteDatabase() == log_) log_->RemoveObserver(&logObserver_);
    log_ = nullptr;
}

void TracksPage_t::OnDocumentUpdate()
{
    UserDataPage_t::OnDocumentUpdate();
    UpdateTrackLogButtons();
}

// Sets the check box from the stored preference, which may have been changed elsewhere, and then
// the buttons from the log. Controls that are not found are passed over.
void TracksPage_t::UpdateTrackLogButtons()
{
    if (auto* record = dynamic_cast<pal::gui::Button_t*>(Item(kRecord)))
        record->SetCheck(NavPreferences_t::Instance().GetRecordTrack() ? pal::gui::kBstChecked : pal::gui::kBstUnchecked);
    EnableTrackLogButtons();
}

// The two buttons work on the recorded log, so they are enabled only while it has a track. The
// filter button does not depend on it and is left alone.
void TracksPage_t::EnableTrackLogButtons()
{
    const bool log = Document_t::Exists() && !Document_t::GetActiveRouteDatabase().GetTracks().empty();
    for (const std::int32_t id : {kLogDialog, kSaveLog})
        if (pal::gui::Window_t* w = Item(id)) w->Enable(log);
}

bool TracksPage_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    switch (sourceId) {
    case kRecord:
        if (auto* record = dynamic_cast<pal::gui::Button_t*>(Item(kRecord))) {
            // The box has already changed when the command arrives, so its state is the new
            // setting. Switching recording off disables the log buttons directly; switching it on
            // leaves them as they are until EnableTrackLogButtons runs again.
            const bool on = record->GetCheck() == pal::gui::kBstChecked;
            NavPreferences_t::Instance().SetRecordTrack(on);
            if (!on)
                for (const std::int32_t id : {kLogDialog, kSaveLog})
                    if (pal::gui::Window_t* w = Item(id)) w->Enable(false);
        }
        return true;
    case kLogDialog:
        // The test is made again here, so that the dialog opens only over a log with at least one
        // track, whatever state the button is in.
        if (Document_t::Exists() && !Document_t::GetActiveRouteDatabase().GetTracks().empty())
            RunTrackLogDialog(Document_t::GetActiveRouteDatabase());
        return true;
    case kSaveLog:
        if (Document_t::Exists()) Document_t::Get().GetTrackLog();
        // The buttons are set anew afterwards, as the call may have changed what the log holds.
        UpdateTrackLogButtons();
        return true;
    case kLogFilter:
        RunTrackLogFilter();
        return true;
    default: return UserDataPage_t::OnCommand(sourceId, code);
    }
}

// Works for exactly one selected track; with several selected nothing happens, unlike the
// waypoints page, which takes them all.
void TracksPage_t::OnProperties()
{
    const std::int32_t row = list_.GetNextItem(-1, pal::gui::kLvniSelected);
    if (row < 0 || list_.GetSelectedCount() != 1) return;
    const auto item = static_cast<std::size_t>(list_.GetItemData(row));
    if (item >= keys_.size()) return;
    // A copy and not a reference: a change made in the dialog can refill the list, and AddRows
    // clears keys_.
    const udb::TrackId_t key = keys_[item];
    if (NavigationEntry_t::Instance().trackDialog) NavigationEntry_t::Instance().trackDialog(key, {});
}

namespace {

// Unset in two cases: the track has no first point, or that point carries no time.
glo::Optional_t<glo::Time_t> TrackStartTime(const udb::Track_t& track)
{
    const auto& first = track.GetSummary().first;
    return first.IsSet() ? first.Get().time : glo::Optional_t<glo::Time_t>();
}

// The average speed as the page shows it: none without an elapsed time or with one of 0.
glo::Optional_t<double> TrackPageSpeed(const udb::Track_t::Summary_t& s)
{
    if (!s.duration.IsSet() || s.duration.Get().GetSeconds() <= 0) return {};
    return s.Speed();
}

} // namespace

// Columns 2, 3 and 6 can be without a value, and such tracks come first in ascending order. The
// speed goes through TrackPageSpeed, so a track sorts by what its cell shows: one with a duration
// of 0 has an empty cell and orders as absent.
int CompareTracksPageRows(int column, const udb::TrackId_t& aKey, const udb::Track_t& a, const udb::TrackId_t& bKey,
                          const udb::Track_t& b)
{
    const udb::Track_t::Summary_t& x = a.GetSummary();
    const udb::Track_t::Summary_t& y = b.GetSummary();
    int c = 0;
    switch (column) {
    case 0: break;
    case 1: c = ThreeWayValue(a.PointCount(), b.PointCount()); break;
    case 2: c = ThreeWayOptional(TrackStartTime(a), TrackStartTime(b)); break;
    case 3: c = ThreeWayOptional(x.duration, y.duration); break;
    case 4: c = ThreeWayValue(x.distance, y.distance); break;
    case 5: c = ThreeWayValue(x.Area(), y.Area()); break;
    case 6: c = ThreeWayOptional(TrackPageSpeed(x), TrackPageSpeed(y)); break;
    default: throw glo::Exception_t("TracksPage", 234, "", "");
    }
    return c != 0 ? c : ThreeWayValue(aKey, bKey);
}

void TracksPage_t::AddRows()
{
    keys_.clear();
    // Comes before the test for a document, so that the log buttons are also disabled when there
    // is none.
    UpdateTrackLogButtons();
    if (!Document_t::Exists()) return;
    const udb::Database_t& db = Document_t::GetDatabase();
    // Pointers to the entries of the database's map, valid as long as it is not changed, which is
    // the case within this call. The tracks themselves are not copied for the sort.
    std::vector<const std::pair<const udb::TrackId_t, udb::Track_t>*> rows;
    for (const auto& entry : db.GetTracks()) rows.push_back(&entry);
    std::stable_sort(rows.begin(), rows.end(), [this](const auto* l, const auto* r) {
        const int c = CompareTracksPageRows(sortColumn_, l->first, l->second, r->first, r->second);
        return ascending_ ? c < 0 : c > 0;
    });
    const mat::UnitConverterTable_t& units = mat::UnitConverterTable_t::Instance();
    const map::Registry_t& settings = MapSettings();
    const mat::UnitEntry_t& distance = units.GetDistanceConverter(settings.distanceUnitsType.Get());
    const mat::UnitEntry_t& area = units.GetAreaConverter(static_cast<mat::AreaUnits_t>(settings.areaUnits.Get()));
    // The speed unit follows from the setting for distances, while the area has a setting of its
    // own.
    const mat::UnitEntry_t& speed = units.GetSpeedConverter(settings.distanceUnitsType.Get());
    for (const auto* entry : rows) {
        const udb::TrackId_t& key = entry->first;
        const udb::Track_t& t = entry->second;
        const udb::Track_t::Summary_t& s = t.GetSummary();
        const glo::Optional_t<glo::Time_t> startTime = TrackStartTime(t);
        const glo::Optional_t<double> average = TrackPageSpeed(s);
        const std::int32_t row = AddRow({key.Text(), std::to_string(t.PointCount()), startTime.IsSet() ? FormViewTime(startTime.Get()) : "",
                                         s.duration.IsSet() ? s.duration.Get().ToString() : "", distance.FormatWithUnit(s.distance, true),
                                         area.FormatWithUnit(s.Area(), true), average.IsSet() ? speed.FormatWithUnit(average.Get(), true) : ""});
        list_.SetItemData(row, static_cast<std::intptr_t>(keys_.size()));
        keys_.push_back(key);
    }
    ShowSortIndicator();
}

void TracksPage_t::ShowSortIndicator()
{
    if (!list_.HasWindow() || list_.Header() == nullptr) return;
    QHeaderView* header = list_.Header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool TracksPage_t::OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail)
{
    if (sourceId == kList && code == pal::gui::kLvnColumnClick) {
        const int column = static_cast<int>(detail);
        if (column < 0 || column > 6) return true;
        ascending_ = column == sortColumn_ ? !ascending_ : true;
        sortColumn_ = column;
        FillList();
        return true;
    }
    return UserDataPage_t::OnNotify(sourceId, code, detail);
}

FavoritesPage_t::FavoritesPage_t() : ListPage_t(kTemplate, kList, &FormHeaders_t::Instance().favorites) {}

bool FavoritesPage_t::OnInitDialog()
{
    // Before the base call, which already fills the list, so that the default favourites are in
    // the first fill.
    AddDefaultFavoritesOnce();
    const bool result = ListPage_t::OnInitDialog();
    WatchFavoritesMenu(*this, menuWatcher_, [this](pal::gui::Point_t at) { ShowContextMenu(at); });
    return result;
}

void FavoritesPage_t::AddRows()
{
    const mat::UnitEntry_t& units = mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get());
    // rows_ is the page's own copy, and the item data set below is an index into it. Both are
    // renewed together on every fill.
    rows_ = Favorites().LoadFavorites();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::int32_t row = AddRow(FavoriteRowTexts(rows_[i], units));
        list_.SetItemData(row, static_cast<std::intptr_t>(i));
    }
}

// Finds the favourite through the item data, so the answer stays right after SortBy has moved the
// rows. Null stands for a row outside the list or an index that rows_ does not have.
const Favorite_t* FavoritesPage_t::RowFavorite(std::int32_t row) const
{
    if (row < 0 || row >= list_.GetItemCount()) return nullptr;
    const auto index = static_cast<std::size_t>(list_.GetItemData(row));
    return index < rows_.size() ? &rows_[index] : nullptr;
}

// Runs only the first selected row from the top, even if more are selected.
void FavoritesPage_t::RunSelected()
{
    for (std::int32_t row = 0; row < list_.GetItemCount(); ++row)
        if ((list_.GetItemState(row, pal::gui::kLvisSelected) & pal::gui::kLvisSelected) != 0) {
            if (const Favorite_t* favorite = RowFavorite(row)) RunFavorite(*favorite);
            return;
        }
}

std::vector<std::string> FavoritesPage_t::SelectedNames() const
{
    std::vector<std::string> names;
    for (std::int32_t row = 0; row < list_.GetItemCount(); ++row)
        if ((list_.GetItemState(row, pal::gui::kLvisSelected) & pal::gui::kLvisSelected) != 0)
            if (const Favorite_t* favorite = RowFavorite(row)) names.push_back(favorite->name);
    return names;
}

void FavoritesPage_t::OnViewActivated()
{
    // The sheet activates every page once as it makes their windows: not the user's doing.
    if (std::exchange(shownBefore_, true)) Selection_t::Instance().Clear();
    FillFavorites(false);
}

void FavoritesPage_t::FillFavorites(bool forced)
{
    if (!list_.HasWindow()) return;
    // Unless forced, the list is filled again only if the number of favourites differs. A change
    // that keeps the number, such as a new name, is not noticed here, so whoever makes one has to
    // pass true.
    if (!forced && static_cast<std::size_t>(list_.GetItemCount()) == Favorites().LoadFavorites().size()) return;
    FillList();
}

bool FavoritesPage_t::OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail)
{
    // Choosing a favourite empties the shared selection of waypoints, routes, tracks and maps. The
    // rows a fill changes must not do that, hence the test.
    if (sourceId == listId_ && code == pal::gui::kLvnItemChanged && !IsFilling()) Selection_t::Instance().Clear();
    if (sourceId == listId_ && code == pal::gui::kNmDblClk && list_.GetSelectedCount() > 0) {
        RunSelected();
        return true;
    }
    if (sourceId == listId_ && code == pal::gui::kLvnColumnClick) {
        SortBy(static_cast<int>(detail));
        return true;
    }
    return ListPage_t::OnNotify(sourceId, code, detail);
}

// Names and search texts go by the database's collation and the other columns by their plain
// values. There is no second criterion: equal values give 0, and SortBy leaves such rows in the
// order they have.
int FavoritesPage_t::Compare(const Favorite_t& a, const Favorite_t& b, int column)
{
    const auto threeWay = [](const auto& x, const auto& y) { return x < y ? -1 : y < x ? 1 : 0; };
    const auto collated = [](const std::string& x, const std::string& y) {
        return udb::CollateLess(x, y) ? -1 : udb::CollateLess(y, x) ? 1 : 0;
    };
    switch (column) {
    case 0: return collated(a.name, b.name);
    case 1: return threeWay(a.type, b.type);
    case 2: return threeWay(a.subtype, b.subtype);
    case 3: return threeWay(a.distance, b.distance);
    case 4: return collated(a.searchText, b.searchText);
    default: throw glo::Exception_t("FavoritesPage", 682, "", "");
    }
}

// Sorts a list of the present row numbers and then moves the rows by it: order[n] is the old row
// that comes to place n. Distances of 5, 2 and 5 give 1, 0, 2 ascending.
void FavoritesPage_t::SortBy(int column)
{
    if (column < 0 || column > 4 || !list_.HasWindow()) return;
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    const std::int32_t count = list_.GetItemCount();
    std::vector<std::int32_t> order(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [this, column](std::int32_t x, std::int32_t y) {
        const Favorite_t* a = RowFavorite(x);
        const Favorite_t* b = RowFavorite(y);
        if (a == nullptr || b == nullptr) return false;
        // Descending swaps the two arguments instead of turning the result round, so equal rows
        // keep their order here as well. Distances of 5, 2 and 5 give 0, 2, 1.
        return ascending_ ? Compare(*a, *b, column) < 0 : Compare(*b, *a, column) < 0;
    });
    ChangeRows([this, &order] { list_.ReorderItems(order); });
    QHeaderView* header = list_.Header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool FavoritesPage_t::PreTranslateKey(const pal::gui::KeyInput_t& key)
{
    if (key.key != pal::gui::kVkReturn || key.control || key.alt || !list_.HasWindow() || !list_.HasFocus()) return ListPage_t::PreTranslateKey(key);
    // Return runs a favourite only if exactly one is selected, but is used up in any case.
    if (list_.GetSelectedCount() == 1) RunSelected();
    return true;
}

// --- sheet

FormPages_t::FormPages_t(const mat::UnitEntry_t& satUnits, const StatusUnits_t& statusUnits)
{
    // Built in their order; should one fail, those built so far go again, the last first.
    waypoints = std::make_unique<WaypointsPage_t>();
    routes = std::make_unique<RoutesPage_t>();
    tracks = std::make_unique<TracksPage_t>();
    favorites = std::make_unique<FavoritesPage_t>();
    status = std::make_unique<CurrentStatusPage_t>(statusUnits);
    activeRoute = std::make_unique<ActiveRouteDialog_t>();
    trip = std::make_unique<TripCompDialog_t>();
    sat = std::make_unique<SatStatusDialog_t>(satUnits);
}

FormPages_t::~FormPages_t()
{
    // Spelled out so that the order is the reverse of the constructor's and does not depend on how
    // the members are declared.
    sat.reset();
    trip.reset();
    activeRoute.reset();
    status.reset();
    favorites.reset();
    tracks.reset();
    routes.reset();
    waypoints.reset();
}

// A start page beyond the last one, as an old setting may hold, becomes page 0.
PropertySheet_t::PropertySheet_t(std::string title, std::uint32_t startPage, const mat::UnitEntry_t& satUnits,
                                 const StatusUnits_t& statusUnits, ColorSchemeMonitor_t* monitor, Registry_t* settings)
    : FormPages_t(satUnits, statusUnits),
      afx::ModelessPropertySheet_t(std::move(title), static_cast<std::int32_t>(startPage < kPageCount ? startPage : 0)),
      monitor_(monitor), settings_(settings)
{
    // The order of these calls gives the pages their numbers, 0 to 7, and other code counts on
    // them. SetTabTexts and AppendSelectionText take 0 to 2 as the user-data pages,
    // FormView_t::OnInitialUpdate leaves out 3, and the page commands map onto all eight.
    AddPage(*waypoints);
    AddPage(*routes);
    AddPage(*tracks);
    AddPage(*favorites);
    AddPage(*status);
    AddPage(*activeRoute);
    AddPage(*trip);
    AddPage(*sat);
    for (UserDataPage_t* page : {static_cast<UserDataPage_t*>(waypoints.get()), static_cast<UserDataPage_t*>(routes.get()),
                                 static_cast<UserDataPage_t*>(tracks.get())})
        page->selectionChanged = [this] {
            // The sheet's own hook is looked up when a page reports a change, so it can be set
            // after the sheet is built, as FormView_t does.
            if (selectionChanged) selectionChanged();
        };
}

PropertySheet_t::~PropertySheet_t()
{
    // First of all, so that no change of the colour scheme reaches pages that are being taken
    // down.
    if (monitor_ != nullptr) monitor_->RemoveListener(this);
    // The pages' windows go before the pages, the last first.
    for (std::int32_t i = GetPageCount() - 1; i >= 0; --i) GetPage(i)->Destroy();
    Destroy();
}

// The scheme is passed to the pages before the base call. Pages without a window only store it and
// use it when their list is made.
bool PropertySheet_t::OnInitDialog()
{
    if (monitor_ != nullptr) {
        monitor_->AddListener(this);
        OnColorSchemeChanged(monitor_->GetCurrentScheme());
    }
    const bool result = afx::ModelessPropertySheet_t::OnInitDialog();
    // The tabs stay in one row, with scroll arrows when they do not fit.
    if (GetTabControl() != nullptr && GetTabControl()->Bar() != nullptr) {
        GetTabControl()->Bar()->setUsesScrollButtons(true);
        GetTabControl()->Bar()->setExpanding(false);
    }
    return result;
}

// GetAppPage gives null for a page that is not a PropertyPage_t, and the loop passes over it. The
// status and satellite pages are also told separately, with 1 for night and 0 otherwise.
void PropertySheet_t::OnColorSchemeChanged(Scheme_t scheme)
{
    for (std::int32_t i = 0; i < GetPageCount(); ++i)
        if (PropertyPage_t* page = GetAppPage(i)) page->OnColorSchemeChanged(scheme);
    status->SetColorScheme(scheme == Scheme_t::Night ? 1 : 0);
    sat->SetColorScheme(scheme == Scheme_t::Night ? 1 : 0);
    if (HasWindow()) Invalidate(true);
}

PropertyPage_t* PropertySheet_t::GetAppPage(std::int32_t index) const { return dynamic_cast<PropertyPage_t*>(GetPage(index)); }

bool PropertySheet_t::OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail)
{
    // The base class handles the change of tab first, since OnPageChosen reads the active index
    // afterwards.
    const bool handled = afx::ModelessPropertySheet_t::OnNotify(sourceId, code, detail);
    if (code == pal::gui::kTcnSelChange && GetTabControl() != nullptr && sourceId == GetTabControl()->GetControlId()) {
        OnPageChosen();
        return true;
    }
    return handled;
}

// Stores the page for the next start. The views are updated only if the selection has changed
// since its flag was last lowered.
void PropertySheet_t::OnPageChosen()
{
    if (settings_ != nullptr) settings_->activePage.Set(static_cast<std::uint32_t>(GetActiveIndex()));
    if (Selection_t::Instance().IsChanged() && Document_t::Exists() && Document_t::Get().updateViews)
        Document_t::Get().updateViews(0);
}

// Ctrl+Page Down and Ctrl+Page Up go through the pages in a ring, unless the base class has a use
// for the key. The test for no pages also keeps the remainder below from dividing by zero.
bool PropertySheet_t::PreTranslateKey(const pal::gui::KeyInput_t& key)
{
    if (afx::ModelessPropertySheet_t::PreTranslateKey(key)) return true;
    if (!key.control || key.alt || (key.key != pal::gui::kVkNext && key.key != pal::gui::kVkPrior) || GetPageCount() == 0)
        return false;
    // A step back is written as a step of one less than the number of pages, so the sum never
    // becomes negative. With 8 pages, back from 0 gives (0 + 7) % 8 = 7, and on from 7 gives (7 +
    // 1) % 8 = 0.
    const std::int32_t step = key.key == pal::gui::kVkNext ? 1 : GetPageCount() - 1;
    if (SetActivePage((GetActiveIndex() + step) % GetPageCount())) OnPageChosen();
    return true;
}

void PropertySheet_t::SetTabTexts()
{
    pal::gui::TabControl_t* tab = GetTabControl();
    glo::Assert(tab != nullptr, __FILE__, __LINE__);
    // Tabs 0, 1 and 2 take the texts 457, 458 and 459. The other tabs keep the ones they have.
    for (std::int32_t i = 0; i < 3 && i < tab->GetItemCount(); ++i)
        tab->Bar()->setTabText(i, QString::fromStdString(Text(457 + static_cast<std::uint32_t>(i))));
}

void PropertySheet_t::OnViewActivated()
{
    if (PropertyPage_t* page = GetAppPage(GetActiveIndex())) page->OnViewActivated();
}

void PropertySheet_t::OnViewDeactivated()
{
    if (PropertyPage_t* page = GetAppPage(GetActiveIndex())) page->OnViewDeactivated();
}

void PropertySheet_t::RefreshActivePage()
{
    if (PropertyPage_t* page = GetAppPage(GetActiveIndex())) page->Refresh();
}

void PropertySheet_t::UpdateActivePage()
{
    if (PropertyPage_t* page = GetAppPage(GetActiveIndex())) page->OnDocumentUpdate();
}

// Commands go only to the page that is shown, and only once it has its window.
bool PropertySheet_t::OnCmdMsg(std::uint32_t id, CmdUi_t* ui)
{
    PropertyPage_t* page = GetAppPage(GetActiveIndex());
    return page != nullptr && page->HasWindow() && page->OnCmdMsg(id, ui);
}

// Asks the three user-data pages whether shown or not, and each adds its rows to the same string.
void PropertySheet_t::AppendSelectionText(std::string& text)
{
    for (std::int32_t i = 0; i < 3; ++i)
        if (auto* page = dynamic_cast<UserDataPage_t*>(GetAppPage(i))) page->AppendSelectionText(text);
}

// --- the view

namespace {

// The pal window over the form view's widget: its size changes refit the sheet.
class FormViewHost_t : public pal::gui::Window_t {
public:
    std::function<void()> resized;

protected:
    void OnSize(std::int32_t, std::int32_t) override
    {
        if (resized) resized();
    }
};

} // namespace

// Only builds the objects. The sheet's windows are made later by OnInitialUpdate, when the view
// has a size. The units are fixed here as references into the converter table.
FormView_t::FormView_t(Registry_t& settings, ColorSchemeMonitor_t* monitor, QWidget* parent) : QWidget(parent)
{
    setObjectName("FormView");
    const mat::UnitConverterTable_t& table = mat::UnitConverterTable_t::Instance();
    const map::Registry_t& display = MapSettings();
    const mat::UnitEntry_t& units = table.GetDistanceConverter(display.distanceUnitsType.Get());
    // The status page formats speeds, elevations and distances in the map display's units.
    const StatusUnits_t statusUnits{&table.GetSpeedConverter(display.distanceUnitsType.Get()),
                                    &table.GetElevationConverter(static_cast<mat::ElevationUnits_t>(display.elevationUnits.Get())),
                                    &units};
    sheet_ = std::make_unique<PropertySheet_t>("Prop Sheet", settings.activePage.Get(), units, statusUnits, monitor, &settings);
    sheet_->selectionChanged = [this] {
        if (selectionChanged) selectionChanged();
    };
    auto host = std::make_unique<FormViewHost_t>();
    // The sheet exists before its windows do, and the host may change size in between, hence the
    // test.
    host->resized = [this] {
        if (sheet_->IsCreated()) sheet_->ResizeActive();
    };
    host->Attach(this);
    host_ = std::move(host);
}

FormView_t::~FormView_t()
{
    // The sheet's window is a child of the host's, so the sheet goes first.
    sheet_.reset();
    host_.reset();
}

// The first showing makes the windows, unless deferWindows puts that off; EndDeferral then does
// it.
void FormView_t::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (firstUpdate_ && !deferWindows) OnInitialUpdate();
}

void FormView_t::EndDeferral()
{
    if (!deferWindows) return;
    deferWindows = false;
    // Makes up for a first showing that was put off, without taking the focus from where the user
    // is by now. If the view is hidden, the next showEvent does the work.
    if (firstUpdate_ && isVisible()) OnInitialUpdate(false);
}

// The height at which the tallest page fits. Template sizes are in dialog units, so they are
// converted to pixels before being compared; a font 15 high then adds 15 + 16 = 31 for the tabs.
int FormView_t::NeededHeight() const
{
    int page = 0;
    for (std::int32_t i = 0; i < sheet_->GetPageCount(); ++i) {
        const pal::DialogTemplate_t& t = sheet_->GetPage(i)->GetTemplate();
        page = std::max(page, pal::gui::MapDialogRect({0, 0, t.width, t.height}).Height());
    }
    // The tab row above the page and the sheet's margins.
    const int tabs = QFontMetrics(font()).height() + 16;
    return page + tabs;
}

void FormView_t::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (sheet_->IsCreated()) sheet_->ResizeActive();
}

// The first call creates the sheet; each call updates the active page and goes through the others.
// firstUpdate_ is cleared only after the creation has worked, so after an exception the next call
// tries again.
void FormView_t::OnInitialUpdate(bool takeFocus)
{
    if (firstUpdate_) {
        // At least 1 by 1, as the view may not have been laid out yet.
        const pal::gui::Rect_t client{0, 0, std::max(width(), 1), std::max(height(), 1)};
        if (!sheet_->Create(host_.get(), pal::gui::kWsChild | pal::gui::kWsVisible, 0, client, 2))
            throw glo::Exception_t(__FILE__, __LINE__, "", "");
        sheet_->SetTabTexts();
        // The view starts inactive, and the page is told so. Until OnActivateView(true) comes,
        // OnCmdMsg turns all commands down.
        viewActive_ = false;
        sheet_->OnViewDeactivated();
        firstUpdate_ = false;
    }
    OnUpdate();
    // Every page but the favourites once, so that each has its window; then the one shown.
    const std::int32_t shown = sheet_->GetActiveIndex();
    for (std::int32_t i : {0, 1, 2, 4, 5, 6, 7}) sheet_->SetActivePage(i);
    sheet_->SetActivePage(shown);
    if (!takeFocus) return;
    if (QWidget* first = FirstTabStop()) first->setFocus(Qt::OtherFocusReason);
}

// The chain is a ring through the whole window, so the walk ends when it comes back to the view
// itself.
QWidget* FormView_t::FirstTabStop() const
{
    // The focus chain is the order of the Tab key; the view's part of it is its own controls.
    for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w)) continue;
        // Qt::TabFocus is one bit that Qt::StrongFocus also contains, so the policy is masked and
        // not compared as a whole. isVisibleTo asks whether the control would show if the view
        // did, which gives an answer even before the view is on screen.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(this)) return w;
    }
    return nullptr;
}

// The active page gets each command first. The range after it has one command for each of the
// eight pages, and they are always enabled while the view is active.
bool FormView_t::OnCmdMsg(std::uint32_t id, CmdUi_t* ui)
{
    if (!viewActive_) return false;
    if (sheet_->IsCreated() && sheet_->OnCmdMsg(id, ui)) return true;
    if (id < 33877 || id > 33884) return false;
    if (ui == nullptr) OnSelectPage(id);
    else ui->enabled = true;
    return true;
}

void FormView_t::OnUpdate()
{
    if (sheet_->IsCreated()) sheet_->UpdateActivePage();
}

// The distance from the first command is the page number: 33880 gives page 3. Before the sheet has
// its windows, the choice is kept as the page to start with.
void FormView_t::OnSelectPage(std::uint32_t command)
{
    glo::Assert(command >= 33877 && command <= 33884, __FILE__, __LINE__);
    if (sheet_->IsCreated()) sheet_->SetActivePage(static_cast<std::int32_t>(command - 33877));
    else sheet_->SetStartPage(static_cast<std::int32_t>(command - 33877));
    if (redrawMap) redrawMap();
}

// Never returns null: a number out of range and a page of another type both end in the same
// exception.
afx::ResizablePropertyPage_t& FormView_t::GetPage(std::int32_t index) const
{
    if (index < 0 || index >= sheet_->GetPageCount()) throw glo::OutOfRange_t(__FILE__, __LINE__);
    auto* page = dynamic_cast<afx::ResizablePropertyPage_t*>(sheet_->GetPage(index));
    if (page == nullptr) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return *page;
}

void FormView_t::RefreshActivePage()
{
    if (sheet_->IsCreated()) sheet_->RefreshActivePage();
}

// Repeated calls with the same state do nothing, so a page sees each activation once.
void FormView_t::OnActivateView(bool active)
{
    if (active == viewActive_) return;
    viewActive_ = active;
    if (!sheet_->IsCreated()) return;
    if (active) sheet_->OnViewActivated();
    else sheet_->OnViewDeactivated();
}

// --- the splitter

FormSplitterWnd_t::FormSplitterWnd_t(bool showInfoTabs, QWidget* parent) : QSplitter(Qt::Vertical, parent), showInfoTabs_(showInfoTabs)
{
    setObjectName("FormSplitter");
    setChildrenCollapsible(true);
    setOpaqueResize(true);
    // The bar drags; the height it leaves the pages is kept for the next layouts and starts.
    connect(this, &QSplitter::splitterMoved, this, [this](int, int) {
        // Only a drag by the user may become the wanted height. Moves made by LayOut itself, or
        // while the pages are hidden with a height of 0, would otherwise replace it.
        if (layingOut_ || !showInfoTabs_ || count() < 2) return;
        wanted_ = sizes().value(1);
        if (lowerHeightChanged) lowerHeightChanged(wanted_);
    });
}

int FormSplitterWnd_t::LowerHeight(int dotsPerInch)
{
    // 165 pixels at 96 dots per inch, scaled and rounded, with halves going up: 120 gives 206 and
    // 144 gives 248, from 247.5.
    return static_cast<int>(std::lround(165.0 * dotsPerInch / 96.0));
}

int FormSplitterWnd_t::DefaultLowerHeight(int dotsPerInch)
{
    return static_cast<int>(std::lround(240.0 * dotsPerInch / 96.0));
}

// The limits apply in order, and the later ones win: at most about two thirds of the total, at
// least LowerHeight, never more than the total. At 96 dots per inch and a total of 600, 0 gives
// the default 240, and 500 is cut to 400. A total of 200 caps the default at 134, which the least
// height lifts to 165; a total of 100 gives 100.
int FormSplitterWnd_t::FittedLowerHeight(int wanted, int total, int dotsPerInch)
{
    if (total <= 0) return 0;
    const int least = LowerHeight(dotsPerInch);
    int lower = wanted > 0 ? wanted : DefaultLowerHeight(dotsPerInch);
    lower = std::min(lower, total - total / 3);
    return std::min(total, std::max(lower, least));
}

void FormSplitterWnd_t::SetWantedLowerHeight(int height)
{
    // 0 means that nothing is wanted, and LayOut then goes by preferred_. lowerHeightChanged is
    // not called, as that is kept for the user's own drags.
    wanted_ = std::max(0, height);
    LayOut();
}

void FormSplitterWnd_t::SetPreferredLowerHeight(int height)
{
    // Only a fallback: a height the user has dragged to, or that was set as wanted, goes before
    // it.
    preferred_ = std::max(0, height);
    LayOut();
}

// The one place that divides the height. It needs both parts, so it does nothing until the second
// has been added. layingOut_ is set throughout, so that none of its changes is stored as the
// user's.
void FormSplitterWnd_t::LayOut()
{
    if (count() < 2) return;
    layingOut_ = true;
    const int total = std::max(0, height() - handleWidth());
    if (QSplitterHandle* bar = handle(1)) bar->setEnabled(showInfoTabs_);
    if (showInfoTabs_) {
        const int lower = FittedLowerHeight(wanted_ > 0 ? wanted_ : preferred_, total, logicalDpiY());
        // Shown, neither part folds away under the bar.
        setCollapsible(0, false);
        setCollapsible(1, false);
        // The bar drags no lower than the pages' least height, and no higher than the map's.
        const int mapLeast = std::max(0, widget(0)->minimumSizeHint().height());
        // The least height gives way if the map part needs the room: with a total of 500 and a map
        // that needs 400, the pages' minimum is 100 and not 165. A size hint can be -1 when there
        // is none, hence the lower limit of 0 above.
        widget(1)->setMinimumHeight(std::max(0, std::min(LowerHeight(logicalDpiY()), total - mapLeast)));
        setSizes({std::max(0, total - lower), lower});
    } else {
        // The minimum set while the pages were shown has to go, or it would keep the part from
        // closing to 0.
        setCollapsible(1, true);
        widget(1)->setMinimumHeight(0);
        setSizes({total, 0});
    }
    layingOut_ = false;
}

void FormSplitterWnd_t::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    LayOut();
}

// The base call comes first, so that the splitter has had its chance to take in the new child
// before the parts are counted.
void FormSplitterWnd_t::childEvent(QChildEvent* event)
{
    QSplitter::childEvent(event);
    if (event->added()) LayOut();
}

void FormSplitterWnd_t::ShowInfoTabs()
{
    showInfoTabs_ = true;
    LayOut();
    if (count() > 1) widget(1)->setEnabled(true);
}

// wanted_ is left as it is, so ShowInfoTabs brings the pages back at their former height.
void FormSplitterWnd_t::HideInfoTabs()
{
    showInfoTabs_ = false;
    LayOut();
    if (count() < 2) return;
    QWidget* form = widget(1);
    // The focus goes to the map part before the pages are disabled, so that keys do not go to a
    // control nobody can see and Qt does not choose the next holder by itself.
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && (focus == form || form->isAncestorOf(focus)))
        widget(0)->setFocus();
    form->setEnabled(false);
}

} // namespace app
