#ifndef APP_ROUTEAVOID_H
#define APP_ROUTEAVOID_H
// APP_RouteAvoid.h - the roads and areas that route calculation avoids, and their store: one
// registry key per item under Common\RouteAvoidances\Areas and \Roads, named by the second it
// was written and a counter ("1700000000_0"); a road's polyline points are sub-keys named by
// their index in nine digits, so that the sorted enumeration gives them back in order, and so
// are its avoided links under "Avoidances" (four 32-bit ids each). Beside them the polyline and
// the links are kept once more in one binary value each ("PolylinePoints", "AvoidedLinks"),
// which reading takes while it holds as many entries as the sub-keys (a quick read of the whole
// set); items that some versions wrote with the binary values alone are read too, so that no
// avoidance stored so far is lost, and a set saved again gets the sub-keys.
//
// Reading takes the whole set from the store in one statement (one consistent state of it),
// keeps it while the store is unchanged, and writes a value only where it is missing (its
// default then fills the gap, so no item is left incomplete); values that are there are not
// written again. An item that cannot be made into a record (a latitude beyond the poles) is
// left out and named on the standard error output, so that one damaged item does not stop
// every route calculation. Registry failures throw win::RegError_t.

#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace app {

// One road link to avoid: seven 32-bit fields, of which only the four ids are stored; field 5 is
// 1800 and fields 6 and 7 are 0 in every record read from the store.
struct AvoidedLink_t {
    std::uint32_t mapId = 0;
    std::uint32_t linkId = 0;
    std::uint32_t startNodeId = 0;
    std::uint32_t stopNodeId = 0;
    std::uint32_t penalty = 1800;
    std::uint32_t length = 0;
    std::uint32_t spare = 0;
    bool operator==(const AvoidedLink_t& o) const noexcept
    {
        return mapId == o.mapId && linkId == o.linkId && startNodeId == o.startNodeId && stopNodeId == o.stopNodeId &&
               penalty == o.penalty && length == o.length && spare == o.spare;
    }
};

struct AreaAvoidance_t {
    std::string name;
    geo::Box_t box;  // never empty
};

struct RoadAvoidance_t {
    std::string name;
    std::uint32_t productId = 0;
    geo::Position_t start;
    geo::Position_t stop;
    std::vector<geo::Position_t> polyline;
    std::vector<AvoidedLink_t> links;
};

// The keys: "RouteAvoidances" under the common settings key, opened or created once and kept;
// "Areas" and "Roads" below it, opened or created on each call.
const win::RegKey_t& GetRouteAvoidancesKey();
win::RegKey_t OpenAreaAvoidancesKey();
win::RegKey_t OpenRoadAvoidancesKey();
// The same below another parent (tests, tools).
win::RegKey_t OpenAreaAvoidancesKey(const win::RegKey_t& routeAvoidances);
win::RegKey_t OpenRoadAvoidancesKey(const win::RegKey_t& routeAvoidances);
// The areas and the roads keys of the settings' stored avoidances (GetRouteAvoidancesKey), kept
// open while the store stays unchanged: a route calculation takes them at every start, and
// opening them is a statement each. User-interface thread.
struct AvoidanceKeys_t {
    win::RegKey_t areas, roads;
    // The store's change stamp when the keys were taken: the reads below them that follow
    // at once (ReadAreaAvoidances, ReadRoadAvoidancesShared over these keys) find the sets
    // kept at that stamp without asking the store again.
    pal::Registry_t::Stamp_t stamp;
};
AvoidanceKeys_t KeptAvoidanceKeys();

void ReadAreaAvoidances(const win::RegKey_t& areas, std::vector<AreaAvoidance_t>& out);
void WriteAreaAvoidance(const win::RegKey_t& areas, const std::string& name, const geo::Box_t& box);
void ReadRoadAvoidances(const win::RegKey_t& roads, std::vector<RoadAvoidance_t>& out);
// The same set without a copy: shared with the other readers while the store does not change.
std::shared_ptr<const std::vector<RoadAvoidance_t>> ReadRoadAvoidancesShared(const win::RegKey_t& roads);
// Below keys just taken, at their stamp.
void ReadAreaAvoidances(const AvoidanceKeys_t& keys, std::vector<AreaAvoidance_t>& out);
std::shared_ptr<const std::vector<RoadAvoidance_t>> ReadRoadAvoidancesShared(const AvoidanceKeys_t& keys);
// road's lists are not used: the polyline and the links are given on their own.
void WriteRoadAvoidance(const win::RegKey_t& roads, const RoadAvoidance_t& road,
                        const std::vector<geo::Position_t>& polyline, const std::vector<AvoidedLink_t>& links);
void GetRoadAvoidanceNames(const win::RegKey_t& roads, std::vector<std::string>& out);
bool HasRoadAvoidance(const win::RegKey_t& roads, const std::string& name);
// The first item of that name goes with everything below it; a name no item carries is an
// internal error (glo::Assert_t): callers ask HasRoadAvoidance first.
void DeleteRoadAvoidance(const win::RegKey_t& roads, const std::string& name);
// The first item of the old name gets the new one; nothing when none has it.
void RenameRoadAvoidance(const win::RegKey_t& roads, const std::string& oldName, const std::string& newName);
// The item at that index of the enumeration (GetRoadAvoidanceNames' order) gets the new name.
void RenameRoadAvoidanceAt(const win::RegKey_t& roads, std::uint32_t index, const std::string& newName);

// Replaces the whole stored set (every area and every road) in one store transaction: either
// the new set is stored whole or the old one stays.
void SaveRouteAvoidances(const win::RegKey_t& areas, const win::RegKey_t& roads, const std::vector<AreaAvoidance_t>& areaSet,
                         const std::vector<RoadAvoidance_t>& roadSet);

// The item key name for a time in seconds: "<seconds>_<n>" with the smallest n not yet used
// under the parent.
std::string ChooseAvoidanceKeyName(const win::RegKey_t& parent, std::int64_t seconds);

} // namespace app

#endif
