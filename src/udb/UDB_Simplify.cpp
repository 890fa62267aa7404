#include "udb/UDB_Simplify.h"

#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

namespace udb {

namespace {

constexpr double kSimplifyMetresPerSemicircle = 0.009330691929342794;
constexpr double kSimplifySemicirclesPerRadian = 683565275.5764323;
constexpr double kSimplifyEarthRadius = 6378137.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Points per leaf of the bounds tree; ranges up to two leaves long are scanned without it.
constexpr std::size_t kLeafPoints = 16;
// Within this central angle (radians) the great-circle distance with its flattening correction
// stays within 2 % of the radius times the angle, which bounds it from the latitude gap below
// and from the latitude and longitude spans above.
constexpr double kBoundedArc = 0.5;
// The stop test while a run is read (every so many blocks of about a hundred points) and while
// a pass runs (after so many steps, or once the steps spanned so many points).
constexpr std::size_t kStopTestBlocks = 64;
constexpr std::size_t kStopTestSteps = 64;
constexpr std::size_t kStopTestSpan = 1 << 16;

struct SimplifyFrame_t {
    std::size_t a, b;
    bool hChain, vChain;  // every enclosing split was forced by this kind of deviation
};

} // namespace

// The chord from A to B as the offsets of the points between them are measured.
struct SimplifyRun_t::Chord_t {
    double lat, lon;  // of A, semicircles
    bool zero, lonMajor;
    double u, cosA;
    bool hasSlope;
    double altitude, w;  // A's altitude and the slope of the altitude profile (metres per metre)
    geo::Position_t position;

    // The offset of a point from the chord, for each form of chord apart so that a scan does
    // not ask the form at every point.
    enum Form_t { kZero, kLonMajor, kLatMajor };
    template <Form_t form>
    double Horizontal(const Coordinates_t& p) const
    {
        const double dy = p.lat - lat;
        const double dx = p.lon - lon;
        if (form == kZero) return std::hypot(dy, dx * cosA);
        return form == kLonMajor ? std::fabs(dy - dx * u) : std::fabs(dx - dy * u);
    }

    // No point of the box has a larger horizontal offset. Off a zero chord the offset is linear
    // in each coordinate and every rounding step is monotonic, so the corners give the bound
    // exactly as the points would; the distance off a zero chord gets a margin for its rounding.
    template <Form_t form>
    double HorizontalBound(const Bounds_t& box) const
    {
        const double north = box.north - lat, south = box.south - lat;
        const double east = box.east - lon, west = box.west - lon;
        if (form == kZero) {
            const double dy = std::max(std::fabs(north), std::fabs(south));
            const double dx = std::max(std::fabs(east), std::fabs(west));
            return std::hypot(dy, dx * std::fabs(cosA)) * (1 + 1e-12);
        }
        const bool rising = u >= 0;
        const double high = form == kLonMajor ? north - (rising ? west : east) * u : east - (rising ? south : north) * u;
        const double low = form == kLonMajor ? south - (rising ? east : west) * u : west - (rising ? north : south) * u;
        return std::max(std::fabs(high), std::fabs(low));
    }

