// bench_nav: map matching on the Liechtenstein product (velmor-mapgen from the shared
// OpenStreetMap extract, a grid of 2 x 2 maps; Map data (c) OpenStreetMap contributors, ODbL).
// 200 routes calculated by the engine between junctions 1.5 to 6 km apart are driven at 1 Hz and
// 50 km/h with receiver noise of sigma 5, 10 and 20 m and with a slow drift. Each fix goes
// through the map matcher and, on the same fixes, through the peer, a Newson-Krumm hidden Markov
// model decoded online by Viterbi over the same candidate road lines (NAV_Hmm). Printed: the
// time of one fix matched (median and p99) for both, the share of fixes placed on the road
// driven for both, and the road map cache's fill (a fresh cache at a position, as on the first
// fix or on leaving the valid box), median and p99, against the goals.

#include "NAV_Hmm.h"

#include "NAV_BenchCommon.h"
#include "NavDriveTrace.h"
#include "NavRouteDrives.h"
#include "app/link/APP_FrameServer.h"
#include "app/link/APP_PvtServer.h"
#include "app/link/APP_TrackPlayer.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Utilities.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock_t = std::chrono::steady_clock;
constexpr std::size_t kRoutes = 200;  // NAV_BENCH_ROUTES: fewer, for a quick look
const win::RegKey_t::KeyCreator_t kCreate;

double UsSince(Clock_t::time_point t) { return std::chrono::duration<double, std::micro>(Clock_t::now() - t).count(); }

using navbench::Percentile;
using navbench::Verdict;

struct Side_t {
    navtest::Score_t score;
    std::vector<double> us;
};

void DumpDescription(std::FILE* out, const app::MmpData_t& data)
{
    if (data.IsUnmatched()) {
        std::fputs("-\n", out);
        return;
    }
    const app::RoadDescription_t& d = data.GetRoadDescription();
    std::fprintf(out, "%u:%u %c", data.GetMatchedLine().mapId, data.GetMatchedLine().lineId,
                 !d.described ? '?' : *d.described ? 'y' : 'n');
    for (const std::string& text : d.texts) std::fprintf(out, " [%s]", text.c_str());
    std::fputc('\n', out);
}

// The same drive recorded without course and speed (a GPX 1.1 track: positions and times) and
// replayed by the track player, whose speed and bearing come from the points around each fix;
// the matcher takes the position server's heading, as in Tarvik.
navtest::Score_t ReplayedDrive(const std::vector<geo::Position_t>& line, const std::vector<navtest::Sample_t>& samples,
                               const navtest::Noise_t& noise, std::uint32_t seed, const std::function<const mpl::Map_t*()>& baseMap)
{
    std::mt19937 random(seed);
    double biasEast = 0, biasNorth = 0;
    std::vector<app::TrackPoint_t> track;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const ioa::PvtData_t fix = navtest::NoisyFix(samples[k], noise, random, int(k), biasEast, biasNorth);
        app::TrackPoint_t point;
        point.position = fix.GetPosition();
        point.time = glo::Time_t::FromSeconds(1700000000 + std::int64_t(k));
        track.push_back(point);
    }
    struct Fixes_t : public app::PvtListener_t {
        explicit Fixes_t(const app::PvtServer_t& p) : positions(p) {}
        void OnPvt(const ioa::PvtData_t& fix) override { fixes.emplace_back(fix, positions.GetHeading()); }
        void OnConnectionStatus(app::ConnectionStatus_t::Status_t) override {}
        const app::PvtServer_t& positions;
        std::vector<std::pair<ioa::PvtData_t, double>> fixes;
    };
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    Fixes_t out(positions);
    positions.AddListener(&out);
    app::TrackReplay_t player(positions);
    if (player.Start(track))
        while (player.Tick()) {
        }
    positions.RemoveListener(&out);
    app::MmpMapMatcher_t matcher;
    matcher.GetMapCache().SetBaseMap(baseMap);
    navtest::Score_t score;
    for (std::size_t k = 0; k < out.fixes.size() && k < samples.size(); ++k) {
        const app::MmpData_t data = matcher.Match(out.fixes[k].first, out.fixes[k].second);
        ++score.fixes;
        if (data.IsUnmatched()) continue;
        ++score.matched;
        const std::size_t seg = samples[k].segment;
        if (navtest::DistanceToPolyline(data.position, line, seg > 3 ? seg - 3 : 0, seg + 3) < 3.0) ++score.onRoad;
    }
    return score;
}

} // namespace

