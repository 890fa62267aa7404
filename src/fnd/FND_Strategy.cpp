/*
 * Decides how an address or intersection search is narrowed to the place the user named. A factory
 * picks a strategy from the candidate's level; its BuildCriteria fills in what the directory
 * search gets, and its RunSearch walks the resulting range and appends hits. A city narrows the
 * criteria, so its hits are all appended. A state or country leaves the criteria alone and instead
 * tests each hit's place names, read from the map the hit lies in. Both kinds of search share that
 * one test.
 */
#include "fnd/FND_Strategy.h"

#include "fnd/FND_FindResult.h"
#include "glo/GLO_Exception.h"
#include "mapengine/queries/MDB_LblCities.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Map.h"

#include <map>

namespace fnd {

namespace {

constexpr std::uint32_t kStrategyRegionFlags = 0x10;

std::vector<std::uint32_t> CandidateMaps(const mpl::CscFilterInfo_t& candidate)
{
    return std::vector<std::uint32_t>(candidate.maps.begin(), candidate.maps.end());
}

} // namespace

// Every hit of the search (cancelling while the engine runs goes through its progress poll).
template <class Range, class Hit>
void AppendEveryHit(const Range& search, std::vector<Hit>& hits, const CancelCheck_t& cancelled)
{
    // Asked once before the walk, so a cancel seen here leaves hits as it was.
    CheckCancel(cancelled, __FILE__, __LINE__);
    for (const Hit& hit : search) hits.push_back(hit);
}

// The hits of the search whose places the strategy keeps, each hit's map opened once.
template <class Range, class Hit>
void KeepPlaceHits(const PlaceAddressStrategy_t& keep, mpl::MapDirectory_t& directory, const Range& search,
                   std::vector<Hit>& hits, const CancelCheck_t& cancelled)
{
    // Lives for this call only; the place names are copied out as strings, so nothing kept refers
    // to these maps.
    HitMaps_t maps(directory);
    for (const Hit& hit : search) {
        // Asked before each hit because the next step may open a map. When it throws, the hits
        // kept so far remain in the caller's vector.
        CheckCancel(cancelled, __FILE__, __LINE__);
        const HitPlace_t place = HitPlaceNames(*maps.Get(hit.map), hit.hit.city, hit.hit.region, hit.hit.country);
        if (keep.Keeps(directory, place)) hits.push_back(hit);
    }
}

// An empty function counts as never cancelled. The caller's file and line go into the exception,
// so it names the place that polled.
void CheckCancel(const CancelCheck_t& cancelled, const char* sourceFile, unsigned line)
{
    if (cancelled && cancelled()) throw glo::Terminate_t(sourceFile, line);
}

// A positive city number takes precedence: region and country are then found through the city, and
// the two numbers passed in are not looked at, even if the city yields no names. Without a city
// the names come from those numbers.
HitPlace_t HitPlaceNames(mpl::Map_t& map, std::int32_t city, std::uint16_t region, std::uint16_t country)
{
    HitPlace_t place;
    if (city > 0) {
        MDB_point_addr_refs_type refs;
        // The city is the input of the call below, which fills in the two label references in the
        // same record.
        refs.city = static_cast<std::uint32_t>(city);
        mpl::ThrowOnMdbError(MDB_point_addr_refs(map.Record(), &refs, true), __FILE__, __LINE__, mpl::MdbCheck_t::kStrict,
                             map.GetMapId());
        // Absent references (0 or -1) read as empty names.
        if (refs.region_label > 0) place.region = MapLabelText(map, static_cast<std::uint32_t>(refs.region_label), kStrategyRegionFlags);
        if (refs.country_label > 0) place.country = MapLabelText(map, static_cast<std::uint32_t>(refs.country_label), kStrategyRegionFlags);
        return place;
    }
    // 0xFFFF is looked up as 0, so both values give the same result.
    place.region = MapPlaceName(map, 2, region == 0xFFFF ? 0 : region);
    place.country = MapPlaceName(map, 3, country == 0xFFFF ? 0 : country);
    return place;
}

mpl::AddressCriteria_t AddressStrategy_t::BuildCriteria(const std::string& houseNumber, const mpl::FoundStreet_t& street,
                                                        const mpl::CscFilterInfo_t& candidate, std::int32_t postal) const
{
    // No city is set here, so on its own this limits the search by street, house number, postal
    // value and the candidate's maps.
    mpl::AddressCriteria_t criteria;
    criteria.houseNumber = houseNumber;
    criteria.street = street;
    criteria.postal = postal;
    criteria.maps = CandidateMaps(candidate);
    return criteria;
}

void AddressStrategy_t::RunSearch(mpl::MapDirectory_t&, const mpl::AddressRange_t& search,
                                  std::vector<MDB_mdr_ainfo_type>& hits, const CancelCheck_t& cancelled) const
{
    AppendEveryHit(search, hits, cancelled);
}

mpl::AddressCriteria_t CityAddressStrategy_t::BuildCriteria(const std::string& houseNumber,
                                                            const mpl::FoundStreet_t& street,
                                                            const mpl::CscFilterInfo_t& candidate,
                                                            std::int32_t postal) const
{
    // Starts from the base criteria, so a field added there reaches city searches too; only the
    // city is added.
    mpl::AddressCriteria_t criteria = AddressStrategy_t::BuildCriteria(houseNumber, street, candidate, postal);
    criteria.city = static_cast<std::int32_t>(candidate.placeId);
    return criteria;
}

// With a state, a hit that names a region must match it, and must match the country too if one was
// typed. A hit with no region is judged by its country alone, and one with neither name is kept.
// For state "Kansas" and no country, region "Kansas" is kept, "Texas" is dropped, and a hit
// without a region is kept.
bool PlaceAddressStrategy_t::Keeps(mpl::MapDirectory_t& directory, const HitPlace_t& place) const
{
    const auto same = [&directory](const std::string& a, const std::string& b) { return directory.SameName(a, b); };
    // Without a state only the country counts, and a hit that names no country is kept.
    if (state_.empty()) return place.country.empty() || same(place.country, country_);
    if (!place.region.empty()) return same(place.region, state_) && (country_.empty() || same(place.country, country_));
    if (!place.country.empty()) return country_.empty() || same(place.country, country_);
    return true;
}

void PlaceAddressStrategy_t::RunSearch(mpl::MapDirectory_t& directory, const mpl::AddressRange_t& search,
                                       std::vector<MDB_mdr_ainfo_type>& hits, const CancelCheck_t& cancelled) const
{
    KeepPlaceHits(*this, directory, search, hits, cancelled);
}

mpl::IntersectionCriteria_t IntersectionStrategy_t::BuildCriteria(const mpl::FoundStreet_t& first,
                                                                  const mpl::FoundStreet_t& second,
                                                                  const mpl::CscFilterInfo_t& candidate,
                                                                  std::int32_t postal) const
{
    // As with addresses, the city stays unset here; CityIntersectionStrategy_t adds it on top of
    // these criteria.
    mpl::IntersectionCriteria_t criteria;
    criteria.first = first;
    criteria.second = second;
    criteria.postal = postal;
    criteria.maps = CandidateMaps(candidate);
    return criteria;
}

void IntersectionStrategy_t::RunSearch(mpl::MapDirectory_t&, const mpl::IntersectionRange_t& search,
                                       std::vector<MDB_mdr_iinfo_type>& hits, const CancelCheck_t& cancelled) const
{
    AppendEveryHit(search, hits, cancelled);
}

mpl::IntersectionCriteria_t CityIntersectionStrategy_t::BuildCriteria(const mpl::FoundStreet_t& first,
                                                                      const mpl::FoundStreet_t& second,
                                                                      const mpl::CscFilterInfo_t& candidate,
                                                                      std::int32_t postal) const
{
    mpl::IntersectionCriteria_t criteria = IntersectionStrategy_t::BuildCriteria(first, second, candidate, postal);
    criteria.city = static_cast<std::int32_t>(candidate.placeId);
    return criteria;
}

void PlaceIntersectionStrategy_t::RunSearch(mpl::MapDirectory_t& directory, const mpl::IntersectionRange_t& search,
                                            std::vector<MDB_mdr_iinfo_type>& hits, const CancelCheck_t& cancelled) const
{
    // keep_ is an address strategy used only for its Keeps test, so a change to that rule affects
    // address and intersection searches alike.
    KeepPlaceHits(keep_, directory, search, hits, cancelled);
}

// The city level ignores the typed state and country, since the city in the criteria already
// narrows the search. The country level passes an empty state, which is what makes Keeps test the
// country alone; passing the typed state there would filter by region. Any other level keeps every
// hit.
std::unique_ptr<AddressStrategy_t> MakeAddressStrategy(std::uint8_t level, const std::string& state,
                                                       const std::string& country)
{
    switch (level) {
    case mpl::CscFilterInfo_t::kCity: return std::make_unique<CityAddressStrategy_t>();
    case mpl::CscFilterInfo_t::kState: return std::make_unique<PlaceAddressStrategy_t>(state, country);
    case mpl::CscFilterInfo_t::kCountry: return std::make_unique<PlaceAddressStrategy_t>(std::string(), country);
    default: return std::make_unique<AddressStrategy_t>();
    }
}

// Maps levels the same way as MakeAddressStrategy; a level handled in only one of the two would
// narrow addresses and intersections differently.
std::unique_ptr<IntersectionStrategy_t> MakeIntersectionStrategy(std::uint8_t level, const std::string& state,
                                                                 const std::string& country)
{
    switch (level) {
    case mpl::CscFilterInfo_t::kCity: return std::make_unique<CityIntersectionStrategy_t>();
    case mpl::CscFilterInfo_t::kState: return std::make_unique<PlaceIntersectionStrategy_t>(state, country);
    case mpl::CscFilterInfo_t::kCountry: return std::make_unique<PlaceIntersectionStrategy_t>(std::string(), country);
    default: return std::make_unique<IntersectionStrategy_t>();
    }
}

} // namespace fnd
