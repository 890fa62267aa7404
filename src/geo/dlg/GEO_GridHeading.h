#ifndef GEO_GRIDHEADING_H
#define GEO_GRIDHEADING_H
// GEO_GridHeading.h - the datum each grid requires: national grids are used with their own
// datum only; every other grid accepts any datum and suggests WGS 84.

#include "geo/GEO_Datum.h"

#include <map>

namespace geo {

struct GridDatumRule_t {
    Datums_t datum;
    bool anyDatum;  // false: the grid is used with its own datum only
};

// One rule per grid id 0 to 35.
const std::map<int, GridDatumRule_t>& GridDatumRules();
// The rule of a grid id; an id outside the table fails an assertion.
GridDatumRule_t GridDatumRule(int gridId);

} // namespace geo

#endif
