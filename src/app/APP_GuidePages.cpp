// APP_GuidePages.cpp - the active route page and the trip computer of the information sheet.

#include "APP_GuidePages.h"

#include "afx/AFX_InitControlMember.h"
#include "APP_MainFrame.h"
#include "APP_ShellDialogs.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_MiniMapWindow.h"
#include "glo/GLO_Exception.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

namespace app {

namespace {

// The labels handed to Text(). kStrNoName has two uses in OnNewTrip: it is passed to the input
// dialog and it is the warning for an empty name.
enum : std::uint32_t {
    kStrTitle = 417, kStrDestination = 425, kStrVia = 426, kStrToGo = 482, kStrTimeToGo = 483, kStrStart = 493, kStrStop = 494,
    kStrNewTitle = 495, kStrNewPrompt = 496, kStrNewInitial = 497, kStrNoName = 498, kStrNameTaken = 499, kStrFirstTrip = 500,
    kStrDeleteTrip = 470,
};

// Red sits in the lowest byte, so 0xB0FFFF becomes red 255, green 255, blue 176, a pale yellow.
// Both the system colours and the night colours come in this order.
QColor Colour(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
std::uint32_t Sys(pal::gui::SysColor_t which) { return pal::gui::GetSysColor(which); }

// Decides the list's colours and whether the small map starts without a route. States 0, 1 and 8
// count as no guidance, every other value as guidance.
bool GuidanceActive(std::int32_t state) { return state != 0 && state != 1 && state != 8; }

// Return in the list shows the selected point on the map, as a double click does.
class ReturnKeyWatcher_t : public QObject {
public:
    explicit ReturnKeyWatcher_t(std::function<void()> pressed) : pressed_(std::move(pressed)) {}

protected:
    // Returning true consumes the key press, so the tree never sees it. Return with Ctrl or Shift,
    // and other keys, pass through to the tree unchanged. The keypad's Enter counts as Return.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) != 0)
            return false;
        pressed_();
        return true;
    }

private:
    std::function<void()> pressed_;
};

} // namespace

// Gives the zoom index to set, or nothing when the map already shows at least the wanted detail,
// so a caller never zooms out. With 10 levels and level 6 current, the current index is 10 - 1 - 6
// = 3: a wanted 5 is returned, a wanted 3 or 2 gives nothing.
std::optional<unsigned> ZoomInTo(unsigned currentLevel, unsigned levelCount, unsigned wantedIndex)
{
    // Rules out the values for which the unsigned subtractions below would wrap round to huge
    // numbers.
    if (levelCount == 0 || currentLevel >= levelCount) return std::nullopt;
    // A wish beyond the table means the most detailed level: index 20 of 10 levels becomes 9.
    const unsigned wanted = std::min(wantedIndex, levelCount - 1);
    // Levels count from the most detailed, zoom indices from the least detailed.
    if (levelCount - 1 - currentLevel >= wanted) return std::nullopt;
    return wanted;
}

// Without a main frame the null map is passed on, and CentreMap then does nothing.
void CentreMainMap(const geo::Position_t& place, unsigned zoomIndex)
{
    MainFrame_t* frame = MainFrame_t::Find();
    CentreMap(frame ? frame->GetMapWindow() : nullptr, place, zoomIndex);
}

void CentreMap(MapWindow_t* map, const geo::Position_t& place, unsigned zoomIndex)
{
    if (map == nullptr) return;
    map->SetCenter(place);
    map::Scale_t& scale = map->GetScale();
    // The maps are invalidated only when the zoom index really changes. The redraw after this
    // block is needed in both cases, as the centre has moved.
    if (const std::optional<unsigned> index = ZoomInTo(scale.GetLevel(), scale.GetTable().GetLevelCount(), zoomIndex)) {
        scale.SetZoomIndex(*index);
        map->InvalidateMaps();
    }
    map->Redraw();
}

// The unit's threshold sets the precision: with a threshold of 1000, 1500 metres are formatted
// with two decimals and 900 with none. The absolute value gives a negative distance the same
// treatment.
std::string TripDistanceText(const mat::UnitEntry_t& unit, double metres)
{
    return unit.FormatWithUnit(metres, true, std::fabs(metres) >= unit.GetThreshold() ? 2 : 0);
}

// --- the active route page

ActiveRouteDialog_t::ActiveRouteDialog_t(Navigator_t* navigator)
    : PropertyPage_t(kTemplate),
      navigator_(navigator ? navigator : &Navigator_t::Instance()),
      // The day colours until the sheet gives its scheme (black on black would hide the rows).
      activeBackground_(Sys(pal::gui::SysColor_t::kWindow)),
      activeText_(Sys(pal::gui::SysColor_t::kWindowText)),
      inactiveBackground_(Sys(pal::gui::SysColor_t::kBtnFace)),
      inactiveText_(Sys(pal::gui::SysColor_t::kWindowText))
{
}

// Covers a page that is deleted without OnDestroy having run. registered_ is false after
// OnDestroy, so the listener is not removed twice.
ActiveRouteDialog_t::~ActiveRouteDialog_t()
{
    if (registered_) navigator_->RemoveListener(this);
}

// Looked up anew at each call, so a change of the unit setting shows with the next progress report
// or list fill.
const mat::UnitEntry_t& ActiveRouteDialog_t::Units() const
{
    return mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get());
}

