// Tracks in blocks, their summaries and edits, the point filters, and the route and leg payloads.
#include "UDB_TestSupport.h"

#include "udb/UDB_ByteBuffers.h"
#include "udb/UDB_TrackFilter.h"
#include "geo/GEO_Box.h"
#include "geo/GEO_Polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <random>

namespace {

using namespace udb;
using udbtest::Bytes_t;

Trackpoint_t Point(std::int32_t lat, std::int32_t lon, glo::Optional_t<std::int64_t> seconds = {},
                   glo::Optional_t<double> altitude = {})
{
    glo::Optional_t<glo::Time_t> time;
    if (seconds.IsSet()) time.Assign(glo::Time_t::FromSeconds(seconds.Get()));
    return Trackpoint_t(geo::Position_t(lat, lon, altitude), time);
}

// About 11 m of latitude per 1200 semicircles... here one step is 1000 semicircles (9.33 m).
Track_t LineTrack(std::size_t n)
{
    Track_t t;
    for (std::size_t i = 0; i < n; ++i)
        t.AppendPoint(Point(static_cast<std::int32_t>(i) * 1000, 0, static_cast<std::int64_t>(1000 + i)));
    return t;
}

// The track invariants: shared boundary points, block sizes, counts, summary equal to a walk.
void CheckInvariants(const Track_t& t)
{
    const auto& blocks = t.Blocks();
    std::size_t distinct = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        ASSERT_GE(blocks[b].points.size(), b == 0 ? 1u : 2u);
        if (b > 0) {
            ASSERT_EQ(blocks[b].points.front(), blocks[b - 1].points.back());
        }
        distinct += blocks[b].points.size() - (b == 0 ? 0 : 1);
    }
    ASSERT_EQ(t.PointCount(), distinct);
    ASSERT_EQ(CountTrackPoints(t.BeginPoints(), t.EndPoints()), distinct);
    const auto points = t.Points();
    double distance = 0;
    for (std::size_t i = 1; i < points.size(); ++i) distance += geo::Distance(points[i - 1].position, points[i].position);
    EXPECT_NEAR(t.GetSummary().distance, distance, 1e-6 * (1 + distance));
}

TEST(UdbTrack, BlocksOfAHundredShareTheirBoundaryPoints)
{
    Track_t t = LineTrack(101);
    ASSERT_EQ(t.Blocks().size(), 2u);
    EXPECT_EQ(t.Blocks()[1].points.front(), t.Blocks()[0].points.back());
    EXPECT_EQ(t.PointCount(), 101u);
    CheckInvariants(t);
    const auto s = t.GetSummary();
    ASSERT_TRUE(s.duration.IsSet());
    EXPECT_DOUBLE_EQ(s.duration.Get().GetSeconds(), 100.0);
    EXPECT_EQ(s.first.Get(), Point(0, 0, 1000));
    EXPECT_EQ(s.last.Get(), Point(100000, 0, 1100));
    EXPECT_EQ(s.lowestLatitude, 0);
    EXPECT_EQ(s.highestLatitude, 100000);
    // The payload lists every point once.
    const doc::Info_t h = udbtest::Header(102, 108);
    const std::string bytes = udbtest::Payload(t, h);
    EXPECT_EQ(bytes.substr(5, 4), Bytes_t().U32(101).Str());
    Track_t back;
    ASSERT_TRUE(udbtest::ReadPayload(bytes, h, back));
    EXPECT_TRUE(SameTrack(back, t));
}

TEST(UdbTrack, SummariesOfRunsAndAreas)
{
    Track_t t = LineTrack(250);
    const auto a = t.IteratorAt(30);
    const auto b = t.IteratorAt(220);
    const auto run = t.GetSummary(a, b);
    EXPECT_EQ(run.count, 190u);
    EXPECT_NEAR(run.distance, 190 * geo::Distance(geo::Position_t(0, 0), geo::Position_t(1000, 0)), 1e-6);
    EXPECT_DOUBLE_EQ(run.duration.Get().GetSeconds(), 190.0);
    EXPECT_EQ(t.GetSummary(b, b).count, 0u);
    // A closed square 1000 x 1000 semicircles at the equator: (1000 x 0.00933 m)^2.
    Track_t square;
    for (auto p : {Point(0, 0), Point(0, 1000), Point(1000, 1000), Point(1000, 0)}) square.AppendPoint(p);
    EXPECT_NEAR(square.GetSummary().Area(), std::pow(1000 * 0.009330691929342794, 2) * std::cos(500 / 683565275.5764323), 1e-6);
    // No times: no duration, no speed.
    Track_t untimed;
    untimed.AppendPoint(Point(0, 0));
    untimed.AppendPoint(Point(10, 0));
    EXPECT_FALSE(untimed.GetSummary().duration.IsSet());
    EXPECT_FALSE(untimed.GetSummary().Speed().IsSet());
    // A one-point block recomputed from its points has count 1 and nothing else.
    Track_t::Block_t block;
    block.AppendPoint(Point(5, 5));
    EXPECT_FALSE(block.summary.box.IsEmpty());
    block.RecomputeSummary();
    EXPECT_EQ(block.summary.count, 1u);
    EXPECT_TRUE(block.summary.box.IsEmpty());
    EXPECT_FALSE(block.summary.first.IsSet());
}

