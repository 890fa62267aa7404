#ifndef GEO_MAGVAR_H
#define GEO_MAGVAR_H
// GEO_MagVar.h - the built-in magnetic variation model: a 5-degree table of declinations
// interpolated bilinearly.

#include "geo/GEO_Position.h"

#include <cstdint>

namespace geo {

// Degrees, east positive, in [-180, 180).
double MagneticVariation(const Position_t& position);

namespace detail {

constexpr int kMagVarRows = 37;     // latitude -90 to +90
constexpr int kMagVarColumns = 72;  // longitude -180 to 175; +180 wraps to column 0
// Units of 180/32768 degree; values wrap through +-180 degrees near the magnetic poles.
extern const std::int16_t kMagVarTable[kMagVarRows][kMagVarColumns];

} // namespace detail
} // namespace geo

#endif
