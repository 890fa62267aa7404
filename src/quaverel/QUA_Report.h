#ifndef QUA_REPORT_H
#define QUA_REPORT_H
// QUA_Report.h - what the reporter shows of a program's error report: each error with its
// summary and its symbolized trace, read from the report file (never changed here).

#include "err/AE1_ErrorReport.h"
#include "quaverel/QUA_Symbolizer.h"

#include <optional>
#include <string>
#include <vector>

namespace quaverel {

// The arguments "/Mode n /AppName name"; none when they are not that.
struct Arguments_t {
    int mode = 0;
    std::string appName;
};
std::optional<Arguments_t> ParseArguments(const std::vector<std::string>& arguments);

// The report's folder of a program: $XDG_DATA_HOME/VELMOR/<name>/ErrorReports.
std::string ReportFolder(const std::string& appName);
// The errors of the report in the folder; none when there is no report. A file that is not a
// report is said in error.
std::vector<ae1::Error_t> ReadErrors(const std::string& folder, std::string& error);

// "2026-12-19T13:05:09Z  APP_DOCUMENT.CPP:210  message".
std::string Title(const ae1::Error_t& error);
// The summary of the error and its symbolized trace.
std::string Details(const ae1::Error_t& error, Symbolizer_t& symbolizer);
// Every error's details, for the clipboard or a file.
std::string WholeText(const std::vector<ae1::Error_t>& errors, Symbolizer_t& symbolizer);

// Mode 1: the crash the program found at its start, when it has not been shown yet (the time
// of the last one shown is kept in the folder).
std::optional<std::size_t> UnshownCrash(const std::vector<ae1::Error_t>& errors, const std::string& folder);
void MarkShown(const ae1::Error_t& error, const std::string& folder);

} // namespace quaverel

#endif
