// Unique waypoint names across databases.

#include "udb/UDB_Database.h"

#include "glo/GLO_MBString.h"

#include <algorithm>
#include <locale>

namespace udb {

void MakeWaypointNameUniqueIn(WaypointId_t& key, const std::vector<Database_t*>& databases)
{
    glo::Assert(!databases.empty(), "UDB_Utilities", __LINE__);
    for (const Database_t* db : databases) glo::Assert(db != nullptr, "UDB_Utilities", __LINE__);
    std::string base = key.name.GetText();
    if (base.empty()) {
        databases.front()->MakeUniqueWaypointName(key);
        base = key.name.GetText();
    }
    std::uint32_t limit = databases.front()->GetWaypointNameLength();
    for (const Database_t* db : databases) limit = std::min(limit, db->GetWaypointNameLength());
    // Candidate 0 is the base alone, candidate n the base with the suffix n. Within one database
    // the search starts at the first candidate not known to be taken, so that many waypoints of
    // one name cost one look-up each instead of one per earlier waypoint.
    const bool remembered = databases.size() == 1;
    std::uint64_t candidate = remembered ? databases.front()->UniqueNameCounter(base, limit) : 0;
    for (;; ++candidate) {
        const std::string suffix = candidate == 0 ? std::string() : std::to_string(candidate);
        const std::size_t keep = suffix.size() >= limit ? 0 : limit - suffix.size();
        key.name = Name_t(glo::MbSubstringNoBlanks(base, 0, keep, std::locale()) + suffix);
        const bool taken = std::any_of(databases.begin(), databases.end(),
                                       [&](const Database_t* db) { return db->GetWaypoints().count(key) != 0; });
        if (!taken) break;
    }
    if (remembered) databases.front()->RememberUniqueNameCounter(base, limit, candidate);
}

void MakeWaypointNameUnique(Database_t& database, WaypointId_t& key)
{
    MakeWaypointNameUniqueIn(key, {&database});
}

} // namespace udb
