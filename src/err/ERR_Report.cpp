// ERR_Report.cpp - one report from record to user.
#include "err/ERR_Report.h"

#include "err/ERR_ClientError.h"
#include "err/ERR_LogFile.h"
#include "err/ERR_Quaverel.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_File.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>

namespace err {

namespace {

// Not owned: an installed object must outlive its use by reports. Users load the pointer once into
// a local, so a swap between test and call cannot hand them null.
std::atomic<ReportUi_t*> g_ui{nullptr};

void WriteToStandardError(const std::string& text)
{
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

std::string ShortText(const ErrorInfo_t& info)
{
    std::string text = "Error in " + info.sourceFile + ", line " + std::to_string(info.line);
    if (!info.message.empty()) text += ": " + info.message;
    if (!info.extra.empty()) text += " (" + info.extra + ")";
    return text + "\n";
}

// The record, or none when the program's data cannot make one.
std::optional<ClientError_t> MakeRecord(const ErrorInfo_t& info)
{
    // Failures end here as an empty result, after which ReportErrorTo stops with only the short
    // text shown.
    try {
        return ClientError_t(info);
    } catch (const std::exception& e) {
        WriteToStandardError("The error could not be recorded (" + std::string(e.what()) + ").\n");
    } catch (...) {
    }
    return std::nullopt;
}

void ShowBuiltIn(const ClientError_t& record, const std::string& reportText)
{
    if (ReportUi_t* ui = g_ui.load()) {
        ui->ShowErrorDialog(record, reportText);
        return;
    }
    WriteToStandardError(record.GetSummary() + "\n");
}

} // namespace

// Null removes the dialog, and records then go to standard error as summaries. The previous one is
// returned.
ReportUi_t* SetReportUi(ReportUi_t* ui) { return g_ui.exchange(ui); }

void ReportErrorTo(const std::string& folder, const ErrorInfo_t& info, bool useReporter)
{
    // Comes before the steps that may fail, so the error is visible even if recording it goes
    // wrong.
    WriteToStandardError(ShortText(info));
    try {
        const std::optional<ClientError_t> record = MakeRecord(info);
        if (!record) return;
        std::string reportText;
        bool written = false;
        try {
            // ReportError passes an empty folder when it could not get one. Raising a file error
            // here sends that case through the same handler as a locked file.
            if (folder.empty()) {
                errno = ENOENT;
                throw win::FileError_t("ERR_Report", __LINE__);
            }
            // The file's lock lasts until this try block ends, so it is released before the
            // reporter is started and needs the file.
            LogFile_t log(folder);
            log.Append(*record);
            reportText = log.GetReportText();
            // Set last, so a failure in opening or appending leaves it false and the reporter is
            // not started.
            written = true;
        } catch (const win::FileError_t& e) {
            // Locked or unwritable: shown from memory, as the reporter could not read it.
            WriteToStandardError("The error report " + folder + "/" + LogFile_t::kFileName + " could not be written (" +
                                 e.what() + ").\n");
            // Holds this error alone, while the text read from the file also carries the earlier
            // ones.
            reportText = ae1::WriteReport(ae1::ErrorReport_t({record->GetError()}));
        }
        if (written && useReporter && IsQuaverelSupported()) {
            const std::string product = win::GetAppMetaData().GetProductName();
            try {
                LaunchQuaverel(0, product);
            } catch (const QuaverelLaunchFailureException_t&) {
                // The record is already in the file, so only the failed start is announced and the
                // built-in dialog stays closed.
                if (ReportUi_t* ui = g_ui.load()) ui->ShowLaunchFailure(product);
                else WriteToStandardError("The error reporter of " + product + " could not be started.\n");
            }
            return;
        }
        ShowBuiltIn(*record, reportText);
    } catch (...) {
        // The report ends; its short text is already on standard error.
    }
}

void ReportError(const ErrorInfo_t& info)
{
    std::string folder;
    try {
        folder = LogFile_t::GetFolder();
    } catch (...) {
        // No folder for the file: the record is still shown, from memory.
    }
    ReportErrorTo(folder, info, true);
}

// From here on a FatalDialog_t report runs ReportError on the thread that reports.
void InstallErrorReporting() { SetReportSink(&ReportError); }

} // namespace err
