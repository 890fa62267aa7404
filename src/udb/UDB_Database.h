#ifndef UDB_DATABASE_H
#define UDB_DATABASE_H
// UDB_Database.h - one user-data database: waypoints, routes and tracks in keyed tables, the map
// entries with their map-set record, and the active route. Every change is checked first, then
// journalled, applied and announced to the observers; EndTransaction closes an edit.

#include "jnl/JNL_Journal.h"
#include "udb/UDB_Exceptions.h"
#include "udb/UDB_Map.h"
#include "udb/UDB_Observer.h"
#include "udb/UDB_Route.h"
#include "udb/UDB_Track.h"
#include "udb/UDB_Waypoint.h"

#include "geo/GEO_Polyline.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace udb {

template <class Key, class Record>
class BasicTable_t : public std::map<Key, Record> {
public:
    virtual ~BasicTable_t() = default;
};

using WaypointTable_t = BasicTable_t<WaypointId_t, Waypoint_t>;
// A waypoint in a node of its own, made away from any database (on any thread) and inserted
// later without being copied or moved.
using WaypointNode_t = WaypointTable_t::node_type;
WaypointNode_t MakeWaypointNode(const WaypointId_t& key, Waypoint_t&& waypoint);
using RouteTable_t = BasicTable_t<RouteId_t, Route_t>;
using TrackTable_t = BasicTable_t<TrackId_t, Track_t>;
// A waypoint's key and record held apart from a table (journal entries of runs).
using WaypointRecord_t = std::pair<WaypointId_t, Waypoint_t>;
using WaypointIdConversions_t = std::map<WaypointId_t, WaypointId_t, LessAllFields_t>;
using WaypointIdSet_t = std::set<WaypointId_t>;
using RouteIdSet_t = std::set<RouteId_t>;
using TrackIdSet_t = std::set<TrackId_t>;
// The waypoint key a remapped waypoint gets; empty until a route brings it in.
using WaypointRemap_t = std::map<WaypointId_t, glo::Optional_t<WaypointId_t>>;

enum ChangeFlags_t : std::uint32_t {
    kWaypointsChanged = 0x01,
    kRoutesChanged = 0x02,
    kTracksChanged = 0x04,
    kActiveRouteChanged = 0x08,
    kMapsChanged = 0x10,
    kMapSetChanged = 0x20,
};

// The parts of a stream a read takes: all, all but the routes, the active route and the
// waypoints that stand in routes only (what a map shows first: the user's own waypoints, the
// tracks, the maps), or those alone, read into the database that holds the rest. The rest's
// read gives the conversions (waypoints renamed) that the routes' read follows.
enum class StreamPart_t { kAll, kWithoutRoutes, kRoutesOnly };

class Database_t : public journal::Database_t {
public:
    Database_t(const Name_t& waypointNamePrefix, std::uint32_t waypointNameLength);
    ~Database_t() override;
    Database_t(const Database_t&) = delete;
    Database_t& operator=(const Database_t&) = delete;

    void AddObserver(Observer_t* observer) { broadcaster_.Add(observer); }
    void RemoveObserver(Observer_t* observer) { broadcaster_.Remove(observer); }

    const WaypointTable_t& GetWaypoints() const noexcept { return waypoints_; }
    const RouteTable_t& GetRoutes() const noexcept { return routes_; }
    const TrackTable_t& GetTracks() const noexcept { return tracks_; }
    const std::vector<ActiveRoute_t>& GetActiveRoute() const noexcept { return activeRoute_; }
    const Maps_t& GetMaps() const noexcept { return maps_; }
    const MapSet_t& GetMapSet() const noexcept { return mapSets_.front(); }
    std::uint32_t GetChangeFlags() const noexcept { return changeFlags_; }
    const glo::Optional_t<TrackId_t>& GetTrackLogKey() const noexcept { return trackLogKey_; }
    std::uint32_t GetWaypointNameLength() const noexcept { return waypointNameLength_; }
    // The first counter MakeWaypointNameUnique need try for a base name cut to a length: every
    // lower one was taken when it was last looked for. Forgotten whenever a waypoint goes or is
    // renamed, so the names stay the lowest free ones.
    std::uint64_t UniqueNameCounter(const std::string& base, std::uint32_t limit) const;
    void RememberUniqueNameCounter(const std::string& base, std::uint32_t limit, std::uint64_t counter) const;
    // The prefix and the length (3 or more) of the names new waypoints get.
    void SetWaypointNameDefaults(const Name_t& prefix, std::uint32_t length);

