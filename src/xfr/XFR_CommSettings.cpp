// XFR_CommSettings.cpp - the communication settings in the registry.

#include "xfr/XFR_CommSettings.h"

#include "win/WIN_Exception.h"

namespace xfr {

namespace {

const char* const kUsbUnitIdName = "UsbUnitId";

// A stored unit id of the wrong type is taken as absent and removed, so that a damaged
// entry never blocks the start of the program.
std::unique_ptr<win::RegValue_t<std::uint32_t>> LoadUsbUnitId(const win::RegKey_t& key)
{
    try {
        return std::make_unique<win::RegValue_t<std::uint32_t>>(key, kUsbUnitIdName, glo::Optional_t<std::uint32_t>());
    } catch (const win::RegError_t&) {
        // The entry has to go before the second construction, which would otherwise meet the same
        // bad value. An error from that second attempt is not caught here.
        key.DeleteValue(kUsbUnitIdName);
        return std::make_unique<win::RegValue_t<std::uint32_t>>(key, kUsbUnitIdName, glo::Optional_t<std::uint32_t>());
    }
}

} // namespace

std::string CommSettings_t::DefaultPort(const std::vector<spo::PortInfo_t>& present)
{
    // The empty case is tested first because front() on an empty vector is undefined.
    return present.empty() ? std::string("/dev/ttyUSB0") : present.front().path;
}

// The ports are enumerated even when one is already stored, because the default must be known
// before port_ is built.
CommSettings_t::CommSettings_t(const win::RegKey_t& settingsKey)
    : CommSettings_t(settingsKey, DefaultPort(spo::EnumeratePortDetails()))
{
}

// Members are built in the order the class declares them, not the order written here, so each key
// must stay declared before the values and subkeys opened below it.
CommSettings_t::CommSettings_t(const win::RegKey_t& settingsKey, const std::string& defaultPort)
    : config_(settingsKey, "CommSettingsConfiguration", win::RegKey_t::KeyCreator_t()),
      serial_(config_, "Serial", win::RegKey_t::KeyCreator_t()),
      baud_(serial_, "Baud", glo::Optional_t<std::uint32_t>(115200u)),
      port_(serial_, "Port", glo::Optional_t<std::string>(defaultPort)),
      usb_(config_, "UsbGps", win::RegKey_t::KeyCreator_t()),
      usbUnitId_(LoadUsbUnitId(usb_)),
      method_(config_, "TransferMethod", glo::Optional_t<XferMethod_t>(XferMethod_t::kSerial))
{
    if (baud_.Get() == 0) baud_.Set(115200);
    const auto method = static_cast<std::int32_t>(method_.Get());
    // The registry can hold any number here: 0 and 1 pass, while 2 or -1 falls back to the
    // default, kSerial. A new method needs a higher bound.
    if (method < 0 || method >= 2) method_.Set(method_.GetDefault().Get());
}

XferMethod_t CommSettings_t::GetTransferMethod() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return method_.Get();
}

void CommSettings_t::SetTransferMethod(XferMethod_t method)
{
    std::lock_guard<std::mutex> hold(mutex_);
    method_.Set(method);
}

std::uint32_t CommSettings_t::GetBaud() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return baud_.Get();
}

void CommSettings_t::SetBaud(std::uint32_t baud)
{
    std::lock_guard<std::mutex> hold(mutex_);
    baud_.Set(baud);
}

std::string CommSettings_t::GetPort() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return port_.Get();
}

void CommSettings_t::SetPort(const std::string& port)
{
    std::lock_guard<std::mutex> hold(mutex_);
    port_.Set(port);
}

glo::Optional_t<std::uint32_t> CommSettings_t::GetUsbUnitId() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    // A RegError_t from the read becomes an empty result, so callers need no handler of their own.
    try {
        return usbUnitId_->Get();
    } catch (const win::RegError_t&) {
        return {};
    }
}

void CommSettings_t::SetUsbUnitId(std::uint32_t unitId)
{
    std::lock_guard<std::mutex> hold(mutex_);
    usbUnitId_->Set(unitId);
}

CommSettings_t& CommSettings()
{
    // Initialisation of a local static is thread-safe; if the constructor throws, the next call
    // tries again.
    static CommSettings_t settings(win::AppSettingsKey());
    return settings;
}

} // namespace xfr
