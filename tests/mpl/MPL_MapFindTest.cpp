// The map's own place tables through the map object: postal codes, the region and country
// references of cities and regions, point labels with their ids, addresses, and the city
// search by name.

#include "MPL_TestMaps.h"

#include "mpl/MPL_Map.h"
#include "mpl/MPL_RouteMaps.h"
#include "mapengine/objects/MDB_Label.h"

#include "support/SUP_MapBytes.h"
#include "support/SUP_MapJapan.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_RoadNetwork.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using support::Le;

// Opens a map of one point (a restaurant labelled `point`, or with that point-properties record
// when props is set) over the given LBL subfile.
void OpenLblMap(const support::LblBuilder_t& lbl, std::uint32_t point, const support::TempDir_t& dir, mpl::Map_t& map,
                bool props = false, std::uint32_t treFlags = 0)
{
    const support::MapDesc_t d = mpltest::OnePointMapDesc(lbl.Build(), point, props, treFlags);
    mpltest::WriteMapImage(dir / "00000017.img", {d});
    map.Open(0x00110003, mpl::ImageLocation_t(dir / "00000017.img", true, "", nullptr), d.name);
}

// Countries 1 "Germany", 2 "France"; regions 1 "Bavaria" (Germany), 2 "Alsace" (France);
// cities sorted by name: 1 "Aachen" (Bavaria), 2 "Colmar" (Alsace), 3 "Dresden" (Bavaria),
// 4 "Dresdner Heide" (Bavaria), 5 "Munich" (Germany itself); postal codes "80331", "68000".
class MplMapFind : public ::testing::Test {
protected:
    void SetUp() override
    {
        support::LblBuilder_t lbl;
        const auto label = [&](const char* t) { return lbl.AddLabel(t); };
        lbl.countries.recSize = 3;
        lbl.countries.bytes = Le(label("Germany"), 3) + Le(label("France"), 3);
        lbl.regions.recSize = 5;
        bavaria = label("Bavaria");
        lbl.regions.bytes = Le(1, 2) + Le(bavaria, 3) + Le(2, 2) + Le(label("Alsace"), 3);
        struct City_t {
            const char* name;
            std::uint32_t parent;
        };
        const City_t cities[] = {{"Aachen", 1}, {"Colmar", 2}, {"Dresden", 1}, {"Dresdner Heide", 1}, {"Munich", 0x4000 | 1}};
        lbl.cities.recSize = 5;
        for (const City_t& c : cities) {
            const std::uint32_t l = label(c.name);
            cityLabels.push_back(l);
            lbl.cities.bytes += Le(l, 3) + Le(c.parent, 2);
        }
        lbl.AddPostalCode(label("80331"));
        lbl.AddPostalCode(label("68000"));
        OpenLblMap(lbl, label("GOLDEN INN"), dir, map);
    }

    std::vector<std::uint16_t> Cities(const std::string& name, std::uint32_t mode = 3)
    {
        std::vector<std::uint16_t> found;
        for (const mpl::FoundMdbCity_t& c : map.CitySearch({name, mode})) found.push_back(c.city);
        return found;
    }

    support::TempDir_t dir;
    mpl::Map_t map;
    std::uint32_t bavaria = 0;
    std::vector<std::uint32_t> cityLabels;
};

} // namespace

TEST_F(MplMapFind, PlaceTablesAndPostalCodes)
{
    ASSERT_TRUE(map.IsOpen());
    EXPECT_EQ(map.PostalCode(1), "80331");
    EXPECT_EQ(map.PostalCode(2), "68000");
    try {
        map.PostalCode(3);
        ADD_FAILURE() << "postal code 3 does not exist";
    } catch (const mpl::MdbException_t& e) {
        EXPECT_EQ(e.GetStatus(), 3);
        EXPECT_NE(std::string(e.what()).find("PostalCodeId: 3"), std::string::npos) << e.what();
    }
    // The region reference of a city: the record's bytes 2 to 4; the country of a region.
    EXPECT_EQ(map.GetCityRegion(1), ((cityLabels[0] >> 16) | 1u << 8) & 0x3FFFFF);
    EXPECT_EQ(map.GetRegionCountry(1), (1u | bavaria << 16) & 0x3FFFFF);
    EXPECT_THROW(map.GetCityRegion(0), mpl::MdbException_t);
    EXPECT_THROW(map.GetCityRegion(6), mpl::MdbException_t);
    EXPECT_THROW(map.GetRegionCountry(3), mpl::MdbException_t);
}

