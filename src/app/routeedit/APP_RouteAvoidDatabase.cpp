// APP_RouteAvoidDatabase.cpp - the avoidances dialog's database, its areas and its selection.

#include "APP_RouteAvoidDatabase.h"

#include "glo/GLO_Exception.h"
#include "udb/UDB_WaypointPreferences.h"

#include <algorithm>
#include <cstdlib>

namespace app {

// Keeps named areas beside the database's waypoints and routes, together with a selection that
// follows changes to them. An area edit alters the table first and tells the listeners afterwards.
// A listener is entered both with the base database and in the area list, so one object hears both
// kinds of change; the selection is such a listener and passes on to its own listeners what
// touches it. The free functions translate between a stored road and a route: RoadAvoidanceRoute
// builds the route on new waypoints, StoredRoadOf reads one back.
RouteAvoidancesDatabase_t::RouteAvoidancesDatabase_t()
    : RouteAvoidancesDatabase_t(udb::Name_t(udb::WaypointPreferences().name.Get()), udb::WaypointPreferences().NameLength())
{
}

RouteAvoidancesDatabase_t::RouteAvoidancesDatabase_t(const udb::Name_t& waypointPrefix, std::uint32_t waypointNameLength)
    : udb::Database_t(waypointPrefix, waypointNameLength)
{
}

void RouteAvoidancesDatabase_t::AddListener(RouteAvoidancesDatabaseListener_t* listener)
{
    glo::Assert(listener != nullptr, "RouteAvoidancesDatabase", 62);
    AddObserver(listener);
    // The search keeps a listener that is added again from hearing each area change twice.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void RouteAvoidancesDatabase_t::RemoveListener(RouteAvoidancesDatabaseListener_t* listener)
{
    RemoveObserver(listener);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

template <class F>
void RouteAvoidancesDatabase_t::SendArea(F&& call)
{
    // A listener may leave while it is told: the copy keeps the round going.
    const std::vector<RouteAvoidancesDatabaseListener_t*> listeners = listeners_;
    // Each listener is looked up again just before its call, so one removed earlier in the same
    // round is skipped and its pointer not used. One added during the round is not in the copy and
    // first hears the next change.
    for (RouteAvoidancesDatabaseListener_t* l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) call(*l);
}

void RouteAvoidancesDatabase_t::MakeUniqueAreaName(std::string& name) const
{
    const std::string base = name;
    // The number is put after the wanted name, not after the last attempt, so suffixes do not pile
    // up: with "Lake" and "Lake 0" taken, "Lake" becomes "Lake 0", then "Lake 1".
    for (unsigned counter = 0; areas_.count(name) != 0; ++counter) name = base + " " + std::to_string(counter);
}

const AreaAvoidance_t& RouteAvoidancesDatabase_t::InsertArea(std::string name, const geo::Box_t& box)
{
    MakeUniqueAreaName(name);
    // The name is unique by now, so emplace inserts and gives the new entry. Other insertions do
    // not move map entries, so the returned reference holds until this area is erased or renamed.
    const auto it = areas_.emplace(name, AreaAvoidance_t{name, box}).first;
    SendArea([&](RouteAvoidancesDatabaseListener_t& l) { l.AreaInserted(it->first, it->second.box); });
    return it->second;
}

void RouteAvoidancesDatabase_t::RenameArea(const std::string& oldName, std::string newName)
{
    if (oldName == newName) return;
    // The old entry is still in the table here and counts as taken: renaming "Lake 0" to "Lake"
    // while another "Lake" exists gives "Lake 1".
    MakeUniqueAreaName(newName);
    const auto it = areas_.find(oldName);
    glo::Assert(it != areas_.end(), "RouteAvoidancesDatabase", 51);
    // A map key cannot be changed in place, so a rename is an erase and an insert; the box is
    // copied out before the erase destroys it.
    const geo::Box_t box = it->second.box;
    areas_.erase(it);
    areas_.emplace(newName, AreaAvoidance_t{newName, box});
    SendArea([&](RouteAvoidancesDatabaseListener_t& l) { l.AreaRenamed(oldName, newName); });
}

void RouteAvoidancesDatabase_t::EraseArea(const std::string& name)
{
    const auto it = areas_.find(name);
    glo::Assert(it != areas_.end(), "RouteAvoidancesDatabase", 92);
    const std::string erased = it->first;  // the argument may be the entry's own name
    areas_.erase(it);
    // The entry is already gone when listeners are told, so a FindArea made from AreaErased does
    // not find it.
    SendArea([&](RouteAvoidancesDatabaseListener_t& l) { l.AreaErased(erased); });
}

void RouteAvoidancesDatabase_t::NotifyAreasChanged()
{
    SendArea([](RouteAvoidancesDatabaseListener_t& l) { l.AreasChanged(); });
}

std::vector<std::string> RouteAvoidancesDatabase_t::AreasInBox(const geo::Box_t& box) const
{
    std::vector<std::string> names;
    // Empty boxes are settled on both sides, here and in the loop, so Intersects is asked only
    // about two boxes that hold something.
    if (box.IsEmpty()) return names;
    for (const auto& [name, area] : areas_)
        if (!area.box.IsEmpty() && area.box.Intersects(box)) names.push_back(name);
    return names;
}

namespace {

// The marker that makes a route point one of the calculated points (first key byte 31; the
// others stay 0xFF, as an avoidance waypoint's key has them).
udb::WaypointId_t AvoidCalculatedKey(udb::WaypointId_t key)
{
    key.refBytes[0] = 31;
    return key;
}

} // namespace

udb::WaypointId_t CreateAvoidanceWaypoint(udb::Database_t& database, const geo::Position_t& position)
{
    constexpr std::int64_t kPole = std::int64_t(1) << 30;
    // Exactly 2^30 north or south still passes; one unit more throws, before the database has been
    // touched. Longitude is not checked.
    if (std::llabs(position.GetLatitude()) > kPole) throw glo::OutOfRange_t("RouteAvoidancesMapWindow", 230);
    udb::Waypoint_t waypoint;
    waypoint.position = position;
    waypoint.displayMode = 1;
    waypoint.color = 0;
    waypoint.symbol = 18;
    udb::WaypointId_t key(udb::Name_t(), udb::WaypointId_t::kMapPoint);
    // This works on the key itself, so it has to come before the insert; the key returned is then
    // the one the waypoint is stored under.
    database.MakeUniqueWaypointName(key);
    const auto inserted = database.InsertNewWaypoint(key, waypoint);
    glo::Assert(inserted != database.GetWaypoints().end(), "RouteAvoidancesMapWindow", 238);
    return key;
}

std::vector<AvoidedLink_t> AvoidedLinksOf(const udb::Route_t& route)
{
    std::vector<AvoidedLink_t> links;
    const auto& points = route.points;
    // Written as i + 1 < size because size() - 1 would wrap round for a route without points. Four
    // points give three pairs.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const udb::WaypointId_t& here = points[i].id;
        const udb::WaypointId_t& next = points[i + 1].id;
        if (!here.IsRouteNode() || !next.IsRouteNode() || points[i].leg.type != udb::Path_t::kCalculated) continue;
        // Points along a line that begin a straight piece (kinds 20 and 23) lead along no road.
        const unsigned kind = here.refBytes[1] & 0x1F;
        // The mask keeps the low five bits, so a byte of 0x34 counts as kind 20 just as 0x14 does.
        if (kind == 20 || kind == 23) continue;
        // Both points lie on the same node, so there is no stretch of road between them to avoid.
        if (here.refValue2 == next.refValue2) continue;
        links.push_back(AvoidedLink_t{here.refValue1, static_cast<std::uint32_t>(points[i].leg.roadValue), here.refValue2,
                                      next.refValue2});
    }
    return links;
}

udb::Route_t RoadAvoidanceRoute(RouteAvoidancesDatabase_t& database, const RoadAvoidance_t& road)
{
    // Each end takes two waypoints at one position, because the plain end and the calculated point
    // beside it are separate route points with keys of their own.
    const udb::WaypointId_t a = CreateAvoidanceWaypoint(database, road.start);
    const udb::WaypointId_t b = CreateAvoidanceWaypoint(database, road.start);
    const udb::WaypointId_t c = CreateAvoidanceWaypoint(database, road.stop);
    const udb::WaypointId_t d = CreateAvoidanceWaypoint(database, road.stop);
    udb::Path_t along;
    along.type = udb::Path_t::kCalculated;
    along.points = road.polyline;
    along.box = udb::BoxOfPoints(road.polyline);
    udb::Route_t route;
    route.points.emplace_back(a, udb::Path_t(a, b, database));
    route.points.emplace_back(AvoidCalculatedKey(b), along);
    // The marker goes on a copy of the key, so the leg to d is still built from c as it was
    // inserted.
    route.points.emplace_back(AvoidCalculatedKey(c), udb::Path_t(c, d, database));
    // A point's leg leads to the next point, so the last one gets an empty leg.
    route.points.emplace_back(d, udb::Path_t());
    route.UpdateBox();
    return route;
}

RoadAvoidance_t StoredRoadOf(const udb::Database_t& database, const udb::RouteId_t& key, const udb::Route_t& route,
                             std::uint32_t productId)
{
    glo::Assert(route.points.size() >= 4, "RouteAvoidancesDialog", 629);
    RoadAvoidance_t road;
    road.name = key.name.GetText();
    road.productId = productId;
    const auto& waypoints = database.GetWaypoints();
    // The route holds only keys; the end positions come from the database, which must therefore be
    // the one the route belongs to.
    const auto first = waypoints.find(route.points.front().id);
    glo::Assert(first != waypoints.end(), "RouteAvoidancesDialog", 715);
    const auto last = waypoints.find(route.points.back().id);
    glo::Assert(last != waypoints.end(), "RouteAvoidancesDialog", 719);
    road.start = first->second.position;
    road.stop = last->second.position;
    // For a route from RoadAvoidanceRoute only i = 1 passes (1 + 2 < 4), the leg with the
    // polyline. Six points would give legs 1, 2 and 3.
    for (std::size_t i = 1; i + 2 < route.points.size(); ++i) {
        const auto& points = route.points[i].leg.points;
        road.polyline.insert(road.polyline.end(), points.begin(), points.end());
    }
    road.links = AvoidedLinksOf(route);
    // Where one leg ends on the point the next begins with, joining them leaves it twice in a row,
    // and p, q, q, r becomes p, q, r. A point met again later, as on a loop, stays.
    road.polyline.erase(std::unique(road.polyline.begin(), road.polyline.end(),
                                    [](const geo::Position_t& p, const geo::Position_t& q) {
                                        return p.GetLatitude() == q.GetLatitude() && p.GetLongitude() == q.GetLongitude();
                                    }),
                        road.polyline.end());
    return road;
}

RouteAvoidancesSelection_t::RouteAvoidancesSelection_t(RouteAvoidancesDatabase_t& database) : database_(database)
{
    // The database holds a plain pointer to this object from here on and has to outlive it, since
    // the destructor calls back into the database.
    database_.AddListener(this);
}

RouteAvoidancesSelection_t::~RouteAvoidancesSelection_t()
{
    // An exception leaving a destructor would end the program, so it stops here.
    try {
        database_.RemoveListener(this);
    } catch (...) {
    }
}

void RouteAvoidancesSelection_t::AddListener(RouteAvoidancesSelectionListener_t* listener)
{
    glo::Assert(listener != nullptr, "RouteAvoidancesSelection", 55);
    listeners_.push_back(listener);
}

void RouteAvoidancesSelection_t::RemoveListener(RouteAvoidancesSelectionListener_t* listener)
{
    const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
}

template <class F>
void RouteAvoidancesSelection_t::Send(F&& call)
{
    const std::vector<RouteAvoidancesSelectionListener_t*> listeners = listeners_;
    // Unlike SendArea, this calls the copied listeners without looking them up again, so a
    // listener removed during a round is still called and must live until the round ends.
    for (RouteAvoidancesSelectionListener_t* l : listeners) call(*l);
}

void RouteAvoidancesSelection_t::Clear()
{
    if (IsEmpty()) return;
    area_.reset();
    road_.reset();
    Send([](RouteAvoidancesSelectionListener_t& l) { l.SelectionCleared(); });
}

void RouteAvoidancesSelection_t::SelectArea(const std::string& name, int source)
{
    // The other kind is emptied first, so at most one of area_ and road_ is ever set. The name is
    // not looked up, and selecting the same area again notifies again.
    road_.reset();
    area_ = name;
    Send([&](RouteAvoidancesSelectionListener_t& l) { l.AreaSelected(*area_, source); });
}

void RouteAvoidancesSelection_t::SelectRoad(const udb::RouteId_t& key, int source)
{
    area_.reset();
    road_ = key;
    Send([&](RouteAvoidancesSelectionListener_t& l) { l.RoadSelected(*road_, source); });
}

void RouteAvoidancesSelection_t::RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey)
{
    // Two keys are the same when neither sorts before the other. The selection then moves to the
    // new key, with source 0.
    if (road_ && !(*road_ < oldKey) && !(oldKey < *road_)) SelectRoad(newKey, 0);
}

void RouteAvoidancesSelection_t::RouteErased(const udb::RouteId_t& key)
{
    if (road_ && !(*road_ < key) && !(key < *road_)) Clear();
}

void RouteAvoidancesSelection_t::AreaRenamed(const std::string& oldName, const std::string& newName)
{
    if (area_ && *area_ == oldName) SelectArea(newName, 0);
}

void RouteAvoidancesSelection_t::AreaErased(const std::string& name)
{
    if (area_ && *area_ == name) Clear();
}

} // namespace app
