#ifndef PAL_LISTMODEL_H
#define PAL_LISTMODEL_H
// PAL_ListModel.h - the rows of a report list kept in one flat table: texts per cell, an image and
// item data per row, the columns' header texts, alignments and icons. A fill is one reset and a
// new order one change of the layout, with no object per row or cell; the view asks for the
// cells it draws.

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace pal::gui {

class ImageList_t;

class ListModel_t : public QAbstractTableModel {
public:
    enum : int { kItemDataRole = Qt::UserRole + 1 };
    struct Row_t {
        std::vector<QString> texts;
        std::int32_t image = -1;
        std::intptr_t data = 0;
    };
    struct Column_t {
        QString text;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QIcon icon;
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    std::vector<Column_t>& Columns() noexcept { return columns_; }
    // After the columns changed (count, texts, alignments or icons).
    void ColumnsChanged(int before);
    void InsertColumn(int index);
    void RemoveColumn(int index);

    const std::vector<Row_t>& Rows() const noexcept { return rows_; }
    void SetRows(std::vector<Row_t> rows);   // one reset
    void AppendRows(std::vector<Row_t> rows);
    void InsertRow(int index, Row_t row);
    void RemoveRow(int index);
    void SetText(int row, int column, const QString& text);
    void SetImage(int row, std::int32_t image);
    void SetData(int row, std::intptr_t data) { rows_[static_cast<std::size_t>(row)].data = data; }
    // Without notice: RowsRewritten tells the view once after a batch.
    void ReplaceRow(int row, Row_t r) { rows_[static_cast<std::size_t>(row)] = std::move(r); }
    // Row i becomes the row at order[i] before (order a permutation); selection and current row
    // follow their rows.
    void Reorder(const std::vector<std::int32_t>& order);
    // Rows changed in place without notice: the view draws them anew once.
    void RowsRewritten();

    void SetImages(std::shared_ptr<const ImageList_t> images);
    // Where the texts of rows without texts of their own come from, asked only for the cells the
    // view draws (or a caller reads): by the row's item data and the column.
    using TextSource_t = std::function<QString(std::intptr_t data, int column)>;
    void SetTextSource(TextSource_t source);
    QString Text(int row, int column) const;

private:
    const QIcon& IconOf(std::int32_t image) const;

    std::vector<Column_t> columns_;
    std::vector<Row_t> rows_;
    std::shared_ptr<const ImageList_t> images_;
    TextSource_t source_;
    mutable std::map<std::int32_t, QIcon> icons_;  // one picture of each image for all its rows
};

} // namespace pal::gui

#endif
