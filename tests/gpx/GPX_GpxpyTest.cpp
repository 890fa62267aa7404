// The real GPX files of ../shared/data/gpx as gpxpy (Debian python3-gpxpy, an independent reader)
// sees them, against what Tarvik's import keeps in the user data: the counts, times, elevations,
// track bounds and each segment's length, after the import and again after an export (GPX 1.1
// and 1.0) read back into fresh user data.

#include "GPX_TestSupport.h"
#include "gpx/GPX_Database.h"
#include "gpx/GPX_Document.h"
#include "support/TestSupport.h"
#include "udb/UDB_Database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace {

// One shape for both sides, so a single comparison serves them. An unset elevation or time means
// the source gave none, which must stay distinct from a value of 0.
struct SummaryPoint_t {
    double lat = 0, lon = 0;
    std::optional<double> ele;
    std::optional<double> time;  // seconds since 1970, with the fraction
};
struct Segment_t {
    // Printed by the script for gpxpy's side and taken from the track's own summary for ours, so
    // the comparison checks the stored distance as well as the points.
    double length = 0;  // metres
    std::vector<SummaryPoint_t> points;
};
// What a file holds, as gpxpy lists it (gpx_points.py gpxpy-summary) or as our user data does.
struct Summary_t {
    std::vector<SummaryPoint_t> waypoints;
    std::vector<std::vector<SummaryPoint_t>> routes;
    // A flat list over all tracks of a file: one file segment is matched with one track in the
    // user data, and which track a segment came from is not compared.
    std::vector<Segment_t> segments;
    std::optional<std::array<double, 4>> bounds;  // of the track points: south, west, north, east
};

// Reads the columns that follow the kind word, so the caller must have taken that word from the
// stream already. Elevation and time are read as text first because "-" stands for a missing
// value: "47.1 8.5 - 12.5" gives a point with no elevation and a time of 12.5.
SummaryPoint_t ParsePoint(std::istringstream& fields)
{
    SummaryPoint_t p;
    std::string ele, time;
    fields >> p.lat >> p.lon >> ele >> time;
    if (ele != "-") p.ele = std::stod(ele);
    if (time != "-") p.time = std::stod(time);
    return p;
}

// Returns nullopt only for exit status 3, which the test uses to skip when gpxpy can't be used.
// Other failures are recorded with EXPECT_EQ, since ASSERT_EQ can't be used in a function that
// returns a value, and whatever was printed is still parsed.
std::optional<Summary_t> GpxpySummary(const std::string& path)
{
    // The system interpreter comes first because Debian installs python3-gpxpy for that one;
    // another python3 found earlier on the PATH may not see the package.
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const gpxtest::RunResult_t run =
        gpxtest::Run({python, VELMOR_SOURCE_ROOT "/tests/gpx/gpx_points.py", "gpxpy-summary", path});
    if (run.status == 3) return std::nullopt;
    EXPECT_EQ(run.status, 0) << path << ": " << run.errors;
    Summary_t summary;
    std::istringstream lines(run.output);
    std::string line;
    // The output is read as a stream with state: "rte" and "trkseg" open a new run, and the
    // "rtept" and "trkpt" lines after them go to the run opened last. The script must therefore
    // print the opening line before its points. Lines of an unknown kind are ignored.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "wpt") summary.waypoints.push_back(ParsePoint(fields));
        if (kind == "rte") summary.routes.emplace_back();
        if (kind == "rtept") summary.routes.back().push_back(ParsePoint(fields));
        if (kind == "trkseg") {
            summary.segments.emplace_back();
            fields >> summary.segments.back().length;
        }
        if (kind == "trkpt") summary.segments.back().points.push_back(ParsePoint(fields));
        if (kind == "bounds") {
            std::array<double, 4> box{};
            fields >> box[0] >> box[1] >> box[2] >> box[3];
            summary.bounds = box;
        }
    }
    return summary;
}