TEST_F(MplMapFind, CitiesByName)
{
    // Matching mode: the names that begin with the text, the search ending at the first that
    // does not.
    EXPECT_EQ(Cities("Dresd"), (std::vector<std::uint16_t>{3, 4}));
    EXPECT_EQ(map.LastCitySearch(), "Dresd");
    EXPECT_EQ(Cities("Dresden"), (std::vector<std::uint16_t>{3}));
    EXPECT_EQ(Cities("Dresdner H"), (std::vector<std::uint16_t>{4}));
    EXPECT_EQ(Cities("Munich"), (std::vector<std::uint16_t>{5}));
    EXPECT_TRUE(Cities("Berlin").empty());
    EXPECT_TRUE(Cities("Zz").empty());
    EXPECT_TRUE(mpl::SortPrefixEqual(nullptr, "Dresden", "Dres"));
    EXPECT_FALSE(mpl::SortPrefixEqual(nullptr, "Dresden", "Dra"));
}

TEST_F(MplMapFind, LabelsAndAddresses)
{
    mpl::Criteria_t all;
    all.bits = 24;
    all.box = map.GetBoundingBox();
    std::vector<mpl::Point_t> points;
    for (const mpl::Point_t& p : map.SearchPoints(all)) points.push_back(p);
    ASSERT_EQ(points.size(), 1u);
    MDB_point_type p = points[0].point;
    const std::uint32_t id = static_cast<std::uint32_t>(p.label);
    p.label = -1;  // filled in from the map
    const auto [text, labelId] = map.GetLabelAndId(p);
    EXPECT_EQ(text, "GOLDEN INN");
    EXPECT_EQ(labelId, id);
    EXPECT_EQ(map.GetLabelAndId(points[0].point).first, "GOLDEN INN");
    // The nearest points of some types whose names hold a text (as the map writes names: upper
    // case); the map's point filter stays.
    map.SetQueryArea(map.GetBoundingBox());
    const MDB_position_type centre{points[0].point.latitude, points[0].point.longitude};
    std::vector<MDB_near_point_type> near;
    const mpl::TypeFilter_t before = map.GetTypeFilter(mpl::ObjectKind_t::kPoints);
    struct Case_t {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> ranges;
        const char* name;
        bool found;
    };
    const Case_t cases[] = {{{}, "", true},           {{{0x2A, 0x2A}}, "Inn", true}, {{{0x28, 0x2F}}, "golden", true},
                            {{{0x2B, 0x2F}}, "", false}, {{}, "Zum", false}};
    for (const Case_t& c : cases) {
        EXPECT_EQ(map.FindNearestPoints(centre, near, 5, c.ranges, c.name), c.found) << c.name;
        EXPECT_EQ(near.size(), c.found ? 1u : 0u) << c.name;
        EXPECT_TRUE(map.GetTypeFilter(mpl::ObjectKind_t::kPoints) == before);
    }
    // This map writes the number first.
    EXPECT_EQ(map.FormatAddress("12a", "Hauptstrasse"), "12a Hauptstrasse");
}

