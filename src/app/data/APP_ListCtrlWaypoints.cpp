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
#include "pal/gui/PAL_ListModel.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <map>

namespace app {

namespace {

// An unset value gives an empty string, so its cell stays blank instead of showing a zero.
std::string WithUnit(const mat::UnitEntry_t& unit, const glo::Optional_t<double>& value)
{
    return value.IsSet() ? unit.FormatWithUnit(value.Get(), false) : std::string();
}

// Needs only operator<. A NaN would compare equal to everything and spoil the sort, which is why
// SortKey_t::Add keeps NaN out of the keys.
template <class T>
int ThreeWay(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// A row's value in one column as its order needs it, kept close together for the sort: up to
// three numbers, each there or not (a missing one, or one that is no number, orders first), or a
// text (compared byte by byte); ties go to the names' rank.
struct SortKey_t {
    std::array<double, 3> numbers{};
    std::uint8_t present = 0;  // bit i: numbers[i] is there
    std::uint8_t count = 0;    // numbers used
    // Not owned: it points into the row's record or at a name from DisplayModeName, so the rows
    // must neither move nor change while keys are in use.
    const std::string* text = nullptr;
    std::size_t index = 0;
    void Add(bool there, double value)
    {
        // The slot is used up even when the value is missing, so slot i means the same in both
        // keys compared. Two numbers followed by an unset one give present = 1 | 2 = 3 and count =
        // 3. The array holds three, so a key takes at most three calls.
        if (there && !std::isnan(value)) {
            present = static_cast<std::uint8_t>(present | (1u << count));
            numbers[count] = value;
        }
        ++count;
    }
    template <class T>
    void Add(const glo::Optional_t<T>& value)
    {
        Add(value.IsSet(), value.IsSet() ? static_cast<double>(value.Get()) : 0.0);
    }
};

// Returns a reference because KeyOf keeps the address of the string. A mode without a name gets
// the static empty string, which outlives the call as well.
const std::string& DisplayModeName(udb::DisplayMode_t mode)
{
    static const std::string none;
    const auto& names = udb::DisplayModeNames();
    const auto found = names.FindFirst(mode);
    return found != names.end() ? found->second : none;
}

// The case numbers are the column numbers of WaypointColumns and WaypointColumnTexts, and the
// three must stay in step. The row must outlive the key, which may point at its comment.
SortKey_t KeyOf(const ListCtrlWaypoints_t::Row_t& r, int column)
{
    SortKey_t key;
    key.index = r.index;
    const udb::Waypoint_t& w = r.record;
    switch (column) {
    // A row without an image has -1 here and so comes before those with one.
    case 0: key.Add(true, r.image); break;
    // The name column adds nothing: CompareKeys then falls through to the index, which already is
    // the names' order.
    case 1: break;
    case 2: key.text = &w.comment; break;
    case 3:
        key.Add(true, w.position.GetLatitude());
        key.Add(true, w.position.GetLongitude());
        key.Add(w.position.GetElevation());
        break;
    case 4: key.Add(w.position.GetElevation()); break;
    case 5: key.Add(w.depth); break;
    case 6: key.Add(w.proximity); break;
    case 7: key.Add(w.temperature); break;
    // Orders by the mode's displayed name, not by its enum value.
    case 8: key.text = &DisplayModeName(w.displayMode); break;
    case 9: key.Add(w.time.IsSet(), w.time.IsSet() ? static_cast<double>(w.time.Get().GetSeconds()) : 0.0); break;
    default: throw glo::OutOfRange_t("ListCtrlWaypoints", 531, "sort column");
    }
    return key;
}

// Both keys must come from the same column: only a.text is tested before b.text is dereferenced,
// and a.count serves for both.
int CompareKeys(const SortKey_t& a, const SortKey_t& b)
{
    if (a.text != nullptr)
        if (const int c = a.text->compare(*b.text)) return c < 0 ? -1 : 1;
    for (std::uint8_t i = 0; i < a.count; ++i) {
        const bool x = (a.present >> i) & 1u, y = (b.present >> i) & 1u;
        // One present and one missing decides at once, the missing one first. When both are
        // missing, the next number decides.
        if (x != y) return x ? 1 : -1;
        if (x)
            if (const int c = ThreeWay(a.numbers[i], b.numbers[i])) return c;
    }
    // Indexes differ between the rows of one build, so two different rows never compare equal and
    // the result of std::sort, which is not stable, is still fully determined.
    return ThreeWay(a.index, b.index);
}

} // namespace

// The place in the array is the column's number, while the last value is where it is displayed.
// The positions must be a permutation of 0 to 9, because InsertWaypointColumns uses them as
// indexes.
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
    // Turns "position of column c" into "column at position p": column 1 has position 0 and column
    // 0 has position 1, so order begins 1, 0, 2, 3.
    for (std::size_t c = 0; c < order.size(); ++c) order[static_cast<std::size_t>(WaypointColumns()[c].position)] = static_cast<std::int32_t>(c);
    list.SetColumnOrder(order);
}

// The texts depend on the display settings as well as on the waypoint, so texts that were kept go
// stale when a setting changes. Build detects this through ListFormats.
std::array<std::string, ListCtrlWaypoints_t::kColumns> WaypointColumnTexts(const udb::WaypointId_t& key, const udb::Waypoint_t& w)
{
    const mat::UnitConverterTable_t& table = mat::UnitConverterTable_t::Instance();
    const map::Registry_t& display = MapSettings();
    const std::string& mode = DisplayModeName(w.displayMode);
    std::string time;
    if (w.time.IsSet()) {
        const UserTimeStr_t text(w.time.Get());
        time = text.FormatDate() + " " + text.FormatDateTime();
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

ListCtrlWaypoints_t::~ListCtrlWaypoints_t()
{
    // The model's text source captures this object and must not outlive it. served_ is a QPointer,
    // so it is null if the model went first.
    if (served_) served_->SetTextSource({});
}

// Fills the mutable members of a const row on the first request and returns the same strings
// afterwards. Later changes of the settings reach a row only through the next Build.
const std::array<std::string, ListCtrlWaypoints_t::kColumns>& ListCtrlWaypoints_t::TextsOf(const Row_t& r)
{
    if (!r.made) {
        r.texts = WaypointColumnTexts(r.key, r.record);
        r.made = true;
    }
    return r.texts;
}

void ListCtrlWaypoints_t::ServeTexts(pal::gui::ListView_t& list)
{
    pal::gui::ListModel_t* flat = list.FlatRows();
    // A list without flat rows gets its texts written cell by cell in WriteRows or through
    // ListRows, and a model already served needs no second source.
    if (flat == nullptr || flat == served_) return;
    // The former model would otherwise go on calling into this object, whose rows no longer belong
    // to it.
    if (served_) served_->SetTextSource({});
    served_ = flat;
    flat->SetTextSource([this](std::intptr_t data, int column) {
        const auto index = static_cast<std::size_t>(data);
        // Build replaces rows_ before the list's rows follow, so the model can ask for an index
        // that is gone; it gets an empty text. A negative item data turns into a huge unsigned
        // index and is caught here too.
        if (index >= rows_.size() || column < 0 || column >= kColumns) return QString();
        const Row_t& r = rows_[index];
        // The name is held ready as a QString, so drawing or searching names does not force all
        // ten texts to be made.
        if (column == kNameColumn) return r.name;
        return QString::fromStdString(TextsOf(r)[static_cast<std::size_t>(column)]);
    });
}

// Inverts order_, which must be a permutation of the row indexes: order_ {2, 0, 1} gives placeOf_
// {1, 2, 0}. It has to run after each change of order_, since the next Build reads the old places
// from placeOf_.
void ListCtrlWaypoints_t::IndexPlaces()
{
    placeOf_.assign(order_.size(), 0);
    for (std::size_t p = 0; p < order_.size(); ++p) placeOf_[order_[p]] = static_cast<std::uint32_t>(p);
}

void ListCtrlWaypoints_t::Attach(pal::gui::ListView_t& list)
{
    // Releases the list watched before. It also keeps a second attach to the same list from
    // connecting the scroll bar twice.
    StopWatching();
    list_ = &list;
    ServeTexts(list);
    column_ = kNameColumn;
    ascending_ = true;
    if (QTreeView* view = list.View()) {
        view->installEventFilter(this);
        // Without this attribute the view gets no input method events, and eventFilter would never
        // see committed text.
        view->setAttribute(Qt::WA_InputMethodEnabled);
        // Every row is one line: the view need not measure each one.
        view->setUniformRowHeights(true);
        QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, view] {
            const QModelIndex top = view->indexAt(QPoint(0, 0));
            // An emptied list has no valid index at the top, so topRow_ keeps its value through a
            // refill until RestoreScroll reads it.
            if (top.isValid()) topRow_ = top.row();
        });
    }
    ShowSortIndicator();
}

// Leaves the text source in place: the rows are still here, and a model on display may go on
// drawing them.
void ListCtrlWaypoints_t::StopWatching()
{
    if (list_ != nullptr && list_->HasWindow())
        if (QTreeView* view = list_->View()) {
            view->removeEventFilter(this);
            QObject::disconnect(view->verticalScrollBar(), nullptr, this, nullptr);
        }
    list_ = nullptr;
}

void ListCtrlWaypoints_t::Detach()
{
    StopWatching();
    // The text source may still be installed; with no rows left it answers every request with an
    // empty text.
    rows_.clear();
    order_.clear();
    placeOf_.clear();
}

namespace {

// The texts the present settings give a waypoint with every value set: the rows of two builds
// can share their texts only when these are equal.
std::string ListFormats()
{
    // Each optional value is set, so a change in any of the unit settings shows up in at least one
    // of the texts.
    udb::Waypoint_t sample;
    sample.position = geo::Position_t(geo::DegreesToSemicircles(47.5), geo::DegreesToSemicircles(9.5), 1234.5);
    sample.depth = 12.5;
    sample.proximity = 1500.0;
    sample.temperature = 21.5;
    sample.time.Assign(glo::Time_t::FromSeconds(1000000000));
    // The line break after each text keeps neighbours apart: "1" and "23" would otherwise join to
    // the same string as "12" and "3".
    std::string all;
    for (const std::string& text : WaypointColumnTexts(udb::WaypointId_t("A"), sample)) all += text + '\n';
    return all;
}

} // namespace

// Walks the old rows and the database's table side by side, both in key order, so finding each
// waypoint's former row takes one pass. It leaves rows_, order_, placeOf_ and keptFrom_ matching
// one another but does not touch the list widget.
void ListCtrlWaypoints_t::Build(const udb::Database_t& database, const udb::WaypointImages_t* images)
{
    // The rows before, in the names' order, and their places.
    std::vector<Row_t> previous = std::move(rows_);
    const std::vector<std::uint32_t> placeBefore = std::move(placeOf_);
    std::string formats = ListFormats();
    // With another image set the same image index may stand for another picture, so nothing is
    // carried over then either.
    const bool reuse = formats == formats_ && images == images_;
    formats_ = std::move(formats);
    images_ = images;
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly before use.
    rows_.clear();
    rows_.reserve(database.GetWaypoints().size());
    keptFrom_.clear();
    const auto less = database.GetWaypoints().key_comp();
    std::size_t old = 0;
    for (const auto& [key, w] : database.GetWaypoints()) {
        if (key.type != udb::WaypointId_t::kUser) continue;
        if (categoryFilter_ && !InCurrentWaypointCategory(key, w)) continue;
        const std::int32_t image = images != nullptr ? images->ImageIndexOfSymbol(w.symbol) : -1;
        while (reuse && old < previous.size() && less(previous[old].key, key)) ++old;
        // The old row at the cursor is the first whose key is not less than this one. It may
        // belong to a later waypoint, so the next line checks that key, record and image all
        // agree.
        Row_t* before = reuse && old < previous.size() ? &previous[old] : nullptr;
        if (before != nullptr && !(udb::IdenticalKeys(before->key, key) && before->record == w && before->image == image)) before = nullptr;
        // The index must be unchanged as well, because the list holds it as item data. If A is
        // deleted from A, B, C, then B moves from index 1 to 0: it keeps its texts but gets -1
        // here, so its list row is written again.
        keptFrom_.push_back(before != nullptr && before->index == rows_.size() && old < placeBefore.size() ? static_cast<std::int64_t>(placeBefore[old]) : -1);
        Row_t row{key, w, image, rows_.size(), QString::fromStdString(key.name.GetText()), {}, false};
        if (before != nullptr && before->made) {
            // Texts that were never made stay unmade. Moving them is possible because keys are
            // unique, so an old row is matched once at most, and the old rows end with this call.
            row.texts = std::move(before->texts);
            row.made = true;
        }
        rows_.push_back(std::move(row));
    }
    // The table is in name order already.
    if (column_ != kNameColumn || !ascending_) {
        Sort();
    } else {
        order_.resize(rows_.size());
        for (std::size_t p = 0; p < order_.size(); ++p) order_[p] = static_cast<std::uint32_t>(p);
        IndexPlaces();
    }
}

pal::gui::ListModel_t::Row_t ListCtrlWaypoints_t::FlatRow(const Row_t& r)
{
    // No texts of its own: the list asks ServeTexts' source for them.
    pal::gui::ListModel_t::Row_t row;
    row.image = r.image;
    // The index, not the place: it still leads the text source to the right row after a sort.
    row.data = static_cast<std::intptr_t>(r.index);
    return row;
}

// Makes the texts of all rows, unlike the flat path, which makes them as cells are drawn.
std::vector<pal::gui::ListView_t::Row_t> ListCtrlWaypoints_t::ListRows() const
{
    std::vector<pal::gui::ListView_t::Row_t> rows;
    rows.reserve(rows_.size());
    for (const Row_t& r : Rows())
        rows.push_back({std::vector<std::string>(TextsOf(r).begin(), TextsOf(r).end()), r.image, static_cast<std::intptr_t>(r.index)});
    return rows;
}

void ListCtrlWaypoints_t::Fill(pal::gui::ListView_t& list, const udb::Database_t& database, const udb::WaypointImages_t* images)
{
    // Taken before Build, which replaces rows_: it is the number of rows the list should be
    // showing now.
    const std::size_t shown = rows_.size();
    Build(database, images);
    // Rows are rewritten in place only if the list, the last build and the new build agree in
    // number. With 200 rows before and 199 now, the list is filled anew.
    if (static_cast<std::size_t>(list.GetItemCount()) != shown || shown != rows_.size()) {
        if (pal::gui::ListModel_t* flat = list.FlatRows()) {
            ServeTexts(list);
            // One reset of the list's table.
            std::vector<pal::gui::ListModel_t::Row_t> rows;
            rows.reserve(rows_.size());
            for (const Row_t& r : Rows()) rows.push_back(FlatRow(r));
            flat->SetRows(std::move(rows));
            return;
        }
        list.DeleteAllItems();
        list.AppendItems(ListRows());
        return;
    }
    // A row kept whole at its place is as the list shows it (the list's row there is that row).
    WriteRows(list, [this, &list](std::size_t p) {
        // The item data is compared too because SortBy changes the recorded places without moving
        // the list's rows. If Reorder has not run since, the list may show another row at this
        // place.
        return keptFrom_[order_[p]] == static_cast<std::int64_t>(p) &&
               static_cast<std::size_t>(list.GetItemData(static_cast<std::int32_t>(p))) == order_[p];
    });
}

void ListCtrlWaypoints_t::Reorder(pal::gui::ListView_t& list) const
{
    const std::int32_t count = list.GetItemCount();
    // The list does not show this build's rows, so no mapping between the two exists and it is
    // left alone.
    if (static_cast<std::size_t>(count) != rows_.size()) return;
    std::vector<std::int32_t> shownAt(rows_.size(), -1);
    for (std::int32_t p = 0; p < count; ++p) {
        const auto data = static_cast<std::size_t>(list.GetItemData(p));
        // Records at which list row each index stands now. With item data {1, 0, 2} shownAt is {1,
        // 0, 2}, and for order_ {2, 0, 1} the list is asked to take its rows 2, 1, 0.
        if (data < shownAt.size()) shownAt[data] = p;
    }
    std::vector<std::int32_t> order;
    order.reserve(rows_.size());
    for (const std::uint32_t index : order_) order.push_back(shownAt[index]);
    list.ReorderItems(order);
}

// The list must already have as many rows as rows_: rows are replaced at their places, none are
// added or removed.
void ListCtrlWaypoints_t::WriteRows(pal::gui::ListView_t& list, const std::function<bool(std::size_t)>& keep) const
{
    if (pal::gui::ListModel_t* flat = list.FlatRows()) {
        for (std::size_t p = 0; p < rows_.size(); ++p)
            if (!keep(p)) flat->ReplaceRow(static_cast<int>(p), FlatRow(rows_[order_[p]]));
        flat->RowsRewritten();
        return;
    }
    QTreeWidget* tree = list.Tree();
    if (tree == nullptr) return;
    // The model tells the view nothing cell by cell: the rows stay where they are, and the view
    // draws what it shows anew once, below.
    QAbstractItemModel* model = tree->model();
    // The former state is kept and put back, so signals that a caller had blocked stay blocked.
    const bool wasBlocked = model->blockSignals(true);
    // Rows with the same symbol share one icon, so each picture is converted to a pixmap once per
    // call.
    std::map<std::int32_t, QIcon> icons;
    for (std::size_t p = 0; p < rows_.size(); ++p) {
        if (keep(p)) continue;
        const Row_t& r = rows_[order_[p]];
        QTreeWidgetItem* item = tree->topLevelItem(static_cast<int>(p));
        for (int c = 0; c < kColumns; ++c) item->setText(c, QString::fromStdString(TextsOf(r)[static_cast<std::size_t>(c)]));
        auto icon = icons.find(r.image);
        if (icon == icons.end()) {
            const QImage picture = images_ != nullptr && r.image >= 0 ? images_->Get(r.image) : QImage();
            // Without a picture an empty icon is stored and set all the same, which removes the
            // one the row showed before.
            icon = icons.emplace(r.image, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture))).first;
        }
        item->setIcon(0, icon->second);
        // The next Fill and Reorder identify rows by this value, so it must be rewritten together
        // with the texts.
        list.SetItemData(static_cast<std::int32_t>(p), static_cast<std::intptr_t>(r.index));
    }
    model->blockSignals(wasBlocked);
    // With the model's signals blocked the view has not heard of the changes and would go on
    // showing the old cells.
    tree->viewport()->update();
}

