#ifndef APP_SELECTION_H
#define APP_SELECTION_H
// APP_Selection.h - the program's one selection of user data: the selected waypoint, route and
// track keys and map entries of the user database, with a changed flag the views read; and the
// waypoint category the waypoint lists show (0 to 15 one category, 16 all).

#include "udb/UDB_Key.h"
#include "udb/UDB_Map.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace app {

class Selection_t {
public:
    static Selection_t& Instance();

    const std::set<udb::WaypointId_t>& GetWaypoints() const noexcept { return waypoints_; }
    const std::set<udb::RouteId_t>& GetRoutes() const noexcept { return routes_; }
    const std::set<udb::TrackId_t>& GetTracks() const noexcept { return tracks_; }
    const std::set<udb::Map_t>& GetMaps() const noexcept { return maps_; }
    std::size_t WaypointCount() const noexcept { return waypoints_.size(); }
    std::size_t RouteCount() const noexcept { return routes_.size(); }
    std::size_t TrackCount() const noexcept { return tracks_.size(); }
    std::size_t MapCount() const noexcept { return maps_.size(); }
    // Waypoints, routes, tracks and maps together.
    std::size_t Total() const noexcept { return waypoints_.size() + routes_.size() + tracks_.size() + maps_.size(); }
    // Waypoints, routes and tracks (the user data a clipboard copy takes).
    std::size_t UserDataCount() const noexcept { return waypoints_.size() + routes_.size() + tracks_.size(); }

    // Empties the four sets and marks the selection changed when it held anything.
    void Clear();
    // Each adds a key; true (and the selection marked changed) when it was not selected yet.
    bool AddWaypoint(const udb::WaypointId_t& key);
    bool AddRoute(const udb::RouteId_t& key);
    bool AddTrack(const udb::TrackId_t& key);
    bool AddMap(const udb::Map_t& map);
    // Each removes a key; true (and marked changed) when it was selected.
    bool EraseWaypoint(const udb::WaypointId_t& key);
    bool EraseRoute(const udb::RouteId_t& key);
    bool EraseTrack(const udb::TrackId_t& key);
    bool EraseMap(const udb::Map_t& map);
    bool ContainsWaypoint(const udb::WaypointId_t& key) const { return waypoints_.count(key) != 0; }
    bool ContainsRoute(const udb::RouteId_t& key) const { return routes_.count(key) != 0; }
    bool ContainsTrack(const udb::TrackId_t& key) const { return tracks_.count(key) != 0; }

    bool IsChanged() const noexcept { return changed_; }
    void ClearChanged() noexcept { changed_ = false; }

    // The text for "%0" of the selection's menu texts: the one item's kind and name, or the
    // count of the one kind, or the count of items.
    std::string GetDescription() const;
    // The selected waypoints whose key type is 0 (user waypoints), in the selection's order.
    std::vector<udb::WaypointId_t> GetUserWaypoints() const;

private:
    std::set<udb::WaypointId_t> waypoints_;
    std::set<udb::RouteId_t> routes_;
    std::set<udb::TrackId_t> tracks_;
    std::set<udb::Map_t> maps_;
    bool changed_ = false;
};

// The waypoint category the waypoint lists show: 0 to 15 one category, 16 all (the start value).
constexpr int kAllWaypointCategories = 16;
int& CurrentWaypointCategory();

} // namespace app

#endif
