// AutoRouter_t with its real progress dialog and worker thread (offscreen) over a fake engine:
// every via point edit on routes of 0, 1, 2 and many points, straight and along roads, with the
// legs it calculates counted; Cancel at each place the worker looks for it, an engine error, a
// map on a missing medium, and a worker still inside the engine when the dialog has gone (no use
// after free under AddressSanitizer).

#include "app/route/APP_AutoRouteDlg.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RouteAvoid.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/shell/APP_Text.h"

#include "dsk/DSK_Exceptions.h"
#include "err/ERR_FatalDialog.h"
#include "mpl/MPL_Exception.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

constexpr std::int32_t kDeg = 11930465;
constexpr double kLegTime = 30;  // the fake engine's seconds per leg

geo::Position_t At(double lat, double lon)
{
    return geo::Position_t(static_cast<std::int32_t>(lat * kDeg), static_cast<std::int32_t>(lon * kDeg));
}

// What the fake engine does on a leg.
// kSlow and kSlowThrow: 150 ms in the engine, reporting its progress every 5 ms (far longer
// than the dialog watches for the end of a last leg), then the route or a failure.
// kCancelInEngineEarly: as kCancelInEngine, the engine reporting a stage before its search
// (not 7) while it waits for the answer to stop.
// kForget: the engine forgets every road geometry it handed out (after releasing it), then
// routes.
enum class Act_t {
    kRoute, kNoRoute, kCancelInEngine, kCancelInEngineEarly, kCancelBeforeConversion, kThrow, kMedia, kStall, kSlow, kSlowThrow,
    kForget
};

struct FakeScript_t {
    std::atomic<int> calls{0};
    std::map<int, Act_t> acts;  // by call number from 1; kRoute otherwise
    std::atomic<bool> stallEntered{false}, stallLeft{false};
    std::atomic<bool> stopSeen{false};  // the engine was told to stop after Cancel
    // What each leg was given: its start heading (-1 none) and whether it routes from the via
    // point's own position.
    std::mutex mutex;
    std::vector<std::pair<int, bool>> starts;
    // The avoided links, their index entries, the avoided areas and the fastest flag each leg
    // was given.
    std::vector<std::array<std::size_t, 4>> avoidances;
    // The threads the engine calculated on and those its road geometry was read on.
    std::set<std::thread::id> engineThreads, geometryThreads;
    std::size_t geometryReads = 0;
    bool geometryKept = false;  // the engine's geometry stays valid through the next leg
};

// Presses Cancel of the modal dialog up now (from any thread), or as soon as it is on the
// screen: the dialog appears with the next frame. A press before any dialog of the calculation
// under way was seen is given up when a later calculation starts, or after a second.
void PressCancelWhenUp(std::size_t calculation, std::chrono::steady_clock::time_point until)
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (b->text().contains("Cancel")) b->click();
        return;
    }
    if (app::LastRouteCalcStats().calculations != calculation || std::chrono::steady_clock::now() > until) return;
    QTimer::singleShot(1, qApp, [calculation, until] { PressCancelWhenUp(calculation, until); });
}

void PressCancel()
{
    QMetaObject::invokeMethod(
        qApp,
        [] { PressCancelWhenUp(app::LastRouteCalcStats().calculations, std::chrono::steady_clock::now() + std::chrono::seconds(1)); },
        Qt::QueuedConnection);
}

class FakeEngine_t : public app::LegEngine_t {
public:
    explicit FakeEngine_t(std::shared_ptr<FakeScript_t> script) : script_(std::move(script)) {}

    std::vector<app::LegNode_t> Calculate(const app::LegQuery_t& leg, MDB_rte_cfg_type& cfg, const app::LegStart_t& start,
                                          const std::function<bool(int, int)>& progress) override
    {
        {
            const std::lock_guard<std::mutex> hold(script_->mutex);
            script_->starts.emplace_back(start.heading.IsSet() ? start.heading.Get() : -1,
                                         leg.routeFrom == leg.from && leg.routeTo == leg.to);
            script_->avoidances.push_back(
                {cfg.avoided_links.size(), cfg.avoided_link_index.size(), cfg.avoided_areas.size(), cfg.fastest});
            script_->engineThreads.insert(std::this_thread::get_id());
        }
        cfg.fastest = 7;  // the engine may change its copy: the next leg never sees it
        const int call = ++script_->calls;
        ++calls_;
        const auto found = script_->acts.find(call);
        const Act_t act = found == script_->acts.end() ? Act_t::kRoute : found->second;
        for (int p = 0; p <= 100; p += 25)
            if (!progress(7, p)) throw mpl::MdbException_t(__FILE__, __LINE__, 1, {});
        switch (act) {
        case Act_t::kNoRoute:
            return {};
        case Act_t::kThrow:
            throw mpl::MdbException_t(__FILE__, __LINE__, 3, {});
        case Act_t::kMedia:
            throw dsk::MediaUnavailable_t(__FILE__, __LINE__, "/media/card");
        case Act_t::kCancelInEngine:
        case Act_t::kCancelInEngineEarly:
        case Act_t::kCancelBeforeConversion: {
            PressCancel();
            const int stage = act == Act_t::kCancelInEngineEarly ? 3 : 7;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < until) {
                if (!progress(stage, 100)) {
                    script_->stopSeen = true;
                    if (act != Act_t::kCancelBeforeConversion) throw mpl::MdbException_t(__FILE__, __LINE__, 1, {});
                    break;  // the conversion's poll sees it
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            break;
        }
        case Act_t::kStall:
            // Longer than the dialog waits for its worker; the caller's data is gone by then.
            script_->stallEntered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3600));
            script_->stallLeft = true;
            break;
        case Act_t::kSlow:
        case Act_t::kSlowThrow:
            for (int p = 0; p <= 100; p += 3) {
                if (!progress(7, p)) throw mpl::MdbException_t(__FILE__, __LINE__, 1, {});
                std::this_thread::sleep_for(std::chrono::microseconds(4500));
            }
            if (act == Act_t::kSlowThrow) throw mpl::MdbException_t(__FILE__, __LINE__, 3, {});
            break;
        case Act_t::kForget:
            ReleaseGeometry();
            roads_.clear();
            break;
        case Act_t::kRoute:
            break;
        }
        return Nodes(leg);
    }

    const mpl::RoadGeometry_t& Geometry(std::uint32_t mapId, std::uint32_t roadId) override
    {
        {
            const std::lock_guard<std::mutex> hold(script_->mutex);
            script_->geometryThreads.insert(std::this_thread::get_id());
            ++script_->geometryReads;
        }
        return roads_.at({mapId, roadId});
    }
    std::size_t EngineCalls() const override { return calls_; }
    bool GeometryKept() const override { return script_->geometryKept; }

