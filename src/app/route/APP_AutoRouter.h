#ifndef APP_AUTOROUTER_H
#define APP_AUTOROUTER_H
// APP_AutoRouter.h - the one way the program edits the via points of a route and calculates the
// legs an edit touches: along roads behind the route calculation's progress dialog, or straight
// when routing along roads is off or no map can route the leg. Also the two route utilities that
// recalculate or reverse a stored route as one undoable change.
//
// A road calculation runs on a worker thread over copies of what it needs; the route and the
// database are changed on the user-interface thread once the dialog has ended: every leg the
// worker finished is stored, also after Cancel (which then throws RouteAborted_t).

#include "app/route/APP_RouteCalc.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_Optional.h"
#include "mapengine/network/MDB_RouteCfg.h"
#include "mpl/MPL_Map.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Route.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

class RoutePreferences_t;

// A road calculation ended without success (Cancel, or an error already reported): callers end
// their command quietly.
class RouteAborted_t : public glo::Exception_t {
public:
    RouteAborted_t(const char* sourceFile, unsigned line) : glo::Exception_t(sourceFile, line, {}, {}) {}
};

// What a router works on, all owned by the caller and outliving the router.
struct AutoRouteRequest_t {
    RoutePreferences_t& prefs;
    udb::Route_t& route;
    const mpl::Map_t& defaultMap;  // its product decides the maps; the fallback map of every via point
    udb::Database_t& database;     // holds the route's waypoints; receives the generated ones
    bool straightOnly = false;
    glo::Optional_t<double> startHeading;  // degrees, at the start of the first calculated leg
    std::uint32_t progressDelay = 0;       // milliseconds before the progress dialog appears
    bool forceRouting = false;             // along roads whatever the settings, the engine's defaults
};

// The via points of one calculation with the map each routes on (none: its legs are straight).
struct ViaMapEntry_t {
    std::size_t index = 0;  // of the via point in the route
    udb::WaypointId_t key;
    geo::Position_t position;
    geo::Position_t routePosition;  // where its legs begin and end on the roads
    // None: its legs are straight. One copy of a map serves every via point and leg of a
    // calculation that routes on it.
    std::shared_ptr<const mpl::Map_t> map;
};

class ViaMapList_t {
public:
    void Add(ViaMapEntry_t entry);
    void Reserve(std::size_t count) { entries_.reserve(count); }
    const std::vector<ViaMapEntry_t>& Entries() const noexcept { return entries_; }
    bool AnyRoutableLeg() const noexcept { return anyRoutableLeg_; }

private:
    std::vector<ViaMapEntry_t> entries_;
    bool anyRoutableLeg_ = false;
};

// One leg as the worker is given it: its via point, the next via point and their maps. The
// engine routes between routeFrom and routeTo: the via points' positions, or for a point of map
// data the entrance its map gives it (the first of its extended entries).
struct LegQuery_t {
    std::size_t viaIndex = 0;
    std::string fromName, toName;
    geo::Position_t from, to;
    geo::Position_t routeFrom, routeTo;
    std::shared_ptr<const mpl::Map_t> fromMap, toMap;  // none: the leg is straight
};

// The road the vehicle was last matched to: its map and its link (NET road).
struct MatchedLink_t {
    std::uint32_t mapId = 0;
    std::uint32_t linkId = 0;
};

// How the vehicle stands at the start of the first calculated leg: its heading (1/256 of a
// circle), its start speed (m/s times 6, at most 160: the metres of road it covers before it can
// turn off) and the road it is matched to. Later legs get none of them.
struct LegStart_t {
    glo::Optional_t<std::uint8_t> heading;
    std::uint32_t startSpeed = 0;
    glo::Optional_t<MatchedLink_t> matched;
};

// The engine as the worker uses it: one leg's nodes, and the road geometry they lie on. The
// worker owns it while it runs; one is made per calculation on the user-interface thread.
class LegEngine_t {
public:
    virtual ~LegEngine_t() = default;
    // The engine route of the leg (no nodes: no route). progress(stage, percent) is asked at each
    // report of the engine; when it answers false the engine stops (and may throw). start: how
    // the vehicle stands at the leg's start (nothing set for a leg that does not start there).
    virtual std::vector<LegNode_t> Calculate(const LegQuery_t& leg, MDB_rte_cfg_type& cfg, const LegStart_t& start,
                                             const std::function<bool(int stage, int percent)>& progress) = 0;
    // The geometry of a road of the last calculated leg; it stays valid until the next Calculate,
    // or, when GeometryKept answers true, until the engine calls the release given to
    // SetGeometryRelease (before it forgets what it read of its maps; the release returns once
    // nobody reads that geometry any more): another thread may then read it while the engine
    // calculates the next leg.
    virtual const mpl::RoadGeometry_t& Geometry(std::uint32_t mapId, std::uint32_t roadId) = 0;
    virtual bool GeometryKept() const { return false; }
    void SetGeometryRelease(std::function<void()> release) { release_ = std::move(release); }
    // How many times Calculate ran the engine (benchmarks, tests).
    virtual std::size_t EngineCalls() const = 0;

protected:
    void ReleaseGeometry()
    {
        if (release_) release_();
    }

private:
    std::function<void()> release_;
};

