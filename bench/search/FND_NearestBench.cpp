// The nearest search of the find layer over the maps' own files, beside Boost.Geometry's R-tree
// k-nearest query and SQLite's R*Tree over the same points in memory: the product velmor-mapgen
// makes of the Liechtenstein extract (Map data (c) OpenStreetMap contributors, ODbL) and one it
// makes of 100,000 generated points of interest. Measured: the 50 nearest of one category
// within 10 km; the whole product with 2,000 results; the time from Cancel to the search's end;
// the user's waypoints near a position among 100,000.
// Goals: 50 nearest under 20 ms; the whole product under 200 ms; Cancel within 50 ms; waypoints
// under 10 ms; and within twice Boost's query at the same k.
// The peers hold the points' positions in memory and give no names. The find layer gives each
// hit its name: a map's first search reads them from the map's label file, work the peers do
// not do ("names not yet read"); the searches after it take them from the map's point index.

#include "fnd/FND_NearestSearch.h"

#include "mpl/MPL_SearchParameters.h"
#include "support/GeneratedPois.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "udb/UDB_Database.h"

// Boost 1.74 names a deprecated header of its own inside Geometry.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using Clock_t = std::chrono::steady_clock;
using Point_t = bg::model::point<double, 2, bg::cs::spherical_equatorial<bg::degree>>;
using Value_t = std::pair<Point_t, std::uint32_t>;
using Tree_t = bgi::rtree<Value_t, bgi::quadratic<16>>;

constexpr double kToDegrees = 180.0 / 2147483648.0;

double Ms(Clock_t::time_point a, Clock_t::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

geo::Position_t Degrees(double lat, double lon)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(lat);
    p.SetLongitudeDegrees(lon);
    return p;
}

// The points of the categories, as the peers get them.
std::vector<geo::Position_t> PointsOf(const std::vector<std::shared_ptr<mpl::Map_t>>& maps, const mpl::TypeFilter_t& filter)
{
    std::vector<geo::Position_t> points;
    for (const auto& map : maps) {
        mpl::Criteria_t all;
        all.bits = map->FinestLevelBits();
        all.box = map->GetBoundingBox();
        all.filter = filter;
        for (const mpl::Point_t& p : map->SearchPoints(all)) points.emplace_back(p.point.latitude, p.point.longitude);
    }
    return points;
}

class RTree_t {
public:
    explicit RTree_t(const std::vector<geo::Position_t>& points)
    {
        std::vector<Value_t> values;
        for (std::uint32_t i = 0; i < points.size(); ++i)
            values.emplace_back(Point_t(points[i].GetLongitude() * kToDegrees, points[i].GetLatitude() * kToDegrees), i);
        tree_ = Tree_t(values.begin(), values.end());
        points_ = points;
    }
    // The k nearest within the radius, nearest first.
    std::size_t Nearest(const geo::Position_t& centre, double radius, std::size_t k) const
    {
        const Point_t at(centre.GetLongitude() * kToDegrees, centre.GetLatitude() * kToDegrees);
        std::vector<std::pair<double, std::uint32_t>> found;
        for (auto it = tree_.qbegin(bgi::nearest(at, unsigned(k))); it != tree_.qend(); ++it) {
            const double d = fnd::SphereDistance(centre, points_[it->second]);
            if (d < radius) found.emplace_back(d, it->second);
        }
        std::sort(found.begin(), found.end());
        return found.size();
    }

private:
    Tree_t tree_;
    std::vector<geo::Position_t> points_;
};

