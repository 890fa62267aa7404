// Editing a list box item in place: which ends keep the text, which drop it, and that the edit
// box goes either way.

#include "app/link/dlg/APP_InplaceEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Starts an in-place edit on a list of three items, sends Qt key, mouse and focus events to the
// line edit it opens, and reads the items back from the list. The edit box is deleted later and
// not at once, so a test calls SettleEdits after an edit has ended and before it looks whether the
// box is gone.
struct EditedList_t {
    pal::gui::Window_t host;
    pal::gui::ListBox_t list;
    EditedList_t()
    {
        EXPECT_TRUE(host.Create(nullptr, {0, 0, 200, 120}, 0));
        EXPECT_TRUE(list.Create(host, {0, 0, 200, 120}, 100));
        for (const char* text : {"first", "second", "third"}) list.AddString(text);
    }
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (std::int32_t i = 0; i < list.GetCount(); ++i) items.push_back(list.GetText(i));
        return items;
    }
};

// These tests run no event loop of their own, so a deletion put off with deleteLater would stay
// pending. This delivers just those events.
void SettleEdits() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(AppInplaceEdit, NoItemNoEdit)
{
    EditedList_t e;
    // With three items the valid indexes are 0 to 2; -1 and 3 are the nearest ones outside.
    for (std::int32_t index : {-1, 3}) EXPECT_EQ(app::InplaceEdit_t::Begin(e.list, index), nullptr) << index;
    EXPECT_TRUE(e.list.List()->findChildren<QLineEdit*>().empty());
}

TEST(AppInplaceEdit, EndsThatKeepOrDropTheText)
{
    const struct {
        const char* name;
        std::function<void(QLineEdit*)> end;
        bool kept;
    } ends[] = {
        {"Enter", [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Return); }, true},
        {"Tab", [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Tab); }, true},
        {"Escape", [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Escape); }, false},
        {"focus lost",
         [](QLineEdit* edit) {
             // Sent straight to the edit box, so the case does not depend on the test window
             // really holding the focus.
             QFocusEvent out(QEvent::FocusOut);
             QApplication::sendEvent(edit, &out);
         },
         true},
        {"click outside", [](QLineEdit* edit) { QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(-20, 60)); }, true},
    };
    for (const auto& c : ends) {
        SCOPED_TRACE(c.name);
        EditedList_t e;
        app::InplaceEdit_t* inplace = app::InplaceEdit_t::Begin(e.list, 1);
        ASSERT_NE(inplace, nullptr);
        // QPointer turns null when the widget is deleted, which is how the test sees that the box
        // has gone.
        QPointer<QLineEdit> edit = inplace->Edit();
        EXPECT_EQ(edit->text().toStdString(), "second");
        // With everything selected, the typed text replaces "second" instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, "changed");
        c.end(edit);
        SettleEdits();
        EXPECT_TRUE(edit.isNull());
        EXPECT_EQ(e.Items(), (std::vector<std::string>{"first", c.kept ? "changed" : "second", "third"}));
        if (c.kept) {
            EXPECT_EQ(e.list.GetCurSel(), 1);
        }
    }
}

TEST(AppInplaceEdit, AClickInsideGoesOnEditing)
{
    EditedList_t e;
    app::InplaceEdit_t* inplace = app::InplaceEdit_t::Begin(e.list, 0);
    ASSERT_NE(inplace, nullptr);
    QPointer<QLineEdit> edit = inplace->Edit();
    // The point is in the edit box's own coordinates: (3, 3) lies within it, while (-20, 60) in
    // the test above lies to its left.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, 3));
    SettleEdits();
    ASSERT_FALSE(edit.isNull());
    inplace->End(false);
    // Made before SettleEdits, while the deletion of the edit box is still pending.
    inplace->End(true);  // a second end does nothing
    SettleEdits();
    EXPECT_TRUE(edit.isNull());
    EXPECT_EQ(e.Items(), (std::vector<std::string>{"first", "second", "third"}));
}

} // namespace
