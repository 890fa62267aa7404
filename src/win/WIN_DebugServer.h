#ifndef WIN_DEBUGSERVER_H
#define WIN_DEBUGSERVER_H
// WIN_DebugServer.h - a component's debug text log: silent unless DebugLoggingOn, opened for
// appending on the first write with a banner line per run, each line begun by the time of day.
// A run's first write makes the log anew through the safe file replacement (the earlier runs'
// lines kept, the banner after them) and appends to that file. The file is private (mode 0600,
// an older one made so too) and never followed through a symbolic link. One log object is
// written by one thread at a time; it reports no failure of its own file.

#include "glo/GLO_NonCopyable.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace win {

// Off at start; start-up turns it on (setting "ShowDebug") before any component writes a log.
extern std::atomic<bool> DebugLoggingOn;

// Makes a run's log at path anew through the safe file replacement: the earlier runs' bytes are
// copied into a private temporary that then replaces the log. Returns a descriptor (close-on-exec,
// appending) of the new file for this run's lines, or -1 with the reason in error. Only a plain
// file of this user is carried over: a device, another user's file, a folder or a symbolic link in
// the log's place is left as it is and gives -1. Every debug log is opened through this.
int OpenRunLog(const std::string& path, std::string& error);

class DebugServer_t : public glo::NonCopyable_t {
public:
    // fileName is opened relative to the current folder. Nothing is opened yet.
    explicit DebugServer_t(std::string fileName);
    virtual ~DebugServer_t();

    // Writes text after the line's prefix; a text holding a line feed flushes and ends the line.
    void Write(const char* text);
    // Writes text as it stands: neither ends the line nor flushes.
    DebugServer_t& Write(const std::string& text);
    DebugServer_t& Write(std::uint32_t value);
    DebugServer_t& Write(std::int32_t value);
    DebugServer_t& Write(double value);

    const std::string& GetFileName() const noexcept { return fileName_; }

protected:
    // The line prefix: the local time forced to 24 hours and ":", once per line.
    virtual void WritePrefix();
    // For derived prefixes: the open stream (null before the first write), and the line flag.
    std::ostream* GetStream() noexcept { return stream_.get(); }
    bool IsLineStarted() const noexcept { return lineStarted_; }
    void SetLineStarted(bool started) noexcept { lineStarted_ = started; }

    // "HH:MM:SS" of the local clock, or "00:00:00  " when it cannot be had.
    static std::string ClockText();
    // The local date in the short form of the user's LC_TIME locale (read from the environment).
    static std::string DateText();

private:
    void Open();
    // Opens on first use and writes the prefix; false when logging is off.
    bool Begin();

    // Declared first: the stream goes before the buffer it writes to.
    std::unique_ptr<std::streambuf> buffer_;
    std::unique_ptr<std::ostream> stream_;
    bool lineStarted_ = false;
    bool openPending_ = true;
    std::string fileName_;
};

} // namespace win

#endif
