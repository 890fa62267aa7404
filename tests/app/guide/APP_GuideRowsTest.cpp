// The rows of the driving directions and of the active route page: which route points give a
// row, the running distances and times since the previous row, the arriving heading, the
// totals; and the navigator's debug log, which lists the same route.

#include "APP_GuideTestRoutes.h"
#include "app/guide/APP_DirectionRows.h"
#include "app/nav/APP_NavDebugLog.h"

#include "geo/GEO_Settings.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/PAL_Thread.h"
#include "support/TestSupport.h"
#include "win/WIN_DebugServer.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// The language resource file is loaded first, as the program does: unit names and headings
// come from it, whichever test runs first.
class GuideResources_t : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(win::CheckResourceModule(), ""); }
};
const ::testing::Environment* const kGuideResources = ::testing::AddGlobalTestEnvironment(new GuideResources_t);

const mat::UnitEntry_t& Metric()
{
    return mat::UnitConverterTable_t::Instance().GetDistanceConverter(mat::DistUnitsTypes_t{1});
}

std::string North() { return geo::FormatHeading(geo::Vector_t(geo::Position_t(), 100.0, 0.0)); }

using Columns_t = app::DirectionColumns_t;

} // namespace

TEST(GuideRows, DirectionsMergeUntitledGeneratedPointsAndSumLegsSinceTheLastRow)
{
    struct Case_t {
        const char* what;
        std::vector<guidetest::Point_t> route;
        std::vector<Columns_t> rows;
        std::string distance, duration;
    };
    const std::string north = North();
    const Case_t cases[] = {
        {"calculated",
         guidetest::CalculatedRoute(),
         {{{1, "Schaan"}, {2, "0 m"}, {3, ""}, {4, ""}, {5, ""}},
          {{1, "Turn right onto Landstrasse"}, {2, "223 m"}, {3, "223 m"}, {4, "0:00:12"}, {5, north}},
          // n2 has no text: its leg and time go into the next row.
          {{1, "Keep left at Kreuzung"}, {2, "668 m"}, {3, "445 m"}, {4, "0:00:50"}, {5, north}},
          {{1, "Vaduz"}, {2, "891 m"}, {3, "223 m"}, {4, "0:00:15"}, {5, north}}},
         "891 m", "0:01:17"},
        {"straight",
         guidetest::StraightRoute(),
         {{{1, "Balzers"}, {2, "0 m"}, {3, ""}, {4, ""}, {5, ""}},
          {{1, "Triesen"}, {2, "223 m"}, {3, "223 m"}, {4, ""}, {5, north}},
          {{1, "Vaduz"}, {2, "445 m"}, {3, "223 m"}, {4, ""}, {5, north}}},
         "445 m", ""},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        udb::Database_t db(udb::Name_t("WPT"), 10);
        const udb::Route_t route = guidetest::MakeRoute(db, c.route);
        const app::DirectionRows_t rows = app::BuildDirectionRows(route, db, Metric());
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].columns, c.rows[i]) << "row " << i;
        const app::RouteTotals_t totals = app::RouteTotals(route, db, Metric());
        EXPECT_EQ(totals.distance, c.distance);
        EXPECT_EQ(totals.duration, c.duration);
    }
}

