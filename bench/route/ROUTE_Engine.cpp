// ROUTE_Engine.cpp - the engine's route calculation for the route benchmark: every map of the
// product offered to MDB_calc_route, which opens them (once, into the calculation context kept
// across the routes), places both ends on their nearest roads and runs its search inside the
// work buffer, route by route.

#include "ROUTE_Engine.h"
#include "ROUTE_Peers.h"

#include "DemoImage.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/reading/MDB_Math.h"
#include "mapengine/queries/MDB_RoadPos.h"
#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/queries/MDB_RouteContext.h"
#include "mapengine/queries/MDB_RouteResult.h"
#include "mapengine/queries/MDB_RouteSearch.h"
#include "mpl/MPL_RouteRequest.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace routebench {

namespace {

// The line types the calculation's road finder looks for (routing types, roads open to the car).
constexpr std::uint32_t kEngineFinderTypes = MDB_ROAD_TYPES_ROUTING | MDB_ROAD_TYPES_VEHICLE;

// Maps 180 degrees onto 2^31 steps, rounding to the nearest: 45 degrees gives 536870912. PlaceEnd
// applies the inverse factor to hand positions back in degrees.
std::int32_t EngineSemicircles(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * (2147483648.0 / 180.0))); }

// FNV-1a over every record's map id and node, in route order.
std::uint64_t EngineChain(const MDB_route_result_type* result, std::size_t size)
{
    std::uint64_t h = 1469598103934665603ull;
    const MDB_route_node_rec_type* recs = MDB_route_result_recs(result, size);
    // A result without readable records hashes to 0, the same value EngineRoute_t::chain starts
    // with.
    if (!recs) return 0;
    const auto mix = [&h](std::uint32_t v) {
        // Feeds the four bytes lowest first by shifting, so the hash doesn't depend on the
        // machine's byte order: 0x01020304 goes in as 04, 03, 02, 01.
        for (int i = 0; i < 4; ++i, v >>= 8) h = (h ^ (v & 0xFF)) * 1099511628211ull;
    };
    for (std::uint32_t i = 0; i < result->rec_count; ++i) {
        mix(recs[i].map_id);
        mix(MDB_route_rec_node(recs[i]));
        // The manoeuvre counts too, so two routes over the same nodes with different manoeuvres
        // are meant to hash differently.
        mix(recs[i].maneuver);
    }
    return h;
}

} // namespace

// Index i means the same map in maps, slots, entries and, once sized, placeWork. RouteAtNodes and
// PlaceEnd rely on this, so the lists must grow together.
struct EngineRouter_t::Impl_t {
    // Held by pointer so that a map's address, already given to MDB_open_route_map, stays the same
    // while the vector grows.
    std::vector<std::unique_ptr<MDB_map_type>> maps;
    std::vector<std::unique_ptr<MDB_rte_map_type>> slots;  // for the driver runs
    // The raw pointers of slots in the array form the route driver takes; slots keeps the
    // ownership.
    std::vector<MDB_rte_map_type*> more;
    std::vector<std::uint8_t> buffer;
    std::vector<MDB_route_map_entry_type> entries;
    // EngineSupply's position in entries. It is shared state, as are the buffer and the context,
    // so one router must not run two calculations at once.
    std::size_t next = 0;
    // Empty means the router is ready; otherwise it holds the reason the constructor stopped.
    std::string why;
    // What the calculations keep between them, as a navigation program keeps it: the maps
    // open with their indexes and decoded nodes. The driver runs keep their nodes apart.
    MDB_route_context_type* context = nullptr;
    MDB_route_cache_type* driverCache = nullptr;
    std::vector<MDB_line_work_type> placeWork;  // the road finder's, per map, for PlaceEnds
    std::vector<MDB_box_type> avoided;  // the calculations' avoided areas

    ~Impl_t()
    {
        // The context and the driver's cache go first, while the maps are still open. The list
        // holds only maps that opened completely, since the constructor itself closes one that
        // fails halfway.
        MDB_route_context_close(context);
        MDB_route_cache_free(driverCache);
        for (auto& m : maps) MDB_close_map(m.get());
    }
};

