#ifndef BENCH_ROUTE_ROUTE_ENGINE_H
#define BENCH_ROUTE_ROUTE_ENGINE_H
// ROUTE_Engine.h - the map engine's route calculation over an installed product's maps, one
// route at a time inside a work buffer of a given size, with what it reports about its work.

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
    std::uint64_t bufferUsed = 0;  // bytes of the work buffer the calculation used
    int retries = 0;
    double ms = 0;
};

class EngineRouter_t {
public:
    // images: the map images of the product; bufferBytes: the work buffer.
    EngineRouter_t(const std::vector<std::string>& images, std::uint32_t bufferBytes);
    ~EngineRouter_t();
    bool Ready() const;
    std::string Why() const;
    // Positions in degrees.
    EngineRoute_t Route(double lat1, double lon1, double lat2, double lon2, bool fastest);
    // Between two routing nodes, given by the index of their map among the images and node id.
    EngineRoute_t RouteAtNodes(int map1, std::int32_t node1, int map2, std::int32_t node2, bool fastest);

private:
    struct Impl_t;
    std::unique_ptr<Impl_t> impl_;
};

} // namespace routebench

#endif
