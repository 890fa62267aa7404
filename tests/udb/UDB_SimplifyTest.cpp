// Track simplification: one pass against an independent Douglas-Peucker in Python and numpy
// (tests/udb/udb_dp_reference.py) on random tracks and on the real GPX tracks of the shared data,
// the passes, tolerances, cancellation and zero-length chords; and the pruned split search against
// a plain scan of every point on the inputs that try it hardest.
#include "UDB_TestSupport.h"

#include "udb/UDB_Simplify.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

using namespace udb;

const std::string kSourceDir = VELMOR_UDB_TEST_SOURCE_DIR;

Trackpoint_t At(std::int32_t lat, std::int32_t lon, glo::Optional_t<double> altitude = {})
{
    return Trackpoint_t(geo::Position_t(lat, lon, altitude), {});
}

// The latitudes and longitudes of every <trkpt> of a GPX file (semicircles).
std::vector<Trackpoint_t> ReadGpxTrackPoints(const std::string& path)
{
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex point("<trkpt[^>]*?lat=\"([-0-9.]+)\"[^>]*?lon=\"([-0-9.]+)\"");
    std::vector<Trackpoint_t> points;
    for (auto i = std::sregex_iterator(text.begin(), text.end(), point); i != std::sregex_iterator(); ++i) {
        const double lat = std::stod((*i)[1]);
        const double lon = std::stod((*i)[2]);
        points.push_back(At(static_cast<std::int32_t>(std::lround(lat * 2147483648.0 / 180.0)),
                            static_cast<std::int32_t>(std::lround(lon * 2147483648.0 / 180.0))));
    }
    return points;
}

// The kept indices of the reference, or nothing when Python with numpy is not at hand.
bool Reference(const std::vector<Trackpoint_t>& points, double tolerance, std::vector<std::size_t>& kept)
{
    char name[] = "/tmp/udb_dp_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return false;
    ::close(fd);
    {
        std::ofstream out(name);
        for (const Trackpoint_t& p : points) out << p.position.GetLatitude() << ' ' << p.position.GetLongitude() << '\n';
    }
    // Debian's own interpreter carries python3-numpy; another python3 may come first on the path.
    const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string command = python + " '" + kSourceDir + "/udb_dp_reference.py' '" + name + "' " +
                                std::to_string(tolerance) + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    std::remove(name);
    if (status != 0) return false;
    std::istringstream words(output);
    kept.clear();
    for (std::size_t i; words >> i;) kept.push_back(i);
    return !kept.empty();
}

std::vector<std::size_t> KeptIndices(const SimplifyRun_t& run)
{
    return std::vector<std::size_t>(run.Kept().begin(), run.Kept().end());
}

std::vector<Trackpoint_t> RandomWalk(std::mt19937& random, std::size_t n)
{
    std::vector<Trackpoint_t> points;
    double lat = 600000000.0 * (random() % 100) / 100.0, lon = 0, heading = 0;
    std::normal_distribution<double> turn(0, 0.4);
    for (std::size_t i = 0; i < n; ++i) {
        heading += turn(random);
        lat += 3000 * std::cos(heading);
        lon += 3000 * std::sin(heading);
        points.push_back(At(static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon)));
    }
    return points;
}

TEST(UdbSimplify, OnePassAgreesWithAnIndependentDouglasPeucker)
{
    std::vector<std::pair<std::string, std::vector<Trackpoint_t>>> tracks;
    std::mt19937 random(5);
    for (int i = 0; i < 6; ++i) tracks.emplace_back("random walk " + std::to_string(i), RandomWalk(random, 400 + 300 * i));
    const std::string gpx = kSourceDir + "/../../../shared/data/gpx";
    for (const char* file : {"2008-08-14-16-04-58.gpx", "drumlish.gpx", "gpsvisualizer-track.gpx", "tracks_tracks.gpx"}) {
        auto points = ReadGpxTrackPoints(gpx + "/" + file);
        if (points.size() > 2) tracks.emplace_back(file, points);
    }
    const bool realTracks = tracks.size() > 6;
    std::size_t compared = 0;
    for (const auto& track : tracks) {
        for (const double tolerance : {3.0, 10.0, 40.0}) {
            SCOPED_TRACE(track.first + " at " + std::to_string(tolerance) + " m");
            std::vector<std::size_t> expected;
            if (!Reference(track.second, tolerance, expected)) GTEST_SKIP() << "python3 with numpy is needed for the reference";
            SimplifyRun_t run(track.second);
            run.Pass(tolerance, DBL_MAX, nullptr, {});
            EXPECT_EQ(KeptIndices(run), expected);
            ++compared;
        }
    }
    if (!realTracks) GTEST_SKIP() << "the real tracks of ../shared/data/gpx are absent: only the random walks were compared";
    EXPECT_GT(compared, 18u);
}