// Short routes look their points up in the waypoint table, long ones by the names' hash: both
// find each point's own record (its text and leg time show it), and a point without a record
// is an internal error either way.
TEST(GuideRows, ShortAndLongRoutesFindEachPointsRecord)
{
    for (const std::size_t length : {5u, 63u, 64u, 300u}) {
        for (const bool missing : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (missing ? " with a point missing" : ""));
            std::vector<guidetest::Point_t> points;
            for (std::size_t i = 0; i < length; ++i)
                points.push_back({"P" + std::to_string(i), i > 0 && i + 1 < length, "Road " + std::to_string(i), double(i)});
            udb::Database_t db(udb::Name_t("WPT"), 10);
            const udb::Route_t route = guidetest::MakeRoute(db, points, 47.0);
            // Other waypoints of the user data around the route's.
            for (std::size_t i = 0; i < 3 * length; ++i)
                db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Q" + std::to_string(i))), udb::Waypoint_t());
            if (missing) db.EraseWaypoint(route.points[length / 2].id);
            if (missing) {
                EXPECT_THROW(app::BuildDirectionRows(route, db, Metric()), glo::Assert_t);
                continue;
            }
            const app::DirectionRows_t rows = app::BuildDirectionRows(route, db, Metric());
            ASSERT_EQ(rows.size(), length);
            for (std::size_t i = 1; i + 1 < length; ++i) {
                EXPECT_EQ(rows[i].columns.at(1), "Road " + std::to_string(i));
                EXPECT_EQ(rows[i].columns.at(4), glo::TimeSpan_t(double(i - 1)).ToString());
            }
            EXPECT_EQ(rows.back().columns.at(1), "P" + std::to_string(length - 1));
        }
    }
}

// A long route's rows are shared among threads: slices of any count give the rows of one
// thread, field by field, also where an untitled generated point's leg reaches over the end of
// a slice into the next row.
TEST(GuideRows, RowsMadeByThreadsEqualTheRowsOfOne)
{
    std::vector<guidetest::Point_t> points;
    for (std::size_t i = 0; i < 5003; ++i) {
        const bool generated = i > 0 && i + 1 < 5003 && i % 10 != 0;
        points.push_back({"P" + std::to_string(i), generated, i % 7 == 3 ? "" : "Road " + std::to_string(i), double(i % 13)});
        points.back().straight = i % 97 == 5;
    }
    udb::Database_t db(udb::Name_t("WPT"), 10);
    const udb::Route_t route = guidetest::MakeRoute(db, points, 10.0);
    const app::DirectionRows_t one = app::BuildDirectionRows(route, db, Metric(), 1);
    ASSERT_LT(one.size(), points.size());
    for (const unsigned workers : {2u, 3u, 4u, 64u, 0u}) {
        SCOPED_TRACE(workers);
        const app::DirectionRows_t rows = workers ? app::BuildDirectionRows(route, db, Metric(), workers)
                                                  : app::BuildDirectionRows(route, db, Metric());
        ASSERT_EQ(rows.size(), one.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].columns, one[i].columns) << "row " << i;
            ASSERT_TRUE(udb::IdenticalKeys(rows[i].key, one[i].key)) << "row " << i;
        }
    }
    // The legs of the untitled points are in the next row: the last row is the destination, the
    // distances add up to the route's length.
    EXPECT_EQ(one.back().columns.at(1), "P5002");
    EXPECT_EQ(one.back().columns.at(2), Metric().FormatWithUnit(route.GetLength(), true));
}

// Entries of kept threads: their registered thread-local resets run before each.
std::atomic<int> g_keptEntries{0};
[[maybe_unused]] const bool g_countKeptEntries = (pal::AddThreadEntryReset([] { ++g_keptEntries; }), true);

// The threads that share a long route's rows are the program's kept threads (an alternate
// signal stack each, the libraries' thread-local state reset before the work), not threads of
// their own.
TEST(GuideRows, RowsAreSharedAmongKeptThreads)
{
    std::vector<guidetest::Point_t> points;
    for (std::size_t i = 0; i < 5000; ++i) points.push_back({"P" + std::to_string(i), false, "Road " + std::to_string(i), 3.0});
    udb::Database_t db(udb::Name_t("WPT"), 10);
    const udb::Route_t route = guidetest::MakeRoute(db, points, 10.0);
    const int before = g_keptEntries;
    EXPECT_EQ(app::BuildDirectionRows(route, db, Metric(), 4).size(), points.size());
    EXPECT_GT(g_keptEntries - before, 0);
}

