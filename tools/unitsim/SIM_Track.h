#ifndef SIM_TRACK_H
#define SIM_TRACK_H
// SIM_Track.h - the points a simulated unit reports, one a period: a scripted track or one read
// from a GPX file (the track points with times of its first track).

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct TrackPoint_t {
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
    double elevation = 0;  // metres
    std::int64_t time = 0; // seconds since 1970-01-01 UTC
};

class Track_t {
public:
    Track_t() = default;
    explicit Track_t(std::vector<TrackPoint_t> points) : points_(std::move(points)) {}
    // A walk around a small circle starting at the current time, one point a second.
    static Track_t Circle(std::size_t points = 120);
    // The timed points of the file's tracks; glo::FileError_t when it cannot be read,
    // glo::OutOfRange_t when it holds no timed point.
    static Track_t FromGpx(const std::string& path);

    const std::vector<TrackPoint_t>& Points() const noexcept { return points_; }
    // Point n of the replay that starts over at the end: the points again and again, each
    // round later than the one before by the track's span plus one interval, so the times keep
    // increasing (a receiver's clock never goes back). The track must not be empty.
    TrackPoint_t At(std::size_t n) const;
    // The time from the start of one round to the start of the next, in seconds (at least 1).
    std::int64_t RoundSeconds() const;
    bool IsEmpty() const noexcept { return points_.empty(); }

private:
    std::vector<TrackPoint_t> points_;
};

// "2024-05-01T10:00:00Z" (fractions and offsets allowed) as seconds since 1970; false when unreadable.
bool ParseIsoTime(const std::string& text, std::int64_t& seconds);

} // namespace sim

#endif
