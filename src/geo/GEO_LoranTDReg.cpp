#include "geo/GEO_LoranTDReg.h"

namespace geo {

namespace {

template <class T>
void ResetOutside(win::RegValue_t<T>& value, std::int32_t first, std::int32_t last, unsigned line)
{
    const std::int32_t v = value.Get();
    if (v >= first && v <= last) return;
    glo::Assert(value.GetDefault().IsSet(), "GEO_LoranTDReg.h", line);
    value.Set(value.GetDefault().Get());
}

} // namespace

LoranTDReg_t::LoranTDReg_t(const win::RegKey_t& settingsKey)
    : key(settingsKey, "Loran TD", win::RegKey_t::KeyCreator_t()),
      chain(key, "Chain", static_cast<LoranChainType_t>(22)),
      station1(key, "Station1", kLoranSlotW),
      station2(key, "Station2", kLoranSlotY),
      offset1(key, "Offset1", 0.0),
      offset2(key, "Offset2", 0.0)
{
    ResetOutside(chain, kFirstLoranChain, kLastLoranChain, 44);
    ResetOutside(station1, kLoranSlotV, kLoranSlotZ, 51);
    ResetOutside(station2, kLoranSlotV, kLoranSlotZ, 58);
    // Slots are 0 to 4 on every chain, but not every chain has five secondaries: a slot the chain
    // lacks would feed the time differences with the table's placeholder coordinates.
    LoranStationType_t s1 = station1.Get();
    LoranStationType_t s2 = station2.Get();
    if (!ChooseLoranStations(chain.Get(), s1, s2)) {
        station1.Set(s1);
        station2.Set(s2);
    }
}

} // namespace geo