    // No point of the box rises higher above the altitude profile (infinity when that cannot be
    // bounded cheaply: far points, altitudes that are not finite).
    double VerticalBound(const Bounds_t& box) const
    {
        if (box.highest == -kInfinity) return -kInfinity;  // no point of the box has an altitude
        const double rise = box.highest - altitude;
        if (!std::isfinite(rise)) return kInfinity;
        if (w == 0) return rise;
        const double latSpan = std::max(std::fabs(box.north - lat), std::fabs(box.south - lat));
        const double lonSpan = std::max(std::fabs(box.east - lon), std::fabs(box.west - lon));
        const double farArc = (latSpan + lonSpan) / kSimplifySemicirclesPerRadian;
        if (!(farArc <= kBoundedArc)) return kInfinity;
        double bound;
        if (w > 0) {
            const double latGap = std::max({0.0, box.south - lat, lat - box.north});
            const double near = latGap / kSimplifySemicirclesPerRadian * kSimplifyEarthRadius * 0.98 - 1e-6;
            bound = rise - std::max(0.0, near) * w;
        } else {
            bound = rise - (farArc * kSimplifyEarthRadius * 1.02 + 1e-6) * w;
        }
        bound += 1e-9 * (std::fabs(rise) + std::fabs(bound)) + 1e-9;
        return std::isnan(bound) ? kInfinity : bound;
    }
};

SimplifyRun_t::SimplifyRun_t(const std::vector<Trackpoint_t>& points)
{
    Resize(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) Set(k, points[k].position);
    BuildBounds();
}

SimplifyRun_t::SimplifyRun_t(const Track_t& track, std::size_t fromIndex, std::size_t toIndex,
                             const std::function<bool()>& terminate)
{
    const std::size_t count = track.PointCount();
    if (fromIndex > toIndex || toIndex >= count) return;
    if (terminate && terminate()) throw glo::Terminate_t("UDB_Track", __LINE__);
    Resize(toIndex - fromIndex + 1);
    // Straight through the blocks (each after the first repeats its predecessor's last point):
    // a point iterator's steps would cost more than the copy.
    const std::vector<Track_t::Block_t>& blocks = track.Blocks();
    std::size_t index = 0, k = 0;
    for (std::size_t b = 0; b < blocks.size() && index <= toIndex; ++b) {
        const std::vector<Trackpoint_t>& points = blocks[b].points;
        const std::size_t own = b == 0 ? 0 : 1;
        const std::size_t n = points.size() - own;
        if (index + n > fromIndex) {
            const std::size_t first = fromIndex > index ? fromIndex - index : 0;
            const std::size_t last = std::min(n, toIndex + 1 - index);
            for (std::size_t i = first; i < last; ++i) Set(k++, points[own + i].position);
        }
        index += n;
        if (b % kStopTestBlocks == kStopTestBlocks - 1 && terminate && terminate())
            throw glo::Terminate_t("UDB_Track", __LINE__);
    }
    glo::Assert(k == alive_.size(), "UDB_Track", __LINE__);
    BuildBounds();
}

void SimplifyRun_t::Resize(std::size_t n)
{
    alive_.resize(n);
    for (std::size_t k = 0; k < n; ++k) alive_[k] = static_cast<std::uint32_t>(k);
    dead_.assign(n, false);
    coordinates_.resize(n);
    altitudes_.resize(n);
    hasAltitude_.resize(n);
}

void SimplifyRun_t::Set(std::size_t k, const geo::Position_t& p)
{
    coordinates_[k] = {p.GetLatitude(), p.GetLongitude()};
    const auto& elevation = p.GetElevation();
    hasAltitude_[k] = elevation.IsSet() ? 1 : 0;
    altitudes_[k] = elevation.IsSet() ? elevation.Get() : 0.0;
}

SimplifyRun_t::Bounds_t SimplifyRun_t::Union(const Bounds_t& l, const Bounds_t& r)
{
    return {std::min(l.south, r.south), std::max(l.north, r.north), std::min(l.west, r.west),
            std::max(l.east, r.east), std::max(l.highest, r.highest)};
}

void SimplifyRun_t::BuildBounds()
{
    const std::size_t m = alive_.size();
    const std::size_t leaves = (m + kLeafPoints - 1) / kLeafPoints;
    std::size_t total = 0;
    for (std::size_t width = 1; width <= leaves; width *= 2) total += leaves + 1 - width;
    spans_.clear();
    spans_.reserve(total);
    for (std::size_t first = 0; first < m; first += kLeafPoints) {
        Bounds_t leaf{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), -kInfinity};
        for (std::size_t k = first; k < std::min(m, first + kLeafPoints); ++k) {
            const Coordinates_t c = coordinates_[k];
            leaf.south = std::min(leaf.south, c.lat);
            leaf.north = std::max(leaf.north, c.lat);
            leaf.west = std::min(leaf.west, c.lon);
            leaf.east = std::max(leaf.east, c.lon);
            // A NaN altitude never counts; an infinite one makes the bound infinite.
            if (hasAltitude_[k] != 0 && altitudes_[k] > leaf.highest) leaf.highest = altitudes_[k];
        }
        spans_.push_back(leaf);
    }
    spanLevels_.assign(1, 0);
    for (std::size_t width = 2; width <= leaves; width *= 2) {
        const std::size_t below = spanLevels_.back();
        spanLevels_.push_back(spans_.size());
        for (std::size_t i = 0; i + width <= leaves; ++i)
            spans_.push_back(Union(spans_[below + i], spans_[below + i + width / 2]));
    }
}

