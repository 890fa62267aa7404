// The image selector and its drop-down grid, offscreen: lines and moves across groups, the
// keys, Esc, a click in the grid and one outside it, scrolling, tooltips, and what the parent
// is told.
#include "afx/AFX_ImageSelector.h"
#include "AFX_EditTestDialog.h"

#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QLineEdit>
#include <QMouseEvent>

using afx::GridItem_t;
using afx::ImageIndex_t;

namespace {

std::shared_ptr<pal::gui::ImageList_t> Symbols(int count)
{
    auto list = std::make_shared<pal::gui::ImageList_t>(16, 16);
    for (int i = 0; i < count; ++i) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
        list->Add(image);
    }
    return list;
}

std::vector<ImageIndex_t> Entries(int first, int count)
{
    std::vector<ImageIndex_t> e;
    for (int i = 0; i < count; ++i) e.push_back({first + i, static_cast<std::uint32_t>(first + i == 0 ? 61504 : 0)});
    return e;
}

pal::DialogTemplate_t SelectorTemplate()
{
    pal::DialogTemplate_t t;
    t.width = 200;
    t.height = 120;
    t.caption = "Symbol";
    t.controls.push_back({2001, pal::ControlKind_t::kCustom, "ImageViewer_t", "", 7, 7, 40, 14, pal::kStyleTabStop});
    t.controls.push_back({1002, pal::ControlKind_t::kEdit, "", "", 7, 80, 120, 12, pal::kStyleTabStop | pal::kStyleBorder});
    return t;
}

class SelectorDialog_t : public pal::gui::Dialog_t {
public:
    SelectorDialog_t() : pal::gui::Dialog_t(9003, SelectorTemplate()) {}
    int changes = 0;

protected:
    bool OnInitDialog() override { return true; }
    std::int64_t OnMessage(const pal::gui::Message_t& m) override
    {
        if (m.message == afx::kMsgImageSelectionChanged) ++changes;
        return 0;
    }
};

// Groups of 9, 3 and 8 images (3 + 2 + 2 lines), or one more group of 80 for scrolling.
struct SelectorScene_t {
    explicit SelectorScene_t(bool tall = false)
    {
        EXPECT_TRUE(dialog.CreateModeless());
        dialog.Show(true);
        dialog.GetWidget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
        std::vector<std::pair<std::string, std::vector<ImageIndex_t>>> groups = {
            {"Markers", Entries(0, 9)}, {"Boats", Entries(9, 3)}, {"Land", Entries(12, 8)}};
        if (tall) groups.push_back({"More", Entries(20, 80)});
        selector.Setup(dialog, 2001, Symbols(100), groups);
        selector.SetSelection({2, 0});
        dialog.GetDlgItem(1002)->SetFocus();  // the field takes the focus with its image
        afxtest::Pump();
        selector.SetFocus();
        afxtest::Pump();
        dialog.changes = 0;  // what the set-up itself changed
    }
    afx::ImageSelectorDropDown_t& grid() { return selector.GetDropDown(); }
    void Key(Qt::Key key) { QTest::keyClick(selector.GetWidget(), key); }
    // Through the window that holds the widget, as the desktop delivers it.
    void ClickOn(QWidget* w, QPoint p)
    {
        QWidget* top = w->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, p));
    }
    SelectorDialog_t dialog;
    afx::ImageSelector_t selector;
};

} // namespace

