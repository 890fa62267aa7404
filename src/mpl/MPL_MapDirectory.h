#ifndef MPL_MAPDIRECTORY_H
#define MPL_MAPDIRECTORY_H
// MPL_MapDirectory.h - place filters over a product's map directory (its search index): before
// a street, address or point search, the maps that hold the place the user named. A filter is a
// list of place groups, each one place (a city, a state, a country, or no place: all maps) with
// the set of the directory's map numbers (from 1) whose data holds it.
//
// The filters read the directory through CscDirectoryIntf_t: its map count and the few searches
// and record reads a filter needs.

#include "mpl/MPL_ImageLocation.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct MDB_mdr_type;

namespace mpl {

using MapNumberSet_t = std::set<std::uint32_t>;

struct CscFilterInfo_t {
    static constexpr std::uint8_t kAllMaps = 0, kCity = 1, kState = 3, kCountry = 4;
    std::uint8_t kind = kAllMaps;
    std::uint32_t placeId = 0;
    std::uint32_t countryId = 0;
    std::uint32_t reserved = 0;
    MapNumberSet_t maps;

    // Same kind and: a city by its place id, a state by its place and country ids, a country by
    // its country id; two all-maps groups are the same place. Groups of different kinds fail an
    // assertion.
    bool IsSamePlace(const CscFilterInfo_t& other) const;
};

// What the filters read of a map directory.
class CscDirectoryIntf_t {
public:
    virtual ~CscDirectoryIntf_t() = default;
    virtual std::uint32_t MapCount() const = 0;
    // The record numbers of the cities of that name within the group's maps.
    virtual std::vector<std::uint32_t> SearchCities(const std::string& city, const CscFilterInfo_t& group) = 0;
    // The run of city records of a found city: its first record and the count.
    virtual std::pair<std::uint32_t, std::uint32_t> CityRun(std::uint32_t record) = 0;
    virtual std::uint32_t CityMapNumber(std::uint32_t record) = 0;
    // The postal codes of that text within the maps: each its first record and count.
    virtual std::vector<std::pair<std::uint32_t, std::uint32_t>> SearchPostalCodes(const std::string& code,
                                                                                 const MapNumberSet_t& maps) = 0;
    virtual std::uint32_t PostalCodeMapNumber(std::uint32_t record) = 0;

    // The directory's plain country and region lists: each record's map number, its place id
    // (the same for the same place in every map) and its name; a region also names its country.
    struct PlaceRecord_t {
        std::uint32_t map = 0;
        std::uint32_t placeId = 0;
        std::string name;
        std::uint32_t countryId = 0;
        std::string countryName;
    };
    virtual std::vector<PlaceRecord_t> Countries() = 0;
    virtual std::vector<PlaceRecord_t> Regions() = 0;
    // Whether two names are the same in the directory's sort order (case and accents aside).
    virtual bool SameName(const std::string& a, const std::string& b) = 0;
};

class CscFilter_t {
public:
    virtual ~CscFilter_t() = default;