// Makes the engine of one calculation over the default map's product (the map library's route
// calculation unless a test put its own in place with SetLegEngineFactory).
using LegEngineFactory_t = std::function<std::unique_ptr<LegEngine_t>(const mpl::Map_t& defaultMap)>;
std::unique_ptr<LegEngine_t> MakeLegEngine(const mpl::Map_t& defaultMap);
void SetLegEngineFactory(LegEngineFactory_t factory);

// Chooses the map of a via point in place of ChooseRoutableMap and the default map (a test's
// map supply); null restores the product's own choice. An empty answer: the point has no map.
using ViaMapChooser_t = std::function<glo::Optional_t<mpl::Map_t>(const geo::Position_t& position)>;
void SetViaMapChooser(ViaMapChooser_t chooser);

// What the last road calculation of this process did (tests and benchmarks read it).
struct RouteCalcStats_t {
    std::size_t calculations = 0;  // progress dialogs run
    std::size_t legs = 0;          // legs handed to a worker
    std::size_t engineCalls = 0;   // engine runs of the last calculation
    // Where the last calculation's time went, in milliseconds: the engine's calls and the
    // route points made of their results (on the worker's thread), and the points stored into
    // the route and the database (on the user-interface thread, once the dialog has ended).
    double engineMs = 0;
    double conversionMs = 0;
    double storeMs = 0;
    // The route points of the legs before the last, made on a thread beside the worker while
    // the engine calculated the next leg (not part of the worker's time).
    double besideMs = 0;
    // From the start of the calculation to the first leg's engine call, and from the worker's
    // last leg done to the user-interface thread taking the legs (the dialog's end).
    double beforeFirstLegMs = 0;
    double afterLastLegMs = 0;
};
const RouteCalcStats_t& LastRouteCalcStats();

class AutoRouter_t {
public:
    using via_iterator = udb::Route_t::via_iterator;

    explicit AutoRouter_t(const AutoRouteRequest_t& request);

    void CalcRoute();
    void CalcLeg(via_iterator v);
    void CalcVias(via_iterator first, via_iterator last);
    void InsertFirstVia(const udb::WaypointId_t& id);
    void AppendVia(const udb::WaypointId_t& id);
    via_iterator InsertVia(via_iterator before, const udb::WaypointId_t& id);
    via_iterator RemoveVia(via_iterator v);
    via_iterator RemoveVias(via_iterator first, via_iterator last);
    via_iterator ReplaceVia(via_iterator v, const udb::WaypointId_t& id);
    void ReverseRoute();

    // The routable map for one point (semicircles): the first detailed map the default map's
    // coverage areas name whose bounds hold the point and that can route (a map whose map
    // information carries flag 0x20 must also have a background area there); a closed map when
    // none does.
    static mpl::Map_t ChooseRoutableMap(const geo::Position_t& position, const mpl::Map_t& defaultMap);
    // The same, searching on search, a copy of the default map kept for several points (a
    // search leaves nothing behind that changes the next one's answer).
    static mpl::Map_t ChooseRoutableMapOn(const geo::Position_t& position, mpl::Map_t& search);

    // The generated waypoints the calculations of this router put into the database.
    const std::vector<udb::WaypointId_t>& InsertedWaypoints() const noexcept { return inserted_; }

private:
    bool RoadLegsWanted() const;
    void StraightLegs(via_iterator first, via_iterator last);
    udb::Route_t& Route() const { return request_.route; }

    AutoRouteRequest_t request_;
    std::vector<udb::WaypointId_t> inserted_;
};

// The stored route after every leg was calculated again (one undoable update); RouteAborted_t
// when the calculation was cancelled, the database then as before.
udb::Route_t RecalculateRoute(const mpl::Map_t& defaultMap, udb::RouteId_t& key, udb::Database_t& database);
// The stored route reversed and calculated again (one undoable update), or unchanged when the
// user declines to reverse calculated legs on a product without route data.
udb::Route_t ReverseStoredRoute(const mpl::Map_t& defaultMap, udb::RouteId_t& key, udb::Database_t& database);

// Erases the generated waypoints of the list that no route of the database uses (after a
// cancelled calculation whose route copy is thrown away).
void EraseUnusedGenerated(udb::Database_t& database, const std::vector<udb::WaypointId_t>& keys);

} // namespace app

#endif
