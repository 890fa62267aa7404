// Report lists of both kinds (items in a tree widget, flat rows in a table of ours) driven
// through the same steps show the same cells, item data, selection and focus; the table keeps
// to Qt's model rules (checked by Qt's own model tester) and asks its text source only for rows
// without texts of their own.
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"
#include "pal/gui/PAL_ListModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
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
        {"rows selected at once", [](ListView_t& l) {
             EXPECT_FALSE(l.SetSelectedRows({true, false}));  // not a mark per row
             ASSERT_TRUE(l.SetSelectedRows({true, false, true, true}));
             EXPECT_EQ(l.GetSelectedCount(), 3);
             EXPECT_EQ(l.GetNextItem(0, kLvniSelected), 2);
         }},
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
        if (name == "column inserted in the middle" || name == "column deleted") EXPECT_EQ(flatOrder, treeOrder) << "after " << name;
    }
    // Column 2 deleted from the order 3,1,0,2 (by then): the others keep their places.
    EXPECT_EQ(flatOrder, (std::vector<std::int32_t>{2, 1, 0}));
}

namespace {

// The header texts and widths in the order shown, then every row's cells in that order.
std::string ShownColumns(const ListView_t& list)
{
    std::vector<std::int32_t> order;
    list.GetColumnOrder(order);
    std::string s;
    for (const std::int32_t c : order) {
        ListColumn_t column;
        list.GetColumn(c, column);
        s += column.text + ":" + std::to_string(column.width) + " ";
    }
    for (std::int32_t r = 0; r < list.GetItemCount(); ++r) {
        s += "/";
        for (const std::int32_t c : order) s += list.GetItemText(r, c) + " ";
    }
    return s;
}

} // namespace

// A column is deleted by its index, whatever place the user dragged it to: the others keep the
// order and the widths they are shown in (one of them widened by the user).
TEST(ReportLists, ADeletedColumnLeavesTheOthersInTheirShownOrderAndWidths)
{
    const struct {
        std::int32_t deleted;
        std::string shown;
    } cases[] = {
        {0, "D:70 B:55 C:60 /d1 b1 c1 /d2 b2 c2 "},
        {2, "D:70 B:55 A:40 /d1 b1 a1 /d2 b2 a2 "},
        {3, "B:55 A:40 C:60 /b1 a1 c1 /b2 a2 c2 "},
    };
    for (const auto& c : cases) {
        Lists_t lists;
        lists.Both([&c](ListView_t& l) {
            for (int i = 0; i < 4; ++i)
                l.InsertColumn(i, ListColumn_t{kLvcfmtLeft, 40 + 10 * i, std::string(1, static_cast<char>('A' + i)), i, -1});
            for (const char* row : {"1", "2"}) {
                const std::int32_t r = l.InsertItem(l.GetItemCount(), std::string("a") + row);
                for (int i = 1; i < 4; ++i) l.SetItemText(r, i, std::string(1, static_cast<char>('a' + i)) + row);
            }
            ASSERT_TRUE(l.SetColumnOrder({3, 1, 0, 2}));
            l.Header()->resizeSection(1, 55);  // as a drag of the header's divider does
            EXPECT_EQ(ShownColumns(l), "D:70 B:55 A:40 C:60 /d1 b1 a1 c1 /d2 b2 a2 c2 ");
            ASSERT_TRUE(l.DeleteColumn(c.deleted));
            EXPECT_EQ(ShownColumns(l), c.shown) << (l.Tree() ? "items" : "flat rows") << ", column " << c.deleted << " deleted";
        });
    }
}

namespace {

// What Qt's own selection model says of each row's first cell: the count and the rows selected.
std::string QtSelection(const ListView_t& list)
{
    const QItemSelectionModel* selection = list.View()->selectionModel();
    std::vector<int> rows;
    for (int r = 0; r < list.View()->model()->rowCount(); ++r)
        if (selection->isSelected(list.View()->model()->index(r, 0))) rows.push_back(r);
    std::string s = std::to_string(rows.size()) + ":";
    for (const int r : rows) s += " " + std::to_string(r);
    return s;
}

// The same as the list tells it: its count, then a walk from one selected row to the next.
std::string ListSelection(const ListView_t& list)
{
    std::string s = std::to_string(list.GetSelectedCount()) + ":";
    for (std::int32_t r = list.GetNextItem(-1, kLvniSelected); r >= 0; r = list.GetNextItem(r, kLvniSelected)) {
        s += " " + std::to_string(r);
        if (list.GetItemState(r, kLvisSelected) != kLvisSelected) s += "(not selected?)";
    }
    return s;
}

// A host that checks, at every notice of a changed selection, that the list reads it anew.
class SelectionHost_t : public Window_t {
public:
    ListView_t* list = nullptr;
    std::string step;
    int notices = 0;

protected:
    bool OnNotify(std::int32_t, std::int32_t code, std::int64_t) override
    {
        if (code != kLvnItemChanged || list == nullptr) return false;
        ++notices;
        EXPECT_EQ(ListSelection(*list), QtSelection(*list)) << "told of a change in " << step;
        return false;
    }
};

} // namespace

