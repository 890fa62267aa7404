#ifndef MPL_MAPDIRECTORY_H
#define MPL_MAPDIRECTORY_H
// MPL_MapDirectory.h - place filters over a product's map directory (its search index): before
// a street, address or point search, the maps that hold the place the user named. A filter is a
// list of place groups, each one place (a city, a state, a country, or no place: all maps) with
// the set of the directory's map numbers (from 1) whose data holds it.
//
// The filters read the directory through CscDirectoryIntf_t: its map count and the few searches
// and record reads a filter needs.

#include "glo/GLO_SearchIter.h"
#include "mapengine/queries/MDB_AddrSearch.h"
#include "mapengine/queries/MDB_Isect.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Utilities.h"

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

// Code-page 1252 letters: their upper and lower case and whether a byte is a letter or a digit,
// from the Unicode properties of the character the byte stands for (no process locale).
std::uint8_t Cp1252Upper(std::uint8_t byte) noexcept;
std::uint8_t Cp1252Lower(std::uint8_t byte) noexcept;
bool Cp1252IsAlnum(std::uint8_t byte) noexcept;

// The index's display form of an upper-case name, in place over [begin, end) of single-byte
// text: words in mixed case, small words ("OF", "THE", ...) in lower case unless first, a few
// abbreviations ("NW", "USA", ...) kept, "MC" names as "McDonald", a letter after an apostrophe
// in upper case unless it ends the word. Only for code page 1252 (0 counts as 1252) when the
// program's own code page is 1252 too; otherwise nothing changes.
void FoldSearchText(char* begin, char* end, std::uint16_t codePage);

// The name order and equality of the find dialogs over an index's sort table (null: byte
// order): the common part compared by the table, the shorter name first when it is equal;
// names of different length are never equal.
bool LabelLess(const MDB_srt_type* table, const std::string& a, const std::string& b);
bool LabelEqual(const MDB_srt_type* table, const std::string& a, const std::string& b);

// --- the searches of the index: criteria and found records

// A street the street search found: its record in the street list, its name (UTF-8, as the
// index writes it), its map and the engine's state at that record, from which the address and
// intersection searches take the street's records in every map.
struct FoundStreet_t {
    std::uint32_t record = 0;
    std::uint32_t mapNumber = 0;
    std::string name;
    MDB_mdr_street_type street;
    MDB_mdr_search_type at;  // name buffers cleared
};
struct StreetCriteria_t {
    std::string name;  // UTF-8
    std::vector<std::uint32_t> maps;  // map numbers, empty for every map
    std::uint32_t mode = 3;  // 3: names that begin with the text; 0: from the first not below it on
};
struct FoundCity_t {
    std::uint32_t record = 0;
    std::uint32_t mapNumber = 0;
    std::uint32_t runCount = 0;
    std::string name, region, country;
};
// A postal code of the index by name: its first record (the run of the code's records, one per
// map that has it, follows) and the code as the index spells it.
struct FoundPostalCode_t {
    std::uint32_t record = 0;
    std::uint32_t runCount = 0;
    std::string name;
};
struct CityCriteria_t {
    std::string name;
    std::vector<std::uint32_t> maps;
    std::uint32_t mode = 3;
};
struct AddressCriteria_t {
    std::string houseNumber;  // as typed
    FoundStreet_t street;
    std::int32_t city = -1;    // a city record of the index, -1 for any
    std::int32_t postal = -1;  // a postal-code record, -1 for any
    std::vector<std::uint32_t> maps;
};
struct IntersectionCriteria_t {
    FoundStreet_t first, second;
    std::int32_t city = -1;
    std::int32_t postal = -1;
    std::vector<std::uint32_t> maps;
};

// A point search of the index: points whose names begin with the text (mode 3) or from the
// first name not below it on (mode 0), of the category codes given (each with its subtype bits,
// all bits for every subtype; none: every point), in the maps given (none: all), in the place
// given (level and ids of a place filter's group: 0 anywhere, 1 a city record, 3 a state's
// region and country references, 4 a country's reference).
struct FeatureCriteria_t {
    std::string name;  // UTF-8
    std::vector<std::pair<std::uint16_t, std::uint32_t>> types;
    std::uint32_t restriction[4] = {};
    std::vector<std::uint32_t> maps;
    std::uint32_t mode = 3;
    std::uint8_t level = 0;
    std::uint32_t placeId = 0, countryId = 0;
};
// A point the search found: its record (1-based) and the record as the index keeps it, its
// name (UTF-8), and the category code and subtype of the type entry that matched (0 and 0 for a
// search without type entries).
struct FoundFeature_t {
    std::uint32_t record = 0;
    MDB_mdr_poi_type poi;
    std::string name;
    std::uint8_t type = 0, subtype = 0;
};