// Doesn't report a bad image by exception: it stores a reason in why and stops at that image,
// keeping those before it. Callers must check Ready() before asking for routes.
EngineRouter_t::EngineRouter_t(const std::vector<std::string>& images, std::uint32_t bufferBytes, std::size_t nodeBytes)
    : impl_(new Impl_t)
{
    impl_->buffer.assign(bufferBytes, 0);
    impl_->context = MDB_route_context_open(static_cast<std::uint32_t>(images.size() + 1), nodeBytes);
    // The same nodeBytes figure goes to the context and to this cache, so it is a limit for each,
    // not for the two together.
    impl_->driverCache = MDB_route_cache_new(nodeBytes);
    for (const std::string& path : images) {
        auto image = std::make_shared<demo::ImageFiles_t>(path);
        const std::vector<std::string> names = image->NamesWith(".NOD");
        if (names.empty()) {
            impl_->why = "no routing data in " + path;
            return;
        }
        auto map = std::make_unique<MDB_map_type>();
        MDB_map_location location;
        location.image = image;
        if (MDB_open_map(map.get(), names[0].c_str(), names[0].c_str(), location) != MDB_OK) {
            impl_->why = "cannot open " + path;
            return;
        }
        MDB_route_map_entry_type entry;
        entry.location = map->location;
        // Copies the whole field of the entry, so the map's name field must be at least as large.
        std::memcpy(entry.name, map->name, sizeof entry.name);
        if (MDB_get_map_info(map.get(), &entry.info, 0, nullptr) != MDB_OK) {
            impl_->why = "no map information in " + path;
            // From here to the push into maps the destructor doesn't know this map, so every early
            // return has to close it.
            MDB_close_map(map.get());
            return;
        }
        auto slot = std::make_unique<MDB_rte_map_type>();
        if (MDB_open_route_map(map.get(), slot.get(), false, true) != MDB_OK) {
            impl_->why = "no routing data in " + path;
            MDB_close_map(map.get());
            return;
        }
        // The three lists are extended only after every step has succeeded, which keeps their
        // indexes aligned even when a later image fails.
        impl_->entries.push_back(entry);
        impl_->maps.push_back(std::move(map));
        impl_->slots.push_back(std::move(slot));
    }
    // Filled after the loop, once slots is complete; after an early return it stays empty.
    for (auto& s : impl_->slots) impl_->more.push_back(s.get());
    if (impl_->entries.empty()) impl_->why = "no routable map";
}

EngineRouter_t::~EngineRouter_t() = default;

bool EngineRouter_t::Ready() const { return impl_->why.empty(); }

std::string EngineRouter_t::Kept() const
{
    char text[128];
    std::snprintf(text, sizeof text, "%u maps open, %.1f MB of decoded nodes and described roads", MDB_route_context_maps(impl_->context),
                  MDB_route_cache_bytes(MDB_route_context_cache(impl_->context)) / 1048576.0);
    return text;
}

std::string EngineRouter_t::Why() const { return impl_->why; }

namespace {

// Hands the calculation every map of the product, as a navigation program's map list would.
int EngineSupply(int first, MDB_route_map_entry_type* entry, const MDB_box_type*, const MDB_box_type*, const MDB_rte_cfg_type*,
                 std::uintptr_t user)
{
    // EngineCalc puts the address of its Impl_t into user_data, and it comes back here as user.
    auto* e = reinterpret_cast<EngineRouter_t::Impl_t*>(user);
    // A nonzero first rewinds the list, so the supply can be walked again from the start. With two
    // maps the calls return 0, 0 and then 1 for the end. The boxes are ignored: no map is filtered
    // out here.
    if (first) e->next = 0;
    if (e->next >= e->entries.size()) return 1;
    *entry = e->entries[e->next++];
    return 0;
}

} // namespace

