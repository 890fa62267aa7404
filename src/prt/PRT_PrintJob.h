#ifndef PRT_PRINTJOB_H
#define PRT_PRINTJOB_H
// PRT_PrintJob.h - one printed table: header and body cells in columns, their measured sizes and
// places in printer units, and how the table is cut into pages: row bands downwards, column
// bands sideways (a table wider than the page). Pages run across first, then down.

#include "prt/PRT_PrinterDc.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace prt {

// A palette-relative white: the row colour of the driving directions.
constexpr Color_t kPaletteWhite = 0x2FFFFFF;

struct Cell_t {
    std::string text;
    bool doubleLine = false;  // a second bottom line 6 units above the bottom
    bool joined = false;      // the text runs on into the next column's cell
    bool continued = false;   // no bottom line; the text one row padding lower
    bool shrinkable = false;  // on a column's first header cell: narrowed to the page, not moved
};

struct ColumnInfo_t {
    std::int32_t width = 0;    // widest unjoined text of the column
    std::int32_t x = 0;        // left edge
    std::int32_t padding = 0;
    std::uint32_t align = kTaLeft;  // kTaLeft, kTaRight or kTaCenter
    std::int32_t reserved = 0;
};

struct RowInfo_t {
    std::int32_t height = 0;   // tallest text of the row
    std::int32_t y = 0;        // top edge
    std::int32_t padding = 50;
    std::int32_t reserved = 0;
    Color_t color = kPaletteWhite;
};

// Where a table stands after the tables before it: their row and column band counts and the
// y where the next table may begin.
struct LayoutState_t {
    std::size_t rowBands = 0, columnBands = 0;
    std::int32_t y = 0;
};

struct Margins_t {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
};

class Pages_t {
public:
    using Band_t = std::pair<std::optional<std::size_t>, std::optional<std::size_t>>;  // first, end

    // Starts a table after n row bands and m column bands of the tables before it.
    void Reset(std::size_t rowBandsBefore, std::size_t columnBandsBefore);
    void AddColumnBreak(std::size_t column);
    void AddRowBreak(std::size_t row);
    // The table starts a page further down: the open row band becomes an empty one.
    void SkipPage();
    void CloseColumns(std::size_t count);
    void CloseRows(std::size_t count);
    // Numbers the complete (row band, column band) pairs from 1 and merges them into unitPages.
    void CollectPages(std::set<std::uint32_t>& unitPages);
    // The rows [rowFirst, rowEnd) and columns [columnFirst, columnEnd) on a page; false when the
    // table has nothing there.
    bool Lookup(std::uint32_t page, std::size_t& rowFirst, std::size_t& rowEnd, std::size_t& columnFirst,
                std::size_t& columnEnd) const;

    const std::vector<Band_t>& RowBands() const noexcept { return rowBands_; }
    const std::vector<Band_t>& ColumnBands() const noexcept { return columnBands_; }
    const std::set<std::uint32_t>& PageSet() const noexcept { return pages_; }

private:
    static void Break(std::vector<Band_t>& bands, std::size_t at);
    static void Close(std::vector<Band_t>& bands, std::size_t at);

    std::vector<Band_t> rowBands_, columnBands_;
    std::set<std::uint32_t> pages_;
};

class PrintJob_t {
public:
    using Column_t = std::vector<Cell_t>;

    PrintJob_t(bool grid, Color_t rowColor, std::optional<Color_t> alternateColor);

    // Cells by column; every column holds one cell per row.
    std::vector<Column_t>& BodyColumns() noexcept { return body_; }
    std::vector<Column_t>& HeaderColumns() noexcept { return header_; }
    // One per column, with their alignments, prepared by the caller.
    std::vector<ColumnInfo_t>& ColumnInfos() noexcept { return columns_; }
    const std::vector<RowInfo_t>& BodyRows() const noexcept { return bodyRows_; }
    const std::vector<RowInfo_t>& HeaderRows() const noexcept { return headerRows_; }
    const std::vector<ColumnInfo_t>& ColumnInfos() const noexcept { return columns_; }
    const Pages_t& GetPages() const noexcept { return pages_; }

    // Measures and places the table (the print font selected); returns the state after it.
    LayoutState_t Layout(PrinterDc_t& dc, std::int32_t columnPadding, std::int32_t rowPadding, const Margins_t& margins,
                         const LayoutState_t& start, std::set<std::uint32_t>& unitPages);
    void PrintHeaderRows(PrinterDc_t& dc, std::uint32_t page);
    void PrintBodyRows(PrinterDc_t& dc, std::uint32_t page);

private:
    void MeasureCells(PrinterDc_t& dc, std::vector<Column_t>& columns, std::vector<RowInfo_t>& rows, bool body);
    void PlaceColumns(std::int32_t horzRes, const Margins_t& margins);
    void PlaceRows(std::int32_t vertRes, const Margins_t& margins, std::int32_t startY);
    void PrintCells(PrinterDc_t& dc, const std::vector<Column_t>& cells, const std::vector<RowInfo_t>& rows,
                    std::size_t columnFirst, std::size_t columnEnd, std::size_t rowFirst, std::size_t rowEnd);
    const Cell_t* HeaderCell(std::size_t column) const;
    std::int32_t ColumnRight(std::size_t column) const;

    std::vector<Column_t> body_, header_;
    std::vector<RowInfo_t> bodyRows_, headerRows_;
    std::vector<ColumnInfo_t> columns_;
    std::int32_t rowPadding_ = 0, columnPadding_ = 0;
    Pages_t pages_;
    Color_t rowColor_;
    std::optional<Color_t> alternate_;
    bool grid_;
};

} // namespace prt

#endif
