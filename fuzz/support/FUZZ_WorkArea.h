#ifndef FUZZ_SUPPORT_FUZZ_WORKAREA_H
#define FUZZ_SUPPORT_FUZZ_WORKAREA_H
// FUZZ_WorkArea.h - a work area handed to the code under test that lasts from input to input.
//
// Under AddressSanitizer a large allocation of its own for every input costs far more than most
// inputs do (fresh pages each time, and their release), so a harness keeps one allocation and
// hands out its last n bytes: the bytes before them are poisoned, so that a step out of the area
// on either side is reported as it would be for an allocation of exactly n bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// Marks memory unaddressable for AddressSanitizer (and addressable again); nothing without it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define FUZZ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FUZZ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#endif
#endif
#ifndef FUZZ_POISON
#define FUZZ_POISON(p, n) ((void)(p), (void)(n))
#define FUZZ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace fuzzsupport {

class WorkArea_t {
public:
    WorkArea_t() = default;
    WorkArea_t(const WorkArea_t&) = delete;
    WorkArea_t& operator=(const WorkArea_t&) = delete;
    ~WorkArea_t()
    {
        if (storage_) FUZZ_UNPOISON(storage_.get(), capacity_);
    }

    // n bytes (a multiple of 8, so that the area is 8-byte aligned) set to fill; valid until the
    // next call.
    std::uint8_t* Get(std::size_t n, std::uint8_t fill = 0)
    {
        if (n > capacity_) {
            if (storage_) FUZZ_UNPOISON(storage_.get(), capacity_);
            capacity_ = n > 2 * capacity_ ? n : 2 * capacity_;
            storage_.reset(new std::uint8_t[capacity_]);
        }
        FUZZ_UNPOISON(storage_.get(), capacity_);
        FUZZ_POISON(storage_.get(), capacity_ - n);
        std::uint8_t* area = storage_.get() + (capacity_ - n);
        std::memset(area, fill, n);
        return area;
    }

private:
    std::unique_ptr<std::uint8_t[]> storage_;
    std::size_t capacity_ = 0;
};

} // namespace fuzzsupport

#endif
