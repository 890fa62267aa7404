#ifndef IOU_DEVICE_H
#define IOU_DEVICE_H
// IOU_Device.h - what the USB link needs of one attached unit: the interface version and bulk
// packet size of its driver, reads of the interrupt and bulk pipes, bulk writes; and the list
// of attached units. The program's own is libusb (IOU_LibUsb.h); tests use a simulated unit.

#include "glo/GLO_Exception.h"
#include "thr/THR_Event.h"

#include <cstddef>
#include <cstdint>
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

// The attached units by device path.
class ProviderIntf_t {
public:
    virtual ~ProviderIntf_t() = default;
    virtual std::vector<std::string> ListPaths() = 0;
    // Exception_t when the unit cannot be opened.
    virtual std::unique_ptr<DeviceIntf_t> Open(const std::string& path) = 0;
};

// The provider the program uses unless one is installed (tests, the demo's simulated unit).
ProviderIntf_t& GetProvider();
void SetProvider(std::shared_ptr<ProviderIntf_t> provider);

} // namespace iou

#endif