// The position in [first, last] of the first of the largest offsets above largest (which comes
// in at 0 and leaves as that offset), or kNone. The offsets are the ones a plain scan computes;
// the bounds only skip boxes that cannot hold a larger offset, or an equal one further ahead, so
// the answer is the plain scan's.
template <class Offset, class Bound>
std::size_t SimplifyRun_t::FirstOfLargest(std::size_t first, std::size_t last, const Offset& offset,
                                          const Bound& bound, double& largest) const
{
    std::size_t found = kNone;
    // Points after every point seen so far: only a larger offset counts.
    const auto scanAhead = [&](std::size_t lo, std::size_t hi) {
        for (std::size_t k = lo; k < hi; ++k) {
            const double value = offset(k);
            if (value > largest) {
                largest = value;
                found = k;
            }
        }
    };
    const auto consider = [&](std::size_t lo, std::size_t hi) {
        for (std::size_t k = lo; k < hi; ++k) {
            const double value = offset(k);
            if (value > largest || (value == largest && largest > 0 && k < found)) {
                largest = value;
                found = k;
            }
        }
    };
    if (last < first) return kNone;
    const std::size_t firstLeaf = first / kLeafPoints, lastLeaf = last / kLeafPoints;
    if (lastLeaf - firstLeaf < 3) {
        scanAhead(first, last + 1);
        return found;
    }
    const auto worth = [&](double most, std::size_t from) {
        return most > largest || (most == largest && largest > 0 && from < found);
    };
    // The partial leaves at the ends first, plainly: next to the ends is where the largest offset
    // lies when every split falls next to an end, the case that makes a plain scan quadratic. The
    // last leaf's box holds its part in the range.
    scanAhead(first, (firstLeaf + 1) * kLeafPoints);
    if (worth(bound(spans_[lastLeaf]), lastLeaf * kLeafPoints)) scanAhead(lastLeaf * kLeafPoints, last + 1);
    const std::size_t middle = lastLeaf - firstLeaf - 1;
    std::size_t level = 0;
    while ((std::size_t{2} << level) <= middle) ++level;
    const std::size_t width = std::size_t{1} << level;
    const Bounds_t& head = spans_[spanLevels_[level] + firstLeaf + 1];
    const Bounds_t& tail = spans_[spanLevels_[level] + lastLeaf - width];
    if (!worth(bound(head), (firstLeaf + 1) * kLeafPoints) && !worth(bound(tail), (lastLeaf - width) * kLeafPoints))
        return found;
    struct Visit_t {
        std::size_t level, leaf;  // the 2^level leaves from this one
        double bound;
    };
    const auto visit = [&](std::size_t level, std::size_t leaf) {
        return Visit_t{level, leaf, bound(spans_[spanLevels_[level] + leaf])};
    };
    // The whole leaves between, in aligned runs: at most two per width.
    Visit_t cover[2 * 64];
    std::size_t covers = 0;
    for (std::size_t leaf = firstLeaf + 1; leaf < lastLeaf;) {
        std::size_t level = 0;
        while (leaf % (std::size_t{2} << level) == 0 && leaf + (std::size_t{2} << level) <= lastLeaf) ++level;
        const Visit_t v = visit(level, leaf);
        if (worth(v.bound, leaf * kLeafPoints)) cover[covers++] = v;
        leaf += std::size_t{1} << level;
    }
    // Highest bound first, the leftmost of equal ones: the largest offset is then found early and
    // prunes the rest.
    std::sort(cover, cover + covers, [](const Visit_t& x, const Visit_t& y) {
        return x.bound > y.bound || (x.bound == y.bound && x.leaf < y.leaf);
    });
    Visit_t stack[2 * 64 + 2];
    for (std::size_t c = 0; c < covers; ++c) {
        std::size_t depth = 0;
        stack[depth++] = cover[c];
        while (depth > 0) {
            const Visit_t v = stack[--depth];
            if (!worth(v.bound, v.leaf * kLeafPoints)) continue;
            if (v.level == 0) {
                consider(v.leaf * kLeafPoints, (v.leaf + 1) * kLeafPoints);
                continue;
            }
            const Visit_t left = visit(v.level - 1, v.leaf);
            const Visit_t right = visit(v.level - 1, v.leaf + (std::size_t{1} << (v.level - 1)));
            const bool rightFirst = right.bound > left.bound;
            stack[depth++] = rightFirst ? left : right;
            stack[depth++] = rightFirst ? right : left;
        }
    }
    return found;
}

