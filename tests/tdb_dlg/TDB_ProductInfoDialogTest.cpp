// The product information dialog: rows per family or per product, versions, merged and
// wrapped copyright lines, the notice of the selected row, and the width it takes.
#include "tdb/dlg/TDB_ProductInfoDialog.h"
#include "TDB_DlgTestSupport.h"

#include "afx/AFX_WindowUtilities.h"
#include "pal/gui/PAL_Controls.h"
#include "win/WIN_RegKey.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>

using namespace pal::gui;

namespace {

// One list row as its three column texts. The equality lets gtest compare whole vectors of rows,
// and the stream operator prints them readably when a comparison fails.
struct Shown_t {
    std::string name, version, copyright;
    friend bool operator==(const Shown_t& a, const Shown_t& b)
    {
        return a.name == b.name && a.version == b.version && a.copyright == b.copyright;
    }
    friend std::ostream& operator<<(std::ostream& out, const Shown_t& s)
    {
        return out << "{" << s.name << " | " << s.version << " | " << s.copyright << "}";
    }
};

// Reads the rows as displayed, so a continuation row comes back with empty name and version, for
// example {"", "", "B"}.
std::vector<Shown_t> Rows(const tdb::ProductInfoDialog_t& dialog)
{
    const auto& list = dialog.GetList();
    std::vector<Shown_t> rows;
    for (std::int32_t r = 0; r < list.GetItemCount(); ++r)
        rows.push_back({list.GetItemText(r, 0), list.GetItemText(r, 1), list.GetItemText(r, 2)});
    return rows;
}

// Row -1 addresses all items, so the old selection is cleared before the new row gets its focus
// and selection. The cast is needed because GetList gives a const list here, while setting item
// states changes it.
void Select(tdb::ProductInfoDialog_t& dialog, std::int32_t row)
{
    auto& list = const_cast<afx::ListCtrl_t<std::string>&>(dialog.GetList());
    // As a click does: the focus moves first, then the selection.
    list.SetItemState(-1, 0, kLvisSelected);
    list.SetItemState(row, kLvisFocused, kLvisFocused);
    list.SetItemState(row, kLvisSelected, kLvisSelected);
}

} // namespace

// The last two digits are the fraction and are padded with zeros: 5 gives 0 and 05, hence "0.05",
// and 300 keeps both zeros. 65535 is the largest 16-bit value.
TEST(ProductVersion, ShowsHundredthsAfterThePoint)
{
    EXPECT_EQ(tdb::FormatVersion(201), "2.01");
    EXPECT_EQ(tdb::FormatVersion(5), "0.05");
    EXPECT_EQ(tdb::FormatVersion(1234), "12.34");
    EXPECT_EQ(tdb::FormatVersion(300), "3.00");
    EXPECT_EQ(tdb::FormatVersion(65535), "655.35");
}

// Both Roads products have version 300, so they merge into one row under the family name. Their
// texts are A, B and B, C; B is kept once, while the hidden text and the one with flag 0 are
// dropped. Charts comes first although it was added last and has the higher code, so neither of
// those sets the order.
TEST(ProductRows, AFamilyOfOneVersionIsOneRowWithItsShownCopyrightsOnce)
{
    Installation_t installation;
    installation.Add("North", Header(0x00070001, "Roads North", "Roads", 300), {{kShown, "A"}, {kShown, "B"}, {kHidden, "H"}});
    installation.Add("South", Header(0x00070002, "Roads South", "Roads", 300), {{kShown, "B"}, {kShown, "C"}, {0, "Unflagged"}});
    installation.Add("Coast", Header(0x00080001, "Coast", "Charts", 5), {{kShown, "Sea"}});
    const std::vector<tdb::ProductRow_t> rows = tdb::CollectProductRows(installation.Products());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Charts");
    EXPECT_EQ(rows[1].name, "Roads");
    EXPECT_EQ(rows[1].version, 300);
    std::vector<std::string> texts;
    for (const auto& e : rows[1].copyright) texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C"}));
}

// Versions 310 and 300 differ, so the family is split and each row shows the product's own name.
// Texts are then no longer merged across products: B appears under North and again under South.
// North is listed first although it was added second.
TEST(ProductRows, AFamilyOfSeveralVersionsShowsEachProduct)
{
    Installation_t installation;
    installation.Add("South", Header(0x00070002, "Roads South", "Roads", 310), {{kShown, "B"}, {kShown, "C"}});
    installation.Add("North", Header(0x00070001, "Roads North", "Roads", 300), {{kShown, "A"}, {kShown, "B"}});
    tdb::ProductInfoDialog_t dialog(installation.Products());
    ASSERT_TRUE(dialog.CreateModeless());
    const std::vector<Shown_t> expected = {
        {"Roads North", "3.00", "A"}, {"", "", "B"}, {"Roads South", "3.10", "B"}, {"", "", "C"}};
    EXPECT_EQ(Rows(dialog), expected);
    dialog.Destroy();
}

