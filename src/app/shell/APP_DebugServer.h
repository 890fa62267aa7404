#ifndef APP_DEBUGSERVER_H
#define APP_DEBUGSERVER_H
// APP_DebugServer.h - a component's debug text log in the program's data folder. Silent unless
// debug logging is on (win::DebugLoggingOn, "ShowDebug" at start-up). A run's first write makes
// the log anew through the safe file replacement (win::OpenRunLog: the earlier runs' lines kept,
// a banner line after them) and appends to that file; each line begun by the time of day. The
// file is private (0600) and never followed through a symbolic link; a log that cannot be made
// stays silent.

#include "glo/GLO_NonCopyable.h"

#include <cstdint>
#include <string>

namespace app {

class DebugServer_t : public glo::NonCopyable_t {
public:
    // fileName: a plain name ("ColorScheme_Debug.txt"), placed in folder (the data folder when
    // empty). A name with a "/" or ".." is an assertion failure.
    explicit DebugServer_t(std::string fileName, std::string folder = {});
    ~DebugServer_t();

    // Text after the line prefix; a line feed in it ends the line and flushes.
    DebugServer_t& Write(const std::string& text);
    DebugServer_t& Write(std::int64_t value);
    DebugServer_t& Write(double value);

    const std::string& GetPath() const noexcept { return path_; }
    // Whether the file is open (false before the first write, and when it cannot be opened).
    bool IsOpen() const noexcept { return fd_ >= 0; }
    // Why the file could not be opened (empty while it is open or not tried yet).
    const std::string& GetError() const noexcept { return error_; }

private:
    bool Begin();
    void Put(const std::string& bytes);

    std::string name_, folder_, path_, error_;
    int fd_ = -1;
    bool openTried_ = false;
    bool lineStarted_ = false;
};

} // namespace app

#endif
