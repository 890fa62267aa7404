#ifndef TOOLS_MAPGEN_MAPGENCOUNTRY_H
#define TOOLS_MAPGEN_MAPGENCOUNTRY_H
// MapgenCountry.h - a generated country (town street grids, main roads between towns, motorways
// with tolls) as an extract, for products of any size without an OpenStreetMap download.

#include "MapgenOsm.h"

#include <string>

namespace mapgen {

// Reads "TOWNSxTOWNSxSTREETS" (e.g. "16x16x63": 256 towns of 63 x 63 streets, about a million
// junctions); false for anything else or a size beyond 64 x 64 towns of 250 streets.
bool ParseCountry(const std::string& text, support::CountryOptions_t& options);

// The country's road network with its box; motorways and main roads carry their names as
// references, streets are drawn on the detailed level, main roads also on the middle one and
// motorways on all three. Nothing else is drawn.
Extract_t CountryExtract(const support::CountryOptions_t& options);

} // namespace mapgen

#endif
