// ROUTE_Library.cpp - the route leg as the map product library calculates it (mpl::CalculateRoute
// over one route map set of every map of the product).

#include "ROUTE_Library.h"
#include "ROUTE_Peers.h"

#include "mapengine/network/MDB_RouteCfg.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_RouteMaps.h"
#include "mpl/MPL_Utilities.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace routebench {

// Calculates route legs through the mpl library and times them. The constructor opens the maps one
// by one and adds those that open to the set in Impl_t; Route hands that set to
// mpl::CalculateRoute, so later calls find the maps already open. A found route is reduced to its
// totals and to a digest of its nodes, built by LibraryChain. Ask Ready before the first Route,
// since construction succeeds even when no map could be opened.
struct LibraryRouter_t::Impl_t {
    mpl::RouteMaps_t maps;
};

LibraryRouter_t::LibraryRouter_t(std::uint32_t productCode, const std::vector<std::string>& images) : impl_(new Impl_t)
{
    for (const std::string& image : images) {
        try {
            // The lookup takes the file name without folder and extension: /maps/AB.img asks for
            // AB.
            const mpl::ImageLocation_t location =
                mpl::FindMapImage(productCode, std::filesystem::path(image).stem().string(), "");
            mpl::Map_t map;
            map.Open(productCode, location, location.MapNames().front());
            if (map.IsOpen()) impl_->maps.Add(map);
        } catch (const std::exception& e) {
            // A map the library cannot open is not offered: Ready tells when none could be.
            std::fprintf(stderr, "bench_route: the library cannot open %s: %s\n", image.c_str(), e.what());
        }
    }
}

// Defined here, where Impl_t is complete, because unique_ptr needs the full type to delete it.
LibraryRouter_t::~LibraryRouter_t() = default;

bool LibraryRouter_t::Ready() const { return !impl_->maps.Maps().empty(); }

namespace {

// FNV-1a over what the program takes from each route node.
class LibraryDigest_t {
public:
    void Add(const void* bytes, std::size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(bytes);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    template <typename T>
    void Add(const T& value)
    {
        Add(&value, sizeof value);
    }
    // Preferred over the template for a std::string, whose own bytes hold a pointer and would
    // differ between runs for the same text.
    void Add(const std::string& text)
    {
        // The length goes first to keep neighbouring texts apart: "ab", "c" and "a", "bc" would
        // otherwise feed the same bytes.
        Add(text.size());
        Add(text.data(), text.size());
    }
    std::uint64_t Value() const noexcept { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

std::uint64_t LibraryChain(const mpl::AutoRoute_t& route)
{
    LibraryDigest_t d;
    for (std::size_t i = 0; i < route.nodes.size(); ++i) {
        const mpl::AbstNode_t& n = route.nodes[i];
        d.Add(n.GetManeuver().GetKind());
        d.Add(n.GetPosition().lat);
        d.Add(n.GetPosition().lon);
        d.Add(n.GetMapId());
        d.Add(n.GetRoadId());
        d.Add(n.GetNodeId());
        d.Add(n.GetRoadName());
        d.Add(n.GetLength());
        d.Add(n.GetDistanceAlongRoad());
        d.Add(n.GetTime());
        d.Add(n.text);
    }
    d.Add(route.cost);
    d.Add(route.length);
    d.Add(route.time);
    return d.Value();
}

// Half a circle is 2^31 units: 90 degrees gives 1073741824, -45 gives -536870912.
std::int32_t LibrarySemicircles(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * (2147483648.0 / 180.0))); }

} // namespace

EngineRoute_t LibraryRouter_t::Route(double lat1, double lon1, double lat2, double lon2, bool fastest)
{
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    MDB_rte_cfg_type cfg;
    cfg.fastest = fastest ? 1 : 0;
    EngineRoute_t out;
    try {
        const mpl::RouteAnswer_t answer =
            mpl::CalculateRoute(impl_->maps, {LibrarySemicircles(lat1), LibrarySemicircles(lon1)},
                                {LibrarySemicircles(lat2), LibrarySemicircles(lon2)}, cfg, 500);
        // Three buffer sizes mean two retries, and the last size is the one reported as used; an
        // empty list gives 0 for both.
        out.retries = answer.bufferSizes.empty() ? 0 : static_cast<int>(answer.bufferSizes.size()) - 1;
        out.bufferUsed = answer.bufferSizes.empty() ? 0 : answer.bufferSizes.back();
        out.status = answer.outcome == mpl::RouteOutcome_t::kRoute ? 0 : answer.outcome == mpl::RouteOutcome_t::kNoRoute ? 7 : 2;
        if (answer.outcome == mpl::RouteOutcome_t::kRoute) {
            out.found = true;
            out.metres = answer.route.length;
            out.seconds = answer.route.time;
            // Follows the mode, seconds or metres, while resultCost keeps the cost the library
            // itself reports.
            out.cost = fastest ? out.seconds : out.metres;
            out.resultCost = answer.route.cost;
            out.chain = LibraryChain(answer.route);
        }
    } catch (const mpl::MdbException_t&) {
        out.status = 1;  // the engine's error: counted with its own status
    }
    // An MdbException_t ends up here too, so a failed call still carries its times; for a found
    // route they include hashing the nodes.
    out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    out.cpuMs = ThreadCpuMs() - cpu0;
    return out;
}

} // namespace routebench
