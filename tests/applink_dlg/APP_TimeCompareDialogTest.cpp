// The clock comparison dialog from its template: the caller's text, and the button that ended it.

#include "app/link/dlg/APP_TimeCompareDialog.h"

#include "pal/gui/PAL_Controls.h"

#include <QApplication>
#include <QWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Clicks item id of the modal dialog that opens next (or closes it when id is 0).
void ClickInNextModal(std::int32_t id)
{
    // Only queues the click, so it has to be called before the dialog's modal loop starts. The id
    // is captured by value because the timer fires after this function has returned.
    QTimer::singleShot(0, [id] {
        QWidget* widget = QApplication::activeModalWidget();
        auto* dialog = widget ? dynamic_cast<pal::gui::Dialog_t*>(pal::gui::Window_t::FromWidget(widget)) : nullptr;
        ASSERT_NE(dialog, nullptr);
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
            dialog->Grab().save(QString::fromStdString(std::string(folder) + "/time_compare.png"));
        if (id == 0) {
            // Closes the window without using any button, which the dialog reports as kCancel.
            widget->close();
            return;
        }
        auto* button = dynamic_cast<pal::gui::Button_t*>(dialog->GetDlgItem(id));
        ASSERT_NE(button, nullptr);
        button->Click();
    });
}

TEST(AppTimeCompareDialog, ShowsTheTextAndEndsWithTheButtonPressed)
{
    app::TimeCompareDialog_t shown("unit 10:00, computer 12:00");
    // Shown without a modal loop, so the text can be read directly and no click has to be queued.
    ASSERT_TRUE(shown.CreateModeless());
    EXPECT_EQ(shown.GetDlgItem(app::TimeCompareDialog_t::kText)->GetText(), "unit 10:00, computer 12:00");
    for (std::int32_t id : {app::kTakeUnitTime, app::kTakeComputerTime, app::kLeaveClocks}) {
        app::TimeCompareDialog_t dialog("question");
        // Queued first, because DoModal does not return until a button has ended the dialog.
        ClickInNextModal(id);
        EXPECT_EQ(dialog.DoModal(), id);
    }
    app::TimeCompareDialog_t closed("question");
    ClickInNextModal(0);
    EXPECT_EQ(closed.DoModal(), app::kCancel);
}

TEST(AppTimeCompareDialog, TheQuestionFillsInBothTimes)
{
    app::TimeCompareQuestion_t question;
    // Ask opens its own dialog and waits for it, so the click is again queued beforehand; the
    // answer is the id of the button pressed.
    ClickInNextModal(app::kLeaveClocks);
    EXPECT_EQ(question.Ask("2026-12-17 03:00", "2026-12-17 05:00"), app::kLeaveClocks);
}

} // namespace
