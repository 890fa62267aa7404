/*
 * Forwards to a pal::Mutex_t and rethrows its pal::SystemError_t as win::Error_t with the same
 * code, so callers handle one exception type for waiting and releasing.
 */
#include "thr/THR_Mutex.h"

#include "pal/PAL_Error.h"
#include "win/WIN_Exception.h"

#include <cerrno>

namespace thr {

Mutex_t::Mutex_t(const void* /*security*/, bool initialOwner, const char* name) : mutex_(initialOwner)
{
    // A null name and an empty one both count as unnamed.
    if (name != nullptr && *name != '\0') throw win::Error_t(__FILE__, __LINE__, ENOTSUP);
}

bool Mutex_t::Wait(std::uint32_t milliseconds)
{
    try {
        return mutex_.Wait(milliseconds);
    } catch (const pal::SystemError_t& e) {
        throw win::Error_t(__FILE__, __LINE__, static_cast<std::uint32_t>(e.Code()));
    }
}

void Mutex_t::Release()
{
    try {
        mutex_.Release();
    } catch (const pal::SystemError_t& e) {
        throw win::Error_t(__FILE__, __LINE__, static_cast<std::uint32_t>(e.Code()));
    }
}

} // namespace thr
