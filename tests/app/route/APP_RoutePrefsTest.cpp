// The route preferences over a scratch settings store: the repairs at start, the engine
// configuration of the worked example, the road preference and vehicle rules, custom speeds,
// and the avoidance store (item names, defaults filled on reading, no writes for unchanged
// values, a damaged item left out, names searched, the set saved whole or not at all).

#include "app/route/APP_RouteAvoid.h"
#include "app/route/APP_RoutePrefs.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

// Tag argument that picks the RegKey_t constructor which creates a missing key. A key opened with
// it therefore proves nothing about having existed before, so the tests below check existence with
// HasSubKey, CountSubKeys or a KeyReader_t first.
const win::RegKey_t::KeyCreator_t kCreate;

// Every test gets a fixture object of its own, so it starts with an empty store in a new folder.
// The members are destroyed in reverse order: the keys first, then the store, and the folder under
// the database file last.
class AppRoutePrefs : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_shared<pal::Registry_t>(dir / "user.db");
        root = std::make_unique<win::RegKey_t>(store, "HKEY_CURRENT_USER");
        routing = std::make_unique<win::RegKey_t>(*root, "Software\\Velmor\\Tarvik\\Settings\\Routing", kCreate);
        const win::RegKey_t avoidances(*root, "Software\\Velmor\\Common\\RouteAvoidances", kCreate);
        // The parent key is a local that ends with SetUp, while the two keys opened below it serve
        // the whole test.
        areas = std::make_unique<win::RegKey_t>(app::OpenAreaAvoidancesKey(avoidances));
        roads = std::make_unique<win::RegKey_t>(app::OpenRoadAvoidancesKey(avoidances));
    }

    // T decides the type the value is stored with, hence the casts at the calls, such as
    // std::uint8_t(4) for the vehicle. Call it before building the RoutePreferences_t under test,
    // since the repairs run in that constructor.
    template <class T>
    void Store(const std::string& name, T value)
    {
        win::detail::WriteValue(*routing, name, value);
    }

    // The bytes the store's files hold: a write grows them, a read does not.
    std::uintmax_t StoreBytes() const
    {
        std::uintmax_t n = 0;
        // The "-wal" file is the database's write-ahead log: a commit can land there first, so the
        // size of user.db alone could miss a write. A file that does not exist reports through ec
        // and counts as zero instead of throwing.
        for (const char* suffix : {"", "-wal"}) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(dir / (std::string("user.db") + suffix), ec);
            if (!ec) n += size;
        }
        return n;
    }

    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<win::RegKey_t> root, routing, areas, roads;
};

// Taking the array by reference fixes its length at compile time, so a table of another size does
// not compile. The copy to int lets a failed comparison print the whole table as numbers.
std::vector<int> Table(const std::uint16_t (&t)[MDB_ROAD_CLASSES]) { return std::vector<int>(t, t + MDB_ROAD_CLASSES); }

TEST_F(AppRoutePrefs, DefaultsGiveTheWorkedExample)
{
    app::RoutePreferences_t prefs(*routing);
    // The first argument is the product id, which selects the road avoidances. The store holds no
    // avoidances here, so both counts below are 0 and the area penalty is -1 in place of the 3600
    // it has once an area is stored.
    const auto cfg = prefs.GetRouteConfig(5, false, *areas, *roads);
    ASSERT_TRUE(cfg.IsSet());
    const MDB_rte_cfg_type& c = cfg.Get();
    EXPECT_EQ(c.avoid_carpool, 1);
    EXPECT_EQ(c.toll_factor, 1);
    EXPECT_EQ(c.unpaved_factor, 1);
    EXPECT_EQ(c.allow_u_turns, 0);
    EXPECT_EQ(c.fastest, 1);
    EXPECT_EQ(c.distance_class_costs, 1);
    EXPECT_EQ(c.vehicle_type, 0);
    EXPECT_EQ(Table(c.search_speed), (std::vector<int>{22, 58, 111, 156, 201, 259, 299, 357}));
    // The tables differ in the last entry only. The five custom speeds cover classes 2 to 6, and
    // class 7 takes the speed of class 6, so 299 stands where the search table has 357.
    EXPECT_EQ(Table(c.travel_speed), (std::vector<int>{22, 58, 111, 156, 201, 259, 299, 299}));
    EXPECT_EQ(c.extra_steps, 768);
    EXPECT_EQ(c.level_table, 3);
    EXPECT_EQ(c.max_meetings, 12);
    EXPECT_EQ(c.max_maps, 255);
    EXPECT_EQ(c.avoided_area_penalty, -1);
    EXPECT_EQ(c.avoided_area_count, 0);
    EXPECT_EQ(c.avoided_link_count, 0);
    // The five custom speeds start at the engine's class speeds 2 to 6.
    EXPECT_DOUBLE_EQ(prefs.GetCustomSpeed(0).Get(), 111);
    EXPECT_DOUBLE_EQ(prefs.GetCustomSpeed(4).Get(), 299);
    // Valid indexes are 0 to 4; the first one past the end is refused by an assertion.
    EXPECT_THROW(prefs.GetCustomSpeed(5), glo::Assert_t);
}