// The list has to be bound and given its columns before the navigator can call back, because the
// handlers write to its rows. The closing OnState call applies the navigator's present state, so
// that the buttons and colours agree with it from the start.
bool ActiveRouteDialog_t::OnInitDialog()
{
    const bool result = PropertyPage_t::OnInitDialog();
    AddAnchor(kList, afx::kAnchorBoth, afx::kAnchorBoth);
    for (const std::int32_t id : {kShowRoute, kShowOnMap})
        AddAnchor(id, afx::kAnchorFar, afx::kAnchorNear);
    for (const std::int32_t id : {kTitle, kDestinationDistance, kDestinationTime})
        AddAnchor(id, afx::kAnchorBoth, afx::kAnchorNear);
    AddAnchor(kMiniMap, afx::kAnchorFar, afx::kAnchorBoth);
    if (!pal::gui::BindItem(*this, kList, list_)) throw glo::Exception_t(__FILE__, __LINE__, "Control ID: 1611", "");
    // The order fixes the column numbers used elsewhere: 0 is the point's text, 1 the distance and
    // 2 the time that OnProgress writes. The widths are set later, by FillList and FitNameColumn.
    const std::pair<std::uint32_t, std::uint32_t> columns[] = {
        {9099, pal::gui::kLvcfmtLeft}, {9127, pal::gui::kLvcfmtRight}, {9128, pal::gui::kLvcfmtRight}};
    std::int32_t index = 0;
    for (const auto& [label, format] : columns) {
        pal::gui::ListColumn_t column;
        column.text = Text(label);
        column.format = format;
        column.subItem = index;
        column.width = -1;
        list_.InsertColumn(index++, column);
    }
    list_.Tree()->setAllColumnsShowFocus(true);
    // The page keeps ownership of the watcher and frees it in OnDestroy. Its callback captures
    // this, so it must not outlive the page.
    returnWatcher_ = std::make_unique<ReturnKeyWatcher_t>([this] { OnShowOnMap(); });
    list_.Tree()->installEventFilter(returnWatcher_.get());
    ApplyListColours();
    CreateMiniMap();
    registered_ = true;
    navigator_->AddListener(this);
    OnState(navigator_->GetState());
    return result;
}

// May be called before or after the window exists. The pointers are stored, and the small map is
// made here or in OnInitDialog, whichever comes second. They are borrowed, not owned.
void ActiveRouteDialog_t::AttachMiniMap(MapWindow_t* mainMap, VesselUpdater_t* updater, ColorSchemeMonitor_t* monitor)
{
    mainMap_ = mainMap;
    updater_ = updater;
    monitor_ = monitor;
    if (HasWindow()) CreateMiniMap();
}

