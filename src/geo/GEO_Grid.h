#ifndef GEO_GRID_H
#define GEO_GRID_H
// GEO_Grid.h - the position grid interface: a position written as text in a datum and read back,
// with the grid convergence; and the common base of the grids that are one projection without
// zones (text "easting northing" in whole metres).

#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"

#include <cstdint>
#include <string>

namespace geo {

struct Datum_t;
struct Ellipsoid_t;

// A position as the user reads and types it: the text and the altitude in metres.
struct PositionText_t {
    PositionText_t() = default;
    PositionText_t(std::string t, const glo::Optional_t<double>& alt = {}) : text(std::move(t)), altitude(alt) {}

    std::string text;
    glo::Optional_t<double> altitude;
};

// Grid objects are immutable; the built-in ones are static objects of the grid catalogue.
// Format throws glo::OutOfRange_t for a position the grid cannot express; Parse throws
// glo::InvalidInput_t (carrying a message id) for text it cannot read or whose coordinates
// lie outside the grid, and glo::OutOfRange_t only from building the position.
class Grid_t {
public:
    virtual ~Grid_t() = default;
    // The position (WGS 84) shifted to the datum and written as text.
    virtual PositionText_t Format(const Position_t& position, const Datum_t& datum) const = 0;
    // Text in the datum read back into a WGS 84 position.
    virtual Position_t Parse(const PositionText_t& text, const Datum_t& datum) const = 0;
    // The grid id of the grid catalogue, 0 to 35.
    virtual int GetId() const = 0;
    // Degrees between grid north and true north at a WGS 84 position.
    virtual double GetConvergence(const Position_t& position, const Datum_t& datum) const = 0;
};

// Whole metres.
struct EastNorth_t {
    std::int32_t easting = 0;
    std::int32_t northing = 0;
};

class Zoneless_t : public Grid_t {
public:
    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;

    // On the given ellipsoid; the elevation stays empty.
    virtual RadianPosition_t FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const = 0;
    // Throws glo::OutOfRange_t outside the grid.
    virtual EastNorth_t ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const = 0;
};

} // namespace geo

#endif
