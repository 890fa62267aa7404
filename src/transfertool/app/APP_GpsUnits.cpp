#include "APP_GpsUnits.h"

#include "APP_Text.h"
#include "VDX_SerialSearch.h"
#include "iou/IOU_Device.h"
#include "iou/IOU_UsbLink.h"
#include "pal/gui/PAL_WaitCursor.h"

#include <exception>

namespace app {

void AddGpsUnits(const AddDevice_t& add, bool quick, std::vector<std::string>* unreadable)
{
    const pal::gui::WaitCursor_t wait;
    vdx::SerialSearch_t search(quick);
    search.Start(vdx::SerialPortsToSearch());
    std::map<std::uint32_t, iou::DeviceInfo_t> units;
    std::exception_ptr failure;
    try {
        units = iou::EnumerateUnits(iou::GetProvider());
    } catch (const iou::FutureApi_t&) {
        Tell(Text(5831, {"Moravel"}), Severity_t::kWarning);  // no USB units; the search goes on
    } catch (const glo::Exception_t&) {
        failure = std::current_exception();  // told by the caller once the serial units are in
    }
    for (const auto& [id, unit] : units) {
        try {
            auto device = std::make_unique<vdx::UsbGps_t>(unit.description, unit.path, unit.protocols, unit.productData);
            const std::string name = device->Name();
            add(std::move(device), name);
        } catch (const ioa::Exception_t&) {
            // a protocol list too short to tell what the unit takes: that unit is left out
        }
    }
    std::vector<std::unique_ptr<vdx::SerialGps_t>> serial;
    search.Collect(serial, unreadable);
    for (auto& device : serial) {
        const std::string name = device->Name();
        add(std::move(device), name);
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace app
