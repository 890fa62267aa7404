#ifndef TRANSFERTOOL_APP_ERRORLOG_H
#define TRANSFERTOOL_APP_ERRORLOG_H
// APP_ErrorLog.h - Moravel's error reports: the plain-text log Moravel.log in a folder Moravel
// of the user's temporary folder, the text of one entry, and the message shown with a report.

#include "err/ERR_FatalDialog.h"

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace win {
class AppMetaData_t;
}

namespace err {

// The error log, opened for appending. The folder is made private (0700) and must be a real
// folder of the user; the file is never followed through a link. A log that cannot be opened
// leaves the stream failed, and writers test it before they write.
class BasicLogStream_t : public std::ostream {
public:
    // tempFolder empty: $TMPDIR, else /tmp.
    explicit BasicLogStream_t(const std::string& programName, const std::string& tempFolder = {});
    ~BasicLogStream_t() override;
    const std::string& GetPath() const noexcept { return path_; }

private:
    std::unique_ptr<std::streambuf> buffer_;
    std::string path_;
};

// "\nApp: Moravel" and the version, the time with its UTC offset, the system, processor and
// memory, the source location, and the message with a newline when there is one.
std::string EntryText(const ErrorInfo_t& info, const std::string& programName, const std::string& versionText);

// Which message goes with a report: 5603 when the log could not be written, else 5608 (with
// the contact) for builds other than "Release", else 5602.
std::uint32_t ReportMessageId(bool logWritten, const std::string& buildType);

// Appends the entry to the log; the log's path, and whether the entry was written.
struct LogResult_t {
    std::string path;
    bool written = false;
};
LogResult_t AppendToLog(const std::string& entry, const std::string& programName, const std::string& tempFolder = {});

} // namespace err

#endif
