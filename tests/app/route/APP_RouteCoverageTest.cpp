// The routable map of a via point through the default map's coverage areas, over a scratch
// product installed for the process: the areas' labels name the product's maps, and the first
// named map that is installed, holds the point and can route is the point's map; a point of map
// data routed at its entrance; and the question before calculated legs are reversed on a product
// without route data. A program of its own: the product catalogue is the process's.

#include "app/route/APP_AutoRouter.h"

#include "app/route/APP_RoutePrefs.h"
#include "pal/PAL_Registry.h"
#include "support/SUP_MapBytes.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_TestMaps.h"
#include "mpl/MPL_Utilities.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_ProductFile.h"
#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "app/shell/APP_Text.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "udb/UDB_Database.h"
#include "win/WIN_RegKey.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kCode = 0x00090003;
constexpr std::uint32_t kPlainCode = 0x00090004;

// A street grid of 4 x 4 junctions 50 map units apart from (lat, lon), as one routable map.
support::MapDesc_t StreetMap(std::int32_t lat, std::int32_t lon, std::uint32_t number, bool routable)
{
    support::RoadNetwork_t net;
    for (std::int32_t r = 0; r < 4; ++r)
        for (std::int32_t c = 0; c < 4; ++c) net.junctions.push_back({lat + r * 50, lon + c * 50});
    for (std::uint32_t k = 0; k < 8; ++k) {
        support::RnRoad_t road;
        for (std::uint32_t i = 0; i < 4; ++i) road.junctions.push_back(k < 4 ? k * 4 + i : i * 4 + (k - 4));
        net.roads.push_back(road);
    }
    support::RnOptions_t options;
    options.firstMapNumber = number;
    std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, options);
    support::EncodeRoadMap(net, planned[0], support::RnEncoding_t{});
    support::MapDesc_t desc = support::RoadMapDesc(planned[0]);
    if (!routable) {
        desc.withNod = false;
        desc.raw.erase("NOD");
    }
    return desc;
}

class AppRouteCoverage : public ::testing::Test {
protected:
    // A default map (map 40000000) with coverage areas around the streets, one per label in
    // this order.
    static support::MapDesc_t CoverageMap(const std::vector<const char*>& texts)
    {
        support::LblBuilder_t lbl;
        std::vector<std::uint32_t> labels;
        for (const char* text : texts) labels.push_back(lbl.AddLabel(text));
        support::MapDesc_t base;
        base.name = "40000000";
        base.mapId = 4000;
        base.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = kLat + 75;
        s.lon = kLon + 75;
        s.halfWidth = 0x800;
        s.halfHeight = 0x800;
        for (std::uint32_t label : labels) {
            support::MapShape_t area;
            area.type = 0x4A;
            area.label = label;
            area.dlon = -0x200;
            area.dlat = -0x200;
            area.deltas = {{0x400, 0}, {0, 0x400}, {-0x400, 0}};
            s.areas.push_back(area);
        }
        base.subdivs.push_back(s);
        const std::string lblBytes = lbl.Build();
        base.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
        return base;
    }

