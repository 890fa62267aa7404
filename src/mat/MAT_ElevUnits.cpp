#include "mat/MAT_ElevUnits.h"

#include "mat/MAT_StringIds.h"

namespace mat {

const UnitNameTable_t<ElevationUnits_t>& ElevationUnitsNames()
{
    static const std::pair<ElevationUnits_t, std::uint32_t> rows[] = {
        {ElevationUnits_t::Metres, ids::kMetres},
        {ElevationUnits_t::Feet, ids::kFeet},
    };
    static const UnitNameTable_t<ElevationUnits_t> table = detail::BuildNameTable(rows);
    return table;
}

const std::string& ElevationUnitsName(ElevationUnits_t units)
{
    const auto it = ElevationUnitsNames().FindFirst(units);
    if (it == ElevationUnitsNames().end()) throw glo::Exception_t(__FILE__, __LINE__, {}, {});
    return it->second;
}

ElevationUnits_t ElevationUnitsFromName(const std::string& name)
{
    const auto it = ElevationUnitsNames().FindSecond(name);
    if (it == ElevationUnitsNames().end()) throw glo::Exception_t(__FILE__, __LINE__, {}, {});
    return it->first;
}

} // namespace mat
