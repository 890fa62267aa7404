// PRT_PrintJob.cpp - measuring, placing and drawing one printed table.
#include "prt/PRT_PrintJob.h"

#include "glo/GLO_Exception.h"

#include <algorithm>

namespace prt {

// --- pages

void Pages_t::Reset(std::size_t rowBandsBefore, std::size_t columnBandsBefore)
{
    rowBands_.clear();
    columnBands_.clear();
    pages_.clear();
    // The table's columns start in the first band, so each table begins at the left of the page
    // grid.
    columnBands_.push_back({0, std::nullopt});
    if (rowBandsBefore != 0) {
        // One band fewer than before, because the table starts in the last row band of the table
        // above it. After 3 row and 2 column bands, the rows become two empty bands and an open
        // one, the columns an open band and an empty one.
        rowBands_.resize(rowBandsBefore - 1);
        columnBands_.resize(columnBands_.size() + (columnBandsBefore > 0 ? columnBandsBefore - 1 : 0));
    }
    rowBands_.push_back({0, std::nullopt});
}

void Pages_t::Break(std::vector<Band_t>& bands, std::size_t at)
{
    // Has to come before the push: Close takes the last open band and would otherwise end the new
    // one at its own start.
    Close(bands, at);
    bands.push_back({at, std::nullopt});
}

void Pages_t::Close(std::vector<Band_t>& bands, std::size_t at)
{
    // Searches backwards for a band with a start and no end. It may not be the last one, as Reset
    // can put empty column bands behind the open one. With no open band nothing changes.
    for (auto it = bands.rbegin(); it != bands.rend(); ++it)
        if (it->first && !it->second) {
            it->second = at;
            return;
        }
}

void Pages_t::AddColumnBreak(std::size_t column) { Break(columnBands_, column); }
void Pages_t::AddRowBreak(std::size_t row) { Break(rowBands_, row); }
void Pages_t::CloseColumns(std::size_t count) { Close(columnBands_, count); }
void Pages_t::CloseRows(std::size_t count) { Close(rowBands_, count); }

void Pages_t::SkipPage()
{
    for (auto it = rowBands_.rbegin(); it != rowBands_.rend(); ++it)
        if (it->first && !it->second) {
            *it = Band_t{};
            break;
        }
    // The new band starts at row 0 again, so this must run before any row break; PlaceRows calls
    // it ahead of its row loop.
    rowBands_.push_back({0, std::nullopt});
}

void Pages_t::CollectPages(std::set<std::uint32_t>& unitPages)
{
    std::uint32_t page = 0;
    for (const Band_t& row : rowBands_)
        for (const Band_t& column : columnBands_) {
            // Counts incomplete pairs too, so that a number keeps its place in the grid. With 3
            // row and 2 column bands, of which just the last row band and the first column band
            // are filled, the table is on page 5 alone.
            ++page;
            if (row.first && row.second && column.first && column.second) pages_.insert(page);
        }
    unitPages.insert(pages_.begin(), pages_.end());
}

bool Pages_t::Lookup(std::uint32_t page, std::size_t& rowFirst, std::size_t& rowEnd, std::size_t& columnFirst,
                     std::size_t& columnEnd) const
{
    // Page 0 is turned away before page - 1 can wrap round. With 2 column bands, page 5 gives row
    // band 4 / 2 = 2 and column band 4 % 2 = 0, the reverse of the numbering in CollectPages.
    if (page == 0 || !pages_.count(page) || columnBands_.empty()) return false;
    const std::size_t c = columnBands_.size();
    const Band_t& row = rowBands_.at((page - 1) / c);
    const Band_t& column = columnBands_.at((page - 1) % c);
    glo::Assert(row.first && row.second && column.first && column.second, "PRT_Pages", __LINE__);
    rowFirst = *row.first;
    rowEnd = *row.second;
    columnFirst = *column.first;
    columnEnd = *column.second;
    return true;
}

// --- the table

PrintJob_t::PrintJob_t(bool grid, Color_t rowColor, std::optional<Color_t> alternateColor)
    : rowColor_(rowColor), alternate_(alternateColor), grid_(grid)
{
}

void PrintJob_t::MeasureCells(PrinterDc_t& dc, std::vector<Column_t>& columns, std::vector<RowInfo_t>& rows, bool body)
{
    // Cells in columns without a ColumnInfo_t are not measured. Widths grow across calls, so
    // header and body share the wider value, and Layout must zero them first.
    for (std::size_t i = 0; i < columns.size() && i < columns_.size(); ++i) {
        ColumnInfo_t& column = columns_[i];
        column.padding = columnPadding_;
        for (std::size_t r = 0; r < columns[i].size(); ++r) {
            if (r >= rows.size()) rows.push_back(RowInfo_t{});
            const Cell_t& cell = columns[i][r];
            const Size_t extent = dc.GetTextExtent(cell.text);
            // Joined text may run over the next column, so it does not widen its own.
            if (!cell.joined) column.width = std::max(column.width, extent.cx);
            if (extent.cy > rows[r].height) {
                rows[r].height = extent.cy;
                // The colour is set along with the height, so a row whose texts all measure zero
                // keeps the default colour. The alternate goes to odd body rows, counted from 0
                // over the whole table and not per page.
                rows[r].color = body && alternate_ && r % 2 == 1 ? *alternate_ : rowColor_;
            }
        }
    }
}

const Cell_t* PrintJob_t::HeaderCell(std::size_t column) const
{
    // Looks at the first header row alone; null stands for a column without header cells.
    return column < header_.size() && !header_[column].empty() ? &header_[column][0] : nullptr;
}

std::int32_t PrintJob_t::ColumnRight(std::size_t i) const
{
    return columns_[i].x + columns_[i].width + 2 * columns_[i].padding;
}

void PrintJob_t::PlaceColumns(std::int32_t horzRes, const Margins_t& margins)
{
    const std::int32_t limit = horzRes - margins.right;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        ColumnInfo_t& column = columns_[i];
        column.x = i == 0 ? margins.left : ColumnRight(i - 1);
        const Cell_t* before = i > 0 ? HeaderCell(i - 1) : nullptr;
        // The column with the joined cell has already been tested with the width of the whole run,
        // and a break here would cut the run apart.
        if (before && before->joined) continue;  // the rest of a joined header cell
        std::int32_t spanEnd = ColumnRight(i);
        for (std::size_t k = i; k + 1 < columns_.size() && HeaderCell(k) && HeaderCell(k)->joined; ++k)
            spanEnd += columns_[k + 1].width + 2 * columns_[k + 1].padding;
        // A column already at the left margin stays even if it is too wide, since a new band would
        // give it no more room.
        if (spanEnd <= limit || column.x == margins.left) continue;
        const Cell_t* head = HeaderCell(i);
        if (head && head->shrinkable) {
            column.width = horzRes - column.x - margins.right;
        } else {
            // Later columns follow, as each x comes from the right edge before it. With a limit of
            // 950, a left margin of 50 and three columns of 400 plus 2 * 10 padding, the third
            // would span 890 to 1310, so it moves to 50 and the bands are [0,2) and [2,3).
            column.x = margins.left;
            pages_.AddColumnBreak(i);
        }
    }
}

