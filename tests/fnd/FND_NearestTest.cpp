// The nearest search over the maps of the product velmor-mapgen makes of the Liechtenstein
// extract (Map data © OpenStreetMap contributors, ODbL): its hits equal a brute-force scan of
// every point of the maps, measured by GeographicLib on the sphere of radius 6378137 m, strictly
// inside the radius, nearest first, cut at the limit; Cancel ends it at its next poll. The search
// over the maps' point indexes finds what the search of the maps' files finds, here and on a
// product of generated points of interest.

#include "FND_RealProduct.h"

#include "fnd/FND_NearestSearch.h"
#include "mapengine/queries/MDB_PointIndex.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_SearchParameters.h"
#include "support/GeneratedPois.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <tuple>

namespace {

constexpr double kSemicircleToDegrees = 180.0 / 2147483648.0;

using fndtest::Degrees;

double GeodesicMetres(const geo::Position_t& a, const geo::Position_t& b)
{
    static const GeographicLib::Geodesic sphere(6378137.0, 0.0);
    double s12 = 0;
    sphere.Inverse(a.GetLatitude() * kSemicircleToDegrees, a.GetLongitude() * kSemicircleToDegrees,
                   b.GetLatitude() * kSemicircleToDegrees, b.GetLongitude() * kSemicircleToDegrees, s12);
    return s12;
}

std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Expected_t {
    double distance;
    geo::Position_t position;
    std::string name;
};

class FndNearest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { *maps_ = fndtest::OpenLiechtensteinMaps(); }
    static void TearDownTestSuite() { maps_->clear(); }
    void SetUp() override
    {
        if (maps_->empty()) GTEST_SKIP() << "no Liechtenstein extract in the shared data folder, or velmor-mapgen failed";
    }

    // Every point of the maps of the categories inside the radius whose names hold the text,
    // nearest first, with the ones closer to the radius than a millimetre left out (the search
    // may take or leave them).
    static std::vector<Expected_t> BruteForce(const fnd::NearestQuery_t& q, std::size_t& atBoundary)
    {
        std::vector<Expected_t> all;
        atBoundary = 0;
        for (const auto& map : *maps_) {
            mpl::Criteria_t criteria;
            criteria.bits = map->FinestLevelBits();
            criteria.box = map->GetBoundingBox();
            criteria.filter = q.categories;
            for (const mpl::Point_t& p : map->SearchPoints(criteria)) {
                const geo::Position_t at(p.point.latitude, p.point.longitude);
                const double d = GeodesicMetres(q.centre, at);
                const std::string name = map->GetPointLabel(p.point, 0x800);
                if (!q.text.empty() && Upper(name).find(Upper(q.text)) == std::string::npos) continue;
                if (std::abs(d - q.radius) < 1e-3) {
                    ++atBoundary;
                    continue;
                }
                if (d < q.radius) all.push_back({d, at, name});
            }
        }
        std::sort(all.begin(), all.end(), [](const Expected_t& a, const Expected_t& b) { return a.distance < b.distance; });
        return all;
    }

    static std::vector<std::shared_ptr<mpl::Map_t>>* maps_;
};

std::vector<std::shared_ptr<mpl::Map_t>>* FndNearest::maps_ = new std::vector<std::shared_ptr<mpl::Map_t>>;

fnd::NearestQuery_t Query(const geo::Position_t& centre, double radius, mpl::Items_t type, mpl::Items_t subtype,
                          std::uint16_t max)
{
    static const mpl::MdbSearchParameters_t tree(false);
    fnd::NearestQuery_t q;
    q.centre = centre;
    q.radius = radius;
    q.categories = tree.BuildTypeFilter(type, subtype);
    q.maxCount = max;
    return q;
}

