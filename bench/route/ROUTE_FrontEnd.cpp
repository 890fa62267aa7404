// bench_route_frontend: route calculation as the user waits for it, beside the engine alone and
// Routino, in one run. A route of 10 via points across the Liechtenstein product (velmor-mapgen
// from the shared OpenStreetMap extract, a grid of 2 x 2 maps) and across the generated country
// (about a million junctions on 16 maps) is calculated through AutoRouter_t (the progress dialog
// and its worker thread, the choice of maps, the engine, the route points with their road
// geometry), through the map library's route calculation leg by leg over all the product's maps
// ("bare engine legs"), and through Routino in-process over the same via chain (Liechtenstein
// only: the generated country has no OpenStreetMap extract). Then one via point is inserted (the
// engine calls are counted), a leg of 10,000 nodes becomes route points, and the engine
// configuration is built over 50 stored road avoidances of 1,000 links and 20 areas.
// Each data set runs in a process of its own: the installed products are read once per process.
// Map data (c) OpenStreetMap contributors, ODbL.

#include "ROUTE_Peers.h"

#include "MapgenCountry.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"

#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RouteAvoid.h"
#include "app/route/APP_RoutePrefs.h"
#include "mpl/MPL_RouteMaps.h"
#include "mpl/MPL_Utilities.h"
#include "pal/gui/PAL_Application.h"
#include "pal/PAL_Event.h"
#include "pal/PAL_Thread.h"
#include "support/TestSupport.h"
#include "win/WIN_Resource.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kVias = 10;
// Each chain is timed this many times (VELMOR_FRONTEND_RUNS more on a loaded machine); the
// median counts.
const int kRuns = [] {
    const char* runs = std::getenv("VELMOR_FRONTEND_RUNS");
    const int n = runs != nullptr ? std::atoi(runs) : 0;
    return n > 0 && n < 10000 ? n : 11;
}();
constexpr std::size_t kConversionNodes = 10000;
const win::RegKey_t::KeyCreator_t kCreate;

using Clock_t = std::chrono::steady_clock;
double MsSince(Clock_t::time_point t) { return std::chrono::duration<double, std::milli>(Clock_t::now() - t).count(); }
double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
const char* Verdict(bool ok) { return ok ? "met" : "NOT met"; }

// Every goal line, for a data set that could not be measured.
void NotMeasured(const char* why)
{
    for (const char* goal : {"the front end adds < 10 % and < 2 ms per leg to the engine's time",
                             "inserting one via point calculates exactly two legs",
                             "end to end faster than Routino over the same via chain",
                             "a leg of 10,000 nodes becomes route points in < 30 ms",
                             "GetRouteConfig over 50 road avoidances of 1,000 links and 20 areas < 5 ms, no store write",
                             "the first GetRouteConfig after a change < 5 ms"})
        std::printf("  goal: %s: not measured (%s)\n", goal, why);
}

// The stored set read as the avoidance reader did before it took a whole subtree in one
// statement: key by key (a count, an open and a lookup per value) inside one snapshot of the
// store. The values read.
std::size_t ReadKeyByKey(const win::RegKey_t& key)
{
    std::size_t values = 0;
    for (std::uint32_t i = 0; i < key.GetValueCount(); ++i) values += key.TryQueryValue(key.GetValueName(i)) ? 1 : 0;
    for (std::uint32_t i = 0; i < key.CountSubKeys(); ++i) values += ReadKeyByKey(win::RegKey_t::OpenSubKeyAtReadOnly(key, i));
    return values;
}

struct DataSet_t {
    std::string name;
    mapgen::Extract_t extract;
    mapgen::Summary_t product;
    std::string osm;  // for Routino; empty for the generated country
    std::uint32_t productCode = 0;
};

// The product of the data set's extract: a grid of columns x rows maps in folder.
void MakeProduct(DataSet_t& d, const std::string& folder, const std::string& productName, std::uint32_t columns,
                 std::uint32_t rows)
{
    mapgen::Options_t o;
    o.folder = folder;
    o.productName = productName;
    o.columns = columns;
    o.rows = rows;
    d.productCode = o.productCode;
    d.product = mapgen::MakeProduct(d.extract, o);
}

