// The profiles' data: the profile samples turned into distances and elevations, with gaps filled
// by index (against numpy.interp over the samples that have data) and the cases of the ends; a
// track's altitudes filled by distance (against numpy.interp over distance), by index where the
// points lie at one place; the distances a track measures; the piece cut out of a route.
#include "app/track/APP_VerticalProfileDialog.h"
#include "app/track/APP_VerticalTrackProfileDialog.h"
#include "mpl/MPL_ProfileSamples.h"

#include "geo/GEO_Vector.h"
#include "mapengine/objects/MDB_Elevation.h"

#include "AppTrackTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using app::ElevationSample_t;

// numpy.interp over the known points at the queries; false without python3 and numpy.
bool NumpyInterp(const std::vector<std::pair<double, double>>& known, const std::vector<double>& queries,
                 std::vector<double>& out)
{
    std::ostringstream in;
    // 17 significant digits carry a double through text unchanged. The default of 6 would
    // introduce errors far above the tolerances used below.
    in.precision(17);
    // The input is one known point per line, a line with a dash, then one query per line.
    for (const auto& k : known) in << k.first << ' ' << k.second << '\n';
    in << "-\n";
    for (double q : queries) in << q << '\n';
    // A result of the wrong length also counts as failure, so callers can index the output by
    // query without a further check.
    return tracktest::RunReference("app_interp.py", in.str(), out) && out.size() == queries.size();
}

// A profile record filled by hand, as input for the conversion to distances and elevations.
struct Samples_t {
    // With the default step neighbouring samples lie one semicircle apart, which is what the
    // distance check in the first test expects.
    explicit Samples_t(const std::vector<std::int32_t>& values, std::uint64_t step = 1u << 15)
        : samples(static_cast<std::uint32_t>(values.size()))
    {
        MDB_elev_profile_type& r = samples.Record();
        for (std::size_t i = 0; i < values.size(); ++i) r.samples[i] = values[i];
        // This field holds the value that marks a missing sample. A fresh record has 0 here, and
        // then a real height of 0 would be taken for a gap.
        r.reserved = MDB_NO_ELEVATION;
        // Only the used samples are converted; a fresh record has none.
        r.used = static_cast<std::uint32_t>(values.size());
        r.step = step;
    }
    mpl::ProfileSamples_t samples;
};

constexpr std::int32_t kNone = MDB_NO_ELEVATION;
// Samples are stored in 1/256 metre: M(100) is 25600, and a raw -256 is one metre below zero.
constexpr std::int32_t M(double metres) { return static_cast<std::int32_t>(metres * 256); }