TEST_F(AppRoutePrefs, OutOfRangeSettingsAreRepairedAtStart)
{
    // The first three fields are what is stored, the other four what the preferences hold after
    // construction.
    struct Case_t {
        std::int32_t calcType;
        std::uint8_t vehicle;
        std::int32_t roadsPref;
        std::int32_t calcAfter;
        int vehicleAfter;
        std::int32_t prefAfter;
        bool autorouteAfter;
    };
    // Rows one and three hold values just outside the ranges (calculation type 2 and -1, vehicle
    // 10, preference 4 and -4), which fall back to 0. Rows two and four hold values within them,
    // including the limits 1, 9, -3 and 3, which stay. In the rows with bad values autoroute is
    // switched off as well.
    const Case_t cases[] = {
        {2, 10, 4, 0, 0, 0, false}, {1, 9, -3, 1, 9, -3, true}, {-1, 0, -4, 0, 0, 0, false}, {0, 3, 3, 0, 3, 3, true}};
    for (const Case_t& c : cases) {
        Store("CalcType", app::RoutePreferences_t::CalcType_t(c.calcType));
        Store("VehicleType", c.vehicle);
        Store("RoadsPref", app::RoutePreferences_t::RoadPref_t(c.roadsPref));
        // Stored as true for each row, because the repair of the row before may have left false
        // behind; a false read afterwards can then come only from this row's repair.
        Store("UseAutoroute", true);
        app::RoutePreferences_t prefs(*routing);
        EXPECT_EQ(static_cast<std::int32_t>(prefs.calcType.Get()), c.calcAfter);
        EXPECT_EQ(prefs.vehicleType.Get(), c.vehicleAfter);
        EXPECT_EQ(static_cast<std::int32_t>(prefs.roadsPref.Get()), c.prefAfter);
        EXPECT_EQ(prefs.useAutoroute.Get(), c.autorouteAfter);
        // Written back: a second start reads the repaired values.
        app::RoutePreferences_t again(*routing);
        EXPECT_EQ(static_cast<std::int32_t>(again.calcType.Get()), c.calcAfter);
    }
}

TEST_F(AppRoutePrefs, UseAutorouteOffGivesNoConfigurationUnlessDefaultsAreAskedFor)
{
    Store("UseAutoroute", false);
    // A stored setting that must not show in the defaults: with it in force the toll factor would
    // be 2, as in the vehicle rules test, and not the 1 expected below.
    Store("AvoidTollRoads", true);
    app::RoutePreferences_t prefs(*routing);
    EXPECT_FALSE(prefs.GetRouteConfig(1, false, *areas, *roads).IsSet());
    // The second argument asks for the default configuration, which is given even though autoroute
    // is off.
    const auto defaults = prefs.GetRouteConfig(1, true, *areas, *roads);
    ASSERT_TRUE(defaults.IsSet());
    EXPECT_EQ(defaults.Get().toll_factor, 1);
    EXPECT_EQ(defaults.Get().extra_steps, 384);
}

TEST_F(AppRoutePrefs, RoadPreferenceAndVehicleRules)
{
    // One row for each preference from -3 to 3, found at pref + 3, with the road classes as
    // columns. Row 3 is the default table. At -3 class 0 rises from 22 to 110 and class 7 falls
    // from 357 to 36; at 3 the shift goes the other way, to 10 and 1428.
    const std::vector<std::vector<int>> tableA = {
        {110, 232, 333, 312, 161, 130, 90, 36}, {46, 110, 189, 234, 181, 181, 150, 107},
        {31, 75, 133, 172, 201, 233, 239, 250}, {22, 58, 111, 156, 201, 259, 299, 357},
        {13, 41, 89, 140, 201, 285, 359, 464},  {10, 17, 56, 109, 221, 389, 508, 678},
        {10, 10, 33, 78, 241, 518, 897, 1428}};
    for (int pref = -3; pref <= 3; ++pref) {
        Store("RoadsPref", app::RoutePreferences_t::RoadPref_t(pref));
        app::RoutePreferences_t prefs(*routing);
        EXPECT_EQ(Table(prefs.GetRouteConfig(1, false, *areas, *roads).Get().search_speed), tableA[pref + 3]) << pref;
    }
    // The loop left the road preference at 3, yet both tables come out as a flat 13: for this
    // vehicle neither the preference nor the custom speeds have a say.
    Store("VehicleType", std::uint8_t(4));
    {
        app::RoutePreferences_t prefs(*routing);
        const auto c = prefs.GetRouteConfig(1, false, *areas, *roads).Get();
        EXPECT_EQ(Table(c.search_speed), std::vector<int>(8, 13));
        EXPECT_EQ(Table(c.travel_speed), std::vector<int>(8, 13));
    }
    Store("VehicleType", std::uint8_t(5));
    Store("RoadsPref", app::RoutePreferences_t::RoadPref_t(3));
    {
        app::RoutePreferences_t prefs(*routing);
        const auto c = prefs.GetRouteConfig(1, false, *areas, *roads).Get();
        // The row for preference 3 with each entry held to at most 54: 10, 10 and 33 stay, 78 and
        // all above become 54.
        EXPECT_EQ(Table(c.search_speed), (std::vector<int>{10, 10, 33, 54, 54, 54, 54, 54}));
        // The travel table equals the search table here. It is not the custom speeds held to 54,
        // which would begin 22, 54, 54.
        EXPECT_EQ(Table(c.travel_speed), (std::vector<int>{10, 10, 33, 54, 54, 54, 54, 54}));
    }
    // Values stored earlier in the test are still in the store, so vehicle and preference are set
    // back before the remaining switches are tried.
    Store("VehicleType", std::uint8_t(0));
    Store("RoadsPref", app::RoutePreferences_t::RoadPref_t(0));
    Store("AvoidUTurns", false);
    Store("CalcType", app::RoutePreferences_t::CalcType_t(1));
    Store("AvoidTollRoads", true);
    Store("AvoidUnpavedRoads", true);
    app::RoutePreferences_t prefs(*routing);
    const auto c = prefs.GetRouteConfig(1, false, *areas, *roads).Get();
    // The setting is stored as "avoid" and the engine's field says "allow", so false turns into 1.
    // In the same way calculation type 1 gives fastest 0.
    EXPECT_EQ(c.allow_u_turns, 1);
    EXPECT_EQ(c.max_meetings, 18);
    EXPECT_EQ(c.fastest, 0);
    EXPECT_EQ(c.distance_class_costs, 0);
    // Both factors are 1 while their settings are off, as the defaults test shows; switched on
    // they become 2 for toll and 20 for unpaved roads.
    EXPECT_EQ(c.toll_factor, 2);
    EXPECT_EQ(c.unpaved_factor, 20);
}

