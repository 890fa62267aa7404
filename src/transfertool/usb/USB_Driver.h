#ifndef USB_DRIVER_H
#define USB_DRIVER_H
// USB_Driver.h - the far end of the programmer's driver: the five requests of the EZ-USB
// general-purpose driver (bulk read, bulk write, vendor request, abort pipe, reset) on one open
// device path.
//
// There is no kernel driver for the programmer on Linux. Device paths are opened through the
// factory installed with SetDriverFactory (the simulated programmer of the tests and the demo);
// without one every open fails with ENODEV, so no programmer is ever found.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace usb {

// The control request block of a vendor request (10 bytes on the wire, little-endian).
struct ControlRequest_t {
    std::uint8_t direction = 0;  // 0 host to device, 1 device to host
    std::uint8_t type = 2;       // vendor
    std::uint8_t recipient = 0;  // device
    std::uint8_t reserved = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
};

// Each call returns false on failure, with the errno value in error.
class Driver_t {
public:
    virtual ~Driver_t() = default;
    virtual bool BulkRead(std::uint32_t pipe, std::uint8_t* buffer, std::size_t size, std::size_t& received,
                          std::uint32_t& error) = 0;
    virtual bool BulkWrite(std::uint32_t pipe, const std::uint8_t* buffer, std::size_t size, std::size_t& sent,
                           std::uint32_t& error) = 0;
    // The data stage: received into buffer (direction 1) or sent from it (direction 0);
    // transferred tells how many bytes of it went.
    virtual bool VendorRequest(const ControlRequest_t& request, std::uint8_t* buffer, std::size_t size,
                               std::size_t& transferred, std::uint32_t& error) = 0;
    // Cancels the pending transfers on the pipe; safe to call from another thread.
    virtual bool AbortPipe(std::uint32_t pipe, std::uint32_t& error) = 0;
    virtual bool Reset(std::uint32_t& error) = 0;
};

// Opens a device path; null with error set when it does not open.
using DriverFactory_t = std::function<std::unique_ptr<Driver_t>(const std::string& path, std::uint32_t& error)>;
// The factory every open uses from now on; an empty one: no programmer can be reached.
void SetDriverFactory(DriverFactory_t factory);
std::unique_ptr<Driver_t> OpenDriver(const std::string& path, std::uint32_t& error);

} // namespace usb

#endif