void ActiveRouteDialog_t::CreateMiniMap()
{
    pal::gui::Window_t* place = GetDlgItem(kMiniMap);
    // An existing small map is kept, so attaching another main map takes effect only after
    // DetachMiniMap. Without a main map or a placeholder control there is nothing to build.
    if (mini_ || mainMap_ == nullptr || place == nullptr) return;
    mini_ = std::make_unique<MiniMapWindow_t>();
    // On failure the placeholder stays visible and mini_ is empty, so a later call can try again.
    if (!mini_->CreateMapWindow(this, place->GetRectInParent())) {
        mini_.reset();
        return;
    }
    mini_->PreSubclassWindow();
    mini_->Attach(mainMap_, updater_, monitor_);
    place->Show(false);
    mini_->Show(true);
    // The small map may be created in the middle of guidance, after the state change that would
    // have set this flag, so it is worked out here from the present state.
    mini_->SetNoRoute(!GuidanceActive(navigator_->GetState()) || ActiveRoute() == nullptr);
}

// The small map goes first, while the objects it was attached to are still known. With mainMap_
// null, CreateMiniMap does nothing until AttachMiniMap is called again.
void ActiveRouteDialog_t::DetachMiniMap()
{
    mini_.reset();
    mainMap_ = nullptr;
    updater_ = nullptr;
    monitor_ = nullptr;
    if (pal::gui::Window_t* place = GetDlgItem(kMiniMap)) place->Show(true);
}

void ActiveRouteDialog_t::SetMiniMapNoRoute(bool noRoute)
{
    if (mini_) mini_->SetNoRoute(noRoute);
}

// The small map is a child of this page and the watcher calls into it, so both go before the base
// class finishes the window. Clearing registered_ tells the destructor that the listener is
// already gone.
void ActiveRouteDialog_t::OnDestroy()
{
    mini_.reset();
    returnWatcher_.reset();
    if (registered_) navigator_->RemoveListener(this);
    registered_ = false;
    PropertyPage_t::OnDestroy();
}

// At night both looks share one colour pair, black with pale yellow text, so the start or end of
// guidance changes nothing visible in the list. By day the inactive look has the button face as
// its background.
void ActiveRouteDialog_t::OnColorSchemeChanged(Scheme_t scheme)
{
    scheme_ = scheme;
    if (scheme == Scheme_t::Night) {
        activeBackground_ = inactiveBackground_ = 0;
        activeText_ = inactiveText_ = 0xB0FFFF;
    } else {
        activeBackground_ = Sys(pal::gui::SysColor_t::kWindow);
        activeText_ = Sys(pal::gui::SysColor_t::kWindowText);
        inactiveBackground_ = Sys(pal::gui::SysColor_t::kBtnFace);
        inactiveText_ = Sys(pal::gui::SysColor_t::kWindowText);
    }
    ApplyListColours();
}

// Begins from the application's palette each time, so nothing of an earlier scheme is left behind.
// The alternate base gets the same colour as the base to keep all rows alike.
void ActiveRouteDialog_t::ApplyListColours()
{
    if (!list_.HasWindow()) return;
    QTreeWidget* tree = list_.Tree();
    QPalette palette = QApplication::palette(tree);
    const QColor background = Colour(guidanceLook_ ? activeBackground_ : inactiveBackground_);
    const QColor text = Colour(guidanceLook_ ? activeText_ : inactiveText_);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::AlternateBase, background);
    palette.setColor(QPalette::Text, text);
    tree->setPalette(palette);
    tree->viewport()->update();
}

// Must run after changes to the selection or the state, since it reads both. States 3 and 4 have
// the guidance colours while the route button is disabled.
void ActiveRouteDialog_t::UpdateControls()
{
    const std::int32_t state = navigator_->GetState();
    if (pal::gui::Window_t* show = GetDlgItem(kShowOnMap)) show->Enable(list_.GetSelectedCount() > 0);
    if (pal::gui::Window_t* route = GetDlgItem(kShowRoute))
        route->Enable(state == 2 || state == 5 || state == 6 || state == 7 || state == 9);
    // The palette is rebuilt only when guidance begins or ends, not at each selection change.
    if (GuidanceActive(state) != guidanceLook_) {
        guidanceLook_ = GuidanceActive(state);
        ApplyListColours();
    }
}

