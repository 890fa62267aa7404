// MAP_Registry.cpp - the map display settings: creation, the old distance setting, ranges.

#include "map/MAP_Registry.h"

#include "mat/MAT_UnitConverterTable.h"

#include "win/WIN_Exception.h"

#include <cstdlib>

namespace map {

namespace {

// Reads the map display settings from a settings key and keeps the enumerated and unit values
// inside their ranges. The constructor takes unit defaults, which can be derived from the locale,
// reads the values, converts an older text distance setting and then range-checks the result. The
// converter getters look up the unit setting at call time. One unowned pointer shares the settings
// object with its users.
template <class T>
void RegistryHoldWithin(win::RegValue_t<T>& value, std::int32_t high, T fallback)
{
    const auto v = static_cast<std::int64_t>(value.Get());
    // Both ends are allowed: with high 2, the values 0 to 2 stay, while 3 or -1 is replaced by the
    // fallback.
    if (v < 0 || v > high) value.Set(fallback);
}

} // namespace

DefaultUnits_t DefaultUnits_t::FromLocaleName(const std::string& name)
{
    const std::size_t us = name.find('_');
    // In "en_US.UTF-8" the underscore is at 2, so the two characters from 3 give "US". A name
    // without an underscore, such as "C", gives an empty territory and so metric units.
    const std::string territory = us == std::string::npos ? "" : name.substr(us + 1, 2);
    if (territory == "US" || territory == "LR" || territory == "MM") return {0, 0, 0, 0, 1, 1};
    return {};
}

DefaultUnits_t DefaultUnits_t::FromLocale()
{
    // An empty variable counts as unset. The first non-empty one decides alone, so LC_ALL=C gives
    // metric units even when LANG is en_US.
    for (const char* var : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return FromLocaleName(v);
    }
    return {};
}

Registry_t::Registry_t(const win::RegKey_t& key, const DefaultUnits_t& d)
    : mruProduct(key, "MRUProduct", 1u), displayLargeImages(key, "DisplayLargeImages", false),
      displayServices(key, "DisplayServices", Display_t::Automatic), displaySoundings(key, "DisplaySoundings", true),
      displaySectors(key, "DisplaySectors", true), displayDemShading(key, "DisplayDemShading", true),
      displayRouteAvoidances(key, "DisplayRouteAvoidances", Display_t::Automatic),
      displayTracks(key, "DisplayTracks  ", DisplayUserData_t::All),
      displayRoutes(key, "DisplayRoutes  ", DisplayUserData_t::Active),
      distanceUnitsType(key, "DistanceUnitsType", static_cast<mat::DistUnitsTypes_t>(d.distance)),
      elevationUnits(key, "ElevationUnits", d.elevation), depthUnits(key, "DepthUnits", d.depth),
      areaUnits(key, "AreaUnits", d.area), temperatureUnits(key, "TemperatureUnits", d.temperature),
      weightUnitsType(key, "WeightUnitsType", d.weight)
{
    // Migration may replace the distance units, so it runs before the range check.
    MigrateDistanceUnits(key, static_cast<mat::DistUnitsTypes_t>(d.distance));
    CheckRanges(d);
}

void Registry_t::MigrateDistanceUnits(const win::RegKey_t& key, mat::DistUnitsTypes_t fallback)
{
    if (!key.HasValue("DistanceUnits")) return;
    // An unknown name or an unreadable value ends as this fallback, which then replaces what
    // distanceUnitsType had read.
    mat::DistUnitsTypes_t units = fallback;
    try {
        const std::string name = key.QueryString("DistanceUnits");
        if (name == "Statute") units = mat::DistUnitsTypes_t::Statute;
        else if (name == "Metric") units = mat::DistUnitsTypes_t::Metric;
        else if (name == "Nautical") units = mat::DistUnitsTypes_t::Nautical;
    } catch (const std::exception&) {
        // Not a text: the default stands.
    }
    distanceUnitsType.Set(units);
    // Deleted only after the new value is set. Once it is gone, later starts return at the top and
    // keep a unit chosen since.
    key.DeleteValue("DistanceUnits");
}

void Registry_t::CheckRanges(const DefaultUnits_t& d)
{
    RegistryHoldWithin(displayServices, 2, Display_t::Automatic);
    RegistryHoldWithin(displayRouteAvoidances, 2, Display_t::Automatic);
    RegistryHoldWithin(displayTracks, 3, DisplayUserData_t::None);
    RegistryHoldWithin(displayRoutes, 3, DisplayUserData_t::Active);
    RegistryHoldWithin(distanceUnitsType, 3, static_cast<mat::DistUnitsTypes_t>(d.distance));
    RegistryHoldWithin(elevationUnits, 1, d.elevation);
    RegistryHoldWithin(depthUnits, 2, d.depth);
    RegistryHoldWithin(areaUnits, 3, d.area);
    RegistryHoldWithin(temperatureUnits, 1, d.temperature);
    RegistryHoldWithin(weightUnitsType, 1, d.weight);
}

const mat::ConversionFunctor_t& Registry_t::GetDepthConverter() const
{
    // Read on each call, so a changed unit takes effect at the next call.
    const auto unit = static_cast<mat::DepthUnits_t>(depthUnits.Get());
    return mat::UnitConverterTable_t::Instance().GetDepthConverter(unit).GetFunctor();
}

const mat::ConversionFunctor_t& Registry_t::GetTemperatureConverter() const
{
    const auto unit = static_cast<mat::TemperatureUnits_t>(temperatureUnits.Get());
    return mat::UnitConverterTable_t::Instance().GetTemperatureConverter(unit).GetFunctor();
}

namespace {
// Not owned, and null until SetRegistry is called, so users of GetRegistry must allow for null.
Registry_t* g_mapRegistryCurrent = nullptr;
} // namespace

void SetRegistry(Registry_t* registry) noexcept
{
    g_mapRegistryCurrent = registry;
}

Registry_t* GetRegistry() noexcept
{
    return g_mapRegistryCurrent;
}

} // namespace map
