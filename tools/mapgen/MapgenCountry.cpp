// MapgenCountry.cpp - a generated country as an extract.

#include "MapgenCountry.h"

#include <algorithm>
#include <cstdlib>

namespace mapgen {

namespace {

// Drawn levels by road class: motorways on all levels, main roads down to the middle one.
std::uint8_t CountryLevels(std::uint8_t roadClass)
{
    // The tests run from the highest class down, since the second would also accept class 7. Class
    // 8 gets all three level bits, class 5 two and class 3 only the detailed one.
    if (roadClass >= 7) return kDetailed | kMiddle | kOverview;
    if (roadClass >= 4) return kDetailed | kMiddle;
    return kDetailed;
}

bool CountryNumber(const std::string& text, std::size_t& at, long low, long high, long* out)
{
    // strtol alone would skip leading blanks and accept a sign, so the first character must be a
    // digit.
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str() + at, &end, 10);
    // Moves past the digits even when the value is refused; the caller then stops. A number too
    // long for a long comes back as LONG_MAX and fails the range test.
    at = static_cast<std::size_t>(end - text.c_str());
    *out = v;
    return v >= low && v <= high;
}

} // namespace

// Steps through the text with one shared position. For "16x16x63" it reads 16, an x, 16, an x and
// 63, ending at position 8, the length of the text. The options are written only after all three
// numbers pass, so a refused text leaves them as they were.
bool ParseCountry(const std::string& text, support::CountryOptions_t& options)
{
    std::size_t at = 0;
    long x = 0, y = 0, s = 0;
    if (!CountryNumber(text, at, 1, 64, &x) || at >= text.size() || text[at++] != 'x') return false;
    if (!CountryNumber(text, at, 1, 64, &y) || at >= text.size() || text[at++] != 'x') return false;
    if (!CountryNumber(text, at, 2, 250, &s) || at != text.size()) return false;
    options.townsX = static_cast<std::uint32_t>(x);
    options.townsY = static_cast<std::uint32_t>(y);
    options.streets = static_cast<std::uint32_t>(s);
    return true;
}

Extract_t CountryExtract(const support::CountryOptions_t& options)
{
    Extract_t e;
    e.network = support::GeneratedCountry(options);
    const support::RoadNetwork_t& net = e.network;
    for (std::size_t i = 0; i < net.roads.size(); ++i) {
        const support::RnRoad_t& r = net.roads[i];
        // The three vectors grow together, so index i means road i in each; way numbers start at
        // 1.
        e.roadWays.push_back(static_cast<std::int64_t>(i + 1));
        e.roadRefs.push_back(r.roadClass >= 5 && !r.names.empty() ? r.names.front() : std::string());
        e.roadLevels.push_back(CountryLevels(r.roadClass));
    }
    // The box starts from the first junction and widens from there, so the network must hold at
    // least one.
    e.north = e.south = net.junctions.front().lat;
    e.east = e.west = net.junctions.front().lon;
    for (const support::RnPos_t& p : net.junctions) {
        e.north = std::max(e.north, p.lat);
        e.south = std::min(e.south, p.lat);
        e.east = std::max(e.east, p.lon);
        e.west = std::min(e.west, p.lon);
    }
    e.nodesRead = net.junctions.size();
    e.waysRead = net.roads.size();
    return e;
}

} // namespace mapgen