private:
    // Three nodes on a road of seven shape points from near the start to near the end.
    std::vector<app::LegNode_t> Nodes(const app::LegQuery_t& leg)
    {
        const std::uint32_t roadId = ++roadCounter_;
        mpl::RoadGeometry_t road;
        road.mapId = 1;
        road.roadId = roadId;
        road.pieces.emplace_back();
        const double lat0 = leg.from.GetLatitude() + 100, lon0 = leg.from.GetLongitude();
        const double dlat = (leg.to.GetLatitude() + 100 - lat0) / 6, dlon = (leg.to.GetLongitude() - lon0) / 6;
        for (int i = 0; i <= 6; ++i)
            road.pieces[0].emplace_back(static_cast<std::int32_t>(lat0 + i * dlat), static_cast<std::int32_t>(lon0 + i * dlon));
        std::vector<app::LegNode_t> nodes;
        const std::uint16_t places[3] = {0, 3, 6};
        const double times[3] = {10, 20, 0};
        const std::uint8_t kinds[3] = {22, 1, 23};
        for (int k = 0; k < 3; ++k) {
            app::LegNode_t n;
            n.mapId = 1;
            n.roadId = roadId;
            n.point = places[k];
            n.position = road.pieces[0][places[k]];
            n.maneuver = kinds[k];
            n.time = times[k];
            n.text = "Turn " + std::to_string(k);
            nodes.push_back(n);
        }
        roads_[{1, roadId}] = std::move(road);
        return nodes;
    }

    std::shared_ptr<FakeScript_t> script_;
    std::size_t calls_ = 0;
    std::uint32_t roadCounter_ = 0;
    std::map<std::pair<std::uint32_t, std::uint32_t>, mpl::RoadGeometry_t> roads_;
};

const win::RegKey_t::KeyCreator_t kCreate;

class AppAutoRouter : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_shared<pal::Registry_t>(dir / "user.db");
        const win::RegKey_t root(store, "HKEY_CURRENT_USER");
        prefs = std::make_unique<app::RoutePreferences_t>(win::RegKey_t(root, "Routing", kCreate));
        script = std::make_shared<FakeScript_t>();
        app::SetLegEngineFactory([s = script](const mpl::Map_t&) { return std::make_unique<FakeEngine_t>(s); });
        // Every point west of 20 degrees east has a map; points beyond it have none.
        app::SetViaMapChooser([](const geo::Position_t& p) -> glo::Optional_t<mpl::Map_t> {
            if (p.GetLongitude() < 20 * kDeg) return mpl::Map_t();
            return {};
        });
        previousSink = err::SetReportSink([](const err::ErrorInfo_t& info) { Reports().push_back(info.sourceFile); });
        Reports().clear();
        db = std::make_unique<udb::Database_t>(udb::Name_t("WAYPOINT"), 10);
        for (char c = 'A'; c <= 'H'; ++c) Add(std::string(1, c), At(47.0 + 0.01 * (c - 'A'), 9.5 + 0.01 * (c - 'A')));
        Add("X", At(47.2, 9.7));
        Add("FAR", At(47.0, 25.0));  // no map there
    }
    void TearDown() override
    {
        app::SetLegEngineFactory(nullptr);
        app::SetViaMapChooser(nullptr);
        err::SetReportSink(previousSink);
    }

    static std::vector<std::string>& Reports()
    {
        static std::vector<std::string> reports;
        return reports;
    }

    void Add(const std::string& name, const geo::Position_t& p)
    {
        db->InsertNewWaypoint(udb::WaypointId_t(udb::Name_t(name)), udb::Waypoint_t(p, 0.0, "", {}, -1));
    }
    static udb::WaypointId_t Id(const std::string& name) { return udb::WaypointId_t(udb::Name_t(name)); }

    // A route of the named via points with straight legs.
    udb::Route_t Straight(const std::string& names)
    {
        udb::Route_t route;
        for (char c : names) route.AppendWaypoint(Id(std::string(1, c)), udb::Path_t());
        for (std::size_t i = 0; i + 1 < route.points.size(); ++i)
            route.points[i].leg = udb::Path_t(route.points[i].id, route.points[i + 1].id, *db);
        route.UpdateBox();
        return route;
    }

    app::AutoRouter_t Router(udb::Route_t& route, bool straight = false)
    {
        return app::AutoRouter_t(app::AutoRouteRequest_t{*prefs, route, defaultMap, *db, straight, {}, 0, false});
    }

    static std::string Vias(udb::Route_t& route)
    {
        std::string s;
        for (auto v = route.via_begin(); v != route.via_end(); ++v) s += v->id.name.GetText() + " ";
        return s;
    }

    // Every leg but the last via point's is complete: along the fake roads (two generated
    // points, the engine's time) or straight; the last via point has an empty leg.
    void CheckLegs(udb::Route_t& route, bool roads, const std::string& label)
    {
        SCOPED_TRACE(label);
        if (route.points.empty()) return;
        ASSERT_FALSE(route.points.front().id.IsRouteNode());
        ASSERT_FALSE(route.points.back().id.IsRouteNode());
        EXPECT_TRUE(route.points.back().leg.points.empty());
        for (std::size_t i = 0; i + 1 < route.points.size(); ++i) {
            if (route.points[i].id.IsRouteNode()) continue;
            std::size_t next = i + 1;
            double time = 0;
            while (route.points[next].id.IsRouteNode()) {
                const auto found = db->GetWaypoints().find(route.points[next].id);
                ASSERT_NE(found, db->GetWaypoints().end());
                time += found->second.ete;
                ++next;
            }
            const std::size_t generated = next - i - 1;
            EXPECT_EQ(generated, roads ? 3u : 0u) << "after " << route.points[i].id.name.GetText();
            if (roads) {
                EXPECT_DOUBLE_EQ(time, kLegTime);
                EXPECT_EQ(route.points[i + 1].leg.type, udb::Path_t::kCalculated);
            } else {
                EXPECT_EQ(route.points[i].leg.type, udb::Path_t::kStraight);
                EXPECT_EQ(route.points[i].leg.points.size(), 2u);
            }
            i = next - 1;
        }
    }

    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<app::RoutePreferences_t> prefs;
    std::shared_ptr<FakeScript_t> script;
    std::unique_ptr<udb::Database_t> db;
    mpl::Map_t defaultMap;  // closed: the chooser gives the maps
    err::ReportSink_t previousSink = nullptr;
};

