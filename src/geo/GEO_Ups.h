#ifndef GEO_UPS_H
#define GEO_UPS_H
// GEO_Ups.h - the UPS grid (grid id 24): polar stereographic on the International 1924
// ellipsoid whatever the datum, for 84 degrees north and beyond and 80 degrees south and beyond.

#include "geo/GEO_Grid.h"

#include <cstdint>

namespace geo {

struct UpsCoordinate_t {
    char letter = 'Z';  // "A"/"B" south, "Y"/"Z" north; "A" and "Y" west of the pole
    std::int32_t easting = 0;
    std::int32_t northing = 0;
};

class Ups_t : public Grid_t {
public:
    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;
    int GetId() const override { return 24; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;

    static UpsCoordinate_t ToUps(const RadianPosition_t& position);
    static RadianPosition_t FromUps(char letter, double easting, double northing);
    // Easting and northing without rounding, in metres.
    static void Project(const RadianPosition_t& position, double& easting, double& northing);
};

} // namespace geo

#endif
