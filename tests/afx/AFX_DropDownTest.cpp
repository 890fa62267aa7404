// The drop-down edit and its suggestion list, offscreen: the pause after typing, keys that move
// in the list while the caret stays in the edit, Enter, Tab, Esc, clicks on a row and outside.
#include "afx/AFX_DropDownEditCtrl.h"
#include "AFX_EditTestDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QColor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScrollBar>

#include <string>
#include <vector>

using afx::DropDownList_t;
using afxtest::EditDialog_t;

namespace {

const std::vector<std::string>& Places()
{
    static const std::vector<std::string> names = {
        "Bergen", "Berlin", "Bern", "Bernau", "Bernburg", "Berching", "Berga", "Bergamo",
        "Bergheim", "Bergkamen", "Bernkastel", "Berwick", "Paris", "Parma", "Pau",
    };
    return names;
}

// Suggests the places that begin with the text; label "<name> (<n>)", value its index.
class PlaceEdit_t : public afx::DropDownEditCtrl_t {
public:
    using afx::DropDownEditCtrl_t::DropDownEditCtrl_t;
    int searches = 0;
    int cleared = 0;
    std::string lastSearch;

protected:
    void FillList(const std::string& text) override
    {
        ++searches;
        lastSearch = text;
        auto& items = GetList().Items();
        items.clear();
        for (std::size_t i = 0; i < Places().size(); ++i)
            if (Places()[i].compare(0, text.size(), text) == 0)
                items.push_back({Places()[i], Places()[i] + " (" + std::to_string(i) + ")", static_cast<std::int32_t>(i)});
    }
    void OnListCleared() override { ++cleared; }
};

class Listener_t : public afx::DropDownEditCtrlListener_t {
public:
    std::vector<std::int32_t> calls;
    void OnDropDownChange(std::int32_t id) override { calls.push_back(id); }
};

// A dialog with a place edit at 1001, shown, the focus in the edit.
struct Scene_t {
    explicit Scene_t(bool freeText) : edit(freeText)
    {
        EXPECT_TRUE(dialog.CreateModeless());
        dialog.Show(true);
        edit.Attach(dialog, 1001, &listener);
        dialog.GetWidget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
        line()->setFocus();
        afxtest::Pump();
    }
    QLineEdit* line() { return edit.LineEdit(); }
    DropDownList_t& list() { return edit.GetList(); }
    // Types and waits for the search.
    void Type(const char* text)
    {
        QTest::keyClicks(line(), text);
        EXPECT_TRUE(afxtest::WaitFor([this] { return !edit.IsSuggestionPending(); }));
    }
    void Key(Qt::Key key) { QTest::keyClick(line(), key); }
    void Hover(std::int32_t row)
    {
        QWidget* w = list().GetWidget();
        const QPoint p = RowPoint(row);
        QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    // The centre of a visible row in the list's client coordinates.
    QPoint RowPoint(std::int32_t row)
    {
        return QPoint(20, 1 + (row - list().GetFirstVisibleRow()) * list().GetRowHeight() + list().GetRowHeight() / 2);
    }

    EditDialog_t dialog;
    Listener_t listener;
    PlaceEdit_t edit;
};

} // namespace

TEST(DropDownEdit, TypingWaitsForAPauseThenShowsFilteredSuggestionsWithTheFocusLeftInTheEdit)
{
    Scene_t s(false);
    QTest::keyClicks(s.line(), "Ber");
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    afxtest::Pump();
    EXPECT_EQ(s.edit.searches, 0);
    EXPECT_TRUE(s.edit.IsSuggestionPending());
    ASSERT_TRUE(afxtest::WaitFor([&s] { return s.edit.searches > 0; }));
    EXPECT_GE(sinceLastKey.elapsed(), 245);  // 250 ms after the last change, not the first
    afxtest::Wait(50);
    EXPECT_EQ(s.edit.searches, 1);  // one search for three letters
    EXPECT_EQ(s.edit.lastSearch, "Ber");
    EXPECT_TRUE(s.list().IsVisible());
    EXPECT_EQ(QApplication::focusWidget(), s.line());
    EXPECT_EQ(s.list().Items().size(), 12u);
    // Twelve suggestions: 8 rows and a scroll bar, under the edit, the edit's width wide.
    EXPECT_EQ(s.list().GetVisibleRows(), 8);
    EXPECT_TRUE(s.list().HasScrollBar(pal::gui::ScrollBar_t::kVertical));
    const pal::gui::Rect_t edit = s.edit.GetWindowRect(), list = s.list().GetWindowRect();
    EXPECT_EQ(list.left, edit.left);
    EXPECT_EQ(list.top, edit.bottom);
    EXPECT_EQ(list.Width(), edit.Width());
    EXPECT_EQ(list.Height(), 8 * s.list().GetRowHeight() + 2);
    // The current row (0) on the highlight, the others on the window colour.
    s.list().UpdateNow();
    const QImage shown = s.list().Surface()->copy();
    const std::int32_t h = s.list().GetRowHeight();
    EXPECT_EQ(pal::gui::FromQColor(QColor(shown.pixel(1, 1 + h / 2))), pal::gui::GetSysColor(pal::gui::SysColor_t::kHighlight));
    EXPECT_EQ(pal::gui::FromQColor(QColor(shown.pixel(1, 1 + h + h / 2))), pal::gui::GetSysColor(pal::gui::SysColor_t::kWindow));

    // Typing on filters: "Bern" leaves four, without a scroll bar.
    s.Type("n");
    EXPECT_EQ(s.edit.searches, 2);
    EXPECT_EQ(s.list().Items().size(), 4u);
    EXPECT_FALSE(s.list().HasScrollBar(pal::gui::ScrollBar_t::kVertical));
    // Nothing matches: the list goes.
    s.Type("x");
    EXPECT_FALSE(s.list().IsVisible());
    // An empty text clears the value and the list.
    s.line()->selectAll();
    QTest::keyClick(s.line(), Qt::Key_Delete);
    EXPECT_TRUE(afxtest::WaitFor([&s] { return !s.edit.IsSuggestionPending(); }));
    EXPECT_EQ(s.edit.cleared, 1);
    EXPECT_EQ(s.edit.GetCurrentValue().value, -1);
    EXPECT_FALSE(s.list().IsVisible());
}

TEST(DropDownEdit, ArrowsMoveInTheListAndScrollIt)
{
    Scene_t s(false);
    s.Type("Ber");
    ASSERT_TRUE(s.list().IsVisible());
    EXPECT_EQ(s.list().GetCurrentRow(), 0);
    for (int i = 0; i < 8; ++i) s.Key(Qt::Key_Down);
    EXPECT_EQ(s.list().GetCurrentRow(), 8);
    EXPECT_EQ(s.list().GetFirstVisibleRow(), 1);  // scrolled by one row
    EXPECT_EQ(s.list().GetScrollInfo(pal::gui::ScrollBar_t::kVertical).pos, 1);
    // The edit shows the current suggestion's text; the listener hears nothing yet.
    EXPECT_EQ(s.edit.GetText(), "Bergheim");
    EXPECT_TRUE(s.listener.calls.size() <= 1u);  // the search itself notified once
    EXPECT_EQ(QApplication::focusWidget(), s.line());
    s.Key(Qt::Key_PageDown);
    EXPECT_EQ(s.list().GetCurrentRow(), 11);  // clamped to the last
    EXPECT_EQ(s.list().GetFirstVisibleRow(), 4);
    s.Key(Qt::Key_PageUp);
    EXPECT_EQ(s.list().GetCurrentRow(), 3);
    s.Key(Qt::Key_Up);
    EXPECT_EQ(s.list().GetCurrentRow(), 2);
    EXPECT_EQ(s.list().GetFirstVisibleRow(), 2);
    // The wheel over the edit scrolls the list, one row a notch.
    const std::int32_t first = s.list().GetFirstVisibleRow();
    const QPoint at = s.line()->rect().center();
    QWheelEvent wheel(at, s.line()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.line(), &wheel);
    EXPECT_EQ(s.list().GetFirstVisibleRow(), first + 1);
    EXPECT_EQ(s.list().GetCurrentRow(), 2);

    // Home and End on a short list; an invalid key is a protocol error.
    s.line()->selectAll();
    s.Type("Bern");  // four items
    ASSERT_EQ(s.list().Items().size(), 4u);
    EXPECT_EQ(s.list().MoveSelection(pal::gui::kVkEnd)->text, "Bernkastel");
    EXPECT_EQ(s.list().GetCurrentRow(), 3);
    EXPECT_EQ(s.list().MoveSelection(pal::gui::kVkHome)->text, "Bern");
    EXPECT_THROW(s.list().MoveSelection(pal::gui::kVkLeft), glo::Assert_t);
}

TEST(DropDownEdit, EnterTakesTheSuggestionEscRestoresTheValueAtFocus)
{
    Scene_t s(false);
    s.Type("Par");
    s.Key(Qt::Key_Down);
    s.listener.calls.clear();
    s.Key(Qt::Key_Return);
    EXPECT_FALSE(s.list().IsVisible());
    EXPECT_EQ(s.edit.GetCurrentValue(), (DropDownList_t::Item_t{"Parma", "Parma (13)", 13}));
    EXPECT_EQ(s.edit.GetText(), "Parma");
    EXPECT_EQ(s.listener.calls, std::vector<std::int32_t>{1001});
    EXPECT_EQ(s.dialog.oks, 0);  // Enter went to the list, not to the dialog

    // Leaving shows the label; coming back saves the value; Esc restores it.
    s.dialog.GetDlgItem(1002)->SetFocus();
    afxtest::Pump();
    EXPECT_EQ(s.edit.GetText(), "Parma (13)");
    s.line()->setFocus();
    afxtest::Pump();
    EXPECT_EQ(s.edit.GetText(), "Parma");
    s.line()->selectAll();
    s.Type("Pa");
    s.Key(Qt::Key_Down);
    s.Key(Qt::Key_Down);
    EXPECT_EQ(s.edit.GetCurrentValue().value, 14);
    s.Key(Qt::Key_Escape);
    EXPECT_FALSE(s.list().IsVisible());
    EXPECT_EQ(s.edit.GetCurrentValue().value, 13);
    EXPECT_EQ(s.edit.GetText(), "Parma");
    EXPECT_EQ(s.dialog.cancels, 0);
    // With the list hidden, Enter and Esc belong to the dialog again.
    s.Key(Qt::Key_Return);
    EXPECT_EQ(s.dialog.oks, 1);
}

TEST(DropDownEdit, TabTakesTheFirstSuggestionOrWithFreeTextTheTypedText)
{
    for (const bool freeText : {false, true}) {
        SCOPED_TRACE(freeText ? "free text" : "suggestions only");
        Scene_t s(freeText);
        s.Type("Berl");
        ASSERT_TRUE(s.list().IsVisible());
        EXPECT_EQ(s.list().GetCurrentRow(), freeText ? -1 : 0);
        s.Key(Qt::Key_Tab);
        afxtest::Pump();
        EXPECT_FALSE(s.list().IsVisible());
        if (freeText)
            EXPECT_EQ(s.edit.GetCurrentValue(), (DropDownList_t::Item_t{"Berl", "Berl", -1}));
        else
            EXPECT_EQ(s.edit.GetCurrentValue().text, "Berlin");
        EXPECT_NE(QApplication::focusWidget(), s.line());  // Tab moved on
        // The field without the focus: the label, padded with blanks to the text's length.
        const std::string label = s.edit.GetCurrentValue().label;
        EXPECT_EQ(s.edit.GetText().substr(0, label.size()), label);
        EXPECT_GE(s.edit.GetText().size(), s.edit.GetCurrentValue().text.size());
    }
    // Typed and left before the pause: the search runs then and its suggestion is taken.
    Scene_t s(false);
    QTest::keyClicks(s.line(), "Pau");
    s.Key(Qt::Key_Tab);
    afxtest::Pump();
    EXPECT_EQ(s.edit.searches, 1);
    EXPECT_EQ(s.edit.GetCurrentValue().value, 14);
}

TEST(DropDownEdit, ClickOnARowOrOutsideTheList)
{
    {
        Scene_t s(false);
        s.Type("Ber");
        QWidget* list = s.list().GetWidget();
        s.Hover(2);
        EXPECT_TRUE(s.list().IsHot());
        EXPECT_EQ(s.list().GetHotRow(), 2);
        s.listener.calls.clear();
        QTest::mouseClick(list, Qt::LeftButton, {}, s.RowPoint(3));
        EXPECT_FALSE(s.list().IsVisible());
        EXPECT_EQ(s.edit.GetCurrentValue().text, "Bernau");
        EXPECT_EQ(s.edit.GetText(), "Bernau");
        EXPECT_EQ(s.listener.calls, std::vector<std::int32_t>{1001});
        EXPECT_EQ(QApplication::focusWidget(), s.line());
        // Enter after the mouse moved over a row takes that row.
        s.line()->selectAll();
        s.Type("Ber");
        s.Hover(1);
        s.Key(Qt::Key_Return);
        EXPECT_EQ(s.edit.GetCurrentValue().text, "Berlin");
    }
    for (const bool freeText : {false, true}) {
        SCOPED_TRACE(freeText ? "free text" : "suggestions only");
        Scene_t s(freeText);
        s.Type("Bergk");
        ASSERT_TRUE(s.list().IsVisible());
        // A click elsewhere (the other edit) closes the list and is not delivered there.
        // Sent to the dialog's window, as the desktop delivers a click.
        QWidget* other = s.dialog.GetDlgItem(1002)->GetWidget();
        QWidget* top = other->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, other->mapTo(top, other->rect().center()));
        EXPECT_FALSE(s.list().IsVisible());
        EXPECT_EQ(s.edit.GetCurrentValue().text, freeText ? "Bergk" : "Bergkamen");
        EXPECT_EQ(s.edit.GetCurrentValue().value, freeText ? -1 : 9);
        EXPECT_EQ(QApplication::focusWidget(), s.line());
    }
}

TEST(DropDownEdit, ProtocolErrorsAreAssertions)
{
    Scene_t s(false);
    EXPECT_THROW(s.list().GetItem(0), glo::Assert_t);
    EXPECT_FALSE(s.list().GetCurrentItem().has_value());
    EXPECT_THROW(pal::gui::Window_t::Send(s.edit.Id(), {afx::kMsgDropDownClosed, 0x0202, DropDownList_t::kListId, nullptr}),
                 glo::Assert_t);
}
