#ifndef GEO_MGRS_H
#define GEO_MGRS_H
// GEO_Mgrs.h - the MGRS grid (grid id 19): zone and band, the letters of the 100 km square and
// the easting and northing within it, on UTM between 80 degrees south and 84 north and on UPS
// beyond. Polar references are written without a zone ("ZAH0000000000") and read with or
// without one.

#include "geo/GEO_Grid.h"
#include "geo/GEO_Ups.h"
#include "geo/GEO_Utm.h"
#include "geo/GEO_UtmBase.h"

#include <string>

namespace geo {

class Mgrs_t : public UtmBase_t, public Grid_t {
public:
    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;
    int GetId() const override { return 19; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;

    // 0 or 5 by the parity of the zone, plus 10 for the datums lettered the older way (NAD27,
    // Clarke 1880 and Bessel 1841 ellipsoids).
    static int RowLetterOffset(const Datum_t& datum, int zone);
    // "ABCFGHJKLPQRSTUXYZ".
    static const std::string& PolarAlphabet();
    // 0-based; an absent letter throws glo::InvalidInput_t 5276 naming the letter.
    static int PolarColumnIndex(char letter);
    // Digits read as metres within the square: "123" is 12300 m; more than five digits give
    // fractions of a metre. A character other than a digit throws glo::InvalidInput_t 5277.
    static double DigitsToMetres(const std::string& digits);

private:
    Ups_t ups_;
    Utm_t utm_;
};

} // namespace geo

#endif
