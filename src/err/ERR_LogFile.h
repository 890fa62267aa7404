#ifndef ERR_LOGFILE_H
#define ERR_LOGFILE_H
// ERR_LogFile.h - the error report file ("ErrorReport.xml") of one report: opened and locked for
// the report's length, read, appended to and rewritten whole.
//
// The file lies in a folder only its owner can enter ($XDG_DATA_HOME/VELMOR/<program>/ErrorReports).
// A lock file beside it keeps two reports apart: the second one fails with win::FileError_t.
// Every rewrite goes to a temporary beside the file that is renamed over it, so the file always
// holds the old report or the new one. A file that is damaged, breaks its schema, has another
// root, is larger than kMaxReportSize or is not a plain file is replaced.
//
// A report as this class last wrote it (its SHA-256 is kept beside it in the private folder) is
// not parsed again to append to it: the new error is written after the others, so that the
// 1,000th error costs no more than the first. Any other file is read and validated in full.

#include "err/AE1_ErrorReport.h"
#include "glo/GLO_NonCopyable.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace err {

class ClientError_t;

class LogFile_t : public glo::NonCopyable_t {
public:
    static constexpr std::size_t kMaxReportSize = 16u << 20;
    static constexpr const char* kFileName = "ErrorReport.xml";

    // The file of the running program (GetPath).
    LogFile_t();
    // The file in a given folder (tests, the reporter).
    explicit LogFile_t(const std::string& folder);
    ~LogFile_t();

    void Append(const ClientError_t& error);
    void Append(const ae1::Error_t& error);
    // The whole report as the file holds it; empty without a report.
    std::string GetReportText() const;
    // Null without a report.
    const ae1::ErrorReport_t* GetReport() const;

    // The folder of the running program's report (made on first use) and the file in it.
    static std::string GetFolder();
    static std::string GetPath();
    // The folder of a program's report below the user's data folder; not made.
    static std::string FolderOf(const std::string& productName);

private:
    void Open();
    void Recreate();
    void Save(const std::string& text);

    std::string folder_;
    std::string path_;
    int lock_ = -1;
    // The report's text as the file holds it (empty: no report), and the report parsed from it
    // when it was read in full or asked for.
    std::string text_;
    mutable glo::SmartPtr_t<ae1::ErrorReport_t> report_;
};

// The report's text with one more error after the others, when the text is one that
// ae1::WriteReport wrote (its last end tag is the root's, unprefixed); none otherwise.
std::optional<std::string> AppendToReportText(const std::string& text, const ae1::Error_t& error);

} // namespace err

#endif
