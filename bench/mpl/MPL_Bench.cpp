// Map product library against the bare engine, in the same run: opening every map of a
// 50-product catalogue, walking every point, line and area of a map through the search
// iterators, street searches over a product's search index, and a route leg over a street grid
// of three maps (the library's calculation with its conversion and texts against the engine's
// calculation alone, once over route maps kept from leg to leg, once over fresh ones as a
// route worker has them, and once as a first leg over new route maps and a new engine
// context). Goal: the library adds at most 10 % to the engine's time.

#include "MPL_TestMaps.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/queries/MDB_Mdr.h"
#include "mapengine/queries/MDB_MdrSearch.h"
#include "mpl/MPL_Map.h"
#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/queries/MDB_RouteContext.h"
#include "mpl/MPL_MapDirectory.h"
#include "mpl/MPL_RouteMaps.h"
#include "support/SUP_RoadMapDesc.h"
#include "support/SUP_RoadNetwork.h"
#include "support/SUP_MapSearch.h"
#include "support/SUP_MapSrt.h"
#include "support/SUP_MapSamples.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace {

// Each product holds one map, so this is also the number of opens in a pass. The label of the
// first report in main names 50 in plain text and has to follow a change here.
constexpr int kProducts = 50;

// Writes one single-map image per product into a temporary folder. images[i] and names[i] belong
// to the same product, so both lists must grow together. The folder is declared first and
// therefore destroyed last, after the locations that point into it.
struct Catalogue_t {
    support::TempDir_t dir;
    std::vector<mpl::ImageLocation_t> images;
    std::vector<std::string> names;
    Catalogue_t()
    {
        for (int product = 0; product < kProducts; ++product) {
            support::MapDesc_t desc = support::GeneratedMap(48, 16, static_cast<std::uint32_t>(product + 1));
            // Eight digits and the terminator fit in 16 characters; product 0 becomes "00010000"
            // and product 49 "00010049".
            char name[16];
            std::snprintf(name, sizeof name, "%08d", 10000 + product);
            desc.name = name;
            // The numeric id runs apart from the name: product 49 has the id 0x100031 but the name
            // "00010049".
            desc.mapId = static_cast<std::uint32_t>(0x100000 + product);
            char image[32];
            std::snprintf(image, sizeof image, "%08d.img", product + 1);
            mpltest::WriteMapImage(dir / image, {desc});
            images.emplace_back(dir / image, true, "", nullptr);
            names.push_back(desc.name);
        }
    }
};

Catalogue_t& Products()
{
    // Built on the first call and shared from then on. SearchMaps_t calls Products() in its
    // constructor, so the catalogue is complete before that object and is destroyed after it.
    static Catalogue_t catalogue;
    return catalogue;
}

void OpenAllLibrary()
{
    Catalogue_t& c = Products();
    for (int i = 0; i < kProducts; ++i) {
        // The map lives for one turn of the loop, so its destruction is part of the timed work, as
        // MDB_close_map is on the bare side.
        mpl::Map_t map;
        // The index plus one goes into the upper 16 bits and 1 into the lower: i = 0 gives
        // 0x00010001, i = 49 gives 0x00320001.
        map.Open(static_cast<std::uint32_t>(i + 1) << 16 | 1, c.images[i], c.names[i]);
        benchmark::DoNotOptimize(map.GetMapId());
    }
}

void OpenAllBare()
{
    Catalogue_t& c = Products();
    for (int i = 0; i < kProducts; ++i) {
        MDB_map_type map;
        MDB_init_map_rec(&map);
        // A failed open ends the program, since a pass that skipped maps would yield a time that
        // looks too good.
        if (MDB_open_map(&map, c.names[i].c_str(), nullptr, c.images[i].EngineLocation()) != MDB_OK) std::abort();
        benchmark::DoNotOptimize(map.map_id);
        MDB_close_map(&map);
    }
}

