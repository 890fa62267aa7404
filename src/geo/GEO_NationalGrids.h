#ifndef GEO_NATIONALGRIDS_H
#define GEO_NATIONALGRIDS_H
// GEO_NationalGrids.h - national grids with projections of their own: the New Zealand Map Grid
// (complex polynomial), the Swiss grid (oblique conformal double projection), the West Malaysian
// grid (rectified skew orthomorphic) and the Dutch grid (polynomial approximation of RD).

#include "geo/GEO_Grid.h"
#include "geo/GEO_UtmBase.h"

#include <cstdint>

namespace geo {

// Grid id 20. On the semi-major axis 6378388 m whatever the datum's ellipsoid.
class NewZealand_t : public Zoneless_t {
public:
    int GetId() const override { return 20; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;
    RadianPosition_t FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const override;
    EastNorth_t ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const override;
};

// Grid id 22: origin 46.95240556 N, 7.43958333 E at 600000 200000.
class SwissCH1903_t : public Zoneless_t {
public:
    int GetId() const override { return 22; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;
    RadianPosition_t FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const override;
    EastNorth_t ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const override;
};

// The two square letters (of the national grid letter table) and the full easting and northing.
struct MalaysianCoordinate_t {
    char letters[2] = {'V', 'V'};
    std::int32_t easting = 0;
    std::int32_t northing = 0;
};

// Grid id 26. Text: the square letters, the full easting and the full northing; the letters are
// not used on reading.
class WestMalaysian_t : public Grid_t {
public:
    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;
    int GetId() const override { return 26; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;

    virtual RadianPosition_t FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const;
    // Easting and northing must lie from 0 to below 1000000 (else glo::OutOfRange_t).
    virtual MalaysianCoordinate_t ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const;
};

// Grid id 28: independent of the ellipsoid; origin 52.156160556 N, 5.387638889 E at 155000 463000.
class Dutch_t : public Zoneless_t, public UtmBase_t {
public:
    int GetId() const override { return 28; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;
    RadianPosition_t FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const override;
    EastNorth_t ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const override;
};

} // namespace geo

#endif