struct EditCase_t {
    const char* name;
    const char* start;
    std::function<void(app::AutoRouter_t&, udb::Route_t&)> edit;
    const char* vias;
    int legs;  // calculated along roads
};

using Via_t = app::AutoRouter_t::via_iterator;

Via_t Nth(udb::Route_t& route, int n)
{
    Via_t v = route.via_begin();
    for (int i = 0; i < n; ++i) ++v;
    return v;
}

const std::vector<EditCase_t>& EditCases()
{
    static const std::vector<EditCase_t> cases = {
        {"calculate empty", "", [](auto& r, auto&) { r.CalcRoute(); }, "", 0},
        {"reverse empty", "", [](auto& r, auto&) { r.ReverseRoute(); }, "", 0},
        {"remove the end of empty", "", [](auto& r, auto& route) { r.RemoveVia(route.via_end()); r.RemoveVias(route.via_end(), route.via_end()); }, "", 0},
        {"calculate one", "A", [](auto& r, auto&) { r.CalcRoute(); }, "A ", 0},
        {"append to empty", "", [](auto& r, auto&) { r.AppendVia(udb::WaypointId_t(udb::Name_t("A"))); }, "A ", 0},
        {"insert first into empty", "", [](auto& r, auto&) { r.InsertFirstVia(udb::WaypointId_t(udb::Name_t("A"))); }, "A ", 0},
        {"append to one", "A", [](auto& r, auto&) { r.AppendVia(udb::WaypointId_t(udb::Name_t("B"))); }, "A B ", 1},
        {"insert first into one", "B", [](auto& r, auto&) { r.InsertFirstVia(udb::WaypointId_t(udb::Name_t("A"))); }, "A B ", 1},
        {"remove the only", "A", [](auto& r, auto& route) { r.RemoveVia(route.via_begin()); }, "", 0},
        {"reverse one", "A", [](auto& r, auto&) { r.ReverseRoute(); }, "A ", 0},
        {"insert between two", "AB", [](auto& r, auto& route) { r.InsertVia(Nth(route, 1), udb::WaypointId_t(udb::Name_t("X"))); }, "A X B ", 2},
        {"insert before the first", "AB", [](auto& r, auto& route) { r.InsertVia(route.via_begin(), udb::WaypointId_t(udb::Name_t("X"))); }, "X A B ", 1},
        {"insert before the end", "AB", [](auto& r, auto& route) { r.InsertVia(route.via_end(), udb::WaypointId_t(udb::Name_t("X"))); }, "A B X ", 1},
        {"remove the first of two", "AB", [](auto& r, auto& route) { r.RemoveVia(route.via_begin()); }, "B ", 0},
        {"remove the last of two", "AB", [](auto& r, auto& route) { r.RemoveVia(Nth(route, 1)); }, "A ", 0},
        {"reverse two", "AB", [](auto& r, auto&) { r.ReverseRoute(); }, "B A ", 1},
        {"replace in two", "AB", [](auto& r, auto& route) { r.ReplaceVia(Nth(route, 1), udb::WaypointId_t(udb::Name_t("X"))); }, "A X ", 1},
        {"calculate many", "ABCDE", [](auto& r, auto&) { r.CalcRoute(); }, "A B C D E ", 4},
        {"leg of many", "ABCDE", [](auto& r, auto& route) { r.CalcLeg(Nth(route, 2)); }, "A B C D E ", 1},
        {"insert into many", "ABCDE", [](auto& r, auto& route) { r.InsertVia(Nth(route, 2), udb::WaypointId_t(udb::Name_t("X"))); }, "A B X C D E ", 2},
        {"append to many", "ABCDE", [](auto& r, auto&) { r.AppendVia(udb::WaypointId_t(udb::Name_t("F"))); }, "A B C D E F ", 1},
        {"insert first into many", "ABCDE", [](auto& r, auto&) { r.InsertFirstVia(udb::WaypointId_t(udb::Name_t("X"))); }, "X A B C D E ", 1},
        {"remove the middle of many", "ABCDE", [](auto& r, auto& route) { r.RemoveVia(Nth(route, 2)); }, "A B D E ", 1},
        {"remove the first of many", "ABCDE", [](auto& r, auto& route) { r.RemoveVia(route.via_begin()); }, "B C D E ", 0},
        {"remove the last of many", "ABCDE", [](auto& r, auto& route) { r.RemoveVia(Nth(route, 4)); }, "A B C D ", 0},
        {"remove a range of many", "ABCDE", [](auto& r, auto& route) { r.RemoveVias(Nth(route, 1), Nth(route, 3)); }, "A D E ", 1},
        {"remove to the end of many", "ABCDE", [](auto& r, auto& route) { r.RemoveVias(Nth(route, 2), route.via_end()); }, "A B ", 0},
        {"replace in many", "ABCDE", [](auto& r, auto& route) { r.ReplaceVia(Nth(route, 2), udb::WaypointId_t(udb::Name_t("X"))); }, "A B X D E ", 2},
        {"replace the first of many", "ABCDE", [](auto& r, auto& route) { r.ReplaceVia(route.via_begin(), udb::WaypointId_t(udb::Name_t("X"))); }, "X B C D E ", 1},
        {"reverse many", "ABCDE", [](auto& r, auto&) { r.ReverseRoute(); }, "E D C B A ", 4},
    };
    return cases;
}