double SimplifyRun_t::VerticalOffset(const Chord_t& chord, std::size_t k) const
{
    if (hasAltitude_[k] == 0) return -kInfinity;  // never counts
    const geo::Position_t p(coordinates_[k].lat, coordinates_[k].lon);
    return (altitudes_[k] - chord.altitude) - geo::Distance(chord.position, p) * chord.w;
}

SimplifyRun_t::Farthest_t SimplifyRun_t::FindFarthestPoint(std::size_t a, std::size_t b) const
{
    const Coordinates_t& A = coordinates_[a];
    const Coordinates_t& B = coordinates_[b];
    Chord_t chord;
    chord.lat = A.lat;
    chord.lon = A.lon;
    const double dLat = static_cast<double>(B.lat) - A.lat;
    const double dLon = static_cast<double>(B.lon) - A.lon;
    chord.zero = dLat == 0 && dLon == 0;
    chord.lonMajor = dLat == 0 || std::fabs(dLat) <= std::fabs(dLon);
    chord.u = chord.lonMajor ? (dLat == 0 ? 0.0 : dLat / dLon) : dLon / dLat;
    chord.cosA = chord.zero ? std::cos(A.lat / kSimplifySemicirclesPerRadian) : 0.0;
    chord.hasSlope = hasAltitude_[a] != 0 && hasAltitude_[b] != 0;
    chord.altitude = altitudes_[a];
    chord.w = 0;
    if (chord.hasSlope) {
        chord.position = geo::Position_t(A.lat, A.lon);
        const double length = geo::Distance(chord.position, geo::Position_t(B.lat, B.lon));
        chord.w = length > 0 ? (altitudes_[b] - altitudes_[a]) / length : 0.0;  // a zero chord has a flat profile
    }
    Farthest_t f;
    f.split = a;
    if (b <= a + 1) return f;
    const auto horizontal = [&](auto form) {
        constexpr Chord_t::Form_t kForm = decltype(form)::value;
        return FirstOfLargest(
            a + 1, b - 1, [&](std::size_t k) { return chord.Horizontal<kForm>(coordinates_[k]); },
            [&](const Bounds_t& box) { return chord.HorizontalBound<kForm>(box); }, f.horizontal);
    };
    using Form_t = Chord_t::Form_t;
    const std::size_t byH = chord.zero       ? horizontal(std::integral_constant<Form_t, Chord_t::kZero>())
                            : chord.lonMajor ? horizontal(std::integral_constant<Form_t, Chord_t::kLonMajor>())
                                             : horizontal(std::integral_constant<Form_t, Chord_t::kLatMajor>());
    std::size_t byV = kNone;
    if (chord.hasSlope) {
        const bool bounded = std::isfinite(chord.w) && std::isfinite(chord.altitude);
        byV = FirstOfLargest(
            a + 1, b - 1, [&](std::size_t k) { return VerticalOffset(chord, k); },
            [&](const Bounds_t& box) { return bounded ? chord.VerticalBound(box) : kInfinity; }, f.vertical);
    }
    // The split is the last point that raised either maximum: the later of the two first maxima.
    if (byH != kNone) f.split = byH;
    if (byV != kNone && (byH == kNone || byV > byH)) f.split = byV;
    if (f.horizontal > 0 && !chord.lonMajor && !chord.zero)
        f.horizontal *= std::cos(coordinates_[f.split].lat / kSimplifySemicirclesPerRadian);
    f.horizontal *= kSimplifyMetresPerSemicircle;
    return f;
}