void PrintJob_t::PlaceRows(std::int32_t vertRes, const Margins_t& margins, std::int32_t startY)
{
    const std::int32_t limit = vertRes - margins.bottom;
    auto placeHeader = [this](std::int32_t y) {
        for (RowInfo_t& row : headerRows_) {
            row.padding = rowPadding_;
            row.y = y;
            y += row.height + 2 * row.padding;
        }
        return y;
    };
    std::int32_t headerBottom = placeHeader(startY);
    if (!bodyRows_.empty()) {
        const RowInfo_t& first = bodyRows_.front();
        // A header is not left alone at the foot of a page: if the first body row does not fit
        // below it, both move to the top margin of the next page. A table without body rows stays
        // where it is.
        if (headerBottom + first.height + 2 * rowPadding_ > limit) {
            headerBottom = placeHeader(margins.top);
            pages_.SkipPage();
        }
    }
    std::int32_t y = headerBottom;
    for (std::size_t r = 0; r < bodyRows_.size(); ++r) {
        RowInfo_t& row = bodyRows_[r];
        row.padding = rowPadding_;
        // Row 0 never breaks, so no empty band arises and an oversized row is still placed. With
        // headerBottom 200, limit 900 and rows of 80 plus 2 * 10, row 6 ends at exactly 900 and
        // fits, and row 7 starts the next band.
        if (r > 0 && y + row.height + 2 * row.padding > limit) {
            // Header rows hold a single y for all pages of the table, so rows after a break resume
            // below that same place.
            y = headerBottom;
            pages_.AddRowBreak(r);
        }
        row.y = y;
        y += row.height + 2 * row.padding;
    }
}

LayoutState_t PrintJob_t::Layout(PrinterDc_t& dc, std::int32_t columnPadding, std::int32_t rowPadding, const Margins_t& margins,
                                 const LayoutState_t& start, std::set<std::uint32_t>& unitPages)
{
    // Set before measuring, because MeasureCells copies the padding into the columns.
    columnPadding_ = columnPadding;
    rowPadding_ = rowPadding;
    // Clears what an earlier layout left, including widths changed by PlaceColumns, so that the
    // table can be laid out again.
    for (ColumnInfo_t& c : columns_) c.width = 0;
    headerRows_.clear();
    bodyRows_.clear();
    MeasureCells(dc, header_, headerRows_, false);
    MeasureCells(dc, body_, bodyRows_, true);

    pages_.Reset(start.rowBands, start.columnBands);
    PlaceColumns(dc.HorzRes(), margins);
    PlaceRows(dc.VertRes(), margins, start.y);
    pages_.CloseColumns(columns_.size());
    // CollectPages skips open bands, so both directions are closed first. Without body rows the
    // band becomes [0,0), which still counts as complete, and the header gets its page.
    pages_.CloseRows(bodyRows_.size());
    pages_.CollectPages(unitPages);

    LayoutState_t end{pages_.RowBands().size(), pages_.ColumnBands().size(), start.y};
    // The y lies on the table's last page, which is also where the next table's first row band
    // begins.
    if (!bodyRows_.empty()) end.y = bodyRows_.back().y + bodyRows_.back().height + 2 * bodyRows_.back().padding;
    else if (!headerRows_.empty()) end.y = headerRows_.back().y + headerRows_.back().height + 2 * headerRows_.back().padding;
    return end;
}

