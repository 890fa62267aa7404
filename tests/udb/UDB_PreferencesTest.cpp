// The waypoint preferences in a registry store of the test's own.
#include "udb/UDB_WaypointPreferences.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace udb;

// Runs the waypoint preferences against a registry store in a temporary folder, so that each test
// starts from an empty store. The tests put raw values under the settings key, construct the
// preferences on that key, then compare what the object returns with the bytes now in the store.
// The members depend on each other in declaration order: folder, store, root key, settings key.
class UdbPreferences : public ::testing::Test {
protected:
    support::TempDir_t dir_;
    std::shared_ptr<pal::Registry_t> store_ = std::make_shared<pal::Registry_t>(dir_ / "user-registry.db");
    win::RegKey_t root_{store_, "HKEY_CURRENT_USER"};
    win::RegKey_t settings_{root_, "Software\\Velmor\\Tarvik\\Settings", win::RegKey_t::KeyCreator_t()};

    // A missing value comes back as "<missing>", so a comparison fails with readable text. A wrong
    // registry type is reported but the bytes are still returned.
    std::string Stored(const std::string& sub, const std::string& value, std::uint32_t type)
    {
        const win::RegKey_t key(settings_, sub, win::RegKey_t::KeyCreator_t());
        const auto data = key.TryQueryValue(value);
        if (!data) return "<missing>";
        EXPECT_EQ(data->type, type) << value;
        return data->bytes;
    }
    void StoreBinary(const std::string& value, std::int32_t number)
    {
        win::RegKey_t key(settings_, "Waypoint", win::RegKey_t::KeyCreator_t());
        win::RegValue_t<std::int32_t>(key, value, number).Set(number);
    }
};

std::string Le32(std::uint32_t v)
{
    // The braces build the string from four characters, so zero bytes count: 18 gives 12 00 00 00
    // in hex, with length 4.
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

TEST_F(UdbPreferences, DefaultsAreWrittenOnFirstUse)
{
    WaypointPreferences_t p(settings_);
    // Allows an empty text with or without a terminating byte; "<missing>" has nine characters and
    // would fail.
    EXPECT_EQ(Stored("Waypoint", "Name", win::kRegSz).size() <= 1, true);
    EXPECT_EQ(Stored("Waypoint", "Symbol", win::kRegBinary), Le32(18));
    EXPECT_EQ(Stored("Waypoint", "Display", win::kRegBinary), Le32(1));
    EXPECT_EQ(Stored("Waypoint", "User's Options", win::kRegBinary), Le32(1));
    EXPECT_EQ(Stored("Waypoint", "Waypoint Name Length", win::kRegBinary), Le32(15));
    EXPECT_EQ(p.NameLength(), 15u);
}

TEST_F(UdbPreferences, OutOfRangeValuesTakeTheirDefaults)
{
    struct Row_t {
        const char* value;
        std::int32_t stored;
        // Symbols are kept at 220, 500 and 563, while their neighbours 221, 499 and 564 fall back
        // to 18. The name length keeps even 0 and 1000.
        std::int32_t read;
    } rows[] = {
        {"Symbol", 220, 220}, {"Symbol", 500, 500}, {"Symbol", 563, 563}, {"Symbol", 221, 18},
        {"Symbol", 499, 18},  {"Symbol", 564, 18},  {"Symbol", -1, 18},   {"Display", 3, 1},
        {"User's Options", 2, 1}, {"Waypoint Name Length", 1000, 1000}, {"Waypoint Name Length", 0, 0},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(std::string(row.value) + " " + std::to_string(row.stored));
        StoreBinary(row.value, row.stored);
        // Constructed after the value is stored, so that it meets the row's number.
        WaypointPreferences_t p(settings_);
        const std::int32_t read = std::string(row.value) == "Symbol"    ? p.symbol.Get()
                                  : std::string(row.value) == "Display" ? p.display.Get()
                                  : std::string(row.value) == "User's Options"
                                      ? static_cast<std::int32_t>(p.usersOptions.Get())
                                      : static_cast<std::int32_t>(p.NameLength());
        EXPECT_EQ(read, row.read);
        // The replacement must reach the store too: after 221 the registry holds the bytes of 18.
        EXPECT_EQ(Stored("Waypoint", row.value, win::kRegBinary), Le32(static_cast<std::uint32_t>(row.read)));
    }
}

TEST_F(UdbPreferences, CategoryNames)
{
    {
        win::RegKey_t key(settings_, "WaypointCategoryNames", win::RegKey_t::KeyCreator_t());
        win::RegValue_t<std::string>(key, "Category5", std::string()).Set(std::string(16, 'x'));
        win::RegValue_t<std::string>(key, "Category6", std::string()).Set(std::string(17, 'y'));
        win::RegValue_t<std::string>(key, "Category7", std::string()).Set(std::string());
    }
    WaypointPreferences_t p(settings_);
    // The reference outlives the temporary it is obtained from, so the list must not be part of
    // that object.
    auto& names = WaypointCategoryName(p).CategoryNames();
    // Names count from 1 and the list from 0, so "Category5" is entry 4. Sixteen characters are
    // kept, seventeen give way to the default text, and an empty name stays empty.
    EXPECT_EQ(names[4]->Get(), std::string(16, 'x'));
    EXPECT_EQ(names[5]->Get(), glo::LoadString(7582));
    EXPECT_EQ(names[6]->Get(), "");
    EXPECT_EQ(names[0]->Get(), glo::LoadString(7577));
    EXPECT_EQ(&WaypointCategoryName(p).CategoryNames()[0], &names[0]);
    EXPECT_EQ(DisplayModeNames().FindFirst(3), DisplayModeNames().end());
}

} // namespace
