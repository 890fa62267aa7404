/*
 * Keeps a most-recent-first list of find results in the registry, where the age of an entry is
 * carried by its sub-key name and not by a value inside it. Adding, trimming, removing and loading
 * all start from the same list of names sorted by time. Adding drops an equal entry first, then
 * trims, then writes under a name later than those left. Loading trims too, then turns each
 * remaining entry back into a result and deletes those it cannot use, so reading the list can
 * change the store.
 */
#include "fnd/FND_RecentResults.h"

#include "mpl/MPL_Map.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_RegValue.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace fnd {

namespace {

constexpr std::uint32_t kNoFeature = FindResult_t::kNoFeature;

win::RegKey_t Entry(const win::RegKey_t& key, const std::string& name)
{
    return win::RegKey_t(key, name, win::RegKey_t::KeyCreator_t());
}

// The entries' names, oldest first: names that are not times before every time.
std::vector<std::pair<std::int64_t, std::string>> EntriesByTime(const win::RegKey_t& key)
{
    // The names are gathered in full before a caller deletes anything; sub-keys are fetched by
    // index, and deleting during the count would shift the indexes and skip entries.
    std::vector<std::pair<std::int64_t, std::string>> entries;
    const std::uint32_t count = key.CountSubKeys();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name = key.GetSubKeyName(i);
        const std::optional<std::int64_t> time = RecentKeyTime(name);
        entries.emplace_back(time ? *time : std::numeric_limits<std::int64_t>::min(), std::move(name));
    }
    // Stable, so names with equal times, such as several that are not numbers, keep the order in
    // which the key listed them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

bool SamePlace(const FindResult_t& a, const FindResult_t& b)
{
    // The elevation values are read only once both sides are known to have one; two positions
    // without elevation count as equal in it.
    return a.name == b.name && a.position.GetLatitude() == b.position.GetLatitude() &&
           a.position.GetLongitude() == b.position.GetLongitude() &&
           a.position.GetElevation().IsSet() == b.position.GetElevation().IsSet() &&
           (!a.position.GetElevation().IsSet() || a.position.GetElevation().Get() == b.position.GetElevation().Get());
}

} // namespace

ProductInstalled_t InstalledProducts()
{
    // The product directory is asked at each call, not once here. A lookup that throws
    // glo::Exception_t counts as not installed, so Read refuses the entry.
    return [](std::uint32_t code) {
        try {
            return tdb::ProductDir_t::Instance().FindProduct(code) != nullptr;
        } catch (const glo::Exception_t&) {
            return false;
        }
    };
}

