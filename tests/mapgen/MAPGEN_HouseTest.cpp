// House numbers of a product made from the Liechtenstein extract: every addr:* node that names
// a street and a number is searched through the product's search index (street by name, then
// the number on its roads) and must be placed at the house (its address point, within 30 m of
// the node), with its road position at the node's foot on its road. The nodes come from the
// extract as libosmium reads it; the distance is measured on the WGS 84 ellipsoid.

#include "DemoFind.h"
#include "DemoImage.h"
#include "DemoTown.h"
#include "MapgenProduct.h"
#include "MapgenSearch.h"

#include "support/SUP_MapNet.h"

#include "mapengine/queries/MDB_AddrSearch.h"
#include "mapengine/queries/MDB_Mdr.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/reading/MDB_Status.h"
#include "pal/PAL_CodePage.h"

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <random>
#include <tuple>

namespace {

std::string HouseTestExtract()
{
    return std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
}

// Metres between two positions in degrees (a local ellipsoidal approximation, good to well
// under a metre at these distances).
double HouseTestMetres(double lat1, double lon1, double lat2, double lon2)
{
    const double a = 6378137.0, e2 = 6.69437999014e-3;
    const double phi = (lat1 + lat2) / 2 * M_PI / 180;
    const double w = std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    const double north = a * (1 - e2) / (w * w * w), east = a / w * std::cos(phi);
    const double dy = (lat2 - lat1) * M_PI / 180 * north, dx = (lon2 - lon1) * M_PI / 180 * east;
    return std::hypot(dx, dy);
}

struct HouseTestFolder_t {
    std::string path = (std::filesystem::temp_directory_path() / ("mapgen_house_" + std::to_string(::getpid()))).string();
    ~HouseTestFolder_t()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The Liechtenstein product in one map as velmor-mapgen makes it (with the house numbers, their
// places and the search index) in a scratch folder.
struct HouseTestProduct_t {
    HouseTestFolder_t folder;
    mapgen::SearchData_t data = mapgen::ReadSearchData(HouseTestExtract());
    std::vector<mapgen::HouseAddress_t> houses = mapgen::HouseAddresses(data);
    std::vector<mapgen::HousePlace_t> places;
    std::vector<mapgen::HousePostal_t> postals;
    mapgen::Extract_t extract = mapgen::ReadOsm(HouseTestExtract());
    mapgen::Summary_t product;

    HouseTestProduct_t()
    {
        mapgen::Options_t options;
        options.folder = folder.path;
        options.productName = "Liechtenstein";
        mapgen::HousePlaceInputs(data, &places, &postals);
        options.houses = &houses;
        options.places = &places;
        options.postals = &postals;
        product = mapgen::MakeProduct(extract, options);
        mapgen::WriteSearchIndex(data, product, options);
    }
};

} // namespace

// The product in one map or cut into a grid of columns x rows maps (a house's village may then
// lie in another map than the house).
static void HouseTestLiechtenstein(std::uint32_t columns, std::uint32_t rows)
{
    HouseTestFolder_t folder;
    mapgen::Options_t options;
    options.folder = folder.path;
    options.columns = columns;
    options.rows = rows;
    options.productName = "Liechtenstein";
    const mapgen::SearchData_t data = mapgen::ReadSearchData(HouseTestExtract());
    const std::vector<mapgen::HouseAddress_t> houses = mapgen::HouseAddresses(data);
    options.houses = &houses;
    std::vector<mapgen::HousePlace_t> places;
    std::vector<mapgen::HousePostal_t> postals;
    mapgen::HousePlaceInputs(data, &places, &postals);
    options.places = &places;
    options.postals = &postals;
    const mapgen::Extract_t extract = mapgen::ReadOsm(HouseTestExtract());
    const mapgen::Summary_t product = mapgen::MakeProduct(extract, options);
    // The feet of the nodes on their roads, as the writer chose them.
    const mapgen::HousePlan_t plan = mapgen::PlanHouses(houses, extract.network, product.plans);
    std::map<std::uint32_t, support::RnPos_t> footOf;
    for (const auto& pieces : plan.feet)
        for (const auto& [piece, feet] : pieces)
            for (const mapgen::HouseFoot_t& f : feet) footOf[f.address] = f.at;
    mapgen::WriteSearchIndex(data, product, options);
    demo::AddressFinder_t finder(folder.path);
    std::uint32_t written = 0;
    for (const mapgen::MapSummary_t& m : product.maps) written += m.houses;
    std::cout << "addresses " << houses.size() << ": " << product.housesPlaced << " near their street, "
              << product.housesUnplaced << " without one; numbers written " << written << "\n";

    // Each (street, number) is searched once; streets of the same name in other villages make
    // one number occur more than once, and each of its nodes must have a hit nearby. A range
    // ("3-7") is searched by each of its numbers, as a user types one.
    std::map<std::pair<std::string, std::string>, std::vector<std::uint32_t>> wanted;
    for (std::uint32_t i = 0; i < houses.size(); ++i) {
        mapgen::HouseNumbers_t range;
        if (mapgen::HouseNumberRange(houses[i].number, &range) && range.from != range.to) {
            for (std::int32_t n = range.from; n <= range.to; n += range.parity == 3 ? 1 : 2)
                wanted[{houses[i].street, std::to_string(n)}].push_back(i);
        } else {
            wanted[{houses[i].street, houses[i].number}].push_back(i);
        }
    }
    const auto degrees = [](std::int32_t units) { return units * (360.0 / 16777216.0); };
    const auto metresTo = [&](const demo::AddressHit_t& h, const support::RnPos_t& p) {
        return HouseTestMetres(h.lat * (180.0 / 2147483648.0), h.lon * (180.0 / 2147483648.0), degrees(p.lat), degrees(p.lon));
    };
    // Where the number lies on its road (a route to it ends there).
    const auto roadMetresTo = [&](const demo::AddressHit_t& h, const support::RnPos_t& p) {
        return HouseTestMetres(h.roadLat * (180.0 / 2147483648.0), h.roadLon * (180.0 / 2147483648.0), degrees(p.lat), degrees(p.lon));
    };
    const mapgen::HouseNumbering_t numbering = mapgen::HouseNumbers(places, postals, product.plans);
    ASSERT_GE(numbering.settlements.size(), 2u);
    std::size_t inItsCity = 0, coded = 0, withItsCode = 0, inOtherCity = 0;
    double worstFoot = 0;  // of a number's hit from the nearest foot of its nodes on the road
    std::size_t tried = 0, found = 0, near = 0, shared = 0, atHouse = 0;
    double worst = 0;
    std::string worstText;
    for (const auto& [key, nodes] : wanted) {
        tried += nodes.size();
        std::vector<demo::AddressHit_t> hits;
        const int st = finder.Find(pal::FromUtf8(1252, key.first), key.second, &hits);
        ASSERT_TRUE(st == MDB_OK || st == MDB_NOT_FOUND) << "status " << st << " for " << key.first << " " << key.second;
        hits.erase(std::remove_if(hits.begin(), hits.end(), [](const demo::AddressHit_t& h) { return !h.exact; }), hits.end());
        if (hits.empty()) {
            std::cout << "  not found: " << key.first << " " << key.second << "\n";
            continue;
        }
        found += nodes.size();
        if (std::all_of(hits.begin(), hits.end(), [](const demo::AddressHit_t& h) { return h.atHouse; })) atHouse += nodes.size();
        else std::cout << "  not at an address point: " << key.first << " " << key.second << "\n";
        // The same number in the city of its first node and with its postal code; in another
        // city it is not there (a hit then lies at another house of that name and number).
        {
            const mapgen::HouseAddress_t& h = houses[nodes.front()];
            const std::int32_t place = mapgen::HouseNearestPlace(numbering, places, h.pos);
            ASSERT_GE(place, 0);
            std::vector<demo::AddressHit_t> inCity, withCode, elsewhere;
            finder.Find(pal::FromUtf8(1252, key.first), key.second, &inCity, pal::FromUtf8(1252, places[place].name));
            const auto exactNear = [&](const std::vector<demo::AddressHit_t>& list, double metres) {
                return std::any_of(list.begin(), list.end(), [&](const demo::AddressHit_t& x) {
                    return x.exact && std::any_of(hits.begin(), hits.end(), [&](const demo::AddressHit_t& y) {
                               return HouseTestMetres(x.lat * (180.0 / 2147483648.0), x.lon * (180.0 / 2147483648.0),
                                                      y.lat * (180.0 / 2147483648.0), y.lon * (180.0 / 2147483648.0)) < metres;
                           });
                });
            };
            if (exactNear(inCity, 1)) ++inItsCity;
            else std::cout << "  not in its city " << places[place].name << ": " << key.first << " " << key.second << "\n";
            if (!h.postcode.empty()) {
                ++coded;
                finder.Find(pal::FromUtf8(1252, key.first), key.second, &withCode, "", h.postcode);
                if (exactNear(withCode, 1)) ++withItsCode;
            }
            const std::size_t other = numbering.settlements[numbering.settlements[0] == std::size_t(place) ? 1 : 0];
            finder.Find(pal::FromUtf8(1252, key.first), key.second, &elsewhere, pal::FromUtf8(1252, places[other].name));
            if (exactNear(elsewhere, 1) && nodes.size() == 1) ++inOtherCity;
        }
        // The hit lies at the foot of a node of that number ("12" and "12a" read alike).
        double keyFoot = 1e9;
        std::int32_t plain = -1;
        mapgen::HousePlainNumber(key.second, &plain);
        for (std::uint32_t j = 0; j < houses.size(); ++j) {
            const auto f = footOf.find(j);
            if (houses[j].street != key.first || f == footOf.end()) continue;
            mapgen::HouseNumbers_t range;
            if (!mapgen::HouseNumberRange(houses[j].number, &range) || plain < range.from || plain > range.to) continue;
            for (const demo::AddressHit_t& h : hits) keyFoot = std::min(keyFoot, roadMetresTo(h, f->second));
        }
        for (std::uint32_t i : nodes) {
            double metres = 1e9;
            for (const demo::AddressHit_t& h : hits) metres = std::min(metres, metresTo(h, houses[i].pos));
            if (metres <= 30) {
                ++near;
                continue;
            }
            // Why not: another house of the street with that number took the road's one hit
            // (a number tagged twice, a node "3" beside a building "3-7").
            const bool taken = std::any_of(nodes.begin(), nodes.end(), [&](std::uint32_t j) {
                return j != i && std::any_of(hits.begin(), hits.end(), [&](const demo::AddressHit_t& h) { return metresTo(h, houses[j].pos) <= 30; });
            });
            bool other = taken;
            for (std::uint32_t j = 0; j < houses.size() && !other; ++j) {
                mapgen::HouseNumbers_t range;
                if (j == i || houses[j].street != key.first || !mapgen::HouseNumberRange(houses[j].number, &range) ||
                    plain < range.from || plain > range.to)
                    continue;
                other = std::any_of(hits.begin(), hits.end(), [&](const demo::AddressHit_t& h) { return metresTo(h, houses[j].pos) <= 30; });
            }
            if (other) ++shared;
            else ADD_FAILURE() << key.first << " " << key.second << " (" << houses[i].number << ") " << metres << " m from its house";
            std::cout << "  beyond 30 m: " << key.first << " " << key.second << " (" << houses[i].number << ") " << metres
                      << " m, at another house of that number: " << (other ? "yes" : "no") << "\n";
            if (metres > worst) {
                worst = metres;
                worstText = key.first + " " + key.second;
            }
        }
        if (keyFoot < 1e9) worstFoot = std::max(worstFoot, keyFoot);
    }
    std::cout << "house numbers found " << found << " / " << tried << ", " << atHouse << " at an address point, within 30 m "
              << near << " (beyond: " << shared << " at another house of the street with that number), worst " << worst
              << " m (" << worstText << "), worst road position from its foot " << worstFoot << " m\n";
    std::cout << "numbers in their city " << inItsCity << " / " << wanted.size() << ", with their postal code " << withItsCode << " / " << coded
              << ", in another city " << inOtherCity << "\n";
    // Every number is found in its city and with its postal code, and not in another city.
    EXPECT_EQ(inItsCity, wanted.size());
    EXPECT_EQ(withItsCode, coded);
    EXPECT_EQ(inOtherCity, 0u);
    // Every number is found at its house's address point, and its road position (where a
    // route to it ends) lies at the foot of one of its nodes on its road (to a few metres; feet
    // that crowd one short stretch move apart). A house stands within 30 m of a hit unless
    // another house of the same number on the same road takes the road's one hit.
    EXPECT_EQ(found, tried);
    EXPECT_EQ(atHouse, found);
    EXPECT_LT(worstFoot, 15.0);
    EXPECT_LE(shared, 5u);
    EXPECT_EQ(near + shared, found);
}

TEST(MapgenHouse, LiechtensteinNumbersLieAtTheirNodes)
{
    if (!std::filesystem::exists(HouseTestExtract()))
        GTEST_SKIP() << "the Liechtenstein extract is not in ../shared/data/osm";
    HouseTestLiechtenstein(0, 0);
}

TEST(MapgenHouse, LiechtensteinNumbersInAGridOfMaps)
{
    if (!std::filesystem::exists(HouseTestExtract()))
        GTEST_SKIP() << "the Liechtenstein extract is not in ../shared/data/osm";
    HouseTestLiechtenstein(3, 2);
}


// The find library reads the maps through the search index, with the index's sort table: the
// binary search of the address search over each map's road-name table must then find every
// name of the table (an umlaut sorted one way by the writer and compared another way by the
// reader loses streets such as "St\xC3\xA4" "dtle" in Vaduz).
TEST(MapgenHouse, LiechtensteinRoadNamesFoundWithTheIndexSortTable)
{
    if (!std::filesystem::exists(HouseTestExtract()))
        GTEST_SKIP() << "the Liechtenstein extract is not in ../shared/data/osm";
    const HouseTestProduct_t made;
    const std::string dir = demo::DemoLayout_t(made.folder.path).folder + "/product/maps";
    MDB_mdr_type mdr;
    MDB_map_location index;
    index.image = std::make_shared<demo::ImageFiles_t>(dir + "/SEARCH.img");
    ASSERT_EQ(MDB_mdr_open(&mdr, "SEARCH", "SEARCH", index), MDB_OK);
    const MDB_srt_type* shared = MDB_mdr_srt(&mdr);
    ASSERT_NE(shared, nullptr);
    std::size_t names = 0, missed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".img" || entry.path().filename() == "SEARCH.img") continue;
        auto image = std::make_shared<demo::ImageFiles_t>(entry.path().string());
        for (const std::string& name : image->NamesWith(".NET")) {
            MDB_map_type map;
            MDB_map_location location;
            location.image = image;
            // Opened without a sort table of its own, then given the index's, as the find
            // library's map directory does.
            ASSERT_EQ(MDB_open_map(&map, name.c_str(), nullptr, location), MDB_OK) << name;
            map.srt_file = MDB_file_private_copy(shared->file);
            map.labels.srt.file = map.srt_file;
            ASSERT_EQ(MDB_read_srt(&map.labels.srt, mdr.sort_id, mdr.sort_version), MDB_OK);
            for (std::uint32_t n = 0; n < map.net.sorted.count; ++n, ++names) {
                MDB_ulnk_hdr_type rec;
                std::uint32_t label = 0;
                std::uint8_t which = 0;
                ASSERT_EQ(MDB_addr_road_of_entry(&map, n, &rec, &label, &which), MDB_OK);
                std::int32_t first = 0, count = 0;
                ASSERT_EQ(MDB_addr_road_range(&map, label, false, &first, &count), MDB_OK);
                if (static_cast<std::int32_t>(n) < first || static_cast<std::int32_t>(n) >= first + count) ++missed;
            }
            MDB_close_map(&map);
        }
    }
    MDB_mdr_close(&mdr);
    EXPECT_GT(names, 1000u);
    EXPECT_EQ(missed, 0u) << "of " << names << " names of the road-name tables";
}

