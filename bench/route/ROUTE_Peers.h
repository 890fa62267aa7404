#ifndef BENCH_ROUTE_ROUTE_PEERS_H
#define BENCH_ROUTE_ROUTE_PEERS_H
// ROUTE_Peers.h - the route benchmark's peers over the same road network: Boost Graph's Dijkstra
// over the graph of directed road steps (turn bans kept, stopped once the end is settled), which
// also gives the exact optimum of every route, and Routino, its database built with planetsplitter
// from the same OpenStreetMap extract and called in-process.

#include "support/SUP_RoadNetwork.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace routebench {

struct PeerRoute_t {
    bool found = false;
    double cost = 0;           // metres or seconds, by the mode
    double metres = 0;
    double seconds = 0;
    std::uint64_t settled = 0;  // vertices taken off the queue (Boost only)
    double ms = 0;              // time of the call
    double cpuMs = 0;           // processor time of the calling thread during it
};

// The processor time of the calling thread in milliseconds: on a machine shared with other
// work a route's wall time holds the time it waited for a processor, its thread's time not.
double ThreadCpuMs();

// The junctions of the network that lie on a road, in junction order: the ends the benchmarks
// draw their routes between.
std::vector<std::uint32_t> JunctionsOnRoads(const support::RoadNetwork_t& net);

// Boost's Dijkstra over the graph of directed steps of the tests' route reference
// (support::RouteReference_t); cost(road, metres) is a step's cost, infinite for a road closed
// to the vehicle; turn (optional) the reference's turn rule (negative: the turn may not be taken).
class BoostRouter_t {
public:
    BoostRouter_t(const support::RoadNetwork_t& net, std::function<double(const support::RnRoad_t&, std::uint32_t)> cost,
                  std::function<double(std::uint32_t, std::uint32_t, std::uint8_t, std::uint8_t)> turn = {});
    ~BoostRouter_t();
    PeerRoute_t Route(std::uint32_t from, std::uint32_t to) const;

private:
    struct Impl_t;
    std::unique_ptr<Impl_t> impl_;
};

// Routino over a database built from an extract: Ready() false with Why() when it cannot be.
class RoutinoRouter_t {
public:
    RoutinoRouter_t(const std::string& extract, const std::string& folder);
    ~RoutinoRouter_t();
    bool Ready() const { return ready_; }
    const std::string& Why() const { return why_; }
    PeerRoute_t Route(double lat1, double lon1, double lat2, double lon2, bool fastest) const;

private:
    bool ready_ = false;
    std::string why_;
    void* database_ = nullptr;
    void* profile_ = nullptr;
    void* translation_ = nullptr;
};

// The bench's temporary folder for its products and databases (NAME-XXXXXX in the system's
// temporary folder), removed at the end unless ROUTE_BENCH_KEEP is set. Empty() when it could
// not be made.
class WorkFolder_t {
public:
    explicit WorkFolder_t(const std::string& name);
    ~WorkFolder_t();
    WorkFolder_t(const WorkFolder_t&) = delete;
    WorkFolder_t& operator=(const WorkFolder_t&) = delete;
    bool Empty() const noexcept { return path_.empty(); }
    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
};

} // namespace routebench

#endif