TEST(GuideRows, RowsKeepTheirKeysWhenTheRouteGoesAndLegsWithoutDirectionPointNorth)
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    auto route = std::make_unique<udb::Route_t>(guidetest::MakeRoute(db, guidetest::CalculatedRoute()));
    // The leg into n1 has a single point: the heading of bearing 0 at n1.
    route->points[0].leg.points.resize(1);
    const app::DirectionRows_t rows = app::BuildDirectionRows(*route, db, Metric());
    route.reset();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].key.name.GetText(), "n1");
    EXPECT_EQ(rows[1].key.refBytes[0], 31);
    EXPECT_EQ(rows[1].columns.at(5), North());
    EXPECT_EQ(rows[1].columns.at(3), "0 m");
    EXPECT_EQ(rows[3].key.name.GetText(), "Vaduz");
}

TEST(GuideRows, TheActiveRoutePageNamesViaPointsAndTheDestination)
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    std::vector<guidetest::Point_t> points = guidetest::CalculatedRoute();
    points.insert(points.begin() + 3, {"Mitte", false, "", 0});
    const udb::Route_t route = guidetest::MakeRoute(db, points);
    const app::DirectionRows_t rows = app::BuildActiveRouteRows(route, db, Metric(), "Via ", "Arriving at ");
    const std::vector<Columns_t> expected = {
        {{0, "Via Schaan"}, {1, ""}, {2, ""}},
        {{0, "Turn right onto Landstrasse"}, {1, "223 m"}, {2, "0:00:12"}},
        // A via point reached after no driving time has no time.
        {{0, "Via Mitte"}, {1, "445 m"}, {2, "0:00:50"}},
        // A generated point shows its time even when it is 0.
        {{0, "Keep left at Kreuzung"}, {1, "223 m"}, {2, "0:00:00"}},
        {{0, "Arriving at Vaduz"}, {1, "223 m"}, {2, "0:00:15"}},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].columns, expected[i]) << "row " << i;
}

TEST(GuideRows, TheDebugLogListsTheRouteOnlyWhileLoggingIsOn)
{
    support::TempDir_t dir;
    udb::Database_t db(udb::Name_t("WPT"), 10);
    std::vector<guidetest::Point_t> points = guidetest::CalculatedRoute();
    points[3].legTime = 0;  // an infinitely fast leg
    const udb::Route_t route = guidetest::MakeRoute(db, points);
    {
        win::DebugLoggingOn = false;
        app::DebugServer_t log("NavDbg.txt", dir.Path());
        app::WriteNavRouteListing(log, route, db);
        EXPECT_FALSE(log.IsOpen());
    }
    std::ifstream none(dir / "NavDbg.txt");
    EXPECT_FALSE(none.good());

    win::DebugLoggingOn = true;
    {
        app::DebugServer_t log("NavDbg.txt", dir.Path());
        app::WriteNavRouteListing(log, route, db);
    }
    win::DebugLoggingOn = false;
    std::ifstream in(dir / "NavDbg.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    for (const char* part : {"There are 5 wpts in route. There are 2 positions in first leg\n",
                             "1) Waypoint Schaan\t2\t222.64m\t12s\t41.5114mph\n",
                             "2) Waypoint n1\t2\t222.64m\t30s\t16.6046mph\t0\tTurn right onto Landstrasse\n",
                             "4) Waypoint n3\t2\t222.64m\t0s\tinfmph\t0\tKeep left at Kreuzung\n", "   First link is 222.64m with "})
        EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
    // The destination's leg has no points: no first link line after it.
    const std::size_t last = log.find("5) Waypoint Vaduz\t0\t0m\t0s\t");
    ASSERT_NE(last, std::string::npos) << log;
    EXPECT_EQ(log.find("First link", last), std::string::npos);
}

