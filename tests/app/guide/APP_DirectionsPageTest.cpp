// The driving directions page hosted in a sheet as a route dialog hosts it: the rows and totals
// of the route, copy as text and select all by key and context menu, the row shown on the map,
// and the printout into a PDF file read back with pdftotext (poppler-utils), which we did not
// write: its rows are the list's rows.

#include "APP_GuideTestRoutes.h"
#include "APP_GuideTestSheet.h"
#include "app/guide/APP_DrivingDirectionsPage.h"

#include "app/shell/APP_Text.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_Menu.h"
#include "pal/gui/PAL_PropertySheet.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>

namespace {

struct Owner_t {
    udb::Database_t db{udb::Name_t("WPT"), 10};
    udb::Route_t route;
    std::string name = "Schaan to Vaduz";
    bool showOnMap = false;
    std::vector<std::pair<geo::Position_t, unsigned>> centred;
    app::DirectionsOwner_t Make()
    {
        app::DirectionsOwner_t owner;
        owner.route = [this] { return &route; };
        owner.routeName = [this] { return name; };
        owner.showOnMap = [this] { return showOnMap; };
        owner.centreMap = [this](const geo::Position_t& p, unsigned level) { centred.emplace_back(p, level); };
        owner.database = &db;
        owner.units = &mat::UnitConverterTable_t::Instance().GetDistanceConverter(mat::DistUnitsTypes_t::Metric);
        return owner;
    }
};

// A cell's text as a pattern; pdftotext may close the gap between a number and its unit.
std::string CellPattern(const std::string& text)
{
    const std::string quoted = std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    return std::regex_replace(quoted, std::regex(" "), R"(\s*)");
}

} // namespace

TEST(DirectionsPage, ListsTheRowsWithTotalsCopiesThemAsTextAndShowsARowOnTheMap)
{
    Owner_t o;
    o.route = guidetest::MakeRoute(o.db, guidetest::CalculatedRoute());
    app::DrivingDirectionsPage_t page(o.Make());
    guidetest::RunPage(page, [&] {
        app::DrivingDirectionsListCtrl_t& list = page.GetList();
        ASSERT_EQ(list.GetItemCount(), 4);
        EXPECT_EQ(list.GetItemText(0, 0), "1.");
        EXPECT_EQ(list.GetItemText(2, 1), "Keep left at Kreuzung");
        EXPECT_EQ(list.GetItemText(2, 4), "0:00:50");
        EXPECT_EQ(page.GetSummaryText(), app::Text(64700, {"891 m"}) + app::Text(9102, {"0:01:17"}));
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
            page.Grab().save(QString::fromStdString(std::string(folder) + "/driving_directions.png"));
        // The first row is selected; Ctrl+Shift+C copies nothing, Ctrl+A then Ctrl+C every row.
        QGuiApplication::clipboard()->setText("untouched");
        QTreeWidget* tree = list.Tree();
        QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "untouched");
        QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(list.GetSelectedCount(), 4);
        QTest::keyClick(tree, Qt::Key_Insert, Qt::ControlModifier);
        const std::string copied = QGuiApplication::clipboard()->text().toStdString();
        EXPECT_EQ(copied.substr(0, copied.find("\r\n") + 2), "1.\tSchaan\t0 m\t\t\t\r\n");
        EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 4);
        EXPECT_EQ(copied.substr(copied.size() - 2), "\r\n");

        // The context menu: copy, a separator, select all.
        std::vector<pal::MenuItem_t> offered;
        pal::gui::SetPopupMenuHandler([&](pal::gui::Point_t, const std::vector<pal::MenuItem_t>& items) {
            offered = items;
            return app::DrivingDirectionsListCtrl_t::kSelectAllCommand;
        });
        list.SetItemState(1, 0, pal::gui::kLvisSelected);
        list.OnContextMenu({10, 10});
        pal::gui::SetPopupMenuHandler(nullptr);
        ASSERT_EQ(offered.size(), 3u);
        EXPECT_EQ(offered[0].id, 57634u);
        EXPECT_EQ(offered[1].kind, pal::MenuItemKind_t::kSeparator);
        EXPECT_EQ(list.GetSelectedCount(), 4);

        // With several rows selected nothing moves; one row centres on its leg's first point.
        o.showOnMap = true;
        page.ShowSelectedOnMap();
        EXPECT_TRUE(o.centred.empty());
        for (int r = 0; r < 4; ++r) list.SetItemState(r, 0, pal::gui::kLvisSelected);
        list.SetItemState(2, pal::gui::kLvisSelected, pal::gui::kLvisSelected);
        ASSERT_FALSE(o.centred.empty());
        EXPECT_EQ(o.centred.back().first, o.route.points[3].leg.points.front());
        EXPECT_EQ(o.centred.back().second, 24u);

        // The route changes under the list: the rows hold their own keys, and leaving the page
        // and coming back reads it again and selects the row selected before.
        o.route = guidetest::MakeRoute(o.db, {{"Balzers", false, "", 0, true}, {"Triesen", false, "", 0, true}, {"Planken", false, "", 0, true}}, 47.2);
        EXPECT_EQ(list.GetItemText(2, 1), "Keep left at Kreuzung");
        page.OnKillActive();
        page.OnSetActive();
        ASSERT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetNextItem(-1, pal::gui::kLvniSelected), 2);
        EXPECT_EQ(page.GetSummaryText(), app::Text(64700, {"445 m"}));
    });
}

