// APP_ListCtrlWaypoints.cpp - the waypoint list's rows, their order and the searches by typing.

#include "APP_ListCtrlWaypoints.h"

#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/shell/APP_UserTimeStr.h"
#include "app/views/APP_Selection.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "udb/UDB_WaypointPreferences.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <QEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace app {

namespace {

std::string WithUnit(const mat::UnitEntry_t& unit, const glo::Optional_t<double>& value)
{
    return value.IsSet() ? unit.FormatWithUnit(value.Get(), false) : std::string();
}

template <class T>
int ThreeWay(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// Absent values order before any present one.
template <class T>
int ThreeWayOptional(const glo::Optional_t<T>& a, const glo::Optional_t<T>& b)
{
    if (!a.IsSet() || !b.IsSet()) return ThreeWay(a.IsSet(), b.IsSet());
    return ThreeWay(a.Get(), b.Get());
}

int ComparePositions(const geo::Position_t& a, const geo::Position_t& b)
{
    if (const int c = ThreeWay(a.GetLatitude(), b.GetLatitude())) return c;
    if (const int c = ThreeWay(a.GetLongitude(), b.GetLongitude())) return c;
    return ThreeWayOptional(a.GetElevation(), b.GetElevation());
}

int CompareTimes(const glo::Optional_t<glo::Time_t>& a, const glo::Optional_t<glo::Time_t>& b)
{
    if (!a.IsSet() || !b.IsSet()) return ThreeWay(a.IsSet(), b.IsSet());
    return ThreeWay(a.Get().GetSeconds(), b.Get().GetSeconds());
}

} // namespace

const std::array<WaypointColumn_t, ListCtrlWaypoints_t::kColumns>& WaypointColumns()
{
    constexpr std::int32_t left = pal::gui::kLvcfmtLeft, right = pal::gui::kLvcfmtRight, centre = pal::gui::kLvcfmtCenter;
    static const std::array<WaypointColumn_t, ListCtrlWaypoints_t::kColumns> columns{{
        {8981, left, 50, 1}, {9060, left, 95, 0}, {9161, left, 92, 2}, {8954, left, 175, 3}, {8983, right, 74, 4},
        {8952, right, 68, 5}, {8984, right, 80, 6}, {9180, right, 80, 7}, {8985, centre, 73, 8}, {9179, centre, 90, 9},
    }};
    return columns;
}

void InsertWaypointColumns(pal::gui::ListView_t& list)
{
    for (std::size_t c = 0; c < WaypointColumns().size(); ++c) {
        pal::gui::ListColumn_t column;
        column.format = static_cast<std::uint32_t>(WaypointColumns()[c].format);
        column.width = WaypointColumns()[c].width;
        column.text = Text(WaypointColumns()[c].label);
        column.subItem = static_cast<std::int32_t>(c);
        list.InsertColumn(static_cast<std::int32_t>(c), column);
    }
    std::vector<std::int32_t> order(WaypointColumns().size());
    for (std::size_t c = 0; c < order.size(); ++c) order[static_cast<std::size_t>(WaypointColumns()[c].position)] = static_cast<std::int32_t>(c);
    list.SetColumnOrder(order);
}

std::array<std::string, ListCtrlWaypoints_t::kColumns> WaypointColumnTexts(const udb::WaypointId_t& key, const udb::Waypoint_t& w)
{
    const mat::UnitConverterTable_t& table = mat::UnitConverterTable_t::Instance();
    const map::Registry_t& display = MapSettings();
    std::string mode;
    const auto& names = udb::DisplayModeNames();
    if (const auto found = names.FindFirst(w.displayMode); found != names.end()) mode = found->second;
    std::string time;
    if (w.time.IsSet()) {
        const UserTimeStr_t text(w.time.Get());
        time = text.FormatDate() + " " + text.FormatTime() + " " + text.FormatUtcOffset();
    }
    return {"",
            key.name.GetText(),
            w.comment,
            PositionText(w.position),
            WithUnit(table.GetElevationConverter(static_cast<mat::ElevationUnits_t>(display.elevationUnits.Get())), w.position.GetElevation()),
            WithUnit(table.GetDepthConverter(static_cast<mat::DepthUnits_t>(display.depthUnits.Get())), w.depth),
            WithUnit(table.GetDistanceConverter(display.distanceUnitsType.Get()), w.proximity),
            WithUnit(table.GetTemperatureConverter(static_cast<mat::TemperatureUnits_t>(display.temperatureUnits.Get())), w.temperature),
            mode,
            time};
}

ListCtrlWaypoints_t::ListCtrlWaypoints_t(bool categoryFilter) : categoryFilter_(categoryFilter) {}

void ListCtrlWaypoints_t::Attach(pal::gui::ListView_t& list)
{
    StopWatching();
    list_ = &list;
    column_ = kNameColumn;
    ascending_ = true;
    if (QTreeWidget* tree = list.Tree()) {
        tree->installEventFilter(this);
        tree->setAttribute(Qt::WA_InputMethodEnabled);
        // Every row is one line: the view need not measure each one.
        tree->setUniformRowHeights(true);
        QObject::connect(tree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, tree] {
            if (QTreeWidgetItem* item = tree->itemAt(0, 0)) topRow_ = tree->indexOfTopLevelItem(item);
        });
    }
    ShowSortIndicator();
}