TEST(MapgenHouse, NumbersAnAddressStandsFor)
{
    struct Case_t {
        const char* text;
        bool ok;
        std::int32_t from, to;
        std::uint8_t parity;
    } const cases[] = {
        {"12", true, 12, 12, 1},     {"7", true, 7, 7, 2},       {"12a", true, 12, 12, 1},  {"3-7", true, 3, 7, 2},
        {"4 - 10", true, 4, 10, 1},  {"4-5", true, 4, 5, 3},     {"7-3", false, 0, 0, 0},   {"3-3", false, 0, 0, 0},
        {"1-200", false, 0, 0, 0},   {"3-5-7", false, 0, 0, 0},  {"a-7", false, 0, 0, 0},   {"-7", false, 0, 0, 0},
        {"", false, 0, 0, 0},        {"Haus", false, 0, 0, 0},
    };
    for (const Case_t& c : cases) {
        mapgen::HouseNumbers_t n;
        const bool ok = mapgen::HouseNumberRange(c.text, &n);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (!ok || !c.ok) continue;
        EXPECT_EQ(n.from, c.from) << c.text;
        EXPECT_EQ(n.to, c.to) << c.text;
        EXPECT_EQ(n.parity, c.parity) << c.text;
    }
}

// Positions in metres north and east of a corner at about 42.9 degrees north.
support::RnPos_t VillageAt(double north, double east)
{
    const double m = 16777216.0 / 40075016.686, c = std::cos(2000000 * M_PI / (1 << 23));
    return support::RnPos_t{static_cast<std::int32_t>(std::lround(2000000 + north * m)),
                            static_cast<std::int32_t>(std::lround(400000 + east * m / c))};
}

