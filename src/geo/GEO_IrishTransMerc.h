#ifndef GEO_IRISHTRANSMERC_H
#define GEO_IRISHTRANSMERC_H
// GEO_IrishTransMerc.h - the Irish National Grid (grid id 14): transverse Mercator with the
// 100 km squares of the national grid letter table, written "I" and the square letter.

#include "geo/GEO_Grid.h"
#include "geo/GEO_UtmBase.h"

namespace geo {

class IrishTransMerc_t : public Grid_t, public UtmBase_t {
public:
    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;
    int GetId() const override { return 14; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;
};

} // namespace geo

#endif