int main()
{
    support::TempDir_t scratch;
    const std::unique_ptr<navbench::Product_t> li = navbench::MakeLiechtenstein(scratch.Path());
    if (!li) {
        std::printf("bench_nav: no Liechtenstein extract in the shared data: nothing measured\n");
        return 0;
    }
    const std::uint32_t code = li->code;
    const mpl::Map_t& base = li->base;
    const auto baseMap = [&base]() -> const mpl::Map_t* { return &base; };

    const auto store = std::make_shared<pal::Registry_t>(scratch.Path() + "/user.db");
    app::RoutePreferences_t prefs(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", kCreate));
    navtest::RouteDrives_t drives(li->maps, prefs.GetRouteConfig(code, false).Get());
    const char* wanted = std::getenv("NAV_BENCH_ROUTES");
    const std::size_t count = wanted ? std::clamp<std::size_t>(std::strtoul(wanted, nullptr, 10), 1, kRoutes) : kRoutes;
    const std::vector<std::vector<geo::Position_t>> routes = drives.Routes(li->extract.network, count, 3);
    std::size_t samples = 0;
    for (const auto& line : routes) samples += navtest::Sample(line, 14.0).size();
    std::printf("bench_nav: Liechtenstein product, %zu maps; %zu routes driven at 50 km/h, %zu fixes each run\n\n",
                li->mapCount, routes.size(), samples);

    // NAV_BENCH_DUMP=FILE writes the road description of every matched fix, one a line, to
    // compare what two builds of the matcher tell the driver.
    const char* dumpPath = std::getenv("NAV_BENCH_DUMP");
    std::FILE* dump = dumpPath ? std::fopen(dumpPath, "w") : nullptr;
    // NAV_BENCH_MISSES=FILE lists the fixes the matcher puts off the true road.
    const char* missesPath = std::getenv("NAV_BENCH_MISSES");
    std::FILE* misses = missesPath ? std::fopen(missesPath, "w") : nullptr;
    std::vector<double> oursAll, peerAll;
    std::printf("%-11s | %-28s | %-28s\n", "", "matcher: on road / matched", "HMM peer: on road / matched");
    double ours10 = 1, peer10 = 0;
    bool accurate = true;
    std::vector<std::pair<std::string, double>> ownShares;  // by noise, with the fixes' own course
    for (const navtest::Noise_t& noise : navtest::Noises()) {
        Side_t ours, peer;
        std::uint32_t seed = 1;
        for (const std::vector<geo::Position_t>& line : routes) {
            const std::vector<navtest::Sample_t> trace = navtest::Sample(line, 14.0);
            app::MmpMapMatcher_t matcher;
            matcher.GetMapCache().SetBaseMap(baseMap);
            ours.score += navtest::Drive(line, trace, noise, seed, [&](const ioa::PvtData_t& fix, double heading) {
                const Clock_t::time_point t = Clock_t::now();
                const app::MmpData_t data = matcher.Match(fix, heading);
                ours.us.push_back(UsSince(t));
                if (dump) DumpDescription(dump, data);
                return data.IsUnmatched() ? std::nullopt : std::optional<geo::Position_t>(data.position);
            });
            if (misses) {
                // The fixes off the true road, one a line: noise, route, fix, whether matched, the
                // matched position's distance from the road driven, the fix's from the truth, the
                // truth's from the nearest corner of the road driven (junctions and bends).
                app::MmpMapMatcher_t again;
                again.GetMapCache().SetBaseMap(baseMap);
                std::mt19937 random(seed);
                double heading = 0, be = 0, bn = 0;
                int second = 0;
                for (const navtest::Sample_t& sample : trace) {
                    const int k = second;
                    const ioa::PvtData_t fix = navtest::NoisyFix(sample, noise, random, second++, be, bn);
                    heading = navtest::CourseOf(fix, heading);
                    const app::MmpData_t data = again.Match(fix, heading);
                    const std::size_t first = sample.segment > 3 ? sample.segment - 3 : 0;
                    const double off = data.IsUnmatched() ? -1 : navtest::DistanceToPolyline(data.position, line, first, sample.segment + 3);
                    if (off >= 0 && off < 3.0) continue;
                    double corner = 1e9;
                    for (std::size_t v = first; v < line.size() && v <= sample.segment + 4; ++v)
                        corner = std::min(corner, geo::ArcDistance(sample.at, line[v]) * 0.009330691929342794);
                    // The largest turn of the road driven within two segments of the truth.
                    const auto bearing = [&](std::size_t i) {
                        double e, n;
                        navtest::Offset(line[i], line[i + 1], e, n);
                        return std::atan2(e, n) * 180 / M_PI;
                    };
                    double turn = 0;
                    for (std::size_t i = sample.segment > 2 ? sample.segment - 2 : 0; i + 1 < line.size() && i + 1 <= sample.segment + 2; ++i)
                        if (i + 2 < line.size())
                            turn = std::max(turn, std::fabs(std::fmod(bearing(i + 1) - bearing(i) + 540.0, 360.0) - 180.0));
                    std::fprintf(misses, "%s %u %d %s %.1f %.1f %.1f %.0f %.1f\n", noise.name.c_str(), seed, k,
                                 data.IsUnmatched() ? "unmatched" : "matched", off,
                                 geo::ArcDistance(sample.at, fix.GetPosition()) * 0.009330691929342794, corner, turn,
                                 std::hypot(fix.eastVelocity, fix.northVelocity));
                }
            }
            navbench::HmmMatcher_t hmm(baseMap);
            peer.score += navtest::Drive(line, trace, noise, seed, [&](const ioa::PvtData_t& fix, double) {
                const Clock_t::time_point t = Clock_t::now();
                const std::optional<geo::Position_t> at = hmm.Match(fix);
                peer.us.push_back(UsSince(t));
                return at;
            });
            ++seed;
        }
        std::printf("%-11s | %6.1f %% / %6.1f %%            | %6.1f %% / %6.1f %%\n", noise.name.c_str(),
                    100 * ours.score.Share(), 100.0 * ours.score.matched / ours.score.fixes, 100 * peer.score.Share(),
                    100.0 * peer.score.matched / peer.score.fixes);
        if (!noise.drift && noise.sigma <= 10 && ours.score.Share() + 0.005 < peer.score.Share()) accurate = false;
        ownShares.emplace_back(noise.name, ours.score.Share());
        if (noise.sigma == 10) {
            ours10 = Percentile(ours.us, 0.5);
            peer10 = Percentile(peer.us, 0.5);
        }
        oursAll.insert(oursAll.end(), ours.us.begin(), ours.us.end());
        peerAll.insert(peerAll.end(), peer.us.begin(), peer.us.end());
    }

    // Replayed from a track without course and speed.
    std::vector<std::pair<std::string, double>> replayShares;
    std::printf("\nreplayed by the track player from a track without course and speed (GPX 1.1):\n");
    for (const navtest::Noise_t& noise : navtest::Noises()) {
        if (noise.drift) continue;
        navtest::Score_t score;
        std::uint32_t seed = 1;
        for (const std::vector<geo::Position_t>& line : routes)
            score += ReplayedDrive(line, navtest::Sample(line, 14.0), noise, seed++, baseMap);
        std::printf("%-11s | %6.1f %% / %6.1f %%\n", noise.name.c_str(), 100 * score.Share(), 100.0 * score.matched / score.fixes);
        replayShares.emplace_back(noise.name, score.Share());
    }

    // The fill: a fresh cache at positions along the routes (the first fix, or leaving the box).
    std::vector<double> fills;
    app::MmpMapCache_t cache(baseMap);
    cache.SyncBaseMap();
    for (std::size_t i = 0; i < routes.size(); i += 4) {
        cache.Reset();
        const Clock_t::time_point t = Clock_t::now();
        cache.Refresh(routes[i][routes[i].size() / 2], 26792);
        fills.push_back(UsSince(t) / 1000);
    }

    const double p99 = Percentile(oursAll, 0.99);
    std::printf("\none fix matched, all runs: matcher median %.1f us, p99 %.1f us; HMM peer median %.1f us, p99 %.1f us\n",
                Percentile(oursAll, 0.5), p99, Percentile(peerAll, 0.5), Percentile(peerAll, 0.99));
    std::printf("cache fill (%zu fills): median %.2f ms, p99 %.2f ms, %zu maps\n", fills.size(), Percentile(fills, 0.5),
                Percentile(fills, 0.99), cache.CachedMaps());
    std::printf("\ngoal: one fix matched under 1 ms p99 ............................ %s (%.3f ms)\n", Verdict(p99 < 1000),
                p99 / 1000);
    std::printf("goal: cache fill under 30 ms ...................................... %s (p99 %.2f ms)\n",
                Verdict(Percentile(fills, 0.99) < 30), Percentile(fills, 0.99));
    std::printf("goal: as accurate as the HMM up to sigma 10 m ..................... %s\n", Verdict(accurate));
    std::printf("goal: 10 times faster than the HMM (median, sigma 10 m) ........... %s (%.1f times)\n",
                Verdict(peer10 >= 10 * ours10), ours10 > 0 ? peer10 / ours10 : 0.0);
    // On the true road: with the fixes' own course and speed, and replayed from a track without.
    const std::pair<const char*, std::pair<double, double>> shareGoals[] = {
        {"sigma 5 m", {0.99, 0.97}}, {"sigma 10 m", {0.99, 0.95}}, {"sigma 20 m", {0.97, 0.90}}};
    for (const auto& [name, goals] : shareGoals)
        for (int replayed = 0; replayed < 2; ++replayed) {
            const auto& shares = replayed ? replayShares : ownShares;
            const auto found = std::find_if(shares.begin(), shares.end(), [&](const auto& e) { return e.first == name; });
            if (found == shares.end()) continue;
            const double goal = replayed ? goals.second : goals.first;
            std::printf("goal: %s on the true road, %-26s at least %2.0f %% ... %s (%.1f %%)\n", name,
                        replayed ? "replayed without course," : "with the fixes' course,", 100 * goal,
                        Verdict(found->second >= goal), 100 * found->second);
        }
    if (dump) std::fclose(dump);
    if (misses) std::fclose(misses);
    std::printf("not measured here: the generated country; the navigator and its listeners: bench_nav_guide\n");
    return 0;
}