std::size_t WalkLibrary(mpl::Map_t& map, const mpl::Criteria_t& all)
{
    // The sum mixes point types with numbers of shape points, so it is no count of objects. It
    // makes the loops read decoded fields and gives the caller a value to hand to DoNotOptimize.
    std::size_t n = 0;
    for (const auto& p : map.SearchPoints(all)) n += p.point.type;
    for (const auto& l : map.SearchLines(all)) n += l.line.shape.points.size();
    for (const auto& a : map.SearchAreas(all)) n += a.area.points.size();
    return n;
}

// Forms the same sum as WalkLibrary straight from the engine: one pass each for points, lines and
// areas, each begun anew by start().
std::size_t WalkBare(MDB_map_type* map, const MDB_box_type& box)
{
    std::size_t n = 0;
    // Sets level, box and secondary box again before each kind of object, because the walk before
    // it has run to its end. The level 24 matches all.bits on the library side; changing one alone
    // would make the two sides walk different data.
    auto start = [&] {
        MDB_select_level(map, 24, 0);
        map->query.box = box;
        map->query.secondary = *MDB_empty_box();
        MDB_reset_walk(map);
    };
    MDB_obj_info_type info;
    start();
    MDB_point_type p;
    for (int st = MDB_point_first(map, &p, &info); st == MDB_OK; st = MDB_point_next(map, &p, &info)) n += p.type;
    start();
    MDB_line_type l;
    for (int st = MDB_line_first(map, &l, 0x101, &info); st == MDB_OK; st = MDB_line_next(map, &l, 0x101, &info))
        n += l.shape.points.size();
    start();
    MDB_area_type a;
    for (int st = MDB_area_first(map, &a, 0x101, &info); st == MDB_OK; st = MDB_area_next(map, &a, 0x101, &info))
        n += a.points.size();
    return n;
}

// Holds the first map of the catalogue twice, as a library map and as an engine record copied from
// it, so that both walks read the same map.
struct SearchMaps_t {
    mpl::Map_t map;
    MDB_map_type bare;
    mpl::Criteria_t all;
    SearchMaps_t()
    {
        Catalogue_t& c = Products();
        map.Open(0x00010001, c.images[0], c.names[0]);
        MDB_init_map_rec(&bare);
        MDB_copy_map_rec(&bare, map.Record());
        all.bits = 24;
        // The map's own bounding box as search area leaves nothing of the map out; the bare side
        // passes the box of its copied record for the same reason.
        all.box = map.GetBoundingBox();
    }
    // The destructor body runs before the members are destroyed, so the copied record is closed
    // while the map it came from still exists.
    ~SearchMaps_t() { MDB_close_map(&bare); }
};

SearchMaps_t& Search()
{
    static SearchMaps_t maps;
    return maps;
}

