#ifndef TOOLS_MAPGEN_MAPGENTIDE_H
#define TOOLS_MAPGEN_MAPGENTIDE_H
// MapgenTide.h - tide stations for the product from a harmonics file (TCD, read with libtcd):
// every station of the file inside the extract's box whose restriction allows its use becomes a
// tide point, a reference station with its own constituents (subtype 0) or a subordinate one
// with the corrections of its reference station's high and low waters (subtype 1). Current
// stations are left out.

#include "MapgenOsm.h"
#include "support/SUP_MapTide.h"
#include "support/SUP_RoadNetwork.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mapgen {

struct TideSite_t {
    std::string name;  // UTF-8
    support::RnPos_t pos;
    std::uint32_t station = 0;  // in TideData_t::stations: its own, or its reference station's
    std::optional<support::TideCorrection_t> correction;  // subordinate stations
    // The station's notes, then its comments, as the file has them: UTF-8 paragraphs with '\n'
    // line breaks, control characters left out; none when both are empty.
    std::vector<std::string> notes;
};

struct TideData_t {
    std::vector<support::TideStationRecord_t> stations;
    std::vector<TideSite_t> sites;
    // What the file held and what was left out.
    std::uint32_t records = 0, outside = 0, restricted = 0, currents = 0, unfit = 0;
    std::uint32_t unknownConstituents = 0;  // of the file's constituents: none of ours (their terms are dropped)
};

// The stations of the file inside the box (map units, inclusive). std::runtime_error when the
// file cannot be read.
TideData_t ReadTides(const std::string& path, std::int32_t north, std::int32_t east, std::int32_t south, std::int32_t west);

// A point (type 0x1D; subtype 0, or 1 for a subordinate station) on the two detailed levels
// for each site.
void AddTidePoints(const TideData_t& tides, Extract_t* extract);

// Metres or feet as thousandths of a foot (the foot of the prediction: 0.3048037 m).
double TideThousandths(double value, bool metres);

// The standard time of a zone of the time-zone database ("America/New_York", a leading ':'
// allowed) minus UTC, in minutes; none for a zone the database does not have.
std::optional<int> StandardOffsetMinutes(const std::string& zone);

} // namespace mapgen

#endif
