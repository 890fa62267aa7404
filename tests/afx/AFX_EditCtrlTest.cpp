// The numeric edit: display formats, bounds while typing and when the focus leaves, and what
// bad text becomes (also for a control with only an upper bound).
#include "afx/AFX_EditCtrl.h"
#include "afx/AFX_InitControlMember.h"
#include "AFX_EditTestDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>

using afxtest::EditDialog_t;

namespace {

QLineEdit* LineOf(afx::EditCtrl_t& edit) { return edit.LineEdit(); }

void TypeText(afx::EditCtrl_t& edit, const char* text)
{
    LineOf(edit)->setFocus();
    LineOf(edit)->selectAll();
    QTest::keyClicks(LineOf(edit), text);
}

} // namespace

TEST(NumericEdit, FormatsFixedAndGeneral)
{
    // Expected texts: what printf's %.2f and %g give for the same values.
    struct Row_t {
        bool fixed;
        int precision;
        double value;
        const char* shown;
        double read;
    } rows[] = {
        {true, 2, 3.14159, "3.14", 3.14},
        {true, 0, 2.5, "2", 2.0},
        {true, 3, -0.0005, "-0.001", -0.001},
        {false, 0, 3.14159265, "3.14159", 3.14159},
        {false, 0, 1234567.0, "1.23457e+06", 1234570.0},
        {false, 0, 0.00001234, "1.234e-05", 0.00001234},
        {false, 0, 42.0, "42", 42.0},
    };
    EditDialog_t dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    for (const Row_t& r : rows) {
        afx::EditCtrl_t edit(r.fixed, r.precision);
        afx::InitControlMember(dialog, 1001, edit);
        edit.SetValue(r.value);
        EXPECT_EQ(edit.GetText(), r.shown) << r.value;
        EXPECT_DOUBLE_EQ(edit.GetValue(), r.read) << r.value;
        edit.SetText("  12.5 ");
        EXPECT_DOUBLE_EQ(edit.GetValue(), r.fixed && r.precision == 0 ? 12.0 : 12.5);
        edit.SetText("12,5");
        EXPECT_THROW(edit.GetValue(), glo::InvalidInput_t);
    }
    double v = 0;
    for (const char* bad : {"", "-", "1e", "abc", "1.2.3", "0x10"}) EXPECT_FALSE(afx::EditCtrl_t::TryParseNumber(bad, v)) << bad;
}

TEST(NumericEdit, UpperBoundWhileTypingLowerBoundWhenLeaving)
{
    EditDialog_t dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.Show(true);
    dialog.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
    afx::EditCtrl_t edit(true, 1, 1.0, 100.0);
    afx::InitControlMember(dialog, 1001, edit);

    // SetValue above the bound shows the bound; the change handler finds nothing more to do.
    edit.SetValue(500);
    EXPECT_EQ(edit.GetText(), "100.0");
    EXPECT_TRUE(edit.IsNotifying());

    // Typing past the upper bound replaces the text at once and selects all of it.
    TypeText(edit, "250");
    EXPECT_EQ(edit.GetText(), "100.0");
    EXPECT_EQ(LineOf(edit)->selectedText().toStdString(), "100.0");

    // Below the lower bound is accepted while typing, corrected when the focus leaves.
    TypeText(edit, "0.5");
    EXPECT_EQ(edit.GetText(), "0.5");
    dialog.GetDlgItem(1002)->SetFocus();
    afxtest::Pump();
    EXPECT_EQ(edit.GetText(), "1.0");

    // Bad text becomes the lower bound.
    edit.SetText("abc");
    EXPECT_EQ(edit.GetText(), "1.0");
}

// A number the user has only begun (a sign, a point, an emptied field) is not replaced by the
// lower bound under the user's fingers; it is checked when the focus leaves.
TEST(NumericEdit, AHalfTypedNumberIsLeftUntilTheFocusLeaves)
{
    EditDialog_t dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.Show(true);
    dialog.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
    afx::EditCtrl_t edit(false, 0, -50.0, 100.0);
    afx::InitControlMember(dialog, 1001, edit);
    struct Row_t {
        const char* typed;
        const char* shown;  // while the focus stays
        const char* left;   // after it left
    } rows[] = {
        {"-25", "-25", "-25"}, {".5", ".5", ".5"}, {"1e1", "1e1", "1e1"}, {"-", "-", "-50"}, {"2e", "2e", "-50"}, {"-75", "-75", "-50"},
    };
    for (const Row_t& r : rows) {
        SCOPED_TRACE(r.typed);
        TypeText(edit, r.typed);
        EXPECT_EQ(edit.GetText(), r.shown);
        dialog.GetDlgItem(1002)->SetFocus();
        afxtest::Pump();
        EXPECT_EQ(edit.GetText(), r.left);
    }
    // Emptied with the backspace key: still empty while typing.
    edit.SetValue(7);
    LineOf(edit)->setFocus();
    LineOf(edit)->end(false);
    QTest::keyClick(LineOf(edit), Qt::Key_Backspace);
    EXPECT_EQ(edit.GetText(), "");
    for (const char* beginning : {"", " ", "-", "+", ".", "-.", "1.", "1e", "1e-", "2.5E+"}) EXPECT_TRUE(afx::EditCtrl_t::IsNumberBeginning(beginning)) << beginning;
    for (const char* bad : {"abc", "e5", "1x", "--1", "1e5e", "1..2"}) EXPECT_FALSE(afx::EditCtrl_t::IsNumberBeginning(bad)) << bad;
}

TEST(NumericEdit, OnlyAnUpperBoundResetsBadTextToThePreviousTextOrTheBound)
{
    EditDialog_t dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.Show(true);
    dialog.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
    {
        afx::EditCtrl_t edit(false, 0, {}, 10.0);
        afx::InitControlMember(dialog, 1001, edit);
        edit.SetValue(7);
        EXPECT_NO_THROW(edit.SetText("x"));  // used to need a lower bound that is not there
        EXPECT_EQ(edit.GetText(), "7");
    }
    {
        afx::EditCtrl_t edit(false, 0, {}, 10.0);
        afx::InitControlMember(dialog, 1002, edit);
        EXPECT_NO_THROW(edit.SetText("?"));  // no previous text: the bound
        EXPECT_EQ(edit.GetText(), "10");
    }
    {
        // No bounds: any text stays, leaving the field changes nothing.
        afx::EditCtrl_t edit;
        afx::InitControlMember(dialog, 1001, edit);
        edit.SetText("n/a");
        dialog.GetDlgItem(1002)->SetFocus();
        afxtest::Pump();
        EXPECT_EQ(edit.GetText(), "n/a");
    }
}