TEST_F(AppAutoRouter, EveryViaEditStraightAndAlongRoads)
{
    for (const bool roads : {false, true}) {
        prefs->useAutoroute.Set(roads);
        for (const EditCase_t& c : EditCases()) {
            const std::string label = std::string(c.name) + (roads ? " along roads" : " straight");
            // The route starts as calculated as the mode makes it.
            udb::Route_t route = Straight(c.start);
            if (route.points.size() >= 2) Router(route).CalcRoute();
            CheckLegs(route, roads, label + " (start)");
            script->calls = 0;
            app::AutoRouter_t router = Router(route);
            c.edit(router, route);
            EXPECT_EQ(Vias(route), c.vias) << label;
            EXPECT_EQ(script->calls.load(), roads ? c.legs : 0) << label;
            CheckLegs(route, roads, label);
            const geo::Box_t box = route.GetBox();
            route.UpdateBox();
            EXPECT_EQ(box.IsEmpty(), route.GetBox().IsEmpty()) << label;
        }
    }
    EXPECT_TRUE(Reports().empty());
}

// A start heading goes with the first calculated leg only (the one that starts where the
// vehicle stands); user waypoints are routed from and to their own positions.
TEST_F(AppAutoRouter, TheStartHeadingGoesWithTheFirstLegOnly)
{
    udb::Route_t route = Straight("ABCD");
    app::AutoRouter_t(app::AutoRouteRequest_t{*prefs, route, defaultMap, *db, false, 90.0, 0, false}).CalcRoute();
    const std::lock_guard<std::mutex> hold(script->mutex);
    const std::vector<std::pair<int, bool>> expected{{64, true}, {-1, true}, {-1, true}};
    EXPECT_EQ(script->starts, expected);
}

// Every leg is given the stored avoidances (lent to each leg in turn, never copied), and what
// the engine changes in one leg's configuration is gone by the next.
TEST_F(AppAutoRouter, EveryLegIsGivenTheStoredAvoidances)
{
    app::RoadAvoidance_t road;
    road.name = "Bridge";
    road.links = {{1, 2, 3, 4}, {1, 2, 4, 5}, {1, 9, 6, 7}};
    const std::vector<app::AreaAvoidance_t> areas{{"Square", geo::Box_t(At(47.3, 9.9), At(47.2, 9.8))}};
    app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(), app::OpenRoadAvoidancesKey(), areas, {road});
    udb::Route_t route = Straight("ABCD");
    app::AutoRouter_t(app::AutoRouteRequest_t{*prefs, route, defaultMap, *db, false, {}, 0, false}).CalcRoute();
    app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(), app::OpenRoadAvoidancesKey(), {}, {});
    const std::lock_guard<std::mutex> hold(script->mutex);
    const std::vector<std::array<std::size_t, 4>> expected(3, {3, 3, 1, 1});
    EXPECT_EQ(script->avoidances, expected);
}