// Returns null unless the active route database holds exactly one route; name is written only on
// success. The pointer refers into that database and is not owned, so callers use it at once and
// do not store it.
const udb::Route_t* ActiveRouteDialog_t::ActiveRoute(std::string* name) const
{
    if (!Document_t::Exists()) return nullptr;
    const udb::Database_t& active = Document_t::GetActiveRouteDatabase();
    if (active.GetRoutes().size() != 1) return nullptr;
    if (name) *name = active.GetRoutes().begin()->first.name.GetText();
    return &active.GetRoutes().begin()->second;
}

// List rows, keys_ and texts_ run in parallel: row i belongs to keys_[i] and texts_[i], so they
// are emptied together. Forgetting selectedKey_ lets the next selection be reported even if it is
// the same point as before.
void ActiveRouteDialog_t::ClearList()
{
    if (list_.HasWindow()) list_.DeleteAllItems();
    keys_.clear();
    texts_.clear();
    selectedKey_ = {};
}

void ActiveRouteDialog_t::FillList()
{
    ClearList();
    const udb::Route_t* route = ActiveRoute();
    if (route == nullptr || !list_.HasWindow()) return;
    const DirectionRows_t rows =
        BuildActiveRouteRows(*route, Document_t::GetActiveRouteDatabase(), Units(), Text(kStrVia), Text(kStrDestination));
    // The first row is where guidance began: not shown.
    std::vector<pal::gui::ListView_t::Row_t> items;
    // Starting at 1 shifts the numbering: rows[3] becomes list row 2, with its key in keys_[2].
    for (std::size_t r = 1; r < rows.size(); ++r) {
        pal::gui::ListView_t::Row_t item;
        for (std::int32_t c = 0; c < 3; ++c) {
            const auto found = rows[r].columns.find(c);
            glo::Assert(found != rows[r].columns.end(), "ActiveRouteDialog", 605);
            item.texts.push_back(found->second);
        }
        keys_.push_back(rows[r].key);
        // The first column's text is kept because DropPassedRows compares guidance messages with
        // it.
        texts_.push_back(item.texts.front());
        items.push_back(std::move(item));
    }
    // keys_ and texts_ are complete before the rows go in, so a selection notice for a new row
    // finds its key.
    list_.AppendItems(items);
    // Done on the first fill only; later routes keep these widths. Each column is at least as wide
    // as its heading needs.
    if (!columnsSized_) {
        columnsSized_ = true;
        for (int c = 1; c < 3; ++c) {
            list_.Tree()->resizeColumnToContents(c);
            list_.Tree()->setColumnWidth(c, std::max(list_.Tree()->columnWidth(c), list_.Tree()->header()->sectionSizeHint(c)));
        }
    }
    FitNameColumn();
    SelectTop();
}

// The first column takes what the other two leave, but never less than 40. A tree 300 wide with a
// frame of 1 and columns of 70 and 60 gives 300 - 2 - 130 = 168.
void ActiveRouteDialog_t::FitNameColumn()
{
    if (!list_.HasWindow()) return;
    QTreeWidget* tree = list_.Tree();
    // The list's own width: its viewport follows only after the layout pass.
    const int width = tree->width() - 2 * tree->frameWidth();
    tree->setColumnWidth(0, std::max(40, width - tree->columnWidth(1) - tree->columnWidth(2)));
}

// The base class comes first, because the two calls after it read the sizes of the list and of the
// placeholder, which the anchors change.
void ActiveRouteDialog_t::OnSize(std::int32_t width, std::int32_t height)
{
    PropertyPage_t::OnSize(width, height);
    FitNameColumn();
    PlaceMiniMap();
}

void ActiveRouteDialog_t::OnResize(std::int32_t width, std::int32_t height)
{
    PropertyPage_t::OnResize(width, height);
    FitNameColumn();
    PlaceMiniMap();
}

void ActiveRouteDialog_t::PlaceMiniMap()
{
    // The small map keeps to its place, which the page's anchors move.
    if (mini_ && mini_->HasWindow() && GetDlgItem(kMiniMap)) mini_->MoveWindow(GetDlgItem(kMiniMap)->GetRectInParent());
}

