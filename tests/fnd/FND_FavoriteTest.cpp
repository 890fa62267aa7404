// Favourites over a scratch store: the old category codes converted and written back, the names
// kept as data (the key separator refused), replacing asked about, the defaults added once; the
// search distances as the dialogs keep them.

#include "fnd/FND_Favorite.h"
#include "fnd/FND_NearestSearch.h"
#include "fnd/FND_Registry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const win::RegKey_t::KeyCreator_t kFavCreate;

class FndFavorites : public ::testing::Test {
protected:
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t root{win::RegKey_t(store, "HKEY_CURRENT_USER"), "Settings", kFavCreate};
    win::RegKey_t find{root, "Find", kFavCreate};
    win::RegKey_t key{find, "Favorites", kFavCreate};

    void PutInt32(const win::RegKey_t& sub, const char* name, std::int32_t value, std::uint32_t type = win::kRegBinary) const
    {
        const auto v = static_cast<std::uint32_t>(value);
        const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
        sub.SetValue(name, type, b, 4);
    }
    std::int32_t Stored(const std::string& favorite, const char* name) const
    {
        return win::RegValue_t<std::int32_t>(win::RegKey_t(key, favorite, kFavCreate), name, 0).Get();
    }
};

// The codes older versions stored, as this version reads them (type, subtype in; type, subtype
// out). The special splits of types 10, 11, 12 and 17 come first, then the old-code table for
// both, then the ranges.
TEST(FndFavoriteCodes, OldCategoryCodesBecomeTheirNewCodes)
{
    struct Case_t {
        std::int32_t type, subtype, newType, newSubtype;
    };
    const Case_t cases[] = {
        {17, 106, 227, 250},  // split: lodging of the old "services"
        {17, 103, 230, 334},  // fuel: its subtype by the table
        {17, 117, 229, 347},  // 117 -> 347 by the table
        {17, 999, 234, 250},  // any other subtype: 234, the subtype out of range
        {11, 46, 231, 250},   {11, 30, 229, 284},  {12, 52, 232, 297}, {12, 50, 222, 258},
        {10, 33, 229, 287},   {10, 31, 220, 285},
        {5, 30, 205, 284},    {0, 25, 201, 250},   {1, 141, 201, 365}, {7, 131, 207, 355},
        {200, 300, 201, 300}, {235, 250, 201, 250}, {206, 375, 206, 250}, {206, 249, 206, 250},
        // The whole-category entry of type 229 has the type's own code: it stays what the user
        // chose (the bare range would make it 250, which 229 does not hold: all points).
        {229, 229, 229, 229}, {221, 250, 221, 250},
    };
    for (const Case_t& c : cases) {
        const auto [t, s] = fnd::ConvertFavoriteCategory(c.type, c.subtype);
        EXPECT_EQ(t, c.newType) << c.type << "/" << c.subtype;
        EXPECT_EQ(s, c.newSubtype) << c.type << "/" << c.subtype;
    }
    // The old table, element by element at the ends of its ranges; codes it lacks are kept.
    const std::pair<std::int32_t, std::int32_t> table[] = {
        {0, 200},   {1, 201},   {2, 202},   {7, 207},   {10, 220},  {12, 222},  {16, 226},  {18, 228},  {25, 250},
        {26, 280},  {35, 289},  {40, 257},  {41, 290},  {45, 294},  {46, 231},  {47, 295},  {50, 258},  {51, 296},
        {58, 303},  {60, 259},  {61, 304},  {76, 319},  {80, 261},  {81, 323},  {82, 324},  {90, 262},  {91, 325},
        {97, 331},  {100, 263}, {101, 332}, {105, 336}, {106, 227}, {107, 337}, {124, 354}, {130, 264}, {131, 355},
        {141, 365}, {8, 8},     {11, 11},   {17, 17},   {59, 59},   {142, 142}, {229, 229},
    };
    for (const auto& [old, now] : table) EXPECT_EQ(fnd::ConvertOldCategoryCode(old), now) << old;
}

