#ifndef GEO_MAIDENHEAD_H
#define GEO_MAIDENHEAD_H
// GEO_Maidenhead.h - six-character Maidenhead locators ("JN47PO"): field, square and subsquare,
// longitude before latitude at each level. A locator reads as the centre of its subsquare.

#include "geo/GEO_Grid.h"

namespace geo {

class Maidenhead_t : public Grid_t {
public:
    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    // glo::InvalidInput_t with a message id for anything but two letters A-R, two digits and
    // two letters A-X, upper case; text after the sixth character is ignored.
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;
    int GetId() const override { return 18; }
    double GetConvergence(const Position_t&, const Datum_t&) const override { return 0.0; }

    // The locator of a latitude and longitude in degrees (on the datum already).
    static std::string Locator(double latitude, double longitude);
};

} // namespace geo

#endif