// Calls OnItemChanged itself and does not depend on the list sending a notice. Should a notice
// come as well, the comparison with selectedKey_ there stops a second report.
void ActiveRouteDialog_t::SelectTop()
{
    if (list_.GetItemCount() == 0) return;
    const std::uint32_t state = pal::gui::kLvisSelected | pal::gui::kLvisFocused;
    list_.SetItemState(0, state, state);
    OnItemChanged();
}

// An empty distance clears both texts. A known distance with an empty time keeps the time label,
// formatted with an empty value.
void ActiveRouteDialog_t::SetDestinationTexts(const std::string& distance, const std::string& time)
{
    if (pal::gui::Window_t* d = GetDlgItem(kDestinationDistance)) d->SetText(distance.empty() ? std::string() : Text(kStrToGo, {distance}));
    if (pal::gui::Window_t* t = GetDlgItem(kDestinationTime)) t->SetText(distance.empty() ? std::string() : Text(kStrTimeToGo, {time}));
}

// Row 0 stands for the next point, because DropPassedRows takes passed rows off the top. A
// negative time means there is no estimate and leaves the text empty.
void ActiveRouteDialog_t::OnProgress()
{
    if (!HasWindow()) return;
    const Navigator_t::Progress_t& p = navigator_->GetProgress();
    const std::string time = p.timeToDestination >= 0 ? glo::TimeSpan_t(p.timeToDestination).Format(1, 0, false) : std::string();
    SetDestinationTexts(Units().FormatWithUnit(p.distanceToDestination, true), time);
    if (list_.GetItemCount() == 0) return;
    list_.SetItemText(0, 1, Units().FormatWithUnit(p.distanceToNext, true));
    list_.SetItemText(0, 2, p.timeToNext >= 0 ? glo::TimeSpan_t(p.timeToNext).Format(1, 0, false) : std::string());
}

// A message that is repeated unchanged is ignored, so it does not pull the selection back to the
// top each time.
void ActiveRouteDialog_t::OnMessage(const std::string& text, const NavMessageManeuver_t&)
{
    if (text != lastMessage_) DropPassedRows(text);
    lastMessage_ = text;
}

// Finds the first row whose text equals the message and removes those above it. With rows A, B, C
// and the message "B", i is 1, one row goes and B becomes the top. If no row matches, the list
// stays as it is; a match in row 0 removes nothing but selects the top again.
void ActiveRouteDialog_t::DropPassedRows(const std::string& text)
{
    if (!list_.HasWindow()) return;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(texts_.size()); ++i) {
        if (texts_[static_cast<std::size_t>(i)] != text) continue;
        // The rows' selection changes with each row taken away: the page follows it once, for
        // the new top row.
        droppingRows_ = true;
        // Always deletes row 0, since the remaining rows move up after each deletion.
        for (std::int32_t n = 0; n < i; ++n) list_.DeleteItem(0);
        droppingRows_ = false;
        keys_.erase(keys_.begin(), keys_.begin() + i);
        texts_.erase(texts_.begin(), texts_.begin() + i);
        SelectTop();
        return;
    }
}

// Expects a state from 0 to 9. The handling differs by state, but each path ends in
// UpdateControls, which has to see the finished list because it counts the selected rows.
void ActiveRouteDialog_t::OnState(std::int32_t state)
{
    glo::Assert(state >= 0 && state <= 9, "ActiveRouteDialog", 447);
    switch (state) {
    case Navigator_t::RouteNoFix: SetDestinationTexts({}, {}); break;
    case Navigator_t::RouteStarted: {
        std::string name;
        if (ActiveRoute(&name) != nullptr && GetDlgItem(kTitle)) GetDlgItem(kTitle)->SetText(Text(kStrTitle, {name}));
        FillList();
        SetMiniMapNoRoute(false);
        break;
    }
    case Navigator_t::FollowingRoute: case Navigator_t::LeftRoute: break;
    case Navigator_t::Arrived:
        // Arrived: the destination's row stays with the distance the info bar shows, and the
        // overview keeps the route until guidance ends.
        lastMessage_.clear();
        // The argument refers to an element of texts_ itself, so DropPassedRows must not read it
        // once it has erased from that vector. Clearing lastMessage_ beforehand keeps the next
        // message from being taken for a repeat.
        if (!texts_.empty()) DropPassedRows(texts_.back());
        break;
    // The remaining states show no route: rows, title and destination texts are cleared, and the
    // small map is told there is none.
    default:
        lastMessage_.clear();
        ClearList();
        SetMiniMapNoRoute(true);
        if (GetDlgItem(kTitle)) GetDlgItem(kTitle)->SetText("");
        SetDestinationTexts({}, {});
        break;
    }
    UpdateControls();
}