TEST(UdbTrack, BlockBoxesAreTheUnionOfTheirSegmentBoxes)
{
    // The block summary takes a shortcut for runs that stay on one side of the 180-degree
    // meridian; it must give what folding the segment boxes gives, also across the meridian and
    // with altitudes on some points only.
    std::mt19937 random(13);
    for (int round = 0; round < 60; ++round) {
        Track_t::Block_t block;
        std::int64_t lon = round % 3 == 0 ? 0x7FFFF000 : static_cast<std::int32_t>(random());
        for (int i = 0; i < 100; ++i) {
            lon += static_cast<std::int32_t>(random() % 4001) - 2000;
            glo::Optional_t<double> altitude;
            if (round % 4 != 1 || i % 7 != 0) altitude.Assign(static_cast<double>(random() % 100));
            if (round % 4 == 2) altitude.Reset();
            block.points.emplace_back(geo::Position_t(static_cast<std::int32_t>(random() % 100000), static_cast<std::int32_t>(static_cast<std::uint32_t>(lon)), altitude),
                                      glo::Optional_t<glo::Time_t>());
        }
        block.RecomputeSummary();
        geo::Box_t folded;
        for (std::size_t i = 1; i < block.points.size(); ++i)
            folded.Extend(geo::Box_t::FromSegment(geo::PositionPair_t(block.points[i - 1].position, block.points[i].position)));
        const geo::Box_t& box = block.summary.box;
        ASSERT_EQ(box.North(), folded.North()) << round;
        ASSERT_EQ(box.South(), folded.South()) << round;
        ASSERT_EQ(box.East(), folded.East()) << round;
        ASSERT_EQ(box.West(), folded.West()) << round;
        ASSERT_EQ(box.GetNorthEastAltitude(), folded.GetNorthEastAltitude()) << round;
        ASSERT_EQ(box.GetSouthWestAltitude(), folded.GetSouthWestAltitude()) << round;
    }
}

TEST(UdbTrack, RepackingRule)
{
    Track_t t = LineTrack(130);  // blocks of 100 and 31
    EXPECT_TRUE(t.NeedsRepacking());
    t = LineTrack(491);  // 100, 100, 100, 100, 95
    EXPECT_FALSE(t.NeedsRepacking());
}

TEST(UdbTrack, ErasingRunsKeepsTheInvariants)
{
    {
        Track_t t = LineTrack(250);  // three blocks
        const auto last = t.IteratorAt(249);
        const auto next = t.ErasePoints(t.IteratorAt(1), last);
        EXPECT_EQ(t.PointCount(), 2u);
        EXPECT_EQ(t.Blocks().size(), 1u);
        EXPECT_EQ(*next, Point(249000, 0, 1249));
        CheckInvariants(t);
    }
    // The tail from the first point a later block holds of its own, where the rest needs no
    // repacking: that block would be left with only the point it shares with the block before,
    // and walking the points would step onto a point that is not there.
    for (const auto& [n, from] : std::vector<std::pair<std::size_t, std::size_t>>{{1000, 991}, {398, 397}}) {
        Track_t t = LineTrack(n);
        std::vector<Trackpoint_t> expected = t.Points();
        expected.resize(from);
        EXPECT_TRUE(t.ErasePoints(t.IteratorAt(from), t.EndPoints()).IsEnd()) << n;
        EXPECT_EQ(t.Points(), expected) << n;
        CheckInvariants(t);
    }
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Track_t t = LineTrack(1 + random() % 400);
        std::vector<Trackpoint_t> expected = t.Points();
        for (int edit = 0; edit < 4 && t.PointCount() > 0; ++edit) {
            const std::size_t n = t.PointCount();
            const std::size_t a = random() % n;
            const std::size_t b = a + random() % (n - a + 1);
            const auto result = t.ErasePoints(t.IteratorAt(a), t.IteratorAt(b));
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(a), expected.begin() + static_cast<std::ptrdiff_t>(b));
            ASSERT_EQ(t.Points(), expected) << round << " " << edit;
            ASSERT_EQ(t.IndexOf(result), a);
            CheckInvariants(t);
        }
    }
}