void ListCtrlWaypoints_t::SortBy(int column)
{
    // Keeps column_ within the range KeyOf accepts; another value would make every later sort
    // throw.
    if (column < 0 || column >= kColumns) return;
    // The same column turns round, a new one starts ascending. Only the order kept here changes:
    // the list's rows move with Reorder or the next Fill.
    ascending_ = column == column_ ? !ascending_ : true;
    column_ = column;
    Sort();
    ShowSortIndicator();
}

void ListCtrlWaypoints_t::Sort()
{
    const int column = column_;
    const bool ascending = ascending_;
    // The rows' keys are sorted, and the rows' places follow; the rows themselves stay.
    std::vector<SortKey_t> keys;
    keys.reserve(rows_.size());
    for (const Row_t& r : rows_) keys.push_back(KeyOf(r, column));
    std::sort(keys.begin(), keys.end(), [ascending](const SortKey_t& a, const SortKey_t& b) {
        // Descending swaps the arguments, which keeps the comparison strict. Ties turn round as
        // well: equal depths at indexes 4 and 7 come out as 7, 4, and missing values go last.
        return ascending ? CompareKeys(a, b) < 0 : CompareKeys(b, a) < 0;
    });
    order_.resize(keys.size());
    for (std::size_t p = 0; p < keys.size(); ++p) order_[p] = static_cast<std::uint32_t>(keys[p].index);
    IndexPlaces();
}

