#ifndef ERR_STARTUP_H
#define ERR_STARTUP_H
// ERR_Startup.h - error reporting at program start: reports go to the report file and then to the
// reporter program or the built-in dialog; faults of this run leave a crash record, and the one
// the last run left becomes an Error of the report; the reporter is started with mode 1.

#include <string>

namespace err {

// Once, on the user-interface thread, after the language file and the single-instance check.
void StartErrorReporting(const std::string& productName);

} // namespace err

#endif
