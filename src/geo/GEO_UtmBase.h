#ifndef GEO_UTMBASE_H
#define GEO_UTMBASE_H
// GEO_UtmBase.h - the transverse Mercator machinery every transverse Mercator grid shares:
// meridian arc, forward and inverse series on an ellipsoid, grid convergence, and the 24-letter
// grid alphabet (A to Z without I and O).

#include "geo/GEO_Grid.h"
#include "geo/GEO_Position.h"

#include <string>

namespace geo {

// Metres: x from the central meridian, y from the equator.
struct TransverseMercator_t {
    double x = 0;
    double y = 0;
};

class UtmBase_t {
public:
    // Metres from the equator along the meridian, latitude in radians.
    static double MeridianArc(const Ellipsoid_t& ellipsoid, double latitude);

    // Latitude and the longitude difference from the central meridian in radians; k0 the scale
    // on the central meridian.
    static TransverseMercator_t ToTransverseMercator(const Ellipsoid_t& ellipsoid, double k0, double latitude,
                                                     double deltaLongitude);
    // The same rounded to whole metres (halves away from zero).
    static EastNorth_t ToTransverseMercatorRounded(const Ellipsoid_t& ellipsoid, double k0, double latitude,
                                                   double deltaLongitude);
    // The latitude and the longitude difference from the central meridian.
    static RadianPosition_t FromTransverseMercator(const Ellipsoid_t& ellipsoid, double k0, double x, double y);
    // A parsed grid coordinate back to latitude and longitude about the central meridian (both
    // radians), refused like any text the grid cannot express when projecting the result back
    // misses x, y by more than a metre.
    static RadianPosition_t FromTransverseMercatorChecked(const Ellipsoid_t& ellipsoid, double k0, double x, double y,
                                                          double centralMeridian, const char* sourceFile, unsigned line);

    // "ABCDEFGHJKLMNPQRSTUVWXYZ".
    static const std::string& Alphabet();
    // Position 1 to 24; anything else throws glo::OutOfRange_t.
    static char LetterAt(int position);
    // 0-based; a letter not in the alphabet throws glo::InvalidInput_t 5306 naming the letter.
    static int LetterIndex(char letter);
};

// Degrees between grid north and true north of a transverse Mercator grid (spherical series),
// from the longitude difference to the central meridian and the latitude, both radians.
double GridConvergence(double deltaLongitude, double latitude);

} // namespace geo

#endif
