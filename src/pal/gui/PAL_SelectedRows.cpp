// PAL_SelectedRows.cpp - the selected rows of a report list as runs of rows.
#include "pal/gui/PAL_SelectedRows.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

namespace pal::gui {

namespace {

// Turns a view's item selection into sorted, separate runs of rows and answers the count,
// membership and next-row questions from them. Every question goes through Runs(), which first
// lets Watch() follow the view's current selection model and then rebuilds the runs only if a
// signal has marked them stale. The signals themselves just clear a flag, so a burst of changes
// costs one rebuild, at the next question.
constexpr const char* kName = "palSelectedRows";

} // namespace

SelectedRows_t::SelectedRows_t(QAbstractItemView& view) : QObject(&view), view_(view)
{
    setObjectName(kName);
    Watch();
}

// The object is found again by its name among the view's direct children, so a view keeps one,
// which dies with it. The cast relies on no other direct child bearing that name.
SelectedRows_t& SelectedRows_t::Of(QAbstractItemView& view)
{
    if (auto* made = view.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return *static_cast<SelectedRows_t*>(made);
    return *new SelectedRows_t(view);
}

void SelectedRows_t::Watch()
{
    QItemSelectionModel* selection = view_.selectionModel();
    // A view can be given another selection model, so the pointers are compared at each question.
    // A deleted model turns watched_ null, so a new one is noticed even at the same address.
    if (selection == watched_) return;
    for (const QMetaObject::Connection& c : connections_) disconnect(c);
    connections_.clear();
    watched_ = selection;
    valid_ = false;
    if (selection == nullptr) return;
    // The ranges change with the selection, and their rows with every change of the rows.
    auto stale = [this] { valid_ = false; };
    connections_.push_back(connect(selection, &QItemSelectionModel::selectionChanged, this, stale));
    connections_.push_back(connect(selection, &QItemSelectionModel::modelChanged, this, stale));
    if (const QAbstractItemModel* model = selection->model()) {
        connections_.push_back(connect(model, &QAbstractItemModel::rowsInserted, this, stale));
        connections_.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this, stale));
        connections_.push_back(connect(model, &QAbstractItemModel::rowsMoved, this, stale));
        connections_.push_back(connect(model, &QAbstractItemModel::columnsInserted, this, stale));
        connections_.push_back(connect(model, &QAbstractItemModel::columnsRemoved, this, stale));
        connections_.push_back(connect(model, &QAbstractItemModel::modelReset, this, stale));
        connections_.push_back(connect(model, &QAbstractItemModel::layoutChanged, this, stale));
    }
}

const std::vector<SelectedRows_t::Run_t>& SelectedRows_t::Runs()
{
    Watch();
    if (valid_) return runs_;
    runs_.clear();
    count_ = 0;
    if (watched_ != nullptr) {
        // A row counts when its first column is selected (the list selects whole rows), as an
        // item of the list's own counts itself.
        for (const QItemSelectionRange& range : watched_->selection())
            if (!range.parent().isValid() && range.left() == 0) runs_.emplace_back(range.top(), range.bottom());
        std::sort(runs_.begin(), runs_.end());
        // Overlapping and touching runs become one.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            // Runs 2-4 and 5-7 become 2-7, as 5 <= 4 + 1, while 2-4 and 6-7 stay apart.
            if (kept > 0 && runs_[i].first <= runs_[kept - 1].second + 1) {
                runs_[kept - 1].second = std::max(runs_[kept - 1].second, runs_[i].second);
                continue;
            }
            runs_[kept++] = runs_[i];
        }
        runs_.resize(kept);
        for (const Run_t& run : runs_) count_ += run.second - run.first + 1;
    }
    valid_ = true;
    return runs_;
}

std::int32_t SelectedRows_t::Count()
{
    Runs();
    return count_;
}

std::int32_t SelectedRows_t::Next(std::int32_t after)
{
    const std::vector<Run_t>& runs = Runs();
    // The last rows ascend, so a binary search works. With runs 2-4 and 8-9, after 3 gives max(2,
    // 4) = 4, and after 4 gives max(8, 5) = 8.
    const auto run = std::partition_point(runs.begin(), runs.end(), [after](const Run_t& r) { return r.second <= after; });
    return run == runs.end() ? -1 : std::max(run->first, after + 1);
}

bool SelectedRows_t::Has(std::int32_t row)
{
    // Without the sign check, row -1 would equal the -1 that Next() returns for an empty
    // selection.
    return row >= 0 && Next(row - 1) == row;
}

} // namespace pal::gui
