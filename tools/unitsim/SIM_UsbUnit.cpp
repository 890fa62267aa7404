// SIM_UsbUnit.cpp - the simulated unit's USB face.

#include "SIM_UsbUnit.h"

#include "iou/IOU_UsbLink.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace sim {

namespace {

// Simulates a USB device in memory for host code that reads and writes it as real hardware. Host
// bytes enter through WriteBulk, are cut into whole packets and handled at once; replies land in
// two queues that ReadInterrupt and ReadBulk drain. A ticker thread adds periodic reports while
// the device is plugged in and a session runs. Handles share one State_t, whose mutex guards the
// queues, session and plug state. UsbProvider_t turns plug changes into notices, which its own
// event thread hands to the watchers.
[[noreturn]] void ThrowUnplugged()
{
    throw iou::Exception_t(__FILE__, __LINE__, "the receiver was unplugged");
}

} // namespace

// The caller holds the state mutex and notifies the waiting readers afterwards. The bulk packet
// and its interrupt announcement are queued together, so a reader sees both or neither.
void UsbUnit_t::State_t::QueueApplication(const iol::Frame_t& frame)
{
    auto packet = iou::EncodePacket(iou::kApplicationLayer, frame.id, frame.GetData(), frame.GetLength());
    // Bytes 8 to 11 hold the data size, low byte first. Raising only the low byte makes 4 read as
    // 5, and 255 wrap to 0; either way the size no longer matches the data.
    if (behaviour.badSizeOnce) {
        behaviour.badSizeOnce = false;
        packet[8] = static_cast<std::uint8_t>(packet[8] + 1);
    }
    bulk.push_back(std::move(packet));
    interrupt.push_back(iou::EncodePacket(iou::kUsbProtocolLayer, iou::kDataAvailable, nullptr, 0));
}

// Runs under the state mutex. The data points into the incoming buffer, so it is valid only until
// the caller erases the packet. Packets of other kinds are dropped without an answer.
void UsbUnit_t::State_t::HandleHostPacket(std::uint8_t type, std::uint16_t id, const std::uint8_t* data, std::size_t size)
{
    if (type == iou::kUsbProtocolLayer && id == iou::kStartSession) {
        if (!behaviour.startsSession) return;
        session = true;
        const std::uint32_t unitId = unit.GetConfig().unitId;
        // Low byte first: 0x12345678 goes out as 78 56 34 12.
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(unitId), static_cast<std::uint8_t>(unitId >> 8),
                                       static_cast<std::uint8_t>(unitId >> 16), static_cast<std::uint8_t>(unitId >> 24)};
        interrupt.push_back(iou::EncodePacket(iou::kUsbProtocolLayer, iou::kSessionStarted, bytes, 4));
    } else if (type == iou::kUsbProtocolLayer && id == iou::kQuery16) {
        if (!behaviour.answersQuery16) return;
        const std::uint8_t bytes[4] = {0x00, 0x10, 0, 0};  // 4096
        interrupt.push_back(iou::EncodePacket(iou::kUsbProtocolLayer, iou::kAnswer17, bytes, 4));
    } else if (type == iou::kApplicationLayer) {
        for (auto& reply : unit.Handle(iol::Frame_t(id, data, size))) QueueApplication(reply);
    }
}

UsbUnit_t::UsbUnit_t(Unit_t unit, std::uint32_t periodMs, UsbBehaviour_t behaviour)
    : state_(std::make_shared<State_t>(std::move(unit), periodMs, behaviour))
{
    // The thread gets a plain pointer, not a shared one, so it doesn't keep the state alive; the
    // owner's destructor joins it before letting go of the state.
    State_t* state = state_.get();
    state_->ticker = std::thread([state] {
        while (!state->stop) {
            // Sleeping before taking the lock leaves the pipes free for the host between reports.
            std::this_thread::sleep_for(std::chrono::milliseconds(state->periodMs));
            std::lock_guard<std::mutex> hold(state->mutex);
            if (!state->plugged || !state->session) continue;
            for (auto& report : state->unit.Tick()) state->QueueApplication(report);
            state->changed.notify_all();
        }
    });
}

UsbUnit_t::~UsbUnit_t()
{
    // Handles from OpenHandle share the state but don't own the ticker, so closing one leaves the
    // reports running. For the owner, the join can last until the current sleep ends.
    if (!owner_) return;
    state_->stop = true;
    state_->ticker.join();
}

