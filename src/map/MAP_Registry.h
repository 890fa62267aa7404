#ifndef MAP_REGISTRY_H
#define MAP_REGISTRY_H
// MAP_Registry.h - the map display settings under the program's settings key: optional layers,
// the product used last and the units shown. A stored value of the wrong type or size, or out of
// its range, reads as its default and is written back. (The map font lives with the drawing code.)

#include "mat/MAT_UnitConverter.h"
#include "mat/MAT_UnitTypes.h"
#include "win/WIN_RegValue.h"

#include <cstdint>
#include <string>

namespace map {

// The locale defaults, in the order distance, elevation, depth, area, temperature, weight.
struct DefaultUnits_t {
    std::int32_t distance = 1, elevation = 1, depth = 1, area = 1, temperature = 0, weight = 0;
    // U.S. measures (territories US, LR and MM) or metric ones, from a locale name such as
    // "en_US.UTF-8".
    static DefaultUnits_t FromLocaleName(const std::string& name);
    // From LC_ALL, LC_MEASUREMENT or LANG, the first one set.
    static DefaultUnits_t FromLocale();
};

class Registry_t {
public:
    enum class Display_t : std::int32_t { Automatic = 0, Always = 1, Never = 2 };
    enum class DisplayUserData_t : std::int32_t { All = 0, Active = 1, None = 2, Selected = 3 };

    Registry_t(const win::RegKey_t& key, const DefaultUnits_t& defaults);

    win::RegValue_t<std::uint32_t> mruProduct;
    win::RegValue_t<bool> displayLargeImages;
    win::RegValue_t<Display_t> displayServices;
    win::RegValue_t<bool> displaySoundings;
    win::RegValue_t<bool> displaySectors;
    win::RegValue_t<bool> displayDemShading;
    win::RegValue_t<Display_t> displayRouteAvoidances;
    win::RegValue_t<DisplayUserData_t> displayTracks;
    win::RegValue_t<DisplayUserData_t> displayRoutes;
    win::RegValue_t<mat::DistUnitsTypes_t> distanceUnitsType;
    win::RegValue_t<std::int32_t> elevationUnits;
    win::RegValue_t<std::int32_t> depthUnits;
    win::RegValue_t<std::int32_t> areaUnits;
    win::RegValue_t<std::int32_t> temperatureUnits;
    win::RegValue_t<std::int32_t> weightUnitsType;

    // The converters of the depth and temperature units the settings choose (metres and degrees
    // Celsius to the shown unit), for the elevation query and the marine and tide displays.
    const mat::ConversionFunctor_t& GetDepthConverter() const;
    const mat::ConversionFunctor_t& GetTemperatureConverter() const;

private:
    void MigrateDistanceUnits(const win::RegKey_t& key, mat::DistUnitsTypes_t fallback);
    void CheckRanges(const DefaultUnits_t& defaults);
};

// The map display settings the map windows read and write: the program hands its settings over
// once at start-up. Without them a window keeps its defaults and writes nothing.
void SetRegistry(Registry_t* registry) noexcept;
Registry_t* GetRegistry() noexcept;

} // namespace map

#endif