TEST(UdbTrack, SplicingMovesARunBetweenTracks)
{
    std::mt19937 random(17);
    for (int round = 0; round < 100; ++round) {
        Track_t target = LineTrack(random() % 300);
        Track_t source;
        const std::size_t n = 1 + random() % 300;
        for (std::size_t i = 0; i < n; ++i) source.AppendPoint(Point(-static_cast<std::int32_t>(i) * 7, 5));
        std::vector<Trackpoint_t> expectedTarget = target.Points();
        std::vector<Trackpoint_t> expectedSource = source.Points();
        const std::size_t a = random() % n;
        const std::size_t b = a + random() % (n - a + 1);
        const std::size_t at = target.PointCount() == 0 ? 0 : random() % (target.PointCount() + 1);
        target.SplicePoints(target.IteratorAt(at), source, source.IteratorAt(a), source.IteratorAt(b));
        expectedTarget.insert(expectedTarget.begin() + static_cast<std::ptrdiff_t>(at),
                              expectedSource.begin() + static_cast<std::ptrdiff_t>(a),
                              expectedSource.begin() + static_cast<std::ptrdiff_t>(b));
        expectedSource.erase(expectedSource.begin() + static_cast<std::ptrdiff_t>(a),
                             expectedSource.begin() + static_cast<std::ptrdiff_t>(b));
        ASSERT_EQ(target.Points(), expectedTarget) << round;
        ASSERT_EQ(source.Points(), expectedSource) << round;
        CheckInvariants(target);
        CheckInvariants(source);
    }
}

// Copies share their blocks until one side changes its points: every kind of change leaves the
// other side exactly as it was.
TEST(UdbTrack, ACopyKeepsItsPointsWhateverTheOtherSideChanges)
{
    struct Change_t {
        const char* label;
        std::function<void(Track_t&)> apply;
    };
    const std::vector<Change_t> changes = {
        {"append", [](Track_t& t) { t.AppendPoint(Point(999000, 5, 5000)); }},
        {"erase a run", [](Track_t& t) { t.ErasePoints(t.IteratorAt(10), t.IteratorAt(150)); }},
        {"erase a point", [](Track_t& t) { t.ErasePoint(t.IteratorAt(99)); }},
        {"assign", [](Track_t& t) { t.AssignPoints({Point(1, 1), Point(2, 2)}); }},
        {"repack", [](Track_t& t) { t.Repack(); }},
        {"splice in", [](Track_t& t) {
             Track_t other = LineTrack(30);
             t.SplicePoints(t.IteratorAt(5), other, other.IteratorAt(2), other.IteratorAt(20));
         }},
    };
    for (const Change_t& change : changes) {
        SCOPED_TRACE(change.label);
        for (const bool changeTheCopy : {false, true}) {
            Track_t original = LineTrack(250);
            const std::vector<Trackpoint_t> before = original.Points();
            Track_t copy = original;
            EXPECT_EQ(&original.Blocks().front(), &copy.Blocks().front());  // shared, not copied
            Track_t& changed = changeTheCopy ? copy : original;
            const Track_t& kept = changeTheCopy ? original : copy;
            change.apply(changed);
            EXPECT_EQ(before, kept.Points());
            EXPECT_EQ(before.size(), kept.PointCount());
            CheckInvariants(kept);
            CheckInvariants(changed);
            EXPECT_NE(&original.Blocks().front(), &copy.Blocks().front());
        }
    }
    // A track alone changes its blocks in place.
    Track_t alone = LineTrack(50);
    const Trackpoint_t* first = &alone.Blocks().front().points.front();
    alone.AppendPoint(Point(60000, 0, 3000));
    EXPECT_EQ(first, &alone.Blocks().front().points.front());
    // Moved from, a track is empty and takes points again.
    Track_t moved = std::move(alone);
    EXPECT_TRUE(alone.Blocks().empty());  // NOLINT(bugprone-use-after-move): a moved-from track is empty
    alone.AppendPoint(Point(1, 2, 3));
    EXPECT_EQ(1u, alone.Points().size());
}

TEST(UdbTrack, ReaderRefusesBadColoursAndShortPayloads)
{
    const doc::Info_t h = udbtest::Header(102, 108);
    Track_t t = LineTrack(3);
    t.color = 17;
    t.name = "Sail";
    const std::string bytes = udbtest::Payload(t, h);
    std::string badColour = bytes;
    badColour[1] = 18;
    Track_t target = LineTrack(1);
    EXPECT_FALSE(udbtest::ReadPayload(badColour, h, target));
    EXPECT_TRUE(SameTrack(target, LineTrack(1)));
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(udbtest::ReadPayload(bytes.substr(0, n), h, target)) << n;
    }
    // A count far beyond the bytes left fails before anything is reserved.
    std::string huge = bytes;
    huge.replace(5, 4, Bytes_t().U32(0xFFFFFFF0).Str());
    EXPECT_FALSE(udbtest::ReadPayload(huge, h, target));
    // Data version 105: colour 17 written as 0, no temperatures, no name.
    const doc::Info_t old = udbtest::Header(100, 105);
    Track_t back;
    ASSERT_TRUE(udbtest::ReadPayload(udbtest::Payload(t, old), old, back));
    EXPECT_EQ(back.color, 0);
    EXPECT_EQ(back.name, "");
    EXPECT_EQ(back.PointCount(), 3u);
}

