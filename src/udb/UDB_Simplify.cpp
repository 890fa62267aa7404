#include "udb/UDB_Simplify.h"

#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace udb {

namespace {

constexpr double kSimplifyMetresPerSemicircle = 0.009330691929342794;
constexpr double kSimplifySemicirclesPerRadian = 683565275.5764323;

struct SimplifyFrame_t {
    std::size_t a, b;
    bool hChain, vChain;  // every enclosing split was forced by this kind of deviation
};

} // namespace

SimplifyRun_t::SimplifyRun_t(std::vector<Trackpoint_t> points)
{
    points_.reserve(points.size());
    for (const Trackpoint_t& p : points) {
        const auto& elevation = p.position.GetElevation();
        points_.push_back({static_cast<double>(p.position.GetLatitude()), static_cast<double>(p.position.GetLongitude()),
                           elevation.IsSet(), elevation.IsSet() ? elevation.Get() : 0.0, p.position});
    }
    alive_.resize(points_.size());
    for (std::size_t i = 0; i < alive_.size(); ++i) alive_[i] = static_cast<std::uint32_t>(i);
    dead_.assign(points_.size(), false);
    originals_ = std::move(points);
}

SimplifyRun_t::Farthest_t SimplifyRun_t::FindFarthestPoint(std::size_t a, std::size_t b) const
{
    const Point_t& A = points_[alive_[a]];
    const Point_t& B = points_[alive_[b]];
    const double dLat = B.lat - A.lat;
    const double dLon = B.lon - A.lon;
    const bool zeroChord = dLat == 0 && dLon == 0;
    const bool lonMajor = dLat == 0 || std::fabs(dLat) <= std::fabs(dLon);
    const double u = lonMajor ? (dLat == 0 ? 0.0 : dLat / dLon) : dLon / dLat;
    const double cosA = std::cos(A.lat / kSimplifySemicirclesPerRadian);
    bool hasSlope = A.hasAltitude && B.hasAltitude;
    double w = 0;
    if (hasSlope) {
        const double chord = geo::Distance(A.position, B.position);
        w = chord > 0 ? (B.altitude - A.altitude) / chord : 0.0;  // a zero chord has a flat profile
    }
    Farthest_t f;
    f.split = a;
    for (std::size_t k = a + 1; k < b; ++k) {
        const Point_t& P = points_[alive_[k]];
        const double dy = P.lat - A.lat;
        const double dx = P.lon - A.lon;
        double h;
        if (zeroChord)
            h = std::hypot(dy, dx * cosA);
        else
            h = lonMajor ? std::fabs(dy - dx * u) : std::fabs(dx - dy * u);
        if (hasSlope && P.hasAltitude) {
            const double v = (P.altitude - A.altitude) - geo::Distance(A.position, P.position) * w;
            if (v > f.vertical) {
                f.vertical = v;
                f.split = k;
            }
        }
        if (h > f.horizontal) {
            f.horizontal = h;
            f.split = k;
        }
    }
    if (f.horizontal > 0 && !lonMajor && !zeroChord)
        f.horizontal *= std::cos(points_[alive_[f.split]].lat / kSimplifySemicirclesPerRadian);
    f.horizontal *= kSimplifyMetresPerSemicircle;
    return f;
}

SimplifyPass_t SimplifyRun_t::Pass(double hTolerance, double vTolerance, thr::Progress_t* progress,
                                   const std::function<bool()>& terminate)
{
    SimplifyPass_t result{DBL_MAX, DBL_MAX, 0};
    if (alive_.size() < 2) return result;
    std::vector<SimplifyFrame_t> stack{{0, alive_.size() - 1, true, true}};
    try {
        while (!stack.empty()) {
            const SimplifyFrame_t frame = stack.back();
            stack.pop_back();
            if (terminate && terminate()) throw glo::Terminate_t("UDB_Track", __LINE__);
            if (frame.b <= frame.a + 1) continue;
            const Farthest_t f = FindFarthestPoint(frame.a, frame.b);
            const bool byH = f.horizontal > hTolerance;
            const bool byV = f.vertical > vTolerance;
            if (byH || byV) {
                if (frame.hChain && byH) result.horizontal = std::min(result.horizontal, f.horizontal);
                if (frame.vChain && byV) result.vertical = std::min(result.vertical, f.vertical);
                ++result.kept;
                stack.push_back({f.split, frame.b, frame.hChain && byH, frame.vChain && byV});
                stack.push_back({frame.a, f.split, frame.hChain && byH, frame.vChain && byV});
                continue;
            }
            for (std::size_t k = frame.a + 1; k < frame.b; ++k) dead_[alive_[k]] = true;
            if (progress != nullptr) progress->Add(static_cast<std::uint32_t>(frame.b - frame.a - 1));
        }
    } catch (...) {
        Compact();
        throw;
    }
    Compact();
    return result;
}