TEST_F(AppRoutePrefs, CustomSpeedsAreRoundedAndHeldWithinTheTable)
{
    struct Case_t {
        double stored;
        int entry;
    };
    // Halves round up (254.5 gives 255, 254.4 gives 254). The result is held to 1 through 65535,
    // the most a 16-bit entry can store, so zero never reaches the table. 1e300 fits no integer
    // type, so the limit has to be applied before the conversion, which would otherwise be
    // undefined.
    const Case_t cases[] = {{254.5, 255}, {254.4, 254}, {-1, 1}, {0, 1}, {70000, 65535}, {1e300, 65535}};
    for (const Case_t& c : cases) {
        // The setting names count from 1 while GetCustomSpeed counts from 0: CustomSpeed1 is entry
        // 2 of the travel table and CustomSpeed5 is entry 6, which entry 7 follows.
        Store("CustomSpeed1", c.stored);
        Store("CustomSpeed5", c.stored);
        app::RoutePreferences_t prefs(*routing);
        const auto cfg = prefs.GetRouteConfig(1, false, *areas, *roads).Get();
        EXPECT_EQ(cfg.travel_speed[2], c.entry) << c.stored;
        EXPECT_EQ(cfg.travel_speed[6], c.entry);
        EXPECT_EQ(cfg.travel_speed[7], c.entry);
    }
}

TEST_F(AppRoutePrefs, AvoidancesOfTheProductGoIntoTheConfiguration)
{
    app::RoadAvoidance_t mine;
    mine.name = "Bridge";
    mine.productId = 7;
    app::RoadAvoidance_t other = mine;
    other.name = "Other";
    other.productId = 8;
    // The fields are map, link, start node and stop node. The second link has 0xFFFFFFFF as its
    // start node and does not reach the configuration, so the third one, with road 10, becomes
    // entry 1.
    const std::vector<app::AvoidedLink_t> links{{1, 2, 3, 4}, {1, 5, 0xFFFFFFFFu, 6}, {9, 10, 11, 12}};
    app::WriteRoadAvoidance(*roads, mine, {geo::Position_t(1, 1)}, links);
    // Belongs to product 8 and must not appear in the configuration for product 7.
    app::WriteRoadAvoidance(*roads, other, {}, {{5, 5, 5, 5}});
    // The corners are north-east, then south-west, each as latitude and longitude: this box has
    // north 100, east 200, south 50 and west 60.
    app::WriteAreaAvoidance(*areas, "Town", geo::Box_t(geo::Position_t(100, 200), geo::Position_t(50, 60)));
    app::WriteAreaAvoidance(*areas, "Field", geo::Box_t(geo::Position_t(300, 400), geo::Position_t(250, 260)));
    app::RoutePreferences_t prefs(*routing);
    const auto c = prefs.GetRouteConfig(7, false, *areas, *roads).Get();
    // Two of the four stored links remain: one is dropped for its start node, one for its product.
    ASSERT_EQ(c.avoided_link_count, 2);
    EXPECT_EQ(c.avoided_links[0].map_id, 1u);
    EXPECT_EQ(c.avoided_links[0].road_id, 2u);
    EXPECT_EQ(c.avoided_links[0].penalty, 1800);
    EXPECT_EQ(c.avoided_links[0].length, 0u);
    EXPECT_EQ(c.avoided_links[1].road_id, 10u);
    EXPECT_EQ(c.avoided_area_penalty, 3600);
    // Areas carry no product, so both count whichever product is asked for. They share the single
    // penalty above, whereas each link has its own.
    ASSERT_EQ(c.avoided_area_count, 2);
    EXPECT_EQ(c.avoided_areas[0].north, 100);
    EXPECT_EQ(c.avoided_areas[0].west, 60);
    // The engine's own check of the finished structure returns 0 when it finds nothing wrong.
    EXPECT_EQ(MDB_rte_cfg_check(&c), 0);
}