TEST_F(FndFavorites, LoadingConvertsOldCodesAndWritesThemBack)
{
    const win::RegKey_t lodging(key, "Lodging", kFavCreate);
    PutInt32(lodging, "Type", 17);
    PutInt32(lodging, "Subtype", 106);
    const win::RegKey_t old(key, "Old codes", kFavCreate);
    PutInt32(old, "Type", 5);
    PutInt32(old, "Subtype", 30);
    // What the first version of favourites wrote: one category number and a text.
    const win::RegKey_t first(key, "First version", kFavCreate);
    PutInt32(first, "Category", 223, win::kRegDword);
    first.SetString("Text", "pizza");
    // A value of the wrong size takes its default.
    const win::RegKey_t broken(key, "Broken", kFavCreate);
    broken.SetValue("Distance", win::kRegBinary, "abc", 3);

    fnd::FavoritesKey_t favorites(key);
    const std::vector<fnd::Favorite_t> loaded = favorites.LoadFavorites();
    ASSERT_EQ(loaded.size(), 4u);
    const auto find = [&](const std::string& name) {
        for (const fnd::Favorite_t& f : loaded)
            if (f.name == name) return f;
        ADD_FAILURE() << name;
        return fnd::Favorite_t();
    };
    EXPECT_EQ(find("Lodging"), fnd::Favorite_t("Lodging", 227, 250, 0.0, ""));
    EXPECT_EQ(find("Old codes"), fnd::Favorite_t("Old codes", 205, 284, 0.0, ""));
    EXPECT_EQ(find("First version"), fnd::Favorite_t("First version", 223, 259, 0.0, "pizza"));
    EXPECT_EQ(find("Broken"), fnd::Favorite_t("Broken", 206, 250, 0.0, ""));
    // Written back converted, in the stored form of this version.
    EXPECT_EQ(Stored("Lodging", "Type"), 227);
    EXPECT_EQ(Stored("Lodging", "Subtype"), 250);
    EXPECT_EQ(Stored("Old codes", "Subtype"), 284);
    EXPECT_EQ(win::RegKey_t(key, "Lodging", kFavCreate).TryQueryValue("Type")->bytes.size(), 4u);
    EXPECT_EQ(win::RegKey_t(key, "Broken", kFavCreate).TryQueryValue("Distance")->bytes.size(), 8u);
    EXPECT_FALSE(win::RegKey_t(key, "First version", kFavCreate).HasValue("Category"));
    EXPECT_EQ(win::RegKey_t(key, "First version", kFavCreate).QueryString("SearchString"), "pizza");
    // The key's own values exist after the first look.
    EXPECT_TRUE(key.HasValue("DefaultsAdded"));
    EXPECT_TRUE(key.HasValue("ValuesVersion"));
}

TEST_F(FndFavorites, NamesAreDataAndTheKeySeparatorIsRefused)
{
    root.SetString("Guard", "unchanged");
    const fnd::FavoritesKey_t favorites(key);
    // Names that reach another key, or none, are refused and nothing is written.
    for (const std::string& name : {std::string("..\\..\\Settings"), std::string("a\\b"), std::string(""),
                                    std::string("tab\there"), std::string("\\"), std::string(256, 'n')}) {
        const fnd::Favorite_t f(name, 223, 259, 100.0, "x");
        EXPECT_THROW(favorites.SaveFavorite(f), fnd::BadFavoriteName_t) << name;
        EXPECT_THROW(favorites.Add(f, [] { return true; }), fnd::BadFavoriteName_t) << name;
        EXPECT_TRUE(favorites.IsMissing(name));
    }
    EXPECT_EQ(key.CountSubKeys(), 0u);
    EXPECT_EQ(root.QueryString("Guard"), "unchanged");

    // Quotes, SQL text and dots are plain name characters and round-trip exactly.
    for (const std::string& name : {std::string("Bob's \"best\" cafe'; DROP TABLE keys; --"), std::string(".."),
                                    std::string("Café  ")}) {
        EXPECT_EQ(favorites.Add({name, 223, 259, 5000.0, "pizza"}, [] { return false; }), fnd::FavoritesKey_t::AddResult_t::kStored);
        const std::optional<fnd::Favorite_t> back = favorites.Read(name);
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_EQ(*back, fnd::Favorite_t(name, 223, 259, 5000.0, "pizza"));
    }
    EXPECT_EQ(key.CountSubKeys(), 3u);
    EXPECT_EQ(root.QueryString("Guard"), "unchanged");

    // An existing name asks; no keeps the stored one, yes replaces it.
    int asked = 0;
    EXPECT_EQ(favorites.Add({"..", 230, 334, 1.0, "fuel"}, [&] { return ++asked, false; }), fnd::FavoritesKey_t::AddResult_t::kKept);
    EXPECT_EQ(favorites.Read("..")->searchText, "pizza");
    EXPECT_EQ(favorites.Add({"..", 230, 334, 1.0, "fuel"}, [&] { return ++asked, true; }), fnd::FavoritesKey_t::AddResult_t::kStored);
    EXPECT_EQ(favorites.Read("..")->searchText, "fuel");
    EXPECT_EQ(asked, 2);
    favorites.DeleteFavorite("..");
    EXPECT_TRUE(favorites.IsMissing(".."));
    EXPECT_EQ(key.CountSubKeys(), 2u);
}

