/*
 * Checks how the time settings are kept in the registry and how the user's time format follows the
 * locale. Most tests prepare raw values under a key in a scratch store and construct
 * TimeSettings_t on it, which reads them and at once writes back defaults or converted values
 * where needed. They then look at the stored bytes, or construct a second object to see what
 * lasted. Two tests work without the fixture, on the process-wide settings and on LC_ALL.
 */
#include "win/WIN_TimeSettings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

namespace {

class WinTimeSettings : public ::testing::Test {
protected:
    // The order of these members matters. Each one uses the one before it, and they are destroyed
    // in reverse, so the fixture lets go of the store before the folder goes.
    support::TempDir_t dir_;
    std::shared_ptr<pal::Registry_t> store_ = std::make_shared<pal::Registry_t>(dir_ / "user-registry.db");
    win::RegKey_t root_{store_, "HKEY_CURRENT_USER"};
    win::RegKey_t key_{root_, "Software\\Velmor\\Tarvik\\Settings", win::RegKey_t::KeyCreator_t()};

    // A missing value comes back as the text "<missing>", which equals none of the expected byte
    // strings. A wrong type is recorded as a failure, but the bytes are still returned for
    // comparison.
    std::string Stored(const std::string& name, std::uint32_t type)
    {
        const auto data = key_.TryQueryValue(name);
        if (!data) return "<missing>";
        EXPECT_EQ(data->type, type) << name;
        return data->bytes;
    }
};

// Appending one char at a time keeps zero bytes, where a string made from a plain literal would
// end at the first one.
std::string Bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

TEST_F(WinTimeSettings, DefaultsAreWrittenAtOnce)
{
    const win::TimeSettings_t s(key_);
    EXPECT_TRUE(s.useLocalTime.Get());
    EXPECT_EQ(s.userUtcOffset.Get().GetSeconds(), 0.0);
    EXPECT_EQ(Stored("UseLocalTime", win::kRegBinary), Bytes({1}));
    // The double 0.0 is eight zero bytes, so the length is given explicitly.
    EXPECT_EQ(Stored("UserUtcOffset", win::kRegBinary), std::string(8, '\0'));
}

TEST_F(WinTimeSettings, ChangesAreStoredAndReadBack)
{
    {
        win::TimeSettings_t s(key_);
        s.useLocalTime.Set(false);
        s.userUtcOffset.Set(glo::TimeSpan_t(3600));
    }
    // 3600.0 is 0x40AC200000000000, stored little-endian.
    EXPECT_EQ(Stored("UserUtcOffset", win::kRegBinary), Bytes({0, 0, 0, 0, 0, 0x20, 0xac, 0x40}));
    EXPECT_EQ(Stored("UseLocalTime", win::kRegBinary), Bytes({0}));
    const win::TimeSettings_t again(key_);
    EXPECT_FALSE(again.useLocalTime.Get());
    EXPECT_EQ(again.userUtcOffset.Get().GetSeconds(), 3600.0);
}

TEST_F(WinTimeSettings, BadStoredValuesBecomeDefaults)
{
    const std::uint32_t dword = 0;
    // Two kinds of damage: a value of the wrong type, and one of the right type whose 3 bytes fit
    // no known form of the offset.
    key_.SetValue("UseLocalTime", win::kRegDword, &dword, 4);
    key_.SetValue("UserUtcOffset", win::kRegBinary, "\x01\x02\x03", 3);
    {
        const win::TimeSettings_t s(key_);
        EXPECT_TRUE(s.useLocalTime.Get());
        EXPECT_EQ(s.userUtcOffset.Get().GetSeconds(), 0.0);
    }
    EXPECT_EQ(Stored("UseLocalTime", win::kRegBinary), Bytes({1}));

    // A stored NaN would make every time shown at the offset fail.
    std::uint8_t nan[8];
    // This value has the right type and the right 8 bytes, so only a look at the number itself can
    // turn it down.
    win::RegCodec_t<double>::Encode(std::numeric_limits<double>::quiet_NaN(), nan);
    key_.SetValue("UserUtcOffset", win::kRegBinary, nan, 8);
    const win::TimeSettings_t s(key_);
    EXPECT_EQ(s.userUtcOffset.Get().GetSeconds(), 0.0);
    EXPECT_EQ(Stored("UserUtcOffset", win::kRegBinary), std::string(8, '\0'));
}

// The test program's standard keys live in a scratch folder (see the registry tests).
TEST(WinTimeSettingsProcessWide, LiveUnderTheApplicationSettingsKey)
{
    win::TimeSettings_t& s = win::GetTimeSettings();
    EXPECT_EQ(&s, &win::GetTimeSettings());
    EXPECT_TRUE(win::AppSettingsKey().HasValue("UseLocalTime"));
    EXPECT_TRUE(win::AppSettingsKey().HasValue("UserUtcOffset"));
}

TEST(WinUserTimeFormat, TellsTwelveFromTwentyFourHours)
{
    {
        support::ScopedEnv_t env("LC_ALL", "de_DE.UTF-8");
        const win::UserTimeFormat_t f = win::GetUserTimeFormat();
        // HH is the 24-hour clock with a leading zero. In the English format below, h is the
        // 12-hour clock without one, and tt is the AM/PM mark.
        EXPECT_EQ(f.format, "HH:mm:ss");
        EXPECT_EQ(f.separator, ":");
        EXPECT_FALSE(f.is12Hour);
    }
    {
        support::ScopedEnv_t env("LC_ALL", "en_US.UTF-8");
        const win::UserTimeFormat_t f = win::GetUserTimeFormat();
        EXPECT_EQ(f.format, "h:mm:ss tt");
        EXPECT_TRUE(f.is12Hour);
    }
}

} // namespace

// The time page of earlier builds kept the offset itself as 4 bytes of minutes under the same
// key: the user's offset is taken over in seconds, never replaced by the default.
TEST_F(WinTimeSettings, AnOffsetStoredInMinutesIsTakenOver)
{
    // The seconds are the minutes times 60: 120 gives 7200 and -330 gives -19800, which needs the
    // sign kept. The zero case makes sure that a real 0 is converted as well.
    const struct {
        std::int32_t minutes;
        double seconds;
    } cases[] = {{120, 7200}, {-330, -19800}, {0, 0}, {13 * 60, 46800}};
    for (const auto& c : cases) {
        std::uint8_t minutes[4];
        win::RegCodec_t<std::int32_t>::Encode(c.minutes, minutes);
        key_.SetValue("UserUtcOffset", win::kRegBinary, minutes, 4);
        const win::TimeSettings_t s(key_);
        EXPECT_EQ(s.userUtcOffset.Get().GetSeconds(), c.seconds) << c.minutes;
        // The value must already be in the 8-byte form. The size tells the two forms apart, so the
        // second object below reads 7200 as seconds and does not multiply it by 60 again.
        EXPECT_EQ(Stored("UserUtcOffset", win::kRegBinary).size(), 8u) << c.minutes;
        const win::TimeSettings_t again(key_);
        EXPECT_EQ(again.userUtcOffset.Get().GetSeconds(), c.seconds) << c.minutes;
    }
}