SimplifyPass_t SimplifyRun_t::Pass(double hTolerance, double vTolerance, thr::Progress_t* progress,
                                   const std::function<bool()>& terminate)
{
    SimplifyPass_t result{DBL_MAX, DBL_MAX, 0};
    if (alive_.size() < 2) return result;
    // Grown by hand: a push is then a store, which counts when nearly every point splits.
    std::vector<SimplifyFrame_t> stack(64);
    std::size_t depth = 0;
    const auto push = [&](const SimplifyFrame_t& frame) {
        if (depth == stack.size()) stack.resize(2 * depth);
        stack[depth++] = frame;
    };
    // The progress and the stop test each take a lock: they are not asked at every step.
    const std::uint32_t batch = progress != nullptr ? std::max<std::uint32_t>(1, progress->GetTotal() / 1000) : 0;
    std::uint32_t removed = 0;
    const auto report = [&] {
        if (progress != nullptr && removed > 0) progress->Add(removed);
        removed = 0;
    };
    std::size_t steps = kStopTestSteps, span = 0;
    push({0, alive_.size() - 1, true, true});
    try {
        while (depth > 0) {
            const SimplifyFrame_t frame = stack[--depth];
            if (terminate && (steps >= kStopTestSteps || span >= kStopTestSpan)) {
                steps = span = 0;
                if (terminate()) throw glo::Terminate_t("UDB_Track", __LINE__);
            }
            ++steps;
            span += frame.b - frame.a;
            if (frame.b <= frame.a + 1) continue;
            const Farthest_t f = FindFarthestPoint(frame.a, frame.b);
            const bool byH = f.horizontal > hTolerance;
            const bool byV = f.vertical > vTolerance;
            if (byH || byV) {
                if (frame.hChain && byH) result.horizontal = std::min(result.horizontal, f.horizontal);
                if (frame.vChain && byV) result.vertical = std::min(result.vertical, f.vertical);
                ++result.kept;
                push({f.split, frame.b, frame.hChain && byH, frame.vChain && byV});
                push({frame.a, f.split, frame.hChain && byH, frame.vChain && byV});
                continue;
            }
            for (std::size_t k = frame.a + 1; k < frame.b; ++k) dead_[alive_[k]] = true;
            removed += static_cast<std::uint32_t>(frame.b - frame.a - 1);
            if (removed >= batch) report();
        }
    } catch (...) {
        // No pass follows a stop: the bounds are not needed again.
        report();
        Compact(false);
        throw;
    }
    report();
    Compact();
    return result;
}

void SimplifyRun_t::Compact(bool rebuildBounds)
{
    std::size_t j = 0;
    for (std::size_t k = 0; k < alive_.size(); ++k) {
        if (dead_[alive_[k]]) continue;
        alive_[j] = alive_[k];
        coordinates_[j] = coordinates_[k];
        altitudes_[j] = altitudes_[k];
        hasAltitude_[j] = hasAltitude_[k];
        ++j;
    }
    if (j == alive_.size()) return;
    alive_.resize(j);
    coordinates_.resize(j);
    altitudes_.resize(j);
    hasAltitude_.resize(j);
    if (rebuildBounds) BuildBounds();
}

void SimplifyRun_t::Reduce(std::size_t target, thr::Progress_t* progress, const std::function<bool()>& terminate)
{
    double h = kStartHorizontalTolerance;
    double v = kStartVerticalTolerance;
    std::size_t n = alive_.size();
    while (n > target) {
        const SimplifyPass_t pass = Pass(h, v, progress, terminate);
        if (pass.horizontal > h) h = pass.horizontal + kStartHorizontalTolerance;
        if (pass.vertical > v) v = pass.vertical + kStartVerticalTolerance;
        n = pass.kept + 2;
    }
}