// Points due north, `step` semicircles apart (9.33 mm per semicircle).
std::vector<Trackpoint_t> NorthwardPoints(std::size_t n, std::int32_t step)
{
    std::vector<Trackpoint_t> points;
    for (std::size_t i = 0; i < n; ++i)
        points.push_back(Point(static_cast<std::int32_t>(i) * step, 0, static_cast<std::int64_t>(1000 + i)));
    return points;
}

TEST(UdbTrackFilter, DistanceFilterKeepsEveryFourthPointAt30Metres)
{
    const std::int32_t step = static_cast<std::int32_t>(std::lround(30.0 / 0.009330691929342794));
    Track_t t;
    t.SetFilter(DistanceFilter_t(100));
    std::vector<bool> results;
    for (const Trackpoint_t& p : NorthwardPoints(14, step)) results.push_back(t.AppendThroughFilter(p));
    // Anchors: point 0 and every fourth (120 m >= 100 m), and always the newest point.
    std::vector<std::int32_t> kept;
    for (const Trackpoint_t& p : t.Points()) kept.push_back(p.position.GetLatitude() / step);
    EXPECT_EQ(kept, (std::vector<std::int32_t>{0, 4, 8, 12, 13}));
    // No removal after the first point or after an anchor.
    const std::vector<bool> expected = {false, false, true, true, true, false, true, true, true, false, true, true, true, false};
    EXPECT_EQ(results, expected);
    // A copy of the track carries on with its own points.
    Track_t copy = t;
    copy.AppendThroughFilter(Point(14 * step, 0, 2000));
    EXPECT_EQ(copy.PointCount(), 5u);
    EXPECT_EQ(t.PointCount(), 5u);
}

TEST(UdbTrackFilter, TimeFilterAndFreshFilterOnAnExistingTrack)
{
    Track_t t;
    t.SetFilter(TimeFilter_t(30));
    for (int i = 0; i < 10; ++i) t.AppendThroughFilter(Point(i * 100, 0));
    EXPECT_EQ(t.PointCount(), 2u);  // no times: only the first and the newest stay
    Track_t u = LineTrack(5);
    u.SetFilter(DistanceFilter_t(1e9));
    u.AppendThroughFilter(Point(6000, 0, 2000));
    u.AppendThroughFilter(Point(7000, 0, 2001));
    // The old last point became the anchor and stays.
    EXPECT_EQ(u.PointCount(), 6u);
    EXPECT_EQ(u.Points()[4], Point(4000, 0, 1004));
}

TEST(UdbTrackFilter, AutomaticFilterTurnsAndAltitudes)
{
    // A heading change at a given speed: 2 m/s and 25 degrees starts a turn; 8 degrees only above
    // 4.47 m/s.
    struct Row_t {
        const char* label;
        double speed;
        double turn;
        bool keepsPrevious;
    } rows[] = {
        {"25 degrees at 2 m/s", 2, 25, true},
        {"8 degrees at 3 m/s", 3, 8, false},
        {"8 degrees at 5 m/s", 5, 8, true},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        Track_t t;
        t.SetFilter(AutoFilter_t(0));
        geo::Position_t p(0, 0);
        std::int64_t second = 1000;
        const auto step = [&](double bearing) {
            p = geo::PositionPair_t(geo::Vector_t(p, row.speed * 10, bearing)).Second();
            second += 10;
            t.AppendThroughFilter(Trackpoint_t(p, glo::Time_t::FromSeconds(second)));
        };
        t.AppendThroughFilter(Trackpoint_t(p, glo::Time_t::FromSeconds(second)));
        for (int i = 0; i < 3; ++i) step(row.turn);  // settle on the heading
        const std::size_t before = t.PointCount();
        const geo::Position_t corner = p;
        step(0);  // turn back north
        const auto points = t.Points();
        const bool cornerKept = std::any_of(points.begin(), points.end(), [&](const Trackpoint_t& q) { return q.position == corner; });
        EXPECT_EQ(cornerKept && points.size() > before, row.keepsPrevious);
    }
    // An altitude history of 100.0, 100.7, 101.4 keeps a point at 101.5.
    AutoFilter_t f(0);
    f.altitudes = {{101.4, 100.7, 100.0}};
    Track_t t;
    t.SetFilter(f);
    t.AppendThroughFilter(Point(0, 0, {}, 101.4));
    t.AppendThroughFilter(Point(0, 0, {}, 101.5));
    t.AppendThroughFilter(Point(0, 0, {}, 101.5));
    EXPECT_EQ(t.PointCount(), 3u);
}

