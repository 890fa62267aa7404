/*
 * Builds a recursive lock with an owning thread from a std::mutex, held just while owner_ and
 * count_ are read or changed, and a condition variable on which waiters sleep until count_ is 0.
 */
#include "pal/PAL_Mutex.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_Event.h"

#include <cerrno>
#include <chrono>

namespace pal {

Mutex_t::Mutex_t(bool initiallyOwned)
{
    if (initiallyOwned) {
        owner_ = std::this_thread::get_id();
        count_ = 1;
    }
}

bool Mutex_t::Wait(std::uint32_t milliseconds)
{
    const auto self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(lock_);
    if (count_ > 0 && owner_ == self) {
        // Tested before the increment, since a wrap to 0 would make a held mutex look free.
        if (count_ == UINT32_MAX) throw SystemError_t(EAGAIN, "mutex");
        ++count_;
        return true;
    }
    const auto free = [&] { return count_ == 0; };
    if (milliseconds == kInfinite)
        released_.wait(lock, free);
    else if (!released_.wait_for(lock, std::chrono::milliseconds(milliseconds), free))
        return false;
    owner_ = self;
    count_ = 1;
    return true;
}

void Mutex_t::Release()
{
    std::lock_guard<std::mutex> lock(lock_);
    if (count_ == 0 || owner_ != std::this_thread::get_id()) throw SystemError_t(EPERM, "release mutex");
    // After two Waits count_ is 2: the first Release leaves 1 and wakes nobody, the second frees
    // the mutex.
    if (--count_ == 0) {
        owner_ = std::thread::id();
        released_.notify_one();
    }
}

bool Mutex_t::IsHeldByCaller() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return count_ > 0 && owner_ == std::this_thread::get_id();
}

} // namespace pal
