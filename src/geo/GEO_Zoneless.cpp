/*
 * Converts positions to easting and northing text and back, using the class's own ToGrid and
 * FromGrid. Format shifts into the datum before projecting; Parse reverses both steps, then
 * projects its result forward again, so text that the inverse cannot reproduce is refused.
 */
#include "geo/GEO_Grid.h"

#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

namespace geo {

PositionText_t Zoneless_t::Format(const Position_t& position, const Datum_t& datum) const
{
    const RadianPosition_t radians = grid::ToDatum(position, datum);
    const EastNorth_t en = ToGrid(radians, grid::EllipsoidOf(datum));
    grid::TextWriter_t out;
    out << en.easting << ' ' << en.northing;
    return PositionText_t(out.str(), radians.elevation);
}

Position_t Zoneless_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    grid::TextReader_t in(text.text, __FILE__);
    // Easting comes before northing, the order in which Format writes them.
    const double easting = in.Easting(__LINE__);
    const double northing = in.Northing(__LINE__);
    const Ellipsoid_t& ellipsoid = grid::EllipsoidOf(datum);
    const RadianPosition_t radians = FromGrid(ellipsoid, easting, northing);
    EastNorth_t back;
    // A point that FromGrid yields but ToGrid rejects is reported as invalid input, not as a range
    // error.
    try {
        back = ToGrid(radians, ellipsoid);
    } catch (const glo::OutOfRange_t&) {
        grid::ThrowInvalid(grid::kOutsideGrid, __FILE__, __LINE__);
    }
    // Whole metres back: half a metre of rounding on top of the tolerance.
    grid::CheckInverse(easting, northing, back.easting, back.northing, 1.5, __FILE__, __LINE__);
    return grid::FromDatum(radians, text.altitude, datum, __FILE__, __LINE__);
}

} // namespace geo
