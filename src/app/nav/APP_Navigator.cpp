// APP_Navigator.cpp - the navigator's state, progress values and listeners.

#include "app/nav/APP_Navigator.h"

#include "glo/GLO_Exception.h"

#include <vector>

namespace app {

Navigator_t& Navigator_t::Instance()
{
    static Navigator_t navigator;
    return navigator;
}

void Navigator_t::AddListener(NavListener_t* listener)
{
    glo::Assert(listener != nullptr, __FILE__, __LINE__);
    listeners_.insert(listener);
}

void Navigator_t::RemoveListener(NavListener_t* listener)
{
    listeners_.erase(listener);
}

// Listeners may come and go inside a call: each is called only while still registered.
template <class F>
void Navigator_t::Broadcast(F call)
{
    const std::vector<NavListener_t*> listeners(listeners_.begin(), listeners_.end());
    for (NavListener_t* listener : listeners)
        if (listeners_.count(listener)) call(*listener);
}

void Navigator_t::SetState(State_t state)
{
    glo::Assert(state >= NoFix && state <= Arrived, __FILE__, __LINE__);
    state_ = state;
    Broadcast([state](NavListener_t& listener) { listener.OnState(state); });
}

void Navigator_t::SetProgress(const Progress_t& progress, const Guidance_t& guidance)
{
    progress_ = progress;
    guidance_ = guidance;
    Broadcast([](NavListener_t& listener) { listener.OnProgress(); });
}

void Navigator_t::Announce(const std::string& text, const std::optional<std::uint8_t>& maneuver)
{
    Broadcast([&](NavListener_t& listener) { listener.OnMessage(text, maneuver); });
}

} // namespace app