TEST(UdbRoute, EditingMeasuringAndReversing)
{
    Database_t db(Name_t("WP"), 6);
    const WaypointId_t a(Name_t("A")), b(Name_t("B")), c(Name_t("C"));
    db.InsertWaypoint(a, udbtest::WaypointAt(0, 0));
    db.InsertWaypoint(b, udbtest::WaypointAt(100000, 0));
    db.InsertWaypoint(c, udbtest::WaypointAt(100000, 100000));
    Route_t r;
    r.AppendWaypoint(a, Path_t());
    EXPECT_TRUE(r.points[0].leg.points.empty());
    r.AppendWaypoint(b, Path_t(a, b, db));
    r.AppendWaypoint(c, Path_t(b, c, db));
    EXPECT_TRUE(r.points.back().leg.IsEmptyStraight());
    const double ab = geo::Distance(geo::Position_t(0, 0), geo::Position_t(100000, 0));
    const double bc = geo::Distance(geo::Position_t(100000, 0), geo::Position_t(100000, 100000));
    EXPECT_NEAR(r.GetLength(), ab + bc, 1e-9);
    EXPECT_FALSE(r.Duration(db).IsSet());  // via followed by via: not calculated
    r.InsertWaypoint(r.points.begin(), RouteWaypoint_t(c, Path_t()), Path_t(a, b, db));
    EXPECT_EQ(r.points.size(), 4u);
    r.ErasePoint(r.points.begin(), Path_t());
    // A calculated leg with three points measures along them; a straight one first to last.
    Path_t leg;
    leg.points = {geo::Position_t(0, 0), geo::Position_t(0, 1000), geo::Position_t(0, 0)};
    EXPECT_EQ(leg.Distance(), 0.0);
    leg.type = Path_t::kCalculated;
    EXPECT_GT(leg.Distance(), 0.0);
    // Reversal: A(calculated, forward) B C -> C B A, B's leg is A's reversed with direction 2.
    Path_t calc = r.points[0].leg;
    calc.direction = Path_t::kForward;
    calc.type = Path_t::kCalculated;
    r.points[0].leg = calc;
    r.Reverse();
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(r.points[0].id.name.GetText(), "C");
    EXPECT_EQ(r.points[1].id.name.GetText(), "B");
    EXPECT_EQ(r.points[1].leg.direction, Path_t::kReversed);
    EXPECT_EQ(r.points[1].leg.points.front(), calc.points.back());
    EXPECT_TRUE(r.points[2].leg.IsEmptyStraight());
}

TEST(UdbRoute, StepsAndAvoidanceSegments)
{
    Database_t db(Name_t("WP"), 6);
    std::vector<WaypointId_t> keys;
    const std::uint8_t maneuvers[] = {0, 22, 21 | 0x20, 3, 0};
    for (int i = 0; i < 5; ++i) {
        // Generated points carry their road node (500 + i) in the key; the waypoint's link value
        // (100 + i) is a distance along the road.
        keys.emplace_back(Name_t(std::string(1, static_cast<char>('A' + i))), i == 0 ? 0 : WaypointId_t::kMapLine,
                          "", 0, i == 0 ? 0xFFFFFFFFu : 500u + i,
                          std::vector<std::uint8_t>{static_cast<std::uint8_t>(i == 0 ? 0xFF : 33), 0, 0, 0, 0, 0, 0, 0});
        Waypoint_t w(geo::Position_t(i * 1000, 0), 0, "road", maneuvers[i], 100 + i);
        if (i == 0) w.maneuver.Reset();
        db.InsertWaypoint(keys.back(), w);
    }
    Route_t r;
    for (const WaypointId_t& k : keys) r.AppendWaypoint(k, Path_t());
    for (std::size_t i = 0; i + 1 < r.points.size(); ++i) {
        r.points[i].leg.mapId = 7;
        r.points[i].leg.roadValue = static_cast<std::int32_t>(i);
        // The first leg repeats its start point.
        r.points[i].leg.points = {geo::Position_t(static_cast<std::int32_t>(i) * 1000, 0)};
        if (i == 0) r.points[i].leg.points.push_back(r.points[i].leg.points[0]);
        r.points[i].leg.points.push_back(geo::Position_t(static_cast<std::int32_t>(i + 1) * 1000, 0));
    }
    r.startOffset = 55;
    r.endOffset = 66;
    Route_t::LegCursor_t cursor;
    ASSERT_TRUE(r.SkipShortSegments(cursor));
    EXPECT_EQ(cursor.point, 0u);
    EXPECT_EQ(cursor.position, 1u);  // past the repetition
    cursor = {3, 1};
    EXPECT_FALSE(r.SkipShortSegments(cursor));  // the last leg ends the walk
    // Five points: legs of B (kind 22) and D (kind 3) count; C (kind 21 with a sub-code) does not.
    // A segment runs between the nodes of a point and the next one.
    std::vector<Route_t::AvoidanceSegment_t> segments;
    r.GetAvoidanceSegments(db, segments);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0], (Route_t::AvoidanceSegment_t{7, 1, 55, 502, 1800, 0, 0}));
    EXPECT_EQ(segments[1], (Route_t::AvoidanceSegment_t{7, 3, 503, 66, 1800, 0, 0}));
    // Six points: the middle segment keeps both of its nodes.
    const WaypointId_t f(Name_t("F"), WaypointId_t::kMapLine, "", 0, 505u, std::vector<std::uint8_t>{33, 0, 0, 0, 0, 0, 0, 0});
    db.InsertWaypoint(f, Waypoint_t(geo::Position_t(5000, 0), 0, "road", std::uint8_t{3}, 105));
    Route_t six = r;
    six.points.back().leg = six.points[3].leg;
    six.AppendWaypoint(f, Path_t());
    six.GetAvoidanceSegments(db, segments);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[1], (Route_t::AvoidanceSegment_t{7, 3, 503, 504, 1800, 0, 0}));
    // Four points: the leg of the first point of kind 22, with the route's offsets.
    r.points.pop_back();
    r.GetAvoidanceSegments(db, segments);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0], (Route_t::AvoidanceSegment_t{7, 1, 55, 66, 1800, 0, 0}));
}