    // A copy of the tables (waypoints, routes, tracks, active route, maps and map set) without
    // observers or journal, to be written on another thread while this database goes on
    // changing: its tracks share their points with these until either side changes them.
    std::unique_ptr<Database_t> Snapshot() const;

    void BeginChange();
    void EndTransaction();

    WaypointTable_t::const_iterator InsertWaypoint(const WaypointId_t& key, const Waypoint_t& waypoint);
    WaypointTable_t::const_iterator InsertNewWaypoint(const WaypointId_t& key, Waypoint_t waypoint);
    // Inserts the waypoint unless its key is stored already (then nothing changes): one search.
    bool InsertWaypointIfAbsent(const WaypointId_t& key, Waypoint_t&& waypoint);
    WaypointTable_t::const_iterator UpdateWaypoint(const WaypointId_t& key, const Waypoint_t& waypoint);
    std::size_t EraseWaypoint(const WaypointId_t& key);
    void ChangeWaypointKey(const WaypointId_t& oldKey, const WaypointId_t& newKey);
    void ChangeWaypointKeyIfDifferent(const WaypointId_t& oldKey, const WaypointId_t& newKey);
    void ChangeWaypointKeyIfNotIdentical(const WaypointId_t& oldKey, const WaypointId_t& newKey);
    void EraseAllWaypoints();

    RouteTable_t::const_iterator InsertRoute(RouteId_t& key, const Route_t& route);
    RouteTable_t::const_iterator UpdateRoute(RouteId_t& key, const Route_t& route);
    std::size_t EraseRoute(const RouteId_t& key);
    void ChangeRouteKey(const RouteId_t& oldKey, const RouteId_t& newKey);
    void EraseAllRoutes();

    TrackTable_t::const_iterator InsertTrack(const TrackId_t& key, const Track_t& track);
    // The same, taking the track's points over instead of copying them.
    TrackTable_t::const_iterator InsertTrack(const TrackId_t& key, Track_t&& track);
    TrackTable_t::const_iterator UpdateTrack(const TrackId_t& key, const Track_t& track);
    std::size_t EraseTrack(const TrackId_t& key);
    void ChangeTrackKey(const TrackId_t& oldKey, const TrackId_t& newKey);
    void EraseAllTracks();
    TrackTable_t::const_iterator AppendActiveTrackPoint(const Trackpoint_t& point, const TrackFilterIntf_t& filter);
    void SetTrackLogFilter(const TrackFilterIntf_t& filter);
    // The live log ends: the next appended point starts a new log track.
    void ForgetTrackLogKey() noexcept { trackLogKey_.Reset(); }

    Maps_t::const_iterator InsertMap(const Map_t& map);
    std::size_t EraseMap(const Map_t& map);
    void EraseAllMaps();
    const MapSet_t& SetMapSet(const MapSet_t& record);
    void ResetMapSet();

    const ActiveRoute_t& SetActiveRoute(const ActiveRoute_t& activeRoute);
    void EraseActiveRoute();
    void ClearActiveRoute();