TEST(DirectionsPage, ANewRouteShowsNothingAndHasNothingToPrint)
{
    Owner_t o;
    o.route = guidetest::MakeRoute(o.db, guidetest::StraightRoute());
    o.name.clear();
    app::DrivingDirectionsPage_t page(o.Make());
    std::vector<std::string> messages;
    page.messageShown = [&](const std::string& text) { messages.push_back(text); };
    guidetest::RunPage(page, [&] {
        EXPECT_EQ(page.GetList().GetItemCount(), 0);
        EXPECT_EQ(page.GetSummaryText(), "");
        o.route = udb::Route_t();
        EXPECT_EQ(page.Print(nullptr, true), 0u);
        EXPECT_EQ(messages, std::vector<std::string>{app::Text(8935)});
    });
}

TEST(DirectionsPage, ThePrintoutHoldsTheListsRowsTheTotalsAHeaderAndAFooter)
{
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    Owner_t o;
    o.route = guidetest::MakeRoute(o.db, guidetest::CalculatedRoute());
    o.name = "Schaan to Vaduz by the long way round the Rhine";
    app::DrivingDirectionsPage_t page(o.Make());
    support::TempDir_t dir;
    guidetest::RunPage(page, [&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(dir / "directions.pdf"));
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
        EXPECT_EQ(page.Print(&printer, true), 1u);
        // The document name is cut to 31 characters; the header shows the name whole.
        EXPECT_EQ(printer.docName().toStdString(), o.name.substr(0, 31));
        const std::string text = guidetest::PdfText(dir / "directions.pdf");
        EXPECT_NE(text.find(app::Text(8942) + o.name), std::string::npos) << text;
        EXPECT_NE(text.find(app::Text(8943, {"1"})), std::string::npos) << text;
        const app::DrivingDirectionsListCtrl_t& list = page.GetList();
        std::string pattern;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            std::string line = R"((^|\n)\s*)";
            for (int c = 0; c < 6; ++c)
                if (!list.GetItemText(r, c).empty()) line += CellPattern(list.GetItemText(r, c)) + R"(\s+)";
            EXPECT_TRUE(std::regex_search(text, std::regex(line))) << "row " << r << "\n" << text;
            pattern += line + R"([^]*)";
        }
        EXPECT_TRUE(std::regex_search(text, std::regex(pattern))) << "rows out of order\n" << text;
        EXPECT_TRUE(std::regex_search(text, std::regex(R"(891\s*m\s+0:01:17)"))) << text;
    });
}
