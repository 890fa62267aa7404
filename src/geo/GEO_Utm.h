#ifndef GEO_UTM_H
#define GEO_UTM_H
// GEO_Utm.h - the UTM grid (grid id 25): zone, latitude band, easting and northing in whole
// metres, from 80 degrees south to 84 degrees north (both excluded).

#include "geo/GEO_Grid.h"
#include "geo/GEO_UtmBase.h"

#include <cstdint>

namespace geo {

struct UtmCoordinate_t {
    char band = 'N';
    int zone = 31;
    std::int32_t easting = 0;
    std::int32_t northing = 0;
};

class Utm_t : public UtmBase_t, public Grid_t {
public:
    static constexpr double kScale = 0.9996;

    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;
    int GetId() const override { return 25; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;

    // Latitude in radians; "C" to "X". 84 degrees north or more, or 80 south or less, throws
    // glo::OutOfRange_t.
    static char LatitudeBand(double latitude);
    // Longitude in radians; 1 to 60, with the exceptions of bands V and X.
    static int ZoneNumber(double longitude, char band);
    // Central meridian of a zone, radians.
    static double CentralMeridian(int zone);
    // On the ellipsoid; throws glo::OutOfRange_t outside the UTM latitudes.
    static UtmCoordinate_t ToUtm(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid);
    // The band only chooses the hemisphere ("N" and later: north).
    static RadianPosition_t FromUtm(const Ellipsoid_t& ellipsoid, char band, int zone, double easting,
                                    double northing);
    // Easting and northing of a position in the given zone and hemisphere, not rounded.
    static TransverseMercator_t ProjectInZone(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid,
                                              char band, int zone);
};

} // namespace geo

#endif