// A search index of 2,000 cities and 30,000 streets over 16 maps, in an image on disk.
struct SearchIndex_t {
    // The order of the members matters: they are destroyed from last to first, so the directory
    // goes before the image location it was made from, and the folder with the file goes last.
    support::TempDir_t dir;
    std::unique_ptr<mpl::ImageLocation_t> image;
    std::unique_ptr<mpl::MapDirectory_t> directory;
    MDB_mdr_type bare;
    std::vector<std::string> prefixes;
    SearchIndex_t()
    {
        // The fixed seed gives the same names, and so the same index, in each run. Every draw
        // shifts the ones after it, so an added call of rng() changes all later names and makes
        // figures hard to compare with earlier ones.
        std::mt19937 rng(17);
        const char* syll[] = {"ba", "ka", "ri", "lo", "me", "tu", "sch", "an", "ber", "gi", "wa", "ld", "en", "dorf"};
        // Joins syllables drawn at random and capitalises the first letter: "ka" and "ri" give
        // "Kari". parts must be at least 1, because w[0] needs a letter; the calls below pass 2 or
        // 3.
        auto word = [&](int parts) {
            std::string w;
            // The 14 is the number of entries in syll and must change with it.
            for (int i = 0; i < parts; ++i) w += syll[rng() % 14];
            w[0] = static_cast<char>(w[0] - 'a' + 'A');
            return w;
        };
        support::SearchIndexContent_t layout;
        // Maps are numbered from 1 in the layout, while their ids run from 1001 to 1016.
        for (std::uint32_t m = 1; m <= 16; ++m) {
            layout.mapIds.push_back(1000 + m);
            layout.countries.push_back({"Velmoria", m, 1});
        }
        // 17 counters, because the map numbers 1 to 16 are used directly as indexes; entry 0 stays
        // unused.
        std::vector<std::uint16_t> perMap(17, 0);
        for (int i = 0; i < 2000; ++i) {
            const std::uint32_t m = 1 + static_cast<std::uint32_t>(i % 16);
            // Cities go round the maps in turn: i = 0 to map 1, i = 15 to map 16, i = 16 to map 1
            // again. That makes 125 per map, numbered from 1 within each.
            layout.cities.push_back({word(3), m, ++perMap[m], 0, 1, 0});
        }
        for (int i = 0; i < 30000; ++i) {
            const auto city = static_cast<std::int32_t>(rng() % 2000);
            // The street takes its map from its city, so the two never disagree. About half of the
            // names have just two syllables before "weg", at most 196 different ones, so many
            // streets share a name.
            layout.streets.push_back({word(2 + static_cast<int>(rng() % 2)) + "weg",
                                    layout.cities[static_cast<std::size_t>(city)].map, city, 0, 0});
        }
        // The sort table has to be in the layout before BuildSearchIndex receives it; the same
        // bytes are then stored beside the index.
        layout.srt = support::BuildSrt({support::LatinSrtSection()});
        const support::Bytes_t mdr = support::BuildSearchIndex(layout);
        support::WriteImage(dir / "SEARCH.img", {{"SEARCH.MDR", std::string(mdr.begin(), mdr.end())},
                                                 {"SEARCH.SRT", layout.srt}});
        image = std::make_unique<mpl::ImageLocation_t>(dir / "SEARCH.img", true, "", nullptr);
        // The library and, below, the engine each open the index for themselves from the one
        // image, so neither side borrows the other's open state.
        directory = std::make_unique<mpl::MapDirectory_t>(*image, "SEARCH");
        MDB_mdr_init(&bare);
        if (MDB_mdr_open(&bare, "SEARCH", "SEARCH", image->EngineLocation()) != MDB_OK) std::abort();
        // Each prefix is made of one or two whole syllables from syll, such as "me" and "sch" for
        // "Mesch", so that the generated names can begin with it.
        for (const char* p : {"Ba", "Kari", "Lo", "Mesch", "Tu", "Anber", "Gi", "Wald", "Enka", "Dorf"}) prefixes.push_back(p);
    }
    ~SearchIndex_t() { MDB_mdr_close(&bare); }
};

SearchIndex_t& Index()
{
    static SearchIndex_t index;
    return index;
}

// The limit per prefix on both sides; ten prefixes give at most 500 hits a pass. Even a
// two-syllable prefix can expect some 150 streets (30,000 / 196), so the limit is what usually
// ends a search.
constexpr std::size_t kStreetHits = 50;

std::size_t StreetsLibrary()
{
    SearchIndex_t& ix = Index();
    std::size_t n = 0;
    for (const std::string& p : ix.prefixes) n += ix.directory->FindStreets(p, kStreetHits).size();
    return n;
}

std::size_t StreetsBare()
{
    SearchIndex_t& ix = Index();
    std::size_t n = 0;
    for (const std::string& p : ix.prefixes) {
        MDB_mdr_prefix_search_type search;
        // The calls below receive only ws, while the name is read from search, so ws has to be the
        // member of this very search and not a variable of its own.
        MDB_mdr_search_type& ws = search.ws;
        const char* name = search.name;
        std::size_t hits = 0;
        // The next street is fetched before the limit is tested, so a prefix that reaches 50 hits
        // steps once more than it counts.
        for (int st = MDB_mdr_street_first(&ix.bare, p.c_str(), &ws, 0); st == MDB_OK && hits < kStreetHits;
             st = MDB_mdr_street_next(&ix.bare, &ws)) {
            std::uint32_t id = 0;
            // Looking up the map id and copying the name give the bare side a result for each hit;
            // without them it would be timed for stepping through the index alone.
            MDB_mdr_get_map_id(&ix.bare, ws.map, &id);
            benchmark::DoNotOptimize(std::string(name));
            ++hits;
        }
        n += hits;
    }
    return n;
}

