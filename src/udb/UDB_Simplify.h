#ifndef UDB_SIMPLIFY_H
#define UDB_SIMPLIFY_H
// UDB_Simplify.h - thinning a run of a track by Douglas-Peucker with a horizontal and a vertical
// tolerance, repeated with growing tolerances until the run keeps no more than the wanted number
// of points; and the worker thread that runs it behind a progress display.
//
// The horizontal deviation is the offset from the chord along the chord's minor axis in
// semicircles (a longitude offset scaled by the cosine of the latitude), in metres; the vertical
// deviation is the height above the straight altitude profile along the chord (points below it
// never count). A chord of zero length measures the distance from its start instead, and its
// altitude profile is flat. The passes use an explicit stack: no recursion depth comes from the data.
// The search for a split point skips runs of points whose bounding box cannot hold a larger
// deviation, and so finds the same point as a scan of every point, without the scan's quadratic
// time on tracks (saw-teeth) whose every split falls next to an end of the chord.

#include "thr/THR_Event.h"
#include "thr/THR_Progress.h"
#include "udb/UDB_Track.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace udb {

struct SimplifyPass_t {
    double horizontal;  // smallest horizontal deviation that forced a split (DBL_MAX: none)
    double vertical;    // the same for the vertical deviation
    std::size_t kept;   // points kept between the ends
};

constexpr double kStartHorizontalTolerance = 10.0;
constexpr double kStartVerticalTolerance = 1.5;

// The points of one run in the form the passes work on: their coordinates and altitudes only,
// so that making a run copies no track point.
class SimplifyRun_t {
public:
    explicit SimplifyRun_t(const std::vector<Trackpoint_t>& points);
    // The points of the track from one index to the other, both included, read block by block.
    // The terminate test runs every few thousand points: when it says stop, glo::Terminate_t is
    // thrown (a million points take tens of milliseconds to read).
    SimplifyRun_t(const Track_t& track, std::size_t fromIndex, std::size_t toIndex,
                  const std::function<bool()>& terminate = {});

    // One pass over the surviving points with the tolerances. The terminate test runs before the
    // first step and then after every few steps or every few thousand points they spanned: when
    // it says stop, glo::Terminate_t is thrown and what was erased stays erased. The progress
    // hears of the points removed in batches of about a thousandth of its total.
    SimplifyPass_t Pass(double horizontal, double vertical, thr::Progress_t* progress,
                        const std::function<bool()>& terminate);
    // Passes with growing tolerances until at most target points remain (target >= 2).
    void Reduce(std::size_t target, thr::Progress_t* progress, const std::function<bool()>& terminate);

    std::size_t Remaining() const noexcept { return alive_.size(); }
    // The indices of the surviving points among those the run was made of, in order.
    const std::vector<std::uint32_t>& Kept() const noexcept { return alive_; }

    // The largest deviations between alive_[a] and alive_[b] and the split point's position.
    struct Farthest_t {
        double horizontal = 0;
        double vertical = 0;
        std::size_t split = 0;
    };
    Farthest_t FindFarthestPoint(std::size_t a, std::size_t b) const;

private:
    // A box over consecutive surviving points: the bounds a split search prunes with.
    struct Bounds_t {
        std::int32_t south, north, west, east;
        double highest;  // highest altitude (-infinity when no point has one; NaN never counts)
    };
    struct Chord_t;
    template <class Offset, class Bound>
    std::size_t FirstOfLargest(std::size_t first, std::size_t last, const Offset& offset, const Bound& bound,
                               double& largest) const;
    double VerticalOffset(const Chord_t& chord, std::size_t k) const;
    static Bounds_t Union(const Bounds_t& l, const Bounds_t& r);
    void Resize(std::size_t n);
    void Set(std::size_t k, const geo::Position_t& p);
    // Drops the points the last pass erased; the bounds are rebuilt only for a pass to come.
    void Compact(bool rebuildBounds = true);
    void BuildBounds();

    // alive_[k] is the index of the k-th surviving point; the arrays after it hold that point's
    // 32-bit coordinates and altitude (hasAltitude_ tells whether it has one), apart so that the
    // scans over them stay in few cache lines.
    std::vector<std::uint32_t> alive_;
    std::vector<bool> dead_;
    struct Coordinates_t {
        std::int32_t lat, lon;
    };
    std::vector<Coordinates_t> coordinates_;
    std::vector<double> altitudes_;
    std::vector<std::uint8_t> hasAltitude_;
    // The bounds of runs of kLeafPoints surviving points (leaves): spans_[spanLevels_[j] + i]
    // covers the 2^j leaves from leaf i. Those with i a multiple of 2^j form a binary tree to
    // search down; any run of whole leaves is also covered by just two of them, a test in two
    // steps that rejects most runs.
    std::vector<Bounds_t> spans_;
    std::vector<std::size_t> spanLevels_;
};

// Reduces the run [from, to] of the track (both ends stay) to at most target points; below 2
// nothing happens, at 2 every inner point goes. Throws glo::Terminate_t when the event is set
// (the points erased so far stay erased).
void SimplifyTrack(Track_t& track, Track_t::PointIterator_t from, Track_t::PointIterator_t to, std::uint32_t target,
                   thr::Progress_t* progress, const thr::Event_t* terminate);
// The same; without keepPartial a terminated run leaves the track as it was (no copy of the points
// that remain: for an owner that throws the track away when the user cancels).
void SimplifyTrack(Track_t& track, Track_t::PointIterator_t from, Track_t::PointIterator_t to, std::uint32_t target,
                   thr::Progress_t* progress, const thr::Event_t* terminate, bool keepPartial);

// Runs SimplifyTrack on a thread of its own; the owner keeps the track untouched until Join.
// finished, when given, is called on the worker's thread as its last act (however it ended), so
// that a window can be told to Join; keepPartial as for SimplifyTrack.
class SimplifyWorker_t {
public:
    SimplifyWorker_t(Track_t& track, std::size_t fromIndex, std::size_t toIndex, std::uint32_t target,
                     thr::Progress_t& progress, std::function<void()> finished = {}, bool keepPartial = true);
    ~SimplifyWorker_t();
    SimplifyWorker_t(const SimplifyWorker_t&) = delete;
    SimplifyWorker_t& operator=(const SimplifyWorker_t&) = delete;

    void Terminate() { terminate_.Set(); }
    // Waits for the worker; true when it finished, false when it was terminated. Any other failure
    // is thrown here.
    bool Join();

private:
    thr::Event_t terminate_;
    std::exception_ptr failure_;
    bool terminated_ = false;
    std::thread thread_;
};

} // namespace udb

#endif
