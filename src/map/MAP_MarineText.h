#ifndef MAP_MARINETEXT_H
#define MAP_MARINETEXT_H
// MAP_MarineText.h - the lists that describe marine points, lines, lights, lighted marks and
// other nautical objects by the kind of their auxiliary information, and the code tables of
// charts, colours and light characteristics. A code from the map outside its table reads as
// "unknown" (string 4569), never as an internal error.

#include "map/MAP_FeatureText.h"
#include "mat/MAT_UnitTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace map {

// The auxiliary information of the marine kinds, as far as the lists read it; label texts are
// read from the map beforehand (empty optional: no label).
struct MarineAux_t {
    int kind = 0;
    std::int32_t value = 0;  // kinds 2, 3, 6, 9
    int unitCode = 2;
    bool hasBearing = false; // kind 6
    bool hasValue = false;
    std::uint8_t flagsA = 0;
    std::uint8_t flagsB = 0;
    std::uint8_t characteristic = 0;  // kinds 7, 8
    std::uint8_t letter = 0;
    std::uint16_t period = 0;         // tenths of a second
    std::uint16_t bearing = 0xFFFF;   // tenths of a degree (kinds 6, 7)
    std::optional<std::string> label1, label2, label3;
    std::uint32_t height1 = 0, height2 = 0;
    int unitCode1 = 2, unitCode2 = 2;
    std::uint8_t count = 0;
    bool countVariant = false;
    bool flag = false;
    std::uint8_t objectColour = 0;    // kind 8
    std::uint8_t lightColour = 0;
    std::uint8_t category = 0;        // kind 9
    std::uint8_t valueKind = 0;
};

struct LightFlash_t {
    std::uint16_t first = 0, second = 0;  // tenths of a second
};
struct LightSector_t {
    std::uint16_t startBearing = 0, endBearing = 0;  // tenths of a degree
    std::uint8_t colour = 0;
    std::uint8_t range = 0;
};

struct MarineUnits_t {
    mat::DepthUnits_t depth = mat::DepthUnits_t::Metres;
    mat::ElevationUnits_t elevation = mat::ElevationUnits_t::Metres;
};

// Code tables.
std::string ChartTypeText(unsigned code);
std::string ChartFlagText(unsigned code);
std::string LightColourText(unsigned code);
std::string ObjectColourText(unsigned code);
std::string CharacteristicText(unsigned code);
std::string ChartDepthUnitText(unsigned code);

NameValueRows_t MarinePointRows(const std::string& name, const MarineAux_t& aux, const MarineUnits_t& units);
NameValueRows_t MarineLineRows(const std::string& name, const MarineAux_t& aux, const MarineUnits_t& units);
NameValueRows_t LightRows(const std::string& name, const MarineAux_t& aux, const std::vector<LightFlash_t>& flashes,
                          const std::vector<LightSector_t>& sectors, const MarineUnits_t& units);
NameValueRows_t LightedMarkRows(const std::string& name, const MarineAux_t& aux, const std::vector<LightFlash_t>& flashes);
// heightPoint: a point of type 0x104 with subtype 8 or 12 (its value is a height).
NameValueRows_t Kind9Rows(const std::string& name, const MarineAux_t& aux, bool heightPoint, const MarineUnits_t& units);

// A marine chart record with its label texts read from the map (empty optional: no label).
struct MarineChart_t {
    std::uint8_t chartDepthUnit = 0;
    std::uint8_t chartFlag = 0;
    std::uint8_t chartType = 0;
    std::optional<std::string> name, secondName, fourthLabel;
    std::string thirdLabel;
    std::int32_t latitude = 0, longitude = 0;  // semicircles
    std::uint32_t scale = 0;
    std::uint32_t date1 = 0, date2 = 0, date3 = 0;  // month, day (8 bits each), year (high 16 bits)
    std::uint32_t textEntity = 0;
};
struct ChartDate_t {
    int year = 0, month = 0, day = 0;
};
ChartDate_t ChartDateOf(std::uint32_t packed);
// The rows of the chart dialog; dates and the position are formatted by the caller's rules.
using ChartDateText_t = std::string (*)(const ChartDate_t&);
NameValueRows_t ChartRows(const MarineChart_t& chart, mat::DepthUnits_t shownDepthUnit, const std::string& position,
                          ChartDateText_t dateText);

} // namespace map

#endif
