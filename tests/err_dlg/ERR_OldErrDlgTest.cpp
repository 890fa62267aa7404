// The built-in error dialog: its message and summary, the copy button, the focus that never
// stays in the summary, and a report from the program's ladder that ends in it.
#include "err/ERR_ClientError.h"
#include "err/ERR_FatalDialog.h"
#include "err/ERR_Report.h"
#include "err/dlg/ERR_OldErrDlg.h"
#include "pal/gui/PAL_Controls.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// Drives the built-in error dialog from inside its own modal loop. InNextModal queues a callback
// that finds the active dialog, runs the test's checks on it and closes it. It has to be called
// before the dialog is opened, because the opening call blocks until the dialog ends. The tests
// read the dialog's controls and use the clipboard to see which report text it was given, first by
// showing it directly and then by way of err::ReportErrorTo.
void InNextModal(std::function<void(err::OldErrDlg_t&)> fn)
{
    // A timer of zero fires once an event loop runs, which here is the dialog's. fn is copied
    // because InNextModal has returned by then.
    QTimer::singleShot(0, [fn] {
        QWidget* widget = QApplication::activeModalWidget();
        auto* dialog = widget ? dynamic_cast<err::OldErrDlg_t*>(pal::gui::Window_t::FromWidget(widget)) : nullptr;
        ASSERT_NE(dialog, nullptr);
        fn(*dialog);
        // With the variable set, a picture of the dialog is saved; each dialog writes the same
        // file name, so the last one stays.
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
            dialog->Grab().save(QString::fromStdString(std::string(folder) + "/error_dialog.png"));
        // Ends the modal loop, without which the test would hang in the call that opened the
        // dialog.
        dialog->EndDialog(pal::gui::kIdOk);
    });
}

err::ClientError_t Record()
{
    err::ErrorInfo_t info;
    info.sourceFile = "src/app/APP_Document.cpp";
    info.line = 210;
    info.message = "The file is damaged.";
    return err::ClientError_t(info, {"Tarvik", {5, 1, 0, 3}, "Release", "Oct 25 2005, 11:03:07", "b", 1033, "006-A0052-00"},
                              {"Linux 6.1 x86_64", "Test CPU", 524288}, 1766149509);
}

TEST(OldErrDlg, ShowsMessageAndSummaryAndCopiesTheReport)
{
    const err::ClientError_t record = Record();
    const std::string message = err::ErrorDialogMessage();
    // The message fits the build: the release text, or the test text with its contact.
    if (win::GetAppMetaData().GetBuildType() == "Release")
        EXPECT_EQ(message, win::LoadResourceString(5606, __FILE__, __LINE__).GetText());
    else
        EXPECT_NE(message.find(win::GetAppMetaData().GetBetaContact()), std::string::npos);
    QApplication::clipboard()->setText("before");
    InNextModal([&](err::OldErrDlg_t& dialog) {
        EXPECT_EQ(dialog.Item(err::OldErrDlg_t::kMessage)->GetText(), message);
        // The edit control shows line breaks as CR LF.
        std::string summary = dialog.Item(err::OldErrDlg_t::kSummary)->GetText();
        // Each pass turns one CR LF into a single line feed, and the loop ends when none is left.
        for (std::size_t at; (at = summary.find("\r\n")) != std::string::npos;) summary.replace(at, 2, "\n");
        const std::string header = win::LoadResourceString(5608, __FILE__, __LINE__).GetText();
        EXPECT_EQ(summary.substr(0, header.size() + 2), header + "\n\n");  // one empty line after the header
        EXPECT_NE(summary.find("App: Tarvik\nAt: 12/19/2025"), std::string::npos) << summary;
        dynamic_cast<pal::gui::Button_t*>(dialog.Item(err::OldErrDlg_t::kCopy))->Click();
        // What is copied is the report text given to ShowOldErrorDialog, not the summary on show.
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "<report/>");
        dialog.Item(err::OldErrDlg_t::kSummary)->SetFocus();
        // Lets events that are still waiting run, so that the focus has settled before it is
        // checked.
        QApplication::processEvents();
        EXPECT_TRUE(dialog.Item(pal::gui::kIdOk)->HasFocus());
    });
    err::ShowOldErrorDialog(record, "<report/>");

    // An empty report copies nothing.
    QApplication::clipboard()->setText("kept");
    // Calls the copy step directly, without a click on the button.
    InNextModal([](err::OldErrDlg_t& dialog) { dialog.OnCopyReport(); });
    err::ShowOldErrorDialog(record, "");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept");
}

TEST(OldErrDlg, AReportOfTheUserInterfaceThreadEndsInTheDialogWithTheFileAppended)
{
    char pattern[] = "/tmp/err_dlg_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    err::InstallErrorDialogs();
    std::string shownReport;
    InNextModal([&](err::OldErrDlg_t& dialog) {
        // The clipboard is the way to get the report text out of the dialog.
        dialog.OnCopyReport();
        shownReport = QApplication::clipboard()->text().toStdString();
    });
    err::ErrorInfo_t info;
    info.sourceFile = "APP_MainFrame.cpp";
    info.line = 12;
    info.message = "Unexpected.";
    // Returns after the dialog has closed, so shownReport is filled when it is checked below.
    err::ReportErrorTo(pattern, info, false);
    EXPECT_NE(shownReport.find("Unexpected."), std::string::npos) << shownReport;
    EXPECT_TRUE(std::filesystem::exists(std::string(pattern) + "/ErrorReport.xml"));
    // Takes out what InstallErrorDialogs put in, so that later tests do not open dialogs.
    err::SetReportUi(nullptr);
    err::SetReportSink(nullptr);
    std::filesystem::remove_all(pattern);
}

} // namespace