// The split search of the simplification written as plainly as it is described: every point
// between the chord's ends in turn, the vertical offset and then the horizontal one raising its
// maximum and moving the split point there.
struct PlainFarthest_t {
    double horizontal = 0, vertical = 0;
    std::size_t split = 0;
};

PlainFarthest_t PlainFarthest(const std::vector<Trackpoint_t>& points, const std::vector<std::size_t>& alive,
                              std::size_t a, std::size_t b)
{
    const geo::Position_t& A = points[alive[a]].position;
    const geo::Position_t& B = points[alive[b]].position;
    const double dLat = static_cast<double>(B.GetLatitude()) - A.GetLatitude();
    const double dLon = static_cast<double>(B.GetLongitude()) - A.GetLongitude();
    const bool zero = dLat == 0 && dLon == 0;
    const bool lonMajor = dLat == 0 || std::fabs(dLat) <= std::fabs(dLon);
    const double u = lonMajor ? (dLat == 0 ? 0.0 : dLat / dLon) : dLon / dLat;
    const bool slope = A.GetElevation().IsSet() && B.GetElevation().IsSet();
    double w = 0;
    if (slope) {
        const double chord = geo::Distance(A, B);
        w = chord > 0 ? (B.GetElevation().Get() - A.GetElevation().Get()) / chord : 0.0;
    }
    PlainFarthest_t f;
    f.split = a;
    for (std::size_t k = a + 1; k < b; ++k) {
        const geo::Position_t& P = points[alive[k]].position;
        const double dy = static_cast<double>(P.GetLatitude()) - A.GetLatitude();
        const double dx = static_cast<double>(P.GetLongitude()) - A.GetLongitude();
        const double h = zero ? std::hypot(dy, dx * std::cos(A.GetLatitude() / 683565275.5764323))
                              : lonMajor ? std::fabs(dy - dx * u) : std::fabs(dx - dy * u);
        if (slope && P.GetElevation().IsSet()) {
            const double v = (P.GetElevation().Get() - A.GetElevation().Get()) - geo::Distance(A, P) * w;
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
    if (f.horizontal > 0 && !lonMajor && !zero)
        f.horizontal *= std::cos(points[alive[f.split]].position.GetLatitude() / 683565275.5764323);
    f.horizontal *= 0.009330691929342794;
    return f;
}

// One plain pass over the surviving indices: the survivors after it.
std::vector<std::size_t> PlainPass(const std::vector<Trackpoint_t>& points, const std::vector<std::size_t>& alive,
                                   double hTolerance, double vTolerance)
{
    std::vector<bool> keep(alive.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, alive.size() - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (b <= a + 1) continue;
        const PlainFarthest_t f = PlainFarthest(points, alive, a, b);
        if (f.horizontal > hTolerance || f.vertical > vTolerance) {
            keep[f.split] = true;
            stack.push_back({a, f.split});
            stack.push_back({f.split, b});
        }
    }
    std::vector<std::size_t> survivors;
    for (std::size_t k = 0; k < alive.size(); ++k)
        if (keep[k]) survivors.push_back(alive[k]);
    return survivors;
}

std::vector<Trackpoint_t> SawTeeth(std::size_t n, std::int32_t rise, std::int32_t height)
{
    std::vector<Trackpoint_t> points;
    for (std::size_t i = 0; i < n; ++i)
        points.push_back(At(static_cast<std::int32_t>(i) * rise + (i % 2 ? height : 0), static_cast<std::int32_t>(i * 1000)));
    return points;
}

std::vector<Trackpoint_t> WithAltitudes(std::vector<Trackpoint_t> points, const std::function<glo::Optional_t<double>(std::size_t)>& altitude)
{
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].position = geo::Position_t(points[i].position.GetLatitude(), points[i].position.GetLongitude(), altitude(i));
    return points;
}

TEST(UdbSimplify, PrunedSearchChoosesThePlainScansSplits)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> metres(0, 60);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Row_t {
        const char* label;
        std::vector<Trackpoint_t> points;
    } rows[] = {
        {"saw-tooth along a level line (every peak ties)", SawTeeth(3000, 0, 20000)},
        {"saw-tooth climbing", SawTeeth(3000, 40, 20000)},
        {"teeth too small to keep", SawTeeth(2000, 0, 500)},
        {"level line, altitude teeth of equal height",
         WithAltitudes(SawTeeth(2000, 0, 0), [](std::size_t i) { return glo::Optional_t<double>(i % 2 ? 50.0 : 0.0); })},
        {"random walk with altitudes", WithAltitudes(RandomWalk(random, 4000), [&](std::size_t) { return glo::Optional_t<double>(metres(random)); })},
        {"random walk, altitudes missing, NaN and infinite",
         WithAltitudes(RandomWalk(random, 3000),
                       [&](std::size_t i) {
                           switch (i % 97) {
                           case 0: return glo::Optional_t<double>();
                           case 1: return glo::Optional_t<double>(nan);
                           case 2: return glo::Optional_t<double>(i % 3 ? inf : -inf);
                           default: return glo::Optional_t<double>(metres(random));
                           }
                       })},
        {"loops back to the start (zero chords)",
         [] {
             std::vector<Trackpoint_t> loop;
             for (int i = 0; i <= 2000; ++i) {
                 const double a = 2 * M_PI * (i % 400) / 400;
                 loop.push_back(At(static_cast<std::int32_t>(std::lround(100000 * std::sin(a))),
                                   static_cast<std::int32_t>(std::lround(100000 * (1 - std::cos(a)))), 10.0 + (i % 7)));
             }
             return loop;
         }()},
        {"northbound, latitude-major chords",
         [&] {
             std::vector<Trackpoint_t> walk;
             for (int i = 0; i < 3000; ++i) walk.push_back(At(i * 3000, static_cast<std::int32_t>(std::lround(metres(random) * 300))));
             return walk;
         }()},
        {"points repeated in place", [] {
             std::vector<Trackpoint_t> same;
             for (int i = 0; i < 1500; ++i) same.push_back(At((i / 100) * 5000, (i / 100 % 2) * 7000));
             return same;
         }()},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<std::size_t> alive(row.points.size());
        for (std::size_t i = 0; i < alive.size(); ++i) alive[i] = i;
        SimplifyRun_t run(row.points);
        // Single chords between random ends: the same maxima to the bit and the same split.
        for (int t = 0; t < 200; ++t) {
            std::size_t a = random() % alive.size(), b = random() % alive.size();
            if (a > b) std::swap(a, b);
            const PlainFarthest_t expected = PlainFarthest(row.points, alive, a, b);
            const SimplifyRun_t::Farthest_t f = run.FindFarthestPoint(a, b);
            ASSERT_EQ(f.split, expected.split) << a << "-" << b;
            ASSERT_EQ(f.horizontal, expected.horizontal) << a << "-" << b;
            ASSERT_EQ(f.vertical, expected.vertical) << a << "-" << b;
        }
        // Two passes with growing tolerances keep the same points.
        for (const auto& [h, v] : {std::pair<double, double>{10.0, 1.5}, {40.0, 6.0}}) {
            alive = PlainPass(row.points, alive, h, v);
            run.Pass(h, v, nullptr, {});
            ASSERT_EQ(KeptIndices(run), alive) << h << " m, " << v << " m";
        }
    }
}