// The avoidance keys a calculation reads are kept open between calculations, but not past a
// change of the store: another program that takes the roads key away and stores a set of its
// own (roads and areas) is heard at the next calculation (a kept key would name the key that is
// gone). Over an unchanged store a calculation asks the store once whether it changed, for the
// keys and both sets together.
TEST_F(AppAutoRouter, AnotherProgramsAvoidancesReachTheNextCalculation)
{
    pal::Registry_t& store = win::CommonSettingsKey().GetHandle().Store();
    const auto seen = [&] {
        {
            const std::lock_guard<std::mutex> hold(script->mutex);
            script->avoidances.clear();
        }
        udb::Route_t route = Straight("AB");
        Router(route).CalcRoute();
        const std::lock_guard<std::mutex> hold(script->mutex);
        return script->avoidances.empty() ? std::array<std::size_t, 2>{99, 99}
                                          : std::array<std::size_t, 2>{script->avoidances.front()[0], script->avoidances.front()[2]};
    };
    const auto roadOf = [](std::uint32_t links) {
        app::RoadAvoidance_t road;
        road.name = "Road of " + std::to_string(links);
        for (std::uint32_t k = 0; k < links; ++k) road.links.push_back({1, 2, k, k + 1});
        return road;
    };
    const auto areasOf = [](std::size_t n) {
        std::vector<app::AreaAvoidance_t> areas;
        for (std::size_t k = 0; k < n; ++k)
            areas.push_back({"Area " + std::to_string(k), geo::Box_t(At(47.1 + 0.01 * k, 9.55), At(47.09 + 0.01 * k, 9.54))});
        return areas;
    };
    using Seen_t = std::array<std::size_t, 2>;
    app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(), app::OpenRoadAvoidancesKey(), areasOf(1), {roadOf(3)});
    EXPECT_EQ(seen(), (Seen_t{3, 1}));
    // What one look at the store costs, against a calculation over the unchanged store.
    std::uint64_t work = store.WorkDone();
    (void)store.ChangeStamp();
    const std::uint64_t look = store.WorkDone() - work;
    work = store.WorkDone();
    EXPECT_EQ(seen(), (Seen_t{3, 1})) << "the kept keys and sets, the store unchanged";
    EXPECT_LE(store.WorkDone() - work, look) << "one look at the store for the keys and both sets";
    {
        // The other program: the same file through a store of its own.
        const auto other = std::make_shared<pal::Registry_t>(store.Path());
        const win::RegKey_t root(win::RegKey_t(other, "HKEY_CURRENT_USER"), "Software\\Velmor\\Common\\RouteAvoidances", kCreate);
        root.DeleteSubKeyTree("Roads");
        app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(root), app::OpenRoadAvoidancesKey(root), areasOf(2), {roadOf(5)});
    }
    EXPECT_EQ(seen(), (Seen_t{5, 2}));
    {
        const auto other = std::make_shared<pal::Registry_t>(store.Path());
        const win::RegKey_t root(win::RegKey_t(other, "HKEY_CURRENT_USER"), "Software\\Velmor\\Common\\RouteAvoidances", kCreate);
        app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(root), app::OpenRoadAvoidancesKey(root), areasOf(3), {roadOf(5)});
    }
    EXPECT_EQ(seen(), (Seen_t{5, 3})) << "areas alone changed";
    app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(), app::OpenRoadAvoidancesKey(), {}, {});
    EXPECT_EQ(seen(), (Seen_t{0, 0}));
}

