#ifndef FND_REGISTRY_H
#define FND_REGISTRY_H
// FND_Registry.h - the settings of the find dialogs (sub-key "Find" of the program's settings):
// result limits, the suggestion list's length, the nearest search's last choices, the size of
// the recent-results list, the texts last searched for on the find-by-name pages and the last
// page type, with the keys of the recent results and the favourites. Every value is present in
// the store after the first run; a value of the wrong type or size takes its default.

#include "fnd/FND_Favorite.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace fnd {

struct Registry_t {
    // The settings under settingsKey's sub-key "Find" (created when missing).
    explicit Registry_t(const win::RegKey_t& settingsKey);
    // The program's settings, built on first use (user-interface thread).
    static Registry_t& Instance();

    win::RegKey_t key;
    win::RegValue_t<std::uint32_t> findMaxAddressMatches;
    win::RegValue_t<std::uint32_t> findMaxNameMatches;
    win::RegValue_t<std::uint16_t> maxAutoComplete;
    win::RegValue_t<std::int32_t> nearestType;
    win::RegValue_t<std::int32_t> nearestSubtype;
    // No default: absent until a nearest search stores one. A stored value that cannot be read
    // counts as absent.
    win::RegValue_t<double> nearestSearchDistance;
    win::RegValue_t<std::uint16_t> maxResults;
    win::RegValue_t<std::string> nearestContaining;
    win::RegValue_t<std::uint16_t> maxRecent;
    win::RegKey_t recentResults;
    win::RegValue_t<std::string> featureCityName;
    win::RegValue_t<std::string> addressCityName;
    win::RegValue_t<std::string> stateEditName;
    win::RegValue_t<std::string> countryEditName;
    win::RegValue_t<std::string> featureName;
    win::RegValue_t<std::string> streetNumber;
    win::RegValue_t<std::string> firstStreetFullName;
    win::RegValue_t<std::string> firstStreetBaseName;
    win::RegValue_t<std::string> secondStreetFullName;
    win::RegValue_t<std::string> secondStreetBaseName;
    win::RegValue_t<std::string> postalCode;
    win::RegValue_t<std::int32_t> nameType;
    win::RegValue_t<std::int32_t> nameSubtype;
    FavoritesKey_t favorites;

    // "MaxResults" and "MaxRecent" as the dialogs use them: never below 1.
    std::uint16_t ResultLimit() const;
    std::uint16_t RecentLimit() const;
};

// The limits of the find preferences: "MaxResults" 1 to 2000, "MaxRecent" 1 to 25,
// "MaxAutoComplete" 1 to 50.
struct FindLimit_t {
    const char* name;
    std::uint16_t low, high;
};
extern const FindLimit_t kFindLimits[3];
// A typed limit: leading blanks skipped, the digits that follow read, anything after them
// ignored; none when no digit comes first or the number does not fit 16 bits.
std::optional<std::uint16_t> ParseFindLimit(const std::string& text);

} // namespace fnd

#endif
