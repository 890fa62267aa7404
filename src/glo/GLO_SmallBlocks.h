#ifndef GLO_SMALLBLOCKS_H
#define GLO_SMALLBLOCKS_H
// GLO_SmallBlocks.h - a free-list allocator for the many small heap copies the value templates hold.
//
// Blocks of up to kSmallBlockLimit bytes come from size classes of 16-byte steps carved out of
// large chunks. Each thread keeps its own free lists (no lock on the common path); a block may be
// freed by any thread and is then reused by that thread. When a thread ends its free blocks go to
// a shared list that other threads draw on before taking a new chunk. Chunks are kept for reuse
// for the life of the process.
//
// Under AddressSanitizer NewSmall and DeleteSmall use plain new and delete instead, so that the
// sanitizer sees each use after free, double free and overflow of a value exactly as without the
// pool (the pool itself stays callable there, for its own tests).

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define GLO_SMALLBLOCKS_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLO_SMALLBLOCKS_PLAIN 1
#endif
#endif

namespace glo {

constexpr std::size_t kSmallBlockLimit = 64;
constexpr std::size_t kSmallBlockAlign = 16;

#ifdef GLO_SMALLBLOCKS_PLAIN
constexpr bool kSmallBlocksPooled = false;
#else
constexpr bool kSmallBlocksPooled = true;
#endif

// size is 1 to kSmallBlockLimit; the block is aligned to kSmallBlockAlign. Throws std::bad_alloc.
void* AllocateSmallBlock(std::size_t size);
// Gives back a block of AllocateSmallBlock with the same size.
void FreeSmallBlock(void* block, std::size_t size) noexcept;

// Whether NewSmall holds objects of T in small blocks.
template <class T>
constexpr bool FitsSmallBlock() noexcept
{
    return kSmallBlocksPooled && sizeof(T) <= kSmallBlockLimit && alignof(T) <= kSmallBlockAlign;
}

// A heap copy of value, in a small block where T fits one.
template <class T, class... Args>
T* NewSmall(Args&&... args)
{
    if constexpr (FitsSmallBlock<T>()) {
        void* block = AllocateSmallBlock(sizeof(T));
        try {
            return ::new (block) T(static_cast<Args&&>(args)...);
        } catch (...) {
            FreeSmallBlock(block, sizeof(T));
            throw;
        }
    } else {
        return new T(static_cast<Args&&>(args)...);
    }
}

template <class T>
void DeleteSmall(T* object) noexcept
{
    if (object == nullptr) return;
    if constexpr (FitsSmallBlock<T>()) {
        object->~T();
        FreeSmallBlock(object, sizeof(T));
    } else {
        delete object;
    }
}

} // namespace glo

#endif