// A street grid of 24 x 24 junctions cut into three maps, written as images.
struct RouteGrid_t {
    support::TempDir_t dir;
    support::RoadNetwork_t net;
    std::vector<std::unique_ptr<mpl::ImageLocation_t>> images;
    mpl::RouteMaps_t maps;
    std::vector<mpl::Map_t> opened;
    MDB_position_type from{0, 0}, to{0, 0};
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(std::size_t(4) << 20);
    RouteGrid_t()
    {
        const std::uint32_t n = 24;
        // Junctions are stored row by row, so row r, column c has the index r * 24 + c: row 1,
        // column 2 is junction 26. The roads below and the end points rely on this order.
        for (std::uint32_t r = 0; r < n; ++r)
            for (std::uint32_t c = 0; c < n; ++c)
                net.junctions.push_back({2300000 + static_cast<std::int32_t>(r) * 50, 400000 + static_cast<std::int32_t>(c) * 50});
        // The first 24 roads follow the rows, the next 24 the columns: k = 1 joins junctions 24 to
        // 47, k = 25 joins 1, 25, 49 and so on to 553.
        for (std::uint32_t k = 0; k < 2 * n; ++k) {
            support::RnRoad_t road;
            for (std::uint32_t i = 0; i < n; ++i) road.junctions.push_back(k < n ? k * n + i : i * n + (k - n));
            road.roadClass = static_cast<std::uint8_t>(k % 4);
            road.names = {"Street " + std::to_string(k)};
            net.roads.push_back(road);
        }
        support::RnOptions_t options;
        options.columns = 3;
        std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, options);
        support::RnEncoding_t encoding;
        // Gives each piece one line id, with 1 in the upper 16 bits and the piece number, counted
        // from 1, below: piece 0 becomes 0x00010001. More than 65,535 pieces would run into the
        // upper half.
        encoding.lineIds = [](std::size_t piece) {
            return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)};
        };
        for (support::RnMap_t& m : planned) {
            support::EncodeRoadMap(net, m, encoding);
            const support::MapDesc_t d = support::RoadMapDesc(m);
            const std::string path = dir / (d.name + ".img");
            mpltest::WriteMapImage(path, {d});
            // Held by pointer so that a growing vector does not move a location from which a map
            // has already been opened.
            images.push_back(std::make_unique<mpl::ImageLocation_t>(path, true, "", nullptr));
            mpl::Map_t map;
            map.Open(0x00030001, *images.back(), d.name);
            maps.Add(map);
            // This second list keeps the maps at hand when RouteLibraryFresh empties the route
            // maps and fills them again.
            opened.push_back(map);
        }
        // The start lies on the first column road, 3 units past its first junction, and the end
        // lies 3 units before the opposite corner, so the leg crosses the whole grid. Network
        // units are multiplied by 256 for engine positions: (2300000 + 3) * 256 = 588800768.
        from = {(net.junctions[0].lat + 3) * 256, net.junctions[0].lon * 256};
        to = {(net.junctions[n * n - 1].lat - 3) * 256, net.junctions[n * n - 1].lon * 256};
    }
};

RouteGrid_t& Grid()
{
    static RouteGrid_t grid;
    return grid;
}