// Gaps between two heights are shared out evenly: 100, two missing, 106 gives 102 and 104. Gaps at
// an end repeat the nearest height, and without any height all samples become 0, still flagged as
// estimated.
TEST(ProfileSamples, GapsAreFilledAndFlagged)
{
    const struct {
        const char* label;
        std::vector<std::int32_t> values;
        std::vector<ElevationSample_t> expected;
    } rows[] = {
        {"one missing", {M(100), kNone, M(102)}, {{100, false}, {101, true}, {102, false}}},
        {"two missing", {M(100), kNone, kNone, M(106)}, {{100, false}, {102, true}, {104, true}, {106, false}}},
        {"missing at the start", {kNone, kNone, M(50), M(60)}, {{50, true}, {50, true}, {50, false}, {60, false}}},
        {"missing at the end", {M(70), M(80), kNone, kNone}, {{70, false}, {80, false}, {80, true}, {80, true}}},
        {"nothing", {kNone, kNone, kNone}, {{0, true}, {0, true}, {0, true}}},
        {"one, missing", {kNone}, {{0, true}}},
        {"below the sea and zero", {-256, 0}, {{-1, false}, {0, false}}},
        {"none", {}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        Samples_t s(r.values);
        // Both vectors start with nine entries that do not belong to the result, so a conversion
        // that appended or kept old entries would fail, most clearly in the row with no samples.
        std::vector<double> distances{1, 2, 3, 4, 5, 6, 7, 8, 9};
        std::vector<ElevationSample_t> elevations(9);
        s.samples.GetProfilePoints(1200, distances, elevations);
        EXPECT_EQ(elevations, r.expected);
        ASSERT_EQ(distances.size(), r.values.size());
        // The first argument of the call is the distance of the first sample; the others follow
        // from it.
        for (std::size_t k = 0; k < distances.size(); ++k)
            EXPECT_DOUBLE_EQ(distances[k], 1200 + k * mpl::kMetresPerSemicircle);
    }
    // A fresh record: nothing used, no-data value 0, nothing converted.
    mpl::ProfileSamples_t fresh(400);
    EXPECT_EQ(fresh.Record().count, 400u);
    EXPECT_EQ(fresh.Record().used, 0u);
    EXPECT_EQ(fresh.Record().reserved, 0);
}

TEST(ProfileSamples, GapFillingMatchesNumpyInterpByIndex)
{
    // A fixed seed, so a failure can be repeated.
    std::mt19937 random(5);
    std::uniform_int_distribution<std::int32_t> height(-2000 * 256, 4000 * 256);
    std::bernoulli_distribution missing(0.45);
    std::vector<std::int32_t> values(400);
    for (std::int32_t& v : values) v = missing(random) ? kNone : height(random);
    values.front() = values[1] = kNone;  // a gap at the start
    values.back() = kNone;              // and at the end
    // An arbitrary step: the filling goes by index, so the spacing must have no influence on the
    // heights.
    Samples_t s(values, 123456789);
    std::vector<double> distances;
    std::vector<ElevationSample_t> elevations;
    s.samples.GetProfilePoints(0, distances, elevations);
    std::vector<std::pair<double, double>> known;
    std::vector<double> queries;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // The index serves as x, which keeps the known points in rising order, as numpy.interp
        // requires. Outside them it repeats the first or last value, the same rule as for gaps at
        // the ends.
        if (values[k] != kNone) known.emplace_back(double(k), values[k] / 256.0);
        queries.push_back(double(k));
    }
    std::vector<double> expected;
    if (!NumpyInterp(known, queries, expected)) GTEST_SKIP() << "python3 with numpy is needed";
    ASSERT_EQ(elevations.size(), values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        EXPECT_NEAR(elevations[k].elevation, expected[k], 1e-9) << k;
        EXPECT_EQ(elevations[k].estimated, values[k] == kNone) << k;
    }
}

udb::Track_t MakeTrack(const std::vector<std::pair<double, glo::Optional_t<double>>>& points)
{
    udb::Track_t track;
    for (const auto& p : points) {
        // Points along the equator, p.first metres east of 0.
        const std::int32_t lon = static_cast<std::int32_t>(std::lround(p.first / mpl::kMetresPerSemicircle));
        track.AppendPoint(udb::Trackpoint_t(geo::Position_t(0, lon, p.second), {}));
    }
    return track;
}

TEST(TrackProfile, AltitudesMissingAreFilledByDistance)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> step(0.5, 40), height(300, 2500);
    std::bernoulli_distribution missing(0.4);
    std::vector<std::pair<double, glo::Optional_t<double>>> points;
    double x = 0;
    for (int i = 0; i < 300; ++i) {
        // Steps are at least 0.5 m, so the distances strictly rise and the reference never meets
        // two known points at one place.
        x += i == 0 ? 0 : step(random);
        glo::Optional_t<double> altitude;
        // The first three and last three points never have an altitude, so both ends are covered
        // whatever the random numbers are.
        if (!(i < 3 || i > 296 || missing(random))) altitude = height(random);
        points.emplace_back(x, altitude);
    }
    const udb::Track_t track = MakeTrack(points);
    std::vector<double> d;
    std::vector<ElevationSample_t> e;
    app::TrackProfile(track, d, e);
    ASSERT_EQ(d.size(), points.size());
    std::vector<std::pair<double, double>> known;
    // Uses the measured distances, not x, so this comparison tests the filling alone. The
    // distances themselves are checked further down.
    for (std::size_t i = 0; i < d.size(); ++i)
        if (points[i].second.IsSet()) known.emplace_back(d[i], points[i].second.Get());
    std::vector<double> expected;
    if (!NumpyInterp(known, d, expected)) GTEST_SKIP() << "python3 with numpy is needed";
    for (std::size_t i = 0; i < d.size(); ++i) {
        EXPECT_NEAR(e[i].elevation, expected[i], 1e-6) << i;
        EXPECT_EQ(e[i].estimated, !points[i].second.IsSet()) << i;
    }
    // The distances are those of the sphere between the points.
    double length = 0;
    const std::vector<udb::Trackpoint_t> all = track.Points();
    for (std::size_t i = 1; i < all.size(); ++i)
        length += geo::Vector_t(geo::PositionPair_t(all[i - 1].position, all[i].position)).GetDistance();
    EXPECT_NEAR(d.back(), length, 1e-6);
    // Along one line the rounding of a point lengthens one piece and shortens the next, so the
    // error does not grow with the 300 points.
    EXPECT_NEAR(d.back(), x, 0.05);
}