bool Liechtenstein(const std::string& data, const std::string& work, DataSet_t& d)
{
    d.osm = data + "/osm/liechtenstein-2013-08-03.osm.pbf";
    d.name = "Liechtenstein";
    if (!std::filesystem::exists(d.osm)) return false;
    d.extract = mapgen::ReadOsm(d.osm);
    MakeProduct(d, work + "/liechtenstein", "Liechtenstein", 2, 2);
    return true;
}

bool Country(const std::string& work, DataSet_t& d)
{
    support::CountryOptions_t c;
    mapgen::ParseCountry("32x32x32", c);
    d.extract = mapgen::CountryExtract(c);
    MakeProduct(d, work + "/country", "Generated Country", 4, 4);
    d.name = "Generated country (" + std::to_string(d.extract.network.junctions.size()) + " junctions, " +
             std::to_string(d.product.maps.size()) + " maps)";
    return true;
}

geo::Position_t Semicircles(const support::RnPos_t& p) { return geo::Position_t(p.lat * 256, p.lon * 256); }
double Degrees(std::int32_t semicircles) { return semicircles * (180.0 / 2147483648.0); }

// Ten junctions on roads of the network, the same each run, from north to south.
std::vector<geo::Position_t> ViaChain(const support::RoadNetwork_t& net, std::uint32_t seed)
{
    const std::vector<std::uint32_t> candidates = routebench::JunctionsOnRoads(net);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    std::set<std::uint32_t> chosen;
    while (chosen.size() < kVias) chosen.insert(candidates[pick(random)]);
    std::vector<geo::Position_t> chain;
    for (std::uint32_t j : chosen) chain.push_back(Semicircles(net.junctions[j]));
    std::sort(chain.begin(), chain.end(),
              [](const geo::Position_t& a, const geo::Position_t& b) { return a.GetLatitude() > b.GetLatitude(); });
    return chain;
}

std::string ViaName(std::size_t i) { return "VIA" + std::to_string(i); }

