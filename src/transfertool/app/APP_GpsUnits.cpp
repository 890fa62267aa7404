#include "APP_GpsUnits.h"

#include "VDX_SerialSearch.h"
#include "iou/IOU_UsbLink.h"
#include "pal/gui/PAL_WaitCursor.h"

#include <cstdio>

namespace app {

void AddGpsUnits(const AddDevice_t& add, bool quick)
{
    const pal::gui::WaitCursor_t wait;
    vdx::SerialSearch_t search(quick);
    search.Start(vdx::SerialPortsToSearch());
    std::map<std::uint32_t, iou::DeviceInfo_t> units;
    try {
        units = iou::EnumerateUnits(iou::GetProvider());
    } catch (const glo::Exception_t& e) {
        std::fprintf(stderr, "Moravel: %s\n", e.what());  // the serial units are still offered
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
    search.Collect(serial);
    for (auto& device : serial) {
        const std::string name = device->Name();
        add(std::move(device), name);
    }
}

} // namespace app
