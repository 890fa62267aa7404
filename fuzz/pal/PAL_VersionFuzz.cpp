// The version block decoder over memory input, and the reader of a file's version block (the ELF
// section of a program, or a resource file's entry) through a scratch file. A decoded block must
// encode back to the bytes its size covers; every failure must be a ResourceError_t.

#include "FUZZ_Check.h"
#include "FUZZ_Scratch.h"
#include "pal/PAL_ResourceError.h"
#include "pal/PAL_Version.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using fuzzsupport::Require;

void Decode(const std::uint8_t* data, std::size_t size)
{
    try {
        const pal::VersionBlock_t block = pal::DecodeVersionBlock(data, size, "fuzz.bin");
        const std::string encoded = pal::EncodeVersionBlock(block);
        // The declared size ends the block; what follows it belongs to someone else.
        Require(encoded.size() <= size && std::memcmp(encoded.data(), data, encoded.size()) == 0,
                "a decoded version block encodes to its bytes");
        for (const auto& entry : block.strings)
            Require(block.Find(entry.first) != nullptr, "every string of a block is found by its key");
    } catch (const pal::ResourceError_t& e) {
        Require(e.Path() == "fuzz.bin", "a damaged block is named in its error");
    }
}

void ReadFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzsupport::Scratch_t::Write("program", data, size);
    try {
        pal::ReadVersionBlock(path);
    } catch (const pal::ResourceError_t& e) {
        Require(e.Path() == path, "an unreadable file is named in its error");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Decode(data, size);
    // Only these two beginnings get past the first eight bytes of the file reader.
    const std::string_view start(reinterpret_cast<const char*>(data), size < 8 ? size : 8);
    if (start.substr(0, 4) == "\x7f" "ELF" || start == "VLMRSRC1") ReadFile(data, size);
    return 0;
}