// A detailed road of a village extract between two of its junctions, as the extract reader adds
// one.
void VillageRoad(mapgen::Extract_t& e, std::uint32_t a, std::uint32_t b, std::vector<std::string> names)
{
    support::RnRoad_t r;
    r.junctions = {a, b};
    r.shapes = {{}};
    r.lengths = {0};
    r.names = std::move(names);
    e.network.roads.push_back(r);
    e.roadWays.push_back(static_cast<std::int64_t>(e.network.roads.size()));
    e.roadRefs.push_back("");
    e.roadLevels.push_back(mapgen::kDetailed);
}

// The extract's bounds: from the corner to the given metres north and east.
void VillageFrame(mapgen::Extract_t& e, double north, double east)
{
    e.north = VillageAt(north, 0).lat;
    e.south = VillageAt(0, 0).lat;
    e.west = VillageAt(0, 0).lon;
    e.east = VillageAt(0, east).lon;
}

// The product velmor-mapgen makes of an extract and its search data (with the house numbers,
// their places and the search index) in a folder, in one map or a grid of columns x rows maps.
mapgen::Summary_t HouseTestMake(const mapgen::Extract_t& e, const mapgen::SearchData_t& data, const HouseTestFolder_t& folder,
                                 const char* name = "Village", std::uint32_t columns = 0, std::uint32_t rows = 0)
{
    mapgen::Options_t options;
    options.folder = folder.path;
    options.productName = name;
    options.columns = columns;
    options.rows = rows;
    const std::vector<mapgen::HouseAddress_t> houses = mapgen::HouseAddresses(data);
    std::vector<mapgen::HousePlace_t> places;
    std::vector<mapgen::HousePostal_t> postals;
    mapgen::HousePlaceInputs(data, &places, &postals);
    options.houses = &houses;
    options.places = &places;
    options.postals = &postals;
    const mapgen::Summary_t product = mapgen::MakeProduct(e, options);
    mapgen::WriteSearchIndex(data, product, options);
    return product;
}

// A street running east with a service road branching north from it 20 m on, and a road of
// another name farther east: each house goes to its street when that is near, else to the
// nearest road, which then carries the street's name too.
TEST(MapgenHouse, HousesGoToTheirStreetOrTheNearestRoad)
{
    const auto at = VillageAt;
    support::RoadNetwork_t net;
    net.junctions = {at(0, 0), at(0, 20), at(0, 200), at(120, 20), at(0, 400), at(100, 400)};
    const auto road = [&](std::uint32_t a, std::uint32_t b, std::vector<std::string> names) {
        support::RnRoad_t r;
        r.junctions = {a, b};
        r.shapes = {{}};
        r.lengths = {0};
        r.names = std::move(names);
        net.roads.push_back(r);
    };
    road(0, 1, {"Hauptstrasse"});
    road(1, 2, {"Hauptstrasse"});
    road(1, 3, {});                     // the service road
    road(2, 4, {"Hauptstrasse"});
    road(4, 5, {"Bergweg", "B1", "B2", "B3"});  // four names: no room for another
    const std::vector<support::RnMap_t> maps = support::PlanRoadNetwork(net, support::RnOptions_t{});
    struct Case_t {
        const char* street;
        double north, east;
        std::uint32_t road;   // that carries the number
        std::uint8_t label;   // the street among its names
    } const cases[] = {
        {"Hauptstrasse", 24, 28, 1, 0},   // its street within 25 m, though the service road is nearer
        {"Hauptstrasse", 15, 100, 1, 0},  // near its street
        {"Hauptstrasse", 80, 25, 2, 0},   // set back, beside the service road
        {"Hauptstrasse", 30, 26, 2, 0},   // the service road now has the street's name and is nearer
        {"Hauptstrasse", 60, 405, 3, 0},  // the nearest road has four names: its own street
        {"Kirchgasse", 15, 150, 1, 1},    // a street no road is named after: the nearest road
    };
    std::vector<mapgen::HouseAddress_t> houses;
    for (const Case_t& c : cases) houses.push_back({c.street, "5", at(c.north, c.east), ""});
    const mapgen::HousePlan_t plan = mapgen::PlanHouses(houses, net, maps);
    EXPECT_EQ(plan.placed, houses.size());
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint8_t>> where;  // address: road, label
    for (const auto& [piece, feet] : plan.feet.at(0))
        for (const mapgen::HouseFoot_t& f : feet) where[f.address] = {maps[0].pieces[piece].road, f.label};
    for (std::uint32_t i = 0; i < houses.size(); ++i) {
        ASSERT_TRUE(where.count(i)) << i;
        EXPECT_EQ(where[i].first, cases[i].road) << i;
        EXPECT_EQ(where[i].second, cases[i].label) << i;
    }
    // The service road is named after the street; the street's road after the other street.
    EXPECT_EQ(plan.names.at(2), std::vector<std::string>({"Hauptstrasse"}));
    EXPECT_EQ(plan.names.at(1), std::vector<std::string>({"Hauptstrasse", "Kirchgasse"}));
    EXPECT_EQ(plan.names.count(4), 0u);
    const support::RoadNetwork_t named = mapgen::HouseNamedNetwork(net, plan);
    EXPECT_EQ(named.roads[2].names, plan.names.at(2));
    EXPECT_EQ(named.roads[0].names, net.roads[0].names);
}

