#ifndef TOOLS_MAPGEN_MAPGENSEARCH_H
#define TOOLS_MAPGEN_MAPGENSEARCH_H
// MapgenSearch.h - the search index of a product made from an OpenStreetMap extract: its places
// (place=* nodes), named streets (each street name once per nearest place), points of interest
// by category, postal codes and the addresses of addr:* nodes, written as the product's search
// index image next to its maps.

#include "MapgenProduct.h"

#include "support/SUP_MapSearch.h"
#include "support/SUP_MapSrt.h"

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace mapgen {

struct SearchPlace_t {
    std::string name;   // UTF-8
    std::string place;  // the place=* value
    support::RnPos_t pos;
    // The region: the administrative area of the lowest admin_level from 3 to 6 that holds the
    // place (a state, a province, a district), else the one its is_in:state, :province, :region
    // or :county tag names, "" none.
    std::string region;
};

struct SearchStreet_t {
    std::string name;
    support::RnPos_t pos;  // a point of the way
    // The box of the way's nodes (south-west and north-east corners): the maps it lies in.
    support::RnPos_t low{INT32_MAX, INT32_MAX}, high{INT32_MIN, INT32_MIN};
};

struct SearchPoi_t {
    std::string name;
    std::uint8_t group = 0, subtype = 0;
    support::RnPos_t pos;
};

struct SearchAddress_t {
    std::string street, number, postcode;
    support::RnPos_t pos;
};

struct SearchData_t {
    std::string country;  // name of the admin_level=2 boundary, if the extract has one
    std::vector<SearchPlace_t> places;
    std::vector<SearchStreet_t> streets;  // one per named way
    std::vector<SearchPoi_t> pois;
    std::vector<SearchAddress_t> addresses;
};

// Point categories of the extract's tags: a group and an index in it (PoiMapType and
// PoiIndexCategory give the maps' and the index's codes of them).
struct PoiCategory_t {
    const char* key;
    const char* value;
    std::uint8_t group, subtype;
};
const std::vector<PoiCategory_t>& PoiCategories();

// Reads the search content of the extract; throws std::runtime_error when it cannot.
SearchData_t ReadSearchData(const std::string& path);
// ReadOsm and ReadSearchData in one: the extract is parsed once for both.
Extract_t ReadOsmAndSearchData(const std::string& path, SearchData_t* data);

// The index description: map numbers by the grid cell each item lies in (plans from the
// product), names in code page 1252; streets of the same name near the same place once.
// With labels (per plan: the label offset of each text in that map), each street names its
// label in a map that has it, for the address search there.
// With maps (per plan: what the map holds), each point of interest names its object in the
// map that holds it (MapSummary_t::pointObjects), and each postal code of a map is an
// address-data record naming its group of the map's suffix table (MapSummary_t::postalGroups).
// With inputs, the houses, places and postal codes that the maps were made with from the same
// content (HouseAddresses and HousePlaceInputs of it) are taken instead of being made again, and
// the content's addresses are not read (they may have been freed).
struct SearchInputs_t {
    const std::vector<HouseAddress_t>* houses = nullptr;
    const std::vector<HousePlace_t>* places = nullptr;
    const std::vector<HousePostal_t>* postals = nullptr;
};
support::SearchIndexContent_t SearchContent(const SearchData_t& data, const std::vector<support::RnMap_t>& plans,
                                      const std::string& fallbackCountry,
                                      const std::vector<std::map<std::string, std::uint32_t>>* labels = nullptr,
                                      const std::vector<const MapSummary_t*>* maps = nullptr,
                                      const SearchInputs_t* inputs = nullptr);

// The map point type and subtype of a point of a category (group, index in the group), and the
// index's category code and subtype of it (the find dialogs' categories: food 2, lodging 3,
// attractions 4, entertainment 5, shopping 6, services and transport 7, community 8); the
// index's subtype of a place (category 1) by its place=* value.
std::pair<std::uint8_t, std::uint8_t> PoiMapType(std::uint8_t group, std::uint8_t index);
std::pair<std::uint8_t, std::uint8_t> PoiIndexCategory(std::uint8_t group, std::uint8_t index);
std::uint8_t PlaceIndexSubtype(const std::string& place);

// The places and points of interest of the search content that the extract's drawn points do
// not include (a place kind or category the maps do not draw, a point of interest that is an
// area), added as points of the detailed level, so that each has an object in its map.
void AddSearchPoints(const SearchData_t& data, Extract_t* extract);

// The addresses of the content that name a street and a number.
std::vector<HouseAddress_t> HouseAddresses(const SearchData_t& data);
// The same, taken out of the content: its addresses are moved into the list and freed (for a
// caller that needs no more of them, without a second copy of every address).
std::vector<HouseAddress_t> TakeHouseAddresses(SearchData_t* data);
// The places and postal codes of the content, in the order the maps and the index number them.
void HousePlaceInputs(const SearchData_t& data, std::vector<HousePlace_t>* places, std::vector<HousePostal_t>* postals);

// The sort table of the index: the letters of code page 1252 compare at the primary level as
// ICU's German transliteration to ASCII (de-ASCII) writes them: the sharp s as "ss", the umlauts
// as "ae", "oe", "ue", the Nordic and French letters as their base letters or ligature pairs
// (a ring "a", o slash "o", ash "ae", oe "oe", e acute "e"). A name is so found however its
// letters are typed; the accent (level 1) and the case (level 2) order what is equal below.
// Digits sort before letters; other characters are ignorable.
support::SrtSection_t SearchSrtSection();
// The product's one sort table (SRT bytes of SearchSrtSection): the search index's and every
// map's. The find library reads the maps through the index with the index's table, so the maps'
// sorted tables (the road-name tables of the address search) are sorted by it as well.
const std::string& ProductSortTable();

struct SearchSummary_t {
    std::string image;  // path of the index image
    std::uint32_t cities = 0, streets = 0, pois = 0, postals = 0;
    std::uint64_t bytes = 0;
};
// Writes <folder>/product/maps/SEARCH.img with SEARCH.MDR and its sort table SEARCH.SRT.
// The plans of the product need only their numbers and boxes. Inputs as for SearchContent.
SearchSummary_t WriteSearchIndex(const SearchData_t& data, const Summary_t& product, const Options_t& options,
                                 const SearchInputs_t* inputs = nullptr);

// The product of an extract with its search index as velmor-mapgen makes it: house numbers,
// places and postal codes in the maps, the index's places and points drawn, the index written.
// options gives the folder, the name and the grid.
Summary_t MakeIndexedProduct(const std::string& extractPath, Options_t options);

} // namespace mapgen

#endif
