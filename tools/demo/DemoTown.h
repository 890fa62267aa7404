#ifndef TOOLS_DEMO_DEMOTOWN_H
#define TOOLS_DEMO_DEMOTOWN_H
// DemoTown.h - the demo product: an invented town ("Demo Town") with named streets, a river, a
// park, a lake and points of interest, written as one map of three levels into a map image, with
// its product file and its registry entries.

#include "win/WIN_RegKey.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

constexpr const char* kProductName = "Velmor Demo Map";
constexpr const char* kFamilyName = "Velmor Demo";
constexpr const char* kProductKeyName = "Velmor Demo Map";
constexpr std::uint32_t kProductCode = 0x00770001;
constexpr std::uint32_t kMapNumber = 77000001;
constexpr const char* kMapName = "77000001";

// Positions inside the town in map units (24 bits to the full circle) from its centre: x east,
// y north. Object kinds of the town appear on the levels of their mask: bit 0 the most
// detailed level, bit 1 the middle one, bit 2 the overview.
struct TownXY_t {
    int x, y;
};

struct TownPoint_t {
    std::string name;  // UTF-8
    std::uint8_t type;
    int subtype;  // -1: none (a city point of the indexed section)
    TownXY_t at;
    std::uint8_t levels;
};

struct TownShape_t {
    std::string name;  // UTF-8
    std::uint8_t type;
    std::vector<TownXY_t> points;
    std::uint8_t levels;
};

const std::vector<TownPoint_t>& TownPoints();
const std::vector<TownShape_t>& TownLines();
const std::vector<TownShape_t>& TownAreas();

// The map's box in semicircles: north, east, south, west.
struct DemoBox_t {
    std::int32_t north, east, south, west;
};
DemoBox_t TownBox();

// The files of the demo map image (subfiles of the map and its sort table), by name.
struct DemoFile_t {
    std::string name;
    std::string bytes;
};
std::vector<DemoFile_t> BuildMapFiles();
// The map image holding them.
std::string BuildMapImage();
// The product file of the demo product (signed).
std::string BuildProductFile();

// Where the parts of a demo product in a folder live.
struct DemoLayout_t {
    explicit DemoLayout_t(const std::string& folder);
    std::string folder;    // absolute
    std::string registry;  // hive folder (VELMOR_REGISTRY_DIR)
    std::string product;   // product folder
    std::string tdb;       // product file
    std::string maps;      // map image folder
    std::string image;     // the map's image file
};

// The two hives of a demo folder's registry, opened on their own (not the process-wide ones).
win::RegKey_t MachineHive(const DemoLayout_t& layout);
// Tarvik's installation folder in a machine hive: the folder of the running program (the build's
// bin/, which holds the voice files, VOICE/AMERICAN ENG).
void WriteProgramInstallDir(const win::RegKey_t& machine);
win::RegKey_t UserHive(const DemoLayout_t& layout);

// Writes the demo product into the folder: map image, product file and the registry entries in
// the hives of <folder>/registry. It is made in a folder beside it and moved into place whole, so
// an interrupted make leaves the earlier state; making it again replaces the product. The folder
// must be new, empty or an earlier demo. Throws std::exception subclasses with a clear message.
void MakeDemoProduct(const std::string& folder);

// Whether a folder holds nothing but the parts of a demo (or nothing at all).
bool HoldsOnlyDemo(const std::string& folder);
// A fresh folder beside target, on its file system, for a demo made there and then moved into
// place whole; one left by a maker that was killed is removed first.
std::string MakeStagingBeside(const std::string& target);
// Puts the staged folder at the target's place in one step; an earlier demo there goes.
void MoveStagedIntoPlace(const std::string& staged, const std::string& target);

// Replaces the file at path whole with bytes (a new file gets 0644).
void WriteFileAtomically(const std::string& path, const std::string& bytes);

} // namespace demo

#endif