// A footway (a road nothing is routed on) takes the number of a street it is not named after
// only where no routed road runs within 25 m and it lies nearer; a footway of the street's name
// is the street.
TEST(MapgenHouse, FootwaysTakeNumbersWhereNoStreetIsNear)
{
    const auto at = VillageAt;
    support::RoadNetwork_t net;
    net.junctions = {at(0, 0), at(0, 400)};
    support::RnRoad_t street;
    street.junctions = {0, 1};
    street.shapes = {{}};
    street.lengths = {0};
    street.names = {"Hauptstrasse"};
    net.roads.push_back(street);
    const auto path = [&](double north, std::vector<std::string> names) {
        support::RnRoad_t r;
        r.line = {at(north, 0), at(north, 400)};
        r.names = std::move(names);
        r.access = 0x3FF;
        net.roads.push_back(r);
    };
    path(30, {});             // road 1, 30 m north of the street
    path(90, {"Bachweg"});    // road 2
    const std::vector<support::RnMap_t> maps = support::PlanRoadNetwork(net, support::RnOptions_t{});
    struct Case_t {
        const char* street;
        double north;
        std::uint32_t road;
    } const cases[] = {
        {"Kirchgasse", 22, 0},   // the street 22 m off, the footway 8 m: the street
        {"Kirchgasse", 60, 1},   // the street 60 m off: the nearer footway
        {"Bachweg", 80, 2},      // its own footway 10 m off
        {"Hauptstrasse", 32, 1}, // its street 32 m off, the unnamed footway 2 m: the footway
    };
    std::vector<mapgen::HouseAddress_t> houses;
    for (const Case_t& c : cases) houses.push_back({c.street, "5", at(c.north, 200), ""});
    const mapgen::HousePlan_t plan = mapgen::PlanHouses(houses, net, maps);
    std::map<std::uint32_t, std::uint32_t> roadOf;
    for (const auto& [piece, feet] : plan.feet.at(0))
        for (const mapgen::HouseFoot_t& f : feet) roadOf[f.address] = maps[0].pieces[piece].road;
    for (std::uint32_t i = 0; i < houses.size(); ++i) EXPECT_EQ(roadOf.at(i), cases[i].road) << i;
    EXPECT_EQ(plan.names.at(1), std::vector<std::string>({"Kirchgasse", "Hauptstrasse"}));
}

// Feet crowding the end of a dead end: each gets a node of its own that starts before the
// road's last point, in order, and the other side of the same place shares its node.
TEST(MapgenHouse, CrowdedFeetGetNodesOfTheirOwn)
{
    std::vector<support::RnPos_t> points = {{1000, 1000}, {1000, 1040}};
    std::vector<mapgen::HouseFoot_t> feet(4);
    for (std::uint32_t i = 0; i < feet.size(); ++i) {
        feet[i].address = i;
        feet[i].segment = 0;
        feet[i].t = 1.0;
        feet[i].at = {1000, 1040};
    }
    feet[3].label = 1;  // another street: a node of its own although at the same place
    const auto marked = mapgen::HouseInsertFeet(points, feet);
    EXPECT_TRUE(feet[0].start == feet[1].start);  // two sides of one node
    EXPECT_TRUE(feet[0].end == feet[1].end);
    std::set<std::pair<std::int32_t, std::int32_t>> starts;
    for (const mapgen::HouseFoot_t& f : feet) {
        EXPECT_FALSE(f.start == points.back()) << f.address;
        EXPECT_TRUE(marked.count({f.start.lat, f.start.lon})) << f.address;
        EXPECT_GE(f.start.lon, 1025) << f.address;  // near the foot
        starts.insert({f.start.lat, f.start.lon});
    }
    EXPECT_EQ(starts.size(), 3u);
    EXPECT_LT(feet[0].start.lon, feet[2].start.lon);
    EXPECT_LT(feet[2].start.lon, feet[3].start.lon);
    EXPECT_TRUE(points.front() == (support::RnPos_t{1000, 1000}));
    EXPECT_TRUE(points.back() == (support::RnPos_t{1000, 1040}));
}

// Interpolation ways: the numbers between two numbered nodes, spread along the way by their
// values; kinds that do not fit their ends give nothing.
TEST(MapgenHouse, InterpolationWaysGiveTheNumbersBetween)
{
    HouseTestFolder_t folder;
    std::filesystem::create_directories(folder.path);
    const std::string path = folder.path + "/interpolation.osm";
    {
        std::ofstream osm(path);
        osm << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='test'>\n"
               " <node id='1' lat='47.0' lon='9.000' version='1'><tag k='addr:housenumber' v='2'/>"
               "<tag k='addr:street' v='Lindenweg'/></node>\n"
               " <node id='2' lat='47.0' lon='9.001' version='1'/>\n"
               " <node id='3' lat='47.0' lon='9.002' version='1'><tag k='addr:housenumber' v='10'/>"
               "<tag k='addr:street' v='Lindenweg'/></node>\n"
               " <node id='4' lat='47.001' lon='9.0' version='1'><tag k='addr:housenumber' v='1'/></node>\n"
               " <node id='5' lat='47.001' lon='9.003' version='1'><tag k='addr:housenumber' v='4'/></node>\n"
               " <node id='6' lat='47.001' lon='9.006' version='1'><tag k='addr:housenumber' v='8'/></node>\n"
               " <way id='10' version='1'><nd ref='1'/><nd ref='2'/><nd ref='3'/><tag k='addr:interpolation' v='even'/></way>\n"
               " <way id='11' version='1'><nd ref='4'/><nd ref='5'/><nd ref='6'/><tag k='addr:interpolation' v='all'/>"
               "<tag k='addr:street' v='Feldweg'/></way>\n"
               " <way id='12' version='1'><nd ref='4'/><nd ref='6'/><tag k='addr:interpolation' v='odd'/>"
               "<tag k='addr:street' v='Feldweg'/></way>\n"
               " <way id='13' version='1'><nd ref='1'/><nd ref='3'/><tag k='addr:interpolation' v='alphabetic'/></way>\n"
               "</osm>\n";
    }
    const mapgen::SearchData_t data = mapgen::ReadSearchData(path);
    std::map<std::pair<std::string, std::string>, support::RnPos_t> got;
    for (const mapgen::SearchAddress_t& a : data.addresses)
        if (!a.street.empty()) got[{a.street, a.number}] = a.pos;
    const auto units = [](double degrees) { return static_cast<std::int32_t>(std::lround(degrees * 16777216.0 / 360.0)); };
    struct Case_t {
        const char* street;
        const char* number;
        double lat, lon;
    } const cases[] = {
        {"Lindenweg", "2", 47.0, 9.0},       {"Lindenweg", "4", 47.0, 9.0005}, {"Lindenweg", "6", 47.0, 9.001},
        {"Lindenweg", "8", 47.0, 9.0015},    {"Lindenweg", "10", 47.0, 9.002},
        // "all" between each two numbered nodes: 2 and 3 between 1 and 4, 5 to 7 between 4 and
        // 8; the nodes themselves have the way's street.
        {"Feldweg", "1", 47.001, 9.0},       {"Feldweg", "4", 47.001, 9.003},  {"Feldweg", "8", 47.001, 9.006},
        {"Feldweg", "2", 47.001, 9.001},     {"Feldweg", "3", 47.001, 9.002},  {"Feldweg", "5", 47.001, 9.00375},
        {"Feldweg", "6", 47.001, 9.0045},    {"Feldweg", "7", 47.001, 9.00525},
    };
    for (const Case_t& c : cases) {
        const auto it = got.find({c.street, c.number});
        ASSERT_NE(it, got.end()) << c.street << " " << c.number;
        EXPECT_NEAR(it->second.lat, units(c.lat), 1) << c.street << " " << c.number;
        EXPECT_NEAR(it->second.lon, units(c.lon), 1) << c.street << " " << c.number;
    }
    // The odd way between an odd and an even end and the alphabetic way add nothing.
    EXPECT_EQ(got.size(), std::size(cases));
}

