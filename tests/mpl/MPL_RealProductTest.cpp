// The library over a product that velmor-mapgen makes from the Liechtenstein extract of the
// shared data (Map data © OpenStreetMap contributors, ODbL), installed in the process's registry
// and read through the process-wide catalogue: every map opened, a rectangle queried, a street found
// by its name, the map at a position of Vaduz, and a cancelled worker leaving nothing open.

#include "glo/GLO_Exception.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mpl/MPL_Utilities.h"

#include "mpl/MPL_MapDirectory.h"
#include "mpl/MPL_RouteMaps.h"

#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "thr/THR_Event.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

std::size_t RpOpenDescriptors()
{
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

constexpr double kRpSemicircles = 11930464.711111112;

class MplRealProduct : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
        if (!std::filesystem::exists(pbf)) return;
        scratch_ = new support::TempDir_t;
        const std::string folder = *scratch_ / "product";
        const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' --grid 2x2 '" + pbf + "' '" + folder +
                                    "' >'" + (*scratch_ / "out.txt") + "' 2>&1";
        if (std::system(command.c_str()) != 0) return;
        // Installed into the process's registry, which the process-wide catalogue may have read
        // already (other tests open maps through it): its product keys are read anew.
        support::InstallIntoProcessRegistry(folder + "/registry");
        made_ = true;
    }
    static void TearDownTestSuite()
    {
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override
    {
        if (!made_) GTEST_SKIP() << "no Liechtenstein extract in the shared data folder, or velmor-mapgen failed";
        for (const auto& [code, product] : tdb::ProductDir_t::Instance())
            if (code != 0) productCode = code;
        ASSERT_NE(productCode, 0u);
        const std::string maps = tdb::ProductDir_t::Instance().GetProduct(productCode).GetMapImageFolder();
        for (const auto& entry : std::filesystem::directory_iterator(maps))
            if (entry.path().extension() == ".img") {
                // The product's search index lies beside its maps.
                if (entry.path().stem() == "SEARCH")
                    searchImage = entry.path().string();
                else
                    images.insert(entry.path().stem().string());
            }
        ASSERT_EQ(images.size(), 4u);
    }

    // Every map of the product, open in the route maps.
    void AddEveryMap(mpl::RouteMaps_t& maps) const
    {
        for (const std::string& image : images) {
            const mpl::ImageLocation_t location = mpl::FindMapImage(productCode, image, "");
            mpl::Map_t map;
            map.Open(productCode, location, location.MapNames().front());
            maps.Add(map);
        }
    }
    // Vaduz, Städtle (47.1391 N, 9.5220 E) and Schaan, Landstrasse (47.1664 N, 9.5097 E).
    static constexpr MDB_position_type kVaduz{static_cast<std::int32_t>(47.1391 * kRpSemicircles),
                                              static_cast<std::int32_t>(9.5220 * kRpSemicircles)};
    static constexpr MDB_position_type kSchaan{static_cast<std::int32_t>(47.1664 * kRpSemicircles),
                                               static_cast<std::int32_t>(9.5097 * kRpSemicircles)};

    static support::TempDir_t* scratch_;
    static bool made_;
    std::uint32_t productCode = 0;
    std::set<std::string> images;
    std::string searchImage;
};

support::TempDir_t* MplRealProduct::scratch_ = nullptr;
bool MplRealProduct::made_ = false;

