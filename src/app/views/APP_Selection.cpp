// APP_Selection.cpp - the program's selection of user data and the current waypoint category.

#include "APP_Selection.h"

#include "app/shell/APP_Text.h"
#include "udb/UDB_Waypoint.h"

namespace app {

// Holds the selection the whole program shares, together with the category filter for waypoints.
// An add or erase raises the changed flag only if a set really changed, and the flag stays up
// until SetChanged lowers it. SelectionKeeper_t takes database notifications and turns them into
// erasures, key swaps or a pruning pass. The instance is built on the first call.
Selection_t& Selection_t::Instance()
{
    static Selection_t selection;
    return selection;
}

void Selection_t::Clear()
{
    waypoints_.clear();
    routes_.clear();
    tracks_.clear();
    maps_.clear();
    // Set even when the sets were already empty, unlike in the add and erase methods.
    changed_ = true;
}

void Selection_t::AddWaypoint(const udb::WaypointId_t& key)
{
    if (waypoints_.insert(key).second) changed_ = true;
}

void Selection_t::AddRoute(const udb::RouteId_t& key)
{
    if (routes_.insert(key).second) changed_ = true;
}

void Selection_t::AddTrack(const udb::TrackId_t& key)
{
    if (tracks_.insert(key).second) changed_ = true;
}

void Selection_t::AddMap(const udb::Map_t& map)
{
    if (maps_.insert(map).second) changed_ = true;
}

void Selection_t::EraseWaypoint(const udb::WaypointId_t& key)
{
    if (waypoints_.erase(key) != 0) changed_ = true;
}

void Selection_t::EraseRoute(const udb::RouteId_t& key)
{
    if (routes_.erase(key) != 0) changed_ = true;
}

void Selection_t::EraseTrack(const udb::TrackId_t& key)
{
    if (tracks_.erase(key) != 0) changed_ = true;
}

void Selection_t::EraseMap(const udb::Map_t& map)
{
    if (maps_.erase(map) != 0) changed_ = true;
}

void SelectionKeeper_t::Prune(Selection_t& selection, const udb::Database_t& database)
{
    // The loops run over a copy because erasing from the set being iterated would invalidate the
    // iterator.
    const Selection_t copy = selection;
    for (const udb::WaypointId_t& k : copy.GetWaypoints())
        if (database.GetWaypoints().count(k) == 0) selection.EraseWaypoint(k);
    for (const udb::RouteId_t& k : copy.GetRoutes())
        if (database.GetRoutes().count(k) == 0) selection.EraseRoute(k);
    for (const udb::TrackId_t& k : copy.GetTracks())
        if (database.GetTracks().count(k) == 0) selection.EraseTrack(k);
    for (const udb::Map_t& m : copy.GetMaps())
        if (database.GetMaps().count(m) == 0) selection.EraseMap(m);
}

void SelectionKeeper_t::WaypointKeyChanged(const udb::WaypointId_t& oldKey, const udb::WaypointId_t& newKey)
{
    if (!selection_.ContainsWaypoint(oldKey)) return;
    // Erase comes before add: were both keys equal, the other order would drop the item. An
    // unselected item is not selected by a rename.
    selection_.EraseWaypoint(oldKey);
    selection_.AddWaypoint(newKey);
}

void SelectionKeeper_t::RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey)
{
    if (!selection_.ContainsRoute(oldKey)) return;
    selection_.EraseRoute(oldKey);
    selection_.AddRoute(newKey);
}

void SelectionKeeper_t::TrackKeyChanged(const udb::TrackId_t& oldKey, const udb::TrackId_t& newKey)
{
    if (!selection_.ContainsTrack(oldKey)) return;
    selection_.EraseTrack(oldKey);
    selection_.AddTrack(newKey);
}

udb::WaypointIdSet_t Selection_t::GetUserWaypoints() const
{
    udb::WaypointIdSet_t user;
    for (const auto& key : waypoints_)
        if (key.type == udb::WaypointId_t::kUser) user.insert(key);
    return user;
}

std::string Selection_t::GetDescription() const
{
    const std::size_t total = Total();
    // Must come first, since with a total of 0 each empty set would match it below and name a
    // kind.
    if (total == 0) return Text(9016);
    const auto kind = [total](std::size_t size, std::uint32_t one, std::uint32_t several) -> std::uint32_t {
        // A kind matches when its set makes up the whole selection. Three waypoints alone give 3
        // == 3 and the text 8999; two waypoints and a route match nothing and fall through to
        // 9017.
        if (size != total) return 0;
        return size == 1 ? one : several;
    };
    for (const std::uint32_t id : {kind(waypoints_.size(), 9018, 8999), kind(routes_.size(), 9019, 8997),
                                   kind(tracks_.size(), 9002, 8998), kind(maps_.size(), 9020, 8996)})
        if (id != 0) return Text(id);
    return Text(9017);
}

int& CurrentWaypointCategory()
{
    // Returned by reference, so callers change the filter by assigning to the result.
    static int category = kAllWaypointCategories;
    return category;
}

bool InWaypointCategory(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint, int category)
{
    if (key.type != udb::WaypointId_t::kUser) return true;
    // Tested before the range check, which would otherwise let 17 pass every waypoint. After both,
    // test() receives only 0 to 15.
    if (category == kNoWaypointCategory) return waypoint.categories.none();
    if (category < 0 || category >= kAllWaypointCategories) return true;
    return waypoint.categories.test(static_cast<std::size_t>(category));
}

bool InCurrentWaypointCategory(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    return InWaypointCategory(key, waypoint, CurrentWaypointCategory());
}

} // namespace app
