// The pixel decoder of bitmap files over a whole file's bytes, split as the file reader splits
// them. A file that decodes gives exactly width x height pixels within the size limit, each
// with a zero top byte; anything else is refused without reading outside the bytes.

#include "FUZZ_Check.h"
#include "gdi/GDI_BitmapDecode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::Require;
    if (size < 14) return 0;
    const std::size_t offset = static_cast<std::size_t>(data[10]) | static_cast<std::size_t>(data[11]) << 8 |
                               static_cast<std::size_t>(data[12]) << 16 | static_cast<std::size_t>(data[13]) << 24;
    if (offset < 14 || offset > size) return 0;
    const std::vector<std::uint8_t> info(data + 14, data + offset);
    const std::vector<std::uint8_t> pixels(data + offset, data + size);
    gdi::DecodedBitmap_t out;
    if (!gdi::DecodeBitmap(info, pixels, out)) return 0;
    Require(out.width > 0 && out.height > 0, "a decoded bitmap has a size");
    const std::uint64_t count = static_cast<std::uint64_t>(out.width) * static_cast<std::uint64_t>(out.height);
    Require(count <= gdi::kMaxBitmapPixels && out.pixels.size() == count, "one pixel per position, within the limit");
    for (std::uint32_t pixel : out.pixels) Require((pixel >> 24) == 0, "pixels carry no top byte");
    return 0;
}
