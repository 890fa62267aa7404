#ifndef FND_RECENTRESULTS_H
#define FND_RECENTRESULTS_H
// FND_RecentResults.h - the results the user accepted, remembered in the settings (key
// "RecentResults" of the find settings, one sub-key per result named by the time it was added,
// in seconds since 1970) and listed again newest first. Sub-key names are read as 64-bit
// numbers and ordered numerically; a name that is not a number counts as the oldest entry.

#include "fnd/FND_FindResult.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fnd {

// Whether a product code names an installed product.
using ProductInstalled_t = std::function<bool(std::uint32_t productCode)>;
ProductInstalled_t InstalledProducts();

// The time of a sub-key name: digits only, fitting 63 bits; none otherwise.
std::optional<std::int64_t> RecentKeyTime(const std::string& name);

// Adds the result as the newest (an equal one already there moves up instead), keeping at most
// limit entries. now: seconds since 1970; a second result in the same second is named one later.
void AddRecentResult(const win::RegKey_t& key, FindResult_t& result, std::uint16_t limit, std::int64_t now);
// The usable remembered results, newest first; unusable entries are deleted.
std::vector<FindResult_t> LoadRecentResults(const win::RegKey_t& key, std::uint16_t limit,
                                            const ProductInstalled_t& installed);
// Deletes the first remembered result of the same name and position; true when there was one.
bool RemoveRecentResult(const win::RegKey_t& key, const FindResult_t& result);
// Deletes the oldest entries (names that are not times first) until at most limit remain.
void TrimRecentResults(const win::RegKey_t& key, std::uint16_t limit);

// One entry's values.
struct RecentResultRecord_t {
    static void Store(const win::RegKey_t& entry, FindResult_t& result);
    // None when the entry is not usable (no product or not installed, no name, a place without
    // its feature, a physical type or search type out of range).
    static std::optional<FindResult_t> Read(const win::RegKey_t& entry, const ProductInstalled_t& installed);
};

} // namespace fnd

#endif
