#ifndef DEMO_DEMOGPX_H
#define DEMO_DEMOGPX_H
// DemoGpx.h - "velmor-demo gpx FILE" and "velmor-demo gpx-export UDB OUT": a GPX file imported
// into user data as Tarvik imports it, and user data written as a GPX file, for scripts.

#include <iosfwd>

namespace demo {

// argv holds the words after "gpx": FILE [--udb OUT]. Prints what the import of the file keeps:
// the counts, times, bounds and each track's and route's length, then one "warning:" line for
// each thing it could not keep; with --udb the user data it made is saved as a user-data file. Returns the exit status: 0 imported, 1 refused (the reason on err), 2 usage.
int RunGpx(int argc, char** argv, std::ostream& out, std::ostream& err);

// argv holds the words after "gpx-export": UDB OUT [--gpx10]. Writes the user-data file's
// waypoints, routes and tracks as a GPX 1.1 (or 1.0) file. Exit status as RunGpx.
int RunGpxExport(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace demo

#endif