TEST_F(MplRealProduct, OpensQueriesAndFindsAStreet)
{
    std::set<std::uint32_t> ids;
    bool landstrasse = false;
    std::size_t lines = 0, roadLines = 0, unread = 0;
    for (const std::string& image : images) {
        const mpl::ImageLocation_t location = mpl::FindMapImage(productCode, image, "");
        mpl::Map_t map;
        map.Open(productCode, location, location.MapNames().front());
        ASSERT_TRUE(map.IsOpen()) << image;
        ids.insert(map.GetMapId());
        // A rectangle around the map's centre at the finest level.
        const geo::Box_t box = map.GetBoundingBox();
        const std::int32_t lat = box.South() + (box.North() - box.South()) / 2;
        const std::int32_t lon = box.West() + (box.East() - box.West()) / 2;
        mpl::Criteria_t criteria;
        criteria.bits = map.FinestLevelBits();
        const std::int32_t half = static_cast<std::int32_t>(0.02 * kRpSemicircles);
        criteria.box = geo::Box_t(lat + half, lat - half, lon + half, lon - half);
        for (const mpl::Line_t& line : map.SearchLines(criteria)) {
            ++lines;
            // A road's line names its road record, which carries the names; the record reads by
            // that id also where the roads carry house numbers (whose address data have a shift
            // of their own in the NET header).
            if (line.line.net_road >= 0) {
                ++roadLines;
                try {
                    if (map.GetRoad(line.line.net_road).road != line.line.net_road) ++unread;
                } catch (const glo::Exception_t&) {
                    ++unread;
                }
            }
            MDB_line_type copy = line.line;
            char text[256];
            if (MDB_read_label(map.Record(), &copy, MDB_LBL_KIND_LINE, text, sizeof text, MDB_LBLF_UI_TEXT) != MDB_OK) continue;
            if (std::string(text) == "Landstrasse") landstrasse = true;
            // The map object gives the same text, with the label id the record resolved to.
            const auto [label, id] = map.GetLabelAndId(line.line, MDB_LBLF_UI_TEXT);
            EXPECT_EQ(label, text);
            if (copy.shape.label != -1) EXPECT_EQ(id, static_cast<std::uint32_t>(copy.shape.label));
        }
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_GT(lines, 100u);
    EXPECT_GT(roadLines, 100u);
    EXPECT_EQ(unread, 0u) << "road records unread, of " << roadLines << " road lines";
    EXPECT_TRUE(landstrasse) << "the main road through the country";

    // Vaduz (47.141 N, 9.521 E): the map of its image whose bounds hold it.
    const MDB_position_type vaduz{static_cast<std::int32_t>(47.141 * kRpSemicircles),
                                  static_cast<std::int32_t>(9.521 * kRpSemicircles)};
    bool found = false;
    for (const std::string& image : images) {
        const mpl::Map_t map = mpl::OpenMapAt(productCode, image, vaduz, "", 24);
        const geo::Box_t box = map.GetBoundingBox();
        if (vaduz.lat >= box.South() && vaduz.lat <= box.North() && box.ContainsLongitude(vaduz.lon)) found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(MplRealProduct, CitySearchStreetSearchAndPlaceFilters)
{
    ASSERT_FALSE(searchImage.empty());
    mpl::MapDirectory_t directory(mpl::ImageLocation_t(searchImage, true, "", nullptr), "SEARCH");
    EXPECT_EQ(directory.MapCount(), 4u);

    // A walk of the city search: names that start with the text, Vaduz among them.
    const std::vector<mpl::MapDirectory_t::Found_t> cities = directory.FindCities("Vad", 50);
    bool vaduz = false;
    for (const auto& c : cities) {
        EXPECT_EQ(c.name.compare(0, 3, "Vad"), 0) << c.name;
        EXPECT_GE(c.mapNumber, 1u);
        EXPECT_LE(c.mapNumber, 4u);
        vaduz = vaduz || c.name == "Vaduz";
    }
    EXPECT_TRUE(vaduz);
    const std::vector<mpl::MapDirectory_t::Found_t> streets = directory.FindStreets("Landstr", 200);
    bool landstrasse = false;
    for (const auto& st : streets) landstrasse = landstrasse || st.name == "Landstrasse";
    EXPECT_TRUE(landstrasse);
    EXPECT_TRUE(directory.FindCities("Xyzzy", 50).empty());

    // The city filter of Vaduz over all maps: its maps, from the run the index reports.
    const mpl::CityFilter_t filter(directory, "Vaduz", mpl::CscFilter_t());
    ASSERT_TRUE(filter.IsFound());
    EXPECT_EQ(filter.Kind(), mpl::CscFilterInfo_t::kCity);
    for (const mpl::CscFilterInfo_t& group : filter) {
        EXPECT_FALSE(group.maps.empty());
        for (std::uint32_t n : group.maps) EXPECT_TRUE(n >= 1 && n <= 4) << n;
    }
    // Postal codes of Liechtenstein start with 94; over the all-maps fallback every code found
    // joins one group.
    const mpl::PostalCodeFilter_t postal(directory, "94", "Liechtenstein", mpl::CscFilter_t());
    ASSERT_TRUE(postal.IsFound());
    // The extract names no country: velmor-mapgen gives every map the one country of its index.
    const std::vector<mpl::CscDirectoryIntf_t::PlaceRecord_t> countries = directory.Countries();
    ASSERT_EQ(countries.size(), 4u);
    std::string upper = countries[0].name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const mpl::CscFilter_t country = mpl::MakeCscFilter(directory, "", "", "", upper);
    ASSERT_TRUE(country.IsFound());
    EXPECT_EQ(country.Kind(), mpl::CscFilterInfo_t::kCountry);
    EXPECT_EQ(country.begin()->maps, (mpl::MapNumberSet_t{1, 2, 3, 4}));
    EXPECT_EQ(postal.Size(), 1u);
    EXPECT_EQ(postal.Kind(), 0u);
    EXPECT_FALSE(postal.begin()->maps.empty());
}

TEST_F(MplRealProduct, ARouteFromVaduzToSchaanWithItsInstructions)
{
    mpl::RouteMaps_t maps;
    AddEveryMap(maps);
    const MDB_position_type from = kVaduz, to = kSchaan;
    MDB_rte_cfg_type cfg;
    MDB_rte_cfg_init(&cfg);
    // The ends lie a few metres off the roads: the engine's road finder goes from the nearest
    // detailed lines to their roads' links.
    const mpl::RouteAnswer_t answer = mpl::CalculateRoute(maps, from, to, cfg, 500);
    ASSERT_EQ(answer.outcome, mpl::RouteOutcome_t::kRoute);
    const mpl::AutoRoute_t& route = answer.route;
    ASSERT_GE(route.nodes.size(), 3u);
    EXPECT_EQ(route.nodes[0].GetManeuver().GetKind(), 22u);
    EXPECT_EQ(route.nodes[route.nodes.size() - 1].GetManeuver().GetKind(), 23u);
    // About 3.2 km as the crow flies; the road is longer, but not by much.
    EXPECT_GT(route.length, 3000u);
    EXPECT_LT(route.length, 6000u);
    EXPECT_FALSE(route.nodes[0].text.empty()) << "the start heading";
    std::size_t texts = 0;
    for (std::size_t i = 0; i < route.nodes.size(); ++i) texts += route.nodes[i].text.empty() ? 0 : 1;
    EXPECT_GT(texts, 1u);
    EXPECT_EQ(answer.bufferSizes, std::vector<std::size_t>{std::size_t(4) << 20}) << "the largest buffer, once";
    // The routing resolution: never below the product's routing bits, and every map's node ids
    // fit it.
    const std::uint8_t productBits = tdb::ProductDir_t::Instance().GetProduct(productCode).GetRoutingSizeExponent();
    EXPECT_GE(cfg.id_bits, productBits);
    for (const auto& [id, map] : maps.Maps()) {
        EXPECT_GE(map.OpenRouting(), productBits) << id;
        EXPECT_LE(map.OpenRouting(), cfg.id_bits) << id;
        const MDB_nod_info_type& nod = map.Record()->nod;
        EXPECT_LT(std::uint64_t{nod.node_length} >> nod.node_shift, std::uint64_t{1} << cfg.id_bits) << id;
    }

    // An end in the mountains south-west of the product (by the Walensee, some 20 km from its roads)
    // finds no road even with a radius of 2 km; the same end beside a road of Schaan does.
    const MDB_position_type lake{static_cast<std::int32_t>(47.12 * kRpSemicircles),
                                 static_cast<std::int32_t>(9.20 * kRpSemicircles)};
    EXPECT_EQ(mpl::CalculateRoute(maps, lake, to, cfg, 2000).outcome, mpl::RouteOutcome_t::kNoRoute);
    EXPECT_EQ(mpl::CalculateRoute(maps, from, lake, cfg, 2000).outcome, mpl::RouteOutcome_t::kNoRoute);
    const mpl::RouteAnswer_t wide = mpl::CalculateRoute(maps, from, to, cfg, 2000);
    ASSERT_EQ(wide.outcome, mpl::RouteOutcome_t::kRoute);
    EXPECT_EQ(wide.route.length, route.length) << "a wider radius places the ends on the same roads";
}

// Down the Rhine on Rheinstrasse into the small roundabout Kreisel Rheindamm (heading south)
// and out of it east by a slip road of some 35 m onto Zollstrasse: a left turn of about 107
// degrees. The exit is the manoeuvre, never a turn to the right (the slip road bears right off
// the circle).
TEST_F(MplRealProduct, ARoundaboutLeftBySlipRoadIsItsExit)
{
    mpl::RouteMaps_t maps;
    AddEveryMap(maps);
    const auto at = [](double lat, double lon) {
        return MDB_position_type{static_cast<std::int32_t>(lat * kRpSemicircles), static_cast<std::int32_t>(lon * kRpSemicircles)};
    };
    MDB_rte_cfg_type cfg;
    MDB_rte_cfg_init(&cfg);
    const mpl::RouteAnswer_t answer = mpl::CalculateRoute(maps, at(47.13527, 9.51207), at(47.1397, 9.5227), cfg, 500);
    ASSERT_EQ(answer.outcome, mpl::RouteOutcome_t::kRoute);
    const mpl::AutoRoute_t& route = answer.route;
    // The manoeuvres within 40 m of the roundabout (its middle at 47.13265 9.51281).
    const MDB_position_type middle = at(47.13265, 9.51281);
    std::vector<std::uint32_t> kinds;
    bool named = false;
    for (std::size_t k = 0; k < route.nodes.size(); ++k) {
        const mpl::AbstNode_t& node = route.nodes[k];
        const double dLat = (node.GetPosition().lat - middle.lat) / kRpSemicircles * 111195.0;
        const double dLon = (node.GetPosition().lon - middle.lon) / kRpSemicircles * 111195.0 * std::cos(47.13265 / 180 * 3.141592653589793);
        const std::uint32_t kind = node.GetManeuver().GetKind();
        if (std::hypot(dLat, dLon) > 40 || kind == 0 || kind == 22 || kind == 23) continue;
        kinds.push_back(kind);
        if (kind >= 15 && kind <= 19) named = node.text.find("Zollstrasse") != std::string::npos;
    }
    ASSERT_FALSE(kinds.empty()) << "no manoeuvre at the roundabout";
    EXPECT_EQ(kinds.front(), 14u) << "into the roundabout";
    const std::uint32_t out = kinds.back();
    EXPECT_TRUE(out == 15 || out == 16 || out == 18 || out == 19) << "out of the roundabout by kind " << out;
    for (const std::uint32_t kind : kinds) EXPECT_TRUE(kind < 1 || kind > 3) << "a right turn, kind " << kind;
    EXPECT_TRUE(named) << "the exit names the road it leads to";
}

// A start 240 m up Schaanerstrasse, which bends on the way to Lochgass: the route comes down it
// heading south-east and turns left (about 90 degrees) into Lochgass. The first turn is measured
// from the way the road comes into the junction, not from its heading at the start.
TEST_F(MplRealProduct, TheFirstTurnFromAStartOnABendingRoad)
{
    mpl::RouteMaps_t maps;
    AddEveryMap(maps);
    const auto at = [](double lat, double lon) {
        return MDB_position_type{static_cast<std::int32_t>(lat * kRpSemicircles), static_cast<std::int32_t>(lon * kRpSemicircles)};
    };
    MDB_rte_cfg_type cfg;
    MDB_rte_cfg_init(&cfg);
    const mpl::RouteAnswer_t answer = mpl::CalculateRoute(maps, at(47.14862, 9.50944), at(47.17811, 9.55436), cfg, 500);
    ASSERT_EQ(answer.outcome, mpl::RouteOutcome_t::kRoute);
    const mpl::AutoRoute_t& route = answer.route;
    const MDB_position_type junction = at(47.14673, 9.51098);
    std::vector<std::uint32_t> kinds;
    for (std::size_t k = 0; k < route.nodes.size(); ++k) {
        const mpl::AbstNode_t& node = route.nodes[k];
        const double dLat = (node.GetPosition().lat - junction.lat) / kRpSemicircles * 111195.0;
        const double dLon = (node.GetPosition().lon - junction.lon) / kRpSemicircles * 111195.0 * std::cos(47.14673 / 180 * 3.141592653589793);
        const std::uint32_t kind = node.GetManeuver().GetKind();
        if (std::hypot(dLat, dLon) > 20 || kind == 0 || kind == 22 || kind == 23) continue;
        kinds.push_back(kind);
    }
    ASSERT_EQ(kinds.size(), 1u) << "one manoeuvre at the junction";
    EXPECT_TRUE(kinds[0] >= 5 && kinds[0] <= 7) << "a left turn, not kind " << kinds[0];
}

TEST_F(MplRealProduct, KeepingSomeMapsTakesOutTheOthersAndRoutesAsBefore)
{
    // A route worker keeps its map set from one calculation to the next and takes out only the
    // maps the next one does not offer: what stays is read on, what went is no longer offered,
    // and a route over the maps added back is the route found before.
    mpl::RouteMaps_t maps;
    AddEveryMap(maps);
    ASSERT_GE(maps.Maps().size(), 2u);
    std::vector<mpl::Map_t> copies;
    for (const auto& [id, map] : maps.Maps()) copies.push_back(map);
    const MDB_position_type from = kVaduz, to = kSchaan;
    MDB_rte_cfg_type cfg;
    MDB_rte_cfg_init(&cfg);
    const mpl::RouteAnswer_t first = mpl::CalculateRoute(maps, from, to, cfg, 500);
    ASSERT_EQ(first.outcome, mpl::RouteOutcome_t::kRoute);

    const std::uint32_t kept = maps.Maps().begin()->first;
    maps.KeepOnly({kept});
    ASSERT_EQ(maps.Maps().size(), 1u);
    EXPECT_TRUE(maps.HasMap(kept));
    for (const mpl::Map_t& map : copies) maps.Add(map);
    ASSERT_EQ(maps.Maps().size(), copies.size());
    MDB_rte_cfg_type again;
    MDB_rte_cfg_init(&again);
    const mpl::RouteAnswer_t second = mpl::CalculateRoute(maps, from, to, again, 500);
    ASSERT_EQ(second.outcome, mpl::RouteOutcome_t::kRoute);
    EXPECT_EQ(second.route.length, first.route.length);
    ASSERT_EQ(second.route.nodes.size(), first.route.nodes.size());
    for (std::size_t i = 0; i < first.route.nodes.size(); ++i) {
        EXPECT_EQ(second.route.nodes[i].GetMapId(), first.route.nodes[i].GetMapId()) << i;
        EXPECT_EQ(second.route.nodes[i].GetRoadId(), first.route.nodes[i].GetRoadId()) << i;
    }
    EXPECT_EQ(again.id_bits, cfg.id_bits);

    // The routing slot goes with its map: a node first read after the slot's map was taken out
    // and added back is read through the copy added back, not through the one taken out (a
    // slot left behind reads freed memory).
    const mpl::AbstNode_t* opening = nullptr;  // read first: opens the slot on its map
    const mpl::AbstNode_t* later = nullptr;    // on the same map, another road
    for (std::size_t i = 1; i + 1 < first.route.nodes.size() && later == nullptr; ++i) {
        const mpl::AbstNode_t& node = first.route.nodes[i];
        if (opening == nullptr)
            opening = &node;
        else if (node.GetMapId() == opening->GetMapId() && node.GetRoadId() != opening->GetRoadId())
            later = &node;
    }
    ASSERT_NE(later, nullptr) << "the route has nodes on two roads of one map";
    const std::uint32_t slotMap = opening->GetMapId();
    std::uint32_t other = 0;
    for (const mpl::Map_t& map : copies)
        if (map.GetMapId() != slotMap) other = map.GetMapId();
    mpl::RouteMaps_t reader;
    for (const mpl::Map_t& map : copies) reader.Add(map);
    const auto samePlace = [](const MDB_position_type& a, const MDB_position_type& b) { return a.lat == b.lat && a.lon == b.lon; };
    EXPECT_TRUE(samePlace(reader.ReadNode(slotMap, opening->GetRoadId(), opening->GetNodeId()).position, opening->GetPosition()));
    reader.KeepOnly({other});
    ASSERT_FALSE(reader.HasMap(slotMap));
    for (const mpl::Map_t& map : copies) reader.Add(map);
    EXPECT_TRUE(samePlace(reader.ReadNode(slotMap, later->GetRoadId(), later->GetNodeId()).position, later->GetPosition()));
}

TEST_F(MplRealProduct, ACancelledWorkerStopsAndLeavesNothingOpen)
{
    const std::size_t before = RpOpenDescriptors();
    {
        const std::string path = tdb::ProductDir_t::Instance().GetProduct(productCode).GetMapImageFolder() + "/" +
                                 *images.begin() + ".img";
        thr::Event_t cancel(true, false);
        const mpl::ImageLocation_t location(path, true, "", &cancel);
        mpl::Map_t map;
        map.Open(productCode, location, location.MapNames().front());
        mpl::Criteria_t all;
        all.bits = map.FinestLevelBits();
        all.box = map.GetBoundingBox();
        cancel.Set();
        EXPECT_THROW(
            {
                for (const mpl::Area_t& area : map.SearchAreas(all)) (void)area;
                for (const mpl::Line_t& line : map.SearchLines(all)) (void)line;
            },
            glo::Terminate_t);
    }
    EXPECT_EQ(RpOpenDescriptors(), before) << "every file of the image closed";
}

} // namespace

#endif
