#ifndef SIM_USBUNIT_H
#define SIM_USBUNIT_H
// SIM_UsbUnit.h - a simulated unit behind the USB device interface: it starts the session,
// answers the host's queries and application packets, announces bulk data on the interrupt
// pipe, reports once a period, and can be unplugged and plugged in again. A provider lists
// the plugged-in units for the link's enumeration.

#include "SIM_Unit.h"
#include "iou/IOU_Device.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace sim {

struct UsbBehaviour_t {
    std::uint32_t apiVersion = 1;
    std::uint16_t bulkPacketSize = 64;
    bool answersQuery16 = true;
    bool startsSession = true;
    // The next application packet carries a data size that disagrees with its length.
    bool badSizeOnce = false;
};

class UsbUnit_t : public iou::DeviceIntf_t {
public:
    // Shared state of one simulated device: the unit and its pipes outlive any one handle.
    struct State_t;

    UsbUnit_t(Unit_t unit, std::uint32_t periodMs = 1000, UsbBehaviour_t behaviour = {});
    ~UsbUnit_t() override;

    std::uint32_t GetApiVersion() override;
    std::uint16_t GetBulkPacketSize() override;
    std::size_t ReadInterrupt(std::uint8_t* buffer, std::size_t size, const thr::Event_t& stop) override;
    std::size_t ReadBulk(std::uint8_t* buffer, std::size_t size, const thr::Event_t& stop) override;
    void WriteBulk(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout, const thr::Event_t& abort) override;

    // A second handle on the same device (what a provider's Open returns).
    std::unique_ptr<iou::DeviceIntf_t> OpenHandle();
    void SetPlugged(bool plugged);
    bool IsPlugged() const;
    void SetBehaviour(const UsbBehaviour_t& behaviour);
    // Every bulk write the host made, by length (0: a zero-length packet).
    std::vector<std::size_t> GetWriteLengths() const;
    template <class F>
    auto WithUnit(F f);

private:
    explicit UsbUnit_t(std::shared_ptr<State_t> state) : state_(std::move(state)), owner_(false) {}
    friend class UsbProvider_t;
    std::shared_ptr<State_t> state_;
    bool owner_ = true;
};

struct UsbUnit_t::State_t {
    explicit State_t(Unit_t u, std::uint32_t period, UsbBehaviour_t b) : unit(std::move(u)), periodMs(period), behaviour(b) {}
    Unit_t unit;
    std::uint32_t periodMs;
    UsbBehaviour_t behaviour;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<std::uint8_t>> interrupt;
    std::deque<std::vector<std::uint8_t>> bulk;
    std::size_t bulkOffset = 0;
    std::vector<std::uint8_t> incoming;  // host bytes not yet making a whole packet
    std::vector<std::size_t> writeLengths;
    bool plugged = true;
    bool session = false;
    std::atomic<bool> stop{false};
    std::thread ticker;
    // Told (outside the mutex) when the unit is plugged in or removed.
    std::mutex listenerMutex;
    std::map<std::uint64_t, std::function<void(bool plugged)>> plugListeners;
    std::uint64_t lastListener = 0;
    void QueueApplication(const iol::Frame_t& frame);
    void HandleHostPacket(std::uint8_t type, std::uint16_t id, const std::uint8_t* data, std::size_t size);
};

template <class F>
auto UsbUnit_t::WithUnit(F f)
{
    std::lock_guard<std::mutex> hold(state_->mutex);
    return f(state_->unit);
}

// Lists the plugged-in simulated units under "sim:usb:<n>". With hot-plug (the default) units
// plugged in or removed are told to the watchers from an event thread of the provider's own,
// as libusb does; without it Watch offers nothing and users look at the list themselves.
class UsbProvider_t : public iou::ProviderIntf_t {
public:
    explicit UsbProvider_t(bool hotplug = true) : hotplug_(hotplug) {}
    ~UsbProvider_t() override;
    void Add(UsbUnit_t& unit);
    std::vector<std::string> ListPaths() override;
    std::unique_ptr<iou::DeviceIntf_t> Open(const std::string& path) override;
    std::unique_ptr<iou::WatchIntf_t> Watch(iou::DeviceEventFn_t fn) override;
    // The notices delivered so far (on the event thread).
    std::size_t GetDeliveredCount() const;

private:
    class Subscription_t;
    void Queue(iou::DeviceEvent_t event, std::string path);

    bool hotplug_;
    std::vector<UsbUnit_t*> units_;
    std::vector<std::pair<std::shared_ptr<UsbUnit_t::State_t>, std::uint64_t>> listening_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<iou::DeviceEvent_t, std::string>> pending_;
    std::map<std::uint64_t, iou::DeviceEventFn_t> watchers_;
    std::uint64_t lastWatch_ = 0;
    std::size_t delivered_ = 0;
    bool stopping_ = false;
    std::mutex deliverMutex_;  // held while a notice is delivered
    std::thread events_;
};

} // namespace sim

#endif