class SqliteRTree_t {
public:
    explicit SqliteRTree_t(const std::vector<geo::Position_t>& points) : points_(points)
    {
        sqlite3_open(":memory:", &db_);
        sqlite3_exec(db_, "CREATE VIRTUAL TABLE p USING rtree(id, lat0, lat1, lon0, lon1)", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO p VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double lat = points[i].GetLatitude() * kToDegrees, lon = points[i].GetLongitude() * kToDegrees;
            sqlite3_bind_int64(insert, 1, sqlite3_int64(i));
            sqlite3_bind_double(insert, 2, lat);
            sqlite3_bind_double(insert, 3, lat);
            sqlite3_bind_double(insert, 4, lon);
            sqlite3_bind_double(insert, 5, lon);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "SELECT id FROM p WHERE lat1 >= ? AND lat0 <= ? AND lon1 >= ? AND lon0 <= ?", -1, &query_, nullptr);
    }
    ~SqliteRTree_t()
    {
        sqlite3_finalize(query_);
        sqlite3_close(db_);
    }
    // The box of the circle, then the k nearest inside the radius.
    std::size_t Nearest(const geo::Position_t& centre, double radius, std::size_t k)
    {
        const double lat = centre.GetLatitude() * kToDegrees, lon = centre.GetLongitude() * kToDegrees;
        const double dLat = std::min(radius / 111194.9, 90.0), dLon = std::min(dLat / std::max(std::cos(lat * M_PI / 180), 1e-3), 180.0);
        sqlite3_bind_double(query_, 1, lat - dLat);
        sqlite3_bind_double(query_, 2, lat + dLat);
        sqlite3_bind_double(query_, 3, lon - dLon);
        sqlite3_bind_double(query_, 4, lon + dLon);
        std::vector<std::pair<double, std::int64_t>> found;
        while (sqlite3_step(query_) == SQLITE_ROW) {
            const std::int64_t id = sqlite3_column_int64(query_, 0);
            const double d = fnd::SphereDistance(centre, points_[std::size_t(id)]);
            if (d < radius) found.emplace_back(d, id);
        }
        sqlite3_reset(query_);
        const std::size_t n = std::min(k, found.size());
        std::partial_sort(found.begin(), found.begin() + std::ptrdiff_t(n), found.end());
        return n;
    }

private:
    std::vector<geo::Position_t> points_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* query_ = nullptr;
};

struct Case_t {
    const char* what;
    geo::Position_t centre;
    double radius;
    mpl::Items_t type, subtype;
    std::uint16_t k;
    double goalMs;
};

// VELMOR_BENCH_FIRST_ONLY set: only the searches of 50 with names not yet read (for a profiler).
bool FirstSearchesOnly() { return std::getenv("VELMOR_BENCH_FIRST_ONLY") != nullptr; }

void RunCase(const std::vector<std::shared_ptr<mpl::Map_t>>& maps, const Case_t& c, int rounds)
{
    const mpl::MdbSearchParameters_t tree(false);
    fnd::NearestQuery_t q;
    q.centre = c.centre;
    q.radius = c.radius;
    q.categories = tree.BuildTypeFilter(c.type, c.subtype);
    q.maxCount = c.k;
    const std::vector<geo::Position_t> points = PointsOf(maps, q.categories);
    const RTree_t boost(points);
    SqliteRTree_t sqlite(points);
    std::vector<double> ours, cold, files, peer, lite;
    std::size_t hits = 0, fileHits = 0, peerHits = 0, liteHits = 0;
    for (int i = 0; i < rounds; ++i) {
        q.useIndex = true;
        // Once with the names the indexes keep forgotten (a first search there), once with them.
        for (const auto& map : maps)
            MDB_point_index_forget_names(map->PointIndex());
        auto a = Clock_t::now();
        fnd::SearchNearestPoints(maps, q, {});
        cold.push_back(Ms(a, Clock_t::now()));
        if (FirstSearchesOnly()) continue;
        a = Clock_t::now();
        hits = fnd::SearchNearestPoints(maps, q, {}).size();
        ours.push_back(Ms(a, Clock_t::now()));
        q.useIndex = false;
        a = Clock_t::now();
        fileHits = fnd::SearchNearestPoints(maps, q, {}).size();
        files.push_back(Ms(a, Clock_t::now()));
        a = Clock_t::now();
        peerHits = boost.Nearest(q.centre, q.radius, c.k);
        peer.push_back(Ms(a, Clock_t::now()));
        a = Clock_t::now();
        liteHits = sqlite.Nearest(q.centre, q.radius, c.k);
        lite.push_back(Ms(a, Clock_t::now()));
    }
    const double m = Median(ours), b = Median(peer);
    std::printf("  %-46s %zu points of the category\n", c.what, points.size());
    std::printf("    find layer (point index) median %8.3f ms  %4zu hits  goal < %.0f ms: %s\n", m, hits, c.goalMs,
                m < c.goalMs ? "met" : "NOT MET");
    std::printf("    find layer (point index, names not yet read) median %8.3f ms (ratio to Boost %.2f)\n", Median(cold),
                Median(cold) / std::max(b, 1e-9));
    std::printf("    find layer (files only)  median %8.3f ms  %4zu hits (the search before the index)\n", Median(files),
                fileHits);
    std::printf("    Boost.Geometry R-tree    median %8.3f ms  %4zu hits\n", b, peerHits);
    std::printf("    SQLite R*Tree            median %8.3f ms  %4zu hits\n", Median(lite), liteHits);
    std::printf("    ratio to Boost %.2f (goal within 2x: %s)\n", m / std::max(b, 1e-9), m <= 2 * b ? "met" : "NOT MET");
}