    TrackId_t NewTrackId(const Name_t& name);
    RouteId_t NewRouteId(const Route_t& route) const;
    void MakeRouteKeyUnique(RouteId_t& key);
    void MakeTrackKeyUnique(TrackId_t& key);
    void MakeUniqueWaypointName(WaypointId_t& key);
    void MakeUniqueWaypointNameOfLength(std::uint32_t length, WaypointId_t& key);
    // MakeUniqueWaypointNameOfLength and InsertNewWaypoint in one: the node's key gets a name
    // made unique at that length, and the node's waypoint is inserted under it (the node is
    // then empty). after: the waypoint inserted before in a run (or the end): a name that sorts
    // right behind it takes its place without a search, so a run of numbered names costs two
    // comparisons a waypoint.
    WaypointTable_t::const_iterator InsertUniquelyNamedWaypoint(std::uint32_t length, WaypointNode_t& node,
                                                                WaypointTable_t::const_iterator after);
    // The same for a run of nodes as one change (a calculated route's points): named in a row,
    // one journal entry undoes them all, the observers hear of them in one WaypointsInserted.
    // Returns where each is stored, in the nodes' order; the nodes are left empty.
    std::vector<WaypointTable_t::const_iterator> InsertUniquelyNamedWaypoints(std::uint32_t length,
                                                                              const std::vector<WaypointNode_t*>& nodes);
    // Inserts waypoints under keys that must all be new (nothing changes otherwise), as one change.
    void InsertWaypoints(const std::vector<WaypointRecord_t>& entries);
    // Erases those of the waypoints no route uses, the last first, as one journal entry; returns
    // how many went.
    std::size_t EraseWaypoints(const std::vector<WaypointId_t>& keys);

    // Files and clipboard: the body records, the reader of a stream with header and the reader
    // of the header-less older form.
    void Write(basic_ostream& out) const;
    WaypointIdConversions_t Merge(basic_istream& in);
    // leftOut (when given): whether the part left records of the stream out.
    WaypointIdConversions_t Merge(basic_istream& in, StreamPart_t part, const WaypointIdConversions_t& earlier,
                                  bool* leftOut = nullptr);
    void ReadOldFile(bin::basic_istream& in);

    // Queries.
    WaypointIdSet_t WaypointsInBox(const geo::Box_t& box) const;
    WaypointIdSet_t WaypointsNear(const geo::Box_t& box) const;
    WaypointIdSet_t WaypointsMatching(const geo::Circle_t& circle) const;
    RouteIdSet_t RoutesInBox(const geo::Box_t& box) const;
    RouteIdSet_t RoutesAt(const geo::Circle_t& circle) const;
    TrackIdSet_t TracksInBox(const geo::Box_t& box) const;
    TrackIdSet_t TracksAt(const geo::Circle_t& circle) const;
    RouteIdSet_t RoutesUsingWaypoint(const WaypointId_t& key) const;
    geo::Box_t GetBounds() const;
    bool HasNoUserWaypoints() const;