// Reports a newly selected point once, to the small map and to the page's callback. Notices during
// DropPassedRows are skipped, as the rows and keys_ do not match at that time.
void ActiveRouteDialog_t::OnItemChanged()
{
    if (droppingRows_) return;
    UpdateControls();
    if (list_.GetSelectedCount() != 1) return;
    const std::int32_t row = list_.GetNextItem(-1, pal::gui::kLvniSelected);
    if (row < 0 || static_cast<std::size_t>(row) >= keys_.size()) return;
    const udb::WaypointId_t key = keys_[static_cast<std::size_t>(row)];
    // Two names are equal when neither sorts before the other. Only the name part of the key is
    // compared.
    if (selectedKey_.IsSet() && !(selectedKey_.Get().name < key.name) && !(key.name < selectedKey_.Get().name)) return;
    selectedKey_ = key;
    if (mini_) mini_->SetSelectedPoint(key);
    if (selectedPointChanged) selectedPointChanged(key);
}

// Works from selectedKey_, which OnItemChanged keeps, and not from the row. Serves the button, a
// double click and the Return key. The move itself is left to centreMap, so nothing happens if
// that callback is not set.
void ActiveRouteDialog_t::OnShowOnMap()
{
    if (list_.GetSelectedCount() != 1 || !selectedKey_.IsSet() || !Document_t::Exists()) return;
    const auto& waypoints = Document_t::GetActiveRouteDatabase().GetWaypoints();
    const auto found = waypoints.find(selectedKey_.Get());
    glo::Assert(found != waypoints.end(), "ActiveRouteDialog", 479);
    if (centreMap) centreMap(found->second.position, kShowLevel);
}

// Fits the main map to the box around the whole route, whatever row is selected.
void ActiveRouteDialog_t::OnShowRoute()
{
    const udb::Route_t* route = ActiveRoute();
    MainFrame_t* frame = MainFrame_t::Find();
    if (route == nullptr || frame == nullptr || frame->GetMapWindow() == nullptr) return;
    frame->GetMapWindow()->ZoomToArea(route->GetBox());
}

bool ActiveRouteDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kShowOnMap) OnShowOnMap();
    else if (sourceId == kShowRoute) OnShowRoute();
    else return PropertyPage_t::OnCommand(sourceId, code);
    return true;
}

// Every notice from the list counts as handled, including those that lead to no action here.
bool ActiveRouteDialog_t::OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail)
{
    if (sourceId != kList) return PropertyPage_t::OnNotify(sourceId, code, detail);
    if (code == pal::gui::kLvnItemChanged) OnItemChanged();
    else if (code == pal::gui::kNmDblClk) OnShowOnMap();
    return true;
}

// --- the trip computer

TripCompDialog_t::TripCompDialog_t(const win::RegKey_t* trips, PvtServer_t* positions)
    : PropertyPage_t(kTemplate),
      key_(trips ? *trips : win::RegKey_t(Registry_t::Instance().root, "Trips", win::RegKey_t::KeyCreator_t())),
      positions_(positions ? positions : &PvtServer_t::Instance())
{
}

// Saves even when the window was never destroyed in the usual way. After OnDestroy this writes the
// trips a second time.
TripCompDialog_t::~TripCompDialog_t()
{
    if (registered_) positions_->RemoveListener(this);
    Save();
}

// Exceptions derived from std::exception end here, which matters because the destructor calls this
// method.
void TripCompDialog_t::Save()
{
    if (!loaded_) return;  // trips that were never read are never overwritten
    try {
        SaveTrips(key_, trips_);
    } catch (const std::exception&) {
        // A failed save keeps what the settings held.
    }
}