TEST(ImageSelector, GroupLinesAndMovesInsideAGroup)
{
    const afx::ImageSelectorGroup_t nine(Symbols(9), "Markers", Entries(0, 9), 14);
    EXPECT_EQ(nine.GetLines(), 3);  // title, 8 images, 1 image
    EXPECT_EQ(nine.GetCellWidth(), 22);
    EXPECT_EQ(nine.GetCellHeight(), 22);
    EXPECT_EQ(nine.At(2, 0)->index, 8);
    EXPECT_EQ(nine.At(2, 1), nullptr);
    EXPECT_EQ(nine.At(0, 0), nullptr);
    // On the ninth image Right and Left both stay there.
    for (const std::uint32_t key : {pal::gui::kVkRight, pal::gui::kVkLeft}) {
        std::int32_t line = 2, column = 0;
        nine.MoveInside(key, line, column);
        EXPECT_EQ(line, 2);
        EXPECT_EQ(column, 0);
    }
    std::int32_t line = 1, column = 7;
    nine.MoveInside(pal::gui::kVkRight, line, column);  // wraps to column 0
    EXPECT_EQ(column, 0);
    nine.MoveInside(pal::gui::kVkLeft, line, column);
    EXPECT_EQ(column, 7);
    EXPECT_THROW(nine.MoveInside(pal::gui::kVkPrior, line, column), glo::Assert_t);

    // Painted: the title line, then each image 3 pixels into its cell, the marked one on the highlight.
    afx::ImageSelectorGroup_t group(Symbols(9), "Markers", Entries(0, 9), 14);
    QImage image(200, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        pal::gui::Dc_t dc(&image);
        group.Paint(dc, 0, 0, 3, {0, 1, 2}, 0);
    }
    for (int k = 0; k < 9; ++k) {
        const int x = (k % 8) * 22 + 3 + 8, y = 22 * (1 + k / 8) + 3 + 8;
        EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, QColor::fromHsv((k * 37) % 360, 200, 220).rgb() & 0xFFFFFF) << "image " << k;
    }
    const pal::gui::Color_t highlight = pal::gui::GetSysColor(pal::gui::SysColor_t::kHighlight);
    EXPECT_EQ(pal::gui::FromQColor(QColor(image.pixel(2 * 22 + 1, 22 + 1))), highlight);
    EXPECT_NE(pal::gui::FromQColor(QColor(image.pixel(1 * 22 + 1, 22 + 1))), highlight);
    EXPECT_EQ(group.GetCellRects().size(), 9u);
}

TEST(ImageSelector, ArrowsMoveAcrossGroupsPassingGroupsWithoutThatColumn)
{
    SelectorScene_t s;
    s.Key(Qt::Key_Down);  // opens the grid at the selection
    ASSERT_TRUE(s.grid().IsVisible());
    EXPECT_EQ(QApplication::focusWidget(), s.selector.GetWidget());
    EXPECT_EQ(s.grid().GetChosenItem(), (GridItem_t{0, 1, 2}));
    // Every image shows in its cell (the chosen one on the highlight).
    s.grid().UpdateNow();
    const QImage shown = s.grid().Surface()->copy();
    std::vector<GridItem_t> cells;
    for (int k = 0; k < 20; ++k) cells.push_back(k < 9 ? GridItem_t{0, 1 + k / 8, k % 8} : k < 12 ? GridItem_t{1, 1, k - 9} : GridItem_t{2, 1, k - 12});
    for (const GridItem_t& cell : cells) {
        const auto centre = s.grid().CellCentre(cell);
        ASSERT_TRUE(centre.has_value()) << cell.group << "," << cell.line << "," << cell.column;
        const int index = (cell.group == 0 ? 0 : cell.group == 1 ? 9 : 12) + (cell.line - 1) * 8 + cell.column;
        EXPECT_EQ(shown.pixel(centre->x, centre->y) & 0xFFFFFF, QColor::fromHsv((index * 37) % 360, 200, 220).rgb() & 0xFFFFFF)
            << "image " << index;
    }
    struct Step_t {
        Qt::Key key;
        GridItem_t to;
    } steps[] = {
        {Qt::Key_Right, {0, 1, 3}}, {Qt::Key_Right, {0, 1, 4}}, {Qt::Key_Right, {0, 1, 5}},
        {Qt::Key_Down, {2, 1, 5}},  // line 2 of Markers and line 1 of Boats have no column 5
        {Qt::Key_Up, {0, 1, 5}},    // back over Boats, to the line above Markers' last line
        {Qt::Key_Up, {0, 1, 5}},    // the first group's first line: stays
        {Qt::Key_Left, {0, 1, 4}},  {Qt::Key_Left, {0, 1, 3}},  {Qt::Key_Left, {0, 1, 2}},
        {Qt::Key_Left, {0, 1, 1}},  {Qt::Key_Left, {0, 1, 0}},
        {Qt::Key_Down, {0, 2, 0}},  {Qt::Key_Down, {1, 1, 0}}, {Qt::Key_Down, {2, 1, 0}},
        {Qt::Key_Down, {2, 1, 0}},  // no later group: stays
        {Qt::Key_Up, {1, 1, 0}},    {Qt::Key_End, {2, 1, 7}},  {Qt::Key_Home, {0, 1, 0}},
    };
    for (const Step_t& step : steps) {
        s.Key(step.key);
        EXPECT_EQ(s.grid().GetChosenItem(), step.to) << "after key " << step.key;
    }
    // The selection follows the chosen cell without telling the parent.
    EXPECT_EQ(s.selector.GetSelection().index, 0);
    afxtest::Pump();
    EXPECT_EQ(s.dialog.changes, 0);
    // Seven lines in all: no scroll bar.
    EXPECT_EQ(s.grid().GetVisibleLines(), 7);
    EXPECT_FALSE(s.grid().HasScrollBar(pal::gui::ScrollBar_t::kVertical));
    // Enter takes it (the dialog does not see the Enter) and the parent hears of the change.
    s.Key(Qt::Key_Right);
    s.Key(Qt::Key_Return);
    EXPECT_FALSE(s.grid().IsVisible());
    EXPECT_EQ(s.selector.GetSelection().index, 1);
    afxtest::Pump();
    EXPECT_EQ(s.dialog.changes, 1);
}

