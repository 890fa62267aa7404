#ifndef GEO_LAMBERTCONICAL_H
#define GEO_LAMBERTCONICAL_H
// GEO_LambertConical.h - the Lambert conformal conic grids: one standard parallel with a scale
// factor (India, Indonesia) and two standard parallels (Hungary, Iceland); and the isometric
// latitude they and the Mercator grids share.

#include "geo/GEO_Grid.h"

namespace geo {

// ln(tan(pi/4 + phi/2) ((1 - e sin phi)/(1 + e sin phi))^(e/2)), e the eccentricity.
double IsometricLatitude(double latitude, double e);
// The latitude whose isometric latitude has the exponential t = exp(psi), by fixed-point
// iteration from start until a change lies within half a metre or after ten evaluations.
double LatitudeFromIsometric(double t, double e, double a, double start);

class LambertConical_t : public Zoneless_t {
public:
    LambertConical_t(int gridId, double originLatitudeDegrees, double centralMeridianDegrees, double falseEasting,
                     double falseNorthing, double scale);

    int GetId() const override { return gridId_; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;
    RadianPosition_t FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const override;
    EastNorth_t ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const override;

private:
    double originLatitude_;
    double centralMeridian_;
    double falseEasting_;
    double falseNorthing_;
    double scale_;
    int gridId_;
};

class TwoParallelLambertConicConformal_t : public Zoneless_t {
public:
    TwoParallelLambertConicConformal_t(int gridId, double originLatitudeDegrees, double centralMeridianDegrees,
                                       double firstParallelDegrees, double secondParallelDegrees, double falseEasting,
                                       double falseNorthing);

    int GetId() const override { return gridId_; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;
    RadianPosition_t FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const override;
    // Eastings and northings must lie above -0.5 and below 999999.5.
    EastNorth_t ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const override;

private:
    struct Cone_t {
        double e, n, aF, rho0;
    };
    Cone_t ConeOf(const Ellipsoid_t& ellipsoid) const;

    int gridId_;
    double originLatitude_;
    double centralMeridian_;
    double firstParallel_;
    double secondParallel_;
    double falseEasting_;
    double falseNorthing_;
};

// The Indonesian Equatorial grid (grid id 11): Mercator, scale 0.997 on the 110 degree
// meridian, false easting 3900000 and false northing 900000.
class IndoEquat_t : public Zoneless_t {
public:
    int GetId() const override { return 11; }
    double GetConvergence(const Position_t&, const Datum_t&) const override { return 0; }
    RadianPosition_t FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const override;
    EastNorth_t ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const override;
};

} // namespace geo

#endif