void Cancel(const std::vector<std::shared_ptr<mpl::Map_t>>& maps, const geo::Position_t& centre)
{
    const mpl::MdbSearchParameters_t tree(false);
    fnd::NearestQuery_t q;
    q.centre = centre;
    q.radius = fnd::kMaxSearchSemicircles * fnd::kMetresPerSemicircle;
    q.categories = tree.BuildTypeFilter(206, 250);
    q.maxCount = 2000;
    // How often the search asks whether it was cancelled, over a whole search: Cancel then
    // comes right after one of those questions, spread over the search in 20 rounds (each the
    // worst moment for it: the whole time to the next question and the search's unwinding).
    // (A Cancel from a timer came after the search had ended.)
    std::uint64_t asked = 0;
    fnd::SearchNearestPoints(maps, q, [&] {
        ++asked;
        return false;
    });
    std::vector<double> latencies;
    std::size_t running = 0;
    for (int round = 0; round < 20 && asked >= 2; ++round) {
        const std::uint64_t at = std::max<std::uint64_t>(1, asked * static_cast<std::uint64_t>(2 * round + 1) / 40);
        std::uint64_t n = 0;
        bool cancelled = false;
        Clock_t::time_point setAt{};
        bool ended = false;
        try {
            fnd::SearchNearestPoints(maps, q, [&] {
                if (cancelled) return true;
                if (++n == at) {
                    cancelled = true;
                    setAt = Clock_t::now();
                }
                return false;
            });
        } catch (const glo::Terminate_t&) {
            ended = true;
        }
        const auto end = Clock_t::now();
        if (!cancelled) continue;
        ++running;
        if (ended) latencies.push_back(Ms(setAt, end));
    }
    const double worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    if (latencies.empty())
        std::printf("  Cancel to the search's end: not measured (the search asks %llu times whether it was cancelled)  goal < 50 ms\n",
                    static_cast<unsigned long long>(asked));
    else
        std::printf("  Cancel to the search's end: %zu of 20 searches cancelled while running (the search asks %llu times), %zu ended by it, "
                    "median %.3f ms, worst %.3f ms  goal < 50 ms: %s\n",
                    running, static_cast<unsigned long long>(asked), latencies.size(), Median(latencies), worst, worst < 50 ? "met" : "NOT MET");
}

void Waypoints()
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    std::mt19937 random(44);
    std::uniform_real_distribution<double> lat(46.0, 48.0), lon(8.0, 11.0);
    for (int i = 0; i < 100000; ++i) {
        udb::Waypoint_t w;
        w.position = Degrees(lat(random), lon(random));
        db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("W" + std::to_string(i))), w);
    }
    db.EndTransaction();
    std::vector<double> times;
    std::size_t found = 0;
    for (int i = 0; i < 50; ++i) {
        const geo::Position_t at = Degrees(lat(random), lon(random));
        const auto a = Clock_t::now();
        found += fnd::FindWaypointsNear(db, at, 10000.0, "", 50, 0).size();
        times.push_back(Ms(a, Clock_t::now()));
    }
    std::printf("  user waypoints within 10 km among 100,000: median %.3f ms (%.1f found)  goal < 10 ms: %s\n", Median(times),
                double(found) / 50, Median(times) < 10 ? "met" : "NOT MET");
}

