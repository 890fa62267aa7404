// The map matcher on a made-up network (data/matcher-network.osm, made into a product by
// velmor-mapgen's library): the road chosen for every fix of drives beside a parallel road,
// against a one-way street, through a U-turn, through a stop with the fix wandering, and back
// onto the road after a lost fix at 9 and at 10 mph; the road map cache's fill rules; the
// accuracy filter; the segment bearings and line joins of the scoring; the server's hand-over.

#include "app/link/APP_FrameServer.h"
#include "app/nav/APP_MmpServer.h"
#include "app/nav/APP_NavPreferences.h"

#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "mpl/MPL_ImageLocation.h"
#include "support/TestSupport.h"
#include "geo/GEO_Vector.h"
#include "tdb/TDB_ProductDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kLat0 = 47.0, kLon0 = 9.0;
constexpr double kDegPerMetreLat = 1 / 111195.0;
const double kDegPerMetreLon = 1 / (111195.0 * std::cos(kLat0 * M_PI / 180));

// x metres east and y metres north of the network's origin.
geo::Position_t At(double x, double y)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(kLat0 + y * kDegPerMetreLat);
    p.SetLongitudeDegrees(kLon0 + x * kDegPerMetreLon);
    return p;
}

struct Step_t {
    double x, y;
    double east, north;  // m/s
    std::uint32_t type = 3;
    float eph = 5.0f;
};

ioa::PvtData_t Fix(const Step_t& s, int second)
{
    ioa::PvtData_t fix;
    fix.fixType = s.type;
    const geo::Position_t p = At(s.x, s.y);
    fix.latitude = p.GetLatitudeDegrees() * M_PI / 180;
    fix.longitude = p.GetLongitudeDegrees() * M_PI / 180;
    fix.eastVelocity = static_cast<float>(s.east);
    fix.northVelocity = static_cast<float>(s.north);
    fix.horizontalError = s.eph;
    fix.weekStartDays = 13000;
    fix.timeOfWeek = 100000 + second;
    return fix;
}

double HeadingOf(const Step_t& s, double previous)
{
    if (std::hypot(s.east, s.north) < 0.23) return previous;  // below 0.5 mph the heading stays
    return std::atan2(s.east, s.north) * 180 / M_PI;
}

// Straight at a speed from (x, y) along a direction (degrees), n fixes one second apart.
std::vector<Step_t> Drive(double x, double y, double degrees, double speed, int n, double offsetNorth = 0)
{
    std::vector<Step_t> steps;
    const double e = speed * std::sin(degrees * M_PI / 180), nn = speed * std::cos(degrees * M_PI / 180);
    for (int i = 0; i < n; ++i) steps.push_back({x + e * i, y + nn * i + offsetNorth, e, nn});
    return steps;
}

std::vector<Step_t> operator+(std::vector<Step_t> a, const std::vector<Step_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> Repeat(const std::string& name, int n) { return std::vector<std::string>(n, name); }
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class AppMmpMatcher : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = new support::TempDir_t;
        mapgen::Options_t options;
        options.folder = scratch_->Path() + "/network";
        const mapgen::Summary_t made =
            mapgen::MakeProduct(mapgen::ReadOsm(std::string(VELMOR_SOURCE_DIR) + "/tests/app/nav/data/matcher-network.osm"), options);
        ::setenv("VELMOR_REGISTRY_DIR", made.registry.c_str(), 1);
        code_ = options.productCode;
        const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(code_);
        image_ = new mpl::ImageLocation_t(product.GetBaseMapImage(), true, "", nullptr);
    }
    static void TearDownTestSuite()
    {
        delete image_;
        delete scratch_;
    }
    void SetUp() override
    {
        base.Open(code_, *image_, image_->MapNames().front());
        ASSERT_TRUE(base.IsOpen());
        matcher.GetMapCache().SetBaseMap([this]() -> const mpl::Map_t* { return &base; });
    }

    // The road of each fix: its name, "-" while unmatched.
    std::vector<std::string> Run(const std::vector<Step_t>& steps, std::vector<app::MmpData_t>* results = nullptr)
    {
        std::vector<std::string> roads;
        for (const Step_t& s : steps) {
            heading = HeadingOf(s, heading);
            const app::MmpData_t data = matcher.Match(Fix(s, second++), heading);
            roads.push_back(data.IsUnmatched() ? "-" : data.GetMatchedLine().name);
            if (results) results->push_back(data);
        }
        return roads;
    }

    static support::TempDir_t* scratch_;
    static mpl::ImageLocation_t* image_;
    static std::uint32_t code_;
    mpl::Map_t base;
    app::MmpMapMatcher_t matcher;
    double heading = 0;
    int second = 0;
};

