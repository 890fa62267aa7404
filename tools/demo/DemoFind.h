#ifndef TOOLS_DEMO_DEMOFIND_H
#define TOOLS_DEMO_DEMOFIND_H
// DemoFind.h - velmor-demo find DIR KIND TEXT...: a name search over the search index of the
// product made in DIR (velmor-mapgen), printing what it finds as a user would see it.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace demo {

// KIND: city, street, point, postal (or "postal code"). Returns the exit status: 0 with hits,
// 1 on failure or when nothing is found, 2 for a bad command line.
int RunFind(int argc, char** argv, std::ostream& out, std::ostream& err);

// The address search over a folder's product: a street (code page 1252) found by its name in
// the search index, the house number placed on the street's roads in the maps.
struct AddressHit_t {
    std::string street;       // code page 1252
    std::uint32_t mapId = 0;
    std::int32_t lat = 0, lon = 0;  // semicircles: at the house where the map has its point
    bool exact = false;       // the number itself, not the nearest one
    bool atHouse = false;     // at the house's address point, not on the road
    // The number's place on its road (where a route to it ends), semicircles; 0, 0 when the
    // road cannot be read.
    std::int32_t roadLat = 0, roadLon = 0;
};
struct StreetHit_t {
    std::string name;         // code page 1252
    std::uint32_t mapId = 0;  // of the road that places it (else of the index record)
    std::uint32_t records = 1;
    bool placed = false;
    std::int32_t lat = 0, lon = 0;  // semicircles
};
// A city or a point of interest found by name, at the point that stands for it in its map.
struct PlaceHit_t {
    std::string name, region, country;  // code page 1252; region and country of cities
    std::uint32_t mapId = 0;  // of the map that places it (else of the index record)
    std::uint32_t records = 1;
    bool placed = false;
    std::int32_t lat = 0, lon = 0;  // semicircles
};
struct IntersectionHit_t {
    std::string first, second;  // the streets' names, code page 1252
    std::uint32_t mapId = 0;
    std::int32_t lat = 0, lon = 0;  // semicircles
    bool exact = false;  // both roads carry the streets' own names
};
class AddressFinder_t {
public:
    // Throws std::runtime_error when the index or a map does not open.
    explicit AddressFinder_t(const std::string& folder);
    ~AddressFinder_t();
    AddressFinder_t(const AddressFinder_t&) = delete;
    AddressFinder_t& operator=(const AddressFinder_t&) = delete;
    // The best hits first; an engine status (0 found, 3 nothing found).
    // With a city or a postal code given (code page 1252, "" none), only the numbers in that
    // city or with that postal code; 3 also when the index does not know the city or code.
    int Find(const std::string& street, const std::string& number, std::vector<AddressHit_t>* hits,
             const std::string& city = "", const std::string& postal = "");
    // The streets whose names begin with the text (code page 1252), at most max, each placed
    // at the middle of the first line of a road in its first map that carries its name
    // (placed false when no road does). An engine status (0 found, 3 nothing found).
    int FindStreets(const std::string& text, std::vector<StreetHit_t>* hits, std::size_t max);
    // The cities (cities true) or points of interest whose names begin with the text, at most
    // max, each placed at the point of the first record of its run that has one. A status as
    // FindStreets gives.
    int FindPlaces(const std::string& text, bool cities, std::vector<PlaceHit_t>* hits, std::size_t max);
    // The texts of the index's address-data records (code page 1252), with the id of each
    // record's map, as the name lookup makes them (from the maps' postal-code suffix tables
    // when the index keeps no names). An engine status.
    int AddressDataTexts(std::vector<std::pair<std::uint32_t, std::string>>* texts);
    // Where two streets (code page 1252, each the street of that name, else the first whose
    // name begins so) meet, best first. An engine status (0 found, 3 nothing found).
    int FindIntersections(const std::string& first, const std::string& second, std::vector<IntersectionHit_t>* hits);

private:
    struct Impl_t;
    std::unique_ptr<Impl_t> impl_;
};

} // namespace demo

#endif