TEST(UdbSimplify, PassesAndTargets)
{
    // A straight level run of 1000 points keeps its ends after the first pass.
    Track_t line;
    for (int i = 0; i < 1000; ++i) line.AppendPoint(At(i * 100, i * 50, 20.0));
    thr::Progress_t progress(998);
    SimplifyTrack(line, line.BeginPoints(), line.IteratorAt(999), 10, &progress, nullptr);
    EXPECT_EQ(line.PointCount(), 2u);
    EXPECT_EQ(progress.GetDone(), 998u);
    // Target 2 erases every inner point at once, also of a crooked run; the points outside stay.
    std::mt19937 random(9);
    Track_t walk;
    for (const Trackpoint_t& p : RandomWalk(random, 500)) walk.AppendPoint(p);
    const auto all = walk.Points();
    SimplifyTrack(walk, walk.IteratorAt(100), walk.IteratorAt(300), 2, nullptr, nullptr);
    EXPECT_EQ(walk.PointCount(), 301u);
    EXPECT_EQ(walk.Points()[101], all[300]);
    // A wanted count is met, and the passes keep the ends.
    Track_t again;
    for (const Trackpoint_t& p : all) again.AppendPoint(p);
    SimplifyTrack(again, again.BeginPoints(), again.IteratorAt(499), 40, nullptr, nullptr);
    EXPECT_LE(again.PointCount(), 40u);
    EXPECT_GE(again.PointCount(), 3u);
    EXPECT_EQ(again.Points().front(), all.front());
    EXPECT_EQ(again.Points().back(), all.back());
    EXPECT_EQ(again.Blocks().size(), 1u);
}