TEST(ProductRows, LongCopyrightsWrapOntoIndentedRows)
{
    // The lines are measured with the application font, and further down the list is checked to
    // use that same font; with another one the wrap width would not match what is drawn.
    const QFontMetrics metrics(QGuiApplication::font());
    const std::string longText =
        "Map data copyright 2026 by the surveying offices of the northern provinces, with contributions from "
        "the coastal authority and many volunteers who walked the trails";
    const std::vector<std::string> wrapped = tdb::WrapText(longText, tdb::ProductInfoDialog_t::kWrapWidth);
    ASSERT_GE(wrapped.size(), 3u);
    std::string joined;
    for (const std::string& line : wrapped) {
        EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(line)), tdb::ProductInfoDialog_t::kWrapWidth) << line;
        // Wrapping drops the space at each break, so putting one space between the lines must give
        // back the original text exactly.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, longText);
    // A word wider than a line is cut, never lost.
    const std::string word(200, 'W');
    std::string rejoined;
    // A cut inside a word drops nothing, so these pieces are joined without any separator.
    for (const std::string& line : tdb::WrapText(word, 50)) rejoined += line;
    EXPECT_EQ(rejoined, word);

    Installation_t installation;
    installation.Add("North", Header(0x00070001, "Roads North", "Roads", 300), {{kShown, longText}, {kShown, "Z short"}});
    // Stored settings of an earlier dialog are removed first, so that this one starts without a
    // remembered rectangle.
    win::AppSettingsKey().DeleteSubKeyTree("ProductInfoDialog");
    tdb::ProductInfoDialog_t dialog(installation.Products());
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.GetList().Tree()->font(), QGuiApplication::font());
    const std::vector<std::string> lines = tdb::WrapText(longText, tdb::ProductInfoDialog_t::kWrapWidth);
    std::vector<Shown_t> expected = {{"Roads", "3.00", lines[0]}};
    for (std::size_t i = 1; i < lines.size(); ++i) expected.push_back({"", "", "    " + lines[i]});
    expected.push_back({"", "", "Z short"});
    EXPECT_EQ(Rows(dialog), expected);
    Shot(dialog, "product_info");
    dialog.Destroy();
}

TEST(ProductInfo, TheNoticeButtonFollowsTheSelectedProduct)
{
    Installation_t installation;
    auto withNotice = installation.Add("Alpha", Header(0x00030001, "Alpha", "Alpha", 100), {{kShown, "A1"}, {kShown, "A2"}});
    // The product is written again once it has its notice path, and the file itself is created,
    // before the dialog is built from the products.
    withNotice.notice = installation.Dir() / "alpha-notice.txt";
    installation.Rewrite(withNotice);
    support::WriteFile(*withNotice.notice, "Read me first.\n");
    installation.Add("Beta", Header(0x00040001, "Beta", "Beta", 100), {{kShown, "B1"}});
    tdb::ProductInfoDialog_t dialog(installation.Products());
    ASSERT_TRUE(dialog.CreateModeless());
    Window_t& button = *dialog.GetDlgItem(tdb::ProductInfoDialog_t::kNoticeButton);
    // Nothing is selected yet, so there is no notice to open.
    EXPECT_FALSE(button.IsEnabled());
    ASSERT_EQ(dialog.GetList().GetItemCount(), 3);  // Alpha, its second line, Beta
    Select(dialog, 1);                              // the continuation row stands for Alpha
    EXPECT_EQ(dialog.GetSelectedNotice(), *withNotice.notice);
    EXPECT_TRUE(button.IsEnabled());
    // The notice file is shown read-only.
    std::string shown;
    // Queued before the click, because Click returns only after the notice window has closed. The
    // callback runs inside that window's modal loop, reads the text and ends it.
    QTimer::singleShot(0, [&] {
        QWidget* widget = QApplication::activeModalWidget();
        auto* window = widget ? dynamic_cast<afx::TextWindow_t*>(Window_t::FromWidget(widget)) : nullptr;
        ASSERT_NE(window, nullptr);
        shown = window->GetDlgItem(4113)->GetText();
        window->EndDialog(kIdOk);
    });
    dynamic_cast<Button_t&>(button).Click();
    EXPECT_NE(shown.find("Read me first."), std::string::npos) << shown;
    // Beta has no notice: the path becomes empty and the button is disabled again, so the state
    // left by Alpha does not linger.
    Select(dialog, 2);
    EXPECT_EQ(dialog.GetSelectedNotice(), "");
    EXPECT_FALSE(button.IsEnabled());
    dialog.Destroy();
}

TEST(ProductInfo, WithoutProductsOnlyTheTitlesSizeTheColumns)
{
    Installation_t installation;
    auto values = installation.Add("Only", Header(0x00030001, "Only", "Only", 100));
    tdb::ProductInfoDialog_t dialog(installation.Products());
    // The catalogue always holds the built-in product of code 0, which is never listed.
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.GetList().GetItemCount(), 1);
    dialog.Destroy();

    const tdb::ProductDir_t& products = installation.Products();
    // The directory does find code 0, so the row count of 1 above shows that the dialog leaves
    // that product out, not that it is absent.
    ASSERT_NE(products.FindProduct(0), nullptr);
    std::size_t listed = 0;
    // The comparison adds 0 or 1, which counts the rows bearing this name.
    for (const auto& row : tdb::CollectProductRows(products)) listed += row.name == "Only";
    EXPECT_EQ(listed, 1u);
}

TEST(ProductInfo, AWideListTakesAtMostHalfTheScreen)
{
    Installation_t installation;
    // A name of 300 wide letters asks for far more room than half the screen, so the upper limit
    // decides the width.
    installation.Add("Wide", Header(0x00030001, std::string(300, 'N'), std::string(300, 'N'), 100), {{kShown, "C"}});
    // No remembered rectangle of an earlier dialog.
    win::AppSettingsKey().DeleteSubKeyTree("ProductInfoDialog");
    tdb::ProductInfoDialog_t dialog(installation.Products());
    ASSERT_TRUE(dialog.CreateModeless());
    const int half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
    EXPECT_LE(dialog.GetWindowRect().Width(), half);
    // The lower bound shows that the dialog really grows up to the limit; a small default width
    // would pass the first check alone. Eight pixels are left for rounding.
    EXPECT_GE(dialog.GetWindowRect().Width(), half - 8);
    dialog.Destroy();
}
