#ifndef APP_SELECTION_H
#define APP_SELECTION_H
// APP_Selection.h - the program's one selection of user data (waypoints, routes, tracks and maps)
// with a changed flag the main map clears after each draw, and the waypoint category the lists
// show.

#include "udb/UDB_Database.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Map.h"
#include "udb/UDB_Observer.h"

#include <cstddef>
#include <set>
#include <string>

namespace app {

class Selection_t {
public:
    static Selection_t& Instance();

    const udb::WaypointIdSet_t& GetWaypoints() const noexcept { return waypoints_; }
    const udb::RouteIdSet_t& GetRoutes() const noexcept { return routes_; }
    const udb::TrackIdSet_t& GetTracks() const noexcept { return tracks_; }
    const std::set<udb::Map_t>& GetMaps() const noexcept { return maps_; }
    std::size_t WaypointCount() const noexcept { return waypoints_.size(); }
    std::size_t RouteCount() const noexcept { return routes_.size(); }
    std::size_t TrackCount() const noexcept { return tracks_.size(); }
    std::size_t MapCount() const noexcept { return maps_.size(); }
    // Waypoints, routes, tracks and maps together.
    std::size_t Total() const noexcept { return waypoints_.size() + routes_.size() + tracks_.size() + maps_.size(); }
    bool IsEmpty() const noexcept { return Total() == 0; }

    // Empties the four sets and marks the selection changed.
    void Clear();
    // Add a key; the selection is marked changed when the key was new.
    void AddWaypoint(const udb::WaypointId_t& key);
    void AddRoute(const udb::RouteId_t& key);
    void AddTrack(const udb::TrackId_t& key);
    void AddMap(const udb::Map_t& map);
    // Remove a key; the selection is marked changed when it held the key.
    void EraseWaypoint(const udb::WaypointId_t& key);
    void EraseRoute(const udb::RouteId_t& key);
    void EraseTrack(const udb::TrackId_t& key);
    void EraseMap(const udb::Map_t& map);
    bool ContainsWaypoint(const udb::WaypointId_t& key) const { return waypoints_.count(key) != 0; }
    bool ContainsRoute(const udb::RouteId_t& key) const { return routes_.count(key) != 0; }
    bool ContainsTrack(const udb::TrackId_t& key) const { return tracks_.count(key) != 0; }
    // The selected waypoints of the user's own (key type 0).
    udb::WaypointIdSet_t GetUserWaypoints() const;
    // The text for "%0" of the selection's menu items, from the language strings: what kind of
    // items, one or several ("Waypoint", "Routes", "Items", "Selection" when empty); no count.
    std::string GetDescription() const;

    bool IsChanged() const noexcept { return changed_; }
    void SetChanged(bool changed) noexcept { changed_ = changed; }

private:
    udb::WaypointIdSet_t waypoints_;
    udb::RouteIdSet_t routes_;
    udb::TrackIdSet_t tracks_;
    std::set<udb::Map_t> maps_;
    bool changed_ = false;
};

// Keeps the selection free of what its database lost: an erased item leaves the selection, a
// renamed one stays selected under its new key, and emptying a table drops the selected keys the
// database no longer holds.
class SelectionKeeper_t : public udb::StdObserver_t {
public:
    SelectionKeeper_t(Selection_t& selection, const udb::Database_t& database) : selection_(selection), database_(database) {}
    // Selected keys the database does not hold (any more) leave the selection.
    static void Prune(Selection_t& selection, const udb::Database_t& database);

    void WaypointErased(const udb::WaypointId_t& key) override { selection_.EraseWaypoint(key); }
    void RouteErased(const udb::RouteId_t& key) override { selection_.EraseRoute(key); }
    void TrackErased(const udb::TrackId_t& key) override { selection_.EraseTrack(key); }
    void MapErased(const udb::Map_t& map) override { selection_.EraseMap(map); }
    void WaypointKeyChanged(const udb::WaypointId_t& oldKey, const udb::WaypointId_t& newKey) override;
    void RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey) override;
    void TrackKeyChanged(const udb::TrackId_t& oldKey, const udb::TrackId_t& newKey) override;
    void WaypointsCleared() override { Prune(selection_, database_); }
    void RoutesCleared() override { Prune(selection_, database_); }
    void TracksCleared() override { Prune(selection_, database_); }
    void MapsCleared() override { Prune(selection_, database_); }

private:
    Selection_t& selection_;
    const udb::Database_t& database_;
};

// The waypoint category the waypoint lists show: 0 to 15 one category, 16 all, 17 the user
// waypoints in no category.
constexpr int kAllWaypointCategories = 16;
constexpr int kNoWaypointCategory = 17;
int& CurrentWaypointCategory();
// Whether a waypoint passes the category filter. Waypoints other than the user's (taken from
// the map, route nodes) always pass, and so does every waypoint under a value out of range.
bool InWaypointCategory(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint, int category);
bool InCurrentWaypointCategory(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint);

} // namespace app

#endif
