#ifndef APP_ROUTEAVOIDDATABASE_H
#define APP_ROUTEAVOIDDATABASE_H
// APP_RouteAvoidDatabase.h - the avoidances as the avoidances dialog edits them: a user-data
// database whose routes are the road avoidances (each named by its avoidance), with a table of
// named areas beside it, and the dialog's one selection (nothing, one road or one area). Nothing
// here is stored by itself: the dialog loads and saves it (APP_RouteAvoidEdits.h).
// User-interface thread only.

#include "app/route/APP_RouteAvoid.h"
#include "geo/GEO_Box.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Observer.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app {

// The database's notifications and those of its areas. AreasChanged ends a batch of area
// changes, as TransactionComplete ends a batch of database changes.
class RouteAvoidancesDatabaseListener_t : public udb::StdObserver_t {
public:
    virtual void AreaRenamed(const std::string& /*oldName*/, const std::string& /*newName*/) {}
    virtual void AreaErased(const std::string& /*name*/) {}
    virtual void AreaInserted(const std::string& /*name*/, const geo::Box_t& /*box*/) {}
    virtual void AreasChanged() {}
};

class RouteAvoidancesDatabase_t : public udb::Database_t {
public:
    // Areas by name in plain byte order.
    using Areas_t = std::map<std::string, AreaAvoidance_t>;

    // Empty, with the waypoint name defaults of the waypoint preferences.
    RouteAvoidancesDatabase_t();
    // Empty, with these defaults (tests).
    RouteAvoidancesDatabase_t(const udb::Name_t& waypointPrefix, std::uint32_t waypointNameLength);

    // Registers a listener (also as an observer of the database) once; null is an internal
    // error. Removing one that is not there does nothing.
    void AddListener(RouteAvoidancesDatabaseListener_t* listener);
    void RemoveListener(RouteAvoidancesDatabaseListener_t* listener);

    // The area under a unique form of the name (see MakeUniqueAreaName); returns it as stored.
    const AreaAvoidance_t& InsertArea(std::string name, const geo::Box_t& box);
    // Nothing when the names are byte-equal; the new name is made unique first. A name no area
    // has is an internal error, as in EraseArea.
    void RenameArea(const std::string& oldName, std::string newName);
    void EraseArea(const std::string& name);
    void NotifyAreasChanged();

    const Areas_t& GetAreas() const noexcept { return areas_; }
    Areas_t::const_iterator FindArea(const std::string& name) const { return areas_.find(name); }
    // The names of the areas whose boxes meet the box.
    std::vector<std::string> AreasInBox(const geo::Box_t& box) const;
    // While an area has the name, it becomes the wanted name, a blank and 0, then 1, and so on.
    void MakeUniqueAreaName(std::string& name) const;

private:
    template <class F>
    void SendArea(F&& call);

    Areas_t areas_;
    std::vector<RouteAvoidancesDatabaseListener_t*> listeners_;
};

// The road avoidance made of a stored road: four points on new waypoints of the database (the
// start, the start again and the stop as the two calculated points between which the stored
// polyline runs, and the stop). Its key is the stored name.
udb::Route_t RoadAvoidanceRoute(RouteAvoidancesDatabase_t& database, const RoadAvoidance_t& road);
// A new waypoint of the database at the position (a map point with the next default name);
// glo::OutOfRange_t for a position that is none.
udb::WaypointId_t CreateAvoidanceWaypoint(udb::Database_t& database, const geo::Position_t& position);

// The road links a calculated route runs along: for each calculated point followed by another on
// its road, its map, its leg's road and the two points' nodes.
std::vector<AvoidedLink_t> AvoidedLinksOf(const udb::Route_t& route);
// What a road avoidance stores: start and stop (its first and last point), the polyline (the legs
// from the second point up to the second-to-last) and the avoided links; fewer than four points
// is an internal error.
RoadAvoidance_t StoredRoadOf(const udb::Database_t& database, const udb::RouteId_t& key, const udb::Route_t& route,
                             std::uint32_t productId);

// The one selection of the avoidances dialog: nothing, one road (a route of the database) or one
// area (by name). The source says who selected (0 the selection following a rename, 1 the list,
// 2 a map tool), so that a listener can pass over its own changes.
class RouteAvoidancesSelectionListener_t {
public:
    virtual ~RouteAvoidancesSelectionListener_t() = default;
    virtual void SelectionCleared() {}
    virtual void AreaSelected(const std::string& /*name*/, int /*source*/) {}
    virtual void RoadSelected(const udb::RouteId_t& /*key*/, int /*source*/) {}
};

class RouteAvoidancesSelection_t : public RouteAvoidancesDatabaseListener_t {
public:
    explicit RouteAvoidancesSelection_t(RouteAvoidancesDatabase_t& database);
    ~RouteAvoidancesSelection_t() override;

    // Listeners hear in the order added (one added twice hears twice); removing takes the first.
    void AddListener(RouteAvoidancesSelectionListener_t* listener);
    void RemoveListener(RouteAvoidancesSelectionListener_t* listener);

    // Nothing (and no notification) when nothing is selected.
    void Clear();
    void SelectArea(const std::string& name, int source = 0);
    void SelectRoad(const udb::RouteId_t& key, int source = 0);

    const std::string* GetArea() const noexcept { return area_ ? &*area_ : nullptr; }
    const udb::RouteId_t* GetRoad() const noexcept { return road_ ? &*road_ : nullptr; }
    bool IsEmpty() const noexcept { return !area_ && !road_; }

    // The selection follows renames and erasures.
    void RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey) override;
    void RouteErased(const udb::RouteId_t& key) override;
    void AreaRenamed(const std::string& oldName, const std::string& newName) override;
    void AreaErased(const std::string& name) override;

private:
    template <class F>
    void Send(F&& call);

    RouteAvoidancesDatabase_t& database_;
    std::optional<std::string> area_;
    std::optional<udb::RouteId_t> road_;
    std::vector<RouteAvoidancesSelectionListener_t*> listeners_;
};

} // namespace app

#endif