TEST(ImageSelector, EscapeRestoresTheImageSelectedWhenTheFocusCame)
{
    SelectorScene_t s;
    s.Key(Qt::Key_Down);
    s.Key(Qt::Key_Down);
    s.Key(Qt::Key_Down);
    EXPECT_NE(s.selector.GetSelection().index, 2);
    s.Key(Qt::Key_Escape);
    EXPECT_FALSE(s.grid().IsVisible());
    EXPECT_EQ(s.selector.GetSelection().index, 2);
    afxtest::Pump();
    EXPECT_EQ(s.dialog.changes, 0);
}

TEST(ImageSelector, ClicksInTheGridAndOutsideIt)
{
    SelectorScene_t s;
    // A press on the field opens the grid; the button looks pressed until the release.
    s.ClickOn(s.selector.GetWidget(), QPoint(5, 5));
    ASSERT_TRUE(s.grid().IsVisible());
    EXPECT_FALSE(s.selector.IsPressed());
    // A click on a cell of the grid takes it.
    const auto centre = s.grid().CellCentre({2, 1, 3});
    ASSERT_TRUE(centre.has_value());
    s.ClickOn(s.grid().GetWidget(), QPoint(centre->x, centre->y));
    EXPECT_FALSE(s.grid().IsVisible());
    EXPECT_EQ(s.selector.GetSelection().index, 15);
    afxtest::Pump();
    EXPECT_EQ(s.dialog.changes, 1);

    // A click elsewhere closes the grid, keeps the chosen image and goes nowhere else.
    s.Key(Qt::Key_Down);
    s.Key(Qt::Key_Left);
    ASSERT_TRUE(s.grid().IsVisible());
    QWidget* edit = s.dialog.GetDlgItem(1002)->GetWidget();
    s.ClickOn(edit, edit->rect().center());
    EXPECT_FALSE(s.grid().IsVisible());
    EXPECT_EQ(s.selector.GetSelection().index, 14);
    EXPECT_EQ(QApplication::focusWidget(), s.selector.GetWidget());
    afxtest::Pump();
    EXPECT_EQ(s.dialog.changes, 2);
    EXPECT_THROW(pal::gui::Window_t::Send(s.selector.Id(), {afx::kMsgDropDownClosed, 0x0202, 4101, nullptr}), glo::Assert_t);
}