TEST_F(AppRoutePrefs, StoreNamesItemsAndReadsThemBackInOrder)
{
    // Choosing a name does not create the key. The name is the time plus the first free counter,
    // so it moves on to _2 only after _0 and _1 have really been created.
    EXPECT_EQ(app::ChooseAvoidanceKeyName(*roads, 1700000000), "1700000000_0");
    win::RegKey_t(*roads, "1700000000_0", kCreate);
    win::RegKey_t(*roads, "1700000000_1", kCreate);
    EXPECT_EQ(app::ChooseAvoidanceKeyName(*roads, 1700000000), "1700000000_2");
    // The two placeholders are removed so that the counts and positions below cover only the items
    // written from here on.
    roads->DeleteSubKeyTree("1700000000_0");
    roads->DeleteSubKeyTree("1700000000_1");

    std::vector<geo::Position_t> polyline;
    // Twelve points reach two-digit indexes. Keys are listed in text order, where a bare "10"
    // would come before "2"; the padding to nine digits makes that order the numeric one.
    for (int i = 0; i < 12; ++i) polyline.emplace_back(1000 * i, -2000 * i);
    app::RoadAvoidance_t road;
    road.name = "Landstrasse";
    road.productId = 3;
    road.start = polyline.front();
    road.stop = polyline.back();
    app::WriteRoadAvoidance(*roads, road, polyline, {{1, 2, 3, 4}});
    app::WriteRoadAvoidance(*roads, road, {}, {});  // the same second: counter 1
    ASSERT_EQ(roads->CountSubKeys(), 2u);
    const win::RegKey_t first = win::RegKey_t::OpenSubKeyAt(*roads, 0);
    // One sub-key a point, named by its index in nine digits, with its "Lat" and "Lon".
    const win::RegKey_t points(first, "Polyline", kCreate);
    ASSERT_EQ(points.CountSubKeys(), 12u);
    EXPECT_EQ(win::RegKey_t::OpenSubKeyAt(points, 11).GetName(), "000000011");
    // Coordinates are stored as four raw bytes of binary type, unlike the link ids further down,
    // which are 32-bit number values. Point 11 has longitude -2000 * 11 = -22000, which is
    // 0xFFFFAA10.
    const std::optional<pal::RegData_t> lon = win::RegKey_t(points, "000000011", kCreate).TryQueryValue("Lon");
    ASSERT_TRUE(lon.has_value());
    EXPECT_EQ(lon->type, win::kRegBinary);
    EXPECT_EQ(lon->bytes, std::string("\x10\xaa\xff\xff", 4)) << "-22000, signed little-endian";

    std::vector<app::RoadAvoidance_t> read;
    app::ReadRoadAvoidances(*roads, read);
    ASSERT_EQ(read.size(), 2u);
    ASSERT_EQ(read[0].polyline.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(read[0].polyline[static_cast<std::size_t>(i)].GetLongitude(), -2000 * i);
    ASSERT_EQ(read[0].links.size(), 1u);
    // Only the four ids come from the store; 1800, 0 and 0 are what a link read back has in its
    // other fields.
    EXPECT_TRUE((read[0].links[0] == app::AvoidedLink_t{1, 2, 3, 4, 1800, 0, 0}));
    EXPECT_TRUE(read[1].polyline.empty());
    EXPECT_TRUE(read[1].links.empty());
    // One sub-key a link under "Avoidances", with its four ids as 32-bit values.
    ASSERT_TRUE(first.HasSubKey("Avoidances"));
    const win::RegKey_t link(win::RegKey_t(first, "Avoidances", kCreate), "000000000", kCreate);
    for (const auto& [name, value] : {std::pair<const char*, char>{"MapId", 1}, {"LinkId", 2}, {"StartNodeId", 3}, {"StopNodeId", 4}}) {
        const std::optional<pal::RegData_t> id = link.TryQueryValue(name);
        ASSERT_TRUE(id.has_value()) << name;
        EXPECT_EQ(id->type, win::kRegDword) << name;
        // Built from a list of characters, so the string keeps its three zero bytes; a plain
        // literal would end at the first of them.
        EXPECT_EQ(id->bytes, std::string({value, 0, 0, 0})) << name;
    }
    const win::RegKey_t second = win::RegKey_t::OpenSubKeyAt(*roads, 1);
    // An item written without points or links still gets both sub-keys, so a later read finds no
    // gap to fill.
    EXPECT_TRUE(second.HasSubKey("Polyline"));
    EXPECT_TRUE(second.HasSubKey("Avoidances"));

    // Both carry the name: the search takes the first.
    std::vector<std::string> names;
    app::GetRoadAvoidanceNames(*roads, names);
    EXPECT_EQ(names, (std::vector<std::string>{"Landstrasse", "Landstrasse"}));
    app::RenameRoadAvoidance(*roads, "Landstrasse", "Bridge");
    // Renaming a name that is not there does nothing, whereas deleting one, at the end of this
    // test, fails an assertion.
    app::RenameRoadAvoidance(*roads, "Nothing", "X");
    // The vector still holds two names from the call before; the result has two again, so the
    // function replaces its contents.
    app::GetRoadAvoidanceNames(*roads, names);
    EXPECT_EQ(names, (std::vector<std::string>{"Bridge", "Landstrasse"}));
    EXPECT_TRUE(app::HasRoadAvoidance(*roads, "Bridge"));
    // Names are compared with regard to case.
    EXPECT_FALSE(app::HasRoadAvoidance(*roads, "bridge"));
    app::DeleteRoadAvoidance(*roads, "Bridge");
    EXPECT_EQ(roads->CountSubKeys(), 1u);
    EXPECT_THROW(app::DeleteRoadAvoidance(*roads, "Bridge"), glo::Assert_t);
}

// Links and polyline points stored one key each (as earlier versions stored them) are read as
// they were; a links or points value of a size that holds no whole number of them, or a point
// beyond the poles, leaves its item out.
TEST_F(AppRoutePrefs, LinksOfEitherLayoutAreReadAndADamagedValueLeavesItsItemOut)
{
    const win::RegKey_t old(*roads, "0_0", kCreate);  // before any key of a time
    old.SetString("Name", "Old");
    const win::RegKey_t oldPoints(old, "Polyline", kCreate);
    for (std::int32_t j = 0; j < 2; ++j) {
        const win::RegKey_t point(oldPoints, "00000000" + std::to_string(j), kCreate);
        win::detail::WriteValue<std::int32_t>(point, "Lat", 100 + j);
        win::detail::WriteValue<std::int32_t>(point, "Lon", -100 - j);
    }
    const win::RegKey_t links(old, "Avoidances", kCreate);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const win::RegKey_t link(links, "00000000" + std::to_string(k), kCreate);
        // All four ids of link k are 10 * k + 1, so the links carry 1, 11 and 21.
        for (const char* name : {"MapId", "LinkId", "StartNodeId", "StopNodeId"}) win::detail::WriteValue<std::uint32_t>(link, name, 10 * k + 1);
    }
    app::RoadAvoidance_t road;
    road.name = "New";
    // In these units 1 << 30 is 90 degrees, so the second latitude is exactly the pole and must
    // still be accepted. The ids with the top bit set must come back as unsigned values.
    app::WriteRoadAvoidance(*roads, road, {geo::Position_t(-5, 6), geo::Position_t(1 << 30, -(1 << 30))},
                            {{7, 0xFFFFFFFFu, 0x80000000u, 9}, {1, 2, 3, 4}});
    std::vector<app::RoadAvoidance_t> read;
    app::ReadRoadAvoidances(*roads, read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "Old");
    ASSERT_EQ(read[0].links.size(), 3u);
    EXPECT_TRUE((read[0].links[2] == app::AvoidedLink_t{21, 21, 21, 21}));
    EXPECT_EQ(read[1].name, "New");
    ASSERT_EQ(read[1].links.size(), 2u);
    EXPECT_TRUE((read[1].links[0] == app::AvoidedLink_t{7, 0xFFFFFFFFu, 0x80000000u, 9}));
    EXPECT_TRUE((read[1].links[1] == app::AvoidedLink_t{1, 2, 3, 4}));
    // Points: one key each in both items (signed, both poles' limits in the new one).
    ASSERT_EQ(read[0].polyline.size(), 2u);
    EXPECT_EQ(read[0].polyline[1].GetLatitude(), 101);
    EXPECT_EQ(read[0].polyline[1].GetLongitude(), -101);
    ASSERT_EQ(read[1].polyline.size(), 2u);
    EXPECT_EQ(read[1].polyline[0].GetLatitude(), -5);
    EXPECT_EQ(read[1].polyline[1].GetLatitude(), 1 << 30);
    EXPECT_EQ(read[1].polyline[1].GetLongitude(), -(1 << 30));

    // Four 32-bit ids take 16 bytes and a point takes 8, so 15 and 12 bytes hold no whole number
    // of them. The third value has the right size but a latitude of 0x7FFFFFFF, above the 1 << 30
    // of the pole. The last field is the text the message on stderr has to contain.
    const struct {
        const char* value;
        std::string bytes;
        const char* said;
    } damages[] = {
        {"AvoidedLinks", std::string(15, '\0'), "15 bytes"},
        {"PolylinePoints", std::string(12, '\0'), "12 bytes"},
        {"PolylinePoints", std::string("\xff\xff\xff\x7f\0\0\0\0", 8), "0_0"},  // a latitude beyond the pole
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.said);
        // The item's sub-keys are still intact at this point: a damaged binary value beside them
        // is enough to leave the whole item out.
        old.SetValue(d.value, win::kRegBinary, d.bytes.data(), static_cast<std::uint32_t>(d.bytes.size()));
        ::testing::internal::CaptureStderr();
        app::ReadRoadAvoidances(*roads, read);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].name, "New");
        EXPECT_NE(said.find(d.said), std::string::npos) << said;
        // Removed again, so that the next case meets only its own damage.
        old.DeleteValue(d.value);
    }
}

