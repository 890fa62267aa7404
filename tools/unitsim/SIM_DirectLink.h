#ifndef SIM_DIRECTLINK_H
#define SIM_DIRECTLINK_H
// SIM_DirectLink.h - a link straight to a simulated unit, without a line in between: what the
// host sends is answered at once; Tick asks the unit for its periodic reports.

#include "SIM_Unit.h"
#include "iol/IOL_Link.h"

#include <deque>
#include <mutex>

namespace sim {

class DirectLink_t : public iol::Link_t {
public:
    DirectLink_t(const thr::Event_t& abort, Unit_t& unit) : iol::Link_t(abort), unit_(&unit) {}
    // An empty queue ends a receive at once with glo::Timeout_t (no real waiting).
    void Receive(iol::Frame_t& frame, std::uint32_t timeout) override;
    void Send(const iol::Frame_t& frame, std::uint32_t timeout) override;
    void Tick();
    // Queues a frame as if the unit had sent it.
    void Push(const iol::Frame_t& frame) { queue_.push_back(frame); }
    std::vector<iol::Frame_t> sent;

private:
    Unit_t* unit_;
    std::deque<iol::Frame_t> queue_;
};

} // namespace sim

#endif
