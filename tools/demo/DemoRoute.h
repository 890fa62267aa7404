#ifndef TOOLS_DEMO_DEMOROUTE_H
#define TOOLS_DEMO_DEMOROUTE_H
// DemoRoute.h - a route over an installed product: its maps found through the catalogue as the
// navigation program finds them, the route calculated by the map engine (MDB_calc_route, which
// places both ends on their nearest roads) and described (length, time, maps crossed, the
// manoeuvres of its records), or its geometry written as a GeoJSON LineString.

#include "DemoShow.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace demo {

struct RouteStep_t {
    double latitude = 0, longitude = 0;  // degrees: the node where the manoeuvre is
    int code = 0;                        // manoeuvre code (0 none)
    int exit = 0;                        // leaving a roundabout: the exit taken (1 the first), else 0
    std::string road;                    // the road taken from there ("" unnamed)
    std::uint32_t metres = 0;            // from the route's start
};

struct RouteReport_t {
    std::uint32_t metres = 0, seconds = 0;
    std::vector<std::string> maps;              // names of the maps crossed, in route order
    std::vector<std::pair<double, double>> line;  // (latitude, longitude) from start to end
    std::vector<RouteStep_t> steps;             // the manoeuvres
    std::vector<std::string> copyrights;        // of the products the maps came from
};

// The map images of the installed products of <folder>/registry, and the products' copyright
// texts (optional). Throws ShowError_t.
std::vector<std::string> InstalledImages(const std::string& folder, std::vector<std::string>* copyrights = nullptr);

// The route between two positions (degrees) over the images. Throws ShowError_t with the reason
// when no road lies near an end or no route joins them.
RouteReport_t CalculateRoute(const std::vector<std::string>& images, double lat1, double lon1, double lat2, double lon2,
                             bool fastest);

// The text of a manoeuvre code ("turn left", "keep right" ...); leaving a roundabout, with the
// exit taken when known ("take the 2nd exit").
std::string ManeuverText(int code, int exit = 0);

void PrintRoute(const RouteReport_t& route, std::ostream& out);
void PrintGeoJson(const RouteReport_t& route, bool fastest, std::ostream& out);

// velmor-demo route DIR LAT1 LON1 LAT2 LON2 [--shortest|--fastest] [--geojson]; the exit status.
int RunRoute(int argc, char** argv);

} // namespace demo

#endif