// A leg's box is the union of its segments' boxes, as geo's polyline box makes it, for legs that
// stay near each other (the quick way through their extremes) and for those it must not take
// the quick way for: across the 180-degree meridian, wider than a quarter turn, with elevations.
namespace {

// Leg shapes: single points, back and forth, across the 180-degree meridian, a quarter turn
// wide and wider, with elevations, and random ones anywhere on the globe.
std::vector<std::vector<geo::Position_t>> LegShapes()
{
    using P = geo::Position_t;
    constexpr std::int32_t kQuarter = 1 << 30;
    constexpr std::int32_t kEdge = 2147483647;  // just west of the 180-degree meridian
    std::vector<std::vector<P>> all = {
        {P(100, 200)},
        {P(100, 200), P(100, 200)},
        {P(100, 200), P(-50, 900), P(300, -40), P(120, 950)},  // back and forth
        {P(477000000, 113000000), P(477100000, 113200000), P(476900000, 112900000)},
        {P(0, kEdge - 10), P(5, -kEdge + 10)},  // across the meridian
        {P(0, -kEdge + 10), P(5, kEdge - 10), P(9, kEdge - 20)},
        {P(0, -kQuarter / 2), P(0, kQuarter / 2)},  // exactly a quarter turn wide
        {P(0, -kQuarter / 2), P(0, kQuarter / 2 - 1)},
        {P(0, -kQuarter), P(1, 0), P(2, kQuarter), P(3, kEdge)},  // wider, in steps
        {P(10, 20, 5.0), P(30, 40, -3.0), P(50, 10)},  // elevations
        {P(10, 20), P(30, 40, 7.0)},
    };
    std::mt19937 random(46);
    for (int i = 0; i < 200; ++i) {
        std::uniform_int_distribution<std::int32_t> start(-kEdge, kEdge), step(-(1 << 26), 1 << 26), lat(-(1 << 29), 1 << 29);
        std::vector<P> leg{P(lat(random), start(random))};
        for (int k = 0; k < 1 + i % 12; ++k) {
            const std::int64_t lon = std::int64_t(leg.back().GetLongitude()) + step(random);
            leg.emplace_back(lat(random), static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(lon))));
        }
        all.push_back(std::move(leg));
    }
    return all;
}

void ExpectSameBox(const geo::Box_t& box, const geo::Box_t& expected)
{
    ASSERT_EQ(box.IsEmpty(), expected.IsEmpty());
    if (box.IsEmpty()) return;
    EXPECT_EQ(box.North(), expected.North());
    EXPECT_EQ(box.South(), expected.South());
    EXPECT_EQ(box.East(), expected.East());
    EXPECT_EQ(box.West(), expected.West());
    EXPECT_EQ(box.GetNorthEastAltitude(), expected.GetNorthEastAltitude());
    EXPECT_EQ(box.GetSouthWestAltitude(), expected.GetSouthWestAltitude());
}

} // namespace

TEST(UdbRoute, ALegsBoxIsTheUnionOfItsSegmentBoxes)
{
    const std::vector<std::vector<geo::Position_t>> all = LegShapes();
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        geo::Polyline_t line;
        line.assign(all[i].begin(), all[i].end());
        const geo::Box_t expected = all[i].size() == 1 ? geo::Box_t::FromSegment(geo::PositionPair_t(all[i][0], all[i][0]))
                                                       : geo::Box_t::FromPolyline(line);
        ExpectSameBox(BoxOfPoints(all[i]), expected);
        // The leg made along roads carries the same box.
        EXPECT_EQ(Path_t(RouteNode_t{}, all[i]).box.West(), expected.West());
    }
}