int ListCtrlWaypoints_t::Compare(const Row_t& a, const Row_t& b, int column)
{
    return CompareKeys(KeyOf(a, column), KeyOf(b, column));
}

void ListCtrlWaypoints_t::ShowSortIndicator()
{
    if (list_ == nullptr || !list_->HasWindow()) return;
    QHeaderView* header = list_->Header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Callers check list_ first. With row 2 of 5 selected and focused the search starts at 3, so
// typing a letter again moves on to the next match; from row 4 it starts again at 0. Without a
// selection the focused row itself is tried first.
std::int32_t ListCtrlWaypoints_t::SearchStart() const
{
    const int count = list_->GetItemCount();
    const int focused = list_->GetNextItem(-1, pal::gui::kLvniFocused);
    if (list_->GetSelectedCount() > 0) {
        if (focused < 0 || (list_->GetItemState(focused, pal::gui::kLvisSelected) & pal::gui::kLvisSelected) == 0 || focused + 1 >= count)
            return 0;
        return focused + 1;
    }
    return focused >= 0 ? focused : 0;
}

std::int32_t ListCtrlWaypoints_t::FindByLetter(const QString& letter) const
{
    if (list_ == nullptr || letter.isEmpty()) return -1;
    const int count = list_->GetItemCount();
    const QString wanted = letter.left(1).toCaseFolded();
    const int start = SearchStart();
    for (int i = 0; i < count; ++i) {
        // Wraps round: 5 rows from start 3 are tried as 3, 4, 0, 1, 2. The selected row comes
        // last, so a sole match is found again. An empty list never gets here, so there is no
        // division by zero.
        const int row = (start + i) % count;
        if (NameAt(row).left(1).toCaseFolded() == wanted) return row;
    }
    return -1;
}

// Finds the name sharing the longest beginning with the text. Unlike FindByLetter it distinguishes
// upper and lower case.
std::int32_t ListCtrlWaypoints_t::FindByText(const QString& text) const
{
    if (list_ == nullptr || text.isEmpty()) return -1;
    const int count = list_->GetItemCount();
    const int start = SearchStart();
    int best = -1, bestLength = 0;
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        const QString name = NameAt(row);
        if (name.isEmpty() || name.at(0) != text.at(0)) continue;
        int shared = 0;
        while (shared < name.size() && shared < text.size() && name.at(shared) == text.at(shared)) ++shared;
        // Only a longer match replaces the best one, so among equals the first after the start
        // wins: for "Lake", "Lakeside" and "Lake" both share 4 characters and the one reached
        // first is chosen.
        if (shared > bestLength) best = row, bestLength = shared;
    }
    return best;
}