std::unique_ptr<iou::DeviceIntf_t> UsbUnit_t::OpenHandle()
{
    std::lock_guard<std::mutex> hold(state_->mutex);
    if (!state_->plugged) ThrowUnplugged();
    // A new host: what the last one left behind is gone.
    state_->interrupt.clear();
    state_->bulk.clear();
    state_->bulkOffset = 0;
    state_->incoming.clear();
    state_->session = false;
    return std::unique_ptr<iou::DeviceIntf_t>(new UsbUnit_t(state_));
}

void UsbUnit_t::SetPlugged(bool plugged)
{
    {
        std::lock_guard<std::mutex> hold(state_->mutex);
        // Setting the same state again tells the listeners nothing, so each notice stands for a
        // real change.
        if (state_->plugged == plugged) return;
        state_->plugged = plugged;
        if (!plugged) state_->session = false;
        state_->changed.notify_all();
    }
    // The state mutex is released by now, so a listener may query the unit. Holding the listener
    // mutex through the calls makes a provider that is removing its listener wait until they
    // finish.
    std::lock_guard<std::mutex> hold(state_->listenerMutex);
    for (const auto& listener : state_->plugListeners) listener.second(plugged);
}

bool UsbUnit_t::IsPlugged() const
{
    std::lock_guard<std::mutex> hold(state_->mutex);
    return state_->plugged;
}

void UsbUnit_t::SetBehaviour(const UsbBehaviour_t& behaviour)
{
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->behaviour = behaviour;
}

std::vector<std::size_t> UsbUnit_t::GetWriteLengths() const
{
    std::lock_guard<std::mutex> hold(state_->mutex);
    return state_->writeLengths;
}

std::uint32_t UsbUnit_t::GetApiVersion()
{
    std::lock_guard<std::mutex> hold(state_->mutex);
    return state_->behaviour.apiVersion;
}

std::uint16_t UsbUnit_t::GetBulkPacketSize()
{
    std::lock_guard<std::mutex> hold(state_->mutex);
    return state_->behaviour.bulkPacketSize;
}

std::size_t UsbUnit_t::ReadInterrupt(std::uint8_t* buffer, std::size_t size, const thr::Event_t& stop)
{
    std::unique_lock<std::mutex> hold(state_->mutex);
    for (;;) {
        // Stop is tested before the plug state, so a stopped reader gets the terminate exception
        // even when the unit is also gone.
        if (stop.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
        if (!state_->plugged) ThrowUnplugged();
        if (!state_->interrupt.empty()) break;
        // The stop event doesn't signal this condition, so the short timeout bounds how long a
        // stop goes unnoticed.
        state_->changed.wait_for(hold, std::chrono::milliseconds(2));
    }
    auto& packet = state_->interrupt.front();
    const std::size_t n = std::min(size, packet.size());
    std::memcpy(buffer, packet.data(), n);
    packet.erase(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(n));
    // A packet that filled the chunk exactly ends with an empty read.
    if (packet.empty() && n < size) state_->interrupt.pop_front();
    return n;
}

std::size_t UsbUnit_t::ReadBulk(std::uint8_t* buffer, std::size_t size, const thr::Event_t& stop)
{
    std::lock_guard<std::mutex> hold(state_->mutex);
    if (stop.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
    if (!state_->plugged) ThrowUnplugged();
    if (state_->bulk.empty()) return 0;
    const auto& packet = state_->bulk.front();
    const std::size_t n = std::min(size, packet.size() - state_->bulkOffset);
    std::memcpy(buffer, packet.data() + state_->bulkOffset, n);
    state_->bulkOffset += n;
    // A short read ends the packet. With 64-byte reads, 130 bytes come as 64, 64 and 2, while 128
    // bytes come as 64, 64 and 0. An empty queue also reads as 0.
    if (n < size) {
        state_->bulk.pop_front();
        state_->bulkOffset = 0;
    }
    return n;
}

void UsbUnit_t::WriteBulk(const std::uint8_t* bytes, std::size_t count, std::uint32_t, const thr::Event_t& abort)
{
    if (abort.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
    std::lock_guard<std::mutex> hold(state_->mutex);
    if (!state_->plugged) ThrowUnplugged();
    state_->writeLengths.push_back(count);
    auto& in = state_->incoming;
    in.insert(in.end(), bytes, bytes + count);
    // One write may carry several packets or only part of one; an incomplete tail stays for the
    // next write.
    while (in.size() >= iou::kHeaderSize) {
        const std::uint32_t size = in[8] | in[9] << 8 | in[10] << 16 | static_cast<std::uint32_t>(in[11]) << 24;
        if (in.size() < iou::kHeaderSize + size) break;
        state_->HandleHostPacket(in[0], static_cast<std::uint16_t>(in[4] | in[5] << 8), in.data() + iou::kHeaderSize, size);
        // Erased only after handling, because the handler reads the data in place.
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(iou::kHeaderSize + size));
    }
    state_->changed.notify_all();
}

// Keeps one watcher registered for as long as it lives. It refers to the provider, so it must go
// first, and it must not be destroyed inside a watcher call, where the delivery lock is already
// held.
class UsbProvider_t::Subscription_t : public iou::WatchIntf_t {
public:
    Subscription_t(UsbProvider_t& provider, std::uint64_t id) : provider_(provider), id_(id) {}
    ~Subscription_t() override
    {
        // Once erased under the delivery lock, the function is never called again.
        std::lock_guard<std::mutex> delivering(provider_.deliverMutex_);
        std::lock_guard<std::mutex> hold(provider_.mutex_);
        provider_.watchers_.erase(id_);
    }

private:
    UsbProvider_t& provider_;
    std::uint64_t id_;
};

UsbProvider_t::~UsbProvider_t()
{
    // Listeners go first, so no unit can queue into a provider being destroyed. The shared states
    // in the list keep this valid even if a unit is already gone.
    for (auto& [state, id] : listening_) {
        std::lock_guard<std::mutex> hold(state->listenerMutex);
        state->plugListeners.erase(id);
    }
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (events_.joinable()) events_.join();
}

void UsbProvider_t::Add(UsbUnit_t& unit)
{
    // The number is the position in the list, so the first unit is "sim:usb:0". The provider keeps
    // a plain pointer, so the unit must outlive its use here.
    const std::string path = "sim:usb:" + std::to_string(units_.size());
    units_.push_back(&unit);
    if (!hotplug_) return;
    auto state = unit.state_;
    std::lock_guard<std::mutex> hold(state->listenerMutex);
    const std::uint64_t id = ++state->lastListener;
    state->plugListeners.emplace(id, [this, path](bool plugged) {
        Queue(plugged ? iou::DeviceEvent_t::kArrival : iou::DeviceEvent_t::kRemoval, path);
    });
    listening_.emplace_back(std::move(state), id);
}

// Called on the thread that changed the plug state; it only queues, leaving the watcher calls to
// the event thread.
void UsbProvider_t::Queue(iou::DeviceEvent_t event, std::string path)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        pending_.emplace_back(event, std::move(path));
    }
    wake_.notify_all();
}

