// A table of several pages printed through QPrinter into a PDF file, read back page by page
// with pdftotext (poppler-utils), which we did not write: every page carries the header row
// and its footer, and every row is printed exactly once, in order. Also the printing dialog.
#include "PRT_TestTables.h"
#include "prt/PRT_PrintingDialog.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QPrinter>

#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>

namespace {

// Prints numbered rows into a PDF in a temporary directory and checks the result from outside, by
// running command line tools on the file and reading their output through a pipe.
// PrintUnit_t::Prepare has to run before PrintDocument, since it lays out the table and sets the
// page range in the PrintInfo_t that the print loop and the checks use. PrintDocument then calls
// back for each page, which the first test uses to fill in the page lines and the second to cancel
// the job midway.
bool HavePdfToText() { return std::system("pdftotext -v >/dev/null 2>&1") == 0; }

// Equal -f and -l values limit the output to one page, -layout keeps a table row on one line, and
// the final dash sends the text to the pipe. If the pipe cannot be opened, the text stays empty.
std::string PageText(const std::string& pdf, std::uint32_t page)
{
    const std::string command = "pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
    return text;
}

// Looks for the line that starts with "Pages:" and reads the number after those six characters;
// atoi skips the blanks between. Returns -1 if there is no such line.
int PdfPageCount(const std::string& pdf)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("pdfinfo '" + pdf + "'").c_str(), "r"), pclose);
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        if (std::strncmp(buffer, "Pages:", 6) == 0) return std::atoi(buffer + 6);
    return -1;
}

} // namespace

TEST(PrintPdf, EveryPageHasTheHeaderItsFooterAndTheNextRowsInOrder)
{
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    support::TempDir_t dir;
    const std::string pdf = dir.Path() + "/directions.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));

    prt::PrintJob_t job(true, prt::kPaletteWhite, std::nullopt);
    constexpr int kRows = 90;
    prttest::FillDirections(job, kRows);
    prt::PrintUnit_t unit = prttest::DirectionsUnit();
    prt::PrintInfo_t info;
    info.direct = true;
    info.printer = &printer;
    ASSERT_TRUE(unit.Prepare({&job}, info, prttest::PrintLogFont(), prttest::kPointSize));
    // With three pages or more there is at least one between the first and the last, so a header
    // row missing only on middle pages would be noticed.
    ASSERT_GE(info.maxPage, 3u);
    EXPECT_EQ(info.toPage, info.maxPage);
    const std::uint32_t printed = prt::PrintDocument(unit, info, [](std::uint32_t page, prt::PageLine_t& header, prt::PageLine_t& footer) {
        header.leftX = 100;
        header.y = 80;
        header.leftText = "Route to Bergen";
        footer.centerText = "Page " + std::to_string(page);
        footer.bottomOffset = 80;
    });
    EXPECT_EQ(printed, info.maxPage);
    // Counts the pages in the file itself, independently of PrintDocument's own count, and stops
    // here if they differ, because the loop below asks for pages by number.
    ASSERT_EQ(PdfPageCount(pdf), static_cast<int>(info.maxPage));

    // Not reset between pages, so a row lost or repeated at a page break shows up as a wrong
    // number.
    int next = 1;
    // Matches a whole table line such as "7  Row7 turn left  7.5 km" and takes its number from all
    // three columns. Header and page lines do not match and are skipped.
    const std::regex row(R"(^\s*(\d+)\s+Row(\d+) turn left\s+(\d+)\.5 km\s*$)");
    for (std::uint32_t page = 1; page <= info.maxPage; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string text = PageText(pdf, page);
        EXPECT_NE(text.find("Route to Bergen"), std::string::npos);
        EXPECT_NE(text.find("Page " + std::to_string(page)), std::string::npos);
        EXPECT_NE(text.find("Instruction"), std::string::npos);
        EXPECT_NE(text.find("Distance"), std::string::npos);
        std::istringstream lines(text);
        std::string line;
        int rowsHere = 0;
        while (std::getline(lines, line)) {
            std::smatch m;
            if (!std::regex_match(line, m, row)) continue;
            EXPECT_EQ(std::stoi(m[1]), next) << line;
            EXPECT_EQ(std::stoi(m[2]), next) << line;
            EXPECT_EQ(std::stoi(m[3]), next) << line;
            ++next;
            ++rowsHere;
        }
        EXPECT_GT(rowsHere, 0);
    }
    // The counter has moved past the last row, so 90 rows leave it at 91.
    EXPECT_EQ(next, kRows + 1);
}

TEST(PrintPdf, ThePrintingDialogShowsTheJobAndCancelStopsTheLoop)
{
    prt::PrintingDialog_t dialog(nullptr, "Driving directions", "PDF", "/tmp/x.pdf", prt::kIdsPrintToFile);
    EXPECT_EQ(dialog.Item(201)->GetText(), "Driving directions");
    EXPECT_EQ(dialog.Item(202)->GetText(), "PDF");
    EXPECT_EQ(dialog.Item(203)->GetText(), "to the file /tmp/x.pdf");
    // The flag is shared with the print loop and must be down before printing, or the loop would
    // not get as far as page 2.
    EXPECT_FALSE(prt::PrintAbortFlag().load());

    support::TempDir_t dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.Path() + "/cancelled.pdf"));
    prt::PrintJob_t job(true, prt::kPaletteWhite, std::nullopt);
    prttest::FillDirections(job, 200);
    prt::PrintUnit_t unit = prttest::DirectionsUnit();
    prt::PrintInfo_t info;
    info.direct = true;
    info.printer = &printer;
    ASSERT_TRUE(unit.Prepare({&job}, info, prttest::PrintLogFont(), prttest::kPointSize));
    // The job needs more than two pages; otherwise stopping after page 2 would look the same as
    // finishing.
    ASSERT_GT(info.maxPage, 2u);
    // Plays the user who presses Cancel while page 2 is being prepared: the command goes to the
    // dialog, which raises the abort flag.
    const std::uint32_t printed = prt::PrintDocument(unit, info, [&dialog](std::uint32_t page, prt::PageLine_t&, prt::PageLine_t&) {
        if (page == 2) pal::gui::Window_t::Send(dialog.Id(), {pal::gui::kMsgCommand, pal::gui::kIdCancel, 0, nullptr});
    });
    EXPECT_TRUE(prt::PrintAbortFlag().load());
    EXPECT_EQ(printed, 2u);  // the page under way is finished, then the loop stops
}