// Nearest lines, roads and their pieces over a grid of streets: 4 x 4 junctions 50 map units
// apart, a road along every row and every column, each piece its own line.
TEST(MplMapRoads, NearestLinesRoadsAndTheirPieces)
{
    support::RoadNetwork_t net;
    for (std::int32_t r = 0; r < 4; ++r)
        for (std::int32_t c = 0; c < 4; ++c) net.junctions.push_back({2300000 + r * 50, 400000 + c * 50});
    for (std::uint32_t k = 0; k < 8; ++k) {
        support::RnRoad_t road;
        for (std::uint32_t i = 0; i < 4; ++i) road.junctions.push_back(k < 4 ? k * 4 + i : i * 4 + (k - 4));
        road.names = {(k < 4 ? "Row " : "Column ") + std::to_string(k % 4)};
        net.roads.push_back(road);
    }
    std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, support::RnOptions_t{});
    ASSERT_EQ(planned.size(), 1u);
    support::RnEncoding_t encoding;
    encoding.lineIds = [](std::size_t piece) { return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)}; };
    support::EncodeRoadMap(net, planned[0], encoding);
    const support::MapDesc_t desc = mpltest::RoadMapDesc(planned[0]);
    support::TempDir_t dir;
    mpltest::WriteMapImage(dir / "grid.img", {desc});
    mpl::Map_t map;
    map.Open(0x00030001, mpl::ImageLocation_t(dir / "grid.img", true, "", nullptr), desc.name);
    map.SelectLevel(24);
    map.SetQueryArea(map.GetBoundingBox());
    const std::uint8_t bits = map.GetLevelBits();
    const geo::Box_t area = map.GetQueryArea();

    // Between junctions 1 and 2 of row 0, a little north of it.
    const MDB_position_type at{(2300000 + 2) * 256, (400000 + 75) * 256};
    mpl::Line_t line;
    std::vector<MDB_line_match_type> candidates(4);
    ASSERT_TRUE(map.NearestLine(at, line, candidates));
    const MDB_line_match_type nearest = candidates[0];
    const auto rowRoad = static_cast<std::int32_t>(planned[0].roadOffsets[0]);
    ASSERT_EQ(nearest.net_road, rowRoad);
    MDB_ulnk_hdr_type road = map.GetRoad(rowRoad);
    const std::uint16_t piece = map.LinkToLine(road, nearest.id);
    // The line of that piece near the position; another piece or another road: none.
    // (A node's position lies on its road: the search looks a few metres around it.)
    const MDB_position_type onRow{2300000 * 256, (400000 + 75) * 256};
    EXPECT_EQ(map.FindLinkLine(rowRoad, onRow, piece), static_cast<std::int32_t>(nearest.id));
    EXPECT_EQ(map.FindLinkLine(rowRoad, onRow, static_cast<std::uint16_t>(piece + 1)), -1);
    EXPECT_EQ(map.FindLinkLine(static_cast<std::int32_t>(planned[0].roadOffsets[4]), onRow, piece), -1);
    EXPECT_EQ(map.GetLevelBits(), bits);
    EXPECT_EQ(map.GetQueryArea().North(), area.North());
    EXPECT_EQ(map.GetQueryArea().West(), area.West());
    // The position matched to the road's pieces lies on the row.
    MDB_line_match_type match;
    match.net_road = rowRoad;
    ASSERT_TRUE(map.LineInfoAt(at, line, match));
    EXPECT_NEAR(match.projection.lat, 2300000 * 256, 256);
    EXPECT_NEAR(match.projection.lon, (400000 + 75) * 256, 256);
    // A line that is no piece of the road, and road ids the table does not hold.
    MDB_ulnk_hdr_type column = map.GetRoad(static_cast<std::int32_t>(planned[0].roadOffsets[4]));
    EXPECT_THROW(map.LinkToLine(column, nearest.id), mpl::MdbException_t);
    EXPECT_THROW(map.GetRoad(-1), glo::Assert_t);
    EXPECT_THROW(map.GetRoad(0x3FFFFF), glo::Assert_t);
    // No exit signs anywhere: nothing to describe.
    std::string exits, destinations, others;
    bool ramp = true;
    EXPECT_FALSE(map.DescribeRoadAt(at, 90.0, exits, destinations, others, ramp));
    EXPECT_FALSE(ramp);
    EXPECT_TRUE(exits.empty());
    // A closed map answers false.
    map.Close();
    EXPECT_FALSE(map.NearestLine(at, line, candidates));
}

namespace {

// A prefecture or city record of the Japanese tables: its name as display and search label, its
// first child, padded to the record size.
std::string JpnPlace(support::LblBuilder_t& lbl, const char* name, std::uint32_t child, unsigned size)
{
    std::string r = Le(lbl.AddLabel(name), 3) + Le(lbl.AddLabel(name), 3) + Le(child, 1);
    r.resize(size, '\0');
    return r;
}

} // namespace

