/*
 * Moves typed records between byte streams and in-memory record streams, in a current and an older
 * layout. Both writers check that the payload size fits the length field before they write header
 * and payload. Both readers parse the whole header first, then set the type and let one shared
 * routine fill the payload.
 */
#include "bin/BIN_Record.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace bin {

namespace {

// A truncated record: failed and bad, end-of-file kept as the read left it.
void CutShort(basic_istream& in)
{
    in.setstate(std::ios_base::failbit | std::ios_base::badbit);
}

// Copies length bytes in bounded chunks: a length read from outside never sizes a buffer,
// so a huge value on a short stream fails at the real end of the data.
void CopyPayload(basic_istream& in, record_t& record, std::uint32_t length)
{
    // Writing needs a good stream, so end-of-file or failed flags left from reading the previous
    // payload must go first.
    record.clear();
    record.str(std::string());
    char chunk[16 * 1024];
    std::uint32_t left = length;
    while (left > 0) {
        // A length of 40000 is taken as 16384, 16384 and 7232 bytes.
        const auto want = static_cast<std::streamsize>(std::min<std::uint32_t>(left, sizeof chunk));
        const std::streamsize got = in.read_upto(chunk, want);
        // Bytes of a short chunk are stored too, so a truncated record holds the part that
        // arrived.
        record.write(chunk, got);
        if (got < want) {
            CutShort(in);
            return;
        }
        left -= static_cast<std::uint32_t>(got);
    }
    record.seekg(0);
}

void WritePayload(basic_ostream& out, record_t& record, const std::string& payload)
{
    out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
    // The record is rewound even when the output refused the bytes.
    record.clear();
    record.seekg(0);
    record.seekp(0);
}

} // namespace

void record_t::Clear()
{
    // Flags go first, since seekg and seekp do nothing on a failed stream.
    clear();
    str(std::string());
    seekg(0);
    seekp(0);
}

basic_ostream& WriteRecord(basic_ostream& out, record_t& record)
{
    const std::string payload = record.str();
    if (payload.size() > std::numeric_limits<std::uint32_t>::max()) {
        // Refused before the first header byte, so the output gains no partial record.
        out.setstate(std::ios_base::failbit);
        return out;
    }
    WriteU32(out, static_cast<std::uint32_t>(payload.size()));
    out.put(record.GetType());
    WritePayload(out, record, payload);
    return out;
}

basic_istream& ReadRecord(basic_istream& in, record_t& record)
{
    std::uint32_t length = 0;
    ReadU32(in, length);
    if (!in) {
        // With 1 to 3 of the 4 length bytes consumed the record is cut short; with 0 the stream's
        // own state stands.
        if (in.gcount() > 0) CutShort(in);
        return in;
    }
    const auto type = in.get();
    if (!in) {
        CutShort(in);
        return in;
    }
    // First change to the record: a failed header leaves its old type and payload.
    record.SetType(std::char_traits<char>::to_char_type(type));
    CopyPayload(in, record, length);
    return in;
}

basic_ostream& WriteOldRecord(basic_ostream& out, record_t& record)
{
    const std::string payload = record.str();
    if (payload.size() > std::numeric_limits<std::uint16_t>::max()) {
        out.setstate(std::ios_base::failbit);
        return out;
    }
    out.put(record.GetType());
    WriteU16(out, static_cast<std::uint16_t>(payload.size()));
    WritePayload(out, record, payload);
    return out;
}

basic_istream& ReadOldRecord(basic_istream& in, record_t& record)
{
    const auto type = in.get();
    // The header begins with a single byte, so a failure here has consumed nothing and there is no
    // partial record to mark.
    if (!in) return in;
    std::uint16_t length = 0;
    ReadU16(in, length);
    if (!in) {
        CutShort(in);
        return in;
    }
    record.SetType(std::char_traits<char>::to_char_type(type));
    CopyPayload(in, record, length);
    return in;
}

} // namespace bin
