#ifndef DOC_RECORDSTREAM_H
#define DOC_RECORDSTREAM_H
// DOC_RecordStream.h - the streams every user-data payload is written to and read from: a byte
// stream paired with a copy of the user-data header, so that each writer and reader can ask the
// data version and the header version of what it writes or reads.

#include "bin/BIN_Stream.h"
#include "doc/DOC_Info.h"

#include <cstdint>
#include <string>

namespace doc {

// The version tests of the payload writers and readers.
class Versions_t {
public:
    explicit Versions_t(const Info_t& header) : header_(header) {}
    const Info_t& Header() const noexcept { return header_; }
    std::uint16_t DataVersion() const noexcept { return header_.dataVersion; }
    std::uint16_t HeaderVersion() const noexcept { return header_.headerVersion; }
    // Up to header version 101 an absent optional value is followed by its value bytes anyway.
    bool PaddedOptionals() const noexcept { return header_.headerVersion <= 101; }

private:
    Info_t header_;
};

class ORecordStream_t : public bin::basic_ostream, public Versions_t {
public:
    // Writes the header to the buffer first.
    ORecordStream_t(const Info_t& header, std::streambuf* buffer);
    // A payload stream: carries the header's versions, writes no header.
    struct PayloadTag_t {};
    ORecordStream_t(const Info_t& header, std::streambuf* buffer, PayloadTag_t);
};

class IRecordStream_t : public bin::basic_istream, public Versions_t {
public:
    // Reads the header from the buffer; a header that does not read completely leaves the stream
    // failed and the header copy at its defaults (signature 0, data version 0, header version 102).
    explicit IRecordStream_t(std::streambuf* buffer);
    // A payload stream over bytes of a stream whose header is given.
    IRecordStream_t(const Info_t& header, std::streambuf* buffer);

    // Bytes between the read position and the end of the buffer (0 when it cannot seek).
    std::uint64_t BytesLeft();

private:
    static Info_t ReadHeader(bin::basic_istream& in);
};

} // namespace doc

#endif