// Hands the engine one route map per call: 0 with the entry filled, 1 when there are no more. The
// boxes and the configuration are ignored, so each request is offered all the maps. The position
// is kept in an iterator owned by the caller, whose address arrives in user.
int RouteGridSupply(int first, MDB_route_map_entry_type* entry, const MDB_box_type*, const MDB_box_type*,
                    const MDB_rte_cfg_type*, std::uintptr_t user)
{
    auto* it = reinterpret_cast<std::map<std::uint32_t, mpl::Map_t>::const_iterator*>(user);
    // The caller's iterator has no value until this line sets it, so a round of calls must begin
    // with first set.
    if (first) *it = Grid().maps.Maps().begin();
    if (*it == Grid().maps.Maps().end()) return 1;
    // The reference stays valid when the iterator moves on in the next line, because advancing
    // does not touch the map's element.
    const mpl::Map_t& map = (*it)->second;
    ++*it;
    entry->own = 0;  // candidate maps, as the library offers a set of maps
    entry->location = map.Record()->location;
    entry->code_page = map.GetCodePage();
    std::memcpy(entry->name, map.Record()->name, sizeof map.Record()->name);
    // The entry gets a pointer into the stored map, not a copy, so the route maps must not be
    // changed while a calculation runs.
    entry->info = const_cast<mpl::Map_t&>(map).MapInfo();
    return 0;
}

// Kept out of line so that a profiler can count each side's instructions per call.
__attribute__((noinline)) std::size_t RouteLibrary()
{
    RouteGrid_t& g = Grid();
    MDB_rte_cfg_type cfg;
    const mpl::RouteAnswer_t answer = mpl::CalculateRoute(g.maps, g.from, g.to, cfg, 200);
    // Anything but a route ends the program, so a quick failure can never be taken for a fast leg.
    if (answer.outcome != mpl::RouteOutcome_t::kRoute) std::abort();
    return answer.route.nodes.size();
}

// The worker's way: the route maps start afresh for each leg (copies of the open maps), so the
// conversion reads every road and node again; the engine keeps its calculation context.
__attribute__((noinline)) std::size_t RouteLibraryFresh()
{
    RouteGrid_t& g = Grid();
    // This changes the shared grid, not a copy: RouteLibrary and RouteGridSupply see the refilled
    // maps from here on.
    g.maps.Clear();
    for (const mpl::Map_t& map : g.opened) g.maps.Add(map);
    MDB_rte_cfg_type cfg;
    const mpl::RouteAnswer_t answer = mpl::CalculateRoute(g.maps, g.from, g.to, cfg, 200);
    if (answer.outcome != mpl::RouteOutcome_t::kRoute) std::abort();
    return answer.route.nodes.size();
}

// A first leg: new route maps, whose engine context opens the maps afresh, and nothing read of
// the maps' roads before.
__attribute__((noinline)) std::size_t RouteLibraryNew()
{
    RouteGrid_t& g = Grid();
    // Being local, these route maps are also destroyed within the timed call, and the shared ones
    // in the grid stay untouched.
    mpl::RouteMaps_t maps;
    for (const mpl::Map_t& map : g.opened) maps.Add(map);
    MDB_rte_cfg_type cfg;
    const mpl::RouteAnswer_t answer = mpl::CalculateRoute(maps, g.from, g.to, cfg, 200);
    if (answer.outcome != mpl::RouteOutcome_t::kRoute) std::abort();
    return answer.route.nodes.size();
}

std::size_t RouteBareWith(MDB_route_context_type* context);

__attribute__((noinline)) std::size_t RouteBare()
{
    // The library keeps a calculation context per set of route maps (opened maps, decoded
    // nodes); the bare side keeps one of the same size, so that both compare like with like.
    static const std::unique_ptr<MDB_route_context_type, void (*)(MDB_route_context_type*)> context(
        MDB_route_context_open(16, std::size_t{32} << 20), &MDB_route_context_close);
    // The context is opened on the first call, which main makes before the benchmarks start, so
    // opening it is not timed. As main builds the grid earlier still, the context is closed at
    // exit before the grid is destroyed.
    return RouteBareWith(context.get());
}