std::optional<std::int64_t> RecentKeyTime(const std::string& name)
{
    // Eighteen digits reach at most 999999999999999999, below the 63-bit limit, so the sum below
    // cannot overflow; "120" builds up as 1, 12, 120.
    if (name.empty() || name.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

void RecentResultRecord_t::Store(const win::RegKey_t& entry, FindResult_t& result)
{
    // A MapCity result is stored with map 0, so it comes back from Read without the map it was
    // found on.
    const std::uint32_t mapId = result.searchType == FindResult_t::MapCity ? 0 : result.mapId;
    win::RegValue_t<std::string>(entry, "Name", std::string()).Set(result.name);
    win::RegValue_t<std::string>(entry, "LocationName", std::string()).Set(result.locationName);
    win::RegValue_t<std::int32_t>(entry, "PosLat", 0).Set(result.position.GetLatitude());
    win::RegValue_t<std::int32_t>(entry, "PosLon", 0).Set(result.position.GetLongitude());
    win::RegValue_t<std::uint32_t>(entry, "ProductId", 0u).Set(result.productId);
    win::RegValue_t<std::uint32_t>(entry, "MapId", 0u).Set(mapId);
    win::RegValue_t<std::uint32_t>(entry, "FeatureId", kNoFeature).Set(result.featureId);
    win::RegValue_t<std::uint32_t>(entry, "Type", 0u).Set(result.type);
    win::RegValue_t<std::uint32_t>(entry, "Subtype", 0u).Set(result.subtype);
    win::RegValue_t<std::int32_t>(entry, "PhysicalType", 0).Set(static_cast<std::int32_t>(result.physicalType));
    win::RegValue_t<std::int32_t>(entry, "SearchType", 0).Set(static_cast<std::int32_t>(result.searchType));
}

std::optional<FindResult_t> RecentResultRecord_t::Read(const win::RegKey_t& entry, const ProductInstalled_t& installed)
{
    FindResult_t r;
    r.name = win::RegValue_t<std::string>(entry, "Name", std::string()).Get();
    r.locationName = win::RegValue_t<std::string>(entry, "LocationName", std::string()).Get();
    r.featureId = win::RegValue_t<std::uint32_t>(entry, "FeatureId", kNoFeature).Get();
    r.productId = win::RegValue_t<std::uint32_t>(entry, "ProductId", 0u).Get();
    r.mapId = win::RegValue_t<std::uint32_t>(entry, "MapId", 0u).Get();
    r.type = static_cast<std::uint16_t>(win::RegValue_t<std::uint32_t>(entry, "Type", 0u).Get());
    r.subtype = static_cast<std::uint8_t>(win::RegValue_t<std::uint32_t>(entry, "Subtype", 0u).Get());
    const std::int32_t lat = win::RegValue_t<std::int32_t>(entry, "PosLat", 0).Get();
    const std::int32_t lon = win::RegValue_t<std::int32_t>(entry, "PosLon", 0).Get();
    const std::int32_t physical = win::RegValue_t<std::int32_t>(entry, "PhysicalType", 0).Get();
    const std::int32_t search = win::RegValue_t<std::int32_t>(entry, "SearchType", 0).Get();
    // A result is a point or an area; other stored kinds cannot be shown.
    if (physical < 0 || physical > 1 || search < 0 || search > 6) return std::nullopt;
    // Latitude counts 2^32 units to the full circle, so 2^30 is 90 degrees. Longitude may use the
    // whole 32-bit range and needs no check.
    if (lat < -(1 << 30) || lat > (1 << 30)) return std::nullopt;
    r.position = geo::Position_t(lat, lon);
    r.physicalType = static_cast<std::uint32_t>(physical);
    r.searchType = static_cast<std::uint32_t>(search);
    // The callback must hold a function, as calling an empty one throws; it is not asked about
    // product 0.
    if (r.productId == 0 || !installed(r.productId) || r.name.empty()) return std::nullopt;
    const bool addressLike = r.searchType == FindResult_t::Address || r.searchType == FindResult_t::Intersection;
    // Only an address or an intersection may lack a feature.
    if (!addressLike && r.featureId == kNoFeature) return std::nullopt;
    return r;
}

// Adding the limit to the index avoids subtracting below zero when there are fewer entries. With 5
// entries and limit 3, indexes 0 and 1 go.
void TrimRecentResults(const win::RegKey_t& key, std::uint16_t limit)
{
    const auto entries = EntriesByTime(key);
    // Every name listed is deleted at most once, so the trim always ends.
    for (std::size_t i = 0; i + limit < entries.size(); ++i) key.DeleteSubKeyTree(entries[i].second);
}

bool RemoveRecentResult(const win::RegKey_t& key, const FindResult_t& result)
{
    const auto entries = EntriesByTime(key);
    // Newest first, and the search stops at the first match, so an older duplicate would stay.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const win::RegKey_t entry = Entry(key, it->second);
        const std::string name = win::ConstRegValue_t<std::string>(entry, "Name").Get();
        if (name != result.name) continue;
        FindResult_t stored;
        stored.name = name;
        const auto lat = entry.TryQueryValue("PosLat"), lon = entry.TryQueryValue("PosLon");
        // An entry whose position is missing or does not decode is passed over, not deleted;
        // LoadRecentResults does the cleaning.
        if (!lat || !lon) continue;
        try {
            stored.position = geo::Position_t(win::detail::DecodeValue<std::int32_t>("PosLat", *lat),
                                              win::detail::DecodeValue<std::int32_t>("PosLon", *lon));
        } catch (const glo::Exception_t&) {
            continue;
        }
        if (!SamePlace(stored, result)) continue;
        key.DeleteSubKeyTree(it->second);
        return true;
    }
    return false;
}

void AddRecentResult(const win::RegKey_t& key, FindResult_t& result, std::uint16_t limit, std::int64_t now)
{
    // Removal comes before the trim: with 50 entries and limit 50, re-adding one leaves 49 and
    // costs no other entry its place. A new result instead trims to 49 to make room.
    const bool moved = RemoveRecentResult(key, result);
    TrimRecentResults(key, moved ? limit : static_cast<std::uint16_t>(limit > 0 ? limit - 1 : 0));
    // Two results added within one second both stay: the second takes the next free second.
    std::int64_t time = now;
    // Also covers a clock that was set back: with now 100 and entries at 100 and 105, the new name
    // is 106, so it still sorts as newest.
    for (const auto& entry : EntriesByTime(key)) time = std::max(time, entry.first + 1);
    RecentResultRecord_t::Store(Entry(key, std::to_string(time)), result);
}

std::vector<FindResult_t> LoadRecentResults(const win::RegKey_t& key, std::uint16_t limit,
                                            const ProductInstalled_t& installed)
{
    // Trimming first means at most limit entries are read. Unusable ones still count toward it, so
    // the list may come out shorter.
    TrimRecentResults(key, limit);
    std::vector<FindResult_t> results;
    const auto entries = EntriesByTime(key);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        std::optional<FindResult_t> r;
        try {
            r = RecentResultRecord_t::Read(Entry(key, it->second), installed);
        } catch (const win::RegError_t&) {
            // A registry error spoils only this entry, which is then deleted like one that Read
            // refused; other exceptions reach the caller.
            r.reset();
        }
        // Deletion is final: a result whose product is not installed now does not return when the
        // product is installed again.
        if (r) results.push_back(std::move(*r));
        else key.DeleteSubKeyTree(it->second);
    }
    return results;
}

} // namespace fnd