    // Merging another database into this one.
    WaypointIdSet_t MergeWaypoints(const Database_t& source, WaypointRemap_t& remap);
    RouteIdSet_t MergeRoutes(const Database_t& source, WaypointRemap_t& remap);
    TrackIdSet_t MergeTracks(const Database_t& source);
    void MergeRouteWaypoints(const Database_t& source, Route_t& route, WaypointRemap_t& remap, bool rename);
    void InsertMaps(const Database_t& source);
    static bool RouteUsesRemappedWaypoint(const WaypointRemap_t& remap, const Route_t& route);

private:
    void Raise(std::uint32_t flag) noexcept { changeFlags_ |= flag; }
    // The action is made only when a journal records it (it copies what its undo needs; a
    // record passed as an rvalue is taken over).
    template <class Action, class... Args>
    void Journal(Args&&... args)
    {
        if (GetJournal() != nullptr) GetJournal()->Append(std::make_unique<Action>(*this, std::forward<Args>(args)...));
    }
    // Inserts the record, taken over, under a key that must be new.
    WaypointTable_t::const_iterator InsertWaypointRecord(const WaypointId_t& key, Waypoint_t&& waypoint);
    // The place of key in the table (its lower bound), looked up only when it is not right
    // behind after.
    WaypointTable_t::const_iterator WaypointPlace(const WaypointId_t& key, WaypointTable_t::const_iterator after) const;
    // Gives the node's key the next numbered name free at the current length; returns its place.
    WaypointTable_t::const_iterator UniqueNamePlace(const std::string& prefix, WaypointNode_t& node,
                                                    WaypointTable_t::const_iterator after);
    // Journals and announces a run of waypoints just stored.
    void StoredWaypointRun(const std::vector<WaypointTable_t::const_iterator>& stored);
    // The database's waypoint name prefix cut to the name length less three digits.
    const std::string& WaypointNamePrefixCut();
    WaypointTable_t::const_iterator EmplaceWaypoint(WaypointTable_t::const_iterator place, const WaypointId_t& key,
                                                    Waypoint_t&& waypoint);
    // Inserts the node's waypoint at place (the lower bound of a key not in the table), which
    // leaves the node empty; every waypoint insert ends here.
    WaypointTable_t::const_iterator InsertWaypointNode(WaypointTable_t::const_iterator place, WaypointNode_t& node);
    // The key a route added now is stored under: a new automatic name unless a replay restores one.
    RouteId_t KeyForNewRoute(const RouteId_t& key, const Route_t& route) const;
    void AddRoute(RouteId_t& key, const Route_t& route);
    void CheckNewRoute(const RouteId_t& key, const Route_t& route) const;
    void CheckActiveRoute();
    bool WaypointUsedByRoute(const WaypointId_t& key) const;
    void EraseGeneratedWaypoints(const std::vector<WaypointId_t>& keys);
    // Erases a waypoint no route uses, with its journal entry and notice.
    void EraseUnusedWaypoint(WaypointTable_t::iterator found);
    void UpdateMapSetName();
    void ClearJournalAfterBulkChange();

    // The waypoints by latitude, for the queries; rebuilt on the first query after a change.
    struct IndexEntry_t {
        std::int32_t latitude;
        std::int32_t longitude;
        std::uint32_t rank;  // position in key order
        const WaypointTable_t::value_type* entry;
    };
    void InvalidateWaypointIndex() noexcept { waypointIndexValid_ = false; }
    const std::vector<IndexEntry_t>& WaypointIndex() const;
    // The entries whose latitude lies in [south, north], in key order, that pass the test.
    template <class Test>
    WaypointIdSet_t IndexedWaypoints(double south, double north, Test&& test) const;

    WaypointTable_t waypoints_;
    RouteTable_t routes_;
    TrackTable_t tracks_;
    std::vector<ActiveRoute_t> activeRoute_;
    Maps_t maps_;
    std::vector<MapSet_t> mapSets_;
    std::uint32_t changeFlags_ = 0;
    Broadcaster_t broadcaster_;
    glo::Optional_t<TrackId_t> trackLogKey_;
    std::int32_t waypointCounter_ = 1;
    std::int32_t routeCounter_ = 1;
    std::int32_t trackCounter_ = 1;
    Name_t waypointNamePrefix_;
    std::uint32_t waypointNameLength_;
    // The prefix of generated names as last cut to a length (MakeUniqueWaypointName).
    struct NamePrefixCut_t {
        std::string source;
        std::uint32_t length = 0;
        std::string cut;
    } namePrefixCut_;
    mutable std::vector<IndexEntry_t> waypointIndex_;
    mutable bool waypointIndexValid_ = false;
    mutable std::map<std::pair<std::string, std::uint32_t>, std::uint64_t> uniqueNameCounters_;
    mutable double largestProximity_ = 0;

    friend class MergeReader_t;
};

// Gives the key a name no given database holds, cut to the shortest name length among them.
void MakeWaypointNameUniqueIn(WaypointId_t& key, const std::vector<Database_t*>& databases);
void MakeWaypointNameUnique(Database_t& database, WaypointId_t& key);

// String numbers of the texts the database uses.
constexpr std::uint32_t kTrackLogNameString = 5088;
constexpr std::uint32_t kDefaultRouteNameString = 5089;
constexpr std::uint32_t kRouteFromToString = 5090;

} // namespace udb

#endif