SummaryPoint_t FromUserData(const geo::Position_t& position, const glo::Optional_t<glo::Time_t>& time)
{
    SummaryPoint_t p;
    p.lat = position.GetLatitudeDegrees();
    p.lon = position.GetLongitudeDegrees();
    if (position.GetElevation().IsSet()) p.ele = position.GetElevation().Get();
    if (time.IsSet()) p.time = time.Get().GetSeconds();
    return p;
}

Summary_t DatabaseSummary(const udb::Database_t& database)
{
    Summary_t summary;
    // The same map also supplies the route points looked up by id below, so the filter keeps ids
    // of other types out of the list of standalone waypoints.
    for (const auto& [key, waypoint] : database.GetWaypoints())
        if (key.type == udb::WaypointId_t::kUser) summary.waypoints.push_back(FromUserData(waypoint.position, waypoint.time));
    for (const auto& entry : database.GetRoutes()) {
        summary.routes.emplace_back();
        for (const udb::RouteWaypoint_t& point : entry.second.points) {
            const udb::Waypoint_t& waypoint = database.GetWaypoints().at(point.id);
            summary.routes.back().push_back(FromUserData(waypoint.position, waypoint.time));
        }
    }
    geo::Box_t box;
    for (const auto& entry : database.GetTracks()) {
        Segment_t segment;
        segment.length = entry.second.GetSummary().distance;
        for (const udb::Trackpoint_t& point : entry.second.Points())
            segment.points.push_back(FromUserData(point.position, point.time));
        summary.segments.push_back(std::move(segment));
        // The bounds are the union of the tracks' own stored boxes, not recomputed from the
        // points, so a wrong stored box shows up as a difference.
        box.Extend(entry.second.GetSummary().box);
    }
    // Without track points the bounds stay unset, which has to agree with a gpxpy listing that has
    // no "bounds" line.
    if (!box.IsEmpty())
        summary.bounds = std::array<double, 4>{box.GetSouthWest().GetLatitudeDegrees(), box.GetSouthWest().GetLongitudeDegrees(),
                                               box.GetNorthEast().GetLatitudeDegrees(), box.GetNorthEast().GetLongitudeDegrees()};
    return summary;
}

// The user data files waypoints by name, routes and tracks by name: both sides are put in one
// order of their own before they are compared.
auto PointKey(const SummaryPoint_t& p) { return std::make_tuple(p.lat, p.lon, p.time.value_or(-1e18)); }

// Orders runs by point count, then by the key of their first point, so runs of 5, 2 and 3 points
// end up as 2, 3, 5. The accessor lets the same code sort plain routes and segments.
template <class List_t, class Points_t>
void SortRuns(List_t& runs, Points_t points)
{
    std::sort(runs.begin(), runs.end(), [&](const auto& a, const auto& b) {
        const auto& x = points(a);
        const auto& y = points(b);
        if (x.size() != y.size()) return x.size() < y.size();
        // The sizes are equal here, so both runs are empty or neither is. Two empty runs compare
        // as equal, which keeps front() off an empty vector and the ordering valid for std::sort.
        return x.empty() ? false : PointKey(x.front()) < PointKey(y.front());
    });
}

void SortSummary(Summary_t& s)
{
    // Waypoints are sorted one by one, but inside routes and segments the sequence of points is
    // left alone, because there the order is part of what is being checked.
    std::sort(s.waypoints.begin(), s.waypoints.end(),
              [](const SummaryPoint_t& a, const SummaryPoint_t& b) { return PointKey(a) < PointKey(b); });
    // The explicit return type makes the lambda hand out a reference; with a deduced type, each
    // comparison would copy two whole point lists.
    SortRuns(s.routes, [](const std::vector<SummaryPoint_t>& r) -> const std::vector<SummaryPoint_t>& { return r; });
    SortRuns(s.segments, [](const Segment_t& r) -> const std::vector<SummaryPoint_t>& { return r.points; });
}

