// Find results read from their maps: the index's kind bytes as object and physical types, the
// middle of an area's box without overflow, and on the Liechtenstein product of velmor-mapgen
// (Map data © OpenStreetMap contributors, ODbL) every city point made into a result at its
// place with its name, a city point's location completed from the map's city table, and the
// position of a city of the base map's own table refined to the detailed map's city point.

#include "FND_RealProduct.h"

#include "fnd/FND_FindResult.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "mapengine/queries/MDB_LblCities.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Map.h"
#include "mpl/MPL_SearchParameters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(FndResultMap, KindBytesGiveTheTypesOfTheIndexTable)
{
    struct Case_t {
        int kind;
        bool known;
        std::uint16_t type;
        std::uint32_t physical;
    };
    const Case_t cases[] = {
        {0, false, 0, 0},     {1, true, 0x0D, 0},   {2, true, 0x2A, 0},   {7, true, 0x2F, 0},  {8, true, 0x30, 0},
        {9, true, 0x28, 0},   {10, true, 0x59, 0},  {11, true, 0x64, 0},  {13, true, 0x66, 0}, {14, true, 0x12, 0},
        {15, false, 0, 0},    {63, false, 0, 0},    {64, true, 0x49, 1},  {65, true, 0x65, 1}, {66, true, 0x65, 1},
        {67, false, 0, 0},    {255, false, 0, 0},
    };
    for (const Case_t& c : cases) {
        std::uint16_t type = 0;
        std::uint32_t physical = 9;
        ASSERT_EQ(fnd::FeatureKindType(static_cast<std::uint8_t>(c.kind), type, physical), c.known) << c.kind;
        if (!c.known) continue;
        EXPECT_EQ(type, c.type) << c.kind;
        EXPECT_EQ(physical, c.physical) << c.kind;
    }
}

TEST(FndResultMap, TheMiddleOfABoxNeverOverflows)
{
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min(), kMax = std::numeric_limits<std::int32_t>::max();
    const std::pair<std::int32_t, std::int32_t> cases[] = {{-10, 11}, {0, 0}, {3, 3}, {-7, -3}, {kMax, kMax},
                                                           {kMin, kMin}, {kMin, kMax}, {kMax - 1, kMax}, {100, -100}};
    for (const auto& [a, b] : cases) {
        const std::int64_t exact = (std::int64_t(a) + b);  // twice the middle
        const std::int32_t middle = fnd::CentreOf(a, b);
        EXPECT_LE(std::abs(2 * std::int64_t(middle) - exact), 1) << a << " " << b;
    }
    EXPECT_EQ(fnd::CentreOf(-10, 11), 1);
}

#ifdef VELMOR_MAPGEN_PROGRAM

std::vector<mpl::Point_t> CityPoints(mpl::Map_t& map)
{
    const MDB_map_info_type& info = map.MapInfo();
    mpl::Criteria_t criteria;
    criteria.bits = 0;
    for (std::uint8_t i = 0; i < info.level_count; ++i) criteria.bits = std::max(criteria.bits, info.level_bits[i]);
    criteria.box = geo::Box_t(info.box.north, info.box.south, info.box.east, info.box.west);
    criteria.filter = mpl::MdbSearchParameters_t().BuildTypeFilter(202, 0);
    std::vector<mpl::Point_t> points;
    for (const mpl::Point_t& p : map.SearchPoints(criteria))
        if (p.point.label >= 0) points.push_back(p);
    return points;
}

std::uint32_t ProductCode()
{
    for (const auto& [code, product] : tdb::ProductDir_t::Instance())
        if (code != 0) return code;
    return 0;
}