// A first running trip is made only if the key has no subkeys at all, a test on the settings and
// not on the trips read from them. loaded_ is set last, so a read that throws leaves Save
// disabled.
void TripCompDialog_t::Load()
{
    trips_ = LoadTrips(key_);
    if (key_.CountSubKeys() == 0) {
        TripData_t first;
        first.Start();
        trips_[Text(kStrFirstTrip) + " 1"] = first;
    }
    loaded_ = true;
}

bool TripCompDialog_t::OnInitDialog()
{
    const bool result = PropertyPage_t::OnInitDialog();
    // This order is shared with the labels from 400 upwards and with the values in RefreshValues.
    // Index 3, for example, is kTop, label 403 and the maximum speed; a change in one place needs
    // the same change in the others.
    const std::int32_t ids[7] = {kDistance, kOverall, kMoving, kTop, kTotal, kMovingTime, kStopped};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        afx::InitControlMember(*this, ids[i], fields_[i]);
        fields_[i].SetLabel(Text(400 + static_cast<std::uint32_t>(i)));
    }
    if (!pal::gui::BindItem(*this, kTrips, combo_)) throw glo::Exception_t(__FILE__, __LINE__, "Control ID: 1586", "");
    // The trips must be loaded before the combo box is filled, and current_ set before the values
    // are shown. Listening starts last, as each fix updates the trips and the fields.
    Load();
    FillCombo();
    if (combo_.GetCount() > 0) {
        combo_.SetCurSel(0);
        current_ = combo_.GetLBText(0);
    }
    RefreshValues();
    registered_ = true;
    positions_->AddListener(this);
    return result;
}

// Stops the fixes first, so that the trips no longer change while they are saved.
void TripCompDialog_t::OnDestroy()
{
    if (registered_) positions_->RemoveListener(this);
    registered_ = false;
    Save();
    PropertyPage_t::OnDestroy();
}

// Entries follow the order of trips_, which OnNewTrip relies on to find an index. The selection is
// lost, so the caller has to set it again.
void TripCompDialog_t::FillCombo()
{
    combo_.ResetContent();
    for (const auto& [name, trip] : trips_) combo_.AddString(name);
}

void TripCompDialog_t::OnColorSchemeChanged(Scheme_t scheme)
{
    scheme_ = scheme;
    for (GpsFieldCtrl_t& field : fields_) field.SetColorScheme(scheme == Scheme_t::Night ? 1 : 0);
}

// current_ is the key into trips_. If it names no trip, the reset and delete buttons are disabled
// and the fields emptied, but the start button stays usable because OnStartStop then offers a new
// trip.
void TripCompDialog_t::RefreshValues()
{
    const auto found = trips_.find(current_);
    const bool have = found != trips_.end();
    if (pal::gui::Window_t* w = GetDlgItem(kReset)) w->Enable(have);
    if (pal::gui::Window_t* w = GetDlgItem(kDelete)) w->Enable(have);
    if (pal::gui::Window_t* w = GetDlgItem(kStartStop))
        w->SetText(Text(have && found->second.state == TripData_t::kRunning ? kStrStop : kStrStart));
    if (!have) {
        for (GpsFieldCtrl_t& field : fields_) field.SetText("");
        return;
    }
    const TripData_t& t = found->second;
    const mat::UnitConverterTable_t& table = mat::UnitConverterTable_t::Instance();
    const mat::UnitEntry_t& distance = table.GetDistanceConverter(MapSettings().distanceUnitsType.Get());
    const mat::UnitEntry_t& speed = table.GetSpeedConverter(MapSettings().distanceUnitsType.Get());
    const auto span = [](double s) { return glo::TimeSpan_t(s).Format(1, 0, false); };
    const std::string values[7] = {TripDistanceText(distance, t.distance), speed.FormatWithUnit(t.OverallAverage(), true, 1),
                                   speed.FormatWithUnit(t.MovingAverage(), true, 1),  speed.FormatWithUnit(t.maxSpeed, true, 1),
                                   span(t.TotalTime()), span(t.movingTime), span(t.stoppedTime)};
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i].SetText(values[i]);
}

// Each trip receives the fix, not just the one on display, so trips go on in the background. Data
// without a fix is dropped before it reaches them.
void TripCompDialog_t::OnPvt(const ioa::PvtData_t& fix)
{
    if (!fix.HasFix()) return;
    for (auto& [name, trip] : trips_) trip.OnPvt(fix);
    RefreshValues();
}