TEST_F(FndNearest, HitsEqualABruteForceScanNearestFirst)
{
    struct Case_t {
        const char* what;
        double lat, lon, radius;
        mpl::Items_t type, subtype;
        const char* text;
        std::uint16_t max;
    };
    const Case_t cases[] = {
        {"fuel within 5 km of Vaduz", 47.1410, 9.5215, 5000, 230, 334, "", 50},
        {"every point within 1 km of Schaan", 47.1650, 9.5097, 1000, 206, 250, "", 2000},
        {"every point within 2 km, the nearest 7", 47.1410, 9.5215, 2000, 206, 250, "", 7},
        {"the nearest one", 47.1410, 9.5215, 10000, 206, 250, "", 1},
        {"all of the community category", 47.2000, 9.5300, 8000, 229, 229, "", 50},
        {"names holding a text", 47.1410, 9.5215, 10000, 206, 250, "st", 30},
        {"a circle past the maps", 46.0, 8.0, 3000, 206, 250, "", 50},
        {"the whole product", 47.16, 9.55, 60000, 206, 250, "", 2000},
    };
    for (const Case_t& c : cases) {
        fnd::NearestQuery_t q = Query(Degrees(c.lat, c.lon), c.radius, c.type, c.subtype, c.max);
        q.text = c.text;
        std::size_t boundary = 0;
        std::vector<Expected_t> expected = BruteForce(q, boundary);
        const std::vector<fnd::NearestHit_t> hits = fnd::SearchNearestPoints(*maps_, q, {});
        if (expected.size() > c.max) expected.resize(c.max);
        ASSERT_NEAR(double(hits.size()), double(expected.size()), double(boundary)) << c.what;
        for (std::size_t i = 0; i < std::min(hits.size(), expected.size()); ++i) {
            EXPECT_NEAR(hits[i].distance, expected[i].distance, 1e-3) << c.what << " #" << i;
            EXPECT_LT(hits[i].distance, c.radius) << c.what;
            if (i > 0) EXPECT_LE(hits[i - 1].distance, hits[i].distance) << c.what;
            // Where no other point lies at the same distance, it is the same point.
            const bool tie = (i > 0 && expected[i].distance - expected[i - 1].distance < 1e-3) ||
                             (i + 1 < expected.size() && expected[i + 1].distance - expected[i].distance < 1e-3);
            if (!tie) {
                EXPECT_EQ(hits[i].position.GetLatitude(), expected[i].position.GetLatitude()) << c.what << " #" << i;
                EXPECT_EQ(hits[i].name, expected[i].name) << c.what << " #" << i;
            }
        }
        if (std::string(c.what) == std::string("fuel within 5 km of Vaduz")) {
            EXPECT_FALSE(hits.empty()) << "Vaduz has fuel stations";
            for (const fnd::NearestHit_t& h : hits) EXPECT_TRUE(h.type == 0x2F && h.subtype == 1) << h.name;
        }
    }
}

// The hits as a comparable list: what the user sees of each and where it comes from.
using HitKey_t = std::tuple<double, std::string, std::int32_t, std::int32_t, std::uint32_t, std::uint16_t, std::uint8_t, const mpl::Map_t*>;
std::vector<HitKey_t> Keys(const std::vector<fnd::NearestHit_t>& hits)
{
    std::vector<HitKey_t> keys;
    for (const fnd::NearestHit_t& h : hits)
        keys.emplace_back(h.distance, h.name, h.position.GetLatitude(), h.position.GetLongitude(), h.objectId, h.type, h.subtype,
                          h.map.get());
    // Equal distances and names come in any order.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The index search and the file search over a grid of places (some past the maps' edges), for
// several kinds of search; how many searches found something.
int CompareIndexWithFiles(const std::vector<std::shared_ptr<mpl::Map_t>>& maps, double south, double west, double north,
                          double east, int steps)
{
    struct Kind_t {
        mpl::Items_t type, subtype;
        const char* text;
        std::uint16_t max;
        double radius;
    };
    const Kind_t kinds[] = {
        {206, 250, "", 50, 10000}, {206, 250, "", 7, 2000},   {206, 250, "", 2000, 60000}, {223, 259, "", 50, 10000},
        {230, 334, "", 5, 5000},   {229, 229, "", 50, 8000}, {206, 250, "st", 30, 10000}, {206, 250, "", 1, 300},
        {225, 324, "", 20, 20000}, {202, 0, "", 10, 15000},
    };
    int found = 0;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j) {
            const geo::Position_t at = Degrees(south + (north - south) * i / steps, west + (east - west) * j / steps);
            for (const Kind_t& k : kinds) {
                fnd::NearestQuery_t q = Query(at, k.radius, k.type, k.subtype, k.max);
                q.text = k.text;
                const auto indexed = fnd::SearchNearestPoints(maps, q, {});
                q.useIndex = false;
                const auto files = fnd::SearchNearestPoints(maps, q, {});
                EXPECT_EQ(Keys(indexed), Keys(files)) << "at " << i << "," << j << " type " << k.type << " max " << k.max;
                found += !files.empty();
            }
        }
    return found;
}

TEST_F(FndNearest, IndexFindsWhatTheFilesHold)
{
    EXPECT_GT(CompareIndexWithFiles(*maps_, 46.95, 9.35, 47.35, 9.75, 5), 100);
    // Far from the maps, a quarter of the earth round, and across the 180-degree meridian from
    // them: the nearest by the sphere (GeographicLib), where the engine's planar measure of the
    // file search no longer orders them.
    for (const geo::Position_t& far : {Degrees(47.0, -80.0), Degrees(-30.0, 100.0), Degrees(60.0, -170.5)}) {
        const fnd::NearestQuery_t q = Query(far, fnd::kMaxSearchSemicircles * fnd::kMetresPerSemicircle, 206, 250, 60);
        std::size_t boundary = 0;
        const std::vector<Expected_t> expected = BruteForce(q, boundary);
        const std::vector<fnd::NearestHit_t> hits = fnd::SearchNearestPoints(*maps_, q, {});
        ASSERT_EQ(hits.size(), std::min<std::size_t>(60, expected.size())) << far.GetLongitude();
        for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_NEAR(hits[i].distance, expected[i].distance, 1e-3) << i;
    }
    // Maps opened anew, or a map copied over a searched one, index themselves again.
    std::vector<std::shared_ptr<mpl::Map_t>> again = fndtest::OpenLiechtensteinMaps();
    ASSERT_FALSE(again.empty());
    *again.front() = *maps_->back();
    const fnd::NearestQuery_t q = Query(fndtest::VaduzCentre(), 20000, 206, 250, 500);
    fnd::NearestQuery_t files = q;
    files.useIndex = false;
    const auto expected = fnd::SearchNearestPoints(again, files, {});
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Keys(fnd::SearchNearestPoints(again, q, {})), Keys(expected));
    // A closed map has no index and gives no hits.
    for (auto& map : again) map->Close();
    EXPECT_EQ(again.front()->PointIndex(), nullptr);
    EXPECT_TRUE(fnd::SearchNearestPoints(again, q, {}).empty());
}