namespace {

// Puts the survivors of the run back between the points before and after it.
void ApplyRun(Track_t& track, std::size_t fromIndex, std::size_t toIndex, const SimplifyRun_t& run)
{
    // Only the points that stay are copied, block by block: a run reduced from a million points
    // to a thousand copies a thousand (a point's optional fields are allocations of their own).
    std::vector<Trackpoint_t> result;
    result.reserve(track.PointCount() - (toIndex + 1 - fromIndex) + run.Remaining());
    const std::vector<std::uint32_t>& kept = run.Kept();
    const std::vector<Track_t::Block_t>& blocks = track.Blocks();
    std::size_t next = 0, index = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::vector<Trackpoint_t>& points = blocks[b].points;
        const std::size_t own = b == 0 ? 0 : 1;
        const std::size_t n = points.size() - own;
        if (index + n <= fromIndex || index > toIndex) {
            result.insert(result.end(), points.begin() + static_cast<std::ptrdiff_t>(own), points.end());
        } else {
            for (std::size_t i = index; i < std::min(index + n, fromIndex); ++i) result.push_back(points[own + i - index]);
            for (; next < kept.size() && fromIndex + kept[next] < index + n; ++next)
                result.push_back(points[own + fromIndex + kept[next] - index]);
            for (std::size_t i = std::max(index, toIndex + 1); i < index + n; ++i) result.push_back(points[own + i - index]);
        }
        index += n;
    }
    track.AssignPoints(std::move(result));
}

} // namespace

void SimplifyTrack(Track_t& track, Track_t::PointIterator_t from, Track_t::PointIterator_t to, std::uint32_t target,
                   thr::Progress_t* progress, const thr::Event_t* terminate)
{
    SimplifyTrack(track, from, to, target, progress, terminate, true);
}

void SimplifyTrack(Track_t& track, Track_t::PointIterator_t from, Track_t::PointIterator_t to, std::uint32_t target,
                   thr::Progress_t* progress, const thr::Event_t* terminate, bool keepPartial)
{
    if (target < 2 || from.IsEnd() || to.IsEnd() || from == to) return;
    const std::size_t fromIndex = track.IndexOf(from);
    const std::size_t toIndex = track.IndexOf(to);
    if (toIndex <= fromIndex) return;
    const std::function<bool()> stop = [terminate] { return terminate != nullptr && terminate->Wait(0); };
    SimplifyRun_t run(track, fromIndex, toIndex, stop);
    try {
        if (target == 2) {
            if (progress != nullptr) progress->Add(static_cast<std::uint32_t>(toIndex - fromIndex - 1));
            run.Pass(DBL_MAX, DBL_MAX, nullptr, {});
        } else {
            run.Reduce(target, progress, stop);
        }
    } catch (const glo::Terminate_t&) {
        if (keepPartial) ApplyRun(track, fromIndex, toIndex, run);
        throw;
    }
    ApplyRun(track, fromIndex, toIndex, run);
}

SimplifyWorker_t::SimplifyWorker_t(Track_t& track, std::size_t fromIndex, std::size_t toIndex, std::uint32_t target,
                                   thr::Progress_t& progress, std::function<void()> finished, bool keepPartial)
    : terminate_(true, false)
{
 
    const auto from = track.IteratorAt(fromIndex);
    const auto to = track.IteratorAt(toIndex);
    const std::size_t n = track.PointCount();
    const std::size_t count = fromIndex <= toIndex && fromIndex < n ? std::min(toIndex, n - 1) - fromIndex + 1 : 0;
    progress.SetTotal(static_cast<std::uint32_t>(count - std::min<std::size_t>(target, count)));
    thread_ = std::thread([this, &track, from, to, target, &progress, finished = std::move(finished), keepPartial] {
        try {
            SimplifyTrack(track, from, to, target, &progress, &terminate_, keepPartial);
        } catch (const glo::Terminate_t&) {
            terminated_ = true;
        } catch (...) {
            failure_ = std::current_exception();
        }
        if (finished) finished();
    });
}

SimplifyWorker_t::~SimplifyWorker_t()
{
    if (thread_.joinable()) {
        terminate_.Set();
        thread_.join();
    }
}

bool SimplifyWorker_t::Join()
{
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(failure_);
    return !terminated_;
}

} // namespace udb