// A route's box is the union of its legs' boxes taken one after the other, whatever the legs:
// near ones (a route across a country), empty ones, and among them legs across the meridian,
// wider than a quarter turn or with elevations, or near legs that together span more.
TEST(UdbRoute, ARoutesBoxIsTheUnionOfItsLegBoxesInOrder)
{
    const std::vector<std::vector<geo::Position_t>> shapes = LegShapes();
    std::vector<std::vector<std::size_t>> routes = {{}, {0}, {0, 1, 2}, {3, 3}, {2, 4}, {3, 5}, {6, 7}, {3, 8}, {2, 9}, {10, 2}};
    std::mt19937 random(461);
    std::uniform_int_distribution<std::size_t> any(11, shapes.size() - 1);
    for (int i = 0; i < 100; ++i) routes.push_back({any(random), any(random), any(random)});
    // Near legs: 25 random steps from one place a route, some routes reaching beyond a quarter
    // turn in all.
    std::vector<std::vector<geo::Position_t>> legs = shapes;
    for (int i = 0; i < 60; ++i) {
        std::uniform_int_distribution<std::int32_t> step(-(1 << (20 + i % 10)), 1 << (20 + i % 10));
        geo::Position_t at(0, 113000000);
        routes.emplace_back();
        for (int k = 0; k < 25; ++k) {
            const std::int64_t lon = std::int64_t(at.GetLongitude()) + step(random);
            const geo::Position_t next(at.GetLatitude() + step(random) / 16,
                                       static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(lon))));
            routes.back().push_back(legs.size());
            legs.push_back({at, next});
            at = next;
        }
    }
    for (std::size_t i = 0; i < routes.size(); ++i) {
        SCOPED_TRACE(i);
        Route_t route;
        for (std::size_t k = 0; k < routes[i].size(); ++k) {
            route.points.emplace_back(WaypointId_t(Name_t("V" + std::to_string(k))), Path_t(RouteNode_t{}, legs[routes[i][k]]));
            if (k % 3 == 1) route.points.emplace_back(WaypointId_t(Name_t("E" + std::to_string(k))), Path_t());
        }
        geo::Box_t expected;
        for (const RouteWaypoint_t& p : route.points) expected.Extend(p.leg.box);
        route.UpdateBox();
        ExpectSameBox(route.GetBox(), expected);
    }
}

TEST(UdbRoute, PayloadsByVersion)
{
    Route_t r;
    Path_t leg;
    leg.points = {geo::Position_t(1, 2), geo::Position_t(3, 4, 5.0)};
    leg.box = BoxOfPoints(leg.points);
    leg.linkKey = {1, 2, 3, 4, 5, 6, 7, 8};
    r.points.emplace_back(WaypointId_t(Name_t("A")), leg);
    r.points.emplace_back(WaypointId_t(Name_t("B")), Path_t());
    r.UpdateBox();
    r.link = "http://x";
    struct Row_t {
        std::uint16_t headerVersion, dataVersion;
        bool linkKey, link;
    } rows[] = {{102, 108, true, true}, {102, 107, false, true}, {100, 105, false, false}};
    for (const Row_t& row : rows) {
        const doc::Info_t h = udbtest::Header(row.headerVersion, row.dataVersion);
        Route_t back;
        ASSERT_TRUE(udbtest::ReadPayload(udbtest::Payload(r, h), h, back)) << row.dataVersion;
        EXPECT_EQ(back.points.size(), 2u);
        EXPECT_EQ(back.points[0].leg.points, leg.points);
        EXPECT_EQ(back.points[0].leg.linkKey == leg.linkKey, row.linkKey);
        EXPECT_EQ(back.link == r.link, row.link);
    }
    // A leg direction of 3 fails the stream; a route count beyond the bytes left fails at once.
    const doc::Info_t h = udbtest::Header(102, 108);
    std::string bytes = udbtest::Payload(leg, h);
    const std::size_t directionAt = 1 + 4 + 4 + 4 + 2;
    bytes[directionAt] = 3;
    Path_t target;
    EXPECT_FALSE(udbtest::ReadPayload(bytes, h, target));
    std::string route = udbtest::Payload(r, h);
    Route_t huge;
    Bytes_t hugeBytes;
    hugeBytes.U8(1).U32(0x7FFFFFFF).Raw(route.substr(0, 40));
    EXPECT_FALSE(udbtest::ReadPayload(hugeBytes, h, huge));
}

} // namespace

namespace {

// Reads a track from bytes held in memory, the way files are read.
bool ReadTrackInPlace(const std::string& bytes, const doc::Info_t& header, udb::Track_t& track)
{
    udb::ByteView_t view(bytes.data(), bytes.data() + bytes.size());
    udb::basic_istream in(header, &view);
    track.Read(in);
    return in.good();
}

} // namespace

