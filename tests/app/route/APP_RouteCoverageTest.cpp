// The routable map of a via point through the default map's coverage areas, over a scratch
// product installed for the process: the areas' labels name the product's maps, and the first
// named map that is installed, holds the point and can route is the point's map. A program of
// its own: the product catalogue is the process's.

#include "app/route/APP_AutoRouter.h"

#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_TestMaps.h"
#include "mpl/MPL_Utilities.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_ProductFile.h"
#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_RegKey.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kCode = 0x00090003;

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

} // namespace