std::unique_ptr<iou::WatchIntf_t> UsbProvider_t::Watch(iou::DeviceEventFn_t fn)
{
    if (!hotplug_ || !fn) return nullptr;
    std::lock_guard<std::mutex> hold(mutex_);
    const std::uint64_t id = ++lastWatch_;
    watchers_.emplace(id, std::move(fn));
    // The first watcher starts the thread. Notices queued before that are still pending and reach
    // it then.
    if (!events_.joinable()) {
        events_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            for (;;) {
                wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
                // Stopping wins over pending notices, which are dropped.
                if (stopping_) return;
                const auto notice = pending_.front();
                pending_.pop_front();
                // Released before the delivery lock is taken, since a subscription's destructor
                // locks delivery first and then this mutex; the opposite order could deadlock.
                lock.unlock();
                {
                    std::lock_guard<std::mutex> delivering(deliverMutex_);
                    std::vector<iou::DeviceEventFn_t> now;
                    {
                        std::lock_guard<std::mutex> again(mutex_);
                        // Calling copies with the mutex free lets a watcher call Watch or
                        // GetDeliveredCount.
                        for (const auto& watcher : watchers_) now.push_back(watcher.second);
                        // Counted before the watchers run, and even when there are none.
                        ++delivered_;
                    }
                    for (const auto& watcher : now) watcher(notice.first, notice.second);
                }
                lock.lock();
            }
        });
    }
    return std::make_unique<Subscription_t>(*this, id);
}

std::size_t UsbProvider_t::GetDeliveredCount() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return delivered_;
}

std::vector<std::string> UsbProvider_t::ListPaths()
{
    std::vector<std::string> paths;
    // Unplugged units are skipped without renumbering: with unit 1 out of three removed, the paths
    // end in 0 and 2.
    for (std::size_t i = 0; i < units_.size(); ++i)
        if (units_[i]->IsPlugged()) paths.push_back("sim:usb:" + std::to_string(i));
    return paths;
}

std::unique_ptr<iou::DeviceIntf_t> UsbProvider_t::Open(const std::string& path)
{
    for (std::size_t i = 0; i < units_.size(); ++i)
        if (path == "sim:usb:" + std::to_string(i)) return units_[i]->OpenHandle();
    throw iou::Exception_t(__FILE__, __LINE__, "no such simulated receiver: " + path);
}

} // namespace sim
