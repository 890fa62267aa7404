#include "mat/MAT_AreaUnits.h"

#include "mat/MAT_StringIds.h"

namespace mat {

const UnitNameTable_t<AreaUnits_t>& AreaUnitsNames()
{
    static const std::pair<AreaUnits_t, std::uint32_t> rows[] = {
        {AreaUnits_t::SquareFeetMiles, ids::kAreaSquareFeetMiles},
        {AreaUnits_t::SquareMetresKilometres, ids::kAreaSquareMetresKilometres},
        {AreaUnits_t::Acres, ids::kAreaAcres},
        {AreaUnits_t::Hectares, ids::kAreaHectares},
    };
    static const UnitNameTable_t<AreaUnits_t> table = detail::BuildNameTable(rows);
    return table;
}

const std::string& AreaUnitsName(AreaUnits_t units)
{
    const auto it = AreaUnitsNames().FindFirst(units);
    glo::Assert(it != AreaUnitsNames().end(), __FILE__, __LINE__);
    return it->second;
}

AreaUnits_t AreaUnitsFromName(const std::string& name)
{
    const auto it = AreaUnitsNames().FindSecond(name);
    glo::Assert(it != AreaUnitsNames().end(), __FILE__, __LINE__);
    return it->first;
}

} // namespace mat
