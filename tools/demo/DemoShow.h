#ifndef TOOLS_DEMO_DEMOSHOW_H
#define TOOLS_DEMO_DEMOSHOW_H
// DemoShow.h - opens an installed product the way the navigation program does (catalogue, product
// file, map image, map) and reports what it finds: the product, its maps and their boxes, per
// level the objects decoded inside the map's box, and their labels with their types.

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tdb {
class ProductDir_t;
class MapAvailabilityCache_t;
} // namespace tdb

namespace demo {

// Every failure of the walk, with a message that says what was being opened and why it failed.
class ShowError_t : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FoundLabel_t {
    char kind;  // 'P' point, 'L' line, 'A' area
    std::uint16_t type;
    std::uint8_t subtype;
    std::string text;  // UTF-8
};

struct LevelReport_t {
    std::uint8_t level = 0;
    std::uint8_t bits = 0;
    unsigned points = 0, lines = 0, areas = 0;
    std::vector<FoundLabel_t> labels;  // of every object found, in search order
};

// What lies at and around the centre of a map's box on its most detailed level.
struct NearbyReport_t {
    double latitude = 0, longitude = 0;  // degrees
    std::string area;                    // the area that contains the centre ("" none)
    std::string street;                  // the nearest line
    double streetMetres = -1;            // -1: no line found
    std::vector<std::pair<std::string, double>> points;  // the nearest points and their distances
};

struct MapReport_t {
    std::uint32_t number = 0;
    std::string description;  // of the product's region
    std::string image;        // path of the image file
    std::string name;         // map name inside the image
    std::string sortTable;    // empty: none
    std::uint32_t mapId = 0;
    double north = 0, east = 0, south = 0, west = 0;  // degrees, from the map itself
    std::vector<LevelReport_t> levels;  // coarsest first
    NearbyReport_t nearby;
};

struct ProductReport_t {
    std::uint32_t code = 0;
    std::string name, family;
    std::vector<std::string> copyrights;
    std::vector<std::string> regions;  // "parent > ... > region" lines
    bool hasBox = false;
    double north = 0, east = 0, south = 0, west = 0;  // degrees, from the product file
    std::vector<MapReport_t> maps;
};

// Installs the engine's type names of the demo's object types (once per process).
void InstallTypeNames();
// The name of a demo object type ("" for others).
std::string TypeName(char kind, std::uint16_t type, std::uint8_t subtype);

// Walks every installed product of the catalogue but the built-in one.
std::vector<ProductReport_t> Inspect(const tdb::ProductDir_t& products, tdb::MapAvailabilityCache_t& availability);
// The same over a catalogue read from the hive files of <folder>/registry directly, without the
// process-wide registry (tests, several folders in one process).
std::vector<ProductReport_t> InspectFolder(const std::string& folder);
// The catalogue of the registry folder <folder>/registry, through the process-wide catalogue
// (VELMOR_REGISTRY_DIR is set for the process): call once per process.
std::vector<ProductReport_t> InspectInstalled(const std::string& folder);

// The report as text; labelsPerKind labels of each kind of the most detailed level are shown.
void Print(const std::vector<ProductReport_t>& products, std::ostream& out, unsigned labelsPerKind = 6);

} // namespace demo

#endif
