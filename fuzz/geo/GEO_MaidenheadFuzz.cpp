// Maidenhead locators as users type them. Anything but a locator fails with glo::InvalidInput_t;
// a locator reads as the centre of its subsquare, which is written as the same six characters
// (on WGS 84, where no datum shift moves it). The first byte picks the datum.

#include "FUZZ_Check.h"
#include "geo/GEO_Datum.h"
#include "geo/GEO_Maidenhead.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::Require;
    if (size == 0 || size > 4096) return 0;
    static const geo::Maidenhead_t grid;
    const geo::Datum_t& datum =
        data[0] % 2 ? *geo::FindBuiltInDatum(geo::kNad27Conus) : geo::Wgs84Datum();
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    geo::Position_t p;
    try {
        p = grid.Parse(geo::PositionText_t(text), datum);
    } catch (const glo::InvalidInput_t& e) {
        Require(e.GetStringId() != 0, "a refusal carries a message id");
        return 0;
    }
    Require(text.size() >= 6, "a locator has six characters");
    Require(p.GetLatitude() >= -(1 << 30) && p.GetLatitude() <= (1 << 30), "a position read is valid");
    const std::string again = grid.Format(p, datum).text;
    if (&datum == &geo::Wgs84Datum()) Require(again == text.substr(0, 6), "the centre writes the same locator");
    Require(grid.Parse(geo::PositionText_t(again), datum).GetLatitude() >= -(1 << 30), "written text reads");
    return 0;
}
