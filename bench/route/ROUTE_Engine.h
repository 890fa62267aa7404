#ifndef BENCH_ROUTE_ROUTE_ENGINE_H
#define BENCH_ROUTE_ROUTE_ENGINE_H
// ROUTE_Engine.h - the map engine's route calculation over an installed product's maps, one
// route at a time inside a work buffer of a given size, with what it reports about its work:
// the whole calculation from two positions, or its search driver between two routing nodes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace routebench {

struct EngineRoute_t {
    bool found = false;
    int status = -1;
    double cost = 0;  // metres or seconds, by the mode
    double metres = 0, seconds = 0;
    std::uint64_t settled = 0;
    int topLevel = 0;             // the highest level a search side climbed to
    std::uint64_t evicted = 0;    // open states given up for room
    std::uint64_t bufferUsed = 0;  // bytes of the work buffer the calculation used
    // Of the last search's pool: the share of the settled-state records used and the most open
    // states of one side against the room of its open states (0 to 1).
    double closedShare = 0, openShare = 0;
    int retries = 0;
    double ms = 0;
    double cpuMs = 0;  // processor time of the calling thread
    std::uint32_t resultCost = 0;  // the result's own cost (with the turn and class costs)
    std::uint64_t chain = 0;       // a hash of the route's maps, nodes and manoeuvres, for comparing builds
};

// An avoided area in degrees.
struct EngineArea_t {
    double north = 0, east = 0, south = 0, west = 0;
};

class EngineRouter_t {
public:
    // images: the map images of the product; bufferBytes: the work buffer.
    // nodeBytes: the decoded nodes the calculation context may keep.
    EngineRouter_t(const std::vector<std::string>& images, std::uint32_t bufferBytes, std::size_t nodeBytes);
    ~EngineRouter_t();
    bool Ready() const;
    std::string Why() const;
    // The avoided areas of the calculations that follow (none at first), closed to them.
    void SetAvoidedAreas(const std::vector<EngineArea_t>& areas);
    // MDB_calc_route between two positions in degrees. plain: distance alone (no class, turn,
    // road change, toll or crossing costs, no level climbing), the cost the optimum measures.
    EngineRoute_t Route(double lat1, double lon1, double lat2, double lon2, bool fastest, bool plain = false);
    // MDB_calc_route as the map product library runs it (mpl::RunWithGrowingBuffer over the
    // largest buffer, 4 MB, at once, as the route maps run every leg). The time is that of every
    // attempt, the buffer figure that of the last one; retries count the
    // attempts before the last beside the calculation's own.
    EngineRoute_t RouteAsLibrary(double lat1, double lon1, double lat2, double lon2, bool fastest);
    // The route driver alone (no retries) between two routing nodes, given by the index of their
    // map among the images and their node ids.
    EngineRoute_t RouteAtNodes(int map1, std::int32_t node1, int map2, std::int32_t node2, bool fastest);
    // The placing of both ends on their nearest roads alone, as the calculation places them (in
    // every map whose box meets the search radius around the end), with the road finder's
    // working storage of each map kept across the calls apart from the calculation's; status 0
    // when both ends found a road.
    EngineRoute_t PlaceEnds(double lat1, double lon1, double lat2, double lon2);
    // One end placed as the calculation places it (line types of its request, the default car),
    // in every map whose box meets the search radius around it, the nearest road kept: false
    // when no road lies within the radius; else the point on the road in degrees.
    bool PlaceEnd(double lat, double lon, bool start, double* onLat, double* onLon);
    // What the calculation context holds now: maps open and megabytes of decoded nodes.
    std::string Kept() const;

    struct Impl_t;

private:
    std::unique_ptr<Impl_t> impl_;
};

} // namespace routebench

#endif