// The bare side of a first leg: a new context of the same size.
__attribute__((noinline)) std::size_t RouteBareNew()
{
    // Opening and closing the context both fall within the call, as the making and destroying of
    // the local route maps do in RouteLibraryNew.
    const std::unique_ptr<MDB_route_context_type, void (*)(MDB_route_context_type*)> context(
        MDB_route_context_open(16, std::size_t{32} << 20), &MDB_route_context_close);
    return RouteBareWith(context.get());
}

std::size_t RouteBareWith(MDB_route_context_type* context)
{
    RouteGrid_t& g = Grid();
    MDB_rte_cfg_type cfg;
    // The library zero-fills a fresh buffer for each attempt; so does the bare side.
    std::vector<std::uint8_t> buffer(std::size_t(512) * 1024, 0);
    std::map<std::uint32_t, mpl::Map_t>::const_iterator it;
    MDB_route_req_type req;
    req.start = g.from;
    req.end = g.to;
    // The same 200 that the library calls pass as their last argument; the two must stay equal for
    // both sides to search alike.
    req.search_radius = 200;
    req.work_buffer = buffer.data();
    req.work_size = static_cast<std::uint32_t>(buffer.size());
    req.cfg = &cfg;
    req.map_supply = RouteGridSupply;
    // The engine passes this address back to RouteGridSupply with each call, so the iterator has
    // to live until MDB_calc_route returns.
    req.user_data = reinterpret_cast<std::uintptr_t>(&it);
    req.context = context;
    if (MDB_calc_route(&req) != MDB_OK) std::abort();
    // Only the count leaves the function, since the request and its work buffer end here.
    return req.result->rec_count;
}

void BM_OpenCatalogue_Library(benchmark::State& state)
{
    for (auto _ : state) OpenAllLibrary();
    // Counts maps rather than passes, so the reported rate is maps per second and can be compared
    // with the engine's.
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_OpenCatalogue_Library)->Unit(benchmark::kMillisecond);

void BM_OpenCatalogue_Engine(benchmark::State& state)
{
    for (auto _ : state) OpenAllBare();
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_OpenCatalogue_Engine)->Unit(benchmark::kMillisecond);

void BM_WalkMap_Iterators(benchmark::State& state)
{
    // Fetched before the loop so that opening the map on the first use is not counted as walking.
    SearchMaps_t& s = Search();
    for (auto _ : state) benchmark::DoNotOptimize(WalkLibrary(s.map, s.all));
}
BENCHMARK(BM_WalkMap_Iterators)->Unit(benchmark::kMillisecond);

void BM_WalkMap_Engine(benchmark::State& state)
{
    SearchMaps_t& s = Search();
    // The box comes from the record itself; start() writes to query.box, a separate field, so the
    // source stays the same from pass to pass.
    for (auto _ : state) benchmark::DoNotOptimize(WalkBare(&s.bare, s.bare.box));
}
BENCHMARK(BM_WalkMap_Engine)->Unit(benchmark::kMillisecond);

void BM_StreetSearch_Directory(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(StreetsLibrary());
}
BENCHMARK(BM_StreetSearch_Directory)->Unit(benchmark::kMicrosecond);

void BM_StreetSearch_Engine(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(StreetsBare());
}
BENCHMARK(BM_StreetSearch_Engine)->Unit(benchmark::kMicrosecond);

void BM_RouteLeg_Library(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(RouteLibrary());
}
BENCHMARK(BM_RouteLeg_Library)->Unit(benchmark::kMicrosecond);

void BM_RouteLeg_LibraryFresh(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(RouteLibraryFresh());
}
BENCHMARK(BM_RouteLeg_LibraryFresh)->Unit(benchmark::kMicrosecond);

void BM_RouteLeg_LibraryNew(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(RouteLibraryNew());
}
BENCHMARK(BM_RouteLeg_LibraryNew)->Unit(benchmark::kMicrosecond);

void BM_RouteLeg_EngineNew(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(RouteBareNew());
}
BENCHMARK(BM_RouteLeg_EngineNew)->Unit(benchmark::kMicrosecond);