// A made-up village product: a street with a service road branching off it, two villages and
// three addresses, written and searched as velmor-mapgen and velmor-demo find do. Each number
// is found at its house (a set-back house at the service road), in its own village and with
// its own postal code only.
TEST(MapgenHouse, VillageNumbersFoundAtTheirHouses)
{
    const auto at = VillageAt;
    mapgen::Extract_t e;
    e.network.junctions = {at(0, 0), at(0, 100), at(0, 400), at(120, 100)};
    const auto road = [&](std::uint32_t a, std::uint32_t b, std::vector<std::string> names) {
        VillageRoad(e, a, b, std::move(names));
    };
    road(0, 1, {"Hauptstrasse"});
    road(1, 2, {"Hauptstrasse"});
    road(1, 3, {});  // the service road
    VillageFrame(e, 120, 400);
    mapgen::SearchData_t data;
    data.places = {{"Oberdorf", "village", at(60, 50), ""}, {"Unterdorf", "village", at(-100, 380), ""}};
    data.streets = {{"Hauptstrasse", at(0, 50)}, {"Hauptstrasse", at(0, 250)}};
    data.addresses = {{"Hauptstrasse", "1", "9490", at(-10, 350)},
                      {"Hauptstrasse", "12", "9491", at(80, 106)},  // 80 m from the street, 6 m from the service road
                      {"Hauptstrasse", "3-7", "9491", at(-12, 200)},
                      {"Kirchgasse", "2", "9491", at(8, 300)}};  // no road has the name: the street's road carries it
    HouseTestFolder_t folder;
    HouseTestMake(e, data, folder);
    demo::AddressFinder_t finder(folder.path);
    struct Case_t {
        const char* number;
        const char* city;
        const char* postal;
        double north, east;  // of the house; -1000: no exact hit
    } const cases[] = {
        {"1", "", "", -10, 350},          {"12", "", "", 80, 106},        {"5", "", "", -12, 200},
        {"3", "", "", -12, 200},          {"1", "Unterdorf", "", -10, 350}, {"1", "Oberdorf", "", -1000, 0},
        {"12", "Oberdorf", "", 80, 106},  {"12", "Unterdorf", "", -1000, 0}, {"12", "", "9491", 80, 106},
        {"12", "", "9490", -1000, 0},     {"1", "", "9490", -10, 350},    {"5", "Oberdorf", "9491", -12, 200},
        {"K2", "", "", 8, 300},           {"2", "", "", -1000, 0},  // 2 is a number of the road's other name
    };
    for (const Case_t& k : cases) {
        std::vector<demo::AddressHit_t> hits;
        const bool other = k.number[0] == 'K';
        const int st = finder.Find(other ? "Kirchgasse" : "Hauptstrasse", k.number + (other ? 1 : 0), &hits, k.city, k.postal);
        ASSERT_TRUE(st == MDB_OK || st == MDB_NOT_FOUND) << k.number << " " << k.city << k.postal;
        double best = 1e9;
        const support::RnPos_t house = at(k.north, k.east);
        for (const demo::AddressHit_t& h : hits)
            if (h.exact)
                best = std::min(best, HouseTestMetres(h.lat * (180.0 / 2147483648.0), h.lon * (180.0 / 2147483648.0),
                                                      house.lat * (360.0 / 16777216.0), house.lon * (360.0 / 16777216.0)));
        if (k.north == -1000)
            EXPECT_EQ(best, 1e9) << k.number << " " << k.city << k.postal;
        else
            EXPECT_LT(best, 15.0) << k.number << " " << k.city << k.postal;
    }
}

// Each number stands at its own house's address point, while its road position stays on the
// street where a route to it ends: a house 105 m back from the street; "23a" and "23b" side by
// side; a "23a" of another street nearer the foot of Hauptstrasse 23a than that house itself
// (its own street is too far, so Hauptstrasse's road carries its number); a range "3-7".
TEST(MapgenHouse, NumbersStandAtTheirOwnHouses)
{
    const auto at = VillageAt;
    mapgen::Extract_t e;
    e.network.junctions = {at(0, 0), at(0, 400), at(60, 0), at(60, 400)};
    VillageRoad(e, 0, 1, {"Hauptstrasse"});
    VillageRoad(e, 2, 3, {"Bachweg"});
    VillageFrame(e, 120, 400);
    mapgen::SearchData_t data;
    data.places = {{"Oberdorf", "village", at(30, 200), ""}};
    data.streets = {{"Hauptstrasse", at(0, 200)}, {"Bachweg", at(60, 200)}};
    data.addresses = {{"Hauptstrasse", "9", "", at(-105, 300)},  {"Hauptstrasse", "23a", "", at(-28, 100)},
                      {"Hauptstrasse", "23b", "", at(-20, 130)}, {"Bachweg", "23a", "", at(20, 100)},
                      {"Hauptstrasse", "3-7", "", at(-15, 220)}};
    HouseTestFolder_t folder;
    HouseTestMake(e, data, folder);
    demo::AddressFinder_t finder(folder.path);
    const auto metres = [](std::int32_t lat, std::int32_t lon, const support::RnPos_t& p) {
        return HouseTestMetres(lat * (180.0 / 2147483648.0), lon * (180.0 / 2147483648.0), p.lat * (360.0 / 16777216.0),
                               p.lon * (360.0 / 16777216.0));
    };
    struct Case_t {
        const char* street;
        const char* number;
        double north, east;  // of the house
        double footEast;     // of its road position, on Hauptstrasse
    } const cases[] = {
        // "23a" and "23b" read as one number on the road, whose first node takes the hit: the
        // route to 23b ends at the foot of 23a.
        {"Hauptstrasse", "9", -105, 300, 300}, {"Hauptstrasse", "23a", -28, 100, 100}, {"Hauptstrasse", "23B", -20, 130, 100},
        {"Bachweg", "23a", 20, 100, 100},      {"Hauptstrasse", "5", -15, 220, 220},    {"Hauptstrasse", "7", -15, 220, 220},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(std::string(k.street) + " " + k.number);
        std::vector<demo::AddressHit_t> hits;
        ASSERT_EQ(MDB_OK, finder.Find(k.street, k.number, &hits));
        ASSERT_FALSE(hits.empty());
        const demo::AddressHit_t& h = hits.front();
        EXPECT_TRUE(h.exact);
        EXPECT_TRUE(h.atHouse);
        EXPECT_LT(metres(h.lat, h.lon, at(k.north, k.east)), 4.0);
        // The road position is the foot of the number's node on the road.
        EXPECT_LT(metres(h.roadLat, h.roadLon, at(0, k.footEast)), 8.0);
    }
}