// The names the indexes keep are those the file search reads one by one, and those read again
// from the label files (in the files' order) once the indexes have forgotten them.
TEST_F(FndNearest, KeptNamesEqualNamesReadAgain)
{
    const fnd::NearestQuery_t q = Query(fndtest::VaduzCentre(), 20000, 206, 250, 500);
    fnd::NearestQuery_t files = q;
    files.useIndex = false;
    const auto kept = Keys(fnd::SearchNearestPoints(*maps_, q, {}));
    EXPECT_EQ(kept, Keys(fnd::SearchNearestPoints(*maps_, files, {})));
    EXPECT_EQ(kept, Keys(fnd::SearchNearestPoints(*maps_, q, {})));
    for (const auto& map : *maps_) MDB_point_index_forget_names(map->PointIndex());
    EXPECT_EQ(Keys(fnd::SearchNearestPoints(*maps_, q, {})), kept);
    EXPECT_EQ(Keys(fnd::SearchNearestPoints(*maps_, q, {})), kept);
}

TEST(FndNearestGenerated, IndexFindsWhatTheFilesHold)
{
    support::TempDir_t scratch;
    support::WriteGeneratedPois(scratch / "gen.osm", 10000);
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' '" + (scratch / "gen.osm") + "' '" +
                                (scratch / "gen") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::shared_ptr<mpl::Map_t>> maps;
    for (const auto& file : std::filesystem::recursive_directory_iterator(scratch / "gen")) {
        if (file.path().extension() != ".img") continue;
        try {
            const mpl::ImageLocation_t image(file.path().string(), true, "", nullptr);
            if (image.MapNames().empty()) continue;
            auto map = std::make_shared<mpl::Map_t>();
            map->Open(1, image, image.MapNames().front());
            maps.push_back(map);
        } catch (const glo::Exception_t&) {
            // Images without maps of points (the product's index) are left out.
        }
    }
    ASSERT_FALSE(maps.empty());
    EXPECT_GT(CompareIndexWithFiles(maps, 46.8, 9.1, 47.6, 10.1, 3), 50);
}

TEST_F(FndNearest, CancelEndsTheSearchAtItsNextPoll)
{
    const fnd::NearestQuery_t q = Query(Degrees(47.16, 9.55), 60000, 206, 250, 2000);
    for (int after : {0, 1, 5, 200}) {
        int polls = 0;
        EXPECT_THROW(fnd::SearchNearestPoints(*maps_, q, [&] { return polls++ >= after; }), glo::Terminate_t) << after;
    }
    // The maps are left as they were: the same search runs again in full.
    EXPECT_FALSE(fnd::SearchNearestPoints(*maps_, q, {}).empty());
}

TEST_F(FndNearest, ResultsCarryTheirPlaceAndKind)
{
    const fnd::NearestQuery_t q = Query(fndtest::VaduzCentre(), 5000, 230, 334, 50);
    const std::vector<fnd::NearestHit_t> hits = fnd::SearchNearestPoints(*maps_, q, {});
    ASSERT_FALSE(hits.empty());
    const fnd::FindResult_t r = fnd::MakeNearestResult(hits.front(), 77, fnd::GetFeatureSearchKind(230));
    EXPECT_EQ(r.searchType, fnd::FindResult_t::PointOfInterest);
    EXPECT_EQ(r.productId, 77u);
    EXPECT_EQ(r.type, 0x2F);
    EXPECT_EQ(r.position.GetLatitude(), hits.front().position.GetLatitude());
    EXPECT_NE(r.mapId, 0u);
    // A fuel station without a name is called by its kind.
    fnd::NearestHit_t unnamed = hits.front();
    unnamed.name.clear();
    EXPECT_EQ(fnd::MakeNearestResult(unnamed, 77, 0).name, fnd::PointKindName(0x2F, 1));
    EXPECT_FALSE(fnd::PointKindName(0x2F, 1).empty());
    EXPECT_EQ(fnd::GetFeatureSearchKind(202), fnd::FindResult_t::City);
    EXPECT_THROW(fnd::GetFeatureSearchKind(201), glo::Assert_t);
}

} // namespace
