#ifndef BIN_RECORD_H
#define BIN_RECORD_H
// BIN_Record.h - typed records on byte streams: a type byte and a payload that is itself a stream.
//
//   record_t     offset 0  u32 payload length n (little-endian)   oldrecord_t  offset 0  u8 type
//                offset 4  u8  type                                            offset 1  u16 length n
//                offset 5  n   payload                                         offset 3  n   payload
//
// Readers never throw for bad data. A stream that simply ends before a record leaves the input
// at end-of-file and failed; a record cut short (part of its header or payload present) also
// sets the bad state, so callers can tell a damaged file from its end.

#include "bin/BIN_Stream.h"

#include <string>

namespace bin {

class record_t : public basic_stringstream {
public:
    explicit record_t(char type = 0) : type_(type) {}

    char GetType() const noexcept { return type_; }
    void SetType(char type) noexcept { type_ = type; }
    std::string GetPayload() const { return str(); }
    // Empty payload, positions and state reset; the type is kept.
    void Clear();

private:
    char type_;
};

class oldrecord_t : public record_t {
public:
    explicit oldrecord_t(char type = 0) : record_t(type) {}
};

// Writes the record_t form of the whole payload; a payload over 4294967295 bytes fails the output.
// Afterwards the record reads from, and writes over, its first payload byte.
basic_ostream& WriteRecord(basic_ostream& out, record_t& record);
// On success the record holds exactly the payload read and reads from its first byte.
basic_istream& ReadRecord(basic_istream& in, record_t& record);

// The old form is written only to build test data and files of the older format.
basic_ostream& WriteOldRecord(basic_ostream& out, record_t& record);
basic_istream& ReadOldRecord(basic_istream& in, record_t& record);

} // namespace bin

#endif
