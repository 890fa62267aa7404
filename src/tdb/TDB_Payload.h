#ifndef TDB_PAYLOAD_H
#define TDB_PAYLOAD_H
// TDB_Payload.h - helpers of the product file readers: the bytes left in a record's payload and
// the one way a damaged record is reported.

#include "bin/BIN_Stream.h"

#include <cstdint>
#include <string>

namespace tdb::detail {

// Bytes between the read position and the end of the data; 0 for a stream that failed.
std::uint64_t BytesLeft(bin::basic_istream& in);

// A record whose lengths or counts do not fit together: glo::Exception_t at the given site.
[[noreturn]] void ThrowBadRecord(const char* sourceFile, unsigned line, const std::string& message);

} // namespace tdb::detail

#endif
