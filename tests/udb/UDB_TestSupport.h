#ifndef UDB_TESTSUPPORT_H
#define UDB_TESTSUPPORT_H
// UDB_TestSupport.h - small builders for the user-data tests: little-endian byte strings, headers
// of a chosen version, record streams over bytes, and a few records.

#include "udb/UDB_Database.h"
#include "udb/UDB_FileHeader.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>

namespace udbtest {

class Bytes_t {
public:
    Bytes_t& U8(std::uint32_t v) { s_.push_back(static_cast<char>(v & 0xFF)); return *this; }
    Bytes_t& U16(std::uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes_t& U32(std::uint32_t v) { return U16(v).U16(v >> 16); }
    Bytes_t& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    Bytes_t& F64(double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        return U32(static_cast<std::uint32_t>(bits)).U32(static_cast<std::uint32_t>(bits >> 32));
    }
    Bytes_t& Z(const std::string& text) { s_ += text; return U8(0); }
    Bytes_t& Raw(const std::string& bytes) { s_ += bytes; return *this; }
    Bytes_t& Record(char type, const std::string& payload) { return U32(static_cast<std::uint32_t>(payload.size())).U8(static_cast<unsigned char>(type)).Raw(payload); }
    Bytes_t& OldRecord(char type, const std::string& payload) { return U8(static_cast<unsigned char>(type)).U16(static_cast<std::uint32_t>(payload.size())).Raw(payload); }
    const std::string& Str() const { return s_; }
    operator const std::string&() const { return s_; }  // NOLINT

private:
    std::string s_;
};

inline doc::Info_t Header(std::uint16_t headerVersion, std::uint16_t dataVersion)
{
    doc::Info_t h = udb::FileHeader();
    h.headerVersion = headerVersion;
    h.dataVersion = dataVersion;
    if (headerVersion < 101) h.appName.Reset();
    return h;
}

// Writes with a payload stream of the header's versions.
template <class T>
std::string Payload(const T& value, const doc::Info_t& header)
{
    std::stringbuf buffer;
    udb::basic_ostream out(header, &buffer, udb::basic_ostream::PayloadTag_t{});
    value.Write(out);
    return buffer.str();
}

// Reads from bytes of the header's versions; returns whether the stream stayed good.
template <class T>
bool ReadPayload(const std::string& bytes, const doc::Info_t& header, T& value)
{
    std::stringbuf buffer(bytes, std::ios_base::in);
    udb::basic_istream in(header, &buffer);
    value.Read(in);
    return in.good();
}

inline udb::Waypoint_t WaypointAt(std::int32_t lat, std::int32_t lon)
{
    udb::Waypoint_t w;
    w.position = geo::Position_t(lat, lon);
    return w;
}

} // namespace udbtest

#endif