// Legs of every length the route records can hold: a leg of three or more points measures its
// polyline, one of two its single arc, one of a single point or none has no direction, and the
// next row shows the heading of bearing 0 at its own point. The rows agree with the route's own
// measures (udb::Path_t::Distance, udb::Path_t::GetVector) wherever the points sit, also on a
// route long enough to be shared among threads.
TEST(GuideRows, LegsOfEveryLengthGiveTheRoutesOwnMeasures)
{
    for (const std::size_t length : {6u, 4100u}) {
        SCOPED_TRACE(length);
        std::vector<guidetest::Point_t> points;
        for (std::size_t i = 0; i < length; ++i) points.push_back({"P" + std::to_string(i), i % 3 == 1, "Road " + std::to_string(i), 7.0});
        udb::Database_t db(udb::Name_t("WPT"), 10);
        udb::Route_t route = guidetest::MakeRoute(db, points, 10.0);
        for (std::size_t i = 0; i + 1 < length; ++i) {
            std::vector<geo::Position_t>& leg = route.points[i].leg.points;
            geo::Position_t bend = leg.front();
            bend.SetLongitudeDegrees(9.52 + 0.001 * static_cast<double>(i % 5));
            switch (i % 4) {
            case 0: leg.insert(leg.begin() + 1, {bend, bend}); break;  // four points
            case 1: break;                                              // two
            case 2: leg.resize(1); break;                               // one
            default: leg.clear(); break;                                // none
            }
        }
        const app::DirectionRows_t rows = app::BuildDirectionRows(route, db, Metric());
        ASSERT_EQ(rows.size(), length);
        double total = 0;
        for (std::size_t i = 0; i < length; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].columns.at(2), Metric().FormatWithUnit(total, true));
            total += route.points[i].leg.Distance();
            if (i == 0) continue;
            const udb::Path_t& arriving = route.points[i - 1].leg;
            EXPECT_EQ(rows[i].columns.at(3), Metric().FormatWithUnit(arriving.Distance(), true));
            const glo::Optional_t<geo::Vector_t> direction = arriving.GetVector();
            const geo::Position_t& here = db.GetWaypoints().find(route.points[i].id)->second.position;
            EXPECT_EQ(rows[i].columns.at(5), geo::FormatHeading(arriving.points.size() >= 2 ? direction.Get() : geo::Vector_t(here, 0.0, 0.0)));
        }
    }
}

// A row holds at most five columns in place: a sixth is refused, not written past the end.
TEST(GuideRows, ARowHoldsAtMostFiveColumns)
{
    Columns_t columns{{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}};
    EXPECT_THROW(columns.emplace_back(5, "f"), std::length_error);
    EXPECT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns.at(4), "e");
    EXPECT_THROW(columns.at(5), std::out_of_range);
    EXPECT_NE(columns, (Columns_t{{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}}));
}

// A leg time that cannot be shown (a damaged record's NaN) fails the rows with the time's own
// error, on one thread or shared among several, wherever in the route it lies: the error reaches
// the caller once the other threads' chunks have ended, and the rows can be made again after.
TEST(GuideRows, AnErrorInOneChunkReachesTheCaller)
{
    std::vector<guidetest::Point_t> points;
    for (std::size_t i = 0; i < 5000; ++i) points.push_back({"P" + std::to_string(i), i > 0 && i + 1 < 5000, "Road " + std::to_string(i), 3.0});
    udb::Database_t db(udb::Name_t("WPT"), 10);
    const udb::Route_t route = guidetest::MakeRoute(db, points, 10.0);
    for (const std::size_t damaged : {1u, 2500u, 4998u}) {
        udb::Waypoint_t record = db.GetWaypoints().find(route.points[damaged - 1].id)->second;
        const double ete = record.ete;
        record.ete = std::nan("");
        db.UpdateWaypoint(route.points[damaged - 1].id, record);
        for (const unsigned workers : {1u, 4u, 0u}) {
            SCOPED_TRACE(std::to_string(damaged) + " on " + std::to_string(workers));
            EXPECT_THROW(workers ? app::BuildDirectionRows(route, db, Metric(), workers) : app::BuildDirectionRows(route, db, Metric()),
                         glo::OutOfRange_t);
        }
        record.ete = ete;
        db.UpdateWaypoint(route.points[damaged - 1].id, record);
        EXPECT_EQ(app::BuildDirectionRows(route, db, Metric()).size(), points.size());
    }
}