// A road stored by a version that kept its polyline and links in one binary value each
// ("PolylinePoints": latitude and longitude, "AvoidedLinks": four ids, 32-bit little-endian) is
// read whole; saving the set again writes it in the sub-key layout, nothing lost on the way; a
// link another program adds as a sub-key is read although the binary value does not hold it.
TEST_F(AppRoutePrefs, AvoidancesKeptAsBinaryValuesAreReadAndSavedAgainInTheSubKeyLayout)
{
    // Puts the lowest byte first by shifting, whatever the byte order of the machine: -100, as
    // 0xFFFFFF9C, becomes 9C FF FF FF.
    const auto words = [](std::initializer_list<std::uint32_t> values) {
        std::string bytes;
        for (std::uint32_t v : values)
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return bytes;
    };
    const win::RegKey_t packed(*roads, "1600000000_0", kCreate);
    packed.SetString("Name", "Packed");
    win::detail::WriteValue<std::uint32_t>(packed, "ProductId", 7);
    // An empty sub-key beside the binary value must not be taken for a polyline without points;
    // the two packed points are still expected.
    win::RegKey_t(packed, "Polyline", kCreate);
    const std::string points = words({100, static_cast<std::uint32_t>(-100), 200, static_cast<std::uint32_t>(-200)});
    const std::string links = words({5, 6, 7, 8, 9, 10, 11, 12});
    packed.SetValue("PolylinePoints", win::kRegBinary, points.data(), static_cast<std::uint32_t>(points.size()));
    packed.SetValue("AvoidedLinks", win::kRegBinary, links.data(), static_cast<std::uint32_t>(links.size()));

    // A failed ASSERT leaves only this lambda, and the test itself goes on.
    const auto check = [](const std::vector<app::RoadAvoidance_t>& read) {
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].name, "Packed");
        EXPECT_EQ(read[0].productId, 7u);
        ASSERT_EQ(read[0].polyline.size(), 2u);
        EXPECT_EQ(read[0].polyline[1].GetLatitude(), 200);
        EXPECT_EQ(read[0].polyline[1].GetLongitude(), -200);
        ASSERT_EQ(read[0].links.size(), 2u);
        EXPECT_TRUE((read[0].links[0] == app::AvoidedLink_t{5, 6, 7, 8}));
        EXPECT_TRUE((read[0].links[1] == app::AvoidedLink_t{9, 10, 11, 12}));
    };
    std::vector<app::RoadAvoidance_t> read;
    app::ReadRoadAvoidances(*roads, read);
    check(read);
    // Saving replaces the stored set, so the packed item's key gives way to a new one and the
    // count stays at one.
    app::SaveRouteAvoidances(*areas, *roads, {}, read);
    ASSERT_EQ(roads->CountSubKeys(), 1u);
    const win::RegKey_t saved = win::RegKey_t::OpenSubKeyAt(*roads, 0);
    EXPECT_EQ(win::RegKey_t(saved, "Polyline", kCreate).CountSubKeys(), 2u);
    EXPECT_EQ(win::RegKey_t(saved, "Avoidances", kCreate).CountSubKeys(), 2u);
    std::vector<app::RoadAvoidance_t> again;
    app::ReadRoadAvoidances(*roads, again);
    check(again);
    // A program that knows only the sub-keys adds a link: the sub-keys are what is read then.
    const win::RegKey_t third(win::RegKey_t(saved, "Avoidances", kCreate), "000000002", kCreate);
    for (const char* name : {"MapId", "LinkId", "StartNodeId", "StopNodeId"}) win::detail::WriteValue<std::uint32_t>(third, name, 13);
    app::ReadRoadAvoidances(*roads, again);
    ASSERT_EQ(again.size(), 1u);
    ASSERT_EQ(again[0].links.size(), 3u);
    EXPECT_TRUE((again[0].links[1] == app::AvoidedLink_t{9, 10, 11, 12}));
    EXPECT_TRUE((again[0].links[2] == app::AvoidedLink_t{13, 13, 13, 13}));
}

