#ifndef GEO_BRITNATIONAL_H
#define GEO_BRITNATIONAL_H
// GEO_BritNational.h - the British National Grid (grid id 0): transverse Mercator with lettered
// 100 km squares, "SV 00000 00000" at the false origin; and the 5 x 5 square letter table it
// shares with the Irish and West Malaysian grids.

#include "geo/GEO_Grid.h"
#include "geo/GEO_UtmBase.h"

#include <string>

namespace geo {

// "VWXYZQRSTULMNOPFGHJKABCDE": cell (column c, row r) is letter 5r + c, rows from south to north.
const std::string& NationalGridLetters();

class BritNational_t : public Grid_t, public UtmBase_t {
public:
    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;
    int GetId() const override { return 0; }
    double GetConvergence(const Position_t& position, const Datum_t& datum) const override;
};

} // namespace geo

#endif