std::uint32_t MakeProduct(const std::string& extract, const std::string& folder)
{
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' '" + extract + "' '" + folder + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return 0;
    ::setenv("VELMOR_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    std::uint32_t code = 0;
    for (const auto& [c, product] : tdb::ProductDir_t::Instance())
        if (c != 0) code = c;
    return code;
}

} // namespace

// The three searches and Cancel over a product's maps: one category's 50 nearest within 10 km,
// every point's, and the whole product with 2,000 results.
// VELMOR_BENCH_ROUNDS=N runs every case N times as often (for a profiler's samples).
int RoundsScale()
{
    const char* text = std::getenv("VELMOR_BENCH_ROUNDS");
    const int n = text != nullptr ? std::atoi(text) : 1;
    return std::clamp(n, 1, 10000);
}

void RunProduct(const std::vector<std::shared_ptr<mpl::Map_t>>& maps, const geo::Position_t& centre, const char* category,
                mpl::Items_t type, mpl::Items_t subtype, int rounds)
{
    rounds *= RoundsScale();
    // The point indexes are built at a map's first search; built here, their cost is told apart.
    const auto a = Clock_t::now();
    std::size_t bytes = 0, points = 0;
    for (const auto& map : maps)
        if (const MDB_point_index_type* index = map->PointIndex()) {
            bytes += index->bytes;
            for (const MDB_point_group_type& g : index->groups) points += g.entries.size();
        }
    std::printf("  point indexes: %zu points, %.1f KiB (%.1f bytes a point), built in %.2f ms\n", points, double(bytes) / 1024,
                double(bytes) / double(std::max<std::size_t>(points, 1)), Ms(a, Clock_t::now()));
    const std::string first = std::string("50 nearest ") + category + " within 10 km";
    RunCase(maps, {first.c_str(), centre, 10000, type, subtype, 50, 20}, rounds);
    RunCase(maps, {"50 nearest of every point within 10 km", centre, 10000, 206, 250, 50, 20}, rounds);
    if (FirstSearchesOnly()) return;
    RunCase(maps, {"the whole product, 2,000 results", centre, 1.0e7, 206, 250, 2000, 200}, std::max(10, rounds / 3));
    std::size_t named = 0, nameBytes = 0;
    for (const auto& map : maps)
        if (const MDB_point_index_type* index = map->PointIndex()) {
            nameBytes += index->name_bytes.capacity();
            named += std::size_t(std::count(index->name_bytes.begin(), index->name_bytes.end(), '\0'));
        }
    std::printf("  names kept by the point indexes after the searches: %zu, %.1f KiB\n", named, double(nameBytes) / 1024);
    Cancel(maps, centre);
}

int RunGenerated(const support::TempDir_t& scratch)
{
    support::WriteGeneratedPois(scratch / "gen.osm", 100000);
    const std::uint32_t code = MakeProduct(scratch / "gen.osm", scratch / "gen");
    if (code == 0) {
        std::printf("generated: velmor-mapgen failed\n");
        return 1;
    }
    const auto maps = fnd::OpenProductDetailMaps(code);
    std::printf("generated product of 100,000 points of interest: %zu maps\n", maps.size());
    RunProduct(maps, Degrees(47.2, 9.6), "fuel stations", 230, 334, 30);
    return 0;
}

int main(int, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    support::TempDir_t scratch;
    // The product catalogue is read once a process: the generated product is measured by a
    // second run of this program.
    if (std::getenv("VELMOR_BENCH_GENERATED") != nullptr) return RunGenerated(scratch);
    Waypoints();
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (std::filesystem::exists(pbf)) {
        const std::uint32_t code = MakeProduct(pbf, scratch / "li");
        if (code != 0) {
            const auto maps = fnd::OpenProductDetailMaps(code);
            std::printf("Liechtenstein (Map data (c) OpenStreetMap contributors, ODbL): %zu maps\n", maps.size());
            RunProduct(maps, Degrees(47.1410, 9.5215), "food and drink", 223, 259, 50);
        }
    } else {
        std::printf("Liechtenstein: skipped, the extract is not in ../shared/data/osm\n");
    }
    std::fflush(stdout);
    const std::string again = std::string("VELMOR_BENCH_GENERATED=1 '") + argv[0] + "'";
    return std::system(again.c_str()) == 0 ? 0 : 1;
}
