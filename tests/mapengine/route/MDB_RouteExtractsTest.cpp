// Routes over the product velmor-mapgen makes of every OpenStreetMap extract in the shared data
// folder (map data © OpenStreetMap contributors, ODbL), calculated as a program asks for them
// (MDB_calc_route between two positions, the default configuration of each mode), against
// Boost Graph's Dijkstra over the road network the product was written from: the same speeds,
// the roads closed to cars closed, the same turn bans and the engine's rule against turning
// back. 200 seeded pairs of junctions per extract and mode: the fastest route's time and the
// shortest route's length within 1 % of the optimum for 95 % of the pairs and never more than
// 5 % above it, a route wherever the reference has one, and neither mode beaten by the other on
// its own measure.

#ifdef VELMOR_ROUTE_MAPGEN

#include "DemoImage.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "OsmCountry.h"

#include "mapengine/network/MDB_MapInfo.h"
#include "mapengine/network/MDB_RouteCost.h"
#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/queries/MDB_RouteContext.h"
#include "mapengine/queries/MDB_RouteResult.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_EngineTurnRule.h"
#include "support/SUP_RouteReference.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kExtracts = VELMOR_SOURCE_DIR "/../shared/data/osm";

struct ProductMaps_t {
    std::vector<std::unique_ptr<MDB_map_type>> maps;
    std::vector<MDB_route_map_entry_type> entries;
    std::size_t next = 0;
    ~ProductMaps_t()
    {
        for (auto& m : maps) MDB_close_map(m.get());
    }
};

int SupplyProduct(int first, MDB_route_map_entry_type* entry, const MDB_box_type*, const MDB_box_type*, const MDB_rte_cfg_type*,
                  std::uintptr_t user)
{
    auto* p = reinterpret_cast<ProductMaps_t*>(user);
    if (first) p->next = 0;
    if (p->next >= p->entries.size()) return 1;
    *entry = p->entries[p->next++];
    return 0;
}

bool ClosedToCars(const support::RnRoad_t& r) { return (r.access & 1) && (r.access & ~2u) != 0x1F5; }

struct Outcome_t {
    bool found = false;
    double seconds = 0, metres = 0;
};

// How near the optimum the routes of an extract must come (shares of the optimum's cost).
struct Limits_t {
    std::size_t pairs = 200;
    double median = 0.01, p95 = 0.01, worst = 0.05;
};

