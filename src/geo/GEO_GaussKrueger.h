#ifndef GEO_GAUSSKRUEGER_H
#define GEO_GAUSSKRUEGER_H
// GEO_GaussKrueger.h - the German Gauss-Krueger grid (grid id 1): 3 degree transverse Mercator
// zones 0 to 5 numbered by their central meridian (3z degrees east), scale 1, written
// "zone easting northing".

#include "geo/GEO_Grid.h"
#include "geo/GEO_UtmBase.h"

namespace geo {

class GaussKrueger_t : public Grid_t, public UtmBase_t {
public:
    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;
    int GetId() const override { return 1; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;

    // The zone of a longitude in radians (nearest 3 degrees, halves away from zero); outside 0
    // to 5 throws glo::OutOfRange_t.
    static int Zone(double longitude);
    // Radians; a zone outside 0 to 5 throws glo::OutOfRange_t.
    static double CentralMeridian(int zone);
};

} // namespace geo

#endif
