#include "mat/MAT_DistUnitsNames.h"

#include "mat/MAT_StringIds.h"

namespace mat {

namespace {

StringEntry_t Entry(std::uint32_t id) { return StringEntry_t{id, glo::LoadString(id)}; }

} // namespace

DistUnitsNameNotFound_t::DistUnitsNameNotFound_t(const char* sourceFile, unsigned line)
    : glo::OutOfRange_t(sourceFile, line) {}

const std::map<DistUnitsTypes_t, StringEntry_t>& DistUnitsNames()
{
    static const std::map<DistUnitsTypes_t, StringEntry_t> names = {
        {DistUnitsTypes_t::Statute, Entry(ids::kStatute)},
        {DistUnitsTypes_t::Metric, Entry(ids::kMetric)},
        {DistUnitsTypes_t::Nautical, Entry(ids::kNautical)},
        {DistUnitsTypes_t::NauticalMetric, Entry(ids::kNauticalMetric)},
    };
    return names;
}

const std::string& GetDistUnitsName(DistUnitsTypes_t units)
{
    const auto& names = DistUnitsNames();
    const auto it = names.find(units);
    if (it == names.end()) throw DistUnitsNameNotFound_t(__FILE__, __LINE__);
    return it->second.text;
}

const std::map<std::string, DistUnitsTypes_t>& DistUnitsKeywords()
{
    static const std::map<std::string, DistUnitsTypes_t> keywords = {
        {"Statute", DistUnitsTypes_t::Statute},
        {"Metric", DistUnitsTypes_t::Metric},
        {"Nautical", DistUnitsTypes_t::Nautical},
    };
    return keywords;
}

DistUnitsTypes_t ParseDistUnitsType(const std::string& keyword)
{
    const auto& keywords = DistUnitsKeywords();
    const auto it = keywords.find(keyword);
    if (it == keywords.end()) throw DistUnitsNameNotFound_t(__FILE__, __LINE__);
    return it->second;
}

} // namespace mat
