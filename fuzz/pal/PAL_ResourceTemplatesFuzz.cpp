// The dialog, menu and accelerator decoders over the same bytes. A template that decodes must
// encode back to exactly the bytes read; anything else must come out as ResourceError_t.

#include "FUZZ_Check.h"
#include "pal/PAL_ResourceError.h"
#include "pal/PAL_ResourceTemplates.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

const std::string kName = "fuzz.res";

template <typename Decode_t, typename Encode_t>
void RoundTrip(std::string_view bytes, Decode_t decode, Encode_t encode, const char* property)
{
    try {
        const auto value = decode(bytes, kName, "template 1");
        fuzzsupport::Require(encode(value) == bytes, property);
    } catch (const pal::ResourceError_t& e) {
        fuzzsupport::Require(e.Path() == kName, "a template error names the file");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RoundTrip(bytes, pal::DecodeDialog, pal::EncodeDialog, "a decoded dialog encodes to its bytes");
    RoundTrip(bytes, pal::DecodeMenu, pal::EncodeMenu, "a decoded menu encodes to its bytes");
    RoundTrip(bytes, pal::DecodeAccelerators, pal::EncodeAccelerators,
              "a decoded accelerator table encodes to its bytes");
    return 0;
}