// The Japanese address tables: prefecture 1 with cities 1 and 2, prefecture 2 with city 3;
// city 1 with housing areas 1 and 2, city 2 with area 3, city 3 with area 4.
TEST(MplMapJapan, AddressAreasBelowAPlace)
{
    support::LblBuilder_t lbl;
    const auto place = [&](const char* name, std::uint32_t child, unsigned size) { return JpnPlace(lbl, name, child, size); };
    lbl.prefectures.recSize = 7;
    lbl.prefectures.bytes = place("AICHI", 1, 7) + place("GIFU", 3, 7);
    lbl.jpCities.recSize = 7;
    lbl.jpCities.bytes = place("NAGOYA", 1, 7) + place("OKAZAKI", 3, 7) + place("OGAKI", 4, 7);
    lbl.housingAreas.recSize = 12;
    for (const char* area : {"MEIEKI", "SAKAE", "YASAKU", "KURUWA"})
        lbl.housingAreas.bytes += Le(lbl.AddLabel(area), 3) + Le(lbl.AddLabel(area), 3) + Le(0, 3) + Le(0, 3);
    support::TempDir_t dir;
    mpl::Map_t map;
    OpenLblMap(lbl, 0, dir, map);
    using Areas_t = std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(map.ListJpnAddressAreas(0, 0, 0), (Areas_t{{1, 1, 1}, {1, 1, 2}, {1, 2, 3}, {2, 3, 4}}));
    EXPECT_EQ(map.ListJpnAddressAreas(0, 2, 9), map.ListJpnAddressAreas(0, 0, 0)) << "prefecture 0: every one";
    EXPECT_EQ(map.ListJpnAddressAreas(1, 0, 0), (Areas_t{{1, 1, 1}, {1, 1, 2}, {1, 2, 3}}));
    EXPECT_EQ(map.ListJpnAddressAreas(2, 3, 0), (Areas_t{{2, 3, 4}}));
    EXPECT_EQ(map.ListJpnAddressAreas(1, 1, 2), (Areas_t{{1, 1, 2}}));
    EXPECT_EQ(map.GetJpnPrefecture(2).first_child, 3u);
    EXPECT_THROW(map.GetJpnCity(4), mpl::MdbException_t);
    EXPECT_THROW(map.ListJpnAddressAreas(3, 0, 0), mpl::MdbException_t);
}

// The areas below a place are read no further than the limit asks: a prefecture whose cities
// lie past the table, after the first prefecture's areas, is never reached within the limit.
TEST(MplMapJapan, AddressAreasStopAtTheLimit)
{
    support::LblBuilder_t lbl;
    const auto place = [&](const char* name, std::uint32_t child, unsigned size) { return JpnPlace(lbl, name, child, size); };
    lbl.prefectures.recSize = 7;
    lbl.prefectures.bytes = place("AICHI", 1, 7) + place("BROKEN", 9, 7);
    lbl.jpCities.recSize = 7;
    lbl.jpCities.bytes = place("NAGOYA", 1, 7);
    lbl.housingAreas.recSize = 12;
    for (const char* area : {"MEIEKI", "SAKAE"})
        lbl.housingAreas.bytes += Le(lbl.AddLabel(area), 3) + Le(lbl.AddLabel(area), 3) + Le(0, 3) + Le(0, 3);
    support::TempDir_t dir;
    mpl::Map_t map;
    OpenLblMap(lbl, 0, dir, map);
    using Areas_t = std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>;
    EXPECT_THROW(map.ListJpnAddressAreas(0, 0, 0), mpl::MdbException_t);
    EXPECT_EQ(map.ListJpnAddressAreas(0, 0, 0, 2), (Areas_t{{1, 1, 1}, {1, 1, 2}}));
    EXPECT_EQ(map.ListJpnAddressAreas(0, 0, 0, 1), (Areas_t{{1, 1, 1}}));
    EXPECT_TRUE(map.ListJpnAddressAreas(2, 0, 0, 0).empty()) << "a limit of 0 reads nothing";
}

