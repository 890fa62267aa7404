// APP_TrackPointsInput.cpp - the points table's mouse, keys and menu.
#include "app/track/APP_TrackPointsInput.h"

#include "app/track/APP_TrackDialog.h"

#include "app/shell/APP_Text.h"
#include "app/views/APP_ClipboardBridge.h"

#include "afx/AFX_Clipboard.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_GuiTypes.h"
#include "pal/gui/PAL_Menu.h"
#include "udb/UDB_Clipboard.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>

namespace app {

namespace {

// A button press selects as the dialog says and the table's own selection never runs: no drag
// selection, no Ctrl+click toggling rows out of the run.
class TrackPointsInput_t : public QObject {
public:
    // The view is the parent, so Qt deletes the filter together with the table. The dialog is held
    // by reference and must live as long as events can arrive.
    TrackPointsInput_t(TrackDialog_t& dialog, QTableView& view) : QObject(&view), dialog_(dialog), view_(view) {}

    // Returning true ends the event here; returning false lets the table handle it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // A double click is treated like a press, so the second of two quick clicks also goes to
        // the dialog.
        case QEvent::MouseButtonDblClick: {
            if (watched != view_.viewport()) return false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
            const QModelIndex index = view_.indexAt(mouse->position().toPoint());
            view_.setFocus(Qt::MouseFocusReason);
            // Row -1 stands for a click below the rows, which OnListButton needs in order to clear
            // the selection.
            dialog_.OnListButton(mouse->button() == Qt::LeftButton, index.isValid() ? index.row() : -1,
                                 (mouse->modifiers() & Qt::ShiftModifier) != 0, (mouse->modifiers() & Qt::ControlModifier) != 0);
            return true;
        }
        case QEvent::MouseMove:
            // Moves with a button held are swallowed; plain hovering still reaches the table.
            return watched == view_.viewport() && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        case QEvent::ContextMenu: {
            const auto* menu = static_cast<QContextMenuEvent*>(event);
            dialog_.ShowListMenu({menu->globalPos().x(), menu->globalPos().y()});
            return true;
        }
        default: return false;
        }
    }

private:
    TrackDialog_t& dialog_;
    QTableView& view_;
};

} // namespace

// Measures the table in whole rows, taking the top row's height for all of them. With a viewport
// 100 high, rows of 30, row 5 on top and 20 rows, a page is 3 rows and the last visible row is 7.
TrackListGeometry_t TrackListGeometryOf(const QTableView& view)
{
    TrackListGeometry_t g;
    g.count = view.model() != nullptr ? view.model()->rowCount() : 0;
    // Whole rows only: a row cut off at the bottom is not yet visible.
    const int height = view.viewport()->height();
    // rowAt gives -1 when there is no row at the top, as in an empty table; the limit turns that
    // into 0.
    g.top = std::max(0, view.rowAt(0));
    // At least 1, because the height is a divisor in the next step.
    const int rowHeight = std::max(1, g.count > 0 ? view.rowHeight(g.top) : view.verticalHeader()->defaultSectionSize());
    g.perPage = std::max(1, height / rowHeight);
    g.lastVisible = std::max(0, std::min(g.count - 1, g.top + g.perPage - 1));
    return g;
}

// Works on numbers alone, without touching the table. The target is a row from 0 to count - 1 in
// every case that returns one, so OnListKey can pass it straight on to the selection.
std::optional<std::int32_t> TrackListKeyTarget(std::uint32_t key, std::int32_t focus, const TrackListGeometry_t& g)
{
    if (g.count <= 0) return std::nullopt;
    const std::int32_t last = g.count - 1;
    switch (key) {
    // The first press goes to the top visible row, the next one a page further with one row of
    // overlap. With row 5 on top and 3 rows a page, row 7 goes to 5, and 5 goes to 3.
    case pal::gui::kVkPrior: return focus <= g.top ? std::max(0, g.top - g.perPage + 1) : g.top;
    // The mirror image: with row 7 last visible and 3 rows a page, row 5 goes to 7, and 7 goes to
    // 9 or to the last row if that comes first.
    case pal::gui::kVkNext: return focus >= g.lastVisible ? std::min(last, g.lastVisible + g.perPage - 1) : std::min(g.lastVisible, last);
    case pal::gui::kVkEnd: return last;
    case pal::gui::kVkHome: return 0;
    // The focus may lie past the end after rows were removed; limiting it to the count lands on
    // the last row. A focus of 12 in a table of 10 rows gives 9.
    case pal::gui::kVkUp: return focus > 0 ? std::optional<std::int32_t>(std::min(focus, g.count) - 1) : std::nullopt;
    // With no focus row (-1) this gives row 0.
    case pal::gui::kVkDown: return focus < last ? std::optional<std::int32_t>(focus + 1) : std::nullopt;
    default: return std::nullopt;
    }
}

QObject* InstallTrackPointsInput(TrackDialog_t& dialog, QTableView& view)
{
    auto* input = new TrackPointsInput_t(dialog, view);
    view.installEventFilter(input);
    // Mouse events arrive at the viewport and not at the table itself, so the filter has to sit on
    // both.
    view.viewport()->installEventFilter(input);
    return input;
}

} // namespace app

