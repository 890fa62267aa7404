#ifndef UDB_WAYPOINTPREFERENCES_H
#define UDB_WAYPOINTPREFERENCES_H
// UDB_WaypointPreferences.h - the user's defaults for new waypoints (name prefix, symbol, display
// mode, whether map features keep their own symbol, name length) and the names of the sixteen
// waypoint categories, kept below the application settings key ("Waypoint",
// "WaypointCategoryNames"). Values out of range are replaced by their defaults and written back.

#include "glo/GLO_TwoWayLookupTable.h"
#include "udb/UDB_Waypoint.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <array>
#include <memory>
#include <string>

namespace udb {

class WaypointPreferences_t {
public:
    enum Choices_t : std::int32_t { kPreferredSymbol = 0, kFeatureSymbol = 1 };
    // The longest waypoint name, in characters; stored as 4 bytes of binary data.
    enum class NameLength_t : std::uint32_t {};
    static constexpr std::size_t kCategories = 16;
    static constexpr std::size_t kMaxCategoryNameBytes = 16;

    // Reads the five values below the settings key (creating "Waypoint" when missing).
    explicit WaypointPreferences_t(const win::RegKey_t& settingsKey);

    std::uint32_t NameLength() const { return static_cast<std::uint32_t>(nameLength.Get()); }
    // The sixteen category names, read (and checked) on the first call.
    std::array<win::RegValue_t<std::string>*, kCategories>& CategoryNames();

    win::RegKey_t key;
    win::RegValue_t<std::string> name;
    win::RegValue_t<Symbol_t> symbol;
    win::RegValue_t<DisplayMode_t> display;
    win::RegValue_t<Choices_t> usersOptions;
    win::RegValue_t<NameLength_t> nameLength;

private:
    win::RegKey_t settingsKey_;
    std::array<std::unique_ptr<win::RegValue_t<std::string>>, kCategories> categoryValues_;
    std::array<win::RegValue_t<std::string>*, kCategories> categoryNames_{};
};

// The process-wide preferences under win::AppSettingsKey, built on first use.
WaypointPreferences_t& WaypointPreferences();
// Fills the category names of the object and returns it.
WaypointPreferences_t& WaypointCategoryName(WaypointPreferences_t& preferences);
// Display mode <-> its name (strings 4717 to 4719).
const glo::TwoWayLookupTable_t<DisplayMode_t, std::string>& DisplayModeNames();

constexpr std::uint32_t kFirstCategoryNameString = 7577;
constexpr std::uint32_t kFirstDisplayModeString = 4717;

} // namespace udb

#endif
