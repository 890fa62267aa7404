/*
 * Stores numbers that may be absent as a presence byte and little-endian value bytes. Both readers
 * go through one template, which touches the caller's value only after the last read has
 * succeeded. The padded choice is not recorded in the stream, so reader and writer must be given
 * the same one.
 */
#include "bin/BIN_Optional.h"

namespace bin {

namespace {

template <class T>
basic_istream& ReadOptionalNumber(basic_istream& in, glo::Optional_t<T>& value, bool padded)
{
    if (!in.good()) return in;
    std::uint8_t present = 0;
    ReadLE(in, present);
    if (!in.good()) return in;
    T number{};
    // In padded form an absent u32 still takes 5 bytes, so its 4 value bytes are consumed to reach
    // the next field.
    if (present != 0 || padded) ReadLE(in, number);
    if (!in.good()) return in;
    // A presence byte of 2 or 255 counts as present too.
    if (present != 0)
        value.Assign(number);
    else
        value.Reset();
    return in;
}

} // namespace

basic_istream& ReadOptionalDouble(basic_istream& in, glo::Optional_t<double>& value, bool padded)
{
    return ReadOptionalNumber(in, value, padded);
}

basic_ostream& WriteOptionalDouble(basic_ostream& out, const glo::Optional_t<double>& value, bool padded)
{
    WriteLE<std::uint8_t>(out, value.IsSet() ? 1 : 0);
    if (value.IsSet())
        WriteLE(out, value.Get());
    else if (padded)
        WriteLE(out, 0.0);
    return out;
}

basic_istream& ReadOptionalU32(basic_istream& in, glo::Optional_t<std::uint32_t>& value, bool padded)
{
    return ReadOptionalNumber(in, value, padded);
}

basic_ostream& WriteOptionalU32(basic_ostream& out, const glo::Optional_t<std::uint32_t>& value, bool padded,
                                std::uint32_t filler)
{
    WriteLE<std::uint8_t>(out, value.IsSet() ? 1 : 0);
    if (value.IsSet())
        WriteLE(out, value.Get());
    else if (padded)
        WriteLE(out, filler);
    return out;
}

} // namespace bin
