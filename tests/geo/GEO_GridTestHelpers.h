#ifndef TESTS_GEO_GEO_GRIDTESTHELPERS_H
#define TESTS_GEO_GEO_GRIDTESTHELPERS_H
// GEO_GridTestHelpers.h - small helpers of the grid tests: positions from degrees and the
// message id a parse fails with.

#include "geo/GEO_Datum.h"
#include "geo/GEO_Grid.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Exception.h"

#include <cstdint>
#include <string>

namespace geotest {

inline geo::Position_t Deg(double latitude, double longitude)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(latitude);
    p.SetLongitudeDegrees(longitude);
    return p;
}

inline const geo::Datum_t& Wgs84() { return geo::Wgs84Datum(); }

inline geo::RadianPosition_t Rad(double latitude, double longitude)
{
    return geo::RadianPosition_t(latitude / 57.29577951308239, longitude / 57.29577951308239);
}

// The message id of the glo::InvalidInput_t the parse throws; 0 when it parses, 1 for any other
// exception.
inline std::uint32_t ParseFailure(const geo::Grid_t& grid, const std::string& text,
                                  const geo::Datum_t& datum = geo::Wgs84Datum())
{
    try {
        grid.Parse(geo::PositionText_t(text), datum);
        return 0;
    } catch (const glo::InvalidInput_t& e) {
        return e.GetStringId();
    } catch (...) {
        return 1;
    }
}

} // namespace geotest

#endif
