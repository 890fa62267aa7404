#ifndef PRT_PRINTUNIT_H
#define PRT_PRINTUNIT_H
// PRT_PrintUnit.h - lays tables out one after another on printer pages and prints a page of
// them between a header and a footer line; the print set-up (the system's print dialog for a
// person, the default printer or a PDF file without asking) and the page loop.

#include "pal/gui/PAL_Dc.h"
#include "prt/PRT_PrintJob.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QPrinter;

namespace prt {

// A header or footer line: left, centre and right texts.
struct PageLine_t {
    std::optional<std::int32_t> leftX;
    std::optional<std::string> leftText;
    std::optional<std::int32_t> y;
    std::optional<std::string> centerText;
    std::optional<std::int32_t> rightOffset;
    std::optional<std::string> rightText;
    std::optional<std::int32_t> bottomOffset;  // footer lines only
};

// What the print set-up asks and answers: the page range, and whether to print at once.
struct PrintInfo_t {
    bool direct = false;      // print without asking (also: preview, document object)
    std::uint32_t minPage = 1, maxPage = 1;
    std::uint32_t fromPage = 1, toPage = 1;
    std::uint32_t currentPage = 1;
    QPrinter* printer = nullptr;  // the printer (a PDF file in tests); not owned
};

// The process-wide print-abort flag: set by the printing dialog's Cancel, read by the page loop.
std::atomic<bool>& PrintAbortFlag();

class PrintUnit_t {
public:
    // Paddings as factors of the point size, then margins in printer units.
    PrintUnit_t(std::int32_t columnPaddingFactor, std::int32_t rowPaddingFactor, std::int32_t topMargin,
                std::int32_t leftMargin, std::int32_t bottomMargin, std::int32_t rightMargin);

    // Keeps the tables, sets up the printer (the print dialog unless info.direct), creates the
    // print font (logFont at pointSize points on the printer) and lays the tables out. False
    // when the user cancels or there is no printer.
    bool Prepare(std::vector<PrintJob_t*> tables, PrintInfo_t& info, const pal::gui::LogFont_t& logFont, std::int32_t pointSize);
    // Lays the tables out on the pages of dc (Prepare does it on the printer).
    void Paginate(PrinterDc_t& dc, std::int32_t pointSize);
    void PrintPage(PrinterDc_t& dc, std::uint32_t page, const PageLine_t& header, const PageLine_t& footer);
    void PrintHeaderLine(PrinterDc_t& dc, const PageLine_t& line);
    void PrintFooterLine(PrinterDc_t& dc, const PageLine_t& line);

    // The print font for a device of that vertical resolution.
    void CreatePrintFont(const pal::gui::LogFont_t& logFont, std::int32_t pointSize, std::int32_t logPixelsY);
    const QFont& GetPrintFont() const noexcept { return font_; }
    const std::set<std::uint32_t>& GetPages() const noexcept { return pages_; }
    Margins_t GetMargins() const noexcept { return margins_; }

private:
    bool PreparePrinting(PrintInfo_t& info);

    std::int32_t columnFactor_, rowFactor_;
    Margins_t margins_;
    std::vector<PrintJob_t*> tables_;
    std::set<std::uint32_t> pages_;
    QFont font_;
};

// The page loop: every page from info.fromPage to info.toPage onto info.printer, each between
// the header and footer that pageLines gives for it; stops when the abort flag is set.
// Returns the pages printed.
std::uint32_t PrintDocument(PrintUnit_t& unit, const PrintInfo_t& info,
                            const std::function<void(std::uint32_t page, PageLine_t& header, PageLine_t& footer)>& pageLines);

} // namespace prt

#endif
