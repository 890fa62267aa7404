// Report lists of both kinds (items in a tree widget, flat rows in a table of ours) driven
// through the same steps show the same cells, item data, selection and focus; the table keeps
// to Qt's model rules (checked by Qt's own model tester) and asks its text source only for rows
// without texts of their own.
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_ListModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

using namespace pal::gui;

namespace {

// Every cell, every row's data and state as one text.
std::string Snapshot(const ListView_t& list)
{
    std::string s;
    for (std::int32_t r = 0; r < list.GetItemCount(); ++r) {
        for (std::int32_t c = 0; c < list.GetColumnCount(); ++c) s += list.GetItemText(r, c) + "|";
        s += std::to_string(list.GetItemData(r)) + " " + std::to_string(list.GetItemState(r, kLvisSelected | kLvisFocused)) + "\n";
    }
    s += "selected " + std::to_string(list.GetSelectedCount()) + " next " + std::to_string(list.GetNextItem(0, kLvniSelected));
    return s;
}

struct Lists_t {
    Window_t host;
    ListView_t tree, flat;
    Lists_t()
    {
        host.Create(nullptr, {0, 0, 600, 400}, kWsPopup);
        tree.Create(host, {0, 0, 300, 400}, 500);
        flat.Create(host, {300, 0, 300, 400}, 501, false, true);
    }
    template <class Step>
    void Both(Step&& step)
    {
        step(tree);
        step(flat);
    }
};

} // namespace

TEST(ReportLists, FlatRowsBehaveAsItemsThroughEveryStep)
{
    Lists_t lists;
    ASSERT_EQ(lists.tree.Tree() != nullptr, true);
    ASSERT_EQ(lists.flat.Tree(), nullptr);
    ASSERT_NE(lists.flat.FlatRows(), nullptr);
    QAbstractItemModelTester tester(lists.flat.FlatRows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const std::vector<std::pair<std::string, std::function<void(ListView_t&)>>> steps = {
        {"columns", [](ListView_t& l) {
             for (int c = 0; c < 3; ++c) l.InsertColumn(c, ListColumn_t{kLvcfmtRight, 50, "C" + std::to_string(c), c, -1});
             l.SetColumnOrder({2, 0, 1});
         }},
        {"rows", [](ListView_t& l) {
             l.InsertItem(0, "b");
             l.InsertItem(9, "d");  // clamped: appended
             l.InsertItem(1, "c");
             l.AppendItems({{{"a", "a1", "a2"}, -1, 7}, {{"e"}, -1, 8}});
             l.SetItemText(1, 2, "c2");
             l.SetItemText(1, 3, "none");  // no such column
             l.SetItemData(0, 3);
         }},
        {"selection", [](ListView_t& l) {
             l.SetItemState(1, kLvisSelected | kLvisFocused, kLvisSelected | kLvisFocused);
             l.SetItemState(3, kLvisSelected, kLvisSelected);
         }},
        {"reorder", [](ListView_t& l) { EXPECT_TRUE(l.ReorderItems({4, 3, 2, 1, 0})); }},
        {"bad orders", [](ListView_t& l) {
             EXPECT_FALSE(l.ReorderItems({0, 1, 2, 3}));
             EXPECT_FALSE(l.ReorderItems({0, 0, 1, 2, 3}));
             EXPECT_FALSE(l.ReorderItems({0, 1, 2, 3, 5}));
         }},
        {"column inserted in the middle", [](ListView_t& l) { l.InsertColumn(1, ListColumn_t{kLvcfmtLeft, 30, "N", 1, -1}); }},
        {"column deleted", [](ListView_t& l) { l.DeleteColumn(2); }},
        {"row deleted", [](ListView_t& l) { l.DeleteItem(0); }},
        {"all selected", [](ListView_t& l) { l.SetItemState(-1, kLvisSelected, kLvisSelected); }},
        {"all deselected", [](ListView_t& l) { l.SetItemState(-1, 0, kLvisSelected); }},
        {"emptied", [](ListView_t& l) { l.DeleteAllItems(); }},
    };
    std::vector<std::int32_t> flatOrder, treeOrder;
    for (const auto& [name, step] : steps) {
        lists.Both(step);
        EXPECT_EQ(Snapshot(lists.flat), Snapshot(lists.tree)) << "after " << name;
        lists.flat.GetColumnOrder(flatOrder);
        lists.tree.GetColumnOrder(treeOrder);
        if (name == "column inserted in the middle") EXPECT_EQ(flatOrder, treeOrder);
    }
    // Column 2 deleted from the order 3,1,0,2 (by then): the others keep their places.
    EXPECT_EQ(flatOrder, (std::vector<std::int32_t>{2, 1, 0}));
}

TEST(ReportLists, FlatRowsWithoutTextsAskTheSourceForTheCellsShown)
{
    Lists_t lists;
    ListView_t& list = lists.flat;
    for (int c = 0; c < 2; ++c) list.InsertColumn(c, ListColumn_t{});
    std::vector<std::pair<std::intptr_t, int>> asked;
    list.FlatRows()->SetTextSource([&asked](std::intptr_t data, int column) {
        asked.emplace_back(data, column);
        return QString("s%1.%2").arg(data).arg(column);
    });
    std::vector<ListModel_t::Row_t> rows(10000);
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r].data = static_cast<std::intptr_t>(r) * 2;
    rows[1].texts = {"own", "texts"};
    list.FlatRows()->SetRows(std::move(rows));
    EXPECT_EQ(list.GetItemText(0, 1), "s0.1");
    EXPECT_EQ(list.GetItemText(1, 0), "own");
    ASSERT_TRUE(list.ReorderItems([] {
        std::vector<std::int32_t> order(10000);
        for (std::int32_t i = 0; i < 10000; ++i) order[static_cast<std::size_t>(i)] = 9999 - i;
        return order;
    }()));
    EXPECT_EQ(list.GetItemText(0, 0), "s19998.0");
    // Shown, the view asks for the rows on the screen only.
    asked.clear();
    lists.host.Show(true);
    list.View()->repaint();
    QApplication::processEvents();
    EXPECT_FALSE(asked.empty());
    EXPECT_LT(asked.size(), 400u);
}
