#include "mat/MAT_DepthUnits.h"

#include "mat/MAT_StringIds.h"

#include <map>

namespace mat {

const UnitNameTable_t<DepthUnits_t>& DepthUnitsNames()
{
    static const std::pair<DepthUnits_t, std::uint32_t> rows[] = {
        {DepthUnits_t::Feet, ids::kFeet},
        {DepthUnits_t::Metres, ids::kMetres},
        {DepthUnits_t::Fathoms, ids::kFathoms},
    };
    static const UnitNameTable_t<DepthUnits_t> table = detail::BuildNameTable(rows);
    return table;
}

const std::string& DepthUnitsName(DepthUnits_t units)
{
    const auto it = DepthUnitsNames().FindFirst(units);
    glo::Assert(it != DepthUnitsNames().end(), __FILE__, __LINE__);
    return it->second;
}

DepthUnits_t DepthUnitsFromName(const std::string& name)
{
    const auto it = DepthUnitsNames().FindSecond(name);
    glo::Assert(it != DepthUnitsNames().end(), __FILE__, __LINE__);
    return it->first;
}

const std::string& ChartDepthUnitsName(std::uint8_t code)
{
    static const std::map<std::uint8_t, std::string> names = {
        {0, glo::LoadString(ids::kFeet)},     {1, glo::LoadString(ids::kTenthsOfAFoot)},
        {2, glo::LoadString(ids::kMetres)},   {3, glo::LoadString(ids::kDecimetres)},
        {4, glo::LoadString(ids::kFathoms)},
    };
    const auto it = names.find(code);
    if (it == names.end())
        throw glo::OutOfRange_t(__FILE__, __LINE__, "chart depth unit code " + std::to_string(code));
    return it->second;
}

} // namespace mat
