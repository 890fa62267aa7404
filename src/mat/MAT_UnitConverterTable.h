#ifndef MAT_UNITCONVERTERTABLE_H
#define MAT_UNITCONVERTERTABLE_H
// MAT_UnitConverterTable.h - the unit entry of every unit choice, per quantity. Each quantity's
// entries are built on its first lookup, with the unit names of the language resource file of that
// moment, and live until the process ends. A unit missing from a table is an assertion failure:
// the settings check the stored choices before they look them up.

#include "glo/GLO_NonCopyable.h"
#include "mat/MAT_UnitConverter.h"
#include "mat/MAT_UnitTypes.h"

namespace mat {

class UnitConverterTable_t : private glo::NonCopyable_t {
public:
    static const UnitConverterTable_t& Instance();

    const UnitEntry_t& GetDistanceConverter(DistUnitsTypes_t units) const;  // base: metres
    const UnitEntry_t& GetSpeedConverter(DistUnitsTypes_t units) const;     // metres per second
    const UnitEntry_t& GetAreaConverter(AreaUnits_t units) const;           // square metres
    const UnitEntry_t& GetDepthConverter(DepthUnits_t units) const;         // metres
    const UnitEntry_t& GetElevationConverter(ElevationUnits_t units) const; // metres
    const UnitEntry_t& GetTemperatureConverter(TemperatureUnits_t units) const; // degrees Celsius

private:
    UnitConverterTable_t() = default;
};

} // namespace mat

#endif
