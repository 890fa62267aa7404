// MGRS references as users type them, on the datum the first byte picks (the datum decides the
// row lettering). A reference that does not read fails with glo::InvalidInput_t and a message id;
// one that reads is a valid position whose own reference reads back to the same place.

#include "FUZZ_Check.h"
#include "geo/GEO_Datum.h"
#include "geo/GEO_Mgrs.h"
#include "geo/GEO_Vector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {
using fuzzsupport::Require;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096) return 0;
    static const geo::Mgrs_t mgrs;
    static const geo::Datums_t ids[] = {geo::kWgs84, geo::kNad27Conus, static_cast<geo::Datums_t>(105)};
    const geo::Datum_t& datum = *geo::FindBuiltInDatum(ids[data[0] % 3]);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    geo::Position_t p;
    try {
        p = mgrs.Parse(geo::PositionText_t(text), datum);
    } catch (const glo::InvalidInput_t& e) {
        Require(e.GetStringId() != 0, "a refusal carries a message id");
        return 0;
    }
    Require(p.GetLatitude() >= -(1 << 30) && p.GetLatitude() <= (1 << 30), "a position read is valid");
    // Near the poles the datum shift does not invert (its longitude term grows without bound).
    if (datum.id != geo::kWgs84 && std::fabs(p.GetLatitudeDegrees()) > 80) return 0;
    const geo::Position_t back = mgrs.Parse(mgrs.Format(p, datum), datum);
    Require(geo::Distance(p, back) < 5, "a reference reads back");
    return 0;
}