// The Japanese searches by name over the tables of real places (code page 932): prefectures
// whose reading begins with the typed text, the cities of a prefecture and the housing areas of a
// city from the first that does not sort before the text, with the tables' own display names.
TEST(MplMapJapan, SearchesByReadingWithTheirDisplayNames)
{
    support::LblBuilder_t lbl;
    const std::vector<std::uint32_t> display = support::AddJapanTables(lbl);
    const support::JapanTables_t& places = support::JapanPlaces();
    support::TempDir_t dir;
    mpl::Map_t map;
    OpenLblMap(lbl, 0, dir, map);
    using support::Cp932;
    // Kind 0 prefectures, 1 cities, 2 housing areas; the display label index of record n of a
    // kind among the labels AddJapanTables gave.
    const std::size_t base[3] = {0, places.prefectures.size(), places.prefectures.size() + places.cities.size()};
    using Triple_t = std::tuple<std::uint32_t, std::uint32_t, std::string>;
    const auto run = [&](int kind, const std::string& reading, std::uint32_t parent, std::uint32_t mode) {
        const mpl::MdbJpnCriteria_t c{Cp932(reading), mode, parent};
        const auto range = kind == 0 ? map.JpnPrefectureSearch(c) : kind == 1 ? map.JpnCitySearch(c) : map.JpnHousingAreaSearch(c);
        std::vector<Triple_t> out;
        for (const mpl::FoundMdbJpnPlace_t& f : range) {
            EXPECT_EQ(f.display, display.at(base[kind] + f.number - 1)) << reading;
            out.emplace_back(f.parent, f.number, map.GetLabel(f.display));
            if (out.size() > 20) break;
        }
        return out;
    };
    const auto name = [](const char* utf8) { return Cp932(utf8); };
    struct Case_t {
        const char* what;
        int kind;
        const char* reading;
        std::uint32_t parent, mode;
        std::vector<Triple_t> found;
    } const cases[] = {
        {"prefectures read ア...", 0, "ア", 0, 0, {{0, 1, name("愛知県")}, {0, 2, name("青森県")}}},
        {"a whole reading", 0, "ギフケン", 0, 0, {{0, 3, name("岐阜県")}}},
        {"no prefecture reads so", 0, "ナ", 0, 0, {}},
        {"cities of Aichi from ト", 1, "ト", 1, 0, {{1, 2, name("豊田市")}, {1, 3, name("名古屋市")}}},
        {"all cities of Aomori", 1, "", 2, 0, {{2, 4, name("青森市")}, {2, 5, name("弘前市")}}},
        {"past the last city: the last", 1, "ン", 3, 0, {{3, 6, name("岐阜市")}}},
        {"housing areas of Nagoya from サ", 2, "サ", 3, 0, {{3, 4, name("栄")}, {3, 5, name("名駅")}}},
        {"wrapping round Nagoya's areas", 2, "メイエキ", 3, MDB_JPN_WRAP,
         {{3, 5, name("名駅")}, {3, 3, name("大須")}, {3, 4, name("栄")}, {3, 5, name("名駅")}}},
    };
    for (const Case_t& c : cases) {
        std::vector<Triple_t> got = run(c.kind, c.reading, c.parent, c.mode);
        if (c.mode & MDB_JPN_WRAP) got.resize(std::min<std::size_t>(got.size(), c.found.size()));
        EXPECT_EQ(got, c.found) << c.what;
    }
    // The readings are CP932 as ICU writes them: katakana A is 0x83 0x41.
    EXPECT_EQ(Cp932("ア"), std::string("\x83\x41"));
    // A prefecture the table does not hold, as a city search's parent: the engine's status 3
    // ends the search at once; the table's records are read strictly.
    EXPECT_TRUE(run(1, "", 9, 0).empty());
    map.Close();
    EXPECT_THROW(run(0, "ア", 0, 0), glo::Assert_t);
}

// A point's address comes in the order the map writes addresses: number first, or street first
// (TRE flag 0x04).
TEST(MplMapExtPoint, AddressInTheMapsOrder)
{
    for (const auto& [flags, text] : {std::pair{0u, "12 MAIN ST DEPT B"}, std::pair{4u, "MAIN ST 12 DEPT B"}}) {
        support::LblBuilder_t lbl;
        const std::uint32_t cafe = lbl.AddLabel("CAFE"), main = lbl.AddLabel("MAIN ST"), house = lbl.AddLabel("12-3B");
        lbl.pointProps.word = 0x1FF | 4u << 9;
        // Label, then house number (a label) and street.
        std::string r = Le(cafe | 1u << 23, 3);
        r += static_cast<char>(0x80 | 1 | 2);
        r += std::string(1, static_cast<char>((house >> 16) & 0x3F)) + Le(house & 0xFFFF, 2);
        r += Le(main, 3);
        const std::uint32_t record = lbl.AddPointProps(r);
        support::TempDir_t dir;
        mpl::Map_t map;
        OpenLblMap(lbl, record, dir, map, true, flags);
        mpl::Criteria_t all;
        all.box = map.GetBoundingBox();
        std::vector<mpl::Point_t> points;
        for (const mpl::Point_t& p : map.SearchPoints(all)) points.push_back(p);
        ASSERT_EQ(points.size(), 1u);
        const MDB_ext_point_info_type info = map.GetExtPointInfo(points[0].point, 0);
        EXPECT_STREQ(info.text, text) << flags;
        EXPECT_TRUE(map.GetExtPointEntries(points[0].point).empty());
        // A point without extended information.
        MDB_point_type bare = points[0].point;
        bare.info = -1;
        EXPECT_TRUE(map.GetExtPointEntries(bare).empty());
        try {
            map.GetExtPointInfo(bare, 0);
            ADD_FAILURE() << "a point without information";
        } catch (const mpl::MdbException_t& e) {
            EXPECT_NE(std::string(e.what()).find("Error getting extended point info."), std::string::npos) << e.what();
        }
    }
}

