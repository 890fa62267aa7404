/*
 * Wraps pal::Thread_t; the entry-and-argument constructor packs both into a lambda and delegates
 * to the one that takes a body, where errors become win::Error_t.
 */
#include "thr/THR_OsThread.h"

#include "pal/PAL_Error.h"
#include "win/WIN_Exception.h"

#include <cerrno>

namespace thr {

// A null entry is passed on as an empty function, so the check for an empty body rejects it with
// EINVAL.
OsThread_t::OsThread_t(const void* /*security*/, std::uint32_t /*stackSize*/, ThreadEntry_t entry,
                       void* argument, std::uint32_t creationFlags)
    : OsThread_t(entry == nullptr ? std::function<std::uint32_t()>()
                                  : std::function<std::uint32_t()>([entry, argument] { return entry(argument); }),
                 (creationFlags & kCreateSuspended) != 0)
{
}

OsThread_t::OsThread_t(std::function<std::uint32_t()> body, bool suspended, bool kept)
{
    if (!body) throw win::Error_t(__FILE__, __LINE__, EINVAL);
    try {
        thread_ = std::make_unique<pal::Thread_t>(std::move(body), suspended, kept);
    } catch (const pal::SystemError_t& e) {
        throw win::Error_t(__FILE__, __LINE__, static_cast<std::uint32_t>(e.Code()));
    }
}

} // namespace thr