support::TempDir_t* AppMmpMatcher::scratch_ = nullptr;
mpl::ImageLocation_t* AppMmpMatcher::image_ = nullptr;
std::uint32_t AppMmpMatcher::code_ = 0;

const std::string kMain = "Main Street", kReturn = "Return Road";

// The first fix only starts the history of the roads near it: a road can win from the second.
TEST_F(AppMmpMatcher, TheParallelRoadDoesNotTakeTheMatchWhenTheFixesDriftTowardsIt)
{
    const auto steps = Drive(100, 0, 90, 15, 12) + Drive(280, 0, 90, 15, 9, 17) + Drive(415, 0, 90, 15, 10);
    std::vector<app::MmpData_t> results;
    EXPECT_EQ(Repeat("-", 1) + Repeat(kMain, 30), Run(steps, &results));
    // On the road: the point of the street nearest to the fix, heading east.
    for (std::size_t i = 1; i < results.size(); ++i) {
        EXPECT_LT(geo::ArcDistance(results[i].position, At(steps[i].x, 0)), 5 * 107.2) << i;
        EXPECT_NEAR(90.0, results[i].heading, 1.0) << i;
    }
}

// Against the one-way street's direction the two-way road beside it is the match, though the
// fixes lie on the one-way street.
TEST_F(AppMmpMatcher, DrivingAgainstAOneWayStreetMatchesTheTwoWayRoadBesideIt)
{
    EXPECT_EQ(Repeat("-", 1) + Repeat(kReturn, 19), Run(Drive(1800, -400, 270, 12, 20)));
}

// A U-turn on a two-way street: the fix across the street matches nothing (no road runs
// north there), the way back is the same street, heading west.
TEST_F(AppMmpMatcher, AUTurnKeepsTheStreetAndTurnsTheHeading)
{
    std::vector<app::MmpData_t> results;
    const auto steps = Drive(800, 0, 90, 10, 10) + std::vector<Step_t>{{895, 3, 0, 6}} + Drive(890, 0, 270, 10, 10);
    EXPECT_EQ(Repeat("-", 1) + Repeat(kMain, 9) + Repeat("-", 1) + Repeat(kMain, 10), Run(steps, &results));
    EXPECT_NEAR(90.0, results[5].heading, 1.0);
    EXPECT_NEAR(-90.0, results.back().heading, 1.0);
}

// Below 3 mph the match holds while the fix wanders within 100 m of where the vehicle was last
// seen moving; farther off, the roads are searched from there again.
TEST_F(AppMmpMatcher, AStoppedVehicleKeepsItsMatchWhileTheFixWanders)
{
    std::vector<Step_t> stop;
    for (int i = 0; i < 8; ++i) stop.push_back({170 + 40 * std::cos(i), 35 * std::sin(i * 1.7), 0.5, 0.3});
    std::vector<app::MmpData_t> results;
    const auto steps = Drive(100, 0, 90, 10, 8) + stop + Drive(180, 0, 90, 10, 4);
    EXPECT_EQ(Repeat("-", 1) + Repeat(kMain, 19), Run(steps, &results));
    for (std::size_t i = 8; i < 16; ++i) {
        EXPECT_EQ(results[7].position, results[i].position) << i;
        EXPECT_EQ(results[7].heading, results[i].heading) << i;
    }
    // Wandered off beyond 100 m, north of the maps' coverage (where the search reaches 250 m):
    // the roads are searched around the fix, and the vehicle goes back on the main street there.
    const app::MmpData_t off = matcher.Match(Fix({170, 112, 0.5, 0.3}, second++), heading);
    ASSERT_FALSE(off.IsUnmatched());
    EXPECT_EQ(kMain, off.GetMatchedLine().name);
    EXPECT_LT(geo::ArcDistance(off.position, At(170, 0)), 5 * 107.2);
}

