#ifndef BENCH_APP_ROUTEBENCHSUPPORT_H
#define BENCH_APP_ROUTEBENCHSUPPORT_H
// APP_RouteBenchSupport.h - what the route editing benchmarks share: the clock, the median of
// the runs, the verdict on a goal, positions in degrees and the Liechtenstein product.

#include "geo/GEO_Position.h"
#include "win/WIN_RegKey.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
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

#if defined(MAPGEN_PROGRAM) && defined(VELMOR_SOURCE_DIR)
// Makes the Liechtenstein product from the shared extract into folder; false without the extract
// or when velmor-mapgen fails.
inline bool MakeLiechtensteinProduct(const std::string& folder)
{
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    const std::string command = std::string("'") + MAPGEN_PROGRAM + "' '" + pbf + "' '" + folder + "' >/dev/null 2>&1";
    return std::filesystem::exists(pbf) && std::system(command.c_str()) == 0;
}
#endif

} // namespace routeedit_bench

#endif