// The user data holds whole seconds, the nearest to the file's time (halves up).
std::optional<long long> UserSeconds(const std::optional<double>& time)
{
    if (!time) return std::nullopt;
    // floor rather than a bare cast, which would round towards zero: 12.5 gives 13 and 12.4 gives
    // 12, while -1.6 becomes -1.1 and then -2, where a cast would stop at -1.
    return static_cast<long long>(std::floor(*time + 0.5));
}

std::string DescribeSummaryPoint(const SummaryPoint_t& p)
{
    std::ostringstream text;
    // The default of six significant digits would print 47.123456 as 47.1235 and hide the small
    // differences this text has to show.
    text.precision(10);
    text << p.lat << " " << p.lon << " ele " << (p.ele ? std::to_string(*p.ele) : "-") << " time "
         << (p.time ? std::to_string(*p.time) : "-");
    return text.str();
}

// Positions within `degrees`, elevations within `metres`, times to the second.
std::string ComparePoints(const std::vector<SummaryPoint_t>& expected, const std::vector<SummaryPoint_t>& actual,
                          double degrees, double metres, const std::string& what)
{
    // Checked first because the loop indexes both lists with the same i.
    if (expected.size() != actual.size())
        return what + ": " + std::to_string(expected.size()) + " points expected, " + std::to_string(actual.size()) +
               " kept";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SummaryPoint_t& e = expected[i];
        const SummaryPoint_t& a = actual[i];
        // Presence is compared before value, so *a.ele is read only when both sides have an
        // elevation. Two missing times also match, as two empty optionals are equal.
        const bool same = std::fabs(e.lat - a.lat) <= degrees && std::fabs(e.lon - a.lon) <= degrees &&
                          e.ele.has_value() == a.ele.has_value() && (!e.ele || std::fabs(*e.ele - *a.ele) <= metres) &&
                          UserSeconds(e.time) == UserSeconds(a.time);
        if (!same) return what + " point " + std::to_string(i) + ": expected " + DescribeSummaryPoint(e) + ", kept " + DescribeSummaryPoint(a);
    }
    return "";
}

// Returns the first difference as text, or "" when there is none, so that a failing EXPECT_EQ
// prints the reason. The summaries are taken by value because they are sorted here, while the
// caller goes on using its own copy.
std::string CompareSummaries(Summary_t expected, Summary_t actual, double degrees, double metres)
{
    SortSummary(expected);
    SortSummary(actual);
    std::string difference = ComparePoints(expected.waypoints, actual.waypoints, degrees, metres, "waypoints");
    if (!difference.empty()) return difference;
    if (expected.routes.size() != actual.routes.size())
        return std::to_string(expected.routes.size()) + " routes expected, " + std::to_string(actual.routes.size());
    for (std::size_t i = 0; i < expected.routes.size(); ++i) {
        difference = ComparePoints(expected.routes[i], actual.routes[i], degrees, metres, "route " + std::to_string(i));
        if (!difference.empty()) return difference;
    }
    if (expected.segments.size() != actual.segments.size())
        return std::to_string(expected.segments.size()) + " track segments expected, " +
               std::to_string(actual.segments.size()) + " tracks kept";
    for (std::size_t i = 0; i < expected.segments.size(); ++i) {
        const Segment_t& e = expected.segments[i];
        const Segment_t& a = actual.segments[i];
        difference = ComparePoints(e.points, a.points, degrees, metres, "segment " + std::to_string(i));
        if (!difference.empty()) return difference;
        // The same sphere (6378137 m); each end of a leg may move by the positions' rounding.
        const double perPoint = 2 * degrees * 111320.0;
        // The allowance grows with the number of points. With degrees at 1e-7 it is about 0.022 m
        // per point, so a segment of 10000 m and 1000 points may differ by 0.01 + 22.3 m.
        if (std::fabs(e.length - a.length) > 1e-6 * e.length + perPoint * static_cast<double>(e.points.size()))
            return "segment " + std::to_string(i) + ": length " + std::to_string(e.length) + " m expected, " +
                   std::to_string(a.length) + " m kept";
    }
    if (expected.bounds.has_value() != actual.bounds.has_value()) return "bounds present on one side only";
    if (expected.bounds)
        for (std::size_t k = 0; k < 4; ++k)
            if (std::fabs((*expected.bounds)[k] - (*actual.bounds)[k]) > degrees)
                return "bounds " + std::to_string(k) + ": expected " + std::to_string((*expected.bounds)[k]) +
                       ", kept " + std::to_string((*actual.bounds)[k]);
    return "";
}

