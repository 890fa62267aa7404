#ifndef TESTS_SUPPORT_SUP_MAPSEARCH_H
#define TESTS_SUPPORT_SUP_MAPSEARCH_H
// SUP_MapSearch.h - writes a product's search index (MDR file) from a description of the
// places, streets, points of interest and postal codes of its maps: the sorted tables, their
// cross lists and name indexes, names stored in the index. Record numbers of what was written
// come back, so that a test can check a search against the content that produced the index.

#include "support/SUP_MapFiles.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace support {

struct SxCountry_t {
    std::string name;
    std::uint32_t map = 1;     // 1-based map number (position in mapIds)
    std::uint16_t index = 1;   // the country's index in that map
};

struct SxRegion_t {
    std::string name;
    std::uint32_t map = 1;
    std::uint16_t index = 1;
    std::uint16_t country = 0;  // the country's index in the same map
};

struct SxCity_t {
    std::string name;
    std::uint32_t map = 1;
    std::uint16_t index = 1;    // the city's index in the map's city table
    std::uint16_t region = 0;   // region index in the map, 0: none
    std::uint16_t country = 0;  // country index in the map when there is no region
    std::uint32_t label = 0;
    // The record's trailing byte (bit 7 primary, bit 6 listed, bits 0-5 the language), -1 none;
    // when any city has one, every record carries it (0xC0 for the others).
    std::int16_t trailer = -1;
};

struct SxStreet_t {
    std::string name;
    std::uint32_t map = 1;
    std::int32_t city = -1;  // index into cities, -1 none
    std::uint32_t label = 0;
    std::uint8_t nameStart = 0;  // leading characters that are not indexed ("Via " of "Via Roma")
};

struct SxPoi_t {
    std::string name;
    std::uint32_t map = 1;
    std::uint8_t group = 0;   // type group (section 9), 0: none
    std::uint8_t subtype = 0; // 0 to 31
    std::int32_t city = -1;   // index into cities, -1 none
    std::uint32_t object = 0; // subdivision * 65536 + index
    std::uint32_t label = 0;
};

struct SxPostal_t {
    std::string code;
    std::uint32_t map = 1;
    std::uint32_t id = 1;
};

// An address-data record (section 35): a postal code's text as the group and entry of its map's
// postal-code suffix table give it.
struct SxAddressData_t {
    std::uint32_t map = 1;
    std::uint32_t group = 0;  // byte offset of the group in the map's suffix table
    std::uint16_t entry = 0;
    std::string text;         // kept in the names section
};

struct SearchIndexContent_t {
    std::vector<std::uint32_t> mapIds;  // ascending
    std::vector<SxCountry_t> countries;
    std::vector<SxRegion_t> regions;
    std::vector<SxCity_t> cities;
    std::vector<SxStreet_t> streets;
    std::vector<SxPoi_t> pois;
    std::vector<SxPostal_t> postals;
    // Address data: records of four 32-bit words (map, group, entry, name offset); with
    // addressNames the name lookup takes the text from the index, else from the map.
    std::vector<SxAddressData_t> addressData;
    bool addressNames = false;
    // Sort table file bytes the names are sorted by (written by the caller as <srtName>.SRT);
    // empty: byte order.
    std::string srt;
    std::uint16_t sortId = 1, sortVersion = 1;
    // Narrowing: name-prefix blocks (section 17) for cities, streets and points, or the name
    // indexes of streets and points (sections 8 and 12) when the blocks are off.
    bool prefixBlocks = true;
    bool nameIndexes = true;
    std::uint8_t indexPrefix = 3;  // characters of the section 8 and 12 prefixes
    // The map list with a block per map (section 1 records of id and block offset, flags bit 0):
    // each block lists the map's records of the points (list 0), points by category (1),
    // streets (2), cities (3), postal codes (4) and streets by city, region and country (5-7),
    // which a device image's copy of the index keeps when it keeps the map.
    bool perMapBlocks = false;
    // Street records (sections 7 and 20 to 22) with a one-byte partial-name field: bit 0 on the
    // first record of each name, the partial texts' indexes 0.
    bool partialFields = false;
    // Streets by city, region and country (sections 20 to 22) as references to the section 7
    // records (with partialFields, as the compact form needs them there; without prefixBlocks,
    // whose group numbers of sections 21 and 22 share flag bits with the compact form).
    bool compactStreetLists = false;
};

struct SearchIndexInfo_t {
    // Record numbers (1-based) of each item of the description, in its order.
    std::vector<std::uint32_t> cityRec, streetRec, poiRec, postalRec;
    std::vector<std::uint32_t> regionEntry, countryEntry;  // entries of sections 28 and 29
    std::vector<std::uint32_t> cityStreetRec;  // per street: its record in section 20, 0 none
};

Bytes_t BuildSearchIndex(const SearchIndexContent_t& indexContent, SearchIndexInfo_t* info = nullptr);

// One section of a hand-made index: its bytes and the descriptor fields its form has.
struct SxRawSection_t {
    Bytes_t bytes;
    std::uint16_t recSize = 0;
    std::uint32_t flags = 0;
    std::uint32_t word3 = 0;   // sections 10 and 17
    std::uint8_t format = 0;   // section 15
};
// An index of the given sections (1 to 38; others empty) behind a header of headerLength bytes
// (descriptors that it does not reach are left out).
Bytes_t BuildRawSearchIndex(const std::map<int, SxRawSection_t>& sections, std::uint16_t headerLength = 568,
                            std::uint16_t sortId = 1, std::uint16_t sortVersion = 1);

// A small product of three maps (ids 101, 102, 103): country Arland in every map and Brisk in
// map 3; regions North (map 1), South (map 2) and Hills (map 3, in Brisk); cities AB, AC, B,
// Riverton (in all three maps, under Arland without a region) and Hilltop; streets, points of
// interest in groups 2 and 3, and postal codes 9485, 9490 (in all three maps) and 9491.
SearchIndexContent_t SampleSearchContent();

// A map for the address and intersection searches: "Main St" (road 0, north over 200 units,
// numbers 2..20 even | 3..21 odd, city 5, postal code 9), "Cross Rd" (road 1, east, sharing
// road 0's middle point) and "Main St" again (road 2, far east, 30..40 | 31..41, city 6), with
// the NET road-name table. The map is named mapName in image.
struct SearchTestMap_t {
    std::shared_ptr<MemImage_t> image;
    std::string mapName;
    std::uint32_t main = 0, cross = 0;  // label offsets
    std::vector<std::uint32_t> roads;   // NET road offsets
};
SearchTestMap_t BuildSearchTestMap();

// Encodes a variable-length number of the index (the name-prefix block lengths).
void PutSearchVlen(Bytes_t& out, std::uint32_t value);

} // namespace support

#endif
