// APP_Selection.cpp - the program's selection of user data and the shown waypoint category.

#include "APP_Selection.h"

namespace app {

Selection_t& Selection_t::Instance()
{
    static Selection_t selection;
    return selection;
}

void Selection_t::Clear()
{
    if (Total() != 0) changed_ = true;
    waypoints_.clear();
    routes_.clear();
    tracks_.clear();
    maps_.clear();
}

bool Selection_t::AddWaypoint(const udb::WaypointId_t& key)
{
    const bool added = waypoints_.insert(key).second;
    changed_ = changed_ || added;
    return added;
}

bool Selection_t::AddRoute(const udb::RouteId_t& key)
{
    const bool added = routes_.insert(key).second;
    changed_ = changed_ || added;
    return added;
}

bool Selection_t::AddTrack(const udb::TrackId_t& key)
{
    const bool added = tracks_.insert(key).second;
    changed_ = changed_ || added;
    return added;
}

bool Selection_t::AddMap(const udb::Map_t& map)
{
    const bool added = maps_.insert(map).second;
    changed_ = changed_ || added;
    return added;
}

bool Selection_t::EraseWaypoint(const udb::WaypointId_t& key)
{
    const bool erased = waypoints_.erase(key) != 0;
    changed_ = changed_ || erased;
    return erased;
}

bool Selection_t::EraseRoute(const udb::RouteId_t& key)
{
    const bool erased = routes_.erase(key) != 0;
    changed_ = changed_ || erased;
    return erased;
}

bool Selection_t::EraseTrack(const udb::TrackId_t& key)
{
    const bool erased = tracks_.erase(key) != 0;
    changed_ = changed_ || erased;
    return erased;
}

bool Selection_t::EraseMap(const udb::Map_t& map)
{
    const bool erased = maps_.erase(map) != 0;
    changed_ = changed_ || erased;
    return erased;
}

std::string Selection_t::GetDescription() const
{
    const std::size_t total = Total();
    if (total == 0) return {};
    if (total == 1) {
        if (!waypoints_.empty()) return "Waypoint \"" + waypoints_.begin()->name.GetText() + "\"";
        if (!routes_.empty()) return "Route \"" + routes_.begin()->name.GetText() + "\"";
        if (!tracks_.empty()) return "Track \"" + tracks_.begin()->Text() + "\"";
        return "Map \"" + maps_.begin()->name + "\"";
    }
    const std::string count = std::to_string(total);
    if (waypoints_.size() == total) return count + " Waypoints";
    if (routes_.size() == total) return count + " Routes";
    if (tracks_.size() == total) return count + " Tracks";
    if (maps_.size() == total) return count + " Maps";
    return count + " Items";
}

std::vector<udb::WaypointId_t> Selection_t::GetUserWaypoints() const
{
    std::vector<udb::WaypointId_t> result;
    for (const udb::WaypointId_t& key : waypoints_)
        if (key.type == udb::WaypointId_t::kUser) result.push_back(key);
    return result;
}

int& CurrentWaypointCategory()
{
    static int category = kAllWaypointCategories;
    return category;
}

} // namespace app