// Asks again until the name is neither empty nor taken, or the user cancels. When askName or warn
// is set, it is called in place of the built-in dialog.
void TripCompDialog_t::OnNewTrip()
{
    const auto ask = [this](const std::string& title, const std::string& prompt, const std::string& initial) -> std::optional<std::string> {
        if (askName) return askName(title, prompt, initial);
        GenericInputDialog_t<std::string> dialog(prompt, title, Text(kStrNoName), false, 0, this);
        dialog.SetValue(initial);
        if (dialog.DoModal() != pal::gui::kIdOk || !dialog.HasValue()) return std::nullopt;
        return dialog.GetValue();
    };
    const auto warning = [this](const std::string& text) {
        if (warn) warn(text);
        else ShellMessageBox(text, pal::gui::kMbOk | pal::gui::kMbIconWarning, Id());
    };
    for (;;) {
        const std::optional<std::string> name = ask(Text(kStrNewTitle), Text(kStrNewPrompt), Text(kStrNewInitial));
        if (!name) return;
        if (name->empty()) {
            warning(Text(kStrNoName));
            continue;
        }
        // Needed because the assignment below would replace an existing trip of the same name.
        if (trips_.count(*name)) {
            warning(Text(kStrNameTaken));
            continue;
        }
        TripData_t trip;
        trip.Start();
        trips_[*name] = trip;
        FillCombo();
        current_ = *name;
        // The position in the map serves as the combo box index: adding B to A and C gives index
        // 1.
        combo_.SetCurSel(static_cast<std::int32_t>(std::distance(trips_.begin(), trips_.find(*name))));
        RefreshValues();
        return;
    }
}

// With no trip chosen, this leads to OnNewTrip, whose trip is already started. Otherwise a stopped
// trip starts, and one in any other state stops.
void TripCompDialog_t::OnStartStop()
{
    const auto found = trips_.find(current_);
    if (found == trips_.end()) {
        OnNewTrip();
        return;
    }
    if (found->second.state == TripData_t::kStopped) found->second.Start();
    else found->second.Stop();
    RefreshValues();
}

void TripCompDialog_t::OnReset()
{
    const auto found = trips_.find(current_);
    if (found == trips_.end()) return;
    found->second.Reset();
    RefreshValues();
}

// Removes the trip after confirmation and moves the selection to the entry before it: deleting
// index 2 selects 1, deleting index 0 selects the new first entry.
void TripCompDialog_t::OnDelete()
{
    const auto found = trips_.find(current_);
    if (found == trips_.end()) return;
    const std::string question = Text(kStrDeleteTrip, {current_});
    const bool ok = confirm ? confirm(question) : ShellMessageBox(question, pal::gui::kMbOkCancel | pal::gui::kMbIconQuestion, Id()) == pal::gui::kIdOk;
    if (!ok) return;
    const std::int32_t index = combo_.GetCurSel();
    trips_.erase(found);
    // The combo box still counts the deleted trip here, so fewer than two entries means none is
    // left. An empty current_ then makes RefreshValues show the state without a trip.
    if (combo_.GetCount() < 2) {
        combo_.ResetContent();
        current_.clear();
    } else {
        combo_.DeleteString(index);
        const std::int32_t next = std::max(0, index - 1);
        combo_.SetCurSel(next);
        current_ = combo_.GetLBText(next);
    }
    RefreshValues();
}

bool TripCompDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    switch (sourceId) {
    case kNew: OnNewTrip(); return true;
    case kStartStop: OnStartStop(); return true;
    case kReset: OnReset(); return true;
    case kDelete: OnDelete(); return true;
    case kTrips:
        if (code == pal::gui::kCbnSelChange) {
            const std::int32_t sel = combo_.GetCurSel();
            // With nothing selected the index is negative, and current_ becomes empty instead of
            // keeping the former trip.
            current_ = sel >= 0 ? combo_.GetLBText(sel) : std::string();
            RefreshValues();
        }
        return true;
    default: return PropertyPage_t::OnCommand(sourceId, code);
    }
}

} // namespace app
