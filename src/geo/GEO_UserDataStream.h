#ifndef GEO_USERDATASTREAM_H
#define GEO_USERDATASTREAM_H
// GEO_UserDataStream.h - the input stream of the user-data file and clipboard readers: a raw byte
// stream that knows the data version of what it reads, and its optional-number reader.

#include "bin/BIN_Stream.h"
#include "glo/GLO_Optional.h"

#include <cstdint>

namespace udb {

class basic_istream : public bin::basic_istream {
public:
    basic_istream(std::streambuf* buffer, std::int32_t dataVersion)
        : bin::basic_istream(buffer), dataVersion_(dataVersion)
    {
    }

    std::int32_t GetDataVersion() const noexcept { return dataVersion_; }

private:
    std::int32_t dataVersion_;
};

// A presence byte, then a little-endian double when it is non-zero. Content older than data
// version 102 carries the 8 bytes also when the value is absent. A short read leaves the stream
// failed; a stream already failed is left alone.
basic_istream& ReadOptionalDouble(basic_istream& in, glo::Optional_t<double>& value);

// The matching writer: presence byte, then the 8 bytes only when present.
bin::basic_ostream& WriteOptionalDouble(bin::basic_ostream& out, const glo::Optional_t<double>& value);

} // namespace udb

#endif
