// Table layout over pages on a page image (1000 x 1400 units): one page, header rows repeated
// on every page, column bands numbered across before down, a shrinkable column, a second table
// that starts on a new page, shaded odd rows, joined cells, header and footer lines.
#include "PRT_TestTables.h"
#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

#include <QImage>

using prt::PrintJob_t;
using prttest::FillDirections;

namespace {

constexpr int kWidth = 1000, kHeight = 1400;

struct Page_t {
    Page_t() : image(kWidth, kHeight, QImage::Format_RGB32) { image.fill(Qt::white); }
    QImage image;
};

// Lays the tables out on a page image with the directions unit.
struct Laid_t {
    explicit Laid_t(std::vector<PrintJob_t*> tables) : unit(prttest::DirectionsUnit())
    {
        prt::PrinterDc_t dc(page.image, false);
        unit.CreatePrintFont(prttest::PrintLogFont(), prttest::kPointSize, dc.LogPixelsY());
        prt::PrintInfo_t info;  // no printer: layout only
        unit.Prepare(tables, info, prttest::PrintLogFont(), prttest::kPointSize);
        unit.Paginate(dc, prttest::kPointSize);
    }
    Page_t page;
    prt::PrintUnit_t unit;
};

std::set<std::uint32_t> Pages(std::initializer_list<std::uint32_t> p) { return std::set<std::uint32_t>(p); }

bool IsWhite(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; }

int InkColumns(const QImage& image, int top, int bottom, int& left, int& right)
{
    left = kWidth;
    right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!IsWhite(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right - left;
}

} // namespace

TEST(PrintLayout, PaddingsMarginsAndASinglePage)
{
    PrintJob_t job(true, prt::kPaletteWhite, std::nullopt);
    FillDirections(job, 3);
    Laid_t laid({&job});
    EXPECT_EQ(laid.unit.GetPages(), Pages({1}));
    // 10-point text: column padding 40, row padding 30 (4 and 3 times the point size).
    EXPECT_EQ(job.ColumnInfos()[0].padding, 40);
    EXPECT_EQ(job.HeaderRows()[0].padding, 30);
    EXPECT_EQ(job.ColumnInfos()[0].x, 100);
    EXPECT_EQ(job.ColumnInfos()[1].x, 100 + job.ColumnInfos()[0].width + 80);
    EXPECT_EQ(job.HeaderRows()[0].y, 200);
    EXPECT_EQ(job.BodyRows()[0].y, 200 + job.HeaderRows()[0].height + 60);
    std::size_t rf, re, cf, ce;
    ASSERT_TRUE(job.GetPages().Lookup(1, rf, re, cf, ce));
    EXPECT_EQ(rf, 0u);
    EXPECT_EQ(re, 3u);
    EXPECT_EQ(ce, 3u);
    EXPECT_FALSE(job.GetPages().Lookup(2, rf, re, cf, ce));
}

TEST(PrintLayout, TallTablesRepeatTheHeaderAndContinueRightBelowIt)
{
    PrintJob_t job(true, prt::kPaletteWhite, std::nullopt);
    FillDirections(job, 40);
    Laid_t laid({&job});
    const auto& bands = job.GetPages().RowBands();
    ASSERT_GE(bands.size(), 3u);
    EXPECT_EQ(laid.unit.GetPages().size(), bands.size());
    const std::int32_t headerBottom = job.HeaderRows()[0].y + job.HeaderRows()[0].height + 60;
    std::size_t expectFirst = 0;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        SCOPED_TRACE("band " + std::to_string(b));
        ASSERT_TRUE(bands[b].first && bands[b].second);
        EXPECT_EQ(*bands[b].first, expectFirst);  // bands follow one another without a gap
        expectFirst = *bands[b].second;
        const auto& first = job.BodyRows()[*bands[b].first];
        EXPECT_EQ(first.y, headerBottom);  // the first row of every page right below the header
        const auto& last = job.BodyRows()[*bands[b].second - 1];
        EXPECT_LE(last.y + last.height + 60, kHeight - 200);
    }
    EXPECT_EQ(expectFirst, 40u);
}

TEST(PrintLayout, WideTablesGetColumnBandsNumberedAcrossBeforeDown)
{
    PrintJob_t job(true, prt::kPaletteWhite, std::nullopt);
    FillDirections(job, 40, 3);  // three wide note columns
    Laid_t laid({&job});
    const auto& columns = job.GetPages().ColumnBands();
    ASSERT_EQ(columns.size(), 2u);
    const std::size_t rowBands = job.GetPages().RowBands().size();
    EXPECT_EQ(laid.unit.GetPages().size(), 2 * rowBands);
    std::size_t rf, re, cf, ce;
    ASSERT_TRUE(job.GetPages().Lookup(2, rf, re, cf, ce));  // page 2: the right part of the first rows
    EXPECT_EQ(rf, 0u);
    EXPECT_EQ(cf, *columns[1].first);
    EXPECT_EQ(ce, 6u);
    EXPECT_EQ(job.ColumnInfos()[cf].x, 100);  // a new band starts at the left margin
    ASSERT_TRUE(job.GetPages().Lookup(3, rf, re, cf, ce));  // page 3: the left part of the next rows
    EXPECT_GT(rf, 0u);
    EXPECT_EQ(cf, 0u);
    for (std::size_t i = 0; i < job.ColumnInfos().size(); ++i) {
        const auto& c = job.ColumnInfos()[i];
        EXPECT_LE(c.x + c.width + 2 * c.padding, kWidth - 100) << "column " << i;
    }

    // The same table with its last column shrinkable keeps it on the page, narrowed to the margin.
    PrintJob_t narrow(true, prt::kPaletteWhite, std::nullopt);
    FillDirections(narrow, 5, 1);
    narrow.BodyColumns()[3][0].text = std::string(120, 'w');
    narrow.HeaderColumns()[3][0].shrinkable = true;
    Laid_t shrunk({&narrow});
    EXPECT_EQ(narrow.GetPages().ColumnBands().size(), 1u);
    const auto& last = narrow.ColumnInfos()[3];
    EXPECT_EQ(last.x + last.width, kWidth - 100);
}

