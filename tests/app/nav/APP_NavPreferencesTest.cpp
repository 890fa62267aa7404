// The navigation settings over a registry of their own: the values a fresh key gets, damaged
// values (of the wrong size or type) taken as absent and rewritten, the stored position and
// almanac read back as written, the misspelt almanac value removed.

#include "app/nav/APP_NavPreferences.h"

#include "support/TestSupport.h"
#include "win/WIN_Exception.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// These tests check which registry values the navigation and voice settings write, drop and read
// back. The fixture opens a registry file in a temporary folder and keeps two keys on it: the
// settings key handed to the classes under test, and the "Navigation" key below it, where their
// values land. A test plants raw values through the lower key, constructs the preferences on the
// upper one, then compares the getters with what is stored. Planting comes first because
// construction already changes the key.
const win::RegKey_t::KeyCreator_t kCreate;

class AppNavPreferences : public ::testing::Test {
protected:
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (std::uint32_t i = 0; i < navigation.GetValueCount(); ++i) names.insert(navigation.GetValueName(i));
        return names;
    }
    // Gives 0 for a missing value and for an empty one alike, so checks that a value is gone go
    // through Names() instead.
    std::size_t StoredSize(const std::string& name) const
    {
        const auto data = navigation.TryQueryValue(name);
        return data ? data->bytes.size() : 0;
    }

    // Declaration order matters here: the store needs the folder's path and the keys need the
    // store. Destruction runs in reverse, so the fixture lets go of its keys and registry before
    // the folder object ends.
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir.Path() + "/user.db");
    win::RegKey_t settings{win::RegKey_t(store, "HKCU"), "Software\\Velmor\\Tarvik\\Settings", kCreate};
    win::RegKey_t navigation{settings, "Navigation", kCreate};
};

TEST_F(AppNavPreferences, AFreshKeyGetsTheValuesThatHaveDefaults)
{
    app::NavPreferences_t prefs(settings);
    app::VoiceSettings_t voice({}, settings);
    // The whole set is compared, so an extra value fails the test as a missing one does. The
    // position, bearing and almanac have no default and must not appear.
    const std::set<std::string> expected{"OffroadRecalc",   "RecordTrack",      "OffRouteThreshold", "WatchdogTimeout",
                                         "ShowPvtVessel",   "ShowSearchCircle", "PromptDistance",    "VoicePromptAlert",
                                         "VoiceMode"};
    EXPECT_EQ(expected, Names());
    EXPECT_EQ(app::NavPreferences_t::kRecalcAtOnce, prefs.offroadRecalc.Get());
    EXPECT_TRUE(prefs.GetRecordTrack());
    EXPECT_EQ(6u, prefs.offRouteThreshold.Get());
    EXPECT_EQ(3000u, prefs.watchdogTimeout.Get());
    EXPECT_FALSE(prefs.GetShowPvtVessel());
    EXPECT_FALSE(prefs.showSearchCircle.Get());
    EXPECT_EQ(50, prefs.promptDistance.Get());
    EXPECT_TRUE(voice.voicePromptAlert.Get());
    EXPECT_EQ(2, voice.voiceMode.Get());
    EXPECT_FALSE(prefs.GetLastPosition().IsSet());
    EXPECT_FALSE(prefs.GetLastBearing().IsSet());
    EXPECT_FALSE(prefs.GetAlmanac().IsSet());
    // Sizes as stored: 4-byte numbers, 1-byte flags.
    EXPECT_EQ(4u, StoredSize("OffroadRecalc"));
    EXPECT_EQ(4u, StoredSize("PromptDistance"));
    EXPECT_EQ(1u, StoredSize("VoiceMode"));
    EXPECT_THROW(voice.GetInstallDir(), win::RegError_t);
    // The factor is relative to the default of 50: 50 gives 1.0 and 100 gives 2.0.
    EXPECT_DOUBLE_EQ(1.0, prefs.PromptDistanceFactor());
    prefs.promptDistance.Set(100);
    EXPECT_DOUBLE_EQ(2.0, prefs.PromptDistanceFactor());
}