// A digest (FNV-1a) of a stored route: every point's key, its waypoint's position, text, leg
// time, manoeuvre and link, and its leg with the leg's points and box. Two builds that store the
// same route give the same digest.
class RouteDigest_t {
public:
    void Add(const void* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ static_cast<const std::uint8_t*>(data)[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v)
    {
        Add(&v, sizeof v);
    }
    void Add(const std::string& text)
    {
        Add(text.data(), text.size());
        Add(text.size());
    }
    void Add(const geo::Position_t& p)
    {
        Add(p.GetLatitude());
        Add(p.GetLongitude());
    }
    void Add(const geo::Box_t& box)
    {
        Add(box.IsEmpty());
        if (box.IsEmpty()) return;
        Add(box.North());
        Add(box.South());
        Add(box.East());
        Add(box.West());
    }
    std::uint64_t Value() const noexcept { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

std::uint64_t DigestOfRoute(const udb::Route_t& route, const udb::Database_t& db)
{
    RouteDigest_t d;
    for (const udb::RouteWaypoint_t& p : route.points) {
        d.Add(p.id.name.GetText());
        d.Add(p.id.type);
        d.Add(p.id.refValue1);
        d.Add(p.id.refValue2);
        const udb::Waypoint_t& w = db.GetWaypoints().find(p.id)->second;
        d.Add(w.position);
        d.Add(w.ete);
        d.Add(w.roadName);
        d.Add(w.maneuver.IsSet() ? int(w.maneuver.Get()) : -1);
        d.Add(w.linkId);
        d.Add(p.leg.type);
        d.Add(p.leg.name);
        d.Add(p.leg.mapId);
        d.Add(p.leg.direction);
        for (const geo::Position_t& q : p.leg.points) d.Add(q);
        d.Add(p.leg.points.size());
        d.Add(p.leg.box);
    }
    d.Add(route.box);
    return d.Value();
}

// The bytes of a store's files: a write grows them, a read does not.
std::uintmax_t StoreBytes(const std::string& file)
{
    std::uintmax_t n = 0;
    for (const char* suffix : {"", "-wal"}) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file + suffix, ec);
        if (!ec) n += size;
    }
    return n;
}

int RunDataSet(const DataSet_t& d, int argc, char** argv, const std::string& work)
{
    ::setenv("VELMOR_REGISTRY_DIR", d.product.registry.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    if (const std::string problem = win::CheckResourceModule(); !problem.empty()) {
        std::fprintf(stderr, "bench_route_frontend: %s\n", problem.c_str());
        return 1;
    }
    pal::gui::Application_t app(argc, argv);

    const std::vector<geo::Position_t> chain = ViaChain(d.extract.network, 39);
    const std::size_t legCount = chain.size() - 1;

    // Every map of the product, open for the bare engine; the default map holds the first via.
    mpl::RouteMaps_t all;
    mpl::Map_t defaultMap;
    for (const mapgen::MapSummary_t& m : d.product.maps) {
        const std::string stem = std::filesystem::path(m.image).stem().string();
        const mpl::Map_t map = mpl::OpenProductMaps(d.productCode, static_cast<std::uint32_t>(std::stoul(stem)), "");
        if (!map.IsOpen()) continue;
        all.Add(map);
        const geo::Box_t box = map.GetBoundingBox();
        if (!defaultMap.IsOpen() && chain[0].GetLatitude() >= box.South() && chain[0].GetLatitude() <= box.North() &&
            box.ContainsLongitude(chain[0].GetLongitude()))
            defaultMap = map;
    }
    if (!defaultMap.IsOpen()) {
        NotMeasured("no map of the product holds the first via point");
        return 1;
    }

    support::TempDir_t settings;
    const auto store = std::make_shared<pal::Registry_t>(settings / "user.db");
    const win::RegKey_t root(store, "HKEY_CURRENT_USER");
    app::RoutePreferences_t prefs(win::RegKey_t(root, "Software\\Velmor\\Tarvik\\Settings\\Routing", kCreate));
    const MDB_rte_cfg_type config = prefs.GetRouteConfig(d.productCode, false).Get();

    // The bare engine, leg by leg over all the maps.
    double bareTime = 0;
    std::size_t bareFound = 0;
    std::vector<double> bareLegTimes(legCount);  // seconds of driving per leg; 0 for a leg not found
    const auto bareChain = [&] {
        bareTime = 0;
        bareFound = 0;
        const Clock_t::time_point t = Clock_t::now();
        for (std::size_t i = 0; i < legCount; ++i) {
            MDB_rte_cfg_type cfg = config;
            const mpl::RouteAnswer_t answer =
                mpl::CalculateRoute(all, MDB_position_type{chain[i].GetLatitude(), chain[i].GetLongitude()},
                                    MDB_position_type{chain[i + 1].GetLatitude(), chain[i + 1].GetLongitude()}, cfg, 500);
            if (answer.route.nodes.size() > 1) ++bareFound;
            bareLegTimes[i] = 0;
            for (std::size_t k = 0; k < answer.route.nodes.size() && answer.route.nodes.size() > 1; ++k)
                bareLegTimes[i] += answer.route.nodes[k].GetTime();
            bareTime += bareLegTimes[i];
        }
        return MsSince(t);
    };

    // AutoRouter_t over a straight route of the via chain, in a database of its own each time.
    std::size_t frontPoints = 0, frontCalls = 0, insertCalls = 0, frontFound = 0;
    double frontTime = 0, insertMs = 0;
    std::vector<double> frontLegTimes;
    std::set<std::uint64_t> digests;  // of the route each run stored (one: every run stored the same)
    // Of each run: the worker's time in the engine's calls, in the route points and the time the
    // points took to store.
    std::vector<double> frontEngine, frontConversion, frontStore, frontBeside, frontBefore, frontAfter;
    const auto frontChain = [&](bool insert) {
        udb::Database_t db{udb::Name_t("WAYPOINT"), 10};
        udb::Route_t route;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const udb::WaypointId_t id{udb::Name_t(ViaName(i))};
            db.InsertNewWaypoint(id, udb::Waypoint_t(chain[i], 0.0, "", {}, -1));
            route.AppendWaypoint(id, udb::Path_t());
        }
        app::AutoRouter_t router(app::AutoRouteRequest_t{prefs, route, defaultMap, db, false, {}, 0, false});
        const Clock_t::time_point t = Clock_t::now();
        router.CalcRoute();
        const double ms = MsSince(t);
        frontCalls = app::LastRouteCalcStats().engineCalls;
        frontEngine.push_back(app::LastRouteCalcStats().engineMs);
        frontConversion.push_back(app::LastRouteCalcStats().conversionMs);
        frontStore.push_back(app::LastRouteCalcStats().storeMs);
        frontBeside.push_back(app::LastRouteCalcStats().besideMs);
        frontBefore.push_back(app::LastRouteCalcStats().beforeFirstLegMs);
        frontAfter.push_back(app::LastRouteCalcStats().afterLastLegMs);
        frontPoints = 0;
        frontTime = 0;
        frontLegTimes.clear();
        for (const udb::RouteWaypoint_t& p : route.points) {
            if (!p.id.IsRouteNode()) {
                frontLegTimes.push_back(0);
                continue;
            }
            ++frontPoints;
            const double ete = db.GetWaypoints().find(p.id)->second.ete;
            frontTime += ete;
            frontLegTimes.back() += ete;
        }
        if (!frontLegTimes.empty()) frontLegTimes.pop_back();  // the last via point has no leg
        frontFound = static_cast<std::size_t>(std::count_if(frontLegTimes.begin(), frontLegTimes.end(), [](double t) { return t > 0; }));
        digests.insert(DigestOfRoute(route, db));
        if (insert) {
            // A via point halfway along the fifth leg.
            const geo::Position_t a = chain[4], b = chain[5];
            const geo::Position_t mid((a.GetLatitude() / 2) + (b.GetLatitude() / 2), (a.GetLongitude() / 2) + (b.GetLongitude() / 2));
            const udb::WaypointId_t id{udb::Name_t("INSERT")};
            db.InsertNewWaypoint(id, udb::Waypoint_t(mid, 0.0, "", {}, -1));
            auto v = route.via_begin();
            for (int k = 0; k < 5; ++k) ++v;
            const Clock_t::time_point ti = Clock_t::now();
            router.InsertVia(v, id);
            insertMs = MsSince(ti);
            insertCalls = app::LastRouteCalcStats().engineCalls;
        }
        return ms;
    };

    std::printf("\n%s: %zu via points, %zu legs, %zu maps\n", d.name.c_str(), chain.size(), legCount, d.product.maps.size());
    (void)bareChain();  // the maps' files read once before anything is timed
    (void)frontChain(false);
    // VELMOR_FRONTEND_PROFILE=n: the front end's chain n times more and nothing else (for a
    // profiler).
    if (const char* repeat = std::getenv("VELMOR_FRONTEND_PROFILE")) {
        for (int r = std::atoi(repeat); r > 0; --r) (void)frontChain(false);
        return 0;
    }
    // The bare legs run on a kept thread of the process, as the worker does: between two
    // calculations the worker's thread waits to be handed the next entry, and it is the one
    // that runs the bare legs too, so that both sides' engine calls run on the same thread with
    // the same placement on the machine. A thread that sleeps between calculations is often
    // woken on a slower or colder core of a shared machine than the bench's own thread, which
    // never sleeps: the same legs on this thread are printed beside them (timed alone, that
    // placement read as a fifth to a half more engine time on the worker, in the same states
    // settled).
    const auto bareOnKeptThread = [&] {
        double ms = 0;
        pal::Thread_t kept([&]() -> std::uint32_t {
            ms = bareChain();
            return 0;
        }, false, true);
        kept.Join(pal::kInfinite);
        return ms;
    };
    std::vector<double> bare, bareHere, front;
    frontEngine.clear();
    frontConversion.clear();
    frontStore.clear();
    frontBeside.clear();
    frontBefore.clear();
    frontAfter.clear();
    // The two sides on the kept thread take turns at going first: the one that follows the
    // other finds the thread's core still awake, the first one wakes it after the bench's own
    // legs (on a virtual machine an idle core that slept is often given back cold).
    for (int r = 0; r < kRuns; ++r) {
        bareHere.push_back(bareChain());
        if (r % 2 == 0) bare.push_back(bareOnKeptThread());
        front.push_back(frontChain(r == kRuns - 1));
        if (r % 2 != 0) bare.push_back(bareOnKeptThread());
    }
    const double bareMs = Median(bare), frontMs = Median(front);
    // The fastest runs beside the medians: on a loaded machine the front end's two threads wait
    // for a free core at each hand-over, which the bare engine on one thread never does.
    const double bareFastest = *std::min_element(bare.begin(), bare.end());
    const double frontFastest = *std::min_element(front.begin(), front.end());
    std::printf("  bare engine legs:   %8.1f ms (median of %d; fastest %.1f ms; on the worker's kept thread), %zu of %zu legs found, "
                "%.0f s of driving\n",
                bareMs, kRuns, bareFastest, bareFound, legCount, bareTime);
    std::printf("  bare engine legs on the bench's own thread, which never sleeps: %.1f ms (median of %d; fastest %.1f ms)\n",
                Median(bareHere), kRuns, *std::min_element(bareHere.begin(), bareHere.end()));
    std::printf("  AutoRouter_t:       %8.1f ms (median of %d; fastest %.1f ms), %zu engine calls, %zu of %zu legs along roads, %zu route "
                "points, %.0f s of driving\n",
                frontMs, kRuns, frontFastest, frontCalls, frontFound, legCount, frontPoints, frontTime);
    std::printf("  the fastest runs: the front end adds %+.1f %% (%+.2f ms per leg)\n",
                bareFastest > 0 ? 100.0 * (frontFastest - bareFastest) / bareFastest : 0,
                (frontFastest - bareFastest) / static_cast<double>(legCount));
    // Where the front end's time goes: the engine's calls on the worker against the same calls
    // run bare on the same thread, the route points made of the results, storing them, and the
    // rest (choosing the via points' maps, the dialog, the hand-overs between the threads).
    {
        const double engineMs = Median(frontEngine), conversionMs = Median(frontConversion), storeMs = Median(frontStore);
        std::printf("  where AutoRouter_t's time goes (medians): engine calls on the worker %.2f ms (%+.1f %% on the bare engine's "
                    "legs), route points on the worker %.2f ms (and %.2f ms beside it while the engine calculated the next leg), "
                    "storing them %.2f ms, the rest (map choice, dialog, hand-overs) %.2f ms: %.2f ms before the first leg's "
                    "engine call, %.2f ms from the last leg done to the dialog's end\n",
                    engineMs, bareMs > 0 ? 100.0 * (engineMs - bareMs) / bareMs : 0, conversionMs, Median(frontBeside), storeMs,
                    frontMs - engineMs - conversionMs - storeMs, Median(frontBefore), Median(frontAfter));
    }
    // The same work on both sides: every leg the engine found is one the front end routed along
    // roads, with the same driving time, and no other.
    bool sameLegs = frontLegTimes.size() == bareLegTimes.size();
    for (std::size_t i = 0; sameLegs && i < legCount; ++i) sameLegs = std::fabs(frontLegTimes[i] - bareLegTimes[i]) < 0.5;
    std::printf("  the same legs on both sides (found or not, and their driving times): %s\n", sameLegs ? "yes" : "NO");
    std::printf("  stored route (10 via points, before the insert): digest %016llx%s\n",
                static_cast<unsigned long long>(digests.empty() ? 0 : *digests.begin()),
                digests.size() == 1 ? ", the same in every run" : ", DIFFERENT between runs");

    double routinoMs = -1;
    if (!d.osm.empty()) {
        const routebench::RoutinoRouter_t routino(d.osm, work + "/routino-liechtenstein");
        if (routino.Ready()) {
            std::vector<double> runs;
            std::size_t found = 0;
            for (int r = 0; r <= kRuns; ++r) {
                double ms = 0;
                found = 0;
                for (std::size_t i = 0; i < legCount; ++i) {
                    const routebench::PeerRoute_t p =
                        routino.Route(Degrees(chain[i].GetLatitude()), Degrees(chain[i].GetLongitude()),
                                      Degrees(chain[i + 1].GetLatitude()), Degrees(chain[i + 1].GetLongitude()), true);
                    ms += p.ms;
                    found += p.found ? 1 : 0;
                }
                if (r > 0) runs.push_back(ms);  // the first run reads the database's files
            }
            routinoMs = Median(runs);
            std::printf("  Routino legs:       %8.1f ms (median of %d), %zu of %zu legs found\n", routinoMs, kRuns, found, legCount);
        } else {
            std::printf("  Routino: %s\n", routino.Why().c_str());
        }
    }

    const double added = frontMs - bareMs;
    const double addedPerLeg = added / static_cast<double>(legCount);
    const double addedShare = bareMs > 0 ? 100.0 * added / bareMs : 0;
    std::printf("  goal: the front end adds < 10 %% and < 2 ms per leg to the engine's time: %+.1f %%, %s; %+.2f ms per leg, %s\n",
                addedShare, Verdict(addedShare < 10), addedPerLeg, Verdict(addedPerLeg < 2));
    std::printf("  goal: inserting one via point calculates exactly two legs: %zu engine calls (%.1f ms), %s\n", insertCalls,
                insertMs, Verdict(insertCalls == 2));
    if (routinoMs >= 0)
        std::printf("  goal: end to end faster than Routino over the same via chain: %.1f ms against %.1f ms (%.1fx), %s\n", frontMs,
                    routinoMs, routinoMs / std::max(1e-6, frontMs), Verdict(frontMs < routinoMs));
    else
        std::printf("  goal: end to end faster than Routino over the same via chain: not measured (%s)\n",
                    d.osm.empty() ? "no OpenStreetMap extract of the generated country for Routino" : "Routino not ready");

    // A leg of 10,000 nodes made into route points: the engine's longest leg of the chain (its
    // first via to its last), repeated until it holds that many nodes; each road's geometry is
    // read once through the engine's own reader.
    {
        std::unique_ptr<app::LegEngine_t> engine = app::MakeLegEngine(defaultMap);
        std::vector<std::pair<double, std::pair<std::size_t, std::size_t>>> pairs;  // the farthest first
        for (std::size_t i = 0; i < chain.size(); ++i)
            for (std::size_t j = i + 1; j < chain.size(); ++j)
                pairs.push_back({-std::hypot(double(chain[i].GetLatitude()) - chain[j].GetLatitude(),
                                             double(chain[i].GetLongitude()) - chain[j].GetLongitude()),
                                 {i, j}});
        std::sort(pairs.begin(), pairs.end());
        app::LegQuery_t leg;
        leg.fromMap = leg.toMap = std::make_shared<const mpl::Map_t>(defaultMap);
        std::vector<app::LegNode_t> once;
        for (std::size_t k = 0; k < pairs.size() && k < 12 && once.size() < 2; ++k) {
            leg.from = leg.routeFrom = chain[pairs[k].second.first];
            leg.to = leg.routeTo = chain[pairs[k].second.second];
            MDB_rte_cfg_type cfg = config;
            once = engine->Calculate(leg, cfg, {}, [](int, int) { return true; });
        }
        if (once.size() < 2) {
            std::printf("  goal: a leg of 10,000 nodes becomes route points in < 30 ms: not measured (no route between far via points)\n");
        } else {
            // The copies joined straight, as the engine joins a route's parts (kinds 20 and 21).
            std::vector<app::LegNode_t> nodes;
            while (nodes.size() < kConversionNodes) {
                if (!nodes.empty() && nodes.back().Kind() != 21 && (nodes.size() < 2 || nodes[nodes.size() - 2].Kind() != 20)) {
                    nodes.back().maneuver = 20;
                    nodes.insert(nodes.end(), once.begin(), once.end());
                    nodes[nodes.size() - once.size()].maneuver = 21;
                } else {
                    nodes.insert(nodes.end(), once.begin(), once.end());
                }
            }
            nodes.resize(kConversionNodes);
            if (nodes.back().Kind() == 20) nodes.back().maneuver = 0;
            std::size_t loads = 0;
            std::set<std::pair<std::uint32_t, std::uint32_t>> roads;
            const app::GeometryLoader_t loader = [&](std::uint32_t mapId, std::uint32_t roadId) -> const mpl::RoadGeometry_t& {
                ++loads;
                roads.insert({mapId, roadId});
                return engine->Geometry(mapId, roadId);
            };
            app::LegOutcome_t out;
            bool done = true;
            std::vector<double> runs;
            for (int r = 0; r < kRuns; ++r) {
                const Clock_t::time_point t = Clock_t::now();
                done = app::ConvertLegNodes(nodes, leg.from, leg.to, loader, [] { return false; }, [](std::size_t, std::size_t) {}, out) && done;
                runs.push_back(MsSince(t));
            }
            const double ms = Median(runs);
            loads /= kRuns;
            std::printf("  goal: a leg of 10,000 nodes becomes route points in < 30 ms: %.1f ms (median of %d; first %.1f ms; %zu points; the engine's leg of %zu "
                        "nodes repeated, joined straight; %zu geometry requests, %zu roads read), %s\n",
                        ms, kRuns, runs.front(), out.points.size(), once.size(), loads, roads.size(), Verdict(done && ms < 30));
        }
    }

    // The engine configuration over 50 stored road avoidances of 1,000 links and 20 areas.
    {
        const win::RegKey_t avoidances(root, "Software\\Velmor\\Common\\RouteAvoidances", kCreate);
        const win::RegKey_t areas = app::OpenAreaAvoidancesKey(avoidances);
        const win::RegKey_t roads = app::OpenRoadAvoidancesKey(avoidances);
        std::vector<app::AreaAvoidance_t> areaSet;
        for (int i = 0; i < 20; ++i) {
            const std::int32_t s = chain[0].GetLatitude() + i * 1000, w = chain[0].GetLongitude() + i * 1000;
            areaSet.push_back({"Area " + std::to_string(i), geo::Box_t(geo::Position_t(s + 500, w + 500), geo::Position_t(s, w))});
        }
        std::vector<app::RoadAvoidance_t> roadSet;
        for (std::uint32_t i = 0; i < 50; ++i) {
            app::RoadAvoidance_t road;
            road.name = "Road " + std::to_string(i);
            road.productId = d.productCode;
            road.start = chain[0];
            road.stop = chain[1];
            road.polyline = {chain[0], chain[1]};
            for (std::uint32_t k = 0; k < 1000; ++k) road.links.push_back(app::AvoidedLink_t{defaultMap.GetMapId(), i * 1000 + k, k, k + 1});
            roadSet.push_back(road);
        }
        // Saved three times, the first read after each save timed (the median counts).
        pal::Registry_t& regStore = roads.GetHandle().Store();
        std::vector<double> saves, firsts;
        std::uint64_t firstSteps = 0;
        for (int r = 0; r < 3; ++r) {
            const Clock_t::time_point ts = Clock_t::now();
            app::SaveRouteAvoidances(areas, roads, areaSet, roadSet);
            saves.push_back(MsSince(ts));
            const std::uint64_t firstWork = regStore.WorkDone();
            const Clock_t::time_point tf = Clock_t::now();
            (void)prefs.GetRouteConfig(d.productCode, false, areas, roads);
            firsts.push_back(MsSince(tf));
            firstSteps = regStore.WorkDone() - firstWork;
        }
        const double saveMs = Median(saves), firstMs = Median(firsts);
        const std::uintmax_t before = StoreBytes(settings / "user.db");
        std::vector<double> runs;
        int links = 0, areaCount = 0;
        for (int r = 0; r < kRuns; ++r) {
            const Clock_t::time_point t = Clock_t::now();
            const MDB_rte_cfg_type c = prefs.GetRouteConfig(d.productCode, false, areas, roads).Get();
            runs.push_back(MsSince(t));
            links = c.avoided_link_count;
            areaCount = c.avoided_area_count;
        }
        const bool written = StoreBytes(settings / "user.db") != before;
        const double ms = Median(runs);
        const std::uint64_t work = regStore.WorkDone();
        (void)prefs.GetRouteConfig(d.productCode, false, areas, roads);
        const std::uint64_t configWork = regStore.WorkDone() - work;
        // Another program writes to the store's file: the next read takes the set from the store
        // (three times, the median counts).
        std::vector<double> others;
        std::uint64_t otherSteps = 0;
        for (int r = 0; r < 3; ++r) {
            {
                const auto other = std::make_shared<pal::Registry_t>(settings / "user.db");
                win::RegKey_t(win::RegKey_t(other, "HKEY_CURRENT_USER"), "Software\\Velmor\\Elsewhere", kCreate)
                    .SetString("Touch", std::to_string(r));
            }
            const std::uint64_t otherWork = regStore.WorkDone();
            const Clock_t::time_point to = Clock_t::now();
            (void)prefs.GetRouteConfig(d.productCode, false, areas, roads);
            others.push_back(MsSince(to));
            otherSteps = regStore.WorkDone() - otherWork;
        }
        const double otherMs = Median(others);
        std::vector<double> keyRuns;
        std::size_t keyValues = 0;
        std::uint64_t keyWork = 0;
        for (int r = 0; r < kRuns; ++r) {
            const std::uint64_t w = regStore.WorkDone();
            const Clock_t::time_point t = Clock_t::now();
            const pal::Registry_t::Snapshot_t view(regStore);
            keyValues = ReadKeyByKey(roads) + ReadKeyByKey(areas);
            keyRuns.push_back(MsSince(t));
            keyWork = regStore.WorkDone() - w;
        }
        std::printf("  goal: GetRouteConfig over 50 road avoidances of 1,000 links and 20 areas < 5 ms, no store write: %.1f ms "
                    "(median of %d over the unchanged store, %llu store steps each; %d links and %d areas in the configuration; "
                    "the set saved in %.0f ms), %s; %s, %s\n",
                    ms, kRuns, static_cast<unsigned long long>(configWork), links, areaCount, saveMs, Verdict(ms < 5),
                    written ? "the store was written" : "no store write", Verdict(!written));
        std::printf("  goal: the first GetRouteConfig after a change < 5 ms: after this program's save (the set saved is kept): "
                    "%.1f ms (median of 3 saves), %llu store steps, %s; after another program's write to the store, in one statement: %.1f ms (median "
                    "of 3), %llu store steps, %s; before, key by key in one snapshot: %.1f ms for the %zu values, %llu store steps\n",
                    firstMs, static_cast<unsigned long long>(firstSteps), Verdict(firstMs < 5), otherMs,
                    static_cast<unsigned long long>(otherSteps), Verdict(otherMs < 5), Median(keyRuns), keyValues,
                    static_cast<unsigned long long>(keyWork));
    }
    return 0;
}

} // namespace

