#ifndef FND_STRATEGY_H
#define FND_STRATEGY_H
// FND_Strategy.h - how an address or intersection search runs for one place the user named:
// the criteria the map directory's search gets for it (a city restricts the search itself) and
// which hits are kept (a state or a country keeps the hits whose place names equal its own, in
// the index's sort order).

#include "mpl/MPL_MapDirectory.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fnd {

// The maps of a search's hits by their map numbers in the directory, each opened once and
// shared by the results that lie in it.
class HitMaps_t {
public:
    explicit HitMaps_t(mpl::MapDirectory_t& directory) : directory_(directory) {}
    std::shared_ptr<mpl::Map_t> Get(std::uint32_t mapNumber)
    {
        std::shared_ptr<mpl::Map_t>& map = maps_[mapNumber];
        if (!map) map = std::make_shared<mpl::Map_t>(directory_.OpenMap(mapNumber));
        return map;
    }

private:
    mpl::MapDirectory_t& directory_;
    std::map<std::uint32_t, std::shared_ptr<mpl::Map_t>> maps_;
};

// Polled between hits; true stops the search with glo::Terminate_t.
using CancelCheck_t = std::function<bool()>;

// The region and country names of a hit's place in its map (empty when it names none).
struct HitPlace_t {
    std::string region, country;
};
HitPlace_t HitPlaceNames(mpl::Map_t& map, std::int32_t city, std::uint16_t region, std::uint16_t country);

class AddressStrategy_t {
public:
    virtual ~AddressStrategy_t() = default;
    virtual mpl::AddressCriteria_t BuildCriteria(const std::string& houseNumber, const mpl::FoundStreet_t& street,
                                                 const mpl::CscFilterInfo_t& candidate, std::int32_t postal) const;
    // Appends the kept hits of the search to hits, in the search's order.
    virtual void RunSearch(mpl::MapDirectory_t& directory, const mpl::AddressRange_t& search,
                           std::vector<MDB_mdr_ainfo_type>& hits, const CancelCheck_t& cancelled) const;
};

class CityAddressStrategy_t : public AddressStrategy_t {
public:
    mpl::AddressCriteria_t BuildCriteria(const std::string& houseNumber, const mpl::FoundStreet_t& street,
                                         const mpl::CscFilterInfo_t& candidate, std::int32_t postal) const override;
};

// Keeps the hits in the named state (and country, when one is named) or, with an empty state,
// in the named country.
class PlaceAddressStrategy_t : public AddressStrategy_t {
public:
    PlaceAddressStrategy_t(std::string state, std::string country)
        : state_(std::move(state)), country_(std::move(country)) {}
    void RunSearch(mpl::MapDirectory_t& directory, const mpl::AddressRange_t& search,
                   std::vector<MDB_mdr_ainfo_type>& hits, const CancelCheck_t& cancelled) const override;
    // Whether a hit with these place names is kept.
    bool Keeps(mpl::MapDirectory_t& directory, const HitPlace_t& place) const;

private:
    std::string state_, country_;
};

class IntersectionStrategy_t {
public:
    virtual ~IntersectionStrategy_t() = default;
    virtual mpl::IntersectionCriteria_t BuildCriteria(const mpl::FoundStreet_t& first, const mpl::FoundStreet_t& second,
                                                      const mpl::CscFilterInfo_t& candidate, std::int32_t postal) const;
    virtual void RunSearch(mpl::MapDirectory_t& directory, const mpl::IntersectionRange_t& search,
                           std::vector<MDB_mdr_iinfo_type>& hits, const CancelCheck_t& cancelled) const;
};

class CityIntersectionStrategy_t : public IntersectionStrategy_t {
public:
    mpl::IntersectionCriteria_t BuildCriteria(const mpl::FoundStreet_t& first, const mpl::FoundStreet_t& second,
                                              const mpl::CscFilterInfo_t& candidate, std::int32_t postal) const override;
};

class PlaceIntersectionStrategy_t : public IntersectionStrategy_t {
public:
    PlaceIntersectionStrategy_t(std::string state, std::string country) : keep_(std::move(state), std::move(country)) {}
    void RunSearch(mpl::MapDirectory_t& directory, const mpl::IntersectionRange_t& search,
                   std::vector<MDB_mdr_iinfo_type>& hits, const CancelCheck_t& cancelled) const override;

private:
    PlaceAddressStrategy_t keep_;
};

// The strategy for the level of the first candidate: city, state or country (with the names
// typed), else every hit.
std::unique_ptr<AddressStrategy_t> MakeAddressStrategy(std::uint8_t level, const std::string& state,
                                                       const std::string& country);
std::unique_ptr<IntersectionStrategy_t> MakeIntersectionStrategy(std::uint8_t level, const std::string& state,
                                                                 const std::string& country);

// Throws glo::Terminate_t when cancelled says so.
void CheckCancel(const CancelCheck_t& cancelled, const char* sourceFile, unsigned line);

} // namespace fnd

#endif
