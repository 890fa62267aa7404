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
    void QueueApplication(const iol::Frame_t& frame);
    void HandleHostPacket(std::uint8_t type, std::uint16_t id, const std::uint8_t* data, std::size_t size);
};

template <class F>
auto UsbUnit_t::WithUnit(F f)
{
    std::lock_guard<std::mutex> hold(state_->mutex);
    return f(state_->unit);
}

// Lists the plugged-in simulated units under "sim:usb:<n>".
class UsbProvider_t : public iou::ProviderIntf_t {
public:
    void Add(UsbUnit_t& unit) { units_.push_back(&unit); }
    std::vector<std::string> ListPaths() override;
    std::unique_ptr<iou::DeviceIntf_t> Open(const std::string& path) override;

private:
    std::vector<UsbUnit_t*> units_;
};

} // namespace sim

#endif
