#ifndef PLT_TEST_UNITS_H
#define PLT_TEST_UNITS_H
// The unit entry of the plot tests: metres and kilometres, the large unit above 1000 m, one
// decimal below 100 km.
#include "mat/MAT_UnitConverter.h"

namespace plttest {

inline const mat::UnitEntry_t& Metric()
{
    static const mat::UnitEntry_t entry("m", "km", "m", "km", mat::ConversionFunctor_t(1, 1000), 1000, 100);
    return entry;
}

} // namespace plttest

#endif