void ListCtrlWaypoints_t::StopWatching()
{
    if (list_ != nullptr && list_->HasWindow())
        if (QTreeWidget* tree = list_->Tree()) {
            tree->removeEventFilter(this);
            QObject::disconnect(tree->verticalScrollBar(), nullptr, this, nullptr);
        }
    list_ = nullptr;
}

void ListCtrlWaypoints_t::Detach()
{
    StopWatching();
    rows_.clear();
}

void ListCtrlWaypoints_t::Build(const udb::Database_t& database, const udb::WaypointImages_t* images)
{
    rows_.clear();
    rows_.reserve(database.GetWaypoints().size());
    for (const auto& [key, w] : database.GetWaypoints()) {
        if (key.type != udb::WaypointId_t::kUser) continue;
        if (categoryFilter_ && !InCurrentWaypointCategory(key, w)) continue;
        rows_.push_back({key, &w, WaypointColumnTexts(key, w), images != nullptr ? images->ImageIndexOfSymbol(w.symbol) : -1, rows_.size()});
    }
    // The table is in name order already.
    if (column_ != kNameColumn || !ascending_) Sort();
}

std::vector<pal::gui::ListView_t::Row_t> ListCtrlWaypoints_t::ListRows() const
{
    std::vector<pal::gui::ListView_t::Row_t> rows;
    rows.reserve(rows_.size());
    for (const Row_t& r : rows_)
        rows.push_back({std::vector<std::string>(r.texts.begin(), r.texts.end()), r.image, static_cast<std::intptr_t>(r.index)});
    return rows;
}

void ListCtrlWaypoints_t::Reorder(pal::gui::ListView_t& list) const
{
    const std::int32_t count = list.GetItemCount();
    if (static_cast<std::size_t>(count) != rows_.size()) return;
    std::vector<std::int32_t> shownAt(rows_.size(), -1);
    for (std::int32_t p = 0; p < count; ++p) {
        const auto data = static_cast<std::size_t>(list.GetItemData(p));
        if (data < shownAt.size()) shownAt[data] = p;
    }
    std::vector<std::int32_t> order;
    order.reserve(rows_.size());
    for (const Row_t& r : rows_) order.push_back(shownAt[r.index]);
    list.ReorderItems(order);
}

void ListCtrlWaypoints_t::SortBy(int column)
{
    if (column < 0 || column >= kColumns) return;
    ascending_ = column == column_ ? !ascending_ : true;
    column_ = column;
    Sort();
    ShowSortIndicator();
}

void ListCtrlWaypoints_t::Sort()
{
    const int column = column_;
    const bool ascending = ascending_;
    std::sort(rows_.begin(), rows_.end(), [column, ascending](const Row_t& a, const Row_t& b) {
        return ascending ? Compare(a, b, column) < 0 : Compare(b, a, column) < 0;
    });
}

