// Loran-C time difference texts for the chain and station pair the first two bytes pick. A text
// that does not read, or whose differences give no fix, fails with glo::InvalidInput_t and a
// message id; one that reads is a valid position.

#include "FUZZ_Check.h"
#include "geo/GEO_Datum.h"
#include "geo/GEO_LoranTD.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
using fuzzsupport::Require;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 4096) return 0;
    const auto chain = static_cast<geo::LoranChainType_t>(data[0] % 30);
    auto s1 = static_cast<geo::LoranStationType_t>(data[1] % 5);
    auto s2 = static_cast<geo::LoranStationType_t>((data[1] / 5) % 5);
    if (s1 == s2) s2 = static_cast<geo::LoranStationType_t>((s1 + 1) % 5);
    geo::ChooseLoranStations(chain, s1, s2);
    const geo::LoranTD_t grid(chain, s1, s2, 0, 0);
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    try {
        const geo::Position_t p = grid.Parse(geo::PositionText_t(text), geo::Wgs84Datum());
        Require(p.GetLatitude() >= -(1 << 30) && p.GetLatitude() <= (1 << 30), "a position read is valid");
    } catch (const glo::InvalidInput_t& e) {
        Require(e.GetStringId() != 0, "a refusal carries a message id");
    }
    return 0;
}
