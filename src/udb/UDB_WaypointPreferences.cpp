/*
 * Binds the waypoint defaults to registry values and repairs those out of range while the object
 * is built. Category names are read later, on first request, from a second key below the same
 * settings key. WaypointPreferences supplies one shared object, and DisplayModeNames a table built
 * once.
 */
#include "udb/UDB_WaypointPreferences.h"

namespace udb {

namespace {

// Replaces a stored value outside its range by the default and writes it back.
template <class T, class Valid>
void KeepInRange(win::RegValue_t<T>& value, Valid&& valid)
{
    if (!valid(value.Get())) value.Set(value.GetDefault().Get());
}

} // namespace

// The values open below key, so key has to be declared, and thus initialised, before them. A copy
// of the settings key is kept for CategoryNames.
WaypointPreferences_t::WaypointPreferences_t(const win::RegKey_t& settingsKey)
    : key(settingsKey, "Waypoint", win::RegKey_t::KeyCreator_t()),
      name(key, "Name", std::string()),
      symbol(key, "Symbol", kDefaultSymbol),
      display(key, "Display", DisplayMode_t(1)),
      usersOptions(key, "User's Options", kFeatureSymbol),
      nameLength(key, "Waypoint Name Length", NameLength_t(15)),
      settingsKey_(settingsKey)
{
    KeepInRange(symbol, [](Symbol_t s) { return IsValidSymbol(s); });
    KeepInRange(display, [](DisplayMode_t d) { return d >= 0 && d <= kLastDisplayMode; });
    KeepInRange(usersOptions, [](Choices_t c) { return c == kPreferredSymbol || c == kFeatureSymbol; });
}

std::array<win::RegValue_t<std::string>*, WaypointPreferences_t::kCategories>& WaypointPreferences_t::CategoryNames()
{
    // The first pointer serves as the mark that all names are loaded. The pointers are set in a
    // separate loop after all values exist, so an exception while reading leaves the mark null and
    // the next call starts afresh.
    if (categoryNames_[0] != nullptr) return categoryNames_;
    const win::RegKey_t categories(settingsKey_, "WaypointCategoryNames", win::RegKey_t::KeyCreator_t());
    for (std::size_t i = 0; i < kCategories; ++i) {
        const std::string fallback = glo::LoadString(kFirstCategoryNameString + static_cast<std::uint32_t>(i));
        auto value = std::make_unique<win::RegValue_t<std::string>>(categories, "Category" + std::to_string(i + 1), fallback);
        // The limit counts bytes, not characters, so a multibyte name reaches it with fewer
        // letters.
        if (value->Get().size() > kMaxCategoryNameBytes) value->Set(fallback);
        categoryValues_[i] = std::move(value);
    }
    for (std::size_t i = 0; i < kCategories; ++i) categoryNames_[i] = categoryValues_[i].get();
    return categoryNames_;
}

WaypointPreferences_t& WaypointPreferences()
{
    // Built on the first call; the language guarantees a single initialisation even with several
    // threads.
    static WaypointPreferences_t preferences(win::AppSettingsKey());
    return preferences;
}

WaypointPreferences_t& WaypointCategoryName(WaypointPreferences_t& preferences)
{
    // Called for its side effect of loading the names.
    preferences.CategoryNames();
    return preferences;
}

const glo::TwoWayLookupTable_t<DisplayMode_t, std::string>& DisplayModeNames()
{
    // The strings are loaded once, on the first call; mode 0 takes string 4717 and mode 2 string
    // 4719.
    static const glo::TwoWayLookupTable_t<DisplayMode_t, std::string> table = [] {
        glo::TwoWayLookupTable_t<DisplayMode_t, std::string> result;
        for (DisplayMode_t mode = 0; mode <= kLastDisplayMode; ++mode)
            result.Add(mode, glo::LoadString(kFirstDisplayModeString + static_cast<std::uint32_t>(mode)));
        return result;
    }();
    return table;
}

} // namespace udb
