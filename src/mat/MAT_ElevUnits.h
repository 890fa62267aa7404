#ifndef MAT_ELEVUNITS_H
#define MAT_ELEVUNITS_H
// MAT_ElevUnits.h - display names of the elevation unit choices. A unit or name not in the table
// throws glo::Exception_t with an empty message.

#include "mat/MAT_NameTable.h"
#include "mat/MAT_UnitTypes.h"

#include <string>

namespace mat {

// Rows in the order metres, feet.
const UnitNameTable_t<ElevationUnits_t>& ElevationUnitsNames();
const std::string& ElevationUnitsName(ElevationUnits_t units);
ElevationUnits_t ElevationUnitsFromName(const std::string& name);

} // namespace mat

#endif
