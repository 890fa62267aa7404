// The clipboard item readers over a block another program may have put on the clipboard,
// for every registered format and for text. The first byte picks the format. A block that
// reads gives bytes from inside the item only; anything else is refused with
// afx::BadClipboardData_t.

#include "FUZZ_Check.h"
#include "afx/AFX_ClipFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::Require;
    if (size < 1) return 0;
    // The formats the user data registers, under their names as the program registers them.
    static const bool registered = [] {
        for (const char* name : {"Velmor.Waypoints", "Velmor.Routes", "Velmor.Tracks", "Velmor.Maps"}) afx::RegisterClipboardFormat(name);
        return true;
    }();
    (void)registered;
    std::vector<std::uint32_t> formats = afx::RegisteredClipboardFormats();
    formats.push_back(afx::kClipText);
    const std::uint32_t format = formats[data[0] % formats.size()];
    const std::uint8_t* block = data + 1;
    const std::size_t length = size - 1;
    try {
        const std::string item = afx::DecodeClipItem(format, block, length);
        if (format == afx::kClipText) {
            Require(item.size() <= length && std::memcmp(item.data(), block, item.size()) == 0, "text is a prefix of the block");
            Require(item.find('\0') == std::string::npos, "text ends at its first zero byte");
        } else {
            Require(length >= 4 && item.size() <= length - 4, "the item lies inside the block");
            Require(std::memcmp(item.data(), block + 4, item.size()) == 0, "the item is the bytes after the length");
            Require(afx::EncodeClipBinary(item) == std::string(reinterpret_cast<const char*>(block), item.size() + 4),
                    "the item encodes back to the block's start");
        }
    } catch (const afx::BadClipboardData_t&) {
        Require(format != afx::kClipText || length > afx::kMaxClipItemSize, "text is refused only when too large");
    }
    return 0;
}