// The busy cursor shows while the calculation runs (its dialog comes only after a delay) and
// is gone afterwards.
TEST_F(AppAutoRouter, TheBusyCursorShowsWhileRoutesCalculate)
{
    udb::Route_t route = Straight("AB");
    bool seen = false;
    Qt::CursorShape during = Qt::ArrowCursor;
    QTimer::singleShot(0, [&] {
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) {
            seen = true;
            during = cursor->shape();
        }
    });
    Router(route).CalcRoute();
    ASSERT_TRUE(seen);
    EXPECT_EQ(during, Qt::BusyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(AppAutoRouter, StraightOnlyForcedRoutingAndPointsWithoutMaps)
{
    // Straight-only draws straight legs although routing along roads is on.
    udb::Route_t route = Straight("ABC");
    app::AutoRouter_t(app::AutoRouteRequest_t{*prefs, route, defaultMap, *db, true, {}, 0, false}).CalcRoute();
    EXPECT_EQ(script->calls.load(), 0);
    CheckLegs(route, false, "straight only");
    // Forced routing calculates with "UseAutoroute" off.
    prefs->useAutoroute.Set(false);
    app::AutoRouter_t(app::AutoRouteRequest_t{*prefs, route, defaultMap, *db, true, {}, 0, true}).CalcRoute();
    EXPECT_EQ(script->calls.load(), 2);
    CheckLegs(route, true, "forced");
    prefs->useAutoroute.Set(true);
    // A point without a map: its legs are straight, the others along roads.
    udb::Route_t far = Straight("AB");
    far.AppendWaypoint(Id("FAR"), udb::Path_t());
    far.AppendWaypoint(Id("C"), udb::Path_t());
    script->calls = 0;
    Router(far).CalcRoute();
    EXPECT_EQ(script->calls.load(), 1);
    EXPECT_EQ(Vias(far), "A B FAR C ");
    EXPECT_EQ(far.points[4].leg.type, udb::Path_t::kStraight);  // B, its 3 points, then FAR
    EXPECT_EQ(far.points[5].leg.type, udb::Path_t::kStraight);
    // Only one point with a map: no leg can be routed, no worker, no dialog, straight legs.
    udb::Route_t lone = Straight("A");
    lone.AppendWaypoint(Id("FAR"), udb::Path_t());
    script->calls = 0;
    const std::size_t dialogs = app::LastRouteCalcStats().calculations;
    const std::size_t workers = app::AutoRouteWorkerRuns();
    Router(lone).CalcRoute();
    EXPECT_EQ(script->calls.load(), 0);
    EXPECT_EQ(app::LastRouteCalcStats().calculations, dialogs) << "no dialog ran";
    EXPECT_EQ(app::AutoRouteWorkerRuns(), workers) << "no worker thread started";
    CheckLegs(lone, false, "lone");
    // A leg along roads after them: one worker for the calculation.
    lone.AppendWaypoint(Id("B"), udb::Path_t());
    lone.AppendWaypoint(Id("C"), udb::Path_t());
    Router(lone).CalcRoute();
    EXPECT_EQ(script->calls.load(), 1);
    EXPECT_EQ(app::AutoRouteWorkerRuns(), workers + 1);
}

// The maps of the later via points are chosen while the worker routes the first leg: a worker
// that finds its next leg not yet there waits for it, and a choice that fails stops the
// calculation with that failure, the route and the database untouched.
TEST_F(AppAutoRouter, LaterViaPointsAreChosenWhileTheFirstLegsRoute)
{
    struct Case_t {
        const char* name;
        int slowFrom;   // the chooser takes 5 ms from this point on (counting from 1)
        int failingAt;  // the chooser throws at this point (0: never)
    };
    const Case_t cases[] = {
        {"every point at once", 1000, 0},
        {"the later points slow", 3, 0},
        {"the fifth point fails", 3, 5},
        {"the third point fails", 1000, 3},
        {"the second point fails, before any leg", 1000, 2},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        int chosen = 0;
        app::SetViaMapChooser([&](const geo::Position_t&) -> glo::Optional_t<mpl::Map_t> {
            ++chosen;
            if (chosen == c.failingAt) throw std::runtime_error("no map catalogue");
            if (chosen >= c.slowFrom) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return mpl::Map_t();
        });
        script->calls = 0;
        {
            const std::lock_guard<std::mutex> hold(script->mutex);
            script->starts.clear();
        }
        udb::Route_t route = Straight("ABCDEFG");
        const std::size_t waypoints = db->GetWaypoints().size();
        app::AutoRouter_t router(app::AutoRouteRequest_t{*prefs, route, defaultMap, *db, false, 90.0, 0, false});
        if (c.failingAt != 0) {
            EXPECT_THROW(router.CalcRoute(), std::runtime_error);
            EXPECT_EQ(db->GetWaypoints().size(), waypoints);
            CheckLegs(route, false, "untouched");
            continue;
        }
        router.CalcRoute();
        EXPECT_EQ(Vias(route), "A B C D E F G ");
        EXPECT_EQ(script->calls.load(), 6);
        CheckLegs(route, true, "along roads");
        const std::lock_guard<std::mutex> hold(script->mutex);
        ASSERT_EQ(script->starts.size(), 6u);
        EXPECT_EQ(script->starts.front().first, 64) << "the first leg has the heading";
        for (std::size_t i = 1; i < 6; ++i) EXPECT_EQ(script->starts[i].first, -1) << i;
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(AppAutoRouter, NoRouteAndAMissingMediumGiveStraightLegs)
{
    script->acts = {{2, Act_t::kNoRoute}, {3, Act_t::kMedia}};
    udb::Route_t route = Straight("ABCD");
    Router(route).CalcRoute();
    EXPECT_EQ(Vias(route), "A B C D ");
    // A to B along roads; B to C and C to D straight.
    EXPECT_TRUE(route.points[1].id.IsRouteNode());
    const std::size_t b = 4;
    EXPECT_EQ(route.points[b].id.name.GetText(), "B");
    EXPECT_EQ(route.points[b].leg.type, udb::Path_t::kStraight);
    EXPECT_FALSE(route.points[b + 1].id.IsRouteNode());
    EXPECT_EQ(route.points[b + 1].leg.type, udb::Path_t::kStraight);
    EXPECT_TRUE(Reports().empty());
}

struct CancelCase_t {
    const char* name;
    std::map<int, Act_t> acts;
    std::size_t legsKept;  // legs along roads that stay
    std::size_t partial;   // points of the leg whose conversion was cancelled
};

TEST_F(AppAutoRouter, CancelAtEachPollLeavesTheFinishedLegsAndThrows)
{
    const CancelCase_t cases[] = {
        {"inside the engine, first leg", {{1, Act_t::kCancelInEngine}}, 0, 0},
        {"inside the engine, second leg", {{2, Act_t::kCancelInEngine}}, 1, 0},
        {"inside the engine before its search, second leg", {{2, Act_t::kCancelInEngineEarly}}, 1, 0},
        // The conversion stops before its first stretch: the leg's first node stays, its leg
        // not yet drawn (no straight piece to the next via point).
        {"before the conversion of the third leg", {{3, Act_t::kCancelBeforeConversion}}, 2, 1},
    };
    for (const CancelCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        script->calls = 0;
        script->acts = c.acts;
        udb::Route_t route = Straight("ABCD");
        app::AutoRouter_t router = Router(route);
        EXPECT_THROW(router.CalcRoute(), app::RouteAborted_t);
        std::size_t generated = 0;
        for (const auto& p : route.points) generated += p.id.IsRouteNode() ? 1 : 0;
        EXPECT_EQ(generated, 3 * c.legsKept + c.partial);
        EXPECT_EQ(router.InsertedWaypoints().size(), 3 * c.legsKept + c.partial);
        EXPECT_EQ(Vias(route), "A B C D ");
        if (c.partial != 0) {
            // C, the points kept, D.
            const std::size_t d = route.points.size() - 1;
            ASSERT_TRUE(route.points[d - 1].id.IsRouteNode());
            EXPECT_TRUE(route.points[d - 1].leg.points.empty());
            EXPECT_FALSE(route.points[d - 1 - c.partial].id.IsRouteNode());
            EXPECT_EQ(route.points[d - 1 - c.partial].leg.type, udb::Path_t::kStraight);
            EXPECT_EQ(route.points[d - 1 - c.partial].leg.points.size(), 2u);
        }
        EXPECT_TRUE(script->stopSeen.exchange(false)) << "a report of any stage is answered with the stop";
    }
    EXPECT_TRUE(Reports().empty()) << "a cancel is no error";
}

TEST_F(AppAutoRouter, CancelAtRandomMomentsNeverHarms)
{
    // Presses Cancel after a growing delay: the worker meets it wherever it is (proxied calls
    // included). Whatever it finished is kept; nothing is reported.
    for (int i = 0; i < 12; ++i) {
        udb::Route_t route = Straight("ABCDEFGH");
        QTimer::singleShot(i, qApp, [] { PressCancel(); });
        try {
            Router(route).CalcRoute();
        } catch (const app::RouteAborted_t&) {
        }
        EXPECT_EQ(Vias(route), "A B C D E F G H ");
    }
    // A route found before its delay leaves the press pending: it goes now, not into the dialog
    // of the next test.
    QTest::qWait(30);
    EXPECT_TRUE(Reports().empty());
}

// The route points of the legs before the last are made beside the worker while its engine
// calculates the next leg; the engine's road geometry is read only on the engine's own thread
// (it is not safe beside a calculation), and every leg whose engine route was found is stored
// whole, also when a later leg is cancelled in the engine or fails there.
TEST_F(AppAutoRouter, PointsMadeBesideTheEngineReadItsGeometryOnlyOnItsThreadAndStayWhole)
{
    struct Case_t {
        const char* name;
        std::map<int, Act_t> acts;
        bool aborts, reported;
        std::size_t legsKept;
    };
    const Case_t cases[] = {
        {"every leg routed", {}, false, false, 5},
        {"cancelled in the engine of the fourth leg", {{4, Act_t::kCancelInEngine}}, true, false, 3},
        {"the fifth leg fails in the engine", {{5, Act_t::kThrow}}, true, true, 4},
        {"no route for the second leg", {{2, Act_t::kNoRoute}}, false, false, 4},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        Reports().clear();
        script->calls = 0;
        script->acts = c.acts;
        {
            const std::lock_guard<std::mutex> hold(script->mutex);
            script->engineThreads.clear();
            script->geometryThreads.clear();
            script->geometryReads = 0;
        }
        udb::Route_t route = Straight("ABCDEF");
        app::AutoRouter_t router = Router(route);
        if (c.aborts)
            EXPECT_THROW(router.CalcRoute(), app::RouteAborted_t);
        else
            router.CalcRoute();
        EXPECT_EQ(Reports().size(), c.reported ? 1u : 0u);
        EXPECT_EQ(Vias(route), "A B C D E F ");
        {
            const std::lock_guard<std::mutex> hold(script->mutex);
            ASSERT_EQ(script->engineThreads.size(), 1u);
            EXPECT_EQ(script->geometryThreads, script->engineThreads) << "geometry read beside the engine";
            EXPECT_EQ(script->geometryReads, c.legsKept) << "one road per leg, read once";
        }
        // Each leg kept has its three points, their times adding up to the engine's, and its
        // road stretches; the others are straight.
        std::size_t whole = 0;
        for (std::size_t i = 0; i + 1 < route.points.size(); ++i) {
            if (route.points[i].id.IsRouteNode()) continue;
            std::size_t next = i + 1;
            double time = 0;
            while (route.points[next].id.IsRouteNode()) time += db->GetWaypoints().find(route.points[next++].id)->second.ete;
            if (next - i - 1 == 3) {
                ++whole;
                EXPECT_DOUBLE_EQ(time, kLegTime);
                EXPECT_EQ(route.points[i + 1].leg.type, udb::Path_t::kCalculated);
                EXPECT_EQ(route.points[i + 1].leg.points.size(), 5u) << "node 0, shape points 0 to 3";
                EXPECT_EQ(route.points[next - 1].leg.type, udb::Path_t::kStraight) << "to the next via point";
            } else {
                EXPECT_EQ(next - i - 1, 0u) << "a half leg after " << route.points[i].id.name.GetText();
                EXPECT_EQ(route.points[i].leg.type, udb::Path_t::kStraight);
            }
            i = next - 1;
        }
        EXPECT_EQ(whole, c.legsKept);
        EXPECT_EQ(router.InsertedWaypoints().size(), 3 * c.legsKept);
    }
    Reports().clear();
}

// An engine whose geometry outlives its calculation lets the stretches of the legs before the
// last be made beside it; when it forgets that geometry (its maps emptied) it first waits for
// them: the routes come out whole (under AddressSanitizer a read of forgotten geometry fails).
TEST_F(AppAutoRouter, AnEngineForgettingItsGeometryWaitsForThePointsMadeBeside)
{
    script->geometryKept = true;
    for (int forget = 2; forget <= 5; ++forget) {
        SCOPED_TRACE(forget);
        script->calls = 0;
        script->acts.clear();
        for (int call = forget; call <= 5; call += 2) script->acts[call] = Act_t::kForget;
        udb::Route_t route = Straight("ABCDEF");
        app::AutoRouter_t router = Router(route);
        router.CalcRoute();
        CheckLegs(route, true, "forgotten at every other leg");
        for (std::size_t i = 0; i + 1 < route.points.size(); ++i)
            if (route.points[i].id.IsRouteNode() && route.points[i + 1].id.IsRouteNode())
                EXPECT_EQ(route.points[i].leg.points.size(), 5u) << "node 0 and shape points 0 to 3, or shape points 3 to 6 and node 2";
        const std::lock_guard<std::mutex> hold(script->mutex);
        EXPECT_EQ(script->geometryThreads, script->engineThreads);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(AppAutoRouter, AnEngineErrorIsReportedAndAborts)
{
    script->acts = {{2, Act_t::kThrow}};
    udb::Route_t route = Straight("ABC");
    EXPECT_THROW(Router(route).CalcRoute(), app::RouteAborted_t);
    // One report, naming where the engine failed.
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("APP_AutoRouterTest"), std::string::npos);
    // The first leg stays calculated.
    EXPECT_TRUE(route.points[1].id.IsRouteNode());
}

// The dialog watches a short while for the end of the last leg and then leaves it to the
// worker's End: a long last leg still moves the bar, ends the dialog done, and a failure at its
// end is reported; a long leg before the last changes nothing of that. While a long leg is
// calculated the dialog's title and its line naming that leg's two via points are shown.
TEST_F(AppAutoRouter, ALastLegLongerThanTheDialogWatchesEndsTheDialogAsAnyOther)
{
    struct Case_t {
        const char* name;
        const char* vias;
        std::map<int, Act_t> acts;
        bool fails;
        std::size_t legsKept;
        int barAbove;  // the bar seen during the calculation goes beyond this
        std::pair<const char*, const char*> leg;  // the long leg's via points
    };
    const Case_t cases[] = {
        {"a long last leg", "ABCD", {{3, Act_t::kSlow}}, false, 3, 80, {"C", "D"}},
        {"a long only leg", "AB", {{1, Act_t::kSlow}}, false, 1, 50, {"A", "B"}},
        {"a long first leg", "ABCD", {{1, Act_t::kSlow}}, false, 3, 10, {"A", "B"}},
        {"a long last leg that fails", "ABCD", {{3, Act_t::kSlowThrow}}, true, 2, 80, {"C", "D"}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        Reports().clear();
        script->calls = 0;
        script->acts = c.acts;
        int bar = -1;
        std::set<std::string> titles, lines;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* progress = modal->findChild<QProgressBar*>()) bar = std::max(bar, progress->value());
                titles.insert(modal->windowTitle().toStdString());
                for (const QLabel* label : modal->findChildren<QLabel*>()) lines.insert(label->text().toStdString());
            }
        });
        poll.start(5);
        udb::Route_t route = Straight(c.vias);
        app::AutoRouter_t router = Router(route);
        if (c.fails) {
            EXPECT_THROW(router.CalcRoute(), app::RouteAborted_t);
            EXPECT_EQ(Reports().size(), 1u);
        } else {
            router.CalcRoute();
            CheckLegs(route, true, c.name);
            EXPECT_TRUE(Reports().empty());
        }
        EXPECT_EQ(router.InsertedWaypoints().size(), 3 * c.legsKept);
        EXPECT_GT(bar, c.barAbove);
        EXPECT_TRUE(titles.count(app::Text(8930))) << "the dialog's title";
        EXPECT_TRUE(lines.count(app::Text(8931, {c.leg.first, c.leg.second}))) << "the line naming the long leg";
    }
    Reports().clear();
}

// The dialog waits for the next frame before it appears (a calculation done sooner never paints
// a window), then appears at its full size while the legs are calculated, and its Cancel stops a
// long leg in the engine.
TEST_F(AppAutoRouter, TheDialogOfALongCalculationAppearsAndItsCancelStopsIt)
{
    script->acts = {{1, Act_t::kSlow}, {2, Act_t::kSlow}};
    int seenFull = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        if (modal->width() <= 1) return;  // still waiting for the frame
        if (seenFull++ == 0) PressCancel();
    });
    poll.start(1);
    udb::Route_t route = Straight("ABC");
    app::AutoRouter_t router = Router(route);
    EXPECT_THROW(router.CalcRoute(), app::RouteAborted_t);
    poll.stop();
    EXPECT_GT(seenFull, 0) << "the dialog appeared";
    std::size_t generated = 0;
    for (const auto& p : route.points) generated += p.id.IsRouteNode() ? 1 : 0;
    EXPECT_LT(generated, 6u) << "the second leg was not finished";
    EXPECT_EQ(Vias(route), "A B C ");
    EXPECT_TRUE(Reports().empty()) << "a cancel is no error";
}

