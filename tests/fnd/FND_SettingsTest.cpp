// The find settings over a scratch store (defaults written, range checks, unreadable values)
// and the recent results kept under them (newest first, trimmed, equal results moved up,
// entries that cannot be used dropped, sub-key names read as numbers).

#include "fnd/FND_RecentResults.h"
#include "fnd/FND_Registry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Passed wherever a test opens a key that the fresh store may not hold yet, so that the key is
// there to write to.
const win::RegKey_t::KeyCreator_t kCreate;

// Each test gets its own folder and store, so nothing written by one is seen by another. The
// members must stay in this order, since each is built from the one before it: the store lies in
// the folder and the root in the store.
class FndSettings : public ::testing::Test {
protected:
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t root{win::RegKey_t(store, "HKEY_CURRENT_USER"), "Settings", kCreate};
    // Opens the key the settings keep their values in, so a test can prepare values before the
    // settings load and look at what the load left behind.
    win::RegKey_t FindKey() const { return win::RegKey_t(root, "Find", kCreate); }
    // Writes raw bytes past the settings' own types, which lets a test store values of a wrong
    // size or out of range.
    void PutBinary(const std::string& name, std::initializer_list<std::uint8_t> bytes) const
    {
        const std::vector<std::uint8_t> b(bytes);
        FindKey().SetValue(name, win::kRegBinary, b.data(), static_cast<std::uint32_t>(b.size()));
    }
};

TEST_F(FndSettings, AnEmptyKeyGetsEveryDefaultButTheNearestDistance)
{
    // Construction alone loads the values and writes the defaults; the key checks below look at
    // what it left in the store.
    const fnd::Registry_t settings(root);
    EXPECT_EQ(settings.maxResults.Get(), 50);
    EXPECT_EQ(settings.maxRecent.Get(), 10);
    EXPECT_EQ(settings.maxAutoComplete.Get(), 5);
    EXPECT_EQ(settings.findMaxAddressMatches.Get(), 100u);
    EXPECT_EQ(settings.nameType.Get(), 206);
    EXPECT_EQ(settings.nameSubtype.Get(), 250);
    EXPECT_TRUE(FindKey().HasValue("MaxResults"));
    EXPECT_TRUE(FindKey().HasValue("StreetNumber"));
    EXPECT_TRUE(FindKey().HasSubKey("RecentResults"));
    EXPECT_FALSE(FindKey().HasValue("NearestSearchDistance"));
}

