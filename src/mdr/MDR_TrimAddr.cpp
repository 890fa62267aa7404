// The trimmer's address passes: postal codes.
#include "mdr/MDR_Trimmer.h"

namespace mdr {

namespace {
constexpr const char* kAddrModule = "mdr_trim_addr";
}

std::uint32_t Trimmer_t::WritePostalCodes(std::uint32_t position)
{
    const std::uint32_t size = source_.RecSize(6), flags = source_.Flags(6);
    const unsigned refBytes = (flags & 3) + 1;
    if (source_.Length(6) == 0) {
        header_.SetRecSize(6, static_cast<std::uint16_t>(newMapWidth_ + refBytes));
        return 0;
    }
    if (size < oldMapWidth_ + refBytes) throw Exception_t(kAddrModule, __LINE__, "postal code record size");
    header_.SetRecSize(6, static_cast<std::uint16_t>(newMapWidth_ + refBytes));
    std::vector<std::uint8_t> src(size), rec;
    std::uint32_t written = 0;
    for (std::uint32_t x : CollectPerMapList(4, 0)) {
        ReadAt(std::int64_t(source_.Offset(6)) + std::int64_t(x - 1) * size, src.data(), size);
        PutUint(rec, NewMapNumber(GetUint(src.data(), oldMapWidth_)), newMapWidth_);
        rec.insert(rec.end(), src.begin() + oldMapWidth_, src.begin() + oldMapWidth_ + refBytes);
        written += static_cast<std::uint32_t>(rec.size());
        WriteRecord(rec, position);
    }
    return written;
}

} // namespace mdr
