#include "glo/GLO_Optional.h"
#include "glo/GLO_SmallBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(SmallBlocks, BlocksOfEverySizeAreAlignedDisjointAndReused)
{
    for (std::size_t size = 1; size <= glo::kSmallBlockLimit; ++size) {
        SCOPED_TRACE(size);
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 300; ++i) {
            auto* block = static_cast<unsigned char*>(glo::AllocateSmallBlock(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % glo::kSmallBlockAlign, 0u);
            std::memset(block, i & 0xFF, size);
            blocks.push_back(block);
        }
        // Every block keeps what was written to it: none overlaps another.
        for (std::size_t i = 0; i < blocks.size(); ++i)
            for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(blocks[i][k], static_cast<unsigned char>(i & 0xFF));
        // A freed block is the next one handed out for that size.
        unsigned char* freed = blocks.back();
        blocks.pop_back();
        glo::FreeSmallBlock(freed, size);
        EXPECT_EQ(glo::AllocateSmallBlock(size), freed);
        glo::FreeSmallBlock(freed, size);
        for (unsigned char* b : blocks) glo::FreeSmallBlock(b, size);
    }
}

TEST(SmallBlocks, BlocksOfAThreadThatEndedAreUsedByTheNext)
{
    // Blocks are made here, freed by a worker (they join its lists), and handed on when it ends.
    std::vector<void*> made;
    for (int i = 0; i < 50; ++i) made.push_back(glo::AllocateSmallBlock(40));
    std::thread freer([&] {
        for (void* b : made) glo::FreeSmallBlock(b, 40);
    });
    freer.join();
    void* reused = nullptr;
    std::thread taker([&] {
        reused = glo::AllocateSmallBlock(40);
        glo::FreeSmallBlock(reused, 40);
    });
    taker.join();
    EXPECT_NE(std::find(made.begin(), made.end(), reused), made.end());
}

TEST(SmallBlocks, ThreadsExchangingBlocksNeverShareOne)
{
    // Each thread fills its blocks with its own mark, checks them, and frees half of another
    // thread's blocks: a block handed out twice would show a foreign mark.
    constexpr int kThreads = 6;
    constexpr int kBlocks = 4000;
    std::vector<std::vector<unsigned char*>> owned(kThreads);
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                std::vector<unsigned char*> mine;
                for (int i = 0; i < kBlocks; ++i) {
                    auto* b = static_cast<unsigned char*>(glo::AllocateSmallBlock(24));
                    std::memset(b, t + 1, 24);
                    mine.push_back(b);
                }
                for (unsigned char* b : mine)
                    for (int k = 0; k < 24; ++k)
                        if (b[k] != t + 1) ++bad;
                for (std::size_t i = 0; i < mine.size(); i += 2) glo::FreeSmallBlock(mine[i], 24);
                for (std::size_t i = 1; i < mine.size(); i += 2) owned[t].push_back(mine[i]);
            }
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
    std::set<unsigned char*> distinct;
    for (const auto& list : owned) distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * 3 * kBlocks / 2));
    // Freed by another thread than the one that made them.
    std::thread other([&] {
        for (const auto& list : owned)
            for (unsigned char* b : list) glo::FreeSmallBlock(b, 24);
    });
    other.join();
}

struct SmallBlocksThrowsOnCopy_t {
    SmallBlocksThrowsOnCopy_t() = default;
    SmallBlocksThrowsOnCopy_t(const SmallBlocksThrowsOnCopy_t&) { throw std::runtime_error("no copy"); }
    SmallBlocksThrowsOnCopy_t& operator=(const SmallBlocksThrowsOnCopy_t&) = default;
};

struct SmallBlocksLarge_t {
    char bytes[200] = {};
    bool operator==(const SmallBlocksLarge_t& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
};

TEST(SmallBlocks, OptionalsOfSmallAndLargeValuesOwnTheirCopies)
{
    // A copy that throws leaves the optional absent and nothing allocated.
    const SmallBlocksThrowsOnCopy_t value;
    glo::Optional_t<SmallBlocksThrowsOnCopy_t> failed;
    EXPECT_THROW(failed.Assign(value), std::runtime_error);
    EXPECT_FALSE(failed.IsSet());

    SmallBlocksLarge_t large;
    large.bytes[199] = 7;
    glo::Optional_t<SmallBlocksLarge_t> a(large);
    glo::Optional_t<SmallBlocksLarge_t> b(a);
    a.Get().bytes[199] = 8;
    EXPECT_EQ(b.Get().bytes[199], 7);

    // Many optionals made and dropped in turns keep their own values.
    std::vector<glo::Optional_t<double>> values;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10000; ++i) values.emplace_back(static_cast<double>(i + round));
        for (int i = 0; i < 10000; ++i) ASSERT_EQ(values[i].Get(), static_cast<double>(i + round));
        values.clear();
    }
}

} // namespace
