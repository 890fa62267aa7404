#ifndef GEO_GRIDCATALOGUE_H
#define GEO_GRIDCATALOGUE_H
// GEO_GridCatalogue.h - the grid ids 0 to 35, the built-in grid objects found by id, and the
// English and localized grid names. Ids 27 (user-defined grid) and 31 (Loran TD grid) have no
// built-in object: the position settings build them.

#include "geo/GEO_Grid.h"
#include "glo/GLO_Exception.h"

#include <cstdint>
#include <map>
#include <string>

namespace geo {

enum Grids_t : std::int32_t {
    kBritishGrid = 0,
    kGaussKruegerGrid = 1,
    kLatLonDegreesGrid = 15,
    kLatLonDegMinsGrid = 16,
    kLatLonDmsGrid = 17,
    kMaidenheadGrid = 18,
    kMgrsGrid = 19,
    kUpsGrid = 24,
    kUtmGrid = 25,
    kUserGrid = 27,
    kLoranGrid = 31,
    kLastGrid = 35,
};

class GridNameNotFound_t : public glo::OutOfRange_t {
public:
    GridNameNotFound_t(const char* sourceFile, unsigned line) : glo::OutOfRange_t(sourceFile, line) {}
};

// The 34 built-in grids by id; the map refers to static objects.
const std::map<int, const Grid_t*>& GridCatalogue();

struct FoundGrid_t {
    const Grid_t* grid;
    bool found;
};
// The built-in grid of an id; for any other id (27, 31, out of range) the degrees-and-minutes
// grid and false.
FoundGrid_t FindGrid(int gridId);

// The name in the user's language, loaded on first use; an unknown id throws GridNameNotFound_t.
const std::string& GridName(int gridId);
// Exact, case-sensitive; id 34 has no English name. A miss throws GridNameNotFound_t.
int GridIdFromEnglishName(const std::string& name);
// {English name, id}, 35 entries.
const std::map<std::string, int>& EnglishGridNames();
// The message id of each grid's name.
std::uint32_t GridNameMessage(int gridId);

} // namespace geo

#endif
