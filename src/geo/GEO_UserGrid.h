#ifndef GEO_USERGRID_H
#define GEO_USERGRID_H
// GEO_UserGrid.h - a transverse Mercator grid with the parameters given at construction:
// central meridian, scale, false easting and northing, northings from the equator. Stands for
// the Swedish, Taiwan, Finnish and Qatar grids and the user-defined grid.

#include "geo/GEO_Grid.h"
#include "geo/GEO_UtmBase.h"

namespace geo {

class UserGrid_t : public Zoneless_t, public UtmBase_t {
public:
    UserGrid_t(int gridId, double centralMeridianDegrees, double scale, double falseEasting, double falseNorthing);

    int GetId() const override { return gridId_; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;
    RadianPosition_t FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const override;
    EastNorth_t ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const override;

    double GetCentralMeridian() const noexcept { return centralMeridian_; }  // radians
    double GetScale() const noexcept { return scale_; }
    double GetFalseEasting() const noexcept { return falseEasting_; }
    double GetFalseNorthing() const noexcept { return falseNorthing_; }

private:
    double centralMeridian_;
    double scale_;
    double falseEasting_;
    double falseNorthing_;
    int gridId_;
};

} // namespace geo

#endif
