#ifndef PAL_SELECTEDROWS_H
#define PAL_SELECTEDROWS_H
// PAL_SelectedRows.h - the selected rows of a report list as runs of rows, taken from the ranges
// of its selection model when asked after a change of the selection or of the rows: the count,
// a row's state and the next selected row are then a search in the runs, not a walk over every
// row of a list of 100,000.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <utility>
#include <vector>

class QAbstractItemView;
class QItemSelectionModel;

namespace pal::gui {

class SelectedRows_t : public QObject {
public:
    // The view's, made on first use. Made before anything else listens to the view's selection
    // (the list's wiring makes it first), it hears of a change before those told of it ask.
    static SelectedRows_t& Of(QAbstractItemView& view);

    std::int32_t Count();
    bool Has(std::int32_t row);
    // The first selected row after the row given (-1: from the first); -1 when none.
    std::int32_t Next(std::int32_t after);

private:
    explicit SelectedRows_t(QAbstractItemView& view);
    using Run_t = std::pair<std::int32_t, std::int32_t>;  // first and last row
    const std::vector<Run_t>& Runs();
    void Watch();

    QAbstractItemView& view_;
    QPointer<QItemSelectionModel> watched_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<Run_t> runs_;  // ascending, apart
    std::int32_t count_ = 0;
    bool valid_ = false;
};

} // namespace pal::gui

#endif