TEST_F(AppRoutePrefs, ReadingFillsGapsWritesNothingElseAndLeavesADamagedItemOut)
{
    // An area item of a name only, a road item of nothing.
    const win::RegKey_t area(*areas, "1_0", kCreate);
    area.SetString("Name", "Bare");
    win::RegKey_t(*roads, "1_0", kCreate);
    std::vector<app::AreaAvoidance_t> areaSet;
    std::vector<app::RoadAvoidance_t> roadSet;
    app::ReadAreaAvoidances(*areas, areaSet);
    app::ReadRoadAvoidances(*roads, roadSet);
    ASSERT_EQ(areaSet.size(), 1u);
    EXPECT_EQ(areaSet[0].name, "Bare");
    ASSERT_EQ(roadSet.size(), 1u);
    // Opened for reading, so that this line cannot create the key; what is found in it was filled
    // in by the read above.
    const win::RegKey_t road(*roads, "1_0", win::RegKey_t::KeyReader_t());
    EXPECT_TRUE(road.HasValue("ProductId"));
    EXPECT_TRUE(road.HasSubKey("Polyline"));
    EXPECT_TRUE(road.HasSubKey("Avoidances"));

    // Complete items: reading again writes nothing.
    app::WriteRoadAvoidance(*roads, roadSet[0], std::vector<geo::Position_t>(50, geo::Position_t(5, 5)),
                            std::vector<app::AvoidedLink_t>(100, app::AvoidedLink_t{1, 2, 3, 4}));
    // The first configuration is made before the measurement, so that any gaps still open are
    // filled by then and the later reads have nothing to write.
    app::RoutePreferences_t prefs(*routing);
    (void)prefs.GetRouteConfig(0, false, *areas, *roads);
    const std::uintmax_t before = StoreBytes();
    for (int i = 0; i < 3; ++i) (void)prefs.GetRouteConfig(0, false, *areas, *roads);
    EXPECT_EQ(StoreBytes(), before);

    // A latitude beyond the poles: that item is left out, the others are read.
    const win::RegKey_t bad(*areas, "0_0", kCreate);
    app::WriteAreaAvoidance(*areas, "Fine", geo::Box_t(geo::Position_t(10, 10), geo::Position_t(0, 0)));
    const win::RegKey_t ne(win::RegKey_t(bad, "Box", kCreate), "NE", kCreate);
    // Five units past the pole, in an item that otherwise holds only gaps.
    win::detail::WriteValue<std::int32_t>(ne, "Lat", (1 << 30) + 5);
    app::ReadAreaAvoidances(*areas, areaSet);
    ASSERT_EQ(areaSet.size(), 2u);
    EXPECT_NE(areaSet[0].name, areaSet[1].name);
    for (const auto& area : areaSet) EXPECT_TRUE(area.name == "Bare" || area.name == "Fine") << area.name;
    EXPECT_NO_THROW((void)prefs.GetRouteConfig(0, false, *areas, *roads));
}