TEST(ImageSelector, TallGridsShowEightLinesAScrollBarAndTooltips)
{
    SelectorScene_t s(true);
    EXPECT_EQ(s.selector.GetWindowRect().Width(), 16 + pal::gui::GetSystemMetric(pal::gui::SysMetric_t::kCxVScroll) + 9);
    EXPECT_EQ(s.selector.GetWindowRect().Height(), 16 + 5);
    s.Key(Qt::Key_Down);
    ASSERT_TRUE(s.grid().IsVisible());
    EXPECT_EQ(s.grid().GetTotalLines(), 7 + 11);
    EXPECT_EQ(s.grid().GetVisibleLines(), 8);
    EXPECT_TRUE(s.grid().HasScrollBar(pal::gui::ScrollBar_t::kVertical));
    EXPECT_EQ(s.grid().GetWindowRect().Height(), 22 * 8 + 2);
    // End goes to the last image and scrolls it into view.
    s.Key(Qt::Key_End);
    EXPECT_EQ(s.grid().GetChosenItem(), (GridItem_t{3, 10, 7}));
    EXPECT_EQ(s.grid().GetFirstLine(), s.grid().GetTotalLines() - 8);
    s.Key(Qt::Key_Home);
    EXPECT_EQ(s.grid().GetFirstLine(), 0);
    // Tooltips: the cell's id and its image's name (image 0 carries string 61504).
    std::int32_t id = 0;
    std::string text;
    s.grid().UpdateNow();
    const auto first = s.grid().CellCentre({0, 1, 0});
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(s.grid().GetToolTip(*first, id, text));
    EXPECT_EQ(id, 8);
    EXPECT_FALSE(text.empty());
    const auto boat = s.grid().CellCentre({1, 1, 2});
    ASSERT_TRUE(boat.has_value());
    ASSERT_TRUE(s.grid().GetToolTip(*boat, id, text));
    EXPECT_EQ(id, 8 + 2 + (80 + 1) * 1);
    EXPECT_TRUE(text.empty());
    // The title line stands for the group's first image; below the last image, the last one.
    const auto title = s.grid().CellCentre({1, 1, 0});
    EXPECT_EQ(s.grid().HitTest({title->x, title->y - 22}), (GridItem_t{1, 1, 0}));
    EXPECT_EQ(s.grid().HitTest({boat->x + 3 * 22, boat->y}), (GridItem_t{1, 1, 2}));
}

TEST(ImageSelector, DraggingFromTheFieldBelowTheGridScrollsItAndTheReleaseChooses)
{
    SelectorScene_t s(true);
    QWidget* field = s.selector.GetWidget();
    QWindow* window = field->window()->windowHandle();
    const QPoint inField = field->mapTo(field->window(), QPoint(5, 5));
    QTest::mousePress(window, Qt::LeftButton, {}, inField);
    ASSERT_TRUE(s.grid().IsVisible());
    EXPECT_TRUE(s.selector.IsPressed());
    EXPECT_EQ(s.grid().GetFirstLine(), 0);
    // Below the grid with the button held: one line at once, then more every 80 ms.
    const pal::gui::Rect_t grid = s.grid().GetWindowRect();
    const QPoint below = field->window()->mapFromGlobal(QPoint(grid.left + 20, grid.bottom + 15));
    QTest::mouseMove(window, below);
    EXPECT_EQ(s.grid().GetFirstLine(), 1);
    EXPECT_FALSE(s.selector.IsPressed());  // the pointer left the field
    EXPECT_TRUE(afxtest::WaitFor([&s] { return s.grid().GetFirstLine() > 2; }));
    // Back over a cell, then the release chooses it.
    s.grid().UpdateNow();
    const std::int32_t first = s.grid().GetFirstLine();
    const GridItem_t target = s.grid().HitTest({30, 1 + 2 * 22 + 11});
    ASSERT_TRUE(target.IsValid());
    const QPoint over = field->window()->mapFromGlobal(QPoint(grid.left + 30, grid.top + 1 + 2 * 22 + 11));
    QTest::mouseMove(window, over);
    EXPECT_EQ(s.grid().GetHotItem(), target);
    QTest::mouseRelease(window, Qt::LeftButton, {}, over);
    EXPECT_FALSE(s.grid().IsVisible());
    const ImageIndex_t* entry = s.grid().GetGroups()[static_cast<std::size_t>(target.group)].At(target.line, target.column);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(s.selector.GetSelection().index, entry->index);
    EXPECT_GE(s.grid().GetFirstLine(), first);
}