TEST(Track, PointsReadInPlaceEqualThoseReadThroughAStream)
{
    // Every mix of present and absent fields, in every version (padded absent values up to header
    // 101, no temperature before data 106); then every cut of the bytes.
    udb::Track_t track;
    for (int i = 0; i < 32; ++i) {
        glo::Optional_t<double> elevation;
        if (i & 1) elevation = 100.0 + i;
        glo::Optional_t<glo::Time_t> time;
        if (i & 2) time = glo::Time_t::FromSeconds(1000 + i);
        glo::Optional_t<double> depth, temperature;
        if (i & 4) depth = 0.5 * i;
        if (i & 8) temperature = -3.0 + i;
        track.AppendPoint(udb::Trackpoint_t(geo::Position_t(i * 1000 - 50000, 7 * i, elevation), time, depth, temperature));
    }
    const std::pair<std::uint16_t, std::uint16_t> versions[] = {{102, 108}, {102, 107}, {101, 106}, {100, 105}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.second);
        const doc::Info_t h = udbtest::Header(v.first, v.second);
        const std::string bytes = udbtest::Payload(track, h);
        udb::Track_t streamed, inPlace;
        ASSERT_TRUE(udbtest::ReadPayload(bytes, h, streamed));
        ASSERT_TRUE(ReadTrackInPlace(bytes, h, inPlace));
        EXPECT_TRUE(udb::SameTrack(streamed, inPlace));
        EXPECT_EQ(inPlace.PointCount(), track.PointCount());
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            udb::Track_t a, b;
            EXPECT_FALSE(ReadTrackInPlace(bytes.substr(0, cut), h, b)) << cut;
            EXPECT_FALSE(udbtest::ReadPayload(bytes.substr(0, cut), h, a)) << cut;
        }
    }
    // A latitude beyond the pole fails both ways.
    const doc::Info_t h = udbtest::Header(102, 108);
    std::string bytes = udbtest::Payload(track, h);
    const std::string first = udbtest::Payload(track.Points().front(), h);
    const std::size_t at = bytes.find(first);
    ASSERT_NE(at, std::string::npos);
    const std::int32_t beyond = 0x7FFFFFFF;
    std::memcpy(&bytes[at], &beyond, sizeof beyond);
    udb::Track_t a, b;
    EXPECT_FALSE(udbtest::ReadPayload(bytes, h, a));
    EXPECT_FALSE(ReadTrackInPlace(bytes, h, b));
}

TEST(Track, PayloadBytesFollowTheLayoutInEveryVersion)
{
    // The bytes built here field by field from the layout: u8 display, i32 colour, u32 count, the
    // points (i32 latitude, i32 longitude, then optional altitude, time, depth and temperature as
    // a presence byte and the value), the name. Enough points to fill several write buffers.
    udb::Track_t track;
    track.color = 5;
    track.name = "Ridge";
    for (int i = 0; i < 300; ++i) {
        glo::Optional_t<double> elevation, depth, temperature;
        if (i % 2) elevation = 100.25 + i;
        if (i % 3 == 0) depth = 0.5 * i;
        if (i % 5 == 0) temperature = -3.0 + i;
        // Absent times are padded with the current time: every point has one, so the bytes are known.
        track.AppendPoint(udb::Trackpoint_t(geo::Position_t(i * 1000 - 50000, -7 * i, elevation),
                                            glo::Time_t::FromSeconds(1000000 + 3 * i), depth, temperature));
    }
    struct Row_t {
        const char* label;
        std::uint16_t headerVersion, dataVersion;
        bool padded, temperature;
    } rows[] = {{"current", 102, 108, false, true}, {"previous", 102, 107, false, true},
                {"padded absent values", 101, 106, true, true}, {"oldest, no temperature", 100, 105, true, false}};
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        const auto optional = [&](Bytes_t& b, const glo::Optional_t<double>& v) {
            b.U8(v.IsSet() ? 1 : 0);
            if (v.IsSet() || row.padded) b.F64(v.IsSet() ? v.Get() : 0.0);
        };
        const auto pointBytes = [&](const udb::Trackpoint_t& p) {
            Bytes_t b;
            b.I32(p.position.GetLatitude()).I32(p.position.GetLongitude());
            optional(b, p.position.GetElevation());
            b.U8(1).U32(static_cast<std::uint32_t>(p.time.Get().GetSeconds()));
            optional(b, p.depth);
            if (row.temperature) optional(b, p.temperature);
            return b.Str();
        };
        const doc::Info_t h = udbtest::Header(row.headerVersion, row.dataVersion);
        Bytes_t expected;
        expected.U8(1).I32(5).U32(300);
        for (const udb::Trackpoint_t& p : track.Points()) expected.Raw(pointBytes(p));
        if (row.dataVersion >= 106) expected.Z("Ridge");
        EXPECT_EQ(udbtest::Payload(track, h), expected.Str());
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(udbtest::Payload(track.Points()[i], h), pointBytes(track.Points()[i])) << i;
    }
}
