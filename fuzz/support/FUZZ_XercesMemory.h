#ifndef FUZZ_SUPPORT_FUZZ_XERCESMEMORY_H
#define FUZZ_SUPPORT_FUZZ_XERCESMEMORY_H
// FUZZ_XercesMemory.h - the XML parser's memory for fuzz targets that parse: its large blocks
// (each reader's byte and character buffers, the scanner's tables: tens of kilobytes that every
// parse allocates afresh) are kept when freed and handed out again for a block of the same size.
//
// Under AddressSanitizer a fresh large allocation costs more than most inputs do (new pages,
// their release, shadow memory to mark), so the parser's own set-up dominated these targets.
// Each block is an allocation of exactly its size, so a step past its end is still reported;
// a kept block is poisoned until it is handed out again, so a use after it was freed is too.
// Call UseRecyclingXercesMemory from LLVMFuzzerInitialize, before anything starts the parser.

#include "FUZZ_WorkArea.h"

#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

namespace fuzzsupport {

class RecyclingXercesMemory_t : public xercesc::MemoryManager {
public:
    xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }

    void* allocate(XMLSize_t size) override
    {
        if (size >= kLarge) {
            auto kept = kept_.find(size);
            if (kept != kept_.end() && !kept->second.empty()) {
                unsigned char* block = kept->second.back();
                kept->second.pop_back();
                keptBytes_ -= size;
                FUZZ_UNPOISON(block, kHeader + size);
                return block + kHeader;
            }
        }
        unsigned char* block = nullptr;
        try {
            block = static_cast<unsigned char*>(::operator new(kHeader + size));
        } catch (...) {
            throw xercesc::OutOfMemoryException();
        }
        *reinterpret_cast<std::size_t*>(block) = size;
        return block + kHeader;
    }

    void deallocate(void* p) override
    {
        if (!p) return;
        unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
        const std::size_t size = *reinterpret_cast<std::size_t*>(block);
        if (size >= kLarge && keptBytes_ + size <= kKeptLimit) {
            kept_[size].push_back(block);
            keptBytes_ += size;
            FUZZ_POISON(block, kHeader + size);
            return;
        }
        ::operator delete(block);
    }

private:
    static constexpr std::size_t kHeader = 16;  // the block's size, and the alignment of what follows
    static constexpr std::size_t kLarge = 256;
    static constexpr std::size_t kKeptLimit = std::size_t(64) << 20;
    std::map<std::size_t, std::vector<unsigned char*>> kept_;
    std::size_t keptBytes_ = 0;
};

// Starts the parser with the recycling memory (the program's own start of it then only counts
// one more user). Targets parse on one thread.
inline void UseRecyclingXercesMemory()
{
    static RecyclingXercesMemory_t* memory = new RecyclingXercesMemory_t;
    xercesc::XMLPlatformUtils::Initialize("en_US", nullptr, nullptr, memory);
    if (xercesc::XMLPlatformUtils::fgMemoryManager != memory) {
        std::fprintf(stderr, "the XML parser was started before the fuzz target could give it its memory\n");
        std::abort();
    }
}

} // namespace fuzzsupport

#endif
