// PRT_PrintUnit.cpp - table layout over pages, page printing and the print set-up.
#include "prt/PRT_PrintUnit.h"

#include "glo/GLO_Exception.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace prt {

// Lays a list of tables out over numbered pages and prints them with header and footer lines.
// Prepare comes first: it settles the printer, builds the font and lets each table place itself
// where the one before ended, gathering the used page numbers in one set. PrintDocument then walks
// the page range and calls PrintPage, which asks each table for its share of the page. The tables
// are held as plain pointers, so they must outlive the printing.
std::atomic<bool>& PrintAbortFlag()
{
    // PrintDocument just reads the flag; if it is still set when a job starts, that job ends
    // before its first page.
    static std::atomic<bool> flag{false};
    return flag;
}

PrintUnit_t::PrintUnit_t(std::int32_t columnPaddingFactor, std::int32_t rowPaddingFactor, std::int32_t topMargin,
                         std::int32_t leftMargin, std::int32_t bottomMargin, std::int32_t rightMargin)
    : columnFactor_(columnPaddingFactor), rowFactor_(rowPaddingFactor), margins_{topMargin, leftMargin, bottomMargin, rightMargin}
{
}

bool PrintUnit_t::PreparePrinting(PrintInfo_t& info)
{
    if (info.maxPage < info.minPage) info.maxPage = info.minPage;
    info.fromPage = info.minPage;
    info.toPage = info.maxPage;
    if (!info.printer) return false;
    if (!info.direct) {
        QPrintDialog dialog(info.printer);
        dialog.setMinMax(static_cast<int>(info.minPage), static_cast<int>(info.maxPage));
        // The dialog works on the caller's printer object, so the choices made in it hold for the
        // measuring and printing that follow.
        if (dialog.exec() != QDialog::Accepted) return false;
    } else if (info.printer->outputFormat() == QPrinter::NativeFormat && QPrinterInfo::defaultPrinter().isNull()) {
        return false;  // no printer to print on
    }
    return info.printer->isValid();
}

void PrintUnit_t::CreatePrintFont(const pal::gui::LogFont_t& logFont, std::int32_t pointSize, std::int32_t logPixelsY)
{
    pal::gui::LogFont_t lf = logFont;
    // Adding 36 rounds to the nearest unit: 9 points at 300 per inch give (2700 + 36) / 72 = 38.
    // The negative sign asks for character height rather than cell height.
    lf.height = -static_cast<std::int32_t>((static_cast<std::int64_t>(pointSize) * logPixelsY + 36) / 72);
    font_ = pal::gui::Font_t(lf).GetQFont();
}

bool PrintUnit_t::Prepare(std::vector<PrintJob_t*> tables, PrintInfo_t& info, const pal::gui::LogFont_t& logFont, std::int32_t pointSize)
{
    tables_ = std::move(tables);
    // Must precede the measuring, since the dialog can change the paper and resolution the layout
    // depends on.
    if (!PreparePrinting(info)) return false;
    glo::Assert(info.printer != nullptr, "PRT_PrintUnit", __LINE__);
    PrinterDc_t dc(*info.printer, false);  // measures only
    CreatePrintFont(logFont, pointSize, dc.LogPixelsY());
    Paginate(dc, pointSize);
    info.maxPage = static_cast<std::uint32_t>(pages_.size());
    // The range keeps at least one page, even if the layout produced none.
    info.toPage = std::max(info.fromPage, info.maxPage);
    return true;
}

void PrintUnit_t::Paginate(PrinterDc_t& dc, std::int32_t pointSize)
{
    const std::int32_t columnPadding = pointSize * columnFactor_;
    const std::int32_t rowPadding = pointSize * rowFactor_;
    pages_.clear();
    // PrintPage selects the same font; with another one the measured sizes would not fit the
    // printed text.
    const QFont previous = dc.SelectFont(font_);
    LayoutState_t state;
    for (PrintJob_t* table : tables_) {
        glo::Assert(table != nullptr, "PRT_PrintUnit", __LINE__);
        LayoutState_t start = state;
        // The top margin also separates tables: if one ends at 1500 with a margin of 100, the next
        // may begin at 1600.
        start.y = margins_.top + state.y;
        state = table->Layout(dc, columnPadding, rowPadding, margins_, start, pages_);
    }
    dc.SelectFont(previous);
}

void PrintUnit_t::PrintPage(PrinterDc_t& dc, std::uint32_t page, const PageLine_t& header, const PageLine_t& footer)
{
    // A page without table content gets no header or footer line either.
    if (!pages_.count(page)) return;
    const QFont previous = dc.SelectFont(font_);
    PrintHeaderLine(dc, header);
    for (PrintJob_t* table : tables_) {
        table->PrintHeaderRows(dc, page);
        table->PrintBodyRows(dc, page);
    }
    PrintFooterLine(dc, footer);
    dc.SelectFont(previous);
}

void PrintUnit_t::PrintHeaderLine(PrinterDc_t& dc, const PageLine_t& line)
{
    const TextAlignSaver_t saver(dc);
    const std::int32_t x = line.leftX.value_or(0), y = line.y.value_or(0), right = line.rightOffset.value_or(0);
    if (line.leftText) {
        dc.SetTextAlign(kTaLeft);
        dc.TextOut({x, y}, *line.leftText);
    }
    if (line.rightText) {
        dc.SetTextAlign(kTaRight);
        dc.TextOut({dc.HorzRes() - right, y}, *line.rightText);
    }
    if (line.centerText) {
        dc.SetTextAlign(kTaCenter);
        // Centres between the two offsets, not on the page: width 5000, left 300 and right 100
        // give (300 + 4900) / 2 = 2600.
        dc.TextOut({(x + dc.HorzRes() - right) / 2, y}, *line.centerText);
    }
}

void PrintUnit_t::PrintFooterLine(PrinterDc_t& dc, const PageLine_t& line)
{
    std::int32_t height = 0;
    for (const auto* text : {&line.leftText, &line.centerText, &line.rightText})
        if (*text) {
            // The first text present sets the height for the whole line.
            height = dc.GetTextExtent(**text).cy;
            break;
        }
    PageLine_t placed = line;
    // Replaces any y the caller gave: page height 7000, text height 80 and offset 120 place the
    // line at 6800.
    placed.y = dc.VertRes() - height - line.bottomOffset.value_or(0);
    PrintHeaderLine(dc, placed);
}

std::uint32_t PrintDocument(PrintUnit_t& unit, const PrintInfo_t& info,
                            const std::function<void(std::uint32_t page, PageLine_t& header, PageLine_t& footer)>& pageLines)
{
    if (!info.printer) return 0;
    PrinterDc_t dc(*info.printer);
    if (!dc.IsActive()) return 0;
    std::uint32_t printed = 0;
    for (std::uint32_t page = info.fromPage; page <= info.toPage; ++page) {
        // Tested before newPage, so an abort lets the current page finish and starts no further
        // one.
        if (PrintAbortFlag().load()) break;
        // The printer already stands on its first page when printing begins, so a feed there would
        // leave a blank sheet.
        if (printed > 0) info.printer->newPage();
        PageLine_t header, footer;
        if (pageLines) pageLines(page, header, footer);
        unit.PrintPage(dc, page, header, footer);
        ++printed;
    }
    return printed;
}

} // namespace prt
