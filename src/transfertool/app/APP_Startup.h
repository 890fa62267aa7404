#ifndef TRANSFERTOOL_APP_STARTUP_H
#define TRANSFERTOOL_APP_STARTUP_H
// APP_Startup.h - what Moravel's start-up makes of the exception that ended the frame's run:
// a message of the language file for registry and catalogue failures, a fatal-error report
// for everything else.

#include "err/ERR_FatalDialog.h"

#include <cstdint>
#include <exception>
#include <functional>

namespace app {

struct StartupOutcome_t {
    enum Kind_t { kNormal, kMessage, kFatal } kind = kNormal;
    std::uint32_t stringId = 0;     // kMessage: 106 or 107, with %0 = "Moravel"
    bool logEntry = false;          // kMessage: the failure also goes to the error log
    err::ErrorInfo_t report;        // kFatal, and the log entry of kMessage
};

// Runs body and sorts what it throws: registry errors (106, logged), no product installed (107),
// a damaged product file or installation (106), the system's own errors by their own source,
// standard exceptions by their kind, anything else with an empty message.
StartupOutcome_t RunStartupGuard(const std::function<void()>& body);

} // namespace app

#endif
