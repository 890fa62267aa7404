#ifndef XFR_COMMSETTINGS_H
#define XFR_COMMSETTINGS_H
// XFR_CommSettings.h - how the program reaches the GPS unit: over a serial port (which one) or
// over USB (which attached unit), kept under the program's settings key:
//   CommSettingsConfiguration  TransferMethod  4-byte binary  0 serial, 1 USB
//     Serial                   Baud            DWORD          115200 (preselects the speed list)
//                              Port            string         the first serial port present,
//                                                             else "/dev/ttyUSB0"
//     UsbGps                   UsbUnitId       DWORD          none until a unit was chosen
// Written on the user-interface thread and read on the receive thread: every access takes the
// object's lock, and reads return copies.

#include "glo/GLO_Optional.h"
#include "spo/SPO_SerialPort.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace xfr {

enum class XferMethod_t : std::int32_t { kSerial = 0, kUsb = 1 };

class CommSettings_t {
public:
    // Loads the settings below settingsKey, creating the keys and writing the defaults (the port:
    // DefaultPort of the serial ports present).
    explicit CommSettings_t(const win::RegKey_t& settingsKey);
    CommSettings_t(const win::RegKey_t& settingsKey, const std::string& defaultPort);
    // The first of the ports (sorted by path), else "/dev/ttyUSB0", where a USB receiver appears.
    static std::string DefaultPort(const std::vector<spo::PortInfo_t>& present);
    CommSettings_t(const CommSettings_t&) = delete;
    CommSettings_t& operator=(const CommSettings_t&) = delete;

    XferMethod_t GetTransferMethod() const;
    void SetTransferMethod(XferMethod_t method);
    std::uint32_t GetBaud() const;
    void SetBaud(std::uint32_t baud);
    std::string GetPort() const;
    void SetPort(const std::string& port);
    // Empty while no unit was chosen.
    glo::Optional_t<std::uint32_t> GetUsbUnitId() const;
    void SetUsbUnitId(std::uint32_t unitId);

private:
    mutable std::mutex mutex_;
    win::RegKey_t config_;
    win::RegKey_t serial_;
    win::RegValue_t<std::uint32_t> baud_;
    win::RegValue_t<std::string> port_;
    win::RegKey_t usb_;
    std::unique_ptr<win::RegValue_t<std::uint32_t>> usbUnitId_;
    win::RegValue_t<XferMethod_t> method_;
};

// The program's settings, built on first use below win::AppSettingsKey.
CommSettings_t& CommSettings();

} // namespace xfr

#endif
