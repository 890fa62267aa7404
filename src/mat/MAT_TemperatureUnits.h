#ifndef MAT_TEMPERATUREUNITS_H
#define MAT_TEMPERATUREUNITS_H
// MAT_TemperatureUnits.h - display names of the temperature unit choices. A unit or name not in the
// table throws glo::Exception_t with an empty message.

#include "mat/MAT_NameTable.h"
#include "mat/MAT_UnitTypes.h"

#include <string>

namespace mat {

const UnitNameTable_t<TemperatureUnits_t>& TemperatureUnitsNames();
const std::string& TemperatureUnitsName(TemperatureUnits_t units);
TemperatureUnits_t TemperatureUnitsFromName(const std::string& name);

} // namespace mat

#endif
