#ifndef MAT_UNITTYPES_H
#define MAT_UNITTYPES_H
// MAT_UnitTypes.h - the unit choices of the preferences, stored in the registry as 4-byte values.

#include <cstdint>

namespace mat {

// Unit system of distances and speeds.
enum class DistUnitsTypes_t : std::int32_t {
    Statute = 0,         // feet and miles; mph
    Metric = 1,          // metres and kilometres; kph
    Nautical = 2,        // feet and nautical miles; knots
    NauticalMetric = 3,  // metres and nautical miles; knots
};

enum class AreaUnits_t : std::int32_t {
    SquareFeetMiles = 0,
    SquareMetresKilometres = 1,
    Acres = 2,
    Hectares = 3,
};

enum class DepthUnits_t : std::int32_t {
    Feet = 0,
    Metres = 1,
    Fathoms = 2,
};

enum class ElevationUnits_t : std::int32_t {
    Feet = 0,
    Metres = 1,
};

enum class TemperatureUnits_t : std::int32_t {
    Celsius = 0,
    Fahrenheit = 1,
};

// Stored by the map display settings only; there are no names or conversions for it here.
enum class WeightUnitsTypes_t : std::int32_t {
    Pounds = 0,
    Kilograms = 1,
};

} // namespace mat

#endif
