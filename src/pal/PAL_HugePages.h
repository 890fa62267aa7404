#ifndef PAL_HUGEPAGES_H
#define PAL_HUGEPAGES_H
// PAL_HugePages.h - asking for huge pages under a large block that is about to be filled.

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pal {

// Asks the system to back the room of a large list that is about to be filled (a vector's reserved
// capacity, data to data + bytes) with huge pages where it offers them on request: millions of
// entries then cost a few hundred page faults instead of tens of thousands. Blocks under 8 MB and
// systems without the request are left as they are; a refusal changes nothing.
inline void AskForHugePages(const void* data, std::size_t bytes) noexcept
{
#if defined(__linux__)
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (bytes < 4 * kHuge) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace pal

#endif
