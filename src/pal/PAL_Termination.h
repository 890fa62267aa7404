#ifndef PAL_TERMINATION_H
#define PAL_TERMINATION_H
// PAL_Termination.h - the requests to end that the desktop or a user sends (SIGTERM at logout or
// from kill, SIGHUP when the terminal goes): turned into a byte on a pipe that the program's event
// loop watches, so that the program ends as its own Exit command ends it. The handler does
// nothing else: no memory, no locks, no file but the pipe.

namespace pal {

// Installs the handlers once per process (later calls return the same descriptor). The
// descriptor is the pipe's reading end, non-blocking; readable when a request came.
int TerminationRequestFd();

// Reads what is waiting on the pipe; the last signal number received, 0 when none was.
int TakeTerminationRequest();

} // namespace pal

#endif
