// The headless parts of route calculation: the start heading and speed handed to the engine,
// the progress bar, the via point's search box at the poles and the 180-degree meridian, an
// engine route turned into route points (the two-node cases both ways, ferry-like crossings,
// the sub-code ends, the final straight piece) and those points stored with six-character names.

#include "app/route/APP_RouteCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>

namespace {

using app::LegNode_t;

constexpr std::int32_t kDeg = 11930465;  // semicircles in about one degree

geo::Position_t At(double lat, double lon)
{
    return geo::Position_t(static_cast<std::int32_t>(lat * kDeg), static_cast<std::int32_t>(lon * kDeg));
}

TEST(AppRouteCalc, HeadingAndStartSpeedAreClampedBeforeTheyBecomeIntegers)
{
    struct Case_t {
        double degrees;
        int byte;
    };
    const Case_t cases[] = {{0, 0},       {359.9, 0},   {-10, 249},  {90, 64},  {180, 128},
                            {1.40625, 1}, {0.703125, 1}, {720.0, 0}, {1e300, 0}, {-1e300, 0},
                            {std::numeric_limits<double>::quiet_NaN(), 0},
                            {std::numeric_limits<double>::infinity(), 0}};
    for (const Case_t& c : cases) EXPECT_EQ(app::HeadingByte(c.degrees), c.byte) << c.degrees;

    EXPECT_EQ(app::StartSpeedValue(false, 10, 10), 0u);
    EXPECT_EQ(app::StartSpeedValue(true, 3, 4), 30u);  // 5 m/s
    EXPECT_EQ(app::StartSpeedValue(true, 100, 0), app::kMaxStartSpeed);
    EXPECT_EQ(app::StartSpeedValue(true, std::numeric_limits<double>::quiet_NaN(), 0), 0u);
    EXPECT_EQ(app::StartSpeedValue(true, 1e200, 1e200), app::kMaxStartSpeed);
}

TEST(AppRouteCalc, ProgressGivesEachLegItsShareEightyPerCentToTheEngine)
{
    // Three legs: each owns 33 per cent; the engine fills 80 of it, the conversion the rest.
    EXPECT_EQ(app::EngineProgressBar(0, 100, 3), 26);
    EXPECT_EQ(app::EngineProgressBar(33, 50, 3), 33 + 13);
    EXPECT_EQ(app::ConversionProgressBar(26, 10, 10, 3), 26 + 6);
    EXPECT_EQ(app::ConversionProgressBar(26, 0, 10, 3), 26);
    EXPECT_EQ(app::EngineProgressBar(0, 100, 0), 0);
}

TEST(AppRouteCalc, SearchBoxClipsAtThePolesAndWrapsAtTheMeridian)
{
    // Finest level 24 bits: 256 semicircles each way.
    const geo::Box_t middle = app::RoutableMapSearchBox(1000, 2000, 24);
    EXPECT_EQ(middle.North(), 1256);
    EXPECT_EQ(middle.South(), 744);
    EXPECT_EQ(middle.East(), 2256);
    EXPECT_EQ(middle.West(), 1744);

    const geo::Box_t pole = app::RoutableMapSearchBox((1 << 30) - 10, 0, 24);
    EXPECT_EQ(pole.North(), 1 << 30);

    const std::int32_t east = INT32_MAX - 100;
    const geo::Box_t meridian = app::RoutableMapSearchBox(0, east, 24);
    EXPECT_GT(meridian.West(), meridian.East());
    EXPECT_TRUE(app::BoxHoldsPoint(meridian, 0, INT32_MIN + 10));
    EXPECT_TRUE(app::BoxHoldsPoint(meridian, 0, east));
    EXPECT_FALSE(app::BoxHoldsPoint(meridian, 0, 0));

    // Resolution 0 is a box of every longitude, not an empty one.
    const geo::Box_t whole = app::RoutableMapSearchBox(0, 12345, 0);
    EXPECT_EQ(whole.North(), 1 << 30);
    EXPECT_EQ(whole.South(), -(1 << 30));
    EXPECT_TRUE(app::BoxHoldsPoint(whole, 0, -12345));
}

// One road along a parallel with shape points 0..9, the nodes placed on it.
mpl::RoadGeometry_t StraightRoad(std::uint32_t mapId, std::uint32_t roadId, double lat, double lon0, int points)
{
    mpl::RoadGeometry_t road;
    road.mapId = mapId;
    road.roadId = roadId;
    road.pieces.emplace_back();
    for (int i = 0; i < points; ++i) road.pieces.back().push_back(At(lat, lon0 + 0.01 * i));
    return road;
}

LegNode_t NodeOn(const mpl::RoadGeometry_t& road, std::uint16_t point, std::uint8_t maneuver, double time)
{
    LegNode_t n;
    n.mapId = road.mapId;
    n.roadId = road.roadId;
    n.piece = 0;
    n.point = point;
    n.position = road.pieces[0][point];
    n.maneuver = maneuver;
    n.time = time;
    n.text = "node " + std::to_string(point);
    return n;
}

struct Converted_t {
    app::LegOutcome_t out;
    bool done = false;
};

Converted_t Convert(const std::vector<LegNode_t>& nodes, const std::vector<mpl::RoadGeometry_t>& roads,
                    const geo::Position_t& from, const geo::Position_t& to, int stopAfter = -1)
{
    Converted_t c;
    int asked = 0;
    int loads = 0;
    c.done = app::ConvertLegNodes(
        nodes, from, to,
        [&](std::uint32_t mapId, std::uint32_t roadId) -> const mpl::RoadGeometry_t& {
            ++loads;
            for (const auto& r : roads)
                if (r.mapId == mapId && r.roadId == roadId) return r;
            throw std::runtime_error("no such road");
        },
        [&] { return stopAfter >= 0 && asked++ >= stopAfter; }, nullptr, c.out);
    return c;
}

std::vector<std::int32_t> Longitudes(const udb::Path_t& path)
{
    std::vector<std::int32_t> lons;
    for (const auto& p : path.points) lons.push_back(p.GetLongitude());
    return lons;
}

TEST(AppRouteCalc, TwoNodesOnOneRoadGiveTheShapePointsBetweenThemInTravelOrder)
{
    const mpl::RoadGeometry_t road = StraightRoad(7, 3, 47.0, 9.5, 10);
    const geo::Position_t via1 = At(47.001, 9.52), via2 = At(47.001, 9.58);
    const auto lon = [&](int i) { return road.pieces[0][static_cast<std::size_t>(i)].GetLongitude(); };
    struct Case_t {
        int p, q;
        std::vector<int> road;  // shape points between the two node positions
    };
    // A node on point k lies on the stretch that k begins.
    const Case_t cases[] = {{2, 6, {3, 4, 5, 6}}, {6, 2, {6, 5, 4, 3}}, {4, 4, {}}};
    for (const Case_t& c : cases) {
        LegNode_t p = NodeOn(road, static_cast<std::uint16_t>(c.p), 22, 30);
        LegNode_t q = NodeOn(road, static_cast<std::uint16_t>(c.q), 23, 0);
        // The nodes lie a little off the shape points, as the ends of a route do.
        p.position = geo::Position_t(p.position.GetLatitude() + 5, p.position.GetLongitude() + 7);
        q.position = geo::Position_t(q.position.GetLatitude() + 5, q.position.GetLongitude() - 7);
        const Converted_t r = Convert({p, q}, {road}, via1, via2);
        ASSERT_TRUE(r.done);
        ASSERT_EQ(r.out.points.size(), 2u);
        std::vector<std::int32_t> expected{p.position.GetLongitude()};
        for (int i : c.road) expected.push_back(lon(i));
        expected.push_back(q.position.GetLongitude());
        EXPECT_EQ(Longitudes(r.out.points[0].leg), expected) << c.p << " to " << c.q;
        EXPECT_EQ(r.out.points[0].leg.type, udb::Path_t::kCalculated);
        // Straight from the via point to the first node, from the last node to the next via point.
        EXPECT_EQ(r.out.viaLeg.type, udb::Path_t::kStraight);
        EXPECT_EQ(Longitudes(r.out.viaLeg), (std::vector<std::int32_t>{via1.GetLongitude(), p.position.GetLongitude()}));
        EXPECT_EQ(Longitudes(r.out.points[1].leg), (std::vector<std::int32_t>{q.position.GetLongitude(), via2.GetLongitude()}));
        EXPECT_DOUBLE_EQ(r.out.engineTime, 30);
    }
}

TEST(AppRouteCalc, CrossingsJoinStraightAndSubCodesAddTheNodePositions)
{
    const mpl::RoadGeometry_t a = StraightRoad(1, 10, 47.0, 9.5, 5);
    const mpl::RoadGeometry_t b = StraightRoad(2, 20, 47.2, 9.5, 5);
    // Start on a, leave a by a crossing (kind 20), arrive on b (kind 21), go on along b to the
    // end: into the bridge map and out of it (sub-codes 2 and 1), and into a map of another
    // family (4 and 3). The crossings lie between shape points, so that their own positions
    // show in the stretches they end and begin.
    struct Case_t {
        std::uint8_t out, in;
    };
    for (const Case_t c : {Case_t{2, 1}, Case_t{4, 3}}) {
        SCOPED_TRACE(std::to_string(c.out) + "/" + std::to_string(c.in));
        const LegNode_t n0 = NodeOn(a, 0, 22, 10);
        LegNode_t n1 = NodeOn(a, 3, static_cast<std::uint8_t>(20 | (c.out << 5)), 100);
        n1.position = geo::Position_t(n1.position.GetLatitude(), n1.position.GetLongitude() + 4000);
        LegNode_t n2 = NodeOn(b, 1, static_cast<std::uint8_t>(21 | (c.in << 5)), 5);
        n2.position = geo::Position_t(n2.position.GetLatitude(), n2.position.GetLongitude() + 3000);
        const LegNode_t n3 = NodeOn(b, 4, 23, 0);
        const Converted_t r = Convert({n0, n1, n2, n3}, {a, b}, n0.position, n3.position);
        ASSERT_TRUE(r.done);
        ASSERT_EQ(r.out.points.size(), 4u);
        const auto lon = [](const mpl::RoadGeometry_t& road, int i) {
            return road.pieces[0][static_cast<std::size_t>(i)].GetLongitude();
        };
        // Along a from node 0 to the crossing: its shape points 0 to 3, then the crossing itself.
        EXPECT_EQ(Longitudes(r.out.points[0].leg),
                  (std::vector<std::int32_t>{n0.position.GetLongitude(), lon(a, 0), lon(a, 1), lon(a, 2), lon(a, 3),
                                             n1.position.GetLongitude()}));
        EXPECT_EQ(r.out.points[0].leg.type, udb::Path_t::kCalculated);
        // Across the crossing: straight, two points.
        EXPECT_EQ(r.out.points[1].leg.type, udb::Path_t::kStraight);
        EXPECT_EQ(r.out.points[1].leg.points.size(), 2u);
        // Along b from the arrival, starting at its own position.
        EXPECT_EQ(Longitudes(r.out.points[2].leg),
                  (std::vector<std::int32_t>{n2.position.GetLongitude(), lon(b, 1), lon(b, 2), lon(b, 3), lon(b, 4),
                                             n3.position.GetLongitude()}));
        // Keys: 33 for the kinds 20 to 23 (start, crossings, arrival); the manoeuvre byte second.
        EXPECT_EQ(r.out.points[0].Key().refBytes[0], 33);
        EXPECT_EQ(r.out.points[1].Key().refBytes[0], 33);
        EXPECT_EQ(r.out.points[2].Key().refBytes[0], 33);
        EXPECT_EQ(r.out.points[1].Key().refBytes[1], n1.maneuver);
        EXPECT_EQ(r.out.points[1].Record().roadName, n1.text);
        EXPECT_DOUBLE_EQ(r.out.points[1].Record().ete, 100);
        EXPECT_DOUBLE_EQ(r.out.engineTime, 115);
    }
}

TEST(AppRouteCalc, StoppingBetweenPairsLeavesNoFinalPieceAndBadRoutesAreRefused)
{
    const mpl::RoadGeometry_t a = StraightRoad(1, 10, 47.0, 9.5, 6);
    const std::vector<LegNode_t> nodes{NodeOn(a, 0, 22, 1), NodeOn(a, 2, 1, 1), NodeOn(a, 5, 23, 0)};
    const Converted_t stopped = Convert(nodes, {a}, nodes[0].position, nodes[2].position, 1);
    EXPECT_FALSE(stopped.done);
    EXPECT_EQ(stopped.out.points.size(), 2u);
    EXPECT_TRUE(stopped.out.points.back().leg.points.empty());

    EXPECT_THROW(Convert({nodes[0]}, {a}, nodes[0].position, nodes[0].position), glo::Assert_t);
    LegNode_t crossing = NodeOn(a, 1, 20, 1);
    EXPECT_THROW(Convert({nodes[0], crossing, nodes[2]}, {a}, nodes[0].position, nodes[2].position), glo::Assert_t);
}

// The road stretches are read first (on the engine's thread) and the points made of them
// afterwards: a geometry read that fails midway (a medium taken away) still keeps the points
// and stretches before it, as one conversion did, and the failure passes to the caller, which
// ends the leg straight from the last point kept.
TEST(AppRouteCalc, AGeometryReadFailingMidwayKeepsThePointsBeforeIt)
{
    const mpl::RoadGeometry_t a = StraightRoad(1, 10, 47.0, 9.5, 6);
    const mpl::RoadGeometry_t b = StraightRoad(2, 20, 47.0, 9.6, 6);
    const LegNode_t n0 = NodeOn(a, 1, 22, 10);
    const LegNode_t n1 = NodeOn(a, 4, 1, 20);
    const LegNode_t n2 = NodeOn(b, 2, 1, 30);  // on a road whose geometry cannot be read
    const LegNode_t n3 = NodeOn(b, 5, 23, 0);
    const std::vector<LegNode_t> nodes{n0, n1, n2, n3};
    const geo::Position_t from = At(47.001, 9.49), to = At(47.001, 9.7);
    struct Lost_t {};
    std::size_t reads = 0;
    app::LegOutcome_t out;
    EXPECT_THROW(app::ConvertLegNodes(
                     nodes, from, to,
                     [&](std::uint32_t, std::uint32_t roadId) -> const mpl::RoadGeometry_t& {
                         ++reads;
                         if (roadId == b.roadId) throw Lost_t{};
                         return a;
                     },
                     nullptr, nullptr, out),
                 Lost_t);
    EXPECT_EQ(reads, 2u) << "a, once for both of its pairs; then b";
    // Nodes 0 to 2: along a from node 0 to node 1 (its shape points 1 to 4), along a from node 1
    // towards node 2, the last point without a leg.
    ASSERT_EQ(out.points.size(), 3u);
    const auto lon = [&](int i) { return a.pieces[0][static_cast<std::size_t>(i)].GetLongitude(); };
    EXPECT_EQ(Longitudes(out.points[0].leg), (std::vector<std::int32_t>{n0.position.GetLongitude(), lon(1), lon(2), lon(3), lon(4)}));
    EXPECT_EQ(out.points[1].leg.type, udb::Path_t::kCalculated);
    EXPECT_TRUE(out.points[2].leg.points.empty());
    EXPECT_EQ(out.points[2].Record().position.GetLongitude(), n2.position.GetLongitude());
    app::CloseLeg(out, from, to);
    EXPECT_EQ(Longitudes(out.points[2].leg), (std::vector<std::int32_t>{n2.position.GetLongitude(), to.GetLongitude()}));

    // The stretches and the points made of them on another thread give what one conversion
    // gives.
    const mpl::RoadGeometry_t whole[] = {a, b};
    const auto loader = [&](std::uint32_t, std::uint32_t roadId) -> const mpl::RoadGeometry_t& {
        return roadId == a.roadId ? whole[0] : whole[1];
    };
    app::LegOutcome_t once;
    ASSERT_TRUE(app::ConvertLegNodes(nodes, from, to, loader, nullptr, nullptr, once));
    app::LegStretches_t stretches;
    app::PrepareLegStretches(nodes, loader, stretches);
    app::LegOutcome_t beside;
    bool built = false;
    std::thread([&] { built = app::BuildLegPoints(nodes, from, to, stretches, nullptr, nullptr, beside); }).join();
    ASSERT_TRUE(built);
    ASSERT_EQ(beside.points.size(), once.points.size());
    EXPECT_EQ(Longitudes(beside.viaLeg), Longitudes(once.viaLeg));
    for (std::size_t i = 0; i < once.points.size(); ++i) {
        EXPECT_EQ(Longitudes(beside.points[i].leg), Longitudes(once.points[i].leg)) << i;
        EXPECT_EQ(beside.points[i].leg.type, once.points[i].leg.type) << i;
        EXPECT_EQ(beside.points[i].Key().refBytes, once.points[i].Key().refBytes) << i;
        EXPECT_EQ(beside.points[i].Record().roadName, once.points[i].Record().roadName) << i;
    }
}

TEST(AppRouteCalc, StoredPointsGetUniqueSixCharacterNamesAndReplaceTheOldOnes)
{
    udb::Database_t db(udb::Name_t("WAYPOINT"), 10);
    const udb::WaypointId_t a(udb::Name_t("A")), b(udb::Name_t("B"));
    db.InsertNewWaypoint(a, udb::Waypoint_t(At(47, 9.5), 0.0, "", {}, -1));
    db.InsertNewWaypoint(b, udb::Waypoint_t(At(47, 9.6), 0.0, "", {}, -1));
    udb::Route_t route;
    route.AppendWaypoint(a, udb::Path_t());
    route.AppendWaypoint(b, udb::Path_t());

    const mpl::RoadGeometry_t road = StraightRoad(1, 10, 47.0, 9.5, 11);
    const std::vector<LegNode_t> nodes{NodeOn(road, 0, 22, 5), NodeOn(road, 4, 1, 6), NodeOn(road, 10, 23, 0)};
    for (int run = 0; run < 2; ++run) {
        Converted_t r = Convert(nodes, {road}, At(47, 9.5), At(47, 9.6));
        r.out.viaIndex = 0;
        std::vector<app::LegOutcome_t> outcomes;
        outcomes.push_back(std::move(r.out));
        std::vector<udb::WaypointId_t> keys;
        app::ApplyLegOutcomes(route, db, std::move(outcomes), keys);
        ASSERT_EQ(keys.size(), 3u);
        ASSERT_EQ(route.points.size(), 5u) << "the second run replaces the first run's points";
        std::set<std::string> names;
        for (const auto& key : keys) {
            EXPECT_EQ(key.name.GetText().size(), 6u) << key.name.GetText();
            names.insert(key.name.GetText());
            EXPECT_EQ(db.GetWaypoints().count(key), 1u);
        }
        EXPECT_EQ(names.size(), 3u);
        EXPECT_TRUE(route.points[1].id.IsRouteNode());
        EXPECT_EQ(route.points[2].id.refBytes[0], 31) << "a turn's key";
        EXPECT_FALSE(route.points[4].id.IsRouteNode());
        EXPECT_TRUE(route.points[4].leg.points.empty());
        EXPECT_FALSE(route.GetBox().IsEmpty());
    }
}

} // namespace