TEST(PrintLayout, ASecondTableThatDoesNotFitStartsOnTheNextPageHeaderFirst)
{
    PrintJob_t first(true, prt::kPaletteWhite, std::nullopt), second(true, prt::kPaletteWhite, std::nullopt);
    FillDirections(first, 12);  // ends low on page 1
    FillDirections(second, 3);
    Laid_t laid({&first, &second});
    ASSERT_EQ(first.GetPages().PageSet(), Pages({1}));
    EXPECT_EQ(second.GetPages().PageSet(), Pages({2}));
    EXPECT_EQ(laid.unit.GetPages(), Pages({1, 2}));
    EXPECT_EQ(second.HeaderRows()[0].y, 200);
    // A table that fits goes one top margin below the first, on the same page.
    PrintJob_t a(true, prt::kPaletteWhite, std::nullopt), b(true, prt::kPaletteWhite, std::nullopt);
    FillDirections(a, 2);
    FillDirections(b, 2);
    Laid_t both({&a, &b});
    EXPECT_EQ(both.unit.GetPages(), Pages({1}));
    const auto& end = a.BodyRows().back();
    EXPECT_EQ(b.HeaderRows()[0].y, 200 + end.y + end.height + 2 * end.padding);
    // A null table is a programming error.
    EXPECT_THROW(Laid_t({&a, nullptr}), glo::Assert_t);
}

TEST(PrintPages, OddRowsShadedJoinedCellsAndPagesOutsideTheSet)
{
    PrintJob_t job(true, 0xD0D0D0, std::nullopt);
    FillDirections(job, 4);
    job.BodyColumns()[1][1].joined = true;  // row 1: the instruction runs over the distance
    Laid_t laid({&job});
    prt::PrinterDc_t dc(laid.page.image);
    laid.unit.PrintPage(dc, 1, {}, {});
    dc.End();
    const QImage& img = laid.page.image;
    const auto& c2 = job.ColumnInfos()[2];
    for (int r = 0; r < 4; ++r) {
        const auto& row = job.BodyRows()[static_cast<std::size_t>(r)];
        // A point inside the cell's clip rectangle but left of its text.
        const int x = c2.x + 8, y = row.y + 8;
        EXPECT_EQ(IsWhite(img, x, y), r % 2 == 0) << "row " << r;
    }
    // The grid line between columns 1 and 2: drawn in row 0, missing in the joined row 1.
    const int gridX = c2.x;
    EXPECT_FALSE(IsWhite(img, gridX, job.BodyRows()[0].y + 20));
    EXPECT_NE(img.pixel(gridX, job.BodyRows()[1].y + 20), img.pixel(gridX, job.BodyRows()[0].y + 20));

    Page_t blank;
    prt::PrinterDc_t other(blank.image);
    laid.unit.PrintPage(other, 2, {}, {});
    other.End();
    int l, rr;
    EXPECT_LT(InkColumns(blank.image, 0, kHeight, l, rr), 0);  // nothing drawn

    // An alignment the table does not know.
    job.ColumnInfos()[0].align = 1;
    Page_t bad;
    prt::PrinterDc_t badDc(bad.image);
    EXPECT_THROW(laid.unit.PrintPage(badDc, 1, {}, {}), glo::OutOfRange_t);
}

TEST(PrintPages, HeaderAndFooterLines)
{
    PrintJob_t job(false, prt::kPaletteWhite, std::nullopt);
    FillDirections(job, 1);
    Laid_t laid({&job});
    Page_t page;
    prt::PrinterDc_t dc(page.image);
    prt::PageLine_t header, footer;
    header.leftX = 100;
    header.y = 40;
    header.rightOffset = 100;
    header.centerText = "Route to Bergen";
    footer.rightText = "Page 1";
    footer.rightOffset = 100;
    footer.bottomOffset = 50;
    dc.SetTextAlign(prt::kTaRight);
    laid.unit.PrintPage(dc, 1, header, footer);
    EXPECT_EQ(dc.GetTextAlign(), prt::kTaRight);  // put back
    dc.End();
    int left, right;
    ASSERT_GT(InkColumns(page.image, 40, 60, left, right), 0);
    EXPECT_NEAR((left + right) / 2.0, kWidth / 2.0, 3.0);  // centred on HORZRES / 2
    // The footer ends 50 units above the page bottom, its right edge 100 in from the right.
    const int height = dc.GetTextExtent("Page 1").cy;
    ASSERT_GT(InkColumns(page.image, kHeight - 50 - height, kHeight - 50, left, right), 0);
    EXPECT_NEAR(right, kWidth - 100, 2);
    EXPECT_LT(InkColumns(page.image, kHeight - 49, kHeight, left, right), 0);
}
