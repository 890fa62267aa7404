#ifndef GEO_LORANTDREG_H
#define GEO_LORANTDREG_H
// GEO_LoranTDReg.h - the "Loran TD" settings group: chain, the two secondaries and the two
// offsets of the Loran TD grid.

#include "geo/GEO_LoranTD.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

namespace geo {

class LoranTDReg_t {
public:
    // Opens or creates the subkey below the settings key. A chain or station out of range is
    // reset to its default, and a station the chain does not have is replaced by one it has.
    explicit LoranTDReg_t(const win::RegKey_t& settingsKey);

    win::RegKey_t key;
    win::RegValue_t<LoranChainType_t> chain;
    win::RegValue_t<LoranStationType_t> station1;
    win::RegValue_t<LoranStationType_t> station2;
    win::RegValue_t<double> offset1;
    win::RegValue_t<double> offset2;
};

} // namespace geo

#endif