TEST(FndResultMap, CityPointsAreResultsAtTheirPlaceAndCompleteTheirLocation)
{
    const std::vector<std::shared_ptr<mpl::Map_t>> maps = fndtest::OpenLiechtensteinMaps();
    if (maps.empty()) GTEST_SKIP() << "no Liechtenstein extract, or velmor-mapgen failed";
    std::size_t points = 0, completed = 0;
    for (const std::shared_ptr<mpl::Map_t>& map : maps) {
        for (const mpl::Point_t& p : CityPoints(*map)) {
            ++points;
            fnd::FeatureHit_t hit;
            hit.featureId = p.Id();
            hit.kind = 1;
            hit.subtype = p.point.subtype;
            const fnd::FindResult_t city = fnd::MakeFeatureResult(map, ProductCode(), hit, fnd::FindResult_t::City);
            EXPECT_EQ(city.name, map->GetPointLabel(p.point, 0x800));
            EXPECT_FALSE(city.name.empty());
            EXPECT_EQ(city.position.GetLatitude(), p.point.latitude);
            EXPECT_EQ(city.type, 0x0D);
            EXPECT_EQ(city.physicalType, fnd::FindResult_t::Point);
            // The product has one country: the index naming none, the map's only one is taken.
            EXPECT_NE(city.locationName.find("Liechtenstein"), std::string::npos) << city.name << city.locationName;

            // Without location text, the city table's entry of the point's label gives it.
            fnd::FindResult_t bare = city;
            bare.locationName.clear();
            bare.CompleteLocation();
            std::string expected;
            for (std::uint32_t n = 1;; ++n) {
                MDB_point_addr_refs_type refs;
                refs.city = n;
                if (MDB_point_addr_refs(map->Record(), &refs, true) != MDB_OK) break;
                if (refs.city_label != p.point.label) continue;
                const auto text = [&](std::int32_t id) { return id > 0 ? fnd::MapLabelText(*map, std::uint32_t(id), 0x10) : ""; };
                expected = fnd::JoinLocation("", text(refs.region_label), text(refs.country_label));
                break;
            }
            EXPECT_EQ(bare.locationName, expected) << city.name;
            completed += bare.locationName.empty() ? 0 : 1;
            // Only city points are completed, and only while they have no location.
            fnd::FindResult_t other = bare;
            other.searchType = fnd::FindResult_t::PointOfInterest;
            other.locationName.clear();
            other.CompleteLocation();
            EXPECT_TRUE(other.locationName.empty());
        }
    }
    EXPECT_GT(points, 5u);
    EXPECT_GT(completed, 0u) << "some city points are cities of the map's table";
    // A kind byte outside the index's table is refused, not guessed.
    fnd::FeatureHit_t bad;
    bad.featureId = 0;
    bad.kind = 15;
    EXPECT_THROW(fnd::MakeFeatureResult(maps.front(), ProductCode(), bad, fnd::FindResult_t::PointOfInterest), glo::Assert_t);
}

TEST(FndResultMap, ACityOfTheBaseMapIsPlacedAtTheDetailedMapsCityPoint)
{
    const std::vector<std::shared_ptr<mpl::Map_t>> maps = fndtest::OpenLiechtensteinMaps();
    if (maps.empty()) GTEST_SKIP() << "no Liechtenstein extract, or velmor-mapgen failed";
    const std::uint32_t code = ProductCode();
    const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(code);
    const mpl::ImageLocation_t image(product.GetBaseMapImage(), true, "", nullptr);
    ASSERT_FALSE(image.MapNames().empty());
    auto base = std::make_shared<mpl::Map_t>();
    base->Open(code, image, image.MapNames().front());
    std::size_t tried = 0, refined = 0;
    for (const std::shared_ptr<mpl::Map_t>& detailed : maps) {
        for (const mpl::Point_t& p : CityPoints(*detailed)) {
            // A city of the base map's table given some 190 m off its place: found again at the point.
            fnd::FindResult_t city;
            city.searchType = fnd::FindResult_t::MapCity;
            city.map = base;
            city.name = detailed->GetPointLabel(p.point, 0x800);
            const geo::Position_t at(p.point.latitude, p.point.longitude);
            city.position = geo::Position_t(at.GetLatitude() + 20000, at.GetLongitude());
            ++tried;
            const geo::Position_t found = city.GetPosition();
            if (geo::Distance(found, city.position) < 1.0) continue;
            ++refined;
            // The nearest point of that name, and kept.
            EXPECT_LT(geo::Distance(found, city.position), geo::Distance(at, city.position) + 1.0) << city.name;
            ASSERT_TRUE(city.refinedPosition.IsSet());
            EXPECT_EQ(city.GetPosition().GetLatitude(), found.GetLatitude());
        }
    }
    EXPECT_GT(tried, 5u);
    EXPECT_EQ(refined, tried) << "every city point is found from the base map's coverage";
    // A name no point has: the stored position, nothing kept.
    fnd::FindResult_t nowhere;
    nowhere.searchType = fnd::FindResult_t::MapCity;
    nowhere.map = base;
    nowhere.name = "No Such Town";
    nowhere.position = fndtest::VaduzCentre();
    EXPECT_EQ(nowhere.GetPosition().GetLatitude(), nowhere.position.GetLatitude());
    EXPECT_FALSE(nowhere.refinedPosition.IsSet());
    // Other kinds keep their own position.
    nowhere.searchType = fnd::FindResult_t::City;
    nowhere.name = "Vaduz";
    EXPECT_EQ(nowhere.GetPosition().GetLatitude(), nowhere.position.GetLatitude());
}

#endif

} // namespace
