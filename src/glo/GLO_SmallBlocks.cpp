#include "glo/GLO_SmallBlocks.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace glo {


namespace {

constexpr std::size_t kSmallBlocksClassCount = kSmallBlockLimit / kSmallBlockAlign;
constexpr std::size_t kSmallBlocksChunkBytes = 256 * 1024;

struct SmallBlocksFree_t {
    SmallBlocksFree_t* next;
};

std::size_t SmallBlocksClassOf(std::size_t size) noexcept
{
    return (size + kSmallBlockAlign - 1) / kSmallBlockAlign - 1;
}

// What the threads share: the chunks and the blocks of threads that ended. Never destroyed, so
// that values freed during static destruction still find it.
struct SmallBlocksShared_t {
    std::mutex mutex;
    std::vector<void*> chunks;
    SmallBlocksFree_t* donated[kSmallBlocksClassCount] = {};
};

SmallBlocksShared_t& SmallBlocksShared()
{
    static SmallBlocksShared_t* const shared = new SmallBlocksShared_t;
    return *shared;
}

// One thread's lists. Trivially destructible, so that it stays usable while the thread's other
// objects are destroyed; the donor below empties it when the thread ends.
struct SmallBlocksThreadLists_t {
    SmallBlocksFree_t* free[kSmallBlocksClassCount];
    char* bump;
    char* bumpEnd;
    bool ended;
};

thread_local SmallBlocksThreadLists_t smallBlocksLists = {};

struct SmallBlocksDonor_t {
    bool armed = false;
    ~SmallBlocksDonor_t()
    {
        SmallBlocksShared_t& shared = SmallBlocksShared();
        std::lock_guard<std::mutex> lock(shared.mutex);
        for (std::size_t c = 0; c < kSmallBlocksClassCount; ++c) {
            SmallBlocksFree_t* list = smallBlocksLists.free[c];
            if (list == nullptr) continue;
            SmallBlocksFree_t* tail = list;
            while (tail->next != nullptr) tail = tail->next;
            tail->next = shared.donated[c];
            shared.donated[c] = list;
            smallBlocksLists.free[c] = nullptr;
        }
        smallBlocksLists.ended = true;
    }
};

thread_local SmallBlocksDonor_t smallBlocksDonor;

// The slow path: blocks another thread left, else a block carved from the current or a new chunk.
void* SmallBlocksRefill(std::size_t c)
{
    SmallBlocksThreadLists_t& lists = smallBlocksLists;
    const std::size_t bytes = (c + 1) * kSmallBlockAlign;
    if (lists.bump != nullptr && static_cast<std::size_t>(lists.bumpEnd - lists.bump) >= bytes) {
        void* block = lists.bump;
        lists.bump += bytes;
        return block;
    }
    SmallBlocksShared_t& shared = SmallBlocksShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (!lists.ended) smallBlocksDonor.armed = true;
    if (shared.donated[c] != nullptr) {
        SmallBlocksFree_t* block = shared.donated[c];
        if (lists.ended) {
            shared.donated[c] = block->next;  // after the thread's end nothing is kept locally
        } else {
            shared.donated[c] = nullptr;
            lists.free[c] = block->next;
        }
        return block;
    }
    void* chunk = std::malloc(kSmallBlocksChunkBytes);
    if (chunk == nullptr) throw std::bad_alloc();
    try {
        shared.chunks.push_back(chunk);
    } catch (...) {
        std::free(chunk);
        throw;
    }
    lists.bump = static_cast<char*>(chunk) + bytes;
    lists.bumpEnd = static_cast<char*>(chunk) + kSmallBlocksChunkBytes;
    return chunk;
}

} // namespace

void* AllocateSmallBlock(std::size_t size)
{
    const std::size_t c = SmallBlocksClassOf(size);
    SmallBlocksFree_t* block = smallBlocksLists.free[c];
    if (block != nullptr) {
        smallBlocksLists.free[c] = block->next;
        return block;
    }
    return SmallBlocksRefill(c);
}

void FreeSmallBlock(void* block, std::size_t size) noexcept
{
    if (block == nullptr) return;
    const std::size_t c = SmallBlocksClassOf(size);
    auto* node = static_cast<SmallBlocksFree_t*>(block);
    if (smallBlocksLists.ended) {
        SmallBlocksShared_t& shared = SmallBlocksShared();
        std::lock_guard<std::mutex> lock(shared.mutex);
        node->next = shared.donated[c];
        shared.donated[c] = node;
        return;
    }
    node->next = smallBlocksLists.free[c];
    smallBlocksLists.free[c] = node;
    if (node->next == nullptr) smallBlocksDonor.armed = true;  // a thread that only frees gives its blocks back too
}

} // namespace glo
