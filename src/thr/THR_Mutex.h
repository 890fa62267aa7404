#ifndef THR_MUTEX_H
#define THR_MUTEX_H
// THR_Mutex.h - a mutex held by one thread at a time, recursively; a critical section with its
// scoped lock. Failures throw win::Error_t.

#include "pal/PAL_Mutex.h"

#include <cstdint>
#include <mutex>

namespace thr {

class Mutex_t {
public:
    // security has no meaning here; mutexes are unnamed (a name throws win::Error_t, ENOTSUP).
    Mutex_t(const void* security, bool initialOwner, const char* name);
    Mutex_t(const Mutex_t&) = delete;
    Mutex_t& operator=(const Mutex_t&) = delete;

    // True when the calling thread holds the mutex within milliseconds.
    bool Wait(std::uint32_t milliseconds);
    // Throws win::Error_t (EPERM) when the calling thread does not hold it.
    void Release();

private:
    pal::Mutex_t mutex_;
};

// Recursive: the thread that holds it may enter again.
class CriticalSection_t {
public:
    CriticalSection_t() = default;
    CriticalSection_t(const CriticalSection_t&) = delete;
    CriticalSection_t& operator=(const CriticalSection_t&) = delete;

    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

class CriticalSectionLock_t {
public:
    explicit CriticalSectionLock_t(CriticalSection_t& section) : section_(&section) { section_->Enter(); }
    ~CriticalSectionLock_t() { section_->Leave(); }
    CriticalSectionLock_t(const CriticalSectionLock_t&) = delete;
    CriticalSectionLock_t& operator=(const CriticalSectionLock_t&) = delete;

private:
    CriticalSection_t* section_;
};

} // namespace thr

#endif
