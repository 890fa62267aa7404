// QUA_Report.cpp - the report as the reporter shows it.
#include "quaverel/QUA_Report.h"

#include "err/ERR_ClientError.h"
#include "pal/PAL_Folders.h"
#include "xml/XML_Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace quaverel {

namespace {

// Checks the reporter's arguments, reads a program's report file and turns its errors into titles,
// details and one joined text. UnshownCrash and MarkShown work as a pair through a marker file in
// the report folder that holds the time of the last crash shown: the first decides, the second
// records. Both the report and the marker are read by ReadSmall, which answers a failure with
// empty text.
constexpr std::size_t kMaxReport = 16u << 20;
constexpr const char* kShownFile = "/.quaverel-shown";

std::string ReadSmall(const std::string& path, std::size_t limit, bool& present)
{
    present = false;
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. The type and size are then
    // taken from the open descriptor, so they describe the very file that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info{};
    std::string bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= limit) {
        present = true;
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        ssize_t n = 0;
        while (done < bytes.size() && (n = ::read(fd, bytes.data() + done, bytes.size() - done)) > 0) done += static_cast<std::size_t>(n);
        // A read error or a file that shrank ends the loop early; the text is cut to the bytes
        // that arrived, without trailing zeros.
        bytes.resize(done);
    }
    ::close(fd);
    return bytes;
}

} // namespace

std::optional<Arguments_t> ParseArguments(const std::vector<std::string>& arguments)
{
    Arguments_t parsed;
    bool haveMode = false, haveName = false;
    // The words are taken in pairs, in either order, and a repeated option overrides the earlier
    // one. A single word left over is not looked at here; the odd count refuses it below.
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "/Mode") {
            if (arguments[i + 1] != "0" && arguments[i + 1] != "1") return std::nullopt;
            parsed.mode = arguments[i + 1][0] - '0';
            haveMode = true;
        } else if (arguments[i] == "/AppName") {
            parsed.appName = arguments[i + 1];
            haveName = true;
        } else {
            return std::nullopt;
        }
    }
    // A name becomes a folder: nothing that leaves it.
    if (!haveMode || !haveName || arguments.size() % 2 != 0 || parsed.appName.empty() ||
        parsed.appName.find('/') != std::string::npos || parsed.appName == "." || parsed.appName == "..")
        return std::nullopt;
    return parsed;
}

std::string ReportFolder(const std::string& appName) { return pal::UserDataFolder() + "/VELMOR/" + appName + "/ErrorReports"; }

std::vector<ae1::Error_t> ReadErrors(const std::string& folder, std::string& error)
{
    bool present = false;
    const std::string bytes = ReadSmall(folder + "/ErrorReport.xml", kMaxReport, present);
    // With no report, error keeps what the caller put in it, so it should be passed in empty.
    if (!present || bytes.empty()) return {};
    try {
        const auto report = ae1::ReadReport(bytes);
        if (report) return report->errors;
        error = "The file is not an error report.";
    } catch (const xml::Exception_t& e) {
        error = std::string("The error report is damaged: ") + e.what();
    } catch (const std::exception& e) {
        // A value the report cannot hold (a number past 64 bits, say).
        error = std::string("The error report is damaged: ") + e.what();
    }
    return {};
}

std::string Title(const ae1::Error_t& error)
{
    std::string title = error.time + "  " + error.exception.location.fileName + ":" + std::to_string(error.exception.location.line);
    if (error.exception.extra && !error.exception.extra->empty()) title += "  " + error.exception.extra->front();
    return title;
}

std::string Details(const ae1::Error_t& error, Symbolizer_t& symbolizer)
{
    // Drops the summary's first character and relies on there being one, since substr(1) throws on
    // an empty string.
    std::string text = err::ClientError_t(error).GetSummary().substr(1) + "\n";
    if (error.exception.subId) text += "Detail: " + *error.exception.subId + "\n";
    if (!error.exception.stackTrace.empty()) {
        // A trace that begins at the faulting address has no return address in its first entry, so
        // the symbolizer must not step that one back to a call.
        const bool fault = error.exception.programAddress && error.exception.stackTrace.front().address == *error.exception.programAddress;
        text += "\nTrace:\n" + symbolizer.DescribeTrace(error.exception.stackTrace, fault);
    }
    return text;
}

std::string WholeText(const std::vector<ae1::Error_t>& errors, Symbolizer_t& symbolizer)
{
    std::string text;
    for (const ae1::Error_t& error : errors) text += Title(error) + "\n" + Details(error, symbolizer) + "\n";
    return text;
}

std::optional<std::size_t> UnshownCrash(const std::vector<ae1::Error_t>& errors, const std::string& folder)
{
    // Only the newest error is considered: a crash with a later error recorded after it gives
    // none.
    if (errors.empty() || errors.back().exception.location.fileName != "PAL_SIGNALS.CPP") return std::nullopt;
    bool present = false;
    const std::string shown = ReadSmall(folder + kShownFile, 256, present);
    // The comparison is with the exact text MarkShown wrote. Without a marker shown is empty, and
    // a crash that has a time counts as unshown.
    if (shown == errors.back().time) return std::nullopt;
    return errors.size() - 1;
}

void MarkShown(const ae1::Error_t& error, const std::string& folder)
{
    const std::string path = folder + kShownFile;
    // Written beside the marker and renamed over it, so a reader finds the old time or the new
    // one, not a half-written file. The inner block closes the stream before the rename.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << error.time;
    }
    ::rename(temporary.c_str(), path.c_str());
}

} // namespace quaverel