    // One group of all maps 1 to the directory's map count; sets the found flag.
    void SelectAll(const CscDirectoryIntf_t& directory);
    bool IsFound() const noexcept { return found_; }
    // The kind of the first group (0 without groups).
    std::uint8_t Kind() const noexcept { return groups_.empty() ? 0 : groups_.front().kind; }
    // Each group keeps only the maps of the set; one that would keep none takes the whole set.
    void Restrict(const MapNumberSet_t& maps);
    std::vector<CscFilterInfo_t>::const_iterator begin() const noexcept { return groups_.begin(); }
    std::vector<CscFilterInfo_t>::const_iterator end() const noexcept { return groups_.end(); }
    std::size_t Size() const noexcept { return groups_.size(); }
    // The maps join the first group of the same place, or a new group.
    void AddToGroup(const CscFilterInfo_t& key, std::uint32_t map);
    void AddGroup(const CscFilterInfo_t& key, const MapNumberSet_t& maps);

protected:
    void SetFound() noexcept { found_ = !groups_.empty(); }

private:
    std::vector<CscFilterInfo_t> groups_;
    bool found_ = false;
};

// The cities of the name within the maps of the enclosing filter (state and country names; all
// maps when they name nothing found): one group per city with the maps of its records.
class CityFilter_t : public CscFilter_t {
public:
    CityFilter_t(CscDirectoryIntf_t& directory, const std::string& city, const CscFilter_t& enclosing);
};

// The postal codes of the text within the maps of the enclosing filter: each code's maps join
// the enclosing group's place. Without a country the filter is empty.
class PostalCodeFilter_t : public CscFilter_t {
public:
    PostalCodeFilter_t(CscDirectoryIntf_t& directory, const std::string& postalCode, const std::string& country,
                       const CscFilter_t& enclosing);
};

// The countries of that name: one group per country with the maps that list it.
class CountryFilter_t : public CscFilter_t {
public:
    CountryFilter_t(CscDirectoryIntf_t& directory, const std::string& country);
};

// The states (regions) of that name, within the named country when one is given: one group per
// state and country.
class StateFilter_t : public CscFilter_t {
public:
    StateFilter_t(CscDirectoryIntf_t& directory, const std::string& state, const std::string& country);
};

// The filter of the most precise place named: postal code (with a country), else city, else
// state, else country; an empty filter (not found) when none names anything found.
CscFilter_t MakeCscFilter(CscDirectoryIntf_t& directory, const std::string& postalCode, const std::string& city,
                          const std::string& state, const std::string& country);

// A country or state the directory's name search found, as the autocomplete lists show it. Its
// texts are in the directory's code page, as the engine reads them.
struct FoundPlace_t {
    std::string name;
    std::uint32_t labelOffset = 0;
    std::uint32_t entry = 0;
    bool secondForm = false;  // matched through the form after the label's separator (an abbreviation)
};

// What the found-place texts read: a form of the record's label (0 the first, 0x80 the second),
// whether two names are the same in the directory's sort order, and the directory's code page.
class FoundPlaceLabels_t {
public:
    static constexpr std::uint32_t kFirstForm = 0, kSecondForm = 0x80;
    virtual ~FoundPlaceLabels_t() = default;
    virtual std::string Label(const FoundPlace_t& place, std::uint32_t form) = 0;
    virtual bool SameName(const std::string& a, const std::string& b) = 0;
    virtual std::uint16_t CodePage() const = 0;
};

// The text a list searches by: with flag 0x800 and a place matched through its first form, the
// name folded into mixed case; otherwise the name as it is.
std::string FoundPlaceSearchText(const FoundPlace_t& place, FoundPlaceLabels_t& labels, std::uint32_t flags);
// The text a list shows: the name with its other form in string 6664 ("name (other form)") when
// the other form is there and differs; else the name alone (folded unless it was matched
// through its second form).
std::string FoundPlaceDisplayName(const FoundPlace_t& place, FoundPlaceLabels_t& labels);

struct MDB_mdr_type_holder_t;

// A product's search index opened through an image location: its name searches, and the reads
// the place filters need. Names in and out are UTF-8; the index keeps them in its code page.
// Used by one thread at a time.
class MapDirectory_t : public CscDirectoryIntf_t {
public:
    // Opens "<name>.MDR" with the sort table "<name>.SRT" of the image; a failure throws
    // MdbException_t naming the image.
    MapDirectory_t(const ImageLocation_t& image, const std::string& name, std::uint32_t codePage = 1252);
    ~MapDirectory_t() override;
    MapDirectory_t(const MapDirectory_t&) = delete;
    MapDirectory_t& operator=(const MapDirectory_t&) = delete;

    struct Found_t {
        std::string name;
        std::uint32_t record = 0;     // first record of the found run
        std::uint32_t mapNumber = 0;
        std::uint32_t mapId = 0;
        std::uint32_t runCount = 0;
    };
    // The cities (streets) whose names start with the text, in index order, at most max of them;
    // with maps, only those in these maps.
    std::vector<Found_t> FindCities(const std::string& text, std::size_t max, const MapNumberSet_t* maps = nullptr);
    std::vector<Found_t> FindStreets(const std::string& text, std::size_t max);

    std::uint32_t MapCount() const override;
    std::vector<std::uint32_t> SearchCities(const std::string& city, const CscFilterInfo_t& group) override;
    std::pair<std::uint32_t, std::uint32_t> CityRun(std::uint32_t record) override;
    std::uint32_t CityMapNumber(std::uint32_t record) override;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> SearchPostalCodes(const std::string& code,
                                                                         const MapNumberSet_t& maps) override;
    std::uint32_t PostalCodeMapNumber(std::uint32_t record) override;
    std::vector<PlaceRecord_t> Countries() override;
    std::vector<PlaceRecord_t> Regions() override;
    bool SameName(const std::string& a, const std::string& b) override;

    // The engine's context of the index, for the searches the library does not wrap.
    MDB_mdr_type* Engine() noexcept;

private:
    std::string RefText(std::uint32_t map, std::uint32_t ref);
    std::unique_ptr<MDB_mdr_type_holder_t> mdr_;
    std::uint32_t codePage_;
};

} // namespace mpl

#endif