void PrintJob_t::PrintHeaderRows(PrinterDc_t& dc, std::uint32_t page)
{
    std::size_t rf = 0, re = 0, cf = 0, ce = 0;
    // Takes just the columns from the page's bands and draws all header rows, which repeats the
    // header on each page of the table.
    if (pages_.Lookup(page, rf, re, cf, ce)) PrintCells(dc, header_, headerRows_, cf, ce, 0, headerRows_.size());
}

void PrintJob_t::PrintBodyRows(PrinterDc_t& dc, std::uint32_t page)
{
    std::size_t rf = 0, re = 0, cf = 0, ce = 0;
    if (pages_.Lookup(page, rf, re, cf, ce)) PrintCells(dc, body_, bodyRows_, cf, ce, rf, re);
}

void PrintJob_t::PrintCells(PrinterDc_t& dc, const std::vector<Column_t>& cells, const std::vector<RowInfo_t>& rows,
                            std::size_t columnFirst, std::size_t columnEnd, std::size_t rowFirst, std::size_t rowEnd)
{
    auto cellAt = [&cells](std::size_t i, std::size_t j) -> const Cell_t* {
        return i < cells.size() && j < cells[i].size() ? &cells[i][j] : nullptr;
    };
    columnEnd = std::min(columnEnd, columns_.size());
    rowEnd = std::min(rowEnd, rows.size());
    for (std::size_t i = columnFirst; i < columnEnd; ++i) {
        const ColumnInfo_t& column = columns_[i];
        for (std::size_t j = rowFirst; j < rowEnd; ++j) {
            const RowInfo_t& row = rows[j];
            const Cell_t* cell = cellAt(i, j);
            const Cell_t* before = i > 0 ? cellAt(i - 1, j) : nullptr;
            const bool joined = cell && cell->joined;
            const std::int32_t top = row.y, bottom = row.y + row.height + 2 * row.padding;
            // A cell after a joined one draws no text, because the joined text's rectangle covers
            // it; its grid lines are still drawn below.
            if (cell && !(before && before->joined)) {
                Rect_t clip{column.x + 5, top + 5, ColumnRight(i) - 1, bottom};
                for (std::size_t k = i; k + 1 < columns_.size() && cellAt(k, j) && cellAt(k, j)->joined; ++k)
                    clip.right = ColumnRight(k + 1) - 1;
                std::int32_t x = 0;
                std::uint32_t align = column.align;
                // Joined text is centred over the whole run, whatever the column's alignment.
                if (joined || column.align == kTaCenter) {
                    x = (clip.left + clip.right) / 2;
                    align = kTaCenter;
                } else if (column.align == kTaLeft) {
                    x = column.x + columnPadding_;
                } else if (column.align == kTaRight) {
                    x = ColumnRight(i) - columnPadding_;
                } else {
                    throw glo::OutOfRange_t("PRT_PrintJob", __LINE__, "Column alignment " + std::to_string(column.align));
                }
                const std::int32_t y = top + rowPadding_ + (cell->continued ? rowPadding_ : 0);
                const TextAlignSaver_t saver(dc);
                dc.SetTextAlign(align);
                dc.SetBkColor(row.color);
                // Odd rows are filled with the row colour, even ones just clipped. The lines
                // follow afterwards, and the inset rectangle keeps the next cells' fill off them.
                dc.ExtTextOut({x, y}, j % 2 == 1 ? (kEtoClipped | kEtoOpaque) : kEtoClipped, clip, cell->text);
            }
            if (!grid_) continue;
            const std::int32_t right = ColumnRight(i);
            // Neighbouring cells share edges: the left line is drawn for the band's first column
            // and the top line for its first row, while the others come from the right and bottom
            // lines of the cell before.
            if (i == columnFirst) dc.Line({column.x, top}, {column.x, bottom});
            if (!joined) dc.Line({right, top}, {right, bottom});
            if (j == rowFirst) dc.Line({column.x, top}, {right, top});
            if (!(cell && cell->continued)) dc.Line({column.x, bottom}, {right, bottom});
            // The last row drawn on a page gets the second line as well, which closes the table at
            // each page end.
            if ((cell && cell->doubleLine) || j + 1 == rowEnd) dc.Line({column.x, bottom - 6}, {right, bottom - 6});
        }
    }
}

} // namespace prt