TEST_F(FndFavorites, RenamingToAnothersNameAsksFirst)
{
    const fnd::FavoritesKey_t favorites(key);
    favorites.SaveFavorite({"Fuel", 230, 334, 1.0, "a"});
    favorites.SaveFavorite({"Food", 223, 259, 2.0, "b"});
    int asked = 0;
    EXPECT_EQ(fnd::FavoritesKey_t::AddResult_t::kKept,
              favorites.Replace("Fuel", {"Food", 230, 334, 1.0, "a"}, [&] { return ++asked, false; }));
    EXPECT_EQ(1, asked);
    EXPECT_EQ(223, favorites.Read("Food")->type);
    EXPECT_FALSE(favorites.IsMissing("Fuel"));
    EXPECT_EQ(fnd::FavoritesKey_t::AddResult_t::kStored,
              favorites.Replace("Fuel", {"Fuel station", 230, 334, 1.0, "a"}, [&] { return ++asked, false; }));
    EXPECT_EQ(1, asked);
    EXPECT_TRUE(favorites.IsMissing("Fuel"));
    EXPECT_EQ(fnd::FavoritesKey_t::AddResult_t::kStored,
              favorites.Replace("Fuel station", {"Food", 230, 334, 1.0, "a"}, [&] { return ++asked, true; }));
    EXPECT_EQ(230, favorites.Read("Food")->type);
    EXPECT_EQ(key.CountSubKeys(), 1u);
}

TEST_F(FndFavorites, DefaultsAreAddedOnceAndNeverOverAFavouriteOfTheirName)
{
    fnd::FavoritesKey_t favorites(key);
    favorites.SaveFavorite({"Fuel", 206, 250, 9.0, "mine"});
    const std::vector<fnd::Favorite_t> defaults = {{"Fuel", 230, 334, 5000.0, ""}, {"Food", 223, 259, 5000.0, ""}};
    favorites.AddDefaultsOnce(defaults);
    EXPECT_EQ(favorites.Read("Fuel")->searchText, "mine");
    EXPECT_FALSE(favorites.IsMissing("Food"));
    // The user deleted one: it does not come back, also not in a new run.
    favorites.DeleteFavorite("Food");
    favorites.AddDefaultsOnce(defaults);
    fnd::FavoritesKey_t again(key);
    EXPECT_TRUE(again.DefaultsAdded());
    again.AddDefaultsOnce(defaults);
    EXPECT_TRUE(again.IsMissing("Food"));
}

// The find settings keep a search for all of a category as it was chosen.
TEST_F(FndFavorites, TheNearestSettingsKeepAWholeCategoryEntry)
{
    {
        fnd::Registry_t settings(root);
        settings.nearestType.Set(229);
        settings.nearestSubtype.Set(229);
    }
    fnd::Registry_t settings(root);
    EXPECT_EQ(settings.nearestType.Get(), 229);
    EXPECT_EQ(settings.nearestSubtype.Get(), 229);
    settings.nearestType.Set(206);
    settings.nearestSubtype.Set(229);
    const fnd::Registry_t reread(root);
    EXPECT_EQ(reread.nearestSubtype.Get(), 250);
}

// Distances are whole semicircles of arc on the equator, at most a quarter of the earth; the
// clamp comes before the conversion, so nothing overflows.
TEST(FndDistances, DistancesAreWholeSemicirclesUpToAQuarterOfTheEarth)
{
    const double step = 40075016.68557844 / 4294967296.0;
    struct Case_t {
        double metres;
        std::uint32_t semicircles;
    };
    const Case_t cases[] = {
        {0.0, 0u},
        {-5.0, 0u},
        {std::numeric_limits<double>::quiet_NaN(), 0u},
        {step * 0.999, 0u},
        {step, 1u},
        {1.0, 107u},
        {5000.0, 535865u},  // 535865.94 (Python)
        {10018754.17, 1073741823u},
        {10018754.18, 1u << 30},
        {1e300, 1u << 30},
        {std::numeric_limits<double>::infinity(), 1u << 30},
    };
    for (const Case_t& c : cases) {
        EXPECT_EQ(fnd::DistanceToSemicircles(c.metres), c.semicircles) << c.metres;
        EXPECT_DOUBLE_EQ(fnd::QuantiseDistance(c.metres), c.semicircles * step) << c.metres;
    }
    // A typed distance: at least 0.1 of the unit.
    EXPECT_DOUBLE_EQ(fnd::TypedDistance(0.0, 1000.0), fnd::QuantiseDistance(100.0));
    EXPECT_DOUBLE_EQ(fnd::TypedDistance(-2.0, 1609.344), fnd::QuantiseDistance(160.9344));
    EXPECT_DOUBLE_EQ(fnd::TypedDistance(5.0, 1609.344), fnd::QuantiseDistance(8046.72));
    EXPECT_EQ(fnd::DistanceToSemicircles(fnd::TypedDistance(1e12, 1000.0)), 1u << 30);
}

} // namespace
