#ifndef APP_GPSUNITS_H
#define APP_GPSUNITS_H
// APP_GpsUnits.h - the device search's GPS step: the units on USB and on every serial port,
// each offered as a transfer target under its name.

#include "vdx/VDX_Device.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

using AddDevice_t = std::function<void(std::unique_ptr<vdx::Device_t> device, const std::string& text)>;

// The serial ports are asked while the USB units are listed; a unit whose protocol list cannot
// tell what it takes is left out. A quick search gives every serial unit 667 ms to answer. A USB
// driver newer than the program is told (string 5831) and the search goes on without USB units;
// another USB listing failure is thrown once the serial units are added. The serial ports where
// something answered that is no unit the program reads go to unreadable, when given.
void AddGpsUnits(const AddDevice_t& add, bool quick = true, std::vector<std::string>* unreadable = nullptr);

} // namespace app

#endif