// A country or state of the index's name lists: its name (UTF-8), the index's reference of its
// label, its entry (0 in indexes without entries) and whether the name is the alternate one.
struct FoundCountry_t {
    std::string name;
    std::uint32_t labelReference = 0;
    std::uint32_t index = 0;
    bool alternate = false;
};
using FoundState_t = FoundCountry_t;
// nameSet: 0 the names, 128 the alternate names, 16 both (merged in name order, of equal names
// the plain one first). mode 0: from the first name not below the text to the end of the list;
// any other mode: the names equal to it.
struct CountryCriteria_t {
    std::string name;
    std::uint32_t nameSet = 0;
    std::uint32_t mode = 0;
};
using StateCriteria_t = CountryCriteria_t;

// The search of a name list (sorted by LabelLess; names in UTF-8, compared in the code page).
// A name set other than 0, 16 and 128 fails an assertion.
std::vector<FoundCountry_t> SearchNameLists(const MDB_srt_type* table, std::uint16_t codePage,
                                            const std::vector<FoundCountry_t>& names,
                                            const std::vector<FoundCountry_t>& alternates, const CountryCriteria_t& criteria);

// Workspaces of the searches (the iterators own them).
struct StreetSearch_t {
    char name[256] = {};
    MDB_mdr_search_type ws;
    std::vector<std::uint32_t> maps;
    StreetSearch_t() = default;
    StreetSearch_t(const StreetSearch_t& other) : ws(other.ws), maps(other.maps) { Rebind(); }
    StreetSearch_t& operator=(const StreetSearch_t& other);
    void Rebind();
};
struct CitySearch_t {
    char name[256] = {};
    char region[128] = {};
    char country[128] = {};
    MDB_mdr_search_type ws;
    std::vector<std::uint32_t> maps;
    CitySearch_t() = default;
    CitySearch_t(const CitySearch_t& other) : ws(other.ws), maps(other.maps) { Rebind(); }
    CitySearch_t& operator=(const CitySearch_t& other);
    void Rebind();
};
struct FeatureSearch_t {
    char name[256] = {};
    MDB_mdr_search_type ws;
    std::vector<std::uint32_t> maps;
    std::vector<MDB_mdr_type_filter_type> types;
    std::vector<std::uint16_t> codes;  // the category code of each type filter
    FeatureSearch_t() = default;
    FeatureSearch_t(const FeatureSearch_t& other) : ws(other.ws), maps(other.maps), types(other.types), codes(other.codes)
    {
        Rebind();
    }
    FeatureSearch_t& operator=(const FeatureSearch_t& other);
    void Rebind();
};
// The address and intersection searches find everything at once: at most kSlots hits, handed
// out one by one.
constexpr std::uint16_t kDirectorySlots = 150;
struct AddressSearch_t {
    std::vector<MDB_mdr_ainfo_type> hits;
    std::size_t next = 0;
};
struct IntersectionSearch_t {
    std::vector<MDB_mdr_iinfo_type> hits;
    std::size_t next = 0;
};

struct MDB_mdr_type_holder_t;
class MapDirectory_t;

using StreetRange_t = glo::SearchRange_t<FoundStreet_t, StreetSearch_t, StreetCriteria_t,
                                         glo::GetFirst_t<MapDirectory_t, FoundStreet_t, StreetSearch_t, StreetCriteria_t>,
                                         glo::GetNext_t<MapDirectory_t, FoundStreet_t, StreetSearch_t>>;
using CityRange_t = glo::SearchRange_t<FoundCity_t, CitySearch_t, CityCriteria_t,
                                       glo::GetFirst_t<MapDirectory_t, FoundCity_t, CitySearch_t, CityCriteria_t>,
                                       glo::GetNext_t<MapDirectory_t, FoundCity_t, CitySearch_t>>;
using FeatureRange_t = glo::SearchRange_t<FoundFeature_t, FeatureSearch_t, FeatureCriteria_t,
                                          glo::GetFirst_t<MapDirectory_t, FoundFeature_t, FeatureSearch_t, FeatureCriteria_t>,
                                          glo::GetNext_t<MapDirectory_t, FoundFeature_t, FeatureSearch_t>>;
using AddressRange_t =
    glo::SearchRange_t<MDB_mdr_ainfo_type, AddressSearch_t, AddressCriteria_t,
                       glo::GetFirst_t<MapDirectory_t, MDB_mdr_ainfo_type, AddressSearch_t, AddressCriteria_t>,
                       glo::GetNext_t<MapDirectory_t, MDB_mdr_ainfo_type, AddressSearch_t>>;
