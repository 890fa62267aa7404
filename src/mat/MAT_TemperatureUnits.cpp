#include "mat/MAT_TemperatureUnits.h"

#include "mat/MAT_StringIds.h"

namespace mat {

const UnitNameTable_t<TemperatureUnits_t>& TemperatureUnitsNames()
{
    static const std::pair<TemperatureUnits_t, std::uint32_t> rows[] = {
        {TemperatureUnits_t::Celsius, ids::kCelsius},
        {TemperatureUnits_t::Fahrenheit, ids::kFahrenheit},
    };
    static const UnitNameTable_t<TemperatureUnits_t> table = detail::BuildNameTable(rows);
    return table;
}

const std::string& TemperatureUnitsName(TemperatureUnits_t units)
{
    const auto it = TemperatureUnitsNames().FindFirst(units);
    if (it == TemperatureUnitsNames().end()) throw glo::Exception_t(__FILE__, __LINE__, {}, {});
    return it->second;
}

TemperatureUnits_t TemperatureUnitsFromName(const std::string& name)
{
    const auto it = TemperatureUnitsNames().FindSecond(name);
    if (it == TemperatureUnitsNames().end()) throw glo::Exception_t(__FILE__, __LINE__, {}, {});
    return it->first;
}

} // namespace mat