TEST(TrackProfile, EdgeCasesOfTheFilling)
{
    const glo::Optional_t<double> none;
    const struct {
        const char* label;
        std::vector<std::pair<double, glo::Optional_t<double>>> points;
        std::vector<double> elevations;
    } rows[] = {
        {"no altitude at all", {{0, none}, {10, none}, {30, none}}, {0, 0, 0}},
        {"missing at the start", {{0, none}, {10, none}, {20, 400.0}, {30, 410.0}}, {400, 400, 400, 410}},
        // Points at one place: no distance to share the change by, so by index (not 0 / 0).
        {"missing at one place",
         {{0, 100.0}, {10, 110.0}, {10, none}, {10, none}, {10, none}, {10, 200.0}},
         {100, 110, 132.5, 155, 177.5, 200}},
        {"missing between", {{0, 100.0}, {25, none}, {100, 200.0}}, {100, 125, 200}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        std::vector<double> d;
        std::vector<ElevationSample_t> e;
        app::TrackProfile(MakeTrack(r.points), d, e);
        ASSERT_EQ(e.size(), r.elevations.size());
        for (std::size_t i = 0; i < e.size(); ++i) {
            EXPECT_NEAR(e[i].elevation, r.elevations[i], 0.05) << i;
            EXPECT_FALSE(std::isnan(e[i].elevation));
        }
    }
}

TEST(RouteProfile, CutsPiecesOutOfThePolyline)
{
    // Three points 1000 m apart along the equator.
    const auto at = [](double m) {
        return geo::Position_t(0, static_cast<std::int32_t>(std::lround(m / mpl::kMetresPerSemicircle)), 250.0);
    };
    const std::vector<geo::Position_t> line{at(0), at(1000), at(2000)};
    const auto length = [](const std::vector<geo::Position_t>& p) {
        double l = 0;
        for (std::size_t i = 1; i < p.size(); ++i) l += geo::Vector_t(geo::PositionPair_t(p[i - 1], p[i])).GetDistance();
        return l;
    };
    // Measured rather than taken as 2000, because the points are rounded and a cut up to "the end"
    // has to match the real length.
    const double total = length(line);
    const struct {
        double a, b;
        std::size_t points;
    } rows[] = {{0, total, 3}, {0, 500, 2}, {250, 750, 2}, {500, 1500, 3}, {1200, total, 2}};
    // From 500 to 1500 gives three points: the two cuts and the corner at 1000. From 250 to 750
    // both cuts fall in the first leg, so there are only two.
    for (const auto& r : rows) {
        const std::vector<geo::Position_t> piece = app::CutPolyline(line, r.a, r.b);
        EXPECT_EQ(piece.size(), r.points) << r.a << ".." << r.b;
        EXPECT_NEAR(length(piece), r.b - r.a, 0.5) << r.a << ".." << r.b;
        // A cut at 250 m is not a point of the line, so its elevation has to come from the
        // cutting. The check for an empty piece is needed because the expectations above do not
        // stop the test.
        if (!piece.empty()) EXPECT_TRUE(piece.front().GetElevation().IsSet());
    }
}

} // namespace