    static void SetUpTestSuite()
    {
        // The product's keys go into the GUI test main's scratch registry.
        folder_ = new support::TempDir_t;
        support::ProductInstallation_t install(folder_->Path(), win::LocalMachineKey(), win::CurrentUserKey());
        support::ProductHeader_t header;
        header.code = kCode;
        header.name = "Streets";
        support::ProductFile_t file(header);
        file.Composite(1, 0, {});
        for (std::uint32_t id : {41u, 42u, 43u, 44u}) {
            support::LeafRecord_t leaf;
            leaf.id = id;
            leaf.parent = 1;
            file.Leaf(leaf);
        }
        install.AddProduct("Streets", file.Signed());
        // A product without route data: its default map is the streets' coverage map again.
        support::ProductHeader_t plainHeader;
        plainHeader.code = kPlainCode;
        plainHeader.name = "Plain";
        plainHeader.routingFlag = 0;
        support::ProductFile_t plain(plainHeader);
        plain.Composite(1, 0, {});
        install.AddProduct("Plain", plain.Signed());
        mpltest::WriteMapImage(tdb::ProductDir_t::Instance().GetProduct(kPlainCode).GetMapImageFolder() + "/40000000.img",
                               {CoverageMap({"BASE"})});
        const std::string folder = tdb::ProductDir_t::Instance().GetProduct(kCode).GetMapImageFolder();

        // The default map: coverage areas around the streets, labelled in this order.
        mpltest::WriteMapImage(folder + "/40000000.img",
                               {CoverageMap({"BASE", "00000099", "00000043", "00000041", "00000044", "00000042"})});
        // 41: streets elsewhere; 44: the streets without routing data; 42: the streets that
        // route; 43 is not installed.
        mpltest::WriteMapImage(folder + "/00000041.img", {StreetMap(kLat + 100000, kLon, 41000001, true)});
        mpltest::WriteMapImage(folder + "/00000044.img", {StreetMap(kLat, kLon, 44000001, false)});
        mpltest::WriteMapImage(folder + "/00000042.img", {StreetMap(kLat, kLon, 42000001, true)});
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    static mpl::Map_t DefaultMap()
    {
        mpl::Map_t map;
        map.Open(kCode, mpl::FindMapImage(kCode, "40000000", ""), "40000000");
        return map;
    }
    static geo::Position_t At(std::int32_t lat, std::int32_t lon) { return geo::Position_t(lat * 256, lon * 256); }

    static constexpr std::int32_t kLat = 2300000, kLon = 400000;  // map units
    static support::TempDir_t* folder_;
};

support::TempDir_t* AppRouteCoverage::folder_ = nullptr;

TEST_F(AppRouteCoverage, TheFirstNamedMapThatHoldsThePointAndRoutes)
{
    const mpl::Map_t defaultMap = DefaultMap();
    ASSERT_TRUE(defaultMap.IsOpen());
    ASSERT_FALSE(defaultMap.IsRoutable());

    // A label that is no map of the product, a map not installed, a map elsewhere and one that
    // cannot route are passed over.
    const mpl::Map_t chosen = app::AutoRouter_t::ChooseRoutableMap(At(kLat + 60, kLon + 60), defaultMap);
    ASSERT_TRUE(chosen.IsOpen());
    EXPECT_EQ(chosen.GetMapId(), 42000001u);
    EXPECT_TRUE(chosen.IsRoutable());

    // Inside the areas but beyond the streets' map: no map holds it.
    EXPECT_FALSE(app::AutoRouter_t::ChooseRoutableMap(At(kLat + 0x180, kLon + 0x180), defaultMap).IsOpen());
    // Outside every area, and with a closed default map: none.
    EXPECT_FALSE(app::AutoRouter_t::ChooseRoutableMap(At(kLat + 0x1000, kLon), defaultMap).IsOpen());
    EXPECT_FALSE(app::AutoRouter_t::ChooseRoutableMap(At(kLat + 60, kLon + 60), mpl::Map_t()).IsOpen());

    // One copy of the default map searched for the points in turn (as a calculation's via
    // points are) gives each the answer a copy of its own gives, whatever came before.
    mpl::Map_t search(defaultMap);
    for (const geo::Position_t& p : {At(kLat + 0x1000, kLon), At(kLat + 60, kLon + 60), At(kLat + 0x180, kLon + 0x180),
                                     At(kLat + 60, kLon + 60), At(kLat + 0x1000, kLon), At(kLat + 70, kLon + 50)}) {
        const mpl::Map_t own = app::AutoRouter_t::ChooseRoutableMap(p, defaultMap);
        const mpl::Map_t shared = app::AutoRouter_t::ChooseRoutableMapOn(p, search);
        ASSERT_EQ(shared.IsOpen(), own.IsOpen()) << p.GetLatitude() << " " << p.GetLongitude();
        if (own.IsOpen()) EXPECT_EQ(shared.GetMapId(), own.GetMapId());
    }
}

// The coverage found at a point is kept for the next search there, but only for the same map
// image: a default map of the same name and id from another image, whose areas name other
// maps, gives its own answer, and the first image still gives its own afterwards.
TEST_F(AppRouteCoverage, ACoverageSearchKeptIsOnlyAnsweredForTheImageItWasMadeOn)
{
    const mpl::Map_t defaultMap = DefaultMap();
    const geo::Position_t inStreets = At(kLat + 60, kLon + 60);
    for (int round = 0; round < 2; ++round) {
        const mpl::Map_t chosen = app::AutoRouter_t::ChooseRoutableMap(inStreets, defaultMap);
        ASSERT_TRUE(chosen.IsOpen());
        EXPECT_EQ(chosen.GetMapId(), 42000001u) << round;
    }
    const support::TempDir_t other;
    const std::string path = other / "40000000.img";
    mpltest::WriteMapImage(path, {CoverageMap({"BASE", "00000041"})});
    mpl::Map_t elsewhere;
    elsewhere.Open(kCode, mpl::ImageLocation_t(path, true, "", nullptr), "40000000");
    ASSERT_TRUE(elsewhere.IsOpen());
    ASSERT_EQ(elsewhere.GetMapId(), defaultMap.GetMapId());
    EXPECT_FALSE(app::AutoRouter_t::ChooseRoutableMap(inStreets, elsewhere).IsOpen()) << "no map its areas name holds the point";
    const mpl::Map_t again = app::AutoRouter_t::ChooseRoutableMap(inStreets, defaultMap);
    ASSERT_TRUE(again.IsOpen());
    EXPECT_EQ(again.GetMapId(), 42000001u);
}

// What is kept of a search does not keep its map's image open: once the maps of an image are
// closed (another product chosen, the medium pulled) the image goes.
TEST_F(AppRouteCoverage, ACoverageSearchKeptDoesNotHoldItsImageOpen)
{
    const support::TempDir_t other;
    const std::string path = other / "40000000.img";
    mpltest::WriteMapImage(path, {CoverageMap({"BASE", "00000041"})});
    std::weak_ptr<const MDB_map_image> image;
    {
        mpl::Map_t elsewhere;
        elsewhere.Open(kCode, mpl::ImageLocation_t(path, true, "", nullptr), "40000000");
        ASSERT_TRUE(elsewhere.IsOpen());
        image = elsewhere.Record()->location.image;
        ASSERT_FALSE(image.expired());
        EXPECT_FALSE(app::AutoRouter_t::ChooseRoutableMap(At(kLat + 60, kLon + 60), elsewhere).IsOpen());
    }
    EXPECT_TRUE(image.expired());
}

// Reversing a stored route with a calculated leg on a product without route data asks first
// (string 9114): No leaves the stored route as it was; Yes reverses it, its legs then drawn
// straight (no map of the product can route), and stores it.
TEST_F(AppRouteCoverage, ReversingCalculatedLegsWithoutRouteDataAsksFirst)
{
    mpl::Map_t plainMap;
    plainMap.Open(kPlainCode, mpl::FindMapImage(kPlainCode, "40000000", ""), "40000000");
    ASSERT_TRUE(plainMap.IsOpen());
    udb::Database_t db(udb::Name_t("WAYPOINT"), 10);
    const udb::WaypointId_t a(udb::Name_t("A")), b(udb::Name_t("B")), c(udb::Name_t("C"));
    db.InsertNewWaypoint(a, udb::Waypoint_t(At(kLat, kLon), 0.0, "", {}, -1));
    db.InsertNewWaypoint(b, udb::Waypoint_t(At(kLat + 100, kLon), 0.0, "", {}, -1));
    db.InsertNewWaypoint(c, udb::Waypoint_t(At(kLat + 100, kLon + 100), 0.0, "", {}, -1));
    udb::Route_t route;
    route.AppendWaypoint(a, udb::Path_t());
    route.AppendWaypoint(b, udb::Path_t());
    route.AppendWaypoint(c, udb::Path_t());
    route.points[0].leg = udb::Path_t(udb::RouteNode_t(), {At(kLat, kLon), At(kLat + 50, kLon + 10), At(kLat + 100, kLon)});
    route.points[1].leg = udb::Path_t(b, c, db);
    route.UpdateBox();
    ASSERT_EQ(route.points[0].leg.type, udb::Path_t::kCalculated);
    udb::RouteId_t key(udb::Name_t("Trip"));
    db.InsertRoute(key, route);
    db.EndTransaction();

    std::vector<std::string> asked;
    std::int32_t answer = pal::gui::kIdNo;
    const auto previous = pal::gui::SetMessageBoxHandler([&](const pal::gui::MessageBoxRequest_t& r) {
        asked.push_back(r.text);
        return answer;
    });
    const auto vias = [&db, &key] {
        std::string s;
        for (const udb::RouteWaypoint_t& p : db.GetRoutes().find(key)->second.points) s += p.id.name.GetText();
        return s;
    };
    udb::RouteId_t k = key;
    const udb::Route_t declined = app::ReverseStoredRoute(plainMap, k, db);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], app::Text(9114));
    EXPECT_EQ(vias(), "ABC");
    EXPECT_EQ(db.GetRoutes().find(key)->second.points[0].leg.type, udb::Path_t::kCalculated) << "nothing changed";
    EXPECT_EQ(declined.points.size(), 3u);

    answer = pal::gui::kIdYes;
    k = key;
    app::ReverseStoredRoute(plainMap, k, db);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(vias(), "CBA");
    const udb::Route_t& reversed = db.GetRoutes().find(key)->second;
    EXPECT_EQ(reversed.points[0].leg.type, udb::Path_t::kStraight);
    EXPECT_EQ(reversed.points[1].leg.type, udb::Path_t::kStraight);

    // Straight legs only now: reversing again asks nothing.
    k = key;
    app::ReverseStoredRoute(plainMap, k, db);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(vias(), "ABC");
    pal::gui::SetMessageBoxHandler(previous);
}