// Arguments: "liechtenstein" or "country" runs that data set alone (both by default, each in a
// process of its own).
int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string only = argc > 1 ? argv[1] : "";
    const std::string data = std::string(VELMOR_SOURCE_DIR) + "/../shared/data";
    // The products and Routino's database go to a temporary folder, removed at the end (kept
    // with ROUTE_BENCH_KEEP set).
    const routebench::WorkFolder_t workFolder("bench_route_frontend");
    if (workFolder.Empty()) {
        std::fprintf(stderr, "bench_route_frontend: cannot make a temporary folder in %s\n", std::filesystem::temp_directory_path().c_str());
        return 1;
    }
    const std::string& work = workFolder.Path();
    std::printf("bench_route_frontend: %zu via points through AutoRouter_t, the bare engine and Routino; data in %s; %s\n", kVias,
                work.c_str(), mapgen::kAttribution);
    int result = 0;
    for (const char* name : {"liechtenstein", "country"}) {
        const std::string set = name;
        if (!only.empty() && only != set) continue;
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child < 0) return 1;
        if (child == 0) {
            try {
                DataSet_t d;
                const bool made = set == "liechtenstein" ? Liechtenstein(data, work, d) : Country(work, d);
                if (!made) {
                    std::printf("\n%s: skipped, no %s\n", d.name.c_str(), d.osm.c_str());
                    NotMeasured("no extract");
                    std::fflush(stdout);
                    std::_Exit(0);
                }
                std::fflush(stdout);
                const int code = RunDataSet(d, argc, argv, work);
                std::fflush(stdout);
                std::_Exit(code);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "bench_route_frontend: %s\n", e.what());
                NotMeasured("the run stopped on an error");
                std::fflush(stdout);
                std::_Exit(1);
            }
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result = 1;
    }
    return result;
}
