// APP_FrameServer.cpp - dispatch of frames and statuses on the user-interface thread.

#include "app/link/APP_FrameServer.h"

#include <iostream>
#include <vector>

namespace app {

namespace {

// Passes frames from the unit to the listeners registered for their packet id, and connection
// statuses to every listener. OnFrame and Send both run NoteIdentity, so the remembered unit data
// follows the traffic in both directions, until a status other than identified or failed clears
// it. Outgoing frames wait in a queue guarded by a mutex; the registry and the remembered data
// have no lock and must stay on one thread.
thr::Event_t& NeverSignalledEvent()
{
    static thr::Event_t event(nullptr, true, false, nullptr);
    return event;
}

} // namespace

SharedTxQueue_t& SharedTxQueue_t::Instance()
{
    static SharedTxQueue_t queue;
    return queue;
}

void SharedTxQueue_t::Push(const iol::Frame_t& frame)
{
    std::lock_guard<std::mutex> hold(mutex_);
    try {
        queue_.push_back(frame);
    } catch (const std::bad_alloc&) {
        // Dropped: the sender learns nothing of a frame's fate anyway.
    }
}

// Does not wait: an empty queue returns false and leaves the frame untouched. The copy is made
// before the pop, so a throwing copy loses nothing.
bool SharedTxQueue_t::TryPop(iol::Frame_t& frame)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (queue_.empty()) return false;
    frame = queue_.front();
    queue_.pop_front();
    return true;
}

void SharedTxQueue_t::Clear()
{
    std::lock_guard<std::mutex> hold(mutex_);
    queue_.clear();
}

std::size_t SharedTxQueue_t::GetSize() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return queue_.size();
}

FrameServer_t::FrameServer_t(SharedTxQueue_t& queue)
    : iol::Link_t(NeverSignalledEvent()),
      queue_(&queue),
      log_([](const std::string& text) { std::cerr << text << std::endl; })
{
}

FrameServer_t& FrameServer_t::Instance()
{
    static FrameServer_t server;
    return server;
}

// Only a listener's first packet id brings the current status, if there is one. Adding a second id
// just widens its set, and adding the same id twice changes nothing.
void FrameServer_t::AddListener(FrameListener_t* listener, std::uint16_t packetId)
{
    glo::Assert(listener != nullptr, __FILE__, __LINE__);
    auto found = registry_.find(listener);
    if (found == registry_.end()) {
        found = registry_.emplace(listener, std::set<std::uint16_t>{}).first;
        found->second.insert(packetId);
        if (status_.IsSet()) listener->OnConnectionStatus(status_.Get());
        return;
    }
    found->second.insert(packetId);
}

void FrameServer_t::RemoveListener(FrameListener_t* listener, std::uint16_t packetId)
{
    const auto found = registry_.find(listener);
    if (found == registry_.end()) return;
    found->second.erase(packetId);
    // An entry with no ids left must go, because OnConnectionStatus calls every listener in the
    // registry.
    if (found->second.empty()) registry_.erase(found);
}

bool FrameServer_t::IsRegistered(FrameListener_t* listener, std::uint16_t packetId) const
{
    const auto found = registry_.find(listener);
    return found != registry_.end() && found->second.count(packetId) != 0;
}

// Each packet is decoded before it is assigned, so a damaged one throws BadFrame_t and leaves the
// old value in place.
void FrameServer_t::NoteIdentity(const iol::Frame_t& frame)
{
    switch (frame.id) {
    case ioa::kPidCommand: {
        const ioa::CommandPacket_t command(frame);
        // These commands imply a new setting without a packet carrying it: 139 records 1 in
        // power169_ and 140 records 0. Other values change nothing.
        if (command.value == 139) power169_ = ioa::Power169Packet_t(1);
        if (command.value == 140) power169_ = ioa::Power169Packet_t(0);
        if (command.value == 143) power171_ = ioa::Power171Packet_t(1);
        if (command.value == 144) power171_ = ioa::Power171Packet_t(0);
        break;
    }
    case ioa::kPidUnitId: unitId_ = ioa::UnitIdPacket_t(frame); break;
    // The mere arrival counts; the contents are not read here.
    case ioa::kPidBattery: hasPowerSettings_ = batteryReported_ = true; break;
    case ioa::kPidPower169: power169_ = ioa::Power169Packet_t(frame); break;
    case ioa::kPidPower171: power171_ = ioa::Power171Packet_t(frame); break;
    case ioa::kPidProtocols: protocols_ = ioa::Protocols_t(frame); break;
    case ioa::kPidProductData: productData_ = ioa::ProductData_t(frame); break;
    case ioa::kPidUnitName: unitName_ = ioa::UnitNamePacket_t(frame); break;
    default: break;
    }
}

void FrameServer_t::ForgetIdentity()
{
    productData_.Reset();
    protocols_.Reset();
    unitId_.Reset();
    unitName_.Reset();
    power169_.Reset();
    power171_.Reset();
    // batteryReported_ is left as it is here.
    hasPowerSettings_ = false;
}

// The identity is noted first, so listeners already find the new values when called. A frame
// damaged at that stage reaches no listener.
void FrameServer_t::OnFrame(const iol::Frame_t& frame)
{
    try {
        NoteIdentity(frame);
    } catch (const iol::BadFrame_t& bad) {
        log_(std::string("A damaged frame from the unit was dropped:\n") + bad.what());
        return;
    }
    // The loop runs over a copy, since a listener may add or remove registrations while it is
    // called, which could invalidate an iterator into the registry.
    std::vector<FrameListener_t*> listeners;
    for (const auto& entry : registry_)
        if (entry.second.count(frame.id)) listeners.push_back(entry.first);
    for (FrameListener_t* listener : listeners) {
        if (!IsRegistered(listener, frame.id)) continue;  // removed during this broadcast
        try {
            listener->OnFrame(frame);
        } catch (const iol::BadFrame_t& bad) {
            // Caught per listener, so that one failing to decode the frame does not keep it from
            // the rest.
            log_(std::string("A damaged frame from the unit was dropped:\n") + bad.what());
        }
    }
}

void FrameServer_t::OnConnectionStatus(Status_t status)
{
    // A failure leaves the stored status and the identity alone and is not passed on. A restart
    // needs both handlers set and a yes from the first.
    if (status == kFailed) {
        if (askRestart_ && askRestart_() && restart_) restart_();
        return;
    }
    if (status != kIdentified) ForgetIdentity();
    // Stored before the calls: a listener added during the broadcast is not in the copied list,
    // but gets this status from AddListener.
    status_ = status;
    std::vector<FrameListener_t*> listeners;
    for (const auto& entry : registry_) listeners.push_back(entry.first);
    for (FrameListener_t* listener : listeners)
        if (registry_.count(listener)) listener->OnConnectionStatus(status);
}

// Returns an empty frame at once, whatever the timeout; incoming frames take the path through
// OnFrame.
void FrameServer_t::Receive(iol::Frame_t& frame, std::uint32_t)
{
    frame = iol::Frame_t();
}

// Returns once the frame is queued, so the values noted from it show what was asked for, not what
// the unit confirmed.
void FrameServer_t::Send(const iol::Frame_t& frame, std::uint32_t)
{
    queue_->Push(frame);
    NoteIdentity(frame);
}

void FrameServer_t::SetRestartHandlers(std::function<bool()> ask, std::function<void()> restart)
{
    askRestart_ = std::move(ask);
    restart_ = std::move(restart);
}

} // namespace app