// A house in the east map of two whose village lies in the west map: the village is a city of
// the east map too, and the number is found in it (and not in a village of its own map).
TEST(MapgenHouse, VillageInTheNeighbouringMap)
{
    const auto at = VillageAt;
    mapgen::Extract_t e;
    e.network.junctions = {at(0, 0), at(0, 1000), at(0, 2000), at(1000, 2000)};
    const auto road = [&](std::uint32_t a, std::uint32_t b, std::vector<std::string> names) {
        VillageRoad(e, a, b, std::move(names));
    };
    road(0, 1, {"Landstrasse"});
    road(1, 2, {"Landstrasse"});
    road(2, 3, {"Feldweg"});
    VillageFrame(e, 1000, 2000);
    mapgen::SearchData_t data;
    // Landstrasse 9 lies 1100 m from Westdorf, 1290 m from Bergli.
    data.places = {{"Westdorf", "village", at(20, 100), ""}, {"Bergli", "hamlet", at(1000, 1990), ""}};
    data.streets = {{"Landstrasse", at(0, 500)}, {"Landstrasse", at(0, 1500)}, {"Feldweg", at(500, 2000)}};
    data.addresses = {{"Landstrasse", "1", "", at(-10, 200)}, {"Landstrasse", "9", "", at(-10, 1200)},
                      {"Feldweg", "4", "", at(980, 1995)}};
    HouseTestFolder_t folder;
    const mapgen::Summary_t product = HouseTestMake(e, data, folder, "Two", 2, 1);
    ASSERT_EQ(product.maps.size(), 2u);
    demo::AddressFinder_t finder(folder.path);
    struct Case_t {
        const char* street;
        const char* number;
        const char* city;
        bool found;
    } const cases[] = {
        {"Landstrasse", "1", "Westdorf", true},  {"Landstrasse", "9", "Westdorf", true},
        {"Landstrasse", "9", "Bergli", false},   {"Feldweg", "4", "Bergli", true},
        {"Feldweg", "4", "Westdorf", false},
    };
    for (const Case_t& k : cases) {
        std::vector<demo::AddressHit_t> hits;
        const int st = finder.Find(k.street, k.number, &hits, k.city);
        ASSERT_TRUE(st == MDB_OK || st == MDB_NOT_FOUND) << k.street << " " << k.number << " " << k.city;
        const bool exact = std::any_of(hits.begin(), hits.end(), [](const demo::AddressHit_t& h) { return h.exact; });
        EXPECT_EQ(exact, k.found) << k.street << " " << k.number << " " << k.city;
    }
}

// A street found by name is placed on a road that carries the name: its own road, the road of
// another street that carries a street no road is named after, and nowhere for a name no street
// begins with.
TEST(MapgenHouse, StreetHitsLieOnTheirRoads)
{
    const auto at = VillageAt;
    mapgen::Extract_t e;
    e.network.junctions = {at(0, 0), at(0, 100), at(0, 400), at(300, 100)};
    const auto road = [&](std::uint32_t a, std::uint32_t b, std::vector<std::string> names) {
        VillageRoad(e, a, b, std::move(names));
    };
    road(0, 1, {"Hauptstrasse"});
    road(1, 2, {"Hauptstrasse"});
    road(1, 3, {"Bergweg"});
    VillageFrame(e, 300, 400);
    mapgen::SearchData_t data;
    data.places = {{"Oberdorf", "village", at(60, 50), ""}};
    data.streets = {{"Hauptstrasse", at(0, 50)}, {"Hauptstrasse", at(0, 250)}, {"Bergweg", at(150, 100)}};
    data.addresses = {{"Hauptstrasse", "1", "9490", at(-10, 350)}, {"Kirchgasse", "2", "9490", at(8, 300)}};
    HouseTestFolder_t folder;
    HouseTestMake(e, data, folder);
    demo::AddressFinder_t finder(folder.path);
    // Metres from a hit to the road between two junctions (positions in metres north and east).
    const auto offRoad = [&](const demo::StreetHit_t& h, double n1, double e1, double n2, double e2) {
        double best = 1e9;
        for (int k = 0; k <= 400; ++k) {
            const support::RnPos_t p = at(n1 + (n2 - n1) * k / 400, e1 + (e2 - e1) * k / 400);
            best = std::min(best, HouseTestMetres(h.lat * (180.0 / 2147483648.0), h.lon * (180.0 / 2147483648.0),
                                                  p.lat * (360.0 / 16777216.0), p.lon * (360.0 / 16777216.0)));
        }
        return best;
    };
    struct Case_t {
        const char* text;
        const char* name;
        double n1, e1, n2, e2;  // the road it must lie on
    } const cases[] = {
        {"Haupt", "Hauptstrasse", 0, 0, 0, 400},
        {"Bergweg", "Bergweg", 0, 100, 300, 100},
        {"Kirch", "Kirchgasse", 0, 0, 0, 400},
    };
    for (const Case_t& k : cases) {
        std::vector<demo::StreetHit_t> hits;
        ASSERT_EQ(finder.FindStreets(k.text, &hits, 10), MDB_OK) << k.text;
        ASSERT_EQ(hits.size(), 1u) << k.text;
        EXPECT_EQ(hits[0].name, k.name);
        ASSERT_TRUE(hits[0].placed) << k.text;
        EXPECT_LT(offRoad(hits[0], k.n1, k.e1, k.n2, k.e2), 3.0) << k.text;
    }
    std::vector<demo::StreetHit_t> none;
    EXPECT_EQ(finder.FindStreets("Zeughaus", &none, 10), MDB_NOT_FOUND);
    EXPECT_TRUE(none.empty());
}
// Every street of the Liechtenstein product that a road is named after is found by its name and
// placed on a road of that name in the extract as libosmium reads it.
TEST(MapgenHouse, LiechtensteinStreetsLieOnTheirRoads)
{
    if (!std::filesystem::exists(HouseTestExtract()))
        GTEST_SKIP() << "the Liechtenstein extract is not in ../shared/data/osm";
    // As velmor-mapgen makes it: with the house numbers and their places.
    const HouseTestProduct_t made;
    const mapgen::SearchData_t& data = made.data;
    const mapgen::Extract_t& extract = made.extract;
    demo::AddressFinder_t finder(made.folder.path);
    // The roads' edges by street name (code page 1252).
    std::set<std::string> streets;
    for (const mapgen::SearchStreet_t& st : data.streets) streets.insert(pal::FromUtf8(1252, st.name));
    const support::RoadNetwork_t& net = extract.network;
    std::map<std::string, std::vector<std::pair<support::RnPos_t, support::RnPos_t>>> edges;
    for (const support::RnRoad_t& r : net.roads)
        for (std::size_t i = 0; i + 1 < r.junctions.size(); ++i) {
            std::vector<support::RnPos_t> pts{net.junctions[r.junctions[i]]};
            if (i < r.shapes.size()) pts.insert(pts.end(), r.shapes[i].begin(), r.shapes[i].end());
            pts.push_back(net.junctions[r.junctions[i + 1]]);
            for (const std::string& utf8 : r.names) {
                const std::string name = pal::FromUtf8(1252, utf8);
                if (!streets.count(name)) continue;  // a road number
                for (std::size_t k = 0; k + 1 < pts.size(); ++k) edges[name].push_back({pts[k], pts[k + 1]});
            }
        }
    // Metres from a position to a segment (a plane at the position's latitude).
    const auto toSegment = [](double lat, double lon, const support::RnPos_t& a, const support::RnPos_t& b) {
        const double k = 360.0 / 16777216.0, c = std::cos(lat * M_PI / 180), mPerDeg = 111320.0;
        const double ax = (a.lon * k - lon) * c * mPerDeg, ay = (a.lat * k - lat) * mPerDeg;
        const double bx = (b.lon * k - lon) * c * mPerDeg, by = (b.lat * k - lat) * mPerDeg;
        const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
        const double t = len > 0 ? std::clamp(-(ax * dx + ay * dy) / len, 0.0, 1.0) : 0.0;
        return std::hypot(ax + t * dx, ay + t * dy);
    };
    std::size_t tried = 0, placed = 0;
    double worst = 0;
    std::string worstName;
    for (const auto& entry : edges) {
        const std::string& name = entry.first;
        ++tried;
        std::vector<demo::StreetHit_t> hits;
        ASSERT_EQ(finder.FindStreets(name, &hits, 64), MDB_OK) << name;
        const auto hit = std::find_if(hits.begin(), hits.end(), [&](const demo::StreetHit_t& h) { return h.name == name; });
        ASSERT_NE(hit, hits.end()) << name;
        if (!hit->placed) continue;
        ++placed;
        const double lat = hit->lat * (180.0 / 2147483648.0), lon = hit->lon * (180.0 / 2147483648.0);
        double best = 1e9;
        for (const auto& [a, b] : entry.second) best = std::min(best, toSegment(lat, lon, a, b));
        if (best > worst) {
            worst = best;
            worstName = name;
        }
    }
    std::cout << "streets placed " << placed << " of " << tried << ", worst " << worst << " m off its road (" << worstName << ")\n";
    EXPECT_EQ(placed, tried);
    EXPECT_LT(worst, 10.0) << worstName;
}

