#ifndef GEO_SOUTHAFRICAN_H
#define GEO_SOUTHAFRICAN_H
// GEO_SouthAfrican.h - the South African Lo system (grid id 32): transverse Mercator on odd
// central meridians 15 to 33 degrees east, scale 1, Y measured westwards and X southwards,
// written "Lo Y<y> X<x>".

#include "geo/GEO_Grid.h"
#include "geo/GEO_UtmBase.h"

namespace geo {

class SouthAfrican_t : public Grid_t, public UtmBase_t {
public:
    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;
    int GetId() const override { return 32; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;

    // The odd Lo of a longitude in radians; outside 15 to 33 throws glo::OutOfRange_t.
    static int Lo(double longitude);
    // Radians, for any Lo from 15 to 33 (else glo::OutOfRange_t).
    static double CentralMeridian(int lo);
};

} // namespace geo

#endif
