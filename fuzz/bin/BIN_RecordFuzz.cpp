// Binary records over a memory stream, in both forms, with the records inside payloads read the
// same way a few levels down. Readers never throw; every record read writes back to exactly the
// bytes it came from, and the stream ends either cleanly at the last byte or in the bad state.

#include "FUZZ_Check.h"
#include "bin/BIN_Record.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using fuzzsupport::Require;

constexpr int kMaxDepth = 3;

template <typename Read_t, typename Write_t>
void ReadAll(const std::string& bytes, Read_t read, Write_t write, std::size_t headerSize, int depth)
{
    bin::basic_stringstream in(bytes, std::ios_base::in);
    bin::basic_ostringstream out;
    bin::record_t record;
    std::size_t consumed = 0;
    while (read(in, record)) {
        const std::string payload = record.GetPayload();
        consumed += headerSize + payload.size();
        Require(consumed <= bytes.size(), "a record ends inside the stream");
        Require(record.tellg() == 0, "a record read reads from its first payload byte");
        if (depth < kMaxDepth) ReadAll(payload, read, write, headerSize, depth + 1);
        Require(static_cast<bool>(write(out, record)), "a record read can be written");
    }
    Require(in.fail(), "reading stops on a failed stream");
    Require(in.bad() == (consumed != bytes.size()), "only a record cut short sets the bad state");
    Require(out.str() == bytes.substr(0, consumed), "records write back to the bytes they came from");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAll(bytes, bin::ReadRecord, bin::WriteRecord, 5, 0);
    ReadAll(bytes, bin::ReadOldRecord, bin::WriteOldRecord, 3, 0);
    return 0;
}