TEST_F(FndSettings, RangeChecksAndWrongSizes)
{
    struct Case_t {
        const char* name;
        std::int32_t stored, loaded;
    };
    // Types 201..234 (203 refused for the nearest search only), subtypes 250..374.
    const Case_t cases[] = {{"NearestType", 203, 206}, {"NameType", 203, 203},    {"NearestType", 234, 234},
                            {"NameType", 235, 206},    {"NearestSubtype", 374, 374}, {"NearestSubtype", 375, 250},
                            {"NameSubtype", 249, 250}, {"NameSubtype", 300, 300}};
    // The settings read the store when they are built, so each case writes first and then builds a
    // new object. Values of earlier cases stay in the key, but a case checks only the one it
    // wrote.
    for (const Case_t& c : cases) {
        const auto v = static_cast<std::uint32_t>(c.stored);
        // The number goes in lowest byte first: 375 is 0x177 and is stored as 77 01 00 00.
        PutBinary(c.name, {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
        const fnd::Registry_t settings(root);
        // The last branch takes every other name, so a case for a further setting needs a branch
        // of its own.
        const std::int32_t loaded = std::string(c.name) == "NearestType"      ? settings.nearestType.Get()
                                    : std::string(c.name) == "NameType"       ? settings.nameType.Get()
                                    : std::string(c.name) == "NearestSubtype" ? settings.nearestSubtype.Get()
                                                                              : settings.nameSubtype.Get();
        EXPECT_EQ(loaded, c.loaded) << c.name << " " << c.stored;
    }
    // 4 bytes where 2 belong: the default, rewritten as 2 bytes.
    PutBinary("MaxAutoComplete", {7, 0, 0, 0});
    // A distance of the wrong size would stop every start: it counts as absent.
    PutBinary("NearestSearchDistance", {1, 2, 3});
    // No search could find anything with a limit of 0.
    PutBinary("MaxResults", {0, 0});
    // One load meets all three bad values. The limit of 0 is raised to 1 and not reset to the
    // default of 50, unlike the types above, which fall back to their defaults.
    const fnd::Registry_t settings(root);
    EXPECT_EQ(settings.maxAutoComplete.Get(), 5);
    EXPECT_EQ(FindKey().TryQueryValue("MaxAutoComplete")->bytes.size(), 2u);
    // The value is deleted from the store, not merely ignored.
    EXPECT_FALSE(FindKey().HasValue("NearestSearchDistance"));
    EXPECT_EQ(settings.maxResults.Get(), 1);
}

// Two calls with the same arguments give equal results, which the test of moving up relies on. No
// feature is set: an address is kept without one, a point of interest is not.
fnd::FindResult_t Result(const std::string& name, std::int32_t lat, std::uint32_t kind = fnd::FindResult_t::Address)
{
    fnd::FindResult_t r;
    r.name = name;
    r.locationName = ", Vaduz";
    r.position = geo::Position_t(lat, 100);
    r.productId = 0x10001;
    r.searchType = kind;
    return r;
}

std::vector<std::string> Names(const std::vector<fnd::FindResult_t>& results)
{
    std::vector<std::string> names;
    for (const auto& r : results) names.push_back(r.name);
    return names;
}

// Loading asks this function whether a product is installed, so these tests need no product
// catalogue.
const fnd::ProductInstalled_t kInstalled = [](std::uint32_t code) { return code == 0x10001; };

TEST_F(FndSettings, RecentResultsNewestFirstTrimmedAndMovedUp)
{
    const win::RegKey_t key(FindKey(), "RecentResults", kCreate);
    // The times run from 1000 for R0 to 1009 for R9, and ten entries just fit the limit.
    for (int i = 0; i < 10; ++i) {
        fnd::FindResult_t r = Result("R" + std::to_string(i), i);
        fnd::AddRecentResult(key, r, 10, 1000 + i);
    }
    EXPECT_EQ(key.CountSubKeys(), 10u);
    // An eleventh: the oldest goes.
    fnd::FindResult_t r10 = Result("R10", 10);
    fnd::AddRecentResult(key, r10, 10, 2000);
    std::vector<fnd::FindResult_t> loaded = fnd::LoadRecentResults(key, 10, kInstalled);
    ASSERT_EQ(loaded.size(), 10u);
    EXPECT_EQ(loaded.front().name, "R10");
    EXPECT_EQ(loaded.back().name, "R1");
    // Accepting R5 again moves it to the top; still ten.
    fnd::FindResult_t again = Result("R5", 5);
    // The entry of time 1005 gives way to one of time 2001, which is newer than R10's 2000.
    fnd::AddRecentResult(key, again, 10, 2001);
    loaded = fnd::LoadRecentResults(key, 10, kInstalled);
    ASSERT_EQ(loaded.size(), 10u);
    EXPECT_EQ(loaded[0].name, "R5");
    EXPECT_EQ(loaded[1].name, "R10");
    EXPECT_EQ(loaded[0].locationName, ", Vaduz");
    EXPECT_EQ(loaded[0].position, geo::Position_t(5, 100));
    // Two accepts in one second both stay.
    fnd::FindResult_t a = Result("A", 50), b = Result("B", 51);
    // Entries are kept under their time, so B must not overwrite A at 3000; added later, it also
    // ranks above A.
    fnd::AddRecentResult(key, a, 10, 3000);
    fnd::AddRecentResult(key, b, 10, 3000);
    EXPECT_EQ(Names(fnd::LoadRecentResults(key, 10, kInstalled)).at(0), "B");
    EXPECT_EQ(Names(fnd::LoadRecentResults(key, 10, kInstalled)).at(1), "A");
    // A smaller limit deletes the oldest at the next load.
    EXPECT_EQ(Names(fnd::LoadRecentResults(key, 3, kInstalled)), (std::vector<std::string>{"B", "A", "R5"}));
    // Loading with a limit deletes the surplus from the store as well as leaving it out of the
    // list.
    EXPECT_EQ(key.CountSubKeys(), 3u);
}

TEST_F(FndSettings, RecentNamesOrderAsNumbersAndStrangeNamesCannotStallTheTrim)
{
    const win::RegKey_t key(FindKey(), "RecentResults", kCreate);
    // Past 2038 and past ten digits: the store orders names as text, the list as numbers.
    fnd::FindResult_t late = Result("Late", 1), early = Result("Early", 2), mid = Result("Mid", 3);
    // Storing directly allows key names of the test's choice. Neither 99999999999 nor 2200000000
    // fits a signed 32-bit number, so the order holds only if times are compared in a wider type.
    fnd::RecentResultRecord_t::Store(win::RegKey_t(key, "99999999999", kCreate), late);
    fnd::RecentResultRecord_t::Store(win::RegKey_t(key, "100", kCreate), early);
    fnd::RecentResultRecord_t::Store(win::RegKey_t(key, "2200000000", kCreate), mid);
    fnd::FindResult_t odd = Result("Odd", 4);
    // A name that is no number ranks below every time, so it is the first to go when the list is
    // trimmed.
    fnd::RecentResultRecord_t::Store(win::RegKey_t(key, "by hand", kCreate), odd);
    EXPECT_EQ(Names(fnd::LoadRecentResults(key, 10, kInstalled)), (std::vector<std::string>{"Late", "Mid", "Early", "Odd"}));
    // Odd and Early go here; the load that follows has room for ten, so its limit removes nothing.
    fnd::TrimRecentResults(key, 2);
    EXPECT_EQ(Names(fnd::LoadRecentResults(key, 10, kInstalled)), (std::vector<std::string>{"Late", "Mid"}));
    EXPECT_EQ(fnd::RecentKeyTime("2147483648").value(), 2147483648LL);
    // The whole name must be digits: a trailing letter, an empty name and a sign are each refused.
    EXPECT_FALSE(fnd::RecentKeyTime("12a").has_value());
    EXPECT_FALSE(fnd::RecentKeyTime("").has_value());
    EXPECT_FALSE(fnd::RecentKeyTime("-5").has_value());
}

TEST_F(FndSettings, UnusableRecentEntriesAreDroppedOnLoad)
{
    const win::RegKey_t key(FindKey(), "RecentResults", kCreate);
    struct Case_t {
        const char* what;
        fnd::FindResult_t result;
        bool kept;
    };
    fnd::FindResult_t poiNoFeature = Result("Poi", 1, fnd::FindResult_t::PointOfInterest);
    fnd::FindResult_t poi = Result("Poi2", 2, fnd::FindResult_t::PointOfInterest);
    poi.featureId = 7;
    fnd::FindResult_t uninstalled = Result("Gone", 3);
    uninstalled.productId = 0x20001;
    fnd::FindResult_t noName = Result("", 4);
    fnd::FindResult_t area = Result("Area", 5, fnd::FindResult_t::PointOfInterest);
    // With a feature and an installed product, only the physical type is left as a reason to drop
    // this entry.
    area.featureId = 9;
    area.physicalType = 2;  // neither a point nor an area
    const Case_t cases[] = {{"address without feature", Result("Addr", 0), true},
                            {"point without feature", poiNoFeature, false},
                            {"point with feature", poi, true},
                            {"product not installed", uninstalled, false},
                            {"no name", noName, false},
                            {"physical type 2", area, false}};
    std::int64_t t = 100;
    // Storing directly puts the unusable entries into the key under the times 100 to 105, whatever
    // their content.
    for (const Case_t& c : cases) {
        fnd::FindResult_t r = c.result;
        fnd::RecentResultRecord_t::Store(win::RegKey_t(key, std::to_string(t++), kCreate), r);
    }
    // The limit of 25 is well above the six entries, so none is lost to trimming.
    const std::vector<std::string> names = Names(fnd::LoadRecentResults(key, 25, kInstalled));
    // Each case has a name of its own, the empty one included, so a count of 1 or 0 tells its
    // fate.
    for (const Case_t& c : cases)
        EXPECT_EQ(std::count(names.begin(), names.end(), c.result.name) == 1, c.kept) << c.what;
    EXPECT_EQ(key.CountSubKeys(), 2u) << "the unusable entries are deleted";
}

} // namespace