void ListCtrlWaypoints_t::SelectOnly(std::int32_t row)
{
    // Takes the finders' -1 as "nothing found" and leaves the selection as it was.
    if (list_ == nullptr || row < 0) return;
    QTreeView* view = list_->View();
    if (view == nullptr || row >= list_->GetItemCount()) return;
    const QModelIndex item = view->model()->index(row, 0);
    view->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(item);
}

void ListCtrlWaypoints_t::RestoreScroll()
{
    if (list_ == nullptr || !list_->HasWindow()) return;
    QTreeView* view = list_->View();
    const int top = topRow_;
    // A list that became shorter scrolls to its last row. An empty one gives row -1, whose index
    // is invalid, so nothing scrolls.
    const QModelIndex item = view->model()->index(std::min(top, list_->GetItemCount() - 1), 0);
    if (item.isValid()) view->scrollTo(item, QAbstractItemView::PositionAtTop);
    // Scrolling runs the handler from Attach, which overwrites topRow_. Putting the value back
    // keeps the wanted row: 40 survives a refill with 30 rows and applies again once there are 50.
    topRow_ = top;
}

QString ListCtrlWaypoints_t::NameAt(std::int32_t row) const
{
    if (const pal::gui::ListModel_t* flat = list_->FlatRows()) {
        // Goes by the item data, so the name is that of the row shown there even while the list's
        // order differs from order_.
        const auto index = static_cast<std::size_t>(flat->Rows()[static_cast<std::size_t>(row)].data);
        return index < rows_.size() ? rows_[index].name : flat->Text(row, kNameColumn);
    }
    return list_->Tree()->topLevelItem(row)->text(kNameColumn);
}

bool ListCtrlWaypoints_t::eventFilter(QObject* watched, QEvent* event)
{
    if (list_ == nullptr || watched != list_->View()) return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Shortcuts, keys without text such as the arrows, control characters and space go on to
        // the view, which handles them as usual.
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace())
            return false;
        // The list's own incremental search does not run.
        SelectOnly(FindByLetter(text));
        // The key is consumed even when no name matches.
        return true;
    }
    if (event->type() == QEvent::InputMethod) {
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        // While text is still being composed the commit string is empty, and the selection stays
        // put.
        if (!committed.isEmpty()) SelectOnly(FindByText(committed));
        // Passed on in any case, so the view can finish its own input method handling.
        return false;
    }
    return false;
}

} // namespace app