int ListCtrlWaypoints_t::Compare(const Row_t& a, const Row_t& b, int column)
{
    const udb::Waypoint_t& x = *a.waypoint;
    const udb::Waypoint_t& y = *b.waypoint;
    int c = 0;
    switch (column) {
    case 0: c = ThreeWay(a.image, b.image); break;
    case 1: break;
    case 2: c = x.comment.compare(y.comment); break;
    case 3: c = ComparePositions(x.position, y.position); break;
    case 4: c = ThreeWayOptional(x.position.GetElevation(), y.position.GetElevation()); break;
    case 5: c = ThreeWayOptional(x.depth, y.depth); break;
    case 6: c = ThreeWayOptional(x.proximity, y.proximity); break;
    case 7: c = ThreeWayOptional(x.temperature, y.temperature); break;
    case 8: c = a.texts[8].compare(b.texts[8]); break;
    case 9: c = CompareTimes(x.time, y.time); break;
    default: throw glo::OutOfRange_t("ListCtrlWaypoints", 531, "sort column");
    }
    // The rows were built in key order: their index is the names' rank.
    return c != 0 ? (c < 0 ? -1 : 1) : ThreeWay(a.index, b.index);
}

void ListCtrlWaypoints_t::ShowSortIndicator()
{
    if (list_ == nullptr || !list_->HasWindow()) return;
    QHeaderView* header = list_->Tree()->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

std::int32_t ListCtrlWaypoints_t::SearchStart() const
{
    QTreeWidget* tree = list_->Tree();
    const int count = tree->topLevelItemCount();
    QTreeWidgetItem* current = tree->currentItem();
    const int focused = current != nullptr ? tree->indexOfTopLevelItem(current) : -1;
    if (!tree->selectedItems().isEmpty()) {
        if (focused < 0 || !current->isSelected() || focused + 1 >= count) return 0;
        return focused + 1;
    }
    return focused >= 0 ? focused : 0;
}

std::int32_t ListCtrlWaypoints_t::FindByLetter(const QString& letter) const
{
    if (list_ == nullptr || letter.isEmpty()) return -1;
    QTreeWidget* tree = list_->Tree();
    const int count = tree->topLevelItemCount();
    const QString wanted = letter.left(1).toCaseFolded();
    const int start = SearchStart();
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        if (tree->topLevelItem(row)->text(kNameColumn).left(1).toCaseFolded() == wanted) return row;
    }
    return -1;
}

std::int32_t ListCtrlWaypoints_t::FindByText(const QString& text) const
{
    if (list_ == nullptr || text.isEmpty()) return -1;
    QTreeWidget* tree = list_->Tree();
    const int count = tree->topLevelItemCount();
    const int start = SearchStart();
    int best = -1, bestLength = 0;
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        const QString name = tree->topLevelItem(row)->text(kNameColumn);
        if (name.isEmpty() || name.at(0) != text.at(0)) continue;
        int shared = 0;
        while (shared < name.size() && shared < text.size() && name.at(shared) == text.at(shared)) ++shared;
        if (shared > bestLength) best = row, bestLength = shared;
    }
    return best;
}

void ListCtrlWaypoints_t::SelectOnly(std::int32_t row)
{
    if (list_ == nullptr || row < 0) return;
    QTreeWidget* tree = list_->Tree();
    QTreeWidgetItem* item = tree->topLevelItem(row);
    if (item == nullptr) return;
    tree->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->scrollToItem(item);
}

void ListCtrlWaypoints_t::RestoreScroll()
{
    if (list_ == nullptr || !list_->HasWindow()) return;
    QTreeWidget* tree = list_->Tree();
    const int top = topRow_;
    if (QTreeWidgetItem* item = tree->topLevelItem(std::min(top, tree->topLevelItemCount() - 1)))
        tree->scrollToItem(item, QAbstractItemView::PositionAtTop);
    topRow_ = top;
}

bool ListCtrlWaypoints_t::eventFilter(QObject* watched, QEvent* event)
{
    if (list_ == nullptr || watched != list_->Tree()) return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace())
            return false;
        // The list's own incremental search does not run.
        SelectOnly(FindByLetter(text));
        return true;
    }
    if (event->type() == QEvent::InputMethod) {
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        if (!committed.isEmpty()) SelectOnly(FindByText(committed));
        return false;
    }
    return false;
}

} // namespace app
