// PAL_ListModel.cpp - the flat table of a report list's rows.
#include "pal/gui/PAL_ListModel.h"

#include "pal/gui/PAL_Dc.h"

#include <QPixmap>

namespace pal::gui {

// Answers a Qt view from two vectors, rows_ and columns_, and pairs each structural change with
// the Qt notice that fits it. Cell texts go through Text(), which prefers a row's own texts and
// otherwise asks source_; pictures go through IconOf(), which caches them in icons_. The vectors
// change between the begin and end calls, so views and persistent indexes stay in step with the
// counts. The editing methods take their row and column numbers unchecked, so callers must pass
// valid ones.
int ListModel_t::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListModel_t::columnCount(const QModelIndex& parent) const
{
    // With no columns defined one is still reported, so the rows have a cell to show. Code that
    // adds or removes the first real column must therefore not announce a change of count.
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(columns_.size()));
}

QVariant ListModel_t::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
    const Row_t& row = rows_[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(index.row(), index.column());
    case Qt::DecorationRole:
        if (column == 0 && row.image >= 0 && !IconOf(row.image).isNull()) return IconOf(row.image);
        return {};
    case Qt::TextAlignmentRole:
        // The single column shown when none is defined has no Column_t, hence the bounds check.
        return column < columns_.size() ? QVariant(columns_[column].alignment) : QVariant();
    case kItemDataRole:
        return column == 0 ? QVariant::fromValue<qlonglong>(static_cast<qlonglong>(row.data)) : QVariant();
    default:
        return {};
    }
}

QVariant ListModel_t::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || static_cast<std::size_t>(section) >= columns_.size()) return {};
    const Column_t& c = columns_[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole: return c.text;
    case Qt::TextAlignmentRole: return QVariant(c.alignment);
    case Qt::DecorationRole: return c.icon.isNull() ? QVariant() : QVariant(c.icon);
    default: return {};
    }
}

Qt::ItemFlags ListModel_t::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

// The caller has already edited Columns(), so it is too late to announce an insertion or removal,
// and a different count needs a full reset, which drops the selection. Here before is the earlier
// size of columns_, 0 when there were none, not the result of columnCount().
void ListModel_t::ColumnsChanged(int before)
{
    const int now = static_cast<int>(columns_.size());
    if (now != before) {
        beginResetModel();
        endResetModel();
        return;
    }
    if (now > 0) emit headerDataChanged(Qt::Horizontal, 0, now - 1);
    if (!rows_.empty() && now > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, now - 1));
}

void ListModel_t::InsertColumn(int index)
{
    const int shown = columnCount();
    const bool grows = !columns_.empty();  // the first column replaces the one shown without any
    if (grows) beginInsertColumns({}, index, index);
    // Own texts shift along with the columns: inserting at 1 turns {a, b} into {a, "", b}. A row
    // with fewer texts than index stays as it is, since Text() gives an empty string past its end.
    columns_.insert(columns_.begin() + index, Column_t{});
    // Rows without texts of their own keep asking the source.
    for (Row_t& r : rows_)
        if (!r.texts.empty() && static_cast<std::size_t>(index) <= r.texts.size()) r.texts.insert(r.texts.begin() + index, QString());
    if (grows) endInsertColumns();
    else if (shown == 1) emit headerDataChanged(Qt::Horizontal, 0, 0);
}

// Removing the last real column leaves columnCount() at 1, so no removal is announced to the view.
void ListModel_t::RemoveColumn(int index)
{
    const bool shrinks = columns_.size() > 1;
    if (shrinks) beginRemoveColumns({}, index, index);
    columns_.erase(columns_.begin() + index);
    for (Row_t& r : rows_)
        if (static_cast<std::size_t>(index) < r.texts.size()) r.texts.erase(r.texts.begin() + index);
    if (shrinks) endRemoveColumns();
}

void ListModel_t::SetRows(std::vector<Row_t> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ListModel_t::AppendRows(std::vector<Row_t> rows)
{
    if (rows.empty()) return;
    if (rows_.empty()) return SetRows(std::move(rows));
    const int first = rowCount();
    // The last row number is inclusive: two rows added to three are announced as 3 to 4.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void ListModel_t::InsertRow(int index, Row_t row)
{
    beginInsertRows({}, index, index);
    rows_.insert(rows_.begin() + index, std::move(row));
    endInsertRows();
}

void ListModel_t::RemoveRow(int index)
{
    beginRemoveRows({}, index, index);
    rows_.erase(rows_.begin() + index);
    endRemoveRows();
}

// Text() stops asking the source once a row has any text of its own. The first change therefore
// copies the whole row: setting column 1 of a three-column source row stores {source 0, text,
// source 2}, where otherwise columns 0 and 2 would go blank.
void ListModel_t::SetText(int row, int column, const QString& text)
{
    auto& texts = rows_[static_cast<std::size_t>(row)].texts;
    // A row the source wrote takes its texts over first.
    if (texts.empty() && source_)
        for (int c = 0; c < columnCount(); ++c) texts.push_back(source_(rows_[static_cast<std::size_t>(row)].data, c));
    if (texts.size() <= static_cast<std::size_t>(column)) texts.resize(static_cast<std::size_t>(column) + 1);
    texts[static_cast<std::size_t>(column)] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void ListModel_t::SetImage(int row, std::int32_t image)
{
    rows_[static_cast<std::size_t>(row)].image = image;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::DecorationRole});
}

void ListModel_t::Reorder(const std::vector<std::int32_t>& order)
{
    // This comes before persistentIndexList() is read, because views and selection models may save
    // their state as persistent indexes when they receive it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Where each row before goes: the persistent indexes (the selection, the current row) follow.
    std::vector<int> to(order.size());
    // Inverts the order: {2, 0, 1} gives to = {1, 2, 0}, so old row 2 goes to the top. Each row
    // number must occur exactly once, as the rows are moved out below.
    for (std::size_t i = 0; i < order.size(); ++i) to[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(from.size());
    for (const QModelIndex& p : from) moved.append(index(to[static_cast<std::size_t>(p.row())], p.column()));
    std::vector<Row_t> rows;
    rows.reserve(rows_.size());
    for (const std::int32_t i : order) rows.push_back(std::move(rows_[static_cast<std::size_t>(i)]));
    rows_ = std::move(rows);
    changePersistentIndexList(from, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListModel_t::RowsRewritten()
{
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ListModel_t::SetImages(std::shared_ptr<const ImageList_t> images)
{
    images_ = std::move(images);
    // Icons are cached by image number, which means another picture in a new list.
    icons_.clear();
    RowsRewritten();
}

void ListModel_t::SetTextSource(TextSource_t source)
{
    source_ = std::move(source);
    RowsRewritten();
}

QString ListModel_t::Text(int row, int column) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || column < 0) return {};
    const Row_t& r = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) < r.texts.size()) return r.texts[static_cast<std::size_t>(column)];
    // The source serves only rows with no texts at all; a row with some texts gives an empty
    // string for the columns beyond them.
    return r.texts.empty() && source_ ? source_(r.data, column) : QString();
}

// An image without a picture is cached as a null icon, so it is looked up once. The returned
// reference survives later insertions into the map, but not the clearing in SetImages().
const QIcon& ListModel_t::IconOf(std::int32_t image) const
{
    auto icon = icons_.find(image);
    if (icon == icons_.end()) {
        const QImage picture = images_ ? images_->Get(image) : QImage();
        icon = icons_.emplace(image, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture))).first;
    }
    return icon->second;
}

} // namespace pal::gui
