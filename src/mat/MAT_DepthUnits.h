#ifndef MAT_DEPTHUNITS_H
#define MAT_DEPTHUNITS_H
// MAT_DepthUnits.h - display names of the depth unit choices, and of the depth-unit codes of
// marine chart data. A unit or name not in the table is an assertion failure.

#include "mat/MAT_NameTable.h"
#include "mat/MAT_UnitTypes.h"

#include <cstdint>
#include <string>

namespace mat {

const UnitNameTable_t<DepthUnits_t>& DepthUnitsNames();
const std::string& DepthUnitsName(DepthUnits_t units);
DepthUnits_t DepthUnitsFromName(const std::string& name);

// Codes of chart data: 0 feet, 1 tenths of a foot, 2 metres, 3 decimetres, 4 fathoms. The code
// comes from a map file, so an unknown one throws glo::OutOfRange_t.
const std::string& ChartDepthUnitsName(std::uint8_t code);

} // namespace mat

#endif
