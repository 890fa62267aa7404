// The driving directions as the second tab of the real route dialog (offscreen), over a scratch
// user database: the rows of the stored route when the tab is shown, the page filling its tab,
// the rows read again when the route changes while it is shown and kept when it is not, the
// selected row kept, copy as text, the printout's header with the dialog's route name, and a
// new route showing nothing.

#include "APP_GuideTestRoutes.h"
#include "APP_GuideTestSheet.h"
#include "APP_RouteDirectionsTab.h"

#include "app/routeedit/APP_RouteDialog.h"
#include "app/routeedit/APP_RouteEditText.h"
#include "app/shell/APP_Text.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

class RouteDirectionsTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::ConnectRouteDirections();
        const udb::Route_t route = guidetest::MakeRoute(db, guidetest::CalculatedRoute());
        db.InsertRoute(key, route);
        db.EndTransaction();
    }
    void TearDown() override { app::RouteDialog_t::SetDirectionsPageFactory(nullptr); }

    static app::RouteDirectionsTab_t* Tab(app::RouteDialog_t& dialog)
    {
        return dialog.findChild<app::RouteDirectionsTab_t*>("DirectionsTab");
    }
    static QTabWidget* Sheet(app::RouteDialog_t& dialog) { return dialog.findChild<QTabWidget*>(); }
    static std::vector<std::string> Texts(app::DrivingDirectionsListCtrl_t& list)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < list.GetItemCount(); ++r) texts.push_back(list.GetItemText(r, 1));
        return texts;
    }

    udb::Database_t db{udb::Name_t("WAYPOINT"), 10};
    udb::RouteId_t key{udb::Name_t("Schaan to Vaduz")};
};

TEST_F(RouteDirectionsTab, TheTabShowsTheStoredRouteAndFollowsItsChangesWhileShown)
{
    app::RouteDialog_t dialog(db, key, false, nullptr, nullptr);
    dialog.show();
    QTabWidget* sheet = Sheet(dialog);
    app::RouteDirectionsTab_t* tab = Tab(dialog);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(sheet->count(), 2);
    EXPECT_EQ(sheet->tabText(1).toStdString(), app::RouteEditText(app::kTextDirections));
    app::DrivingDirectionsListCtrl_t& list = tab->Page().GetList();
    // Nothing is read before the tab is shown.
    EXPECT_EQ(list.GetItemCount(), 0);

    sheet->setCurrentIndex(1);
    const std::vector<std::string> calculated = {"Schaan", "Turn right onto Landstrasse", "Keep left at Kreuzung", "Vaduz"};
    EXPECT_EQ(Texts(list), calculated);
    EXPECT_EQ(tab->Page().GetSummaryText(), app::Text(64700, {"891 m"}) + app::Text(9102, {"0:01:17"}));
    EXPECT_EQ(list.GetNextItem(-1, pal::gui::kLvniSelected), 0);
    // The page fills its tab: the list grows with the dialog.
    const int listHeight = list.Tree()->height();
    dialog.resize(dialog.width() + 100, dialog.height() + 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(tab->Page().GetWidget()->size(), tab->size());
    EXPECT_GE(list.Tree()->height(), listHeight + 140);

    // Ctrl+A, Ctrl+C: every row as text, TAB between the columns, CRLF after each row.
    QGuiApplication::clipboard()->setText("untouched");
    QTest::keyClick(list.Tree(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list.Tree(), Qt::Key_C, Qt::ControlModifier);
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(copied.substr(0, copied.find("\r\n") + 2), "1.\tSchaan\t0 m\t\t\t\r\n");
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 4);

    // The stored route changes while the tab is shown (the main map edits it): the rows follow
    // at once and the selected row stays selected.
    for (int r = 0; r < list.GetItemCount(); ++r) list.SetItemState(r, 0, pal::gui::kLvisSelected);
    list.SetItemState(1, pal::gui::kLvisSelected, pal::gui::kLvisSelected);
    const udb::Route_t original = db.GetRoutes().find(key)->second;
    const udb::Route_t straight = guidetest::MakeRoute(
        db, {{"Balzers", false, "", 0, true}, {"Triesen", false, "", 0, true}, {"Planken", false, "", 0, true}}, 47.2);
    udb::RouteId_t stored = key;
    db.UpdateRoute(stored, straight);
    db.EndTransaction();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Balzers", "Triesen", "Planken"}));
    EXPECT_EQ(list.GetNextItem(-1, pal::gui::kLvniSelected), 1);
    EXPECT_EQ(tab->Page().GetSummaryText(), app::Text(64700, {"445 m"}));

    // On the stops tab a change is not read; coming back reads it and selects the row left.
    sheet->setCurrentIndex(0);
    db.UpdateRoute(stored, original);
    db.EndTransaction();
    EXPECT_EQ(list.GetItemCount(), 3);
    sheet->setCurrentIndex(1);
    EXPECT_EQ(Texts(list), calculated);
    EXPECT_EQ(list.GetNextItem(-1, pal::gui::kLvniSelected), 1);
    dialog.reject();
}

TEST_F(RouteDirectionsTab, ThePrintoutIsHeadedWithTheNameTypedInTheDialog)
{
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    app::RouteDialog_t dialog(db, key, false, nullptr, nullptr);
    dialog.show();
    dialog.NameEdit().setText("Along the Rhine");
    ASSERT_TRUE(dialog.CommitName());
    Sheet(dialog)->setCurrentIndex(1);
    support::TempDir_t dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir / "route.pdf"));
    printer.setResolution(300);
    EXPECT_EQ(Tab(dialog)->Page().Print(&printer, true), 1u);
    const std::string text = guidetest::PdfText(dir / "route.pdf");
    EXPECT_NE(text.find(app::Text(8942) + "Along the Rhine"), std::string::npos) << text;
    EXPECT_NE(text.find("Keep left at Kreuzung"), std::string::npos) << text;
    dialog.reject();
}

TEST_F(RouteDirectionsTab, ANewRouteShowsNoRowsAndNoSummary)
{
    app::RouteDialog_t dialog(db, udb::RouteId_t(), false, nullptr, nullptr);
    dialog.show();
    Sheet(dialog)->setCurrentIndex(1);
    EXPECT_EQ(Tab(dialog)->Page().GetList().GetItemCount(), 0);
    EXPECT_EQ(Tab(dialog)->Page().GetSummaryText(), "");
    dialog.reject();
}

} // namespace