namespace {

// How full the search's pool became: its settled-state records and one side's open states.
void EnginePoolShares(const MDB_route_stats_type& s, EngineRoute_t* out)
{
    // A pool of zero bytes leaves the share at 0 instead of dividing by zero.
    if (s.memory[2] > 0) out->closedShare = double(s.closed_used) * sizeof(MDB_closed_node_type) / s.memory[2];
    // Both search sides share memory[1], so one side's peak is doubled to measure it against its
    // half. With room for 10000 states and a peak of 1000, the share is 0.2.
    if (s.memory[1] > 0) out->openShare = double(s.open_peak) * 2 * MDB_ROUTE_OPEN_STATE_BYTES / s.memory[1];
}

// One calculation inside the given work buffer.
EngineRoute_t EngineCalc(EngineRouter_t::Impl_t& e, std::uint8_t* buffer, std::size_t size, double lat1, double lon1, double lat2,
                         double lon2, bool fastest, bool plain)
{
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    MDB_rte_cfg_type cfg;
    cfg.fastest = fastest ? 1 : 0;
    // Plain overrides the fastest flag as well, so the search weighs distance whatever the caller
    // asked for. Settings not named here keep their defaults in both modes.
    if (plain) {
        cfg.fastest = 0;
        cfg.turn_factor = 0;
        cfg.road_change_cost = 0;
        cfg.distance_class_costs = 0;
        cfg.class_drop_length = 0;
        cfg.top_level = 0;
        cfg.toll_factor = 0;
        cfg.unpaved_factor = 0;
        cfg.crossing_unit = 0;
    }
    cfg.avoided_areas = e.avoided;
    // The count is passed in 16 bits, so the list has to stay below 65536 areas.
    cfg.avoided_area_count = static_cast<std::uint16_t>(e.avoided.size());
    MDB_route_req_type req;
    req.start = {EngineSemicircles(lat1), EngineSemicircles(lon1)};
    req.end = {EngineSemicircles(lat2), EngineSemicircles(lon2)};
    // The same radius as kRadius in PlaceEnd; change both together, or PlaceEnds no longer
    // measures the placing done here.
    req.search_radius = 500;
    req.work_buffer = buffer;
    req.work_size = static_cast<std::uint32_t>(size);
    req.cfg = &cfg;
    req.map_supply = EngineSupply;
    req.user_data = reinterpret_cast<std::uintptr_t>(&e);
    req.context = e.context;
    EngineRoute_t out;
    out.status = MDB_calc_route(&req);
    // Both clocks are read directly after the calculation, so copying the figures and hashing the
    // route don't count.
    out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    out.cpuMs = ThreadCpuMs() - cpu0;
    out.settled = req.stats.settled;
    out.topLevel = req.stats.top_level;
    out.evicted = req.stats.evicted;
    // Widened before adding, so the sum is made in 64 bits.
    out.bufferUsed = std::uint64_t{req.stats.memory[0]} + req.stats.memory[1] + req.stats.memory[2];
    EnginePoolShares(req.stats, &out);
    // Three attempts make two retries; a request that ended before its first attempt gives 0, not
    // -1.
    out.retries = req.attempts > 0 ? req.attempts - 1 : 0;
    // The work figures above are filled in for failed calculations too; length, time, cost and
    // hash only for a found route. Only plain numbers are taken, so the returned value stays valid
    // when the buffer is reused.
    if (out.status == MDB_OK && req.result) {
        out.found = true;
        out.metres = req.result->length;
        out.seconds = req.result->time;
        out.cost = fastest ? out.seconds : out.metres;
        out.resultCost = req.result->cost;
        out.chain = EngineChain(req.result, req.result_size);
    }
    return out;
}

} // namespace

void EngineRouter_t::SetAvoidedAreas(const std::vector<EngineArea_t>& areas)
{
    // Replaces the earlier list, so an empty one lifts all avoided areas.
    impl_->avoided.clear();
    for (const EngineArea_t& a : areas)
        impl_->avoided.push_back({EngineSemicircles(a.north), EngineSemicircles(a.east), EngineSemicircles(a.south),
                                  EngineSemicircles(a.west)});
}

EngineRoute_t EngineRouter_t::Route(double lat1, double lon1, double lat2, double lon2, bool fastest, bool plain)
{
    return EngineCalc(*impl_, impl_->buffer.data(), impl_->buffer.size(), lat1, lon1, lat2, lon2, fastest, plain);
}

EngineRoute_t EngineRouter_t::RouteAsLibrary(double lat1, double lon1, double lat2, double lon2, bool fastest)
{
    EngineRoute_t out;
    std::uint64_t settled = 0;
    int attempts = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    // The two road locations go unused because the ends are captured as degrees. The buffer is the
    // one the library passes in, not the router's own.
    const auto run = [&](std::uint8_t* buffer, std::size_t size, mpl::RoadLocation_t&, mpl::RoadLocation_t&) {
        // Each attempt overwrites out, leaving the last one's result, while settled is summed
        // apart and written back after the run.
        out = EngineCalc(*impl_, buffer, size, lat1, lon1, lat2, lon2, fastest, false);
        settled += out.settled;
        ++attempts;
        return out.status;
    };
    mpl::RunWithGrowingBuffer(run, true);  // as the route maps run every leg
    out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    out.cpuMs = ThreadCpuMs() - cpu0;
    out.settled = settled;
    // Out already holds the last calculation's own retries. Two attempts, the last with one retry
    // inside, give 1 + 2 - 1 = 2.
    out.retries += attempts - 1;
    return out;
}

