// Map display settings: defaults, stored values of the wrong type or range, the old distance
// setting and the locale defaults.

#include "map/MAP_Registry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MapRegistry : public ::testing::Test {
protected:
    support::TempDir_t dir_;
    std::shared_ptr<pal::Registry_t> store_ = std::make_shared<pal::Registry_t>(dir_ / "user-registry.db");
    win::RegKey_t root_{store_, "HKEY_CURRENT_USER"};
    win::RegKey_t key_{root_, "Software\\Velmor\\Tarvik\\Settings", win::RegKey_t::KeyCreator_t()};
    void PutInt(const std::string& name, std::int32_t v)
    {
        std::uint8_t b[4];
        win::RegCodec_t<std::int32_t>::Encode(v, b);
        key_.SetValue(name, win::kRegBinary, b, 4);
    }
};

TEST_F(MapRegistry, DefaultsAreWrittenWithTheirTypes)
{
    const map::Registry_t r(key_, map::DefaultUnits_t{});
    EXPECT_EQ(r.mruProduct.Get(), 1u);
    EXPECT_TRUE(r.displayDemShading.Get());
    EXPECT_EQ(r.displayTracks.Get(), map::Registry_t::DisplayUserData_t::All);  // the tracks a user imports show
    EXPECT_EQ(r.distanceUnitsType.Get(), mat::DistUnitsTypes_t::Metric);
    ASSERT_TRUE(key_.TryQueryValue("DisplayTracks  "));  // the name ends in two blanks
    EXPECT_EQ(key_.TryQueryValue("MRUProduct")->type, win::kRegDword);
    EXPECT_EQ(key_.TryQueryValue("DisplaySectors")->bytes.size(), 1u);
}

TEST_F(MapRegistry, WrongTypesAndOutOfRangeValuesBecomeDefaults)
{
    const std::uint32_t dword = 0;
    key_.SetValue("DisplaySoundings", win::kRegDword, &dword, 4);  // a bool is one binary byte
    key_.SetValue("MRUProduct", win::kRegBinary, "\x05", 1);       // a DWORD stored as binary
    PutInt("DepthUnits", 7);
    PutInt("DisplayServices", -1);
    PutInt("TemperatureUnits", 1);  // within range: kept
    {
        const map::Registry_t r(key_, map::DefaultUnits_t{});
        EXPECT_TRUE(r.displaySoundings.Get());
        EXPECT_EQ(r.mruProduct.Get(), 1u);
        EXPECT_EQ(r.depthUnits.Get(), 1);
        EXPECT_EQ(r.displayServices.Get(), map::Registry_t::Display_t::Automatic);
        EXPECT_EQ(r.temperatureUnits.Get(), 1);
    }
    // Written back: the next start reads the defaults as stored values.
    EXPECT_EQ(key_.TryQueryValue("DepthUnits")->bytes, std::string("\x01\0\0\0", 4));
    EXPECT_EQ(key_.TryQueryValue("DisplaySoundings")->type, win::kRegBinary);
}

TEST_F(MapRegistry, OldDistanceSettingIsMigratedOnce)
{
    struct Case {
        const char* stored;
        mat::DistUnitsTypes_t want;
    } cases[] = {{"Nautical", mat::DistUnitsTypes_t::Nautical},
                 {"Statute", mat::DistUnitsTypes_t::Statute},
                 {"Furlongs", mat::DistUnitsTypes_t::Metric}};
    for (const Case& c : cases) {
        PutInt("DistanceUnitsType", 3);
        key_.SetString("DistanceUnits", c.stored);
        const map::Registry_t r(key_, map::DefaultUnits_t{});
        EXPECT_EQ(r.distanceUnitsType.Get(), c.want) << c.stored;
        EXPECT_FALSE(key_.HasValue("DistanceUnits")) << c.stored;
    }
}

// Worked values from the definitions of the units (international foot and fathom), not from our
// tables: 10 m is 32.808 ft and 5.468 fathoms; 100 C is 212 F, -40 C is -40 F.
TEST_F(MapRegistry, DepthAndTemperatureConvertersFollowTheStoredUnits)
{
    struct DepthCase {
        std::int32_t stored;
        double shownFor10m;
    } depths[] = {{0, 10.0 / 0.3048}, {1, 10.0}, {2, 10.0 / 1.8288}};
    for (const DepthCase& c : depths) {
        PutInt("DepthUnits", c.stored);
        const map::Registry_t r(key_, map::DefaultUnits_t{});
        EXPECT_NEAR(r.GetDepthConverter().BaseToLarge(10.0), c.shownFor10m, 1e-9) << c.stored;
        EXPECT_NEAR(r.GetDepthConverter().LargeToBase(c.shownFor10m), 10.0, 1e-9) << c.stored;
    }
    struct TempCase {
        std::int32_t stored;
        double celsius, shown;
    } temps[] = {{0, 100.0, 100.0}, {1, 100.0, 212.0}, {1, -40.0, -40.0}, {1, 0.0, 32.0}};
    for (const TempCase& c : temps) {
        PutInt("TemperatureUnits", c.stored);
        const map::Registry_t r(key_, map::DefaultUnits_t{});
        EXPECT_NEAR(r.GetTemperatureConverter().BaseToSmall(c.celsius), c.shown, 1e-9) << c.stored << " " << c.celsius;
        EXPECT_NEAR(r.GetTemperatureConverter().SmallToBase(c.shown), c.celsius, 1e-9) << c.stored;
    }
    // A unit stored out of range reads as the default and converts as that unit.
    PutInt("DepthUnits", 7);
    map::DefaultUnits_t feetFirst;
    feetFirst.depth = 0;
    const map::Registry_t r(key_, feetFirst);
    EXPECT_NEAR(r.GetDepthConverter().BaseToLarge(0.3048), 1.0, 1e-12);
}

TEST(MapDefaultUnits, FromTheLocaleTerritory)
{
    const map::DefaultUnits_t us = map::DefaultUnits_t::FromLocaleName("en_US.UTF-8");
    EXPECT_EQ(us.distance, 0);
    EXPECT_EQ(us.temperature, 1);
    const map::DefaultUnits_t de = map::DefaultUnits_t::FromLocaleName("de_DE.UTF-8");
    EXPECT_EQ(de.distance, 1);
    EXPECT_EQ(de.temperature, 0);
    EXPECT_EQ(map::DefaultUnits_t::FromLocaleName("C").distance, 1);
}

} // namespace
