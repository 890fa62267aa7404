#ifndef ERR_REPORT_H
#define ERR_REPORT_H
// ERR_Report.h - what a report does: the error becomes a record, is appended to the error
// report file, and then the reporter program is started or the built-in dialog shows it.
//
// Nothing is lost silently: a record that cannot be made, or a report file that cannot be
// written (locked, no space), still reaches the user, from memory in the built-in dialog and on
// standard error.

#include "err/ERR_FatalDialog.h"

#include <string>

namespace err {

class ClientError_t;

// What the user interface adds; without it reports go to standard error only.
class ReportUi_t {
public:
    virtual ~ReportUi_t() = default;
    // The built-in dialog; returns when it is closed.
    virtual void ShowErrorDialog(const ClientError_t& error, const std::string& reportText) = 0;
    // The reporter could not be started (string 5602).
    virtual void ShowLaunchFailure(const std::string& productName) = 0;
};

// The user interface of reports (null: none); returns the previous one.
ReportUi_t* SetReportUi(ReportUi_t* ui);

// One report, for the program's own report file.
void ReportError(const ErrorInfo_t& info);
// The same into a given folder; the reporter is asked for only when useReporter is true.
void ReportErrorTo(const std::string& folder, const ErrorInfo_t& info, bool useReporter);

// Makes ReportError the sink of every err::FatalDialog_t.
void InstallErrorReporting();

} // namespace err

#endif