// After a lost fix the match comes back as soon as the vehicle moves (at 9 mph
// in a living street, as at 10 mph): from the second search, once the road has been seen twice.
TEST_F(AppMmpMatcher, AfterALostFixTheRoadIsTakenUpAgainOnceMoving)
{
    const double mph9 = 9 / 2.2369, mph10 = 10.01 / 2.2369;
    std::vector<Step_t> lost{{200, 0, 15, 0, 1}};
    const auto steps = Drive(100, 0, 90, 15, 5) + lost + Drive(215, 0, 90, mph9, 6) + Drive(240, 0, 90, mph10, 3);
    EXPECT_EQ(Repeat("-", 1) + Repeat(kMain, 4) + Repeat("-", 2) + Repeat(kMain, 5) + Repeat(kMain, 3), Run(steps));
}

// A drive that starts at walking pace (a living street, a queue) is put on its road from the
// second search on, as a faster one is; below the moving speed nothing is searched.
TEST_F(AppMmpMatcher, AStartAtWalkingPaceIsPutOnItsRoad)
{
    const struct {
        const char* label;
        double speed;  // m/s
        std::vector<std::string> roads;
    } rows[] = {
        {"3.6 mph", 1.6, Repeat("-", 1) + Repeat(kMain, 5)},
        {"6.2 mph, 10 km/h", 2.78, Repeat("-", 1) + Repeat(kMain, 5)},
        {"2.2 mph, standing by", 1.0, Repeat("-", 6)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        app::MmpMapMatcher_t fresh;
        fresh.GetMapCache().SetBaseMap([this]() -> const mpl::Map_t* { return &base; });
        std::vector<std::string> roads;
        double heading = 90;
        int second = 0;
        for (const Step_t& s : Drive(100, 0, 90, row.speed, 6)) {
            heading = HeadingOf(s, heading);
            const app::MmpData_t data = fresh.Match(Fix(s, second++), heading);
            roads.push_back(data.IsUnmatched() ? "-" : data.GetMatchedLine().name);
        }
        EXPECT_EQ(row.roads, roads);
    }
}

// A fix at 180 mph is matched (just below: the receiver's speed is single precision), one at
// 180.5 mph is not.
TEST_F(AppMmpMatcher, FixesAbove180MphAreNotMatched)
{
    Run(Drive(100, 0, 90, 20, 3));
    EXPECT_FALSE(matcher.Match(Fix({200, 0, 179.999 / 2.2369, 0}, second++), 90).IsUnmatched());
    EXPECT_TRUE(matcher.Match(Fix({300, 0, 180.5 / 2.2369, 0}, second++), 90).IsUnmatched());
}

// The accuracy value: twice the error estimate in units, rising by an eighth of the step and
// falling at once, good below 100 m and poor above 120 m.
TEST_F(AppMmpMatcher, TheAccuracyFilterRisesSlowlyFallsAtOnceAndHasHysteresis)
{
    struct Case_t {
        float eph;
        std::int32_t accuracy;
        bool good;
    };
    const Case_t cases[] = {{150, 15740, true},  {50, 10717, true},    {300, 17415, true},  {1000, 42031, false},
                            {110, 23578, false}, {99.9f, 21413, true}, {119, 21924, true}, {130, 22666, true}};
    for (const Case_t& c : cases) {
        matcher.Match(Fix({100, 0, 10, 0, 3, c.eph}, second++), 90);
        EXPECT_EQ(c.accuracy, matcher.GetAccuracy()) << c.eph;
        EXPECT_EQ(c.good, matcher.IsAccuracyGood()) << c.eph;
    }
}

// --- the server

struct RoadListener_t : public app::MmpListener_t {
    void OnMmp(const app::MmpData_t& data) override { roads.push_back(data.IsUnmatched() ? "-" : data.GetMatchedLine().name); }
    void OnConnectionStatus(Status_t status) override { statuses.push_back(status); }
    std::vector<std::string> roads;
    std::vector<Status_t> statuses;
};

// Fixes from the position server, matched on the network: the listeners hear every fix with a
// position, the last result follows every fix, a lost link forgets the match.
TEST_F(AppMmpMatcher, TheServerMatchesTheFixesOfThePositionServerForItsListeners)
{
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    auto owned = std::make_unique<app::MmpMapMatcher_t>();
    owned->GetMapCache().SetBaseMap([this]() -> const mpl::Map_t* { return &base; });
    app::MmpServer_t server(positions, std::move(owned));
    EXPECT_FALSE(server.GetLastData().IsSet());
    RoadListener_t listener;
    server.AddListener(&listener);
    positions.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    for (const Step_t& s : Drive(100, 0, 90, 12, 4)) positions.ProcessFix(Fix(s, second++));
    EXPECT_EQ(Repeat("-", 1) + Repeat(kMain, 3), listener.roads);
    ASSERT_TRUE(server.GetLastData().IsSet());
    EXPECT_NEAR(90.0, server.GetLastData().Get().heading, 1.0);
    // A fix without a position: the last result is unmatched, nobody is told.
    positions.ProcessFix(Fix({150, 0, 12, 0, 1}, second++));
    EXPECT_TRUE(server.GetLastData().Get().IsUnmatched());
    EXPECT_EQ(4u, listener.roads.size());
    // A lost link resets the matcher before the listeners hear of it; a late listener hears
    // the stored status at once.
    positions.OnConnectionStatus(app::ConnectionStatus_t::kLost);
    EXPECT_TRUE(server.GetMatcher().GetHistory().empty());
    EXPECT_EQ(0u, server.GetMatcher().GetMapCache().CachedMaps());
    RoadListener_t late;
    server.AddListener(&late);
    EXPECT_EQ(std::vector<app::ConnectionStatus_t::Status_t>{app::ConnectionStatus_t::kLost}, late.statuses);
    server.RemoveListener(&late);
    server.RemoveListener(&listener);
}

// The first result before any fix: the remembered position and heading, unmatched, only when
// both are stored.
TEST_F(AppMmpMatcher, TheRememberedPositionIsTheFirstResultWhenItsHeadingIsStoredToo)
{
    const std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(scratch_->Path() + "/initial.db");
    const win::RegKey_t settings(win::RegKey_t(store, "HKCU"), "Settings", win::RegKey_t::KeyCreator_t());
    app::NavPreferences_t prefs(settings);
    prefs.ForgetLastPosition();
    prefs.SetLastPosition(At(500, 0));
    EXPECT_FALSE(app::MmpMapMatcher_t(45.0, &prefs).GetInitialData().IsSet());
    prefs.SetLastBearing(45.0);
    const app::MmpMapMatcher_t matcher2(45.0, &prefs);
    const glo::Optional_t<app::MmpData_t> first = matcher2.GetInitialData();
    ASSERT_TRUE(first.IsSet());
    EXPECT_TRUE(first.Get().IsUnmatched());
    EXPECT_EQ(At(500, 0), first.Get().position);
    EXPECT_EQ(45.0, first.Get().heading);
}

// --- the road map cache

TEST_F(AppMmpMatcher, TheCacheFillsOnceAndAgainOnlyOutsideItsBoxOrForALargerRadius)
{
    app::MmpMapCache_t& cache = matcher.GetMapCache();
    const geo::Position_t p = At(1000, 0);
    EXPECT_EQ(2u, cache.Refresh(p, 26792).size());  // the network lies on two maps, split near here
    EXPECT_EQ(1u, cache.Fills());
    EXPECT_EQ(app::MmpMapCache_t::kStartRadius, cache.GetRadius());
    // Inside the box (two thirds of the radius), on its edge too: no refill.
    cache.Refresh(geo::Position_t(p.GetLatitude() + 571590, p.GetLongitude()), 26792);
    EXPECT_EQ(1u, cache.Fills());
    const geo::Position_t q(p.GetLatitude() + 571591, p.GetLongitude());
    cache.Refresh(q, 26792);
    EXPECT_EQ(2u, cache.Fills());
    // Three times the radius asked for beyond the fill radius: a refill with the larger one.
    cache.Refresh(q, 285795);
    EXPECT_EQ(2u, cache.Fills());
    EXPECT_EQ(app::MmpMapCache_t::kStartRadius, cache.GetRadius());
    cache.Refresh(q, 285796);
    EXPECT_EQ(3u, cache.Fills());
    EXPECT_EQ(3u * 285796, cache.GetRadius());
    EXPECT_TRUE(cache.IsCovered(p));
    EXPECT_FALSE(cache.IsCovered(At(-5000, 0)));
    cache.Reset();
    EXPECT_EQ(0u, cache.CachedMaps());
    EXPECT_EQ(app::MmpMapCache_t::kStartRadius, cache.GetRadius());
    EXPECT_TRUE(cache.GetValidBox().IsEmpty());
    // Near the pole the box stops at it.
    cache.Refresh(geo::Position_t(0x40000000 - 100, 0), 26792);
    EXPECT_EQ(0x40000000, cache.GetValidBox().North());
    // Without a base map nothing is cached, and the box still keeps the fill from repeating.
    cache.SetBaseMap({});
    EXPECT_TRUE(cache.Refresh(p, 26792).empty());
    const std::uint32_t fills = cache.Fills();
    cache.Refresh(p, 26792);
    EXPECT_EQ(fills, cache.Fills());
}

TEST_F(AppMmpMatcher, TheStoreOfOpenMapsDropsTheEarliestAddedWhenFull)
{
    app::OpenMapCache_t store(2);
    store.Add(5, base);
    store.Add(3, base);
    ASSERT_NE(nullptr, store.Find(5));  // a look-up does not renew it
    store.Add(5, base);                 // an id held keeps its entry
    EXPECT_EQ(2u, store.Size());
    store.Add(9, base);
    EXPECT_EQ(nullptr, store.Find(5));
    ASSERT_EQ(2u, store.NewestFirst().size());
    EXPECT_EQ(9u, store.NewestFirst()[0]->mapId);
    EXPECT_EQ(3u, store.NewestFirst()[1]->mapId);
    store.Clear();
    EXPECT_EQ(0u, store.Size());
}

// --- the scoring's geometry

TEST(AppMmpScoring, SegmentBearingsAgainstTheHeading)
{
    struct Case_t {
        double dNorth, dEast;  // the segment, metres
        std::uint8_t oneWay;
        double heading;        // degrees
        double bearing;        // expected, degrees
        double difference;
        bool reversed;
    };
    const Case_t cases[] = {
        {100, 0, 1, 0, 0, 0, false},        {0, 100, 1, 90, 90, 0, false},     {0, 100, 1, 270, 90, 180, false},
        {0, 100, 10, 270, -90, 0, true},    {-100, 0, 10, 10, 0, 10, true},    {100, 100, 1, 0, 45, 45, false},
        {100, 0, 10, 100, 180, 80, true},   {0, -100, 10, 135, 90, 45, true},
    };
    for (const Case_t& c : cases) {
        app::MatchedLine_t line;
        line.segmentStart = At(0, 0);
        line.segmentEnd = At(c.dEast, c.dNorth);
        line.oneWay = c.oneWay;
        const auto b = app::MmpMapMatcher_t::SegmentBearing(line, app::MmpDegreesToSemicircles(c.heading));
        double bearing = b.bearing / 11930464.711111112;
        if (c.bearing == 180 && bearing < 0) bearing += 360;
        EXPECT_NEAR(c.bearing, bearing, 0.2) << c.dNorth << "," << c.dEast << " at " << c.heading;
        EXPECT_NEAR(c.difference, b.difference / 11930464.711111112, 0.2) << c.dNorth << "," << c.dEast << " at " << c.heading;
        EXPECT_EQ(c.reversed, b.reversed) << c.dNorth << "," << c.dEast << " at " << c.heading;
    }
}

// The weight of distance in a candidate's score: two roads parallel to the heading, 5 m and
// 30 m from the fix, scored by the Part's probability table and speed divisors, worked by hand:
// the heading term G[0] for both, the distance term G[k] / f with k = distance x 2 / (T / 4)
// (T = 7513 units, so T / 4 = 1878: k = 0 at 5 m, 3 at 30 m).
TEST(AppMmpScoring, DistanceWeighsByTheTableAndTheSpeed)
{
    struct Scorer_t : public app::MmpMapMatcher_t {
        using app::MmpMapMatcher_t::RateForCheck;
    } scorer;
    const auto road = [](double northMetres) {
        app::MatchedLine_t line;
        line.segmentStart = At(-100, northMetres);
        line.segmentEnd = At(100, northMetres);
        line.oneWay = 10;
        line.distance = static_cast<std::uint32_t>(std::fabs(northMetres) * 107.17318796639714);
        line.nearest = At(0, northMetres);
        return line;
    };
    const double G0 = 0.38292494, G3 = 0.088114336;
    const struct {
        std::uint32_t v;  // m/s
        double f;         // the speed's divisor
    } rows[] = {{4, 1}, {12, 1.5}, {15, 2}, {25, 3}, {35, 4}, {45, 4.5}, {55, 5}};
    for (const auto& row : rows) {
        const std::vector<double> scores = scorer.RateForCheck({road(5), road(30)}, row.v, app::MmpDegreesToSemicircles(90), 7513);
        ASSERT_EQ(2u, scores.size());
        EXPECT_NEAR(G0 + G0 / row.f, scores[0], 1e-6) << row.v << " m/s, 5 m";
        EXPECT_NEAR(G0 + G3 / row.f, scores[1], 1e-6) << row.v << " m/s, 30 m";
    }
    // Beyond eight steps of the table (here at 70 m: k = 7, 75 m: k = 8) the distance adds nothing.
    const std::vector<double> far = scorer.RateForCheck({road(70), road(75)}, 4, app::MmpDegreesToSemicircles(90), 7513);
    EXPECT_NEAR(G0 + 0.000401975, far[0], 1e-6);
    EXPECT_NEAR(G0, far[1], 1e-6);
}

TEST(AppMmpScoring, LinesJoinWhereTheyShareAVertex)
{
    app::MmpMapMatcher_t::Geometry_t a{1, {100, 100, 0, 0}, {{0, 0}, {50, 50}, {100, 100}}};
    app::MmpMapMatcher_t::Geometry_t b{2, {150, 150, 50, 50}, {{50, 50}, {150, 150}}};
    app::MmpMapMatcher_t::Geometry_t c{3, {150, 150, 60, 60}, {{60, 60}, {150, 150}}};
    app::MmpMapMatcher_t::Geometry_t none;
    EXPECT_TRUE(app::MmpMapMatcher_t::LinesConnect(a, b));
    EXPECT_FALSE(app::MmpMapMatcher_t::LinesConnect(a, c));
    EXPECT_FALSE(app::MmpMapMatcher_t::LinesConnect(a, none));
}

// Degrees to semicircles wrap: 359 degrees is just below north, not an overflow.
TEST(AppMmpScoring, HeadingsWrapIntoSemicircles)
{
    EXPECT_EQ(0, app::MmpDegreesToSemicircles(360));
    EXPECT_EQ(-11930465, app::MmpDegreesToSemicircles(359));
    EXPECT_EQ(0x40000000, app::MmpDegreesToSemicircles(90));
    EXPECT_EQ(0, app::MmpDegreesToSemicircles(std::nan("")));
}

} // namespace
