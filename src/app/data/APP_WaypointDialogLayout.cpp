// APP_WaypointDialogLayout.cpp - the waypoint dialog's set-up, its short and long layout, the
// category list, the check boxes of unknown values and the map commands.

#include "APP_WaypointDialog.h"

#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_Selection.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "udb/UDB_Symbols.h"
#include "udb/UDB_WaypointPreferences.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVariant>

namespace app {

namespace {

// Sets up the waypoint dialog's controls, then turns what the user does in them into validation,
// layout changes and map commands. OnInitDialog attaches the symbol, display mode and category
// controls, picks the short or long layout and only then lets the base class start; later input
// arrives through OnCommand, OnMessage and the category list's change signal. Two flags, loading_
// and fillingCategories_, keep text and check marks set by the program from being taken for user
// input. The pointer here is the map window that Show on map and Go To work with, and it may be
// null.
MapWindow_t* g_mapWindow = nullptr;

// The focus policy a control had before the short layout cut it off.
constexpr const char* kTabPolicy = "velmorTabPolicy";

} // namespace

// Stores the pointer without owning it, so it has to be set to null before the window it names is
// destroyed.
void SetWaypointDialogMapWindow(MapWindow_t* window) { g_mapWindow = window; }
MapWindow_t* WaypointDialogMapWindow() { return g_mapWindow; }

MapViewSnapshot_t MapViewSnapshot_t::Take(const MapWindow_t* window)
{
    MapViewSnapshot_t snapshot;
    // The early return leaves valid false, which makes a later Restore do nothing.
    if (window == nullptr || !window->HasWindow()) return snapshot;
    auto* w = const_cast<MapWindow_t*>(window);
    snapshot.centre = w->GetProjector().GetCenter();
    const unsigned count = w->GetScale().GetTable().GetLevelCount();
    // Levels run the other way from the zoom index: of 20 levels, level 19 gives index 0 and level
    // 0 gives index 19.
    snapshot.zoomIndex = count - w->GetScale().GetLevel() - 1;
    snapshot.follow = w->GetFollowFlags().follow;
    snapshot.autoZoom = w->GetFollowFlags().autoZoom;
    snapshot.valid = true;
    return snapshot;
}

void MapViewSnapshot_t::Restore(MapWindow_t* window) const
{
    if (!valid || window == nullptr || !window->HasWindow()) return;
    window->SetCenter(centre);
    window->GetScale().SetZoomIndex(zoomIndex);
    window->InvalidateMaps();
    window->Invalidate(false);
    // Centring switches following off: the flags come back last, so that the map follows the
    // vessel again from its next position when it did before.
    window->SetCenter(centre);
    window->SetFollowFlags(MapWindow_t::FollowFlags_t{follow, autoZoom});
}

// The holder's list is returned through a shared_ptr with an empty owner, so releasing the pointer
// never deletes the list, and keeping the pointer does not keep the list alive.
std::shared_ptr<const pal::gui::ImageList_t> WaypointSymbolImages()
{
    udb::WaypointImagesHolder& holder = udb::GetWaypointImages();
    if (holder.GetImages() == nullptr) holder.Reload();
    // The holder keeps the list; a modal dialog uses it while it lasts.
    if (const udb::WaypointImages_t* list = holder.GetImages()) return std::shared_ptr<const pal::gui::ImageList_t>(std::shared_ptr<void>(), list);
    // An empty list instead of null lets callers use the result without a check.
    return std::make_shared<pal::gui::ImageList_t>(16, 16);
}

void FillDisplayModeCombo(pal::gui::Dialog_t& dialog, std::int32_t comboId)
{
    pal::gui::Window_t* item = dialog.Item(comboId);
    glo::Assert(item != nullptr, "AFX_GetDlgItem", 26);
    auto* combo = dynamic_cast<pal::gui::ComboBox_t*>(item);
    // Declared outside the branch because combo may point to it until the loop below has finished.
    pal::gui::ComboBox_t attached;
    if (combo == nullptr) {
        attached.Attach(item->GetWidget());
        combo = &attached;
    }
    // Only the name is added, not the mode it stands for, so an entry can be traced back to its
    // mode only by its text or its place in the list.
    for (const auto& [mode, name] : udb::DisplayModeNames()) combo->AddString(name);
}

bool WaypointDialog_t::OnInitDialog()
{
    SetWindowTitle(Text(routeStopMode_ == 1 ? 9154 : 9153));
    // With several waypoints, name and position are disabled together with the controls that go
    // with them, so one value cannot be typed for all. The casts give the braced list a single
    // element type, which the loop needs.
    if (copies_.size() > 1)
        for (const std::int32_t id : {9253, static_cast<int>(kName), 9254, static_cast<int>(kPosition), 9255})
            if (pal::gui::Window_t* item = Item(id)) item->Enable(false);
    std::vector<std::pair<std::string, std::vector<afx::ImageIndex_t>>> groups;
    for (const udb::SymbolGroup_t& group : udb::SymbolGroups()) {
        std::vector<afx::ImageIndex_t> entries;
        for (const auto& [image, name] : group.entries) entries.push_back({static_cast<std::int32_t>(image), name});
        groups.emplace_back(group.name, std::move(entries));
    }
    symbol_.Setup(*this, kSymbol, WaypointSymbolImages(), groups);
    displayMode_.Attach(Item(kDisplayMode)->GetWidget());
    FillDisplayModeCombo(*this, kDisplayMode);
    // The flag of a number field is both its index into edited_ and its WaypointNumber_t value, so
    // the two orders must stay the same.
    for (const NumberField_t& f : NumberFields())
        Item(f.unit)->SetText(WaypointNumberUnit(static_cast<WaypointNumber_t>(f.flag)).GetLargeName());
    InitCategoryList();
    LayoutDetails();
    if (routeStopMode_ == 0 && Selection_t::Instance().Total() < 2) CreateGoToButton();
    // The base class comes last, so whatever it does with the fields finds the controls above
    // already attached and filled.
    return DatabaseDialog_t::OnInitDialog();
}

void WaypointDialog_t::SetWindowTitle(const std::string& title)
{
    if (GetWidget() != nullptr) GetWidget()->setWindowTitle(QString::fromStdString(title));
}

// --- categories

void WaypointDialog_t::InitCategoryList()
{
    categories_.Attach(Item(kCategories)->GetWidget());
    pal::gui::ListColumn_t column;
    column.text = "";
    glo::Assert(categories_.InsertColumn(0, column) == 0, "WaypointDialog", 1304);
    auto& names = udb::WaypointCategoryName(udb::WaypointPreferences()).CategoryNames();
    std::int32_t first = -1;
    // Rows are inserted in category order, and ShowCategoryStates and OnCategoryChanged take the
    // row number as the category number, so this list must not be sorted.
    for (std::size_t c = 0; c < names.size(); ++c) {
        glo::Assert(names[c] != nullptr, "WaypointDialog", 1274);
        const std::int32_t row = categories_.InsertItem(static_cast<std::int32_t>(c), names[c]->Get());
        glo::Assert(row >= 0, "WaypointDialog", 1277);
        categories_.SetItemData(row, static_cast<std::intptr_t>(c));
        // Finds the lowest category that holds at least one of the waypoints: for one waypoint in
        // categories 3 and 7, row 3 is made current and scrolled into view. With no match, row 0
        // is used.
        if (first < 0)
            for (const auto& [key, copy] : copies_)
                if (copy.categories.test(c)) first = row;
    }
    QTreeWidget* tree = categories_.Tree();
    tree->header()->setVisible(false);
    tree->resizeColumnToContents(0);
    if (QTreeWidgetItem* item = tree->topLevelItem(first < 0 ? 0 : first)) {
        tree->setCurrentItem(item);
        tree->scrollToItem(item);
    }
    // Connected after the rows are in place, so building them does not reach OnCategoryChanged.
    // With the tree as context object, the connection ends when the tree is destroyed.
    QObject::connect(tree, &QTreeWidget::itemChanged, tree, [this](QTreeWidgetItem* item, int) { OnCategoryChanged(item); });
}

void WaypointDialog_t::ShowCategoryStates()
{
    QTreeWidget* tree = categories_.HasWindow() ? categories_.Tree() : nullptr;
    if (tree == nullptr) return;
    // Changing flags or check marks makes the tree emit itemChanged; without this guard each row
    // drawn would be handled as a click.
    fillingCategories_ = true;
    for (int c = 0; c < 16 && c < tree->topLevelItemCount(); ++c) {
        QTreeWidgetItem* item = tree->topLevelItem(c);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const int state = categoryStates_[static_cast<std::size_t>(c)];
        item->setCheckState(0, state == 2 ? Qt::Checked : state == 3 ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    fillingCategories_ = false;
}

void WaypointDialog_t::OnCategoryChanged(QTreeWidgetItem* item)
{
    if (fillingCategories_ || item == nullptr) return;
    const int row = categories_.Tree()->indexOfTopLevelItem(item);
    if (row < 0 || row >= 16) return;
    // This is a reference, so assigning to it below changes the stored state that
    // ShowCategoryStates draws from.
    int& state = categoryStates_[static_cast<std::size_t>(row)];
    const int now = item->checkState(0) == Qt::Checked ? 2 : item->checkState(0) == Qt::PartiallyChecked ? 3 : 1;
    // itemChanged also fires for changes other than the check mark; those leave the state as it
    // was and stop here.
    if (now == state) return;
    // A click on a row of some of the waypoints takes them all out first.
    state = state == 3 || now == 3 ? 1 : now;
    // The box may disagree with the state just chosen. From state 3, a click that checks the box
    // gives now 2 but state 1, so the rows are redrawn to show it unchecked.
    if (item->checkState(0) != (state == 2 ? Qt::Checked : Qt::Unchecked)) ShowCategoryStates();
    if (!FocusSkipsValidation()) ValidateControl(kCategories);
}

// --- commands

void WaypointDialog_t::OnValidatedControlLeft(std::int32_t id)
{
    // Numbers commit as they are typed, the symbol and the categories as they are chosen.
    if (id == kName || id == kComment || id == kPosition || id == kDisplayMode) DatabaseDialog_t::OnValidatedControlLeft(id);
}

bool WaypointDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    for (const NumberField_t& f : NumberFields()) {
        if (sourceId == f.edit && code == pal::gui::kEnChange) {
            // Text put in by the program is swallowed here, neither validated nor marked as
            // edited.
            if (loading_) return true;
            if (!FocusSkipsValidation()) ValidateControl(f.edit);
            edited_[static_cast<std::size_t>(f.flag)] = true;
            return true;
        }
        if (sourceId == f.check && code == pal::gui::kBnClicked) {
            OnUnknownClicked(f.check);
            return true;
        }
    }
    if (code == pal::gui::kEnChange && (sourceId == kComment || sourceId == kLink)) {
        if (!loading_) (sourceId == kComment ? edited_[4] : linkEdited_) = true;
        return true;
    }
    // Choosing a mode commits nothing yet; the combo box is validated when the focus leaves it.
    if (code == pal::gui::kCbnSelChange && sourceId == kDisplayMode) return true;
    if (code == pal::gui::kBnClicked) {
        switch (sourceId) {
        case kMoreLess: {
            Registry_t& settings = Registry_t::Instance();
            // The choice is kept in the settings, not in the dialog. LayoutDetails reads it back,
            // now and when another dialog opens.
            settings.moreWptDetails.Set(!settings.moreWptDetails.Get());
            LayoutDetails();
            return true;
        }
        case kShowOnMap: ShowOnMap(); return true;
        case kGoTo: GoTo(); return true;
        case kOpenLink: {
            std::string link;
            if (pal::gui::Window_t* edit = Item(kLink)) link = edit->GetText();
            if (!link.empty()) pal::gui::OpenLink(link);
            return true;
        }
        default: break;
        }
    }
    return DatabaseDialog_t::OnCommand(sourceId, code);
}

std::int64_t WaypointDialog_t::OnMessage(const pal::gui::Message_t& message)
{
    if (message.message == afx::kMsgImageSelectionChanged) {
        if (!FocusSkipsValidation()) ValidateControl(kSymbol);
        return 1;
    }
    if (message.message == kMsgRefocus) {
        // The message carries a window id, not a pointer, so a field that is gone when the message
        // arrives is simply not found.
        if (pal::gui::Window_t* field = pal::gui::Window_t::FromId(static_cast<pal::gui::WindowId_t>(message.wParam))) field->SetFocus();
        return 1;
    }
    return DatabaseDialog_t::OnMessage(message);
}

void WaypointDialog_t::OnUnknownClicked(std::int32_t check)
{
    QCheckBox* box = nullptr;
    if (pal::gui::Window_t* item = Item(check)) box = qobject_cast<QCheckBox*>(item->GetWidget());
    if (box == nullptr) return;
    // A click only alternates between a known and an unknown value; on a box that stood for
    // "known for some" it makes the value known for all.
    if (box->isTristate()) {
        box->setTristate(false);
        box->setCheckState(Qt::Unchecked);
    }
    for (const NumberField_t& f : NumberFields()) {
        if (f.check != check) continue;
        pal::gui::Window_t* edit = Item(f.edit);
        if (box->checkState() == Qt::Checked) {
            // Clearing the text would otherwise run OnCommand's change handling; the unknown value
            // is committed once, by the ValidateControl call below.
            loading_ = true;
            edit->SetText("");
            loading_ = false;
            edit->Enable(false);
            ValidateControl(f.edit);
        } else {
            edit->Enable(true);
            // Set before the text changes, because OnCommand sets this flag only after validating.
            // With loading_ off, the 0 then goes through as if typed.
            edited_[static_cast<std::size_t>(f.flag)] = true;
            edit->SetText("0");
        }
    }
}

// --- layout and map commands

void WaypointDialog_t::LayoutDetails()
{
    const bool more = Registry_t::Instance().moreWptDetails.Get();
    if (pal::gui::Window_t* button = Item(kMoreLess)) button->SetText(Text(more ? 9177 : 9176));
    // Two controls in the template mark where each layout ends; the bottom edge of the chosen one
    // becomes the dialog's height.
    pal::gui::Window_t* edge = Item(more ? kLongBottom : kShortBottom);
    if (edge == nullptr || GetWidget() == nullptr) return;
    const std::int32_t bottom = edge->GetRectInParent().bottom;
    GetWidget()->setFixedHeight(bottom);
    MarkTabStops(bottom);
}

void WaypointDialog_t::MarkTabStops(std::int32_t bottom)
{
    QWidget* dialog = GetWidget();
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        // A child that takes no focus and has no saved policy never took any. One with a saved
        // policy was switched off by an earlier pass and may need it back.
        if (child->focusPolicy() == Qt::NoFocus && !child->property(kTabPolicy).isValid()) continue;
        // Saved only once, since a later pass could find NoFocus here and lose the real policy.
        if (!child->property(kTabPolicy).isValid()) child->setProperty(kTabPolicy, static_cast<int>(child->focusPolicy()));
        const int top = child->mapTo(dialog, QPoint(0, 0)).y();
        const auto policy = static_cast<Qt::FocusPolicy>(child->property(kTabPolicy).toInt());
        // Only the top edge counts: with bottom at 200, a control starting at 199 stays in the tab
        // order and one starting at 200 leaves it.
        child->setFocusPolicy(top >= bottom ? Qt::NoFocus : policy);
    }
}

void WaypointDialog_t::CreateGoToButton()
{
    MapWindow_t* map = WaypointDialogMapWindow();
    if (map == nullptr || !map->HasProduct() || map->GetProduct().GetRoutingFlag() == 0) return;
    pal::gui::Window_t* ok = Item(pal::gui::kIdOk);
    pal::gui::Window_t* cancel = Item(pal::gui::kIdCancel);
    if (ok == nullptr || cancel == nullptr) return;
    pal::gui::Rect_t rect = cancel->GetRectInParent();
    // Go To goes as far below Cancel as Cancel is below OK: with tops at 10 and 35 the step is 25,
    // and the new button starts at 60.
    const std::int32_t step = rect.top - ok->GetRectInParent().top;
    rect.top += step;
    rect.bottom += step;
    goTo_ = std::make_unique<pal::gui::Button_t>();
    goTo_->Create(*this, pal::gui::Button_t::Kind_t::kPush, Text(413), rect, kGoTo);
    goTo_->GetWidget()->setFont(GetWidget()->font());
    goTo_->GetWidget()->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(cancel->GetWidget(), goTo_->GetWidget());
    goTo_->Show(true);
}

void WaypointDialog_t::ShowOnMap()
{
    if (MapWindow_t* map = WaypointDialogMapWindow()) {
        if (copies_.size() == 1) {
            // The position comes from the working copy, not from a fresh database lookup.
            map->SetCenter(copies_.begin()->second.position);
        } else {
            geo::Box_t box;
            // Each waypoint adds a box of a single point, so the result just encloses them all.
            for (const auto& [key, copy] : copies_) box.Extend(geo::Box_t(copy.position, copy.position));
            map->ZoomToArea(box);
        }
    }
    edited_[5] = true;
    if (CurrentWaypointCategory() != kAllWaypointCategories) {
        CurrentWaypointCategory() = kAllWaypointCategories;
        UpdateAllViews();
    }
}

void WaypointDialog_t::GoTo()
{
    const NavigationEntry_t& entry = NavigationEntry_t::Instance();
    // The key is handed over before OnOK ends the dialog. If no goTo handler is set, the button
    // acts like OK.
    if (entry.goTo) entry.goTo(copies_.begin()->first);
    OnOK();
}

} // namespace app