using IntersectionRange_t =
    glo::SearchRange_t<MDB_mdr_iinfo_type, IntersectionSearch_t, IntersectionCriteria_t,
                       glo::GetFirst_t<MapDirectory_t, MDB_mdr_iinfo_type, IntersectionSearch_t, IntersectionCriteria_t>,
                       glo::GetNext_t<MapDirectory_t, MDB_mdr_iinfo_type, IntersectionSearch_t>>;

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
    // The postal codes whose names begin with the text (all of them for an empty text), in the
    // index's order, each code once, at most max; bad data throws SearchException_t.
    std::vector<FoundPostalCode_t> SearchPostalCodeNames(const std::string& text, std::size_t max);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> SearchPostalCodes(const std::string& code,
                                                                         const MapNumberSet_t& maps) override;
    std::uint32_t PostalCodeMapNumber(std::uint32_t record) override;
    std::vector<PlaceRecord_t> Countries() override;
    std::vector<PlaceRecord_t> Regions() override;
    bool SameName(const std::string& a, const std::string& b) override;

    // The engine's context of the index, for the searches the library does not wrap.
    MDB_mdr_type* Engine() noexcept;

    // The product whose maps the index lists (its code); the address and intersection searches
    // and the find results open those maps.
    void SetProduct(std::uint32_t productCode, const ProductSources_t& sources = ProductSources_t::Standard());
    std::uint32_t GetProductCode() const noexcept { return productCode_; }
    std::uint16_t GetCodePage() const noexcept { return static_cast<std::uint16_t>(codePage_); }
    const MDB_srt_type* GetSortTable() const noexcept;

    // The name under a label reference of the index (UTF-8); flag 0x800 folds it into its
    // display form, the others go to the engine (0x80 the form after the separator). A
    // reference of -1 or 0 (none) gives the empty text. MdbException_t when it cannot be read.
    std::string GetLabel(std::uint32_t reference, std::uint32_t flags);
    // The map id of a map number (1-based); MdbException_t for a number outside the list or a
    // record of id 0. The number of a map id; MdbException_t when the list does not hold it.
    std::uint32_t GetMapId(std::uint32_t mapNumber);
    std::uint32_t FindMapRecord(std::uint32_t mapId);
    // The map of a map number, opened for the product (the product's map index, else its
    // images); MapException_t when it is not installed.
    Map_t OpenMap(std::uint32_t mapNumber);
    bool IsMapInstalled(std::uint32_t mapId);

    // The searches. Making a range reads nothing; its begin runs the search. The name searches
    // yield nothing for a text no name begins with; any other engine failure throws
    // SearchException_t (first) or MdbException_t (later). The address and intersection
    // searches yield nothing when the street is not found, the engine finds nothing or it was
    // stopped by the progress callback; bad data throws SearchException_t.
    StreetRange_t SearchStreets(const StreetCriteria_t& criteria);
    // The countries and states of the index by name: lists read once per opening.
    std::vector<FoundCountry_t> SearchCountries(const CountryCriteria_t& criteria);
    std::vector<FoundState_t> SearchStates(const StateCriteria_t& criteria);
    CityRange_t SearchCities(const CityCriteria_t& criteria);
    FeatureRange_t SearchFeatures(const FeatureCriteria_t& criteria);
    AddressRange_t SearchAddresses(const AddressCriteria_t& criteria);
    IntersectionRange_t SearchIntersections(const IntersectionCriteria_t& criteria);

    FoundStreet_t* GetFirstStreet(StreetSearch_t& ws, const StreetCriteria_t& criteria);
    void GetNextStreet(FoundStreet_t*& current, StreetSearch_t& ws);
    FoundCity_t* GetFirstCity(CitySearch_t& ws, const CityCriteria_t& criteria);
    void GetNextCity(FoundCity_t*& current, CitySearch_t& ws);
    FoundFeature_t* GetFirstFeature(FeatureSearch_t& ws, const FeatureCriteria_t& criteria);
    void GetNextFeature(FoundFeature_t*& current, FeatureSearch_t& ws);
    // The index holds points of interest; it holds the cities as points of category 1 too (its
    // first point category is 1), so that cities are found by the point search.
    bool HasFeatures();
    bool HasCityFeatures();
    // The index holds streets (addresses and intersections can be searched); postal codes.
    bool HasStreets();
    bool HasPostalCodes();
    MDB_mdr_ainfo_type* GetFirstAddress(AddressSearch_t& ws, const AddressCriteria_t& criteria);
    void GetNextAddress(MDB_mdr_ainfo_type*& current, AddressSearch_t& ws);
    MDB_mdr_iinfo_type* GetFirstIntersection(IntersectionSearch_t& ws, const IntersectionCriteria_t& criteria);
    void GetNextIntersection(MDB_mdr_iinfo_type*& current, IntersectionSearch_t& ws);

private:
    std::string RefText(std::uint32_t map, std::uint32_t ref);
    std::vector<MDB_mdr_cand_street_type> Candidates(const FoundStreet_t& street, const std::vector<std::uint32_t>& maps);
    void PlaceBesideRoads(AddressSearch_t& ws);
    struct NameLists_t {
        bool loaded = false;
        std::vector<FoundCountry_t> names, alternates;
    };
    void LoadNameLists(bool states, NameLists_t& lists);
    NameLists_t countries_, states_;
    struct MapSource_t;
    std::unique_ptr<MDB_mdr_type_holder_t> mdr_;
    std::uint32_t codePage_;
    std::uint32_t productCode_ = 0;
    std::unique_ptr<MapSource_t> maps_;
};

// The one directory of the process, open for the product of that code when the product has a
// search index (its family's "MDR" image, else "SEARCH.img" among its maps); null when it has
// none or for code 0. A request for the product already open returns the directory as it is.
// When opening fails the directory is left closed (the next request tries again) and the error
// thrown.
MapDirectory_t* OpenMapDirectoryForProduct(std::uint32_t productCode);
void CloseMapDirectory();

} // namespace mpl

#endif