// Every place (place=*) and point of interest of the Liechtenstein product is found by its name
// and placed at the point that stands for it in its map, within a few metres of its node in
// the extract as libosmium reads it (points of interest: at the position the index was given,
// areas at the middle of their outline). Map units are 360 / 2^24 degrees: about 2.4 m of
// latitude, so a position lies within 1.7 m of its node.
TEST(MapgenHouse, LiechtensteinPlacesAndPointsAtTheirNodes)
{
    if (!std::filesystem::exists(HouseTestExtract()))
        GTEST_SKIP() << "the Liechtenstein extract is not in ../shared/data/osm";
    HouseTestFolder_t folder;
    const mapgen::SearchData_t data = mapgen::ReadSearchData(HouseTestExtract());
    mapgen::Extract_t extract = mapgen::ReadOsm(HouseTestExtract());
    mapgen::AddSearchPoints(data, &extract);
    // Two maps: places near a map's edge have records in both.
    const mapgen::Summary_t product = HouseTestMake(extract, data, folder, "Liechtenstein", 2, 1);
    demo::AddressFinder_t finder(folder.path);
    const auto degrees = [](std::int32_t units) { return units * (360.0 / 16777216.0); };
    struct Wanted_t {
        std::string name;
        support::RnPos_t pos;
    };
    std::vector<Wanted_t> cities, points;
    // The places straight from the extract's nodes, in degrees as libosmium reads them.
    struct Places_t : osmium::handler::Handler {
        std::vector<std::tuple<std::string, double, double>> found;
        void node(const osmium::Node& n)
        {
            const char* name = n.tags().get_value_by_key("name");
            if (n.tags().get_value_by_key("place") && name && *name && n.location().valid())
                found.emplace_back(name, n.location().lat(), n.location().lon());
        }
    } osm;
    {
        osmium::io::Reader file{HouseTestExtract(), osmium::osm_entity_bits::node};
        osmium::apply(file, osm);
        file.close();
    }
    std::vector<std::pair<double, double>> placeDegrees;
    for (const auto& [name, lat, lon] : osm.found) {
        cities.push_back({name, {}});
        placeDegrees.push_back({lat, lon});
    }
    for (const mapgen::SearchPoi_t& p : data.pois) points.push_back({p.name, p.pos});
    for (const bool city : {true, false}) {
        std::size_t tried = 0, found = 0, placed = 0;
        double worst = 0;
        std::string worstName;
        const std::vector<Wanted_t>& list = city ? cities : points;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Wanted_t& w = list[i];
            const double wantLat = city ? placeDegrees[i].first : degrees(w.pos.lat);
            const double wantLon = city ? placeDegrees[i].second : degrees(w.pos.lon);
            ++tried;
            const std::string latin = pal::FromUtf8(1252, w.name);
            std::vector<demo::PlaceHit_t> hits;
            const int st = finder.FindPlaces(latin, city, &hits, 200);
            ASSERT_TRUE(st == MDB_OK || st == MDB_NOT_FOUND) << "status " << st << " for " << w.name;
            double best = 1e9;
            bool named = false;
            for (const demo::PlaceHit_t& h : hits) {
                if (h.name != latin) continue;
                named = true;
                if (h.placed)
                    best = std::min(best, HouseTestMetres(h.lat * (180.0 / 2147483648.0), h.lon * (180.0 / 2147483648.0),
                                                          wantLat, wantLon));
            }
            if (!named) {
                ADD_FAILURE() << (city ? "place" : "point") << " not found: " << w.name;
                continue;
            }
            ++found;
            if (best > 1e8) {
                ADD_FAILURE() << (city ? "place" : "point") << " without a position: " << w.name;
                continue;
            }
            ++placed;
            if (best > worst) {
                worst = best;
                worstName = w.name;
            }
        }
        std::cout << (city ? "places" : "points of interest") << " found " << found << " / " << tried << ", placed " << placed
                  << ", worst " << worst << " m from its node (" << worstName << ")\n";
        EXPECT_GT(tried, 10u);
        EXPECT_EQ(placed, tried);
        EXPECT_LT(worst, 2.0) << worstName;
    }

    // The address data of the index names every postal code of the extract's addr:postcode
    // tags, through each map's postal-code suffix table (the index keeps no names for them),
    // one record per group of the maps' tables.
    std::vector<std::pair<std::uint32_t, std::string>> texts;
    ASSERT_EQ(finder.AddressDataTexts(&texts), MDB_OK);
    std::set<std::string> named, wanted;
    std::set<std::uint32_t> mapsNamed;
    for (const auto& [map, text] : texts) {
        named.insert(text);
        mapsNamed.insert(map);
    }
    for (const mapgen::SearchAddress_t& a : data.addresses)
        if (!a.postcode.empty()) wanted.insert(pal::FromUtf8(1252, a.postcode));
    EXPECT_EQ(named, wanted);
    std::size_t groups = 0;
    for (const mapgen::MapSummary_t& m : product.maps) groups += m.postalGroups.size();
    EXPECT_EQ(texts.size(), groups);
    std::cout << "address data: " << texts.size() << " records name " << named.size() << " postal codes in " << mapsNamed.size()
              << " maps\n";
}

