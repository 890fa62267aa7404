#ifndef TOOLS_DEMO_DEMOREPLAY_H
#define TOOLS_DEMO_DEMOREPLAY_H
// DemoReplay.h - velmor-demo replay: a recorded track fed as receiver fixes (its times, positions
// and, where the file has them, course and speed) through the map matcher and the navigator as
// Tarvik runs them, guidance to a destination planned from the first fix; one line per fix.

#include <ostream>
#include <string>
#include <vector>

namespace demo {

// One point of a recorded track, as the replay feeds it.
struct ReplayPoint_t {
    double latitude = 0, longitude = 0;  // degrees
    bool hasTime = false;
    std::int64_t seconds = 0;  // since 1970, UTC
    bool hasCourse = false, hasSpeed = false;
    double course = 0, speed = 0;  // degrees, m/s
};

// The points of every track of a GPX file, in file order, with GPX 1.0's course and speed.
// Throws std::exception with the reason when the file cannot be read.
std::vector<ReplayPoint_t> ReadReplayTrack(const std::string& path);

// velmor-demo replay PRODUCT TRACK.gpx --to LAT LON [--shortest]; the exit status (0 when the
// replay ran, whether or not the vehicle arrived; 1 on a failure; 2 on a usage error).
int RunReplay(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace demo

#endif
