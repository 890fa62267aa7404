#ifndef UDB_STREAM_H
#define UDB_STREAM_H
// UDB_Stream.h - the user-data record streams as the payload readers and writers see them, and the
// field forms they share: optional doubles and times, positions, boxes, counts checked against
// the bytes that are really there.

#include "doc/DOC_RecordStream.h"
#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_Time.h"

#include <cstddef>
#include <cstdint>

namespace udb {

// The input stream of the user-data file and clipboard readers: a byte stream that knows the
// data version and the header version of its content.
using basic_istream = doc::IRecordStream_t;
using basic_ostream = doc::ORecordStream_t;

// A presence byte, then the 8-byte double when present; up to header version 101 the 8 bytes
// follow also when absent.
void ReadOptionalDouble(basic_istream& in, glo::Optional_t<double>& value);
void WriteOptionalDouble(basic_ostream& out, const glo::Optional_t<double>& value);
// A presence byte, then 32-bit seconds since 1970 UTC; up to header version 101 four bytes follow
// also when absent (the writer puts the current time there). A time outside the calendar's range
// fails the stream.
void ReadOptionalTime(basic_istream& in, glo::Optional_t<glo::Time_t>& value);
void WriteOptionalTime(basic_ostream& out, const glo::Optional_t<glo::Time_t>& value);

void ReadPosition(basic_istream& in, geo::Position_t& position);
void WritePosition(basic_ostream& out, const geo::Position_t& position);

// An empty flag (1 = empty, nothing follows), else the north-east and south-west corners.
void ReadBox(basic_istream& in, geo::Box_t& box);
void WriteBox(basic_ostream& out, const geo::Box_t& box);

// A 4-byte enumeration: a value outside [low, high] fails the stream and leaves the field alone.
void ReadEnum(basic_istream& in, std::int32_t& value, std::int32_t low, std::int32_t high);

// The bytes left in the stream must hold count elements of at least minSize bytes each; when they
// cannot, the stream fails and false is returned. No count read from outside sizes anything unless
// it passed here.
bool CountFits(basic_istream& in, std::uint64_t count, std::size_t minSize);

// The smallest payload of a position: two 4-byte numbers and a presence byte.
constexpr std::size_t kMinPositionBytes = 9;

} // namespace udb

#endif