// Where two named streets of the Liechtenstein product meet: every pair of street names whose
// roads share a junction in the extract (as libosmium reads it, junction positions from the OSM
// nodes) is searched by both names, and a meeting must lie at one of their shared junctions.
TEST(MapgenHouse, LiechtensteinIntersectionsAtTheirJunctions)
{
    if (!std::filesystem::exists(HouseTestExtract()))
        GTEST_SKIP() << "the Liechtenstein extract is not in ../shared/data/osm";
    const HouseTestProduct_t made;
    const mapgen::SearchData_t& data = made.data;
    const mapgen::Extract_t& extract = made.extract;
    demo::AddressFinder_t finder(made.folder.path);
    // Per pair of names (code page 1252, in order): the junctions their roads share.
    const support::RoadNetwork_t& net = extract.network;
    std::map<std::uint32_t, std::set<std::string>> namesAt;
    for (const support::RnRoad_t& r : net.roads)
        for (std::uint32_t j : r.junctions)
            for (const std::string& n : r.names)
                if (!n.empty()) namesAt[j].insert(pal::FromUtf8(1252, n));
    std::set<std::string> streets;
    for (const mapgen::SearchStreet_t& st : data.streets) streets.insert(pal::FromUtf8(1252, st.name));
    std::map<std::pair<std::string, std::string>, std::vector<std::uint32_t>> pairs;
    for (const auto& [j, names] : namesAt)
        for (const std::string& a : names)
            for (const std::string& b : names)
                if (a < b && streets.count(a) && streets.count(b)) pairs[{a, b}].push_back(j);
    const auto degrees = [](std::int32_t units) { return units * (360.0 / 16777216.0); };
    std::size_t tried = 0, found = 0, atJunction = 0;
    double worst = 0;
    std::string worstText;
    for (const auto& [pair, junctions] : pairs) {
        ++tried;
        std::vector<demo::IntersectionHit_t> hits;
        const int st = finder.FindIntersections(pair.first, pair.second, &hits);
        ASSERT_TRUE(st == MDB_OK || st == MDB_NOT_FOUND) << "status " << st << " for " << pair.first << " / " << pair.second;
        if (hits.empty()) {
            std::cout << "  no meeting: " << pal::ToUtf8(1252, pair.first) << " / " << pal::ToUtf8(1252, pair.second) << "\n";
            continue;
        }
        ++found;
        double best = 1e9;
        for (const demo::IntersectionHit_t& h : hits)
            for (std::uint32_t j : junctions)
                best = std::min(best, HouseTestMetres(h.lat * (180.0 / 2147483648.0), h.lon * (180.0 / 2147483648.0),
                                                      degrees(net.junctions[j].lat), degrees(net.junctions[j].lon)));
        if (best < 3) ++atJunction;
        if (best > worst) {
            worst = best;
            worstText = pal::ToUtf8(1252, pair.first + " / " + pair.second);
        }
    }
    std::cout << "intersections found " << found << " / " << tried << ", at a shared junction " << atJunction << ", worst " << worst
              << " m (" << worstText << ")\n";
    EXPECT_GT(tried, 100u);
    EXPECT_EQ(found, tried);
    EXPECT_EQ(atJunction, found);
}

namespace {

// The nearest settlement of a position, found through the settlements' grid, is the one a scan
// of all of them finds (of equals the first), for clustered, spread and single-row places, with
// positions inside and outside their box, at 47 N and near the pole (where a degree of
// longitude is short).
TEST(MapgenHouse, NearestPlaceThroughTheGridIsTheScansPlace)
{
    struct Case_t {
        const char* name;
        std::int32_t lat, lon;  // centre, map units
        std::int32_t spreadLat, spreadLon;
        std::uint32_t places;
    } const cases[] = {
        {"a country of towns", 2190000, 420000, 60000, 90000, 1200},
        {"one row of villages", 2190000, 420000, 10, 200000, 300},
        {"a cluster and a far town", 2190000, 420000, 500, 500, 400},
        {"near the pole", 8000000, 420000, 30000, 300000, 500},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        std::uniform_int_distribution<std::int32_t> dLat(-c.spreadLat, c.spreadLat), dLon(-c.spreadLon, c.spreadLon);
        std::vector<mapgen::HousePlace_t> places;
        for (std::uint32_t i = 0; i < c.places; ++i)
            places.push_back({"P" + std::to_string(i), i % 7 == 0 ? "locality" : "village", {c.lat + dLat(random), c.lon + dLon(random)}, ""});
        if (std::string(c.name) == "a cluster and a far town") places.push_back({"Far", "town", {c.lat + 50000, c.lon - 80000}, ""});
        places.push_back(places[3]);  // an equal of place 3: the first is taken
        places.back().name = "Twin";
        support::RnMap_t map;
        map.south = c.lat - 2 * c.spreadLat - 100000, map.north = c.lat + 2 * c.spreadLat + 100000;
        map.west = c.lon - 2 * c.spreadLon - 100000, map.east = c.lon + 2 * c.spreadLon + 100000;
        const mapgen::HouseNumbering_t n = mapgen::HouseNumbers(places, {}, {map});
        ASSERT_FALSE(n.gridItems.empty());
        std::uniform_int_distribution<std::int32_t> qLat(-3 * c.spreadLat - 20000, 3 * c.spreadLat + 20000),
            qLon(-3 * c.spreadLon - 20000, 3 * c.spreadLon + 20000);
        for (int q = 0; q < 3000; ++q) {
            const support::RnPos_t p = q == 0 ? places[3].pos : support::RnPos_t{c.lat + qLat(random), c.lon + qLon(random)};
            // The scan, by hand: settlements only, squared distance with longitude scaled by the
            // cosine of the position's latitude.
            std::int32_t best = -1;
            double bestDist = 1e300;
            const double cosLat = std::cos(p.lat * M_PI / (1 << 23));
            for (std::size_t i = 0; i < places.size(); ++i) {
                if (places[i].kind == "locality") continue;
                const double dy = double(places[i].pos.lat - p.lat), dx = double(places[i].pos.lon - p.lon) * cosLat;
                if (dx * dx + dy * dy < bestDist) bestDist = dx * dx + dy * dy, best = static_cast<std::int32_t>(i);
            }
            ASSERT_EQ(best, mapgen::HouseNearestPlace(n, places, p)) << "at " << p.lat << " " << p.lon;
        }
    }
}

} // namespace
