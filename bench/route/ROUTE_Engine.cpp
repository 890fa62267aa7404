// ROUTE_Engine.cpp - the engine's route calculation for the route benchmark: every map of the
// product opened once, each route's ends placed on their nearest roads and the route driver run
// inside the work buffer.

#include "ROUTE_Engine.h"

#include "DemoImage.h"

#include "mapengine/core/MDB_Map.h"
#include "mapengine/routing/MDB_RouteSearch.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace routebench {

namespace {

std::int32_t EngineSemicircles(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * (2147483648.0 / 180.0))); }

bool EngineInside(const MDB_box_type& b, const MDB_position_type& p)
{
    return p.lat <= b.north && p.lat >= b.south && p.lon <= b.east && p.lon >= b.west;
}

} // namespace

struct EngineRouter_t::Impl_t {
    std::vector<std::unique_ptr<MDB_map_type>> maps;
    std::vector<std::unique_ptr<MDB_rte_map_type>> slots;
    std::vector<MDB_rte_map_type*> more;
    std::vector<std::uint8_t> buffer;
    MDB_line_work_type work;
    std::string why;

    ~Impl_t()
    {
        for (auto& m : maps) MDB_close_map(m.get());
    }

    EngineRoute_t Run(int sa, const MDB_road_pos_type& a, int sb, const MDB_road_pos_type& b, bool fastest);

    // The road position nearest to p in the map that holds it (or any other); -1 when none.
    int Place(const MDB_position_type& p, bool start, MDB_road_pos_type* pos)
    {
        MDB_road_query_type q;
        q.pos = p;
        q.radius = 500;
        q.start = start ? 1 : 0;
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if ((pass == 0) != EngineInside(slots[i]->bounds, p)) continue;
                MDB_line_match_type candidate;
                if (MDB_find_road_pos(slots[i].get(), &q, &work, 0, &candidate, pos) == MDB_OK) return static_cast<int>(i);
            }
        return -1;
    }
};

EngineRouter_t::EngineRouter_t(const std::vector<std::string>& images, std::uint32_t bufferBytes) : impl_(new Impl_t)
{
    impl_->buffer.assign(bufferBytes, 0);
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
        auto slot = std::make_unique<MDB_rte_map_type>();
        if (MDB_open_route_map(map.get(), slot.get(), false, true) != MDB_OK) {
            impl_->why = "no routing data in " + path;
            MDB_close_map(map.get());
            return;
        }
        impl_->maps.push_back(std::move(map));
        impl_->slots.push_back(std::move(slot));
    }
    for (auto& s : impl_->slots) impl_->more.push_back(s.get());
    if (impl_->slots.empty()) impl_->why = "no routable map";
}

EngineRouter_t::~EngineRouter_t() = default;

bool EngineRouter_t::Ready() const { return impl_->why.empty(); }

std::string EngineRouter_t::Why() const { return impl_->why; }

EngineRoute_t EngineRouter_t::Impl_t::Run(int sa, const MDB_road_pos_type& a, int sb, const MDB_road_pos_type& b, bool fastest)
{
    EngineRoute_t out;
    MDB_rte_cfg_type cfg;
    cfg.fastest = fastest ? 1 : 0;
    MDB_route_stats_type stats;
    MDB_route_result_type* result = nullptr;
    out.status = MDB_route_driver(slots[sa].get(), &a, slots[sb].get(), &b, more.data(), static_cast<int>(more.size()),
                                  buffer.data(), buffer.size(), &cfg, &stats, nullptr, 0, &result);
    out.settled = stats.settled;
    out.bufferUsed = std::uint64_t{stats.memory[0]} + stats.memory[1] + stats.memory[2];
    if (out.status == MDB_OK && result) {
        out.found = true;
        out.metres = result->length;
        out.seconds = result->time;
        out.cost = fastest ? out.seconds : out.metres;
    }
    return out;
}

EngineRoute_t EngineRouter_t::Route(double lat1, double lon1, double lat2, double lon2, bool fastest)
{
    Impl_t& e = *impl_;
    const auto t0 = std::chrono::steady_clock::now();
    MDB_road_pos_type a, b;
    const int sa = e.Place({EngineSemicircles(lat1), EngineSemicircles(lon1)}, true, &a);
    const int sb = sa < 0 ? -1 : e.Place({EngineSemicircles(lat2), EngineSemicircles(lon2)}, false, &b);
    EngineRoute_t out;
    if (sa < 0 || sb < 0)
        out.status = sa < 0 ? MDB_NO_START_ROAD : MDB_NO_END_ROAD;
    else
        out = e.Run(sa, a, sb, b, fastest);
    out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return out;
}

EngineRoute_t EngineRouter_t::RouteAtNodes(int map1, std::int32_t node1, int map2, std::int32_t node2, bool fastest)
{
    Impl_t& e = *impl_;
    const auto t0 = std::chrono::steady_clock::now();
    MDB_road_pos_type a, b;
    EngineRoute_t out;
    const int n = static_cast<int>(e.slots.size());
    if (map1 < 0 || map1 >= n || MDB_road_pos_at_node(e.slots[map1].get(), node1, &a) != MDB_OK)
        out.status = MDB_NO_START_ROAD;
    else if (map2 < 0 || map2 >= n || MDB_road_pos_at_node(e.slots[map2].get(), node2, &b) != MDB_OK)
        out.status = MDB_NO_END_ROAD;
    else
        out = e.Run(map1, a, map2, b, fastest);
    out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return out;
}

} // namespace routebench
