#ifndef USB_LIBUSB_H
#define USB_LIBUSB_H
// USB_LibUsb.h - real programmers through libusb: the devices named in VELMOR_USB_PROGRAMMERS
// ("vvvv:pppp" hexadecimal vendor and product ids, comma separated), in bus order, answer at
// "vlmr1200-0", "vlmr1200-1" and so on. Vendor requests go as control transfers of the vendor
// type to the device, pipe 0 is the first bulk-in endpoint of interface 0 and pipe 1 its first
// bulk-out endpoint, an abort cancels the handle's own transfers, and a reset is a device reset.
// Nothing here loads the programmer's firmware.
#include "USB_Driver.h"

#include <string>
#include <vector>

namespace usb {

// A programmer libusb sees, with the bulk endpoints its pipes use (0 when missing).
struct LibUsbProgrammer_t {
    std::string path;  // "vlmr1200-N"
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint8_t bulkIn = 0;
    std::uint8_t bulkOut = 0;
};

// The devices named in VELMOR_USB_PROGRAMMERS, in the order their paths number them.
std::vector<LibUsbProgrammer_t> ListLibUsbProgrammers();

// Installs the libusb driver factory (see SetDriverFactory); without VELMOR_USB_PROGRAMMERS it
// finds no programmer.
void UseLibUsbProgrammers();
// The driver of the programmer at the path; null with error set when there is none.
std::unique_ptr<Driver_t> OpenLibUsbProgrammer(const std::string& path, std::uint32_t& error);

} // namespace usb

#endif
