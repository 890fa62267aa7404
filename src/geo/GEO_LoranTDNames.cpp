/*
 * Maps chains and station slots to their numbers and names and back. The tables are function-local
 * statics, filled on first use and kept for the rest of the run, and the lookups throw an
 * exception derived from glo::OutOfRange_t when nothing matches. The grid in GEO_LoranTD.cpp
 * writes these numbers and station names into its text and compares against them when reading.
 */
#include "geo/GEO_LoranTD.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_TwoWayLookupTable.h"

namespace geo {

namespace {

// Indexed by chain, in the same order as kChains in GEO_LoranTD.cpp; a row moved in only one of
// them would pair a number with the wrong stations. Index 22 is 8970 in both.
constexpr std::int32_t kGri[30] = {5543, 5930, 5980, 5990, 6042, 6731, 6780, 7001, 7030, 7270,
                                   7430, 7499, 7950, 7960, 7970, 7980, 7990, 8000, 8290, 8390,
                                   8830, 8930, 8970, 9007, 9610, 9930, 9940, 9960, 9980, 9990};

using ChainNames_t = glo::TwoWayLookupTable_t<LoranChainType_t, std::string>;
using StationNames_t = glo::TwoWayLookupTable_t<LoranStationType_t, std::string>;

const ChainNames_t& ChainNames()
{
    static const ChainNames_t names = [] {
        ChainNames_t t;
        // Chain names occupy the 30 consecutive ids 5328 to 5357, in chain order.
        for (int c = 0; c < 30; ++c) t.Add(static_cast<LoranChainType_t>(c), glo::LoadString(5328 + c));
        return t;
    }();
    return names;
}

const StationNames_t& StationNames()
{
    static const StationNames_t names = [] {
        StationNames_t t;
        // Continues directly after the chain names: slot Y, value 3, loads 5361.
        for (int s = 0; s < 5; ++s) t.Add(static_cast<LoranStationType_t>(s), glo::LoadString(5358 + s));
        return t;
    }();
    return names;
}

} // namespace

const std::map<LoranChainType_t, std::int32_t>& LoranChainNumbers()
{
    static const std::map<LoranChainType_t, std::int32_t> numbers = [] {
        std::map<LoranChainType_t, std::int32_t> m;
        for (int c = 0; c < 30; ++c) m.emplace(static_cast<LoranChainType_t>(c), kGri[c]);
        return m;
    }();
    return numbers;
}

std::int32_t LoranChainNumber(LoranChainType_t chain)
{
    const auto it = LoranChainNumbers().find(chain);
    if (it == LoranChainNumbers().end()) throw ChainNumberNotFound_t(__FILE__, __LINE__);
    return it->second;
}

std::string LoranChainName(LoranChainType_t chain)
{
    const auto it = ChainNames().FindFirst(chain);
    if (it == ChainNames().end()) throw ChainNameNotFound_t(__FILE__, __LINE__);
    return it->second;
}

LoranChainType_t LoranChainFromName(const std::string& name)
{
    const auto it = ChainNames().FindSecond(name);
    if (it == ChainNames().end()) throw ChainNameNotFound_t(__FILE__, __LINE__);
    return it->first;
}

// Names the slot itself, whatever the chain, so a result does not show that a chain has a station
// there.
std::string LoranStationName(LoranStationType_t slot)
{
    const auto it = StationNames().FindFirst(slot);
    if (it == StationNames().end()) throw StationNameNotFound_t(__FILE__, __LINE__);
    return it->second;
}

LoranStationType_t LoranStationFromName(const std::string& name)
{
    const auto it = StationNames().FindSecond(name);
    if (it == StationNames().end()) throw StationNameNotFound_t(__FILE__, __LINE__);
    return it->first;
}

} // namespace geo