// A leg from or to a point of map data runs from or to its entrance (the first of its extended
// entries) when the point's map is the via point's map; a point named after another map, and a
// user waypoint, are routed at their own positions.
TEST_F(AppRouteCoverage, APointOfMapDataIsRoutedAtItsEntrance)
{
    // A map of one point whose information holds its entries, the first at (0x1000, 0x20).
    support::LblBuilder_t lbl;
    const std::uint32_t cafe = lbl.AddLabel("CAFE");
    lbl.pointProps.word = 0x100;  // the entries only
    const std::uint32_t record = lbl.AddPointProps(support::Le(cafe, 3) + "\x27\x12" + support::Le(0x001000, 3) +
                                                   support::Le(0x800020, 3) + support::Le(0x400033, 3) +
                                                   support::Le(0xFFFFFF, 3) + support::Le(0x7FFFFF, 3) +
                                                   support::Le(0xC00044, 3));
    const support::MapDesc_t d = mpltest::OnePointMapDesc(lbl.Build(), record, true);
    const support::TempDir_t dir;
    mpltest::WriteMapImage(dir / "00000017.img", {d});
    mpl::Map_t map;
    map.Open(0x00110003, mpl::ImageLocation_t(dir / "00000017.img", true, "", nullptr), d.name);
    ASSERT_TRUE(map.IsOpen());
    mpl::Criteria_t all;
    all.box = map.GetBoundingBox();
    std::vector<mpl::Point_t> points;
    for (const mpl::Point_t& p : map.SearchPoints(all)) points.push_back(p);
    ASSERT_EQ(points.size(), 1u);
    const geo::Position_t cafeAt(points[0].point.latitude, points[0].point.longitude);
    const geo::Position_t entrance(0x1000 << 8, 0x20 << 8);
    ASSERT_FALSE(cafeAt == entrance);

    // Every via point lies on that map; the engine only records the ends it is given.
    std::vector<std::pair<geo::Position_t, geo::Position_t>> ends;
    struct Recorder_t : app::LegEngine_t {
        explicit Recorder_t(std::vector<std::pair<geo::Position_t, geo::Position_t>>& e) : ends(e) {}
        std::vector<app::LegNode_t> Calculate(const app::LegQuery_t& leg, MDB_rte_cfg_type&, const app::LegStart_t&,
                                              const std::function<bool(int, int)>&) override
        {
            ends.emplace_back(leg.routeFrom, leg.routeTo);
            return {};
        }
        const mpl::RoadGeometry_t& Geometry(std::uint32_t, std::uint32_t) override { throw std::logic_error("no roads"); }
        std::size_t EngineCalls() const override { return ends.size(); }
        std::vector<std::pair<geo::Position_t, geo::Position_t>>& ends;
    };
    app::SetLegEngineFactory([&ends](const mpl::Map_t&) { return std::make_unique<Recorder_t>(ends); });
    app::SetViaMapChooser([&map](const geo::Position_t&) -> glo::Optional_t<mpl::Map_t> { return map; });

    const support::TempDir_t settings;
    const auto store = std::make_shared<pal::Registry_t>(settings / "user.db");
    app::RoutePreferences_t prefs(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", win::RegKey_t::KeyCreator_t()));
    udb::Database_t db(udb::Name_t("WAYPOINT"), 10);
    const udb::WaypointId_t onMap(udb::Name_t("CAFE"), udb::WaypointId_t::kMapPoint, {}, map.GetMapId(), points[0].Id());
    const udb::WaypointId_t otherMap(udb::Name_t("CAFE 2"), udb::WaypointId_t::kMapPoint, {}, map.GetMapId() + 1,
                                     points[0].Id());
    const udb::WaypointId_t user(udb::Name_t("HOME"));
    const geo::Position_t home(cafeAt.GetLatitude() + 2000, cafeAt.GetLongitude() + 2000);
    db.InsertNewWaypoint(onMap, udb::Waypoint_t(cafeAt, 0.0, "", {}, -1));
    db.InsertNewWaypoint(otherMap, udb::Waypoint_t(cafeAt, 0.0, "", {}, -1));
    db.InsertNewWaypoint(user, udb::Waypoint_t(home, 0.0, "", {}, -1));
    udb::Route_t route;
    for (const udb::WaypointId_t& k : {onMap, user, otherMap}) route.AppendWaypoint(k, udb::Path_t());
    const mpl::Map_t closed;
    app::AutoRouter_t(app::AutoRouteRequest_t{prefs, route, closed, db, false, {}, 0, false}).CalcRoute();
    app::SetLegEngineFactory(nullptr);
    app::SetViaMapChooser(nullptr);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(ends[0].first == entrance) << "from the point's entrance";
    EXPECT_TRUE(ends[0].second == home);
    EXPECT_TRUE(ends[1].first == home);
    EXPECT_TRUE(ends[1].second == cafeAt) << "a point named after another map: its own position";
}

} // namespace