// A value of the wrong size: the default is written in its place; one without a default is
// removed and reads as never stored, so that nothing fails on it later.
TEST_F(AppNavPreferences, ADamagedValueCountsAsAbsentAndIsRewritten)
{
    struct Case_t {
        const char* name;
        std::uint32_t type;
        std::string bytes;
    };
    // The explicit lengths keep the zero bytes, at which a plain literal would end.
    // "PromptDistance" is wrong twice over: a string type, and two bytes where four are stored.
    const Case_t cases[] = {{"OffRouteThreshold", win::kRegBinary, std::string("\x09\x00", 2)},
                            {"PromptDistance", win::kRegSz, "70"},
                            {"RecordTrack", win::kRegBinary, std::string("\x00\x00", 2)},
                            {"LastPosition", win::kRegBinary, std::string(16, '\x01')},
                            {"LastBearing", win::kRegBinary, std::string(4, '\x01')},
                            {"NewAlmanac", win::kRegBinary, std::string(100, '\x02')}};
    for (const Case_t& c : cases) navigation.SetValue(c.name, c.type, c.bytes.data(), std::uint32_t(c.bytes.size()));
    app::NavPreferences_t prefs(settings);
    EXPECT_EQ(6u, prefs.offRouteThreshold.Get());
    EXPECT_EQ(4u, StoredSize("OffRouteThreshold"));
    EXPECT_EQ(50, prefs.promptDistance.Get());
    EXPECT_EQ(win::kRegBinary, navigation.TryQueryValue("PromptDistance")->type);
    EXPECT_TRUE(prefs.GetRecordTrack());
    EXPECT_EQ(1u, StoredSize("RecordTrack"));
    EXPECT_FALSE(prefs.GetLastPosition().IsSet());
    EXPECT_FALSE(prefs.GetLastBearing().IsSet());
    EXPECT_FALSE(prefs.GetAlmanac().IsSet());
    for (const char* gone : {"LastPosition", "LastBearing", "NewAlmanac"}) EXPECT_EQ(0u, Names().count(gone)) << gone;
    // Stored anew, the values are there for the next run.
    prefs.SetLastPosition(geo::Position_t(0x10000000, -0x20000000, 312.0));
    prefs.SetLastBearing(271.5);
    // A second object on the same key has to get the values from the registry, not from the memory
    // of the first.
    app::NavPreferences_t next(settings);
    ASSERT_TRUE(next.GetLastPosition().IsSet());
    // The elevation of 312 given above is lost: the eight stored bytes hold latitude and longitude
    // only.
    EXPECT_EQ(geo::Position_t(0x10000000, -0x20000000), next.GetLastPosition().Get());
    EXPECT_FALSE(next.GetLastPosition().Get().GetElevation().IsSet());
    EXPECT_EQ(8u, StoredSize("LastPosition"));
    EXPECT_DOUBLE_EQ(271.5, next.GetLastBearing().Get());
}

// The stored bytes of a position: latitude then longitude, each 32-bit little-endian; a latitude
// beyond the poles is no position.
TEST_F(AppNavPreferences, TheStoredPositionIsTwoSemicircleWords)
{
    const std::string bytes("\x00\x00\x00\x20\xff\xff\xff\xff", 8);
    navigation.SetValue("LastPosition", win::kRegBinary, bytes.data(), 8);
    EXPECT_EQ(geo::Position_t(0x20000000, -1), app::NavPreferences_t(settings).GetLastPosition().Get());
    // Read as little-endian this latitude is 0x40000001. With 2^31 semicircles to 180 degrees,
    // 0x40000000 is exactly 90, so this is one unit past the pole.
    const std::string pole("\x01\x00\x00\x40\x00\x00\x00\x00", 8);
    navigation.SetValue("LastPosition", win::kRegBinary, pole.data(), 8);
    EXPECT_FALSE(app::NavPreferences_t(settings).GetLastPosition().IsSet());
}

TEST_F(AppNavPreferences, TheAlmanacIsStoredAsThirtyTwoRecordsAndTheMisspeltValueGoes)
{
    navigation.SetValue("NewAlamanac", win::kRegBinary, "x", 1);
    ioa::Almanac_t almanac;
    almanac[3].hasSatelliteNumber = true;
    almanac[3].satelliteNumber = 4;
    almanac[3].week = 2345;
    almanac[3].parameters[9] = -1.25f;
    almanac[31].hasHealth = true;
    almanac[31].health = 7;
    {
        app::NavPreferences_t prefs(settings);
        EXPECT_EQ(0u, Names().count("NewAlamanac"));
        prefs.SetAlmanac(almanac);
    }
    // 32 records of 56 bytes make 1792. Record 3 therefore starts at byte 168 and record 31 at
    // 1736.
    ASSERT_EQ(1792u, StoredSize("NewAlmanac"));
    const std::string raw = navigation.TryQueryValue("NewAlmanac")->bytes;
    EXPECT_EQ(31, raw[3 * 56 + 4]);  // the packet id
    EXPECT_EQ(1, raw[3 * 56 + 8]);
    EXPECT_EQ(4, raw[3 * 56 + 9]);
    // The week is stored low byte first: 2345 is 0x0929, so 0x29 then 0x09, or 41 + 9 * 256.
    EXPECT_EQ(2345, std::uint8_t(raw[3 * 56 + 10]) | std::uint8_t(raw[3 * 56 + 11]) << 8);
    EXPECT_EQ(7, raw[31 * 56 + 53]);
    // Held by value, as the preferences object is a temporary that ends with this statement.
    const ioa::Almanac_t back = app::NavPreferences_t(settings).GetAlmanac().Get();
    EXPECT_EQ(2345, back[3].week);
    EXPECT_FLOAT_EQ(-1.25f, back[3].parameters[9]);
    EXPECT_TRUE(back[31].hasHealth);
    EXPECT_EQ(7, back[31].health);
    EXPECT_FALSE(back[0].hasSatelliteNumber);
    // Record 0 was never filled in, yet carries the packet id 31, which a record has by default.
    EXPECT_EQ(31, back[0].id);
}

} // namespace