EngineRoute_t EngineRouter_t::RouteAtNodes(int map1, std::int32_t node1, int map2, std::int32_t node2, bool fastest)
{
    Impl_t& e = *impl_;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    MDB_road_pos_type a, b;
    EngineRoute_t out;
    const int n = static_cast<int>(e.slots.size());
    // The range is checked before the slot is touched. A bad start is reported first, and the end
    // is then not looked at.
    if (map1 < 0 || map1 >= n || MDB_road_pos_at_node(e.slots[map1].get(), node1, &a) != MDB_OK) {
        out.status = MDB_NO_START_ROAD;
    } else if (map2 < 0 || map2 >= n || MDB_road_pos_at_node(e.slots[map2].get(), node2, &b) != MDB_OK) {
        out.status = MDB_NO_END_ROAD;
    } else {
        // Only the mode is set, so the areas given to SetAvoidedAreas don't apply to this run.
        MDB_rte_cfg_type cfg;
        cfg.fastest = fastest ? 1 : 0;
        MDB_route_stats_type stats;
        MDB_route_result_type* result = nullptr;
        MDB_route_run_type req;
        req.start_slot = e.slots[map1].get();
        req.start_pos = &a;
        req.end_slot = e.slots[map2].get();
        req.end_pos = &b;
        // The full list, which includes the start and end maps.
        req.more_slots = e.more.data();
        req.more_count = static_cast<int>(e.more.size());
        req.area = e.buffer.data();
        req.size = e.buffer.size();
        req.cfg = &cfg;
        req.stats = &stats;
        // Kept apart from the context's cache, so these runs don't warm up the nodes that Route
        // reads, nor the reverse.
        req.cache = e.driverCache;
        out.status = MDB_route_driver(&req, &result);
        out.settled = stats.settled;
        out.topLevel = stats.top_level;
        out.evicted = stats.evicted;
        out.bufferUsed = std::uint64_t{stats.memory[0]} + stats.memory[1] + stats.memory[2];
        EnginePoolShares(stats, &out);
        if (out.status == MDB_OK && result) {
            out.found = true;
            out.metres = result->length;
            out.seconds = result->time;
            out.cost = fastest ? out.seconds : out.metres;
            out.resultCost = result->cost;
            out.chain = EngineChain(result, MDB_route_result_size(result));
        }
    }
    // Unlike EngineCalc, this time also covers finding the two nodes and hashing the result.
    out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    out.cpuMs = ThreadCpuMs() - cpu0;
    return out;
}

EngineRoute_t EngineRouter_t::PlaceEnds(double lat1, double lon1, double lat2, double lon2)
{
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    double lat = 0, lon = 0;
    // If the start finds no road the end is not tried, and the time covers the start alone. The
    // positions found are discarded.
    const bool placed = PlaceEnd(lat1, lon1, true, &lat, &lon) && PlaceEnd(lat2, lon2, false, &lat, &lon);
    EngineRoute_t out;
    out.status = placed ? MDB_OK : MDB_NOT_FOUND;
    out.found = placed;
    out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    out.cpuMs = ThreadCpuMs() - cpu0;
    return out;
}

bool EngineRouter_t::PlaceEnd(double lat, double lon, bool start, double* onLat, double* onLon)
{
    Impl_t& e = *impl_;
    // Resizing to an unchanged size keeps the elements, so each map's working storage carries over
    // from call to call.
    e.placeWork.resize(e.slots.size());
    constexpr std::uint32_t kRadius = 500;
    MDB_road_query_type q;
    q.pos = {EngineSemicircles(lat), EngineSemicircles(lon)};
    q.radius = kRadius;
    q.start = start ? 1 : 0;
    std::int32_t c = MDB_fx_cos(q.pos.lat);
    MDB_box_type box;
    // The extent is 500 * 107 = 53500 semicircles, about 0.0045 degrees. A cosine of zero or
    // below, possible at the poles, is replaced by 1 to keep it positive.
    MDB_box_around(&q.pos, static_cast<std::int32_t>(kRadius * 107), c <= 0 ? 1 : c, &box);
    bool found = false;
    // Starts at the largest value so that the first road found is taken.
    std::uint32_t best = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < e.slots.size(); ++i) {
        std::uint8_t meets = 0;
        MDB_box_overlap(&e.entries[i].info.box, &box, &meets);
        // Skips the road search in maps whose box doesn't meet the one around the position.
        if (!meets) continue;
        MDB_line_match_type cand;
        MDB_road_pos_type pos;
        // A tie keeps the earlier map: with distances 40, 25 and 25 the second map's road stays.
        if (MDB_find_road_pos(e.slots[i].get(), &q, &e.placeWork[i], kEngineFinderTypes, &cand, &pos) != MDB_OK ||
            pos.chosen_distance >= best)
            continue;
        best = pos.chosen_distance;
        found = true;
        *onLat = pos.pos.lat * (180.0 / 2147483648.0);
        *onLon = pos.pos.lon * (180.0 / 2147483648.0);
    }
    // When nothing was found, onLat and onLon are left as the caller set them.
    return found;
}

} // namespace routebench