TEST_F(AppAutoRouter, AWorkerStillInTheEngineAfterTheDialogTouchesNothingOfTheCaller)
{
    script->acts = {{1, Act_t::kStall}};
    {
        auto route = std::make_unique<udb::Route_t>(Straight("ABC"));
        // Cancel once the worker is inside the engine (however long a loaded machine takes to
        // get it there).
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, s = script] {
            if (!s->stallEntered) return;
            PressCancel();
            poll->deleteLater();
        });
        poll->start(10);
        EXPECT_THROW(Router(*route).CalcRoute(), app::RouteAborted_t);
        EXPECT_FALSE(script->stallLeft.load()) << "the dialog gave up waiting for the worker";
        route.reset();
        db.reset();
    }
    // The worker ends on its own, with its own data only.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!script->stallLeft && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(script->stallLeft.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    db = std::make_unique<udb::Database_t>(udb::Name_t("WAYPOINT"), 10);
}

TEST_F(AppAutoRouter, RouteUtilitiesStoreOneChangeOrNothing)
{
    udb::RouteId_t key(udb::Name_t("Trip"));
    db->InsertRoute(key, Straight("ABC"));
    db->EndTransaction();
    const std::size_t waypoints = db->GetWaypoints().size();
    // A cancelled recalculation stores nothing and leaves no generated waypoint behind.
    script->acts = {{2, Act_t::kCancelInEngine}};
    EXPECT_THROW(app::RecalculateRoute(defaultMap, key, *db), app::RouteAborted_t);
    EXPECT_EQ(db->GetWaypoints().size(), waypoints);
    EXPECT_EQ(db->GetRoutes().find(key)->second.points.size(), 3u);
    script->acts.clear();
    const udb::Route_t calculated = app::RecalculateRoute(defaultMap, key, *db);
    EXPECT_EQ(db->GetRoutes().find(key)->second.points.size(), 3u + 6u);
    EXPECT_EQ(calculated.points.size(), 9u);
    const udb::Route_t reversed = app::ReverseStoredRoute(defaultMap, key, *db);
    udb::Route_t stored = db->GetRoutes().find(key)->second;
    EXPECT_EQ(Vias(stored), "C B A ");
    CheckLegs(stored, true, "reversed");
}

} // namespace
