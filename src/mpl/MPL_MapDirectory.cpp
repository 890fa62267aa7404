#include "mpl/MPL_MapDirectory.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <iterator>

namespace mpl {

bool CscFilterInfo_t::IsSamePlace(const CscFilterInfo_t& o) const
{
    glo::Assert(kind == o.kind, __FILE__, __LINE__);
    switch (kind) {
    case kCity: return placeId == o.placeId;
    case kState: return placeId == o.placeId && countryId == o.countryId;
    case kCountry: return countryId == o.countryId;
    // All maps is one place: a postal-code search over the all-maps fallback that finds several
    // codes merges their maps into the one group.
    case kAllMaps: return true;
    default: throw glo::Assert_t(__FILE__, __LINE__);
    }
}

void CscFilter_t::SelectAll(const CscDirectoryIntf_t& directory)
{
    CscFilterInfo_t all;
    for (std::uint32_t n = 1; n <= directory.MapCount(); ++n) all.maps.insert(n);
    AddGroup(all, all.maps);
    found_ = true;
}

void CscFilter_t::Restrict(const MapNumberSet_t& maps)
{
    for (CscFilterInfo_t& g : groups_) {
        MapNumberSet_t kept;
        std::set_intersection(g.maps.begin(), g.maps.end(), maps.begin(), maps.end(),
                              std::inserter(kept, kept.begin()));
        g.maps = kept.empty() ? maps : kept;
    }
}

void CscFilter_t::AddToGroup(const CscFilterInfo_t& key, std::uint32_t map)
{
    AddGroup(key, MapNumberSet_t{map});
}

void CscFilter_t::AddGroup(const CscFilterInfo_t& key, const MapNumberSet_t& maps)
{
    for (CscFilterInfo_t& g : groups_)
        if (g.IsSamePlace(key)) {
            g.maps.insert(maps.begin(), maps.end());
            return;
        }
    CscFilterInfo_t group = key;
    group.maps = maps;
    groups_.push_back(group);
}

CityFilter_t::CityFilter_t(CscDirectoryIntf_t& directory, const std::string& city, const CscFilter_t& enclosing)
{
    if (city.empty()) return;
    CscFilter_t within = enclosing;
    if (!within.IsFound()) {
        within = CscFilter_t();
        within.SelectAll(directory);
    }
    for (const CscFilterInfo_t& group : within) {
        for (std::uint32_t n : directory.SearchCities(city, group)) {
            // The directory reports where the city's run of records starts; read from there.
            const std::pair<std::uint32_t, std::uint32_t> run = directory.CityRun(n);
            MapNumberSet_t maps;
            for (std::uint32_t r = run.first; r < run.first + run.second; ++r) maps.insert(directory.CityMapNumber(r));
            CscFilterInfo_t key;
            key.kind = CscFilterInfo_t::kCity;
            key.placeId = n;
            AddGroup(key, maps);
        }
    }
    SetFound();
}

PostalCodeFilter_t::PostalCodeFilter_t(CscDirectoryIntf_t& directory, const std::string& postalCode,
                                       const std::string& country, const CscFilter_t& enclosing)
{
    if (country.empty() || postalCode.empty()) return;
    CscFilter_t within = enclosing;
    if (!within.IsFound()) {
        within = CscFilter_t();
        within.SelectAll(directory);
    }
    for (const CscFilterInfo_t& group : within) {
        for (const auto& [first, count] : directory.SearchPostalCodes(postalCode, group.maps)) {
            MapNumberSet_t maps;
            for (std::uint32_t r = first; r < first + count; ++r) maps.insert(directory.PostalCodeMapNumber(r));
            AddGroup(group, maps);
        }
    }
    SetFound();
}

} // namespace mpl