void BM_RouteLeg_Engine(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(RouteBare());
}
BENCHMARK(BM_RouteLeg_Engine)->Unit(benchmark::kMicrosecond);

// Median time of one call, the two sides interleaved so that both see the same machine.
std::pair<double, double> Interleaved(const std::function<void()>& library, const std::function<void()>& engine)
{
    std::vector<double> a, b;
    // Each round runs both sides and the order flips: round 0 starts with the library, round 1
    // with the engine, so neither always profits from going second. The test that picks the
    // function must also pick the list for its time.
    for (int round = 0; round < 41; ++round) {
        for (int side = 0; side < 2; ++side) {
            const auto t0 = std::chrono::steady_clock::now();
            (side == (round & 1) ? library : engine)();
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            (side == (round & 1) ? a : b).push_back(us);
        }
    }
    // With 41 samples the median is the element at index 20; nth_element puts it there without
    // sorting the rest.
    std::nth_element(a.begin(), a.begin() + a.size() / 2, a.end());
    std::nth_element(b.begin(), b.begin() + b.size() / 2, b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

void Report(const char* what, const std::pair<double, double>& t)
{
    // The overhead is the ratio less one: 110 us against 100 us prints +10.0 %. The goal is only
    // printed; missing it does not change the exit status.
    std::printf("%-44s library %10.1f us  engine %10.1f us  overhead %+6.1f %% (goal <= 10 %%)\n", what, t.first,
                t.second, 100.0 * (t.first / t.second - 1.0));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Products();  // the catalogue and the search index are written before any timing
    Index();
    // Both sides must find the same number of streets, and at least one, or their times would
    // stand for different work.
    if (StreetsLibrary() != StreetsBare() || StreetsLibrary() == 0) std::abort();
    Grid();
    // The library's route must have at least two nodes more than the engine has records: 40
    // records call for 42 nodes or more. The check also runs both sides once, so their kept state
    // exists before timing.
    if (RouteLibrary() < RouteBare() + 2) std::abort();
    benchmark::RunSpecifiedBenchmarks();
    // Under a profiler the interleaved medians only cost time: MPL_BENCH_NO_MEDIANS leaves them out.
    if (std::getenv("MPL_BENCH_NO_MEDIANS")) {
        benchmark::Shutdown();
        return 0;
    }
    SearchMaps_t& s = Search();
    Report("open every map of 50 products", Interleaved(OpenAllLibrary, OpenAllBare));
    // The lambdas pass the sums to DoNotOptimize; given directly to a std::function without a
    // return value, the results would simply be dropped.
    Report("walk points, lines and areas of one map",
           Interleaved([&] { benchmark::DoNotOptimize(WalkLibrary(s.map, s.all)); },
                       [&] { benchmark::DoNotOptimize(WalkBare(&s.bare, s.bare.box)); }));
    Report("street searches (10 prefixes, 50 hits each)",
           Interleaved([] { benchmark::DoNotOptimize(StreetsLibrary()); },
                       [] { benchmark::DoNotOptimize(StreetsBare()); }));
    Report("a route leg over three maps with its conversion",
           Interleaved([] { benchmark::DoNotOptimize(RouteLibrary()); }, [] { benchmark::DoNotOptimize(RouteBare()); }));
    // Still set against RouteBare with its kept context, because only the route maps start afresh
    // here. The first leg below is set against RouteBareNew instead, since there both sides begin
    // with a new context.
    Report("the same leg over fresh route maps",
           Interleaved([] { benchmark::DoNotOptimize(RouteLibraryFresh()); },
                       [] { benchmark::DoNotOptimize(RouteBare()); }));
    Report("a first leg over new route maps",
           Interleaved([] { benchmark::DoNotOptimize(RouteLibraryNew()); },
                       [] { benchmark::DoNotOptimize(RouteBareNew()); }));
    benchmark::Shutdown();
    return 0;
}
