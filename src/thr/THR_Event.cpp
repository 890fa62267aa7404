/*
 * Passes sets, resets and waits straight to a pal::Event_t. WaitForAny collects the handles of
 * several events and waits on them together.
 */
#include "thr/THR_Event.h"

#include "win/WIN_Exception.h"

#include <cerrno>
#include <vector>

namespace thr {

Event_t::Event_t(const void* /*security*/, bool manualReset, bool initialState, const char* name)
    : event_(manualReset, initialState)
{
    if (name != nullptr && *name != '\0') throw win::Error_t(__FILE__, __LINE__, ENOTSUP);
}

Event_t::Event_t(bool manualReset, bool initialState) : event_(manualReset, initialState) {}

void Event_t::Set()
{
    event_.Set();
}

void Event_t::Reset()
{
    event_.Reset();
}

bool Event_t::Wait(std::uint32_t milliseconds) const
{
    return event_.Wait(milliseconds);
}

Event_t Event_t::Duplicate() const
{
    // Event_t cannot be copied; the result is built in place by the private constructor around the
    // same handle.
    return Event_t(event_);
}

int WaitForAny(std::initializer_list<const Event_t*> events, std::uint32_t milliseconds)
{
    std::vector<pal::Event_t> handles;
    handles.reserve(events.size());
    // Handles keep the list's order, so the index returned fits the caller's list. A null entry
    // throws before the wait begins.
    for (const Event_t* event : events) {
        if (event == nullptr) throw win::Error_t(__FILE__, __LINE__, EINVAL);
        handles.push_back(event->Handle());
    }
    return pal::WaitAny(handles, milliseconds);
}

} // namespace thr