// 200 seeded pairs (or limits.pairs) of an extract, both modes, against Dijkstra.
void RouteAgainstDijkstra(const std::string& file, const Limits_t& limits)
{
    SCOPED_TRACE(file);
    const mapgen::Extract_t extract = mapgen::ReadOsm(file);
    const support::RoadNetwork_t& net = extract.network;
    if (net.junctions.size() < 2) return;
    support::TempDir_t scratch;
    mapgen::Options_t o;
    o.folder = scratch / "product";
    o.productName = "Extract";
    const mapgen::Summary_t product = mapgen::MakeProduct(extract, o);
    ProductMaps_t maps;
    for (const mapgen::MapSummary_t& s : product.maps) {
        auto map = std::make_unique<MDB_map_type>();
        MDB_map_location location;
        location.image = std::make_shared<demo::ImageFiles_t>(s.image);
        ASSERT_EQ(MDB_OK, MDB_open_map(map.get(), s.name.c_str(), s.name.c_str(), location)) << s.name;
        MDB_route_map_entry_type entry;
        entry.location = map->location;
        std::memcpy(entry.name, map->name, sizeof entry.name);
        ASSERT_EQ(MDB_OK, MDB_get_map_info(map.get(), &entry.info, 0, nullptr));
        maps.entries.push_back(entry);
        maps.maps.push_back(std::move(map));
    }
    MDB_route_context_type* context = MDB_route_context_open(static_cast<std::uint32_t>(maps.maps.size() + 1), 64u << 20);
    std::vector<std::uint8_t> buffer(4u << 20);
    // Junctions on a road open to cars, as pairs of ends.
    std::vector<std::uint32_t> ends;
    {
        std::vector<bool> open(net.junctions.size(), false);
        for (const support::RnRoad_t& r : net.roads)
            if (!ClosedToCars(r))
                for (std::uint32_t j : r.junctions) open[j] = true;
        for (std::uint32_t j = 0; j < open.size(); ++j)
            if (open[j]) ends.push_back(j);
    }
    ASSERT_GE(ends.size(), 2u);
    std::mt19937 random(36);
    std::uniform_int_distribution<std::size_t> pick(0, ends.size() - 1);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    while (pairs.size() < limits.pairs) {
        const std::uint32_t a = ends[pick(random)], b = ends[pick(random)];
        if (a != b) pairs.push_back({a, b});
    }
    std::vector<Outcome_t> outcomes[2];
    for (const bool fastest : {true, false}) {
        SCOPED_TRACE(fastest ? "fastest" : "shortest");
        MDB_rte_cfg_type cfg;
        cfg.fastest = fastest ? 1 : 0;
        MDB_route_ctx_type cost;
        ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&cost, &cfg, 0x80000000u));
        support::RefOptions_t refOptions;
        refOptions.cost = [&](const support::RnRoad_t& r, std::uint32_t m) {
            if (ClosedToCars(r)) return std::numeric_limits<double>::infinity();
            return fastest ? double(MDB_link_time(&cost, m, r.roadClass, r.speed, false)) : double(m);
        };
        refOptions.turn = support::EngineTurnRule(net, &cfg);
        const support::RouteReference_t reference(net, refOptions);
        std::vector<double> over;
        for (const auto& [a, b] : pairs) {
            SCOPED_TRACE(testing::Message() << "junctions " << a << " -> " << b);
            const support::RefRoute_t ref = reference.Route(a, b);
            MDB_route_req_type req;
            req.start = {net.junctions[a].lat * 256, net.junctions[a].lon * 256};
            req.end = {net.junctions[b].lat * 256, net.junctions[b].lon * 256};
            req.search_radius = 50;
            req.work_buffer = buffer.data();
            req.work_size = static_cast<std::uint32_t>(buffer.size());
            req.cfg = &cfg;
            req.map_supply = SupplyProduct;
            req.user_data = reinterpret_cast<std::uintptr_t>(&maps);
            req.context = context;
            const int st = MDB_calc_route(&req);
            Outcome_t out;
            if (st == MDB_OK && req.result) out = {true, double(req.result->time), double(req.result->length)};
            outcomes[fastest ? 0 : 1].push_back(out);
            if (!ref.found) continue;
            ASSERT_EQ(MDB_OK, st) << "no route where the reference has one";
            const double mine = fastest ? out.seconds : out.metres;
            // A second or a metre of rounding per route is no loss.
            if (ref.cost > 0) over.push_back(std::max(0.0, mine - ref.cost - 1) / ref.cost);
        }
        ASSERT_FALSE(over.empty());
        std::sort(over.begin(), over.end());
        const double p95 = over[std::min(over.size() - 1, static_cast<std::size_t>(0.95 * double(over.size() - 1) + 0.5))];
        std::printf("%s, %s: %zu routes, over the optimum median %+.2f %%, p95 %+.2f %%, worst %+.2f %%\n", file.c_str(),
                    fastest ? "fastest" : "shortest", over.size(), 100 * over[over.size() / 2], 100 * p95, 100 * over.back());
        const double median = over[over.size() / 2];
        EXPECT_LE(median, limits.median);
        EXPECT_LE(p95, limits.p95);
        EXPECT_LE(over.back(), limits.worst);
    }
    // Neither mode loses on its own measure (a second or a metre of rounding aside).
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Outcome_t& f = outcomes[0][i];
        const Outcome_t& s = outcomes[1][i];
        if (!f.found || !s.found) continue;
        SCOPED_TRACE(testing::Message() << "junctions " << pairs[i].first << " -> " << pairs[i].second);
        EXPECT_LE(f.seconds, s.seconds + 1) << "the fastest route is slower than the shortest";
        EXPECT_LE(s.metres, f.metres + 1) << "the shortest route is longer than the fastest";
    }
    MDB_route_context_close(context);
}

TEST(RouteExtracts, AgainstDijkstraInBothModes)
{
    std::vector<std::string> files;
    if (std::filesystem::is_directory(kExtracts))
        for (const auto& e : std::filesystem::directory_iterator(kExtracts)) {
            const std::string name = e.path().filename().string();
            if (name.size() > 4 && (name.rfind(".osm") == name.size() - 4 || name.rfind(".osm.pbf") == name.size() - 8))
                files.push_back(e.path().string());
        }
    if (files.empty()) GTEST_SKIP() << "no OpenStreetMap extract in " << kExtracts << " (the shared data folder is absent)";
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) RouteAgainstDijkstra(file, Limits_t{});
}

// A synthetic country of 100 towns as an OpenStreetMap file (about 30,000 nodes): towns of street
// grids, villages whose main streets are residential streets where the secondary and primary
// roads from the neighbouring towns end, motorways with ramps and interchanges, one-way streets
// and turn restrictions. Its long routes must climb onto the higher levels that velmor-mapgen
// joins into networks: a route wherever Dijkstra has one, in both modes, near the optimum, and
// neither mode beaten by the other. (With the levels as the tags give them, the shortest routes
// went round the villages: here p95 +3.1 % and worst +17 % over the optimum, at a quarter of a
// million nodes the shortest routes' p95 +17 %; bench_route measures the larger sizes.)
TEST(RouteExtracts, SyntheticCountryAgainstDijkstraInBothModes)
{
    support::TempDir_t scratch;
    const std::string file = scratch / "country.osm";
    osmcountry::Options_t country;
    country.townsX = country.townsY = 10;
    country.streets = 12;
    osmcountry::Write(country, file);
    Limits_t limits;
    limits.pairs = 100;
    RouteAgainstDijkstra(file, limits);
}

} // namespace

#endif
