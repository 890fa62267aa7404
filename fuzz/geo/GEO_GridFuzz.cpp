// Grid texts as users type them, read by the grid the first byte picks, on the datum the second
// byte picks. A text that is not a position of the grid fails with glo::InvalidInput_t carrying a
// message id and nothing else; a text that reads gives a valid position that the grid writes and
// reads back nearby.

#include "FUZZ_Check.h"
#include "geo/GEO_Datum.h"
#include "geo/GEO_GridCatalogue.h"
#include "geo/GEO_Vector.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 4096) return 0;
    const auto& catalogue = geo::GridCatalogue();
    auto it = catalogue.begin();
    std::advance(it, data[0] % catalogue.size());
    const geo::Grid_t& grid = *it->second;
    const geo::Datum_t& datum = PickDatum(data[1]);
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    geo::Position_t p;
    try {
        p = grid.Parse(geo::PositionText_t(text, 2.0), datum);
    } catch (const glo::InvalidInput_t& e) {
        Require(e.GetStringId() != 0, "a refusal carries a message id");
        return 0;
    }
    Require(p.GetLatitude() >= -(1 << 30) && p.GetLatitude() <= (1 << 30), "a position read is valid");
    Require(p.GetElevation().IsSet(), "the altitude passes through");
    // Near the poles the datum shift does not invert (its longitude term grows without bound), so
    // there only the WGS 84 record is held to the round trip.
    if (datum.id != geo::kWgs84 && std::fabs(p.GetLatitudeDegrees()) > 80) return 0;
    geo::PositionText_t again;
    try {
        again = grid.Format(p, datum);
    } catch (const glo::OutOfRange_t&) {
        return 0;  // read, but outside what the grid writes (a UTM text beyond the UTM bands)
    }
    geo::Position_t back;
    try {
        back = grid.Parse(again, datum);
    } catch (const glo::InvalidInput_t& e) {
        // Far outside a grid's area the whole metres written may fall just past what its inverse
        // still holds to a metre; anything else written must read.
        Require(e.GetStringId() == 5314, "a position written reads");
        return 0;
    }
    // The coarsest grid text (Maidenhead) holds a place to a few kilometres.
    Require(geo::Distance(p, back) < (grid.GetId() == geo::kMaidenheadGrid ? 10000 : 50), "a position reads back");
    return 0;
}