TEST_F(AppRoutePrefs, SavingTheSetIsOneTransaction)
{
    app::WriteAreaAvoidance(*areas, "Old", geo::Box_t(geo::Position_t(10, 10), geo::Position_t(0, 0)));
    // The save takes the full set: "Old" is not in it and is therefore gone afterwards.
    std::vector<app::AreaAvoidance_t> areaSet{{"New", geo::Box_t(geo::Position_t(20, 20), geo::Position_t(0, 0))}};
    app::RoadAvoidance_t road;
    road.name = "Road";
    app::SaveRouteAvoidances(*areas, *roads, areaSet, {road});
    std::vector<app::AreaAvoidance_t> read;
    app::ReadAreaAvoidances(*areas, read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "New");

    // A set that fails part-way (an empty box) leaves the stored one as it was.
    areaSet.push_back({"Broken", geo::Box_t()});
    // "New" comes before "Broken" in the set, and the list of roads is empty. Without the
    // roll-back the stored road could be lost, which the count of one at the end rules out.
    EXPECT_ANY_THROW(app::SaveRouteAvoidances(*areas, *roads, areaSet, {}));
    app::ReadAreaAvoidances(*areas, read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "New");
    EXPECT_EQ(roads->CountSubKeys(), 1u);
}

} // namespace