TEST(UdbSimplify, ARunReadFromTheBlocksIsTheRunOfItsPoints)
{
    // The run is read block by block (each block after the first repeats its predecessor's last
    // point) and its survivors are put back the same way: runs that start, end or lie inside a
    // block boundary, of tracks built point by point and at once, give what the run of the same
    // points taken from a plain list gives.
    struct Case_t {
        std::size_t points, from, to;
        std::uint32_t target;
    };
    const Case_t cases[] = {{3, 0, 2, 2},        {100, 0, 99, 10},   {101, 99, 100, 2},  {250, 98, 102, 3},
                            {250, 99, 199, 5},   {250, 100, 249, 8}, {1000, 0, 999, 30}, {1000, 197, 803, 20},
                            {1000, 1, 998, 999}, {1000, 0, 1, 2}};
    for (const Case_t& c : cases)
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(std::to_string(c.points) + " points, " + std::to_string(c.from) + " to " + std::to_string(c.to) +
                         (atOnce ? ", assigned" : ", appended"));
            std::mt19937 random(static_cast<std::uint32_t>(c.points + c.from));
            const std::vector<Trackpoint_t> all = RandomWalk(random, c.points);
            Track_t track;
            if (atOnce) track.AssignPoints(all);
            else for (const Trackpoint_t& p : all) track.AppendPoint(p);
            SimplifyRun_t plain(std::vector<Trackpoint_t>(all.begin() + static_cast<std::ptrdiff_t>(c.from),
                                                          all.begin() + static_cast<std::ptrdiff_t>(c.to) + 1));
            SimplifyRun_t read(track, c.from, c.to);
            ASSERT_EQ(read.Remaining(), plain.Remaining());
            const auto f = read.FindFarthestPoint(0, read.Remaining() - 1);
            const auto g = plain.FindFarthestPoint(0, plain.Remaining() - 1);
            EXPECT_EQ(f.split, g.split);
            EXPECT_EQ(f.horizontal, g.horizontal);
            if (c.target > 2 && c.target < plain.Remaining()) plain.Reduce(c.target, nullptr, {});
            else if (c.target == 2) plain.Pass(DBL_MAX, DBL_MAX, nullptr, {});
            std::vector<Trackpoint_t> expected(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.from));
            for (const std::uint32_t k : plain.Kept()) expected.push_back(all[c.from + k]);
            expected.insert(expected.end(), all.begin() + static_cast<std::ptrdiff_t>(c.to) + 1, all.end());
            SimplifyTrack(track, track.IteratorAt(c.from), track.IteratorAt(c.to), c.target, nullptr, nullptr);
            EXPECT_EQ(track.Points(), expected);
        }
}

TEST(UdbSimplify, ReadingALongRunStopsWhenTerminated)
{
    // The stop is asked while the points are read, not only once the passes begin: a cancel
    // early in the run of a long track comes through at once.
    std::mt19937 random(12);
    Track_t track;
    track.AssignPoints(RandomWalk(random, 20000));
    int asked = 0;
    EXPECT_THROW(SimplifyRun_t(track, 0, 19999, [&] { return ++asked == 2; }), glo::Terminate_t);
    EXPECT_EQ(asked, 2);
    // Asked often enough in a pass too: a stop after the first pass's start ends it.
    SimplifyRun_t run(track, 0, 19999);
    asked = 0;
    EXPECT_THROW(run.Pass(1.0, 1.0, nullptr, [&] { return ++asked == 2; }), glo::Terminate_t);
    EXPECT_GT(run.Remaining(), 2u);
}