void SimplifyRun_t::Compact()
{
    alive_.erase(std::remove_if(alive_.begin(), alive_.end(), [this](std::uint32_t i) { return dead_[i]; }),
                 alive_.end());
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

std::vector<Trackpoint_t> SimplifyRun_t::Survivors() const
{
    std::vector<Trackpoint_t> result;
    result.reserve(alive_.size());
    for (std::uint32_t i : alive_) result.push_back(originals_[i]);
    return result;
}

namespace {

// Puts the survivors of the run back between the points before and after it.
void ApplyRun(Track_t& track, std::size_t fromIndex, std::size_t toIndex, const SimplifyRun_t& run)
{
    const std::vector<Trackpoint_t> all = track.Points();
    std::vector<Trackpoint_t> result(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(fromIndex));
    const std::vector<Trackpoint_t> kept = run.Survivors();
    result.insert(result.end(), kept.begin(), kept.end());
    result.insert(result.end(), all.begin() + static_cast<std::ptrdiff_t>(toIndex + 1), all.end());
    track.AssignPoints(result);
}

} // namespace

void SimplifyTrack(Track_t& track, Track_t::PointIterator_t from, Track_t::PointIterator_t to, std::uint32_t target,
                   thr::Progress_t* progress, const thr::Event_t* terminate)
{
    if (target < 2 || from.IsEnd() || to.IsEnd() || from == to) return;
    const std::size_t fromIndex = track.IndexOf(from);
    const std::size_t toIndex = track.IndexOf(to);
    if (toIndex <= fromIndex) return;
    const std::vector<Trackpoint_t> all = track.Points();
    SimplifyRun_t run(std::vector<Trackpoint_t>(all.begin() + static_cast<std::ptrdiff_t>(fromIndex),
                                                all.begin() + static_cast<std::ptrdiff_t>(toIndex + 1)));
    const std::function<bool()> stop = [terminate] { return terminate != nullptr && terminate->Wait(0); };
    try {
        if (target == 2) {
            if (progress != nullptr) progress->Add(static_cast<std::uint32_t>(toIndex - fromIndex - 1));
            run.Pass(DBL_MAX, DBL_MAX, nullptr, {});
        } else {
            run.Reduce(target, progress, stop);
        }
    } catch (const glo::Terminate_t&) {
        ApplyRun(track, fromIndex, toIndex, run);
        throw;
    }
    ApplyRun(track, fromIndex, toIndex, run);
}

SimplifyWorker_t::SimplifyWorker_t(Track_t& track, std::size_t fromIndex, std::size_t toIndex, std::uint32_t target,
                                   thr::Progress_t& progress)
    : terminate_(true, false)
{
    const auto from = track.IteratorAt(fromIndex);
    const auto to = track.IteratorAt(toIndex);
    progress.SetTotal(static_cast<std::uint32_t>(CountTrackPoints(from, to) + 1 - std::min<std::size_t>(target, CountTrackPoints(from, to) + 1)));
    thread_ = std::thread([this, &track, from, to, target, &progress] {
        try {
            SimplifyTrack(track, from, to, target, &progress, &terminate_);
        } catch (const glo::Terminate_t&) {
            terminated_ = true;
        } catch (...) {
            failure_ = std::current_exception();
        }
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
