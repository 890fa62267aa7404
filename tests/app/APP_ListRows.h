#ifndef APP_LISTROWS_H
#define APP_LISTROWS_H
// APP_ListRows.h - reading and choosing the rows of a report list as a user sees them, whichever
// kind of list it is (one item per row, or flat rows under a plain tree view).

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QTest>
#include <QTreeView>

#include <string>
#include <vector>

namespace apptest {

inline int RowCount(const QTreeView* list) { return list->model()->rowCount(); }

inline std::string Cell(const QTreeView* list, int row, int column)
{
    return list->model()->index(row, column).data().toString().toStdString();
}

inline QIcon RowIcon(const QTreeView* list, int row) { return list->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>(); }

inline bool IsRowSelected(const QTreeView* list, int row) { return list->selectionModel()->isRowSelected(row, {}); }

inline int SelectedRowCount(const QTreeView* list) { return static_cast<int>(list->selectionModel()->selectedRows().size()); }

// As a click with Ctrl held does: the other rows keep their state.
inline void SelectRow(QTreeView* list, int row, bool selected = true)
{
    list->selectionModel()->select(list->model()->index(row, 0),
                                   (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

inline void DoubleClickRow(QTreeView* list, int row, int column = 0) { emit list->doubleClicked(list->model()->index(row, column)); }

// A click with the mouse on the middle of a column's header (the list must be shown).
inline void ClickHeader(QTreeView* list, int column)
{
    QHeaderView* header = list->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The texts of one column, row by row.
inline std::vector<std::string> ColumnTexts(const QTreeView* list, int column)
{
    std::vector<std::string> texts;
    for (int r = 0; r < RowCount(list); ++r) texts.push_back(Cell(list, r, column));
    return texts;
}

} // namespace apptest

#endif
