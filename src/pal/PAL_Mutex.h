#ifndef PAL_MUTEX_H
#define PAL_MUTEX_H
// PAL_Mutex.h - a mutex owned by a thread: recursive, waited for with a time limit, and released
// only by its owner (a release by another thread is refused, not undefined).

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace pal {

class Mutex_t {
public:
    explicit Mutex_t(bool initiallyOwned);
    Mutex_t(const Mutex_t&) = delete;
    Mutex_t& operator=(const Mutex_t&) = delete;

    // True when the calling thread holds the mutex within milliseconds (kInfinite waits);
    // each successful wait needs its own Release.
    bool Wait(std::uint32_t milliseconds);
    // Throws SystemError_t (EPERM) when the calling thread does not hold the mutex.
    void Release();
    bool IsHeldByCaller() const;

private:
    mutable std::mutex lock_;
    std::condition_variable released_;
    std::thread::id owner_;
    std::uint32_t count_ = 0;
};

} // namespace pal

#endif
