#ifndef IOU_DEVICE_H
#define IOU_DEVICE_H
// IOU_Device.h - what the USB link needs of one attached unit: the interface version and bulk
// packet size of its driver, reads of the interrupt and bulk pipes, bulk writes; and the list
// of attached units. The program's own is libusb (IOU_LibUsb.h); tests use a simulated unit.

#include "glo/GLO_Exception.h"
#include "thr/THR_Event.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace iou {

class Exception_t : public glo::CommunicationsError_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {})
        : glo::CommunicationsError_t(sourceFile, line, std::move(message))
    {
    }
};

// The driver's interface is newer than the link knows.
class FutureApi_t : public Exception_t {
public:
    using Exception_t::Exception_t;
};

class DeviceIntf_t {
public:
    virtual ~DeviceIntf_t() = default;
    virtual std::uint32_t GetApiVersion() = 0;
    // 0 means the driver did not say: no zero-length packets are written.
    virtual std::uint16_t GetBulkPacketSize() = 0;
    // Blocks until the interrupt pipe delivers (at most size bytes); glo::Terminate_t when stop is set.
    virtual std::size_t ReadInterrupt(std::uint8_t* buffer, std::size_t size, const thr::Event_t& stop) = 0;
    // What the bulk pipe holds now (at most size bytes); 0 when nothing is waiting.
    virtual std::size_t ReadBulk(std::uint8_t* buffer, std::size_t size, const thr::Event_t& stop) = 0;
    // All bytes (0 bytes: a zero-length packet) within timeout: glo::Timeout_t, glo::Terminate_t.
    virtual void WriteBulk(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout,
                           const thr::Event_t& abort) = 0;
};

// A unit plugged in or removed (the codes of a device-change message).
enum class DeviceEvent_t : std::uint32_t { kArrival = 0x8000, kRemoval = 0x8004 };
using DeviceEventFn_t = std::function<void(DeviceEvent_t event, const std::string& path)>;

// One subscription to hot-plug notices; destroying it ends the subscription, and once the
// destructor has returned the function is not called again.
class WatchIntf_t {
public:
    virtual ~WatchIntf_t() = default;
};

// The attached units by device path.
class ProviderIntf_t {
public:
    virtual ~ProviderIntf_t() = default;
    virtual std::vector<std::string> ListPaths() = 0;
    // Exception_t when the unit cannot be opened.
    virtual std::unique_ptr<DeviceIntf_t> Open(const std::string& path) = 0;
    // Hot-plug notices: fn runs on the provider's own event thread for every receiver plugged in
    // or removed, and must only hand the notice on (post it, set an event). Null when the
    // provider cannot tell; the caller then looks at ListPaths now and then.
    virtual std::unique_ptr<WatchIntf_t> Watch(DeviceEventFn_t fn)
    {
        static_cast<void>(fn);
        return nullptr;
    }
};

// The registration of one user of device notices for as long as it lives.
class Notifier_t {
public:
    Notifier_t() = default;
    Notifier_t(const Notifier_t&) = delete;
    Notifier_t& operator=(const Notifier_t&) = delete;
    // False when the provider offers no hot-plug notices (nothing is registered then).
    bool Register(ProviderIntf_t& provider, DeviceEventFn_t fn)
    {
        watch_ = provider.Watch(std::move(fn));
        return watch_ != nullptr;
    }
    void Unregister() { watch_.reset(); }
    bool IsRegistered() const noexcept { return watch_ != nullptr; }

private:
    std::unique_ptr<WatchIntf_t> watch_;
};

// The provider the program uses unless one is installed (tests, the demo's simulated unit).
ProviderIntf_t& GetProvider();
void SetProvider(std::shared_ptr<ProviderIntf_t> provider);

} // namespace iou

#endif
