#ifndef THR_EVENT_H
#define THR_EVENT_H
// THR_Event.h - an event object (manual or automatic reset) and the wait for the first of several.
// Failures throw win::Error_t.

#include "pal/PAL_Event.h"

#include <cstdint>
#include <initializer_list>

namespace thr {

constexpr std::uint32_t kInfinite = pal::kInfinite;
// WaitForAny's result when the time ran out.
constexpr int kWaitTimeout = -1;

class Event_t {
public:
    // security is accepted for the callers' sake and has no meaning here; events are unnamed
    // (a name throws win::Error_t with ENOTSUP).
    Event_t(const void* security, bool manualReset, bool initialState, const char* name);
    explicit Event_t(bool manualReset = true, bool initialState = false);
    Event_t(const Event_t&) = delete;
    Event_t& operator=(const Event_t&) = delete;

    void Set();
    void Reset();
    // True when signalled within milliseconds, false when the time ran out.
    bool Wait(std::uint32_t milliseconds) const;

    // A second handle of the same event, which lives as long as either handle.
    Event_t Duplicate() const;
    const pal::Event_t& Handle() const noexcept { return event_; }

private:
    explicit Event_t(const pal::Event_t& event) : event_(event) {}
    pal::Event_t event_;
};

// The index of the first signalled event in the list, or kWaitTimeout.
int WaitForAny(std::initializer_list<const Event_t*> events, std::uint32_t milliseconds);

} // namespace thr

#endif
