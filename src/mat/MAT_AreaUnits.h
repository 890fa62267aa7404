#ifndef MAT_AREAUNITS_H
#define MAT_AREAUNITS_H
// MAT_AreaUnits.h - display names of the area unit choices. A unit or name not in the table is an
// assertion failure.

#include "mat/MAT_NameTable.h"
#include "mat/MAT_UnitTypes.h"

#include <string>

namespace mat {

const UnitNameTable_t<AreaUnits_t>& AreaUnitsNames();
const std::string& AreaUnitsName(AreaUnits_t units);
AreaUnits_t AreaUnitsFromName(const std::string& name);

} // namespace mat

#endif