// The selected rows as the list counts and walks them follow every change of the selection and
// of the rows (removed, inserted, put in another order), in both kinds of list, and are new when
// the owner is told of a change.
TEST(ReportLists, SelectedRowsFollowTheSelectionAndTheRows)
{
    const std::vector<std::pair<std::string, std::function<void(ListView_t&)>>> steps = {
        {"one row", [](ListView_t& l) { l.SetItemState(3, kLvisSelected, kLvisSelected); }},
        {"the same row again", [](ListView_t& l) { l.SetItemState(3, kLvisSelected, kLvisSelected); }},
        {"runs that overlap", [](ListView_t& l) {
             auto* selection = l.View()->selectionModel();
             auto* m = l.View()->model();
             selection->select(QItemSelection(m->index(5, 0), m->index(9, 0)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
             selection->select(QItemSelection(m->index(7, 0), m->index(12, 0)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
             selection->select(QItemSelection(m->index(13, 0), m->index(13, 0)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
         }},
        {"a row out of a run", [](ListView_t& l) { l.SetItemState(8, 0, kLvisSelected); }},
        {"rows marked", [](ListView_t& l) {
             std::vector<bool> marks(20, false);
             for (const int r : {0, 1, 2, 6, 15, 19}) marks[static_cast<std::size_t>(r)] = true;
             l.SetSelectedRows(marks);
         }},
        {"a selected row deleted", [](ListView_t& l) { l.DeleteItem(1); }},
        {"a row deleted before the selected ones", [](ListView_t& l) { l.DeleteItem(3); }},
        {"a row inserted first", [](ListView_t& l) { l.InsertItem(0, "new"); }},
        {"the rows reversed", [](ListView_t& l) {
             std::vector<std::int32_t> order(static_cast<std::size_t>(l.GetItemCount()));
             for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(order.size() - 1 - i);
             l.ReorderItems(order);
         }},
        {"a column deleted", [](ListView_t& l) { l.DeleteColumn(0); }},
        {"all", [](ListView_t& l) { l.SetItemState(-1, kLvisSelected, kLvisSelected); }},
        {"none", [](ListView_t& l) { l.SetItemState(-1, 0, kLvisSelected); }},
        {"rows appended and one selected", [](ListView_t& l) {
             l.AppendItems({{{"x"}, -1, 0}, {{"y"}, -1, 0}});
             l.SetItemState(l.GetItemCount() - 1, kLvisSelected, kLvisSelected);
         }},
        {"emptied", [](ListView_t& l) { l.DeleteAllItems(); }},
    };
    for (const bool flat : {false, true}) {
        SelectionHost_t host;
        host.Create(nullptr, {0, 0, 300, 400}, kWsPopup);
        ListView_t list;
        list.Create(host, {0, 0, 300, 400}, 502, false, flat);
        for (int c = 0; c < 2; ++c) list.InsertColumn(c, ListColumn_t{kLvcfmtLeft, 50, "C", c, -1});
        for (int r = 0; r < 20; ++r) list.InsertItem(r, std::to_string(r));
        host.list = &list;
        for (const auto& [name, step] : steps) {
            host.step = (flat ? "flat rows, " : "items, ") + name;
            step(list);
            EXPECT_EQ(ListSelection(list), QtSelection(list)) << (flat ? "flat rows" : "items") << " after " << name;
        }
        EXPECT_GT(host.notices, static_cast<int>(steps.size()) / 2);
        host.list = nullptr;
    }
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

namespace {

pal::DialogControl_t TemplateControl(std::uint32_t id, pal::ControlKind_t kind, int y, std::uint32_t style)
{
    pal::DialogControl_t c;
    c.id = id;
    c.kind = kind;
    c.x = 10;
    c.y = static_cast<std::int16_t>(y);
    c.width = 150;
    c.height = kind == pal::ControlKind_t::kListView ? 60 : 12;
    c.style = style | pal::kStyleTabStop;
    return c;
}

// An edit, a report list and a button, the list taken over as flat rows when the dialog starts.
class FlatListDialog_t : public Dialog_t {
public:
    explicit FlatListDialog_t(bool columnsFirst) : Dialog_t(9100, Template()), columnsFirst_(columnsFirst) {}
    static pal::DialogTemplate_t Template()
    {
        pal::DialogTemplate_t t;
        t.width = 180;
        t.height = 120;
        t.controls = {TemplateControl(100, pal::ControlKind_t::kEdit, 5, 0),
                      TemplateControl(200, pal::ControlKind_t::kListView, 25, pal::kStyleReport | pal::kStyleSingleSel),
                      TemplateControl(1, pal::ControlKind_t::kButton, 95, 0)};
        return t;
    }
    ListView_t list;
    Rect_t templatePlace;
    bool bound = false;
    std::vector<std::pair<std::int32_t, std::int64_t>> notices;  // list 200's, code and detail

protected:
    bool OnInitDialog() override
    {
        Window_t* made = Item(200);
        templatePlace = made->GetRectInParent();
        ListColumn_t column;
        column.width = 60;
        if (columnsFirst_) ListViewOf(made).InsertColumn(0, column);
        bound = list.BindFlatRows(*this, 200);
        return Dialog_t::OnInitDialog();
    }
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override
    {
        if (sourceId == 200) notices.emplace_back(code, detail);
        return Dialog_t::OnNotify(sourceId, code, detail);
    }

private:
    static ListView_t& ListViewOf(Window_t* w) { return dynamic_cast<ListView_t&>(*w); }
    bool columnsFirst_;
};

} // namespace

TEST(ReportLists, AFlatListTakesTheTemplateListsPlaceIdFocusOrderAndNotices)
{
    {
        FlatListDialog_t dialog(false);
        ASSERT_TRUE(dialog.CreateModeless());
        ASSERT_TRUE(dialog.bound);
        ASSERT_NE(dialog.list.FlatRows(), nullptr);
        EXPECT_EQ(dialog.list.Tree(), nullptr);
        EXPECT_EQ(dialog.Item(200), &dialog.list);
        EXPECT_EQ(dialog.list.GetRectInParent(), dialog.templatePlace);
        EXPECT_EQ(dialog.GetWidget()->findChildren<QTreeView*>().size(), 1);  // the template's list is gone
        QTreeView* view = dialog.list.View();
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus);
        // Tab goes from the edit to the list and on to the button, as in the template.
        EXPECT_EQ(dialog.Item(100)->GetWidget()->nextInFocusChain(), view);
        QWidget* after = view->nextInFocusChain();
        while (view->isAncestorOf(after)) after = after->nextInFocusChain();  // its header, scroll bars
        EXPECT_EQ(after, dialog.Item(1)->GetWidget());
        // Its selection and double clicks reach the dialog as the template's list's did.
        ListColumn_t column;
        column.width = 60;
        dialog.list.InsertColumn(0, column);
        dialog.list.InsertColumn(1, column);
        dialog.list.AppendItems({{{"a"}, -1, 7}, {{"b"}, -1, 8}});
        dialog.notices.clear();
        dialog.list.SetItemState(1, kLvisSelected, kLvisSelected);
        emit view->doubleClicked(view->model()->index(1, 0));
        // A click of the mouse on the second column's header.
        QTest::mouseClick(view->header()->viewport(), Qt::LeftButton, {}, QPoint(90, view->header()->height() / 2));
        // Rows selected at once: one notice; the same again: none.
        dialog.list.SetSelectedRows({true, true});
        dialog.list.SetSelectedRows({true, true});
        EXPECT_EQ(dialog.notices, (std::vector<std::pair<std::int32_t, std::int64_t>>{
                                      {kLvnItemChanged, -1}, {kNmDblClk, 1}, {kLvnColumnClick, 1}, {kLvnItemChanged, -1}}));
        // Bound once only.
        EXPECT_FALSE(dialog.list.BindFlatRows(dialog, 200));
        dialog.Destroy();
        EXPECT_FALSE(dialog.list.HasWindow());
    }
    // A list already given columns (or rows) is the caller's: it stays.
    FlatListDialog_t dialog(true);
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_FALSE(dialog.bound);
    EXPECT_FALSE(dialog.list.HasWindow());
    QTreeWidget* made = dynamic_cast<ListView_t*>(dialog.Item(200))->Tree();
    ASSERT_NE(made, nullptr);
    // The template's own list tells a click on a header too.
    QTest::mouseClick(made->header()->viewport(), Qt::LeftButton, {}, QPoint(5, made->header()->height() / 2));
    EXPECT_EQ(dialog.notices, (std::vector<std::pair<std::int32_t, std::int64_t>>{{kLvnColumnClick, 0}}));
    dialog.Destroy();
}