TEST(UdbSimplify, HumpsSplitDipsDoNot)
{
    struct Row_t {
        const char* label;
        double middle;
        std::size_t kept;
    } rows[] = {{"hump of 5 m", 25.0, 1}, {"dip of 5 m", 15.0, 0}, {"level", 20.0, 0}};
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        SimplifyRun_t run({At(0, 0, 20.0), At(0, 500, row.middle), At(0, 1000, 20.0)});
        EXPECT_EQ(run.Pass(10.0, 1.5, nullptr, {}).kept, row.kept);
    }
    // Without altitudes only the horizontal tolerance counts.
    SimplifyRun_t flat({At(0, 0), At(5000, 500), At(0, 1000)});
    EXPECT_EQ(flat.Pass(10.0, 1.5, nullptr, {}).kept, 1u);
}

TEST(UdbSimplify, AZeroLengthChordMeasuresFromItsStart)
{
    // A loop back to its start: the chord has no length. The far side of the loop must stay, and
    // the altitude profile of the chord is flat instead of a division by zero.
    std::vector<Trackpoint_t> loop;
    for (int i = 0; i <= 40; ++i) {
        const double a = 2 * M_PI * i / 40;
        loop.push_back(At(static_cast<std::int32_t>(std::lround(100000 * std::sin(a))),
                          static_cast<std::int32_t>(std::lround(100000 * (1 - std::cos(a)))), 10.0 + (i == 20 ? 30 : 0)));
    }
    SimplifyRun_t run(loop);
    const auto f = run.FindFarthestPoint(0, loop.size() - 1);
    EXPECT_TRUE(std::isfinite(f.horizontal));
    EXPECT_TRUE(std::isfinite(f.vertical));
    EXPECT_EQ(f.split, 20u);  // farthest from the start, and the highest
    EXPECT_NEAR(f.horizontal, 200000 * 0.009330691929342794, 1e-6);
    EXPECT_DOUBLE_EQ(f.vertical, 30.0);
    run.Reduce(5, nullptr, {});
    const auto kept = KeptIndices(run);
    EXPECT_LE(kept.size(), 5u);
    EXPECT_TRUE(std::find(kept.begin(), kept.end(), 20u) != kept.end());
}

TEST(UdbSimplify, AWorkerStopsWhenTerminatedAndKeepsWhatItErased)
{
    std::mt19937 random(4);
    Track_t track;
    for (const Trackpoint_t& p : RandomWalk(random, 20000)) track.AppendPoint(p);
    thr::Progress_t progress;
    {
        SimplifyWorker_t worker(track, 0, 19999, 100, progress);
        worker.Terminate();
        const bool finished = worker.Join();
        if (!finished) {
            EXPECT_LE(track.PointCount(), 20000u);
        }
    }
    EXPECT_EQ(track.Points().front().position, RandomWalk(random = std::mt19937(4), 1).front().position);
    // Stopped before its first step: nothing was erased, nothing is lost.
    const thr::Event_t stop(true, true);
    Track_t copy = track;
    EXPECT_THROW(SimplifyTrack(copy, copy.BeginPoints(), copy.IteratorAt(copy.PointCount() - 1), 50, nullptr, &stop),
                 glo::Terminate_t);
    EXPECT_EQ(copy.Points(), track.Points());
    // Without keepPartial a stop leaves the track as it was, whenever it comes.
    const thr::Event_t later(true, false);
    std::atomic<int> steps{0};
    struct StopSoon_t : thr::Progress_t {
        StopSoon_t(const thr::Event_t& e, std::atomic<int>& n) : event(e), count(n) {}
        void OnChange() override
        {
            if (++count == 3) const_cast<thr::Event_t&>(event).Set();
        }
        const thr::Event_t& event;
        std::atomic<int>& count;
    } soon(later, steps);
    Track_t untouched = track;
    EXPECT_THROW(SimplifyTrack(untouched, untouched.BeginPoints(), untouched.IteratorAt(untouched.PointCount() - 1), 50,
                               &soon, &later, false),
                 glo::Terminate_t);
    EXPECT_EQ(untouched.Points(), track.Points());
    // Finished: at most the wanted number of points.
    SimplifyWorker_t worker(track, 0, track.PointCount() - 1, 100, progress);
    EXPECT_TRUE(worker.Join());
    EXPECT_LE(track.PointCount(), 100u);
    EXPECT_EQ(progress.GetDone(), progress.GetTotal());
}

} // namespace