// A route to or from a point of map data goes to its entrance: the first of its extended
// entries. A point without entries, or an id the map does not hold, gives none.
TEST(MplMapExtPoint, RoutesUseThePointsFirstEntrance)
{
    support::LblBuilder_t lbl;
    const std::uint32_t cafe = lbl.AddLabel("CAFE");
    lbl.pointProps.word = 0x100;  // the entries only
    const std::string entries = "\x27\x12" + Le(0x001000, 3) + Le(0x800020, 3) + Le(0x400033, 3) + Le(0xFFFFFF, 3) +
                                Le(0x7FFFFF, 3) + Le(0xC00044, 3);
    const std::uint32_t record = lbl.AddPointProps(Le(cafe, 3) + entries);
    support::TempDir_t dir;
    mpl::Map_t map;
    OpenLblMap(lbl, record, dir, map, true);
    mpl::Criteria_t all;
    all.box = map.GetBoundingBox();
    std::vector<mpl::Point_t> points;
    for (const mpl::Point_t& p : map.SearchPoints(all)) points.push_back(p);
    ASSERT_EQ(points.size(), 1u);
    const std::optional<MDB_position_type> entrance = mpl::PointEntrance(map, points[0].Id());
    ASSERT_TRUE(entrance.has_value());
    EXPECT_EQ(entrance->lat, 0x1000 << 8);
    EXPECT_EQ(entrance->lon, 0x20 << 8);
    EXPECT_FALSE(mpl::PointEntrance(map, 0x7F000001u).has_value()) << "a point id of another map";
    mpl::Map_t closed;
    EXPECT_FALSE(mpl::PointEntrance(closed, points[0].Id()).has_value()) << "a closed map";

    support::LblBuilder_t plain;
    support::TempDir_t plainDir;
    mpl::Map_t bare;
    OpenLblMap(plain, plain.AddLabel("INN"), plainDir, bare);
    all.box = bare.GetBoundingBox();
    for (const mpl::Point_t& p : bare.SearchPoints(all)) EXPECT_FALSE(mpl::PointEntrance(bare, p.Id()).has_value());
}

// A label that cannot be read names the map, its image and the record's bytes.
TEST_F(MplMapFind, LabelFailuresShowTheRecord)
{
    std::uint32_t bad = 0x3FFFFF;  // a label offset far past the label section
    try {
        map.ReadLabelText(&bad, sizeof bad, MDB_LBL_KIND_OFFSET, 0);
        ADD_FAILURE() << "the label does not exist";
    } catch (const mpl::MdbException_t& e) {
        const std::string what = e.what();
        for (const char* part : {"Product id: 1114115\n", "Map id: ", "Image: ", "00000017.img", "Record type: 5\n",
                                 "Record:\n0000: FF FF 3F 00 "})
            EXPECT_NE(what.find(part), std::string::npos) << part << " in " << what;
    }
    std::uint32_t good = cityLabels[0];
    EXPECT_EQ(map.ReadLabelText(&good, sizeof good, MDB_LBL_KIND_OFFSET, 0), "Aachen");
    // The dump: 16 bytes a line, a short last line padded to the characters' column.
    const std::string bytes = "ABCDEFGHIJKLMNOP\x01Z";
    EXPECT_EQ(mpl::DumpBytes(bytes.data(), bytes.size(), std::locale::classic()),
              "0000: 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP\n"
              "0010: 01 5A " + std::string(14 * 3, ' ') + "  .Z\n");
    EXPECT_EQ(mpl::DumpBytes(bytes.data(), 0, std::locale::classic()), "");
}
