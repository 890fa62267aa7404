// ERR_OldErrDlg.cpp - the built-in error dialog.
#include "err/dlg/ERR_OldErrDlg.h"

#include "afx/AFX_Clipboard.h"
#include "err/ERR_ClientError.h"
#include "err/ERR_Report.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Controls.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_Resource.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace err {

// Presents an error in a modal dialog and connects that dialog to error reporting.
// InstallErrorDialogs registers one DialogUi_t, whose callbacks open the dialog or a message box
// on the thread of the Qt application object and print to standard error otherwise. The dialog
// owns its three texts: OnInitDialog puts the message and the summary into their controls, while
// the full report stays in memory until the copy button asks for it.
OldErrDlg_t::OldErrDlg_t(std::string message, std::string summary, std::string reportText)
    : afx::NoRegDialog_t(kTemplate), message_(std::move(message)), summary_(std::move(summary)), report_(std::move(reportText))
{
}

bool OldErrDlg_t::OnInitDialog()
{
    afx::NoRegDialog_t::OnInitDialog();
    SetText(win::GetAppMetaData().GetProductName());
    pal::gui::Window_t* message = Item(kMessage);
    pal::gui::Window_t* summary = Item(kSummary);
    // Both controls are dereferenced below, so a template without either of them must stop here.
    glo::Assert(message != nullptr && summary != nullptr, "ERR_OldErrDlg", __LINE__);
    message->SetText(message_);
    // The summary starts with a line break: an empty line follows the header.
    summary->SetText(win::LoadResourceString(5608, __FILE__, __LINE__).GetText() + "\n" + summary_);
    return true;
}

bool OldErrDlg_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kCopy && code == pal::gui::kBnClicked) {
        OnCopyReport();
        return true;
    }
    if (sourceId == kSummary && code == pal::gui::kEnSetFocus) {
        // The summary is read and scrolled, never edited: the focus goes to OK.
        pal::gui::Window_t* ok = Item(pal::gui::kIdOk);
        glo::Assert(ok != nullptr, "ERR_OldErrDlg", __LINE__);
        ok->SetFocus();
        return true;
    }
    // Everything but the copy click and the summary's focus, the OK button included, is left to
    // the base class.
    return afx::NoRegDialog_t::OnCommand(sourceId, code);
}

void OldErrDlg_t::OnCopyReport()
{
    // With no report the clipboard object is never made, so the user's clipboard content stays as
    // it was.
    if (report_.empty()) return;
    afx::OClipboard_t clipboard;
    clipboard.AddText(report_);
}

std::string ErrorDialogMessage()
{
    const win::AppMetaData_t& meta = win::GetAppMetaData();
    // The comparison is exact: any build type other than "Release" gets the text with the beta
    // contact.
    if (meta.GetBuildType() == "Release") return win::LoadResourceString(5606, __FILE__, __LINE__).GetText();
    return win::LoadResourceString(5611, __FILE__, __LINE__).Format(meta.GetBetaContact(), __FILE__, __LINE__);
}

void ShowOldErrorDialog(const ClientError_t& error, const std::string& reportText)
{
    OldErrDlg_t dialog(ErrorDialogMessage(), error.GetSummary(), reportText);
    dialog.DoModal();
}

namespace {

bool OnGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Without an application object, as early in program start, no thread counts as the
    // user-interface thread and callers fall back to standard error.
    return application != nullptr && application->thread() == QThread::currentThread();
}

class DialogUi_t : public ReportUi_t {
public:
    void ShowErrorDialog(const ClientError_t& error, const std::string& reportText) override
    {
        // A modal dialog needs the user-interface thread. Elsewhere, or with the quiet switch on,
        // only the summary is printed, not the report text.
        if (!OnGuiThread() || pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES")) {
            std::fprintf(stderr, "%s\n", error.GetSummary().c_str());
            return;
        }
        ShowOldErrorDialog(error, reportText);
    }
    void ShowLaunchFailure(const std::string& productName) override
    {
        const std::string text = win::LoadResourceString(5602, __FILE__, __LINE__).Format(productName, __FILE__, __LINE__);
        if (!OnGuiThread() || pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES")) {
            std::fprintf(stderr, "%s\n", text.c_str());
            return;
        }
        pal::gui::MessageBox(pal::gui::kNoWindow, text, productName, pal::gui::kMbOk);
    }
};

} // namespace

void InstallErrorDialogs()
{
    // SetReportUi takes a plain pointer, so the object has to outlive every report; static storage
    // gives it that.
    static DialogUi_t ui;
    SetReportUi(&ui);
    // The sink comes after the interface, so the first error it receives already finds a dialog to
    // show it.
    InstallErrorReporting();
}

} // namespace err
