// The block cache in steady state: once its slots and write buffers have their size, a changed
// block leaving the cache (written back, alone or with its changed neighbours) and a flush take
// no memory from the heap. Counted by this program's operator new.
#include "dsk/DSK_Cache.h"
#include "support/SUP_ImageMedia.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<unsigned> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(DskCacheSteadyState, EvictionsAndFlushesAllocateNothing)
{
    for (std::uint8_t mask : {0, 0x5A}) {
        SCOPED_TRACE(static_cast<int>(mask));
        support::MemoryMedia_t media(std::string(64 * 512, '\0'));
        dsk::Cache_t cache(media, 4, 64, 9, mask, 0);
        const std::string block(512, 'B');
        const auto bytes = reinterpret_cast<const std::uint8_t*>(block.data());
        // Lone blocks and runs of neighbours, each pass over more blocks than the cache holds.
        const auto pass = [&](std::uint16_t first) {
            for (std::uint16_t b = first; b < first + 16; b += 3) cache.WriteBlock(b, bytes);
            for (std::uint16_t b = first + 16; b < first + 24; ++b) cache.WritePart(b, 7, bytes, 100);
            cache.GetBlockData(static_cast<std::uint16_t>(first + 30));
            cache.Flush();
        };
        pass(0);
        const unsigned writes = media.GetWriteCount();
        g_allocations = 0;
        g_counting = true;
        pass(32);
        g_counting = false;
        EXPECT_GT(media.GetWriteCount(), writes + 4);
        EXPECT_EQ(g_allocations, 0u);
    }
}

} // namespace
