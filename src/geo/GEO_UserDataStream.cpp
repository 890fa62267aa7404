/*
 * Reads and writes an optional double behind a presence byte, using the stream's data version to
 * tell whether an absent value still occupies space.
 */
#include "geo/GEO_UserDataStream.h"

namespace udb {

namespace {
constexpr std::int32_t kVersionWithoutPadding = 102;
}

basic_istream& ReadOptionalDouble(basic_istream& in, glo::Optional_t<double>& value)
{
    if (!in.good()) return in;
    std::uint8_t present = 0;
    bin::ReadLE(in, present);
    if (!in.good()) return in;
    double number = 0;
    if (present != 0) {
        bin::ReadLE(in, number);
        // A truncated number leaves the caller's value unchanged.
        if (in.good()) value.Assign(number);
        return in;
    }
    value.Reset();
    // Reads and discards the padding so the next field starts at the right byte.
    if (in.GetDataVersion() < kVersionWithoutPadding) bin::ReadLE(in, number);
    return in;
}

bin::basic_ostream& WriteOptionalDouble(bin::basic_ostream& out, const glo::Optional_t<double>& value)
{
    bin::WriteLE<std::uint8_t>(out, value.IsSet() ? 1 : 0);
    if (value.IsSet()) bin::WriteLE(out, value.Get());
    return out;
}

} // namespace udb
