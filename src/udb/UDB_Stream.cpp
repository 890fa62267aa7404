/*
 * Converts optional values, positions, boxes and enumerations to and from their form on a record
 * stream. The stream tells through PaddedOptionals whether an absent value still takes up its
 * bytes, so reading and writing must agree on it. Bad content is reported by setting failbit, and
 * the time, box and enumeration readers store into the caller's variable only after their reads
 * succeeded.
 */
#include "udb/UDB_Stream.h"

#include "bin/BIN_Optional.h"

#include <exception>

namespace udb {

void ReadOptionalDouble(basic_istream& in, glo::Optional_t<double>& value)
{
    bin::ReadOptionalDouble(in, value, in.PaddedOptionals());
}

void WriteOptionalDouble(basic_ostream& out, const glo::Optional_t<double>& value)
{
    bin::WriteOptionalDouble(out, value, out.PaddedOptionals());
}

void ReadOptionalTime(basic_istream& in, glo::Optional_t<glo::Time_t>& value)
{
    if (!in.good()) return;
    std::uint8_t present = 0;
    bin::ReadLE(in, present);
    if (!in.good()) return;
    std::uint32_t seconds = 0;
    // With padding, an absent time still has its four bytes consumed; otherwise the next field
    // would be read four bytes too early.
    if (present != 0 || in.PaddedOptionals()) bin::ReadU32(in, seconds);
    // Tested before the absent case, so padding that is cut short leaves value as it was.
    if (!in.good()) return;
    if (present == 0) {
        value.Reset();
        return;
    }
    try {
        value.Assign(glo::Time_t::FromSeconds(seconds));
    } catch (const std::exception&) {
        in.setstate(std::ios_base::failbit);
    }
}

void WriteOptionalTime(basic_ostream& out, const glo::Optional_t<glo::Time_t>& value)
{
    // The presence byte and the seconds, written directly: this runs for every track point.
    bin::WriteLE<std::uint8_t>(out, value.IsSet() ? 1 : 0);
    if (value.IsSet())
        bin::WriteLE(out, static_cast<std::uint32_t>(value.Get().GetSeconds()));
    else if (out.PaddedOptionals())
        bin::WriteLE(out, static_cast<std::uint32_t>(glo::Time_t().GetSeconds()));
}

void ReadPosition(basic_istream& in, geo::Position_t& position)
{
    geo::Position_t::ReadBinary(in, position, in.PaddedOptionals());
}

void WritePosition(basic_ostream& out, const geo::Position_t& position)
{
    geo::Position_t::WriteBinary(out, position, out.PaddedOptionals());
}

void ReadBox(basic_istream& in, geo::Box_t& box)
{
    if (!in.good()) return;
    std::uint8_t empty = 0;
    bin::ReadLE(in, empty);
    if (!in.good()) return;
    if (empty != 0) {
        box = geo::Box_t();
        return;
    }
    geo::Position_t northEast;
    geo::Position_t southWest;
    // The corners must be read in the order WriteBox puts them, north-east first.
    ReadPosition(in, northEast);
    ReadPosition(in, southWest);
    if (!in.good()) return;
    try {
        box = geo::Box_t(northEast, southWest);
    } catch (const std::exception&) {
        in.setstate(std::ios_base::failbit);
    }
}

void WriteBox(basic_ostream& out, const geo::Box_t& box)
{
    bin::WriteLE<std::uint8_t>(out, box.IsEmpty() ? 1 : 0);
    if (box.IsEmpty()) return;
    WritePosition(out, box.GetNorthEast());
    WritePosition(out, box.GetSouthWest());
}

void ReadEnum(basic_istream& in, std::int32_t& value, std::int32_t low, std::int32_t high)
{
    if (!in.good()) return;
    std::int32_t read = 0;
    bin::ReadLE(in, read);
    if (!in.good()) return;
    if (read < low || read > high) {
        in.setstate(std::ios_base::failbit);
        return;
    }
    value = read;
}

bool CountFits(basic_istream& in, std::uint64_t count, std::size_t minSize)
{
    if (!in.good()) return false;
    if (count == 0) return true;
    // Dividing the bytes left avoids the product count * minSize, which could overflow for a huge
    // count. With 100 bytes left and minSize 9, a count of 11 passes and 12 fails the stream.
    // minSize must not be zero.
    if (count > in.BytesLeft() / minSize) {
        in.setstate(std::ios_base::failbit);
        return false;
    }
    return true;
}

} // namespace udb