// Each call fills a new database, so nothing left from an earlier import can hide a loss. Warnings
// are dropped unless the caller passes a vector for them, and exceptions pass through to the
// caller.
std::unique_ptr<udb::Database_t> Imported(const std::string& path, std::vector<std::string>* warnings = nullptr)
{
    auto database = std::make_unique<udb::Database_t>(udb::Name_t("WPT"), 30);
    std::vector<std::string> kept = gpx::ImportContent(*database, gpx::ReadContentToImport(path), gpx::ImportSettings_t());
    database->EndTransaction();
    if (warnings) *warnings = std::move(kept);
    return database;
}

// A path without a slash comes back whole, since npos + 1 wraps to 0.
std::string SummaryFileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Semicircles hold a position to 180 / 2^31 degrees; written files carry six decimals.
constexpr double kUserDataDegrees = 1e-7;
// The rounding of both steps adds up, giving 6.01e-7 degrees.
constexpr double kWrittenDegrees = 5.01e-7 + kUserDataDegrees;
// Only the written decimals count for elevations; straight after an import they must match
// exactly, with a tolerance of 0.0.
constexpr double kWrittenMetres = 5.01e-7;

TEST(GpxGpxpy, RealFilesKeepWhatGpxpyReadsThroughImportAndExport)
{
    const std::vector<std::string> files = gpxtest::RealGpxFiles();
    if (files.empty()) GTEST_SKIP() << "no real GPX files: ../shared/data/gpx is absent (set VELMOR_SHARED_DATA)";
    // One trial run decides the skip, and the later calls dereference their result on the strength
    // of it.
    if (!GpxpySummary(files.front())) GTEST_SKIP() << "python3-gpxpy is not installed (scripts/install-deps.sh installs it)";
    support::TempDir_t dir;
    for (const std::string& path : files) {
        SCOPED_TRACE(SummaryFileName(path));
        const Summary_t expected = *GpxpySummary(path);
        std::unique_ptr<udb::Database_t> database;
        ASSERT_NO_THROW(database = Imported(path));
        EXPECT_EQ(CompareSummaries(expected, DatabaseSummary(*database), kUserDataDegrees, 0.0), "") << "import";

        // The prefix keeps the two versions of one file apart in the shared folder and shows in
        // the trace which one failed.
        const std::string written11 = dir / ("11-" + SummaryFileName(path));
        const std::string written10 = dir / ("10-" + SummaryFileName(path));
        gpx::ExportFile11(*database, gpx::CategoryNames_t(), L"test", written11);
        gpx::Document10_t document10{glo::SmartPtr_t<gpx10::Gpx_t>()};
        // Export must come before WriteFile, as it brings the database's content into the
        // document.
        document10.Export(*database, gpx::CategoryNames_t(), L"test");
        document10.WriteFile(written10);
        for (const std::string& written : {written11, written10}) {
            SCOPED_TRACE(SummaryFileName(written));
            std::vector<std::string> warnings;
            const auto again = Imported(written, &warnings);
            // Compared with gpxpy's reading of the source file, not with the first import, so the
            // whole way through import, export and import has to stay within one tolerance.
            EXPECT_EQ(CompareSummaries(expected, DatabaseSummary(*again), kWrittenDegrees, kWrittenMetres), "")
                << "export and import";
            // gpxpy reads what we wrote as we do.
            EXPECT_EQ(CompareSummaries(*GpxpySummary(written), DatabaseSummary(*again), kUserDataDegrees, 0.0), "")
                << "gpxpy on the written file";
            // The streamed text is evaluated only when the check fails, so front() is never called
            // on an empty list.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        }
    }
}

} // namespace
