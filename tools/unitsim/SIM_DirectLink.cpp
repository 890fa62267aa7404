// SIM_DirectLink.cpp - a link straight to a simulated unit.

#include "SIM_DirectLink.h"

namespace sim {

void DirectLink_t::Receive(iol::Frame_t& frame, std::uint32_t)
{
    // Looked at before the queue, so an abort wins even when replies are waiting.
    if (abortEvent.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
    if (queue_.empty()) throw glo::Timeout_t(__FILE__, __LINE__);
    frame = queue_.front();
    queue_.pop_front();
}

void DirectLink_t::Send(const iol::Frame_t& frame, std::uint32_t)
{
    if (abortEvent.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
    sent.push_back(frame);
    // The replies are queued before Send returns, so a Receive straight after it finds them
    // without waiting, behind whatever was queued earlier.
    for (auto& reply : unit_->Handle(frame)) queue_.push_back(reply);
}

void DirectLink_t::Tick()
{
    for (auto& report : unit_->Tick()) queue_.push_back(report);
}

} // namespace sim
