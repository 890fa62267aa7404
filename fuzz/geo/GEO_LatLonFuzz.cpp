// Latitude/longitude text as users type it, read by the three notations on a few datums. A text
// that is not a position fails with glo::InvalidInput_t and nothing else; a text that reads is a
// valid position, and writing it and reading the result back lands within the notation's
// resolution. The first byte picks the datum.

#include "FUZZ_Check.h"
#include "geo/GEO_Datum.h"
#include "geo/GEO_LatLon.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using fuzzsupport::Require;

const geo::Datum_t& PickDatum(std::uint8_t byte)
{
    static const geo::Datums_t ids[] = {geo::kWgs84, geo::kNad27Conus, static_cast<geo::Datums_t>(105),
                                        static_cast<geo::Datums_t>(119)};
    return *geo::FindBuiltInDatum(ids[byte % 4]);
}

void ReadWithEveryNotation(const std::string& text, const geo::Datum_t& datum)
{
    static const geo::LatLonDegrees_t degrees;
    static const geo::LatLonDegMins_t degMins;
    static const geo::LatLonDMS_t dms;
    const geo::LatLon_t* const grids[] = {&degrees, &degMins, &dms};
    for (const geo::LatLon_t* grid : grids) {
        geo::Position_t p;
        try {
            p = grid->Parse(geo::PositionText_t(text, 1.0), datum);
        } catch (const glo::InvalidInput_t& e) {
            Require(e.GetStringId() != 0, "a refusal carries a message id");
            continue;
        }
        Require(p.GetLatitude() >= -(1 << 30) && p.GetLatitude() <= (1 << 30), "a position read is valid");
        Require(p.GetElevation().IsSet() && p.GetElevation().Get() == 1.0, "the altitude passes through");
        // Far from the poles the datum shift inverts well: the text written reads back nearby.
        if (std::fabs(p.GetLatitudeDegrees()) < 80) {
            const geo::Position_t back = grid->Parse(grid->Format(p, datum), datum);
            Require(std::fabs(back.GetLatitudeDegrees() - p.GetLatitudeDegrees()) < 1e-4, "latitude round trip");
            const double dlon = std::remainder(back.GetLongitudeDegrees() - p.GetLongitudeDegrees(), 360.0);
            Require(std::fabs(dlon) < 1e-3, "longitude round trip");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    ReadWithEveryNotation(text, PickDatum(data[0]));
    try {
        // Also the single angle of the user grid's central meridian.
        (void)geo::LatLon_t::ParseCoordinate(text);
    } catch (const glo::InvalidInput_t&) {
    }
    return 0;
}
