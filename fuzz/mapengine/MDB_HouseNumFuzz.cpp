// Fuzz target: typed house numbers read into their candidate values, and every candidate (and
// any format byte) written back into a buffer of a given size.
//
// Input: byte 0 the room for candidates, byte 1 the buffer size (0 to 31) and byte 2 a format
// byte; the rest is the typed text.

#include "mapengine/queries/MDB_HouseNum.h"

#include "FUZZ_Check.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    MDB_hnum_type out[8];
    const std::uint8_t room = data[0] & 7;
    const std::uint8_t n = MDB_parse_house_number(text.c_str(), out, room);
    fuzzsupport::Require(room == 0 ? n == 0 : (n >= 1 && n <= room), "candidate count");
    const int bufferSize = data[1] & 31;
    char buffer[40];
    for (unsigned i = 0; i <= n; ++i) {
        const std::uint8_t format = i < n ? out[i].format : data[2];
        const std::int32_t number = i < n ? out[i].number : static_cast<std::int32_t>(text.size() * 7919);
        std::memset(buffer, 'x', sizeof buffer);
        MDB_fmt_house_number(buffer, bufferSize, number, format);
        if (bufferSize > 0) fuzzsupport::Require(std::memchr(buffer, 0, bufferSize) != nullptr, "text terminated");
        fuzzsupport::Require(buffer[bufferSize] == 'x', "nothing written past the buffer");
    }
    return 0;
}
