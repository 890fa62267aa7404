#ifndef BENCH_ROUTE_ROUTE_LIBRARY_H
#define BENCH_ROUTE_ROUTE_LIBRARY_H
// ROUTE_Library.h - a route leg as the map product library calculates it for the program: every
// map of an installed product opened as the program opens it and kept in one route map set,
// the calculation over them (the engine, its work buffer, the conversion of its result into
// route nodes with their road names and instruction texts).

#include "ROUTE_Engine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace routebench {

class LibraryRouter_t {
public:
    // The maps of the product installed under productCode (its registry entries must be in
    // place: VELMOR_REGISTRY_DIR), one per image file.
    LibraryRouter_t(std::uint32_t productCode, const std::vector<std::string>& images);
    ~LibraryRouter_t();
    bool Ready() const;
    // mpl::CalculateRoute between two positions in degrees (search radius 500 m). The chain is
    // a hash of the route nodes: their kinds, positions, maps, road names, lengths, times and
    // texts, so that two builds can be compared route by route.
    EngineRoute_t Route(double lat1, double lon1, double lat2, double lon2, bool fastest);

    struct Impl_t;

private:
    std::unique_ptr<Impl_t> impl_;
};

} // namespace routebench

#endif