namespace {

// Right after a save the set saved is what reads give, without reading the store: the same
// items in the same order (the store's order of item keys, "_10" before "_2") as a read of the
// store gives once another program has written to it.
TEST_F(AppRoutePrefs, TheSetJustSavedIsReadWithoutTheStore)
{
    std::vector<app::AreaAvoidance_t> areaSet;
    // Twelve items bring the counter in the key names up to 11, the least that shows text order at
    // work: 0, 1, 10, 11, 2 and so on. Index 2 is therefore "Area 10".
    for (int i = 0; i < 12; ++i)
        areaSet.push_back({"Area " + std::to_string(i), geo::Box_t(geo::Position_t(100 + i, 100), geo::Position_t(i, 0))});
    std::vector<app::RoadAvoidance_t> roadSet(2);
    for (std::uint32_t i = 0; i < roadSet.size(); ++i) {
        roadSet[i].name = "Road " + std::to_string(i);
        roadSet[i].productId = 7 + i;
        roadSet[i].start = geo::Position_t(1000, 2000);
        roadSet[i].stop = geo::Position_t(-1000, -2000);
        roadSet[i].polyline = {roadSet[i].start, roadSet[i].stop};
        // 99, 5 and 6 go into the fields that are not stored. The kept set must have dropped them
        // just as a read of the store does, or the comparison of the links at the end fails.
        for (std::uint32_t k = 0; k < 3; ++k) roadSet[i].links.push_back(app::AvoidedLink_t{1, 10 * i + k, k, k + 1, 99, 5, 6});
    }
    app::SaveRouteAvoidances(*areas, *roads, areaSet, roadSet);
    // Starting point for both measurements below: the two reads after the save must add fewer than
    // 100 units of work, and the total passes 100 only once the store is really read.
    const std::uint64_t work = store->WorkDone();
    std::vector<app::AreaAvoidance_t> keptAreas, readAreas;
    std::vector<app::RoadAvoidance_t> keptRoads, readRoads;
    app::ReadAreaAvoidances(*areas, keptAreas);
    app::ReadRoadAvoidances(*roads, keptRoads);
    EXPECT_LT(store->WorkDone() - work, 100u) << "the saved set, not a read of the store";

    {
        const auto other = std::make_shared<pal::Registry_t>(store->Path());
        // The key written has nothing to do with avoidances: any commit from outside is enough to
        // make the kept set stale.
        win::RegKey_t(win::RegKey_t(other, "HKEY_CURRENT_USER"), "Software\\Velmor\\Elsewhere", kCreate).SetString("Touch", "1");
    }
    app::ReadAreaAvoidances(*areas, readAreas);
    app::ReadRoadAvoidances(*roads, readRoads);
    EXPECT_GT(store->WorkDone() - work, 100u) << "read from the store after another program wrote";
    ASSERT_EQ(keptAreas.size(), readAreas.size());
    EXPECT_EQ(readAreas[1].name, "Area 1");
    EXPECT_EQ(readAreas[2].name, "Area 10") << "the store's order of item keys";
    for (std::size_t i = 0; i < readAreas.size(); ++i) {
        EXPECT_EQ(keptAreas[i].name, readAreas[i].name);
        const geo::Box_t& a = keptAreas[i].box;
        const geo::Box_t& b = readAreas[i].box;
        EXPECT_TRUE(a.North() == b.North() && a.South() == b.South() && a.East() == b.East() && a.West() == b.West()) << i;
    }
    ASSERT_EQ(keptRoads.size(), readRoads.size());
    for (std::size_t i = 0; i < readRoads.size(); ++i) {
        EXPECT_EQ(keptRoads[i].name, readRoads[i].name);
        EXPECT_EQ(keptRoads[i].productId, readRoads[i].productId);
        EXPECT_EQ(keptRoads[i].start, readRoads[i].start);
        EXPECT_EQ(keptRoads[i].stop, readRoads[i].stop);
        EXPECT_EQ(keptRoads[i].polyline, readRoads[i].polyline);
        EXPECT_EQ(keptRoads[i].links, readRoads[i].links) << "only the four stored fields";
    }
}

// The set is kept between reads only while the store is unchanged: a change through this
// store, a rolled-back batch and a commit of another program on the file are all seen.
TEST_F(AppRoutePrefs, RepeatedReadsSeeEveryChangeOfTheStore)
{
    app::WriteAreaAvoidance(*areas, "One", geo::Box_t(geo::Position_t(10, 10), geo::Position_t(0, 0)));
    // Reads the set anew at each call, so every expectation below tests whether the kept set was
    // renewed in time.
    const auto names = [&] {
        std::vector<app::AreaAvoidance_t> read;
        app::ReadAreaAvoidances(*areas, read);
        std::vector<std::string> out;
        for (const auto& area : read) out.push_back(area.name);
        return out;
    };
    EXPECT_EQ(names(), std::vector<std::string>{"One"});
    EXPECT_EQ(names(), std::vector<std::string>{"One"});

    app::WriteAreaAvoidance(*areas, "Two", geo::Box_t(geo::Position_t(20, 20), geo::Position_t(0, 0)));
    EXPECT_EQ(names().size(), 2u);

    {
        const win::RegBatch_t batch(*areas);  // not committed
        app::WriteAreaAvoidance(*areas, "Gone", geo::Box_t(geo::Position_t(30, 30), geo::Position_t(0, 0)));
        // The open batch sees its own write. Its end without a commit takes "Gone" back, and the
        // set kept from this read has to go with it.
        EXPECT_EQ(names().size(), 3u);
    }
    EXPECT_EQ(names().size(), 2u);

    // Another program renames an item on the file.
    {
        // A second Registry_t on the same file stands in for the other program; the change does
        // not pass through this fixture's store object.
        const auto other = std::make_shared<pal::Registry_t>(store->Path());
        const win::RegKey_t otherRoot(other, "HKEY_CURRENT_USER");
        const win::RegKey_t otherAreas(otherRoot, "Software\\Velmor\\Common\\RouteAvoidances\\Areas", kCreate);
        win::RegKey_t::OpenSubKeyAt(otherAreas, 0).SetString("Name", "Renamed");
    }
    const std::vector<std::string> after = names();
    EXPECT_NE(std::find(after.begin(), after.end(), "Renamed"), after.end());

    // Another store's set below its own keys is not this one.
    support::TempDir_t otherDir;
    const auto second = std::make_shared<pal::Registry_t>(otherDir / "user.db");
    // The key path is the same as in the first store, so the kept set has to be tied to the store
    // as well as to the path; otherwise the first store's areas would turn up here.
    const win::RegKey_t secondAreas(win::RegKey_t(second, "HKEY_CURRENT_USER"), "Software\\Velmor\\Common\\RouteAvoidances\\Areas",
                                    kCreate);
    std::vector<app::AreaAvoidance_t> read;
    app::ReadAreaAvoidances(secondAreas, read);
    EXPECT_TRUE(read.empty());
}

} // namespace