// --- the dialog's side: the table's selection, keys and menu

namespace app {

// The base of the other selection methods: replaces the selection by one block of whole rows.
// Anchor and focus both go to the first row, so a caller that wants them elsewhere sets them again
// afterwards. A first row past the end changes nothing, while a last row past the end is cut back.
void TrackDialog_t::SelectRows(std::size_t first, std::size_t last)
{
    if (view_ == nullptr || first >= static_cast<std::size_t>(model_->rowCount())) return;
    last = std::min(last, static_cast<std::size_t>(model_->rowCount() - 1));
    anchor_ = focus_ = static_cast<std::int32_t>(first);
    const QItemSelection range(model_->index(static_cast<int>(first), 0),
                               model_->index(static_cast<int>(last), TrackPointsModel_t::kColumns - 1));
    // NoUpdate moves the current cell without letting that change the selection; the next call
    // alone decides which rows are selected.
    view_->selectionModel()->setCurrentIndex(model_->index(focus_, 0), QItemSelectionModel::NoUpdate);
    view_->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(model_->index(focus_, 0), QAbstractItemView::EnsureVisible);
}

// Gives the selected rows as inclusive first and last pairs, in ascending order and without
// overlaps.
std::vector<std::pair<std::size_t, std::size_t>> TrackDialog_t::SelectedRuns() const
{
    // From the selection's ranges: a million selected rows are not asked one by one (the
    // buttons ask at every idle moment).
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    if (view_ == nullptr) return runs;
    for (const QItemSelectionRange& r : view_->selectionModel()->selection())
        runs.emplace_back(static_cast<std::size_t>(r.top()), static_cast<std::size_t>(r.bottom()));
    // The merging below compares each run with the one before it alone, so the runs must be in
    // order.
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<std::size_t, std::size_t>> merged;
    for (const auto& run : runs) {
        // The + 1 also joins runs that merely touch: 0 to 2, 3 to 3 and 4 to 6 become 0 to 6.
        if (!merged.empty() && run.first <= merged.back().second + 1) merged.back().second = std::max(merged.back().second, run.second);
        else merged.push_back(run);
    }
    return merged;
}

// Ascending and free of duplicates because the runs are merged first. The table's end row is among
// them when it is selected.
std::vector<std::size_t> TrackDialog_t::SelectedRows() const
{
    std::vector<std::size_t> rows;
    for (const auto& [first, last] : SelectedRuns())
        for (std::size_t row = first; row <= last; ++row) rows.push_back(row);
    return rows;
}

void TrackDialog_t::SelectRow(std::size_t row)
{
    glo::Assert(row < static_cast<std::size_t>(model_->rowCount()), "TrackPointsListCtrl", 671);
    SelectRows(row, row);
}

// Selects from the anchor to the row in either direction. With the anchor at 5, row 2 gives 2 to
// 5, and row 8 after that gives 5 to 8.
void TrackDialog_t::ExtendSelection(std::size_t row)
{
    glo::Assert(anchor_ >= 0 && row < static_cast<std::size_t>(model_->rowCount()), "TrackPointsListCtrl", 653);
    // Saved because SelectRows overwrites the anchor with the first row; without this, extending
    // upwards would lose the fixed end.
    const std::int32_t anchor = anchor_;
    const auto first = std::min<std::size_t>(static_cast<std::size_t>(anchor), row);
    const auto last = std::max<std::size_t>(static_cast<std::size_t>(anchor), row);
    SelectRows(first, last);
    anchor_ = anchor;
    focus_ = static_cast<std::int32_t>(row);
    view_->selectionModel()->setCurrentIndex(model_->index(focus_, 0), QItemSelectionModel::NoUpdate);
    // SelectRows has scrolled to the first row, which when extending downwards is the anchor; this
    // brings the moving end into view.
    view_->scrollTo(model_->index(focus_, 0), QAbstractItemView::EnsureVisible);
}

void TrackDialog_t::SelectAll()
{
    if (view_ == nullptr) return;
    // Selecting all keeps the anchor and focus, so a later Shift+click still extends from the old
    // anchor. A missing focus becomes row 0.
    const std::int32_t anchor = anchor_, focus = focus_ < 0 ? 0 : focus_;
    SelectRows(0, static_cast<std::size_t>(model_->rowCount() - 1));
    anchor_ = anchor;
    focus_ = focus;
    view_->selectionModel()->setCurrentIndex(model_->index(focus_, 0), QItemSelectionModel::NoUpdate);
}

void TrackDialog_t::ClearSelection()
{
    // Anchor and focus stay as they are, so the keys go on from the same row.
    if (view_ != nullptr) view_->selectionModel()->clearSelection();
}

// False in log mode, which is what keeps Cut, Copy and Delete from running in both the key handler
// and the menu.
bool TrackDialog_t::HasPointSelection() const { return !trackLog_ && FirstRun().has_value(); }

bool TrackDialog_t::CanPaste() const
{
    if (trackLog_) return false;
    const auto range = SelectedRange();
    // An empty track takes a paste whatever is selected; otherwise the selection must be exactly
    // one row. This is tested before the clipboard is looked at.
    if (track_.PointCount() > 0 && !(range && range->first == range->second)) return false;
    try {
        const afx::IClipboard_t in;
        if (!udb::CanPaste(UserDataClipSource_t(in), udb::ClipboardKind_t::kTrack)) return false;
    } catch (const std::exception&) {
        // A clipboard that cannot be read counts as having nothing to paste.
        return false;
    }
    return true;
}

void TrackDialog_t::OnListButton(bool left, std::int32_t row, bool shift, bool control)
{
    if (view_ == nullptr) return;
    if (!left) {
        // The menu acts on the row clicked when it lies outside the selection.
        const auto range = SelectedRange();
        // With rows 3 to 7 selected, a right click on 5 keeps them and one on 9 selects 9 alone. A
        // click below the rows changes nothing.
        if (range && row >= 0 && (static_cast<std::size_t>(row) < range->first || static_cast<std::size_t>(row) > range->second))
            SelectRow(static_cast<std::size_t>(row));
        return;
    }
    // Tested before Shift, so Ctrl+Shift+click leaves the selection alone too.
    if (control) return;
    if (shift && anchor_ >= 0 && row >= 0) ExtendSelection(static_cast<std::size_t>(row));
    else if (row >= 0) SelectRow(static_cast<std::size_t>(row));
    else ClearSelection();
}

// True means the key is used up, even where it had nothing to do, such as Up on the first row or
// Delete without a selection. False leaves the key to others.
bool TrackDialog_t::OnListKey(const pal::gui::KeyInput_t& key)
{
    if (view_ == nullptr || (key.control && key.shift)) return false;
    switch (key.key) {
    case pal::gui::kVkPrior:
    case pal::gui::kVkNext:
    case pal::gui::kVkEnd:
    case pal::gui::kVkHome:
    case pal::gui::kVkUp:
    case pal::gui::kVkDown: {
        if (key.control) return false;
        const auto target = TrackListKeyTarget(key.key, focus_, TrackListGeometryOf(*view_));
        if (target && key.shift && anchor_ >= 0) ExtendSelection(static_cast<std::size_t>(*target));
        else if (target) SelectRow(static_cast<std::size_t>(*target));
        return true;
    }
    case pal::gui::kVkLeft:
    case pal::gui::kVkRight:
        if (key.control) return false;
        // Left and Right reduce the selection to the focus row. The bounds are checked because the
        // focus may be -1 or past the last row.
        if (!key.shift && focus_ >= 0 && focus_ < model_->rowCount()) SelectRow(static_cast<std::size_t>(focus_));
        return true;
    case pal::gui::kVkDelete:
        if (key.control) return false;
        // Shift+Delete cuts, a plain Delete erases.
        if (HasPointSelection()) key.shift ? Cut() : DeleteSelected();
        return true;
    case pal::gui::kVkInsert:
        if (key.shift && CanPaste()) Paste();
        else if (key.control && HasPointSelection()) Copy();
        // Insert without Shift or Ctrl is not handled here.
        return key.shift || key.control;
    case 'C':
    case 'X':
    case 'V':
    case 'A':
        if (!key.control) return false;
        if (key.key == 'A') SelectAll();
        else if (key.key == 'V') { if (CanPaste()) Paste(); }
        else if (HasPointSelection()) key.key == 'C' ? Copy() : Cut();
        return true;
    default: return false;
    }
}

void TrackDialog_t::ShowListMenu(pal::gui::Point_t screenPoint)
{
    const auto command = [](std::uint32_t id, std::uint32_t text, bool enabled) {
        pal::MenuItem_t item;
        item.id = id;
        item.text = Text(text);
        item.flags = enabled ? 0 : pal::kMenuGrayed;
        return item;
    };
    // Worked out before the menu opens; the grayed items follow the same conditions as the keys.
    const bool points = HasPointSelection();
    pal::MenuItem_t separator;
    separator.kind = pal::MenuItemKind_t::kSeparator;
    const std::vector<pal::MenuItem_t> items = {command(kCmdCut, kStrCut, points),        command(kCmdCopy, kStrCopy, points),
                                                command(kCmdDelete, kStrDelete, points),  command(kCmdPaste, kStrPaste, CanPaste()),
                                                separator,                                command(kCmdSelectAll, kStrSelectAll, true)};
    const std::uint32_t chosen = pal::gui::TrackPopupMenu(this, screenPoint, items);
    switch (chosen) {
    // 0 means the menu was closed without a choice.
    case 0: return;
    case kCmdCut: Cut(); return;
    case kCmdCopy: Copy(); return;
    case kCmdDelete: DeleteSelected(); return;
    case kCmdPaste: Paste(); return;
    case kCmdSelectAll: SelectAll(); return;
    default: glo::Assert(false, "TrackPointsListCtrl", 711);
    }
}

} // namespace app
