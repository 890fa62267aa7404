#ifndef BENCH_APP_ROUTEBENCHSUPPORT_H
#define BENCH_APP_ROUTEBENCHSUPPORT_H
// APP_RouteBenchSupport.h - what the route editing benchmarks share: the clock, the median of
// the runs, the verdict on a goal and positions in degrees.

#include "geo/GEO_Position.h"
#include "win/WIN_RegKey.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace routeedit_bench {

constexpr int kRuns = 7;
constexpr double kSemicircles = 11930464.711111112;
inline const win::RegKey_t::KeyCreator_t kCreate;
using Clock_t = std::chrono::steady_clock;

inline double MsSince(Clock_t::time_point t) { return std::chrono::duration<double, std::milli>(Clock_t::now() - t).count(); }
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
inline const char* Verdict(bool ok) { return ok ? "met" : "NOT met"; }
inline geo::Position_t Deg(double lat, double lon)
{
    return geo::Position_t(static_cast<std::int32_t>(lat * kSemicircles), static_cast<std::int32_t>(lon * kSemicircles));
}

} // namespace routeedit_bench

#endif
