// ERR_Startup.cpp - error reporting at program start.
#include "err/dlg/ERR_Startup.h"

#include "err/ERR_ClientError.h"
#include "err/ERR_CrashRecord.h"
#include "err/ERR_LogFile.h"
#include "err/ERR_Quaverel.h"
#include "err/ERR_Report.h"
#include "err/dlg/ERR_OldErrDlg.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "win/WIN_Exception.h"
#include "win/WIN_Resource.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace err {

namespace {

// The last crash when no reporter shows it: the built-in dialog with the report.
void ShowLeftCrash()
{
    try {
        LogFile_t log;
        const ae1::ErrorReport_t* report = log.GetReport();
        // A report file that yields no report, or one without errors, ends here; back() below
        // needs at least one entry.
        if (!report || report->errors.empty()) return;
        const std::string text = log.GetReportText();
        // The last entry is the one shown: of three errors, errors[2] gives the summary, while the
        // text for the copy button comes from the whole report.
        if (!pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES")) ShowOldErrorDialog(ClientError_t(report->errors.back()), text);
        else std::fprintf(stderr, "%s\n", ClientError_t(report->errors.back()).GetSummary().c_str());
    } catch (const std::exception& e) {
        // A failure to read or show the old crash is only printed, so it does not stop the
        // program's start.
        std::fprintf(stderr, "The last crash cannot be shown: %s\n", e.what());
    }
}

#ifdef VELMOR_TEST_FAULTS
[[gnu::noinline]] void TestFault(const char* kind)
{
    // Any kind other than "assert" and "segv" does nothing.
    if (std::strcmp(kind, "assert") == 0) {
        FatalDialog_t report(glo::Assert_t(__FILE__, __LINE__));
    } else if (std::strcmp(kind, "segv") == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
}
#endif

} // namespace

void StartErrorReporting(const std::string& productName)
{
    // This comes first so that errors raised by the later steps already have a dialog.
    InstallErrorDialogs();
    // Faults of the user-interface thread reach the fault handler too.
    win::InstallStructuredExceptionTranslator();
    // Stays false when the crash record cannot be taken, so the start goes on without showing a
    // crash.
    bool crashed = false;
    try {
        crashed = TakeAndArmCrashRecord(LogFile_t::GetFolder());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: no crash record: %s\n", productName.c_str(), e.what());
    }
    // A supported reporter is started whether or not the last run crashed; the crash flag matters
    // only in the other branch.
    if (IsQuaverelSupported()) {
        try {
            LaunchQuaverel(1, productName);
        } catch (const QuaverelLaunchFailureException_t&) {
            const std::string text = win::LoadResourceString(5602, __FILE__, __LINE__).Format(productName, __FILE__, __LINE__);
            // The text is printed in either case; the quiet switch suppresses only the message
            // box.
            std::fprintf(stderr, "%s\n", text.c_str());
            if (!pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES"))
                pal::gui::MessageBox(pal::gui::kNoWindow, text, productName, pal::gui::kMbOk);
        }
    } else if (crashed) {
        ShowLeftCrash();
    }
#ifdef VELMOR_TEST_FAULTS
    // Runs last, so that a test fault meets the complete reporting set up above.
    if (const char* kind = std::getenv("TARVIK_TEST_FAULT")) TestFault(kind);
#endif
}

} // namespace err
