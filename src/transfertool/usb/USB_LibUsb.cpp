/*
 * Reaches the programmers through libusb and offers each one as a Driver_t. Listing and opening
 * walk the same filtered device list, so a number handed out by one finds the same device in the
 * other while the bus is unchanged. An opened driver takes over the libusb context and the claimed
 * handle and gives both up in its destructor. Bulk transfers are submitted asynchronously and then
 * waited for, and current_, guarded by lock_, lets another thread cancel them. Failed driver calls
 * return false with an errno value in error.
 */
#include "USB_LibUsb.h"

#include "glo/GLO_UsbIds.h"

#include <libusb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace usb {

namespace {

constexpr unsigned kControlTimeoutMs = 5000;
constexpr unsigned kBulkTimeoutMs = 20000;
const char kPathPrefix[] = "vlmr1200-";

glo::UsbIds_t AllowedProgrammers() { return glo::ParseUsbIdList(std::getenv("VELMOR_USB_PROGRAMMERS")); }

// Turns libusb's negative codes into errno values, so callers need no libusb header. A code
// without a case of its own becomes EIO.
std::uint32_t ErrnoOf(int code)
{
    switch (code) {
    case LIBUSB_ERROR_ACCESS: return EACCES;
    case LIBUSB_ERROR_NO_DEVICE: return ENODEV;
    case LIBUSB_ERROR_NOT_FOUND: return ENOENT;
    case LIBUSB_ERROR_BUSY: return EBUSY;
    case LIBUSB_ERROR_TIMEOUT: return ETIMEDOUT;
    case LIBUSB_ERROR_PIPE: return EPIPE;
    case LIBUSB_ERROR_INTERRUPTED: return ECANCELED;
    default: return EIO;
    }
}

// Owns the context and the handle, whose interface 0 must already be claimed. endpoints_ is
// indexed by pipe number: 0 for in, 1 for out.
class LibUsbDriver_t : public Driver_t {
public:
    LibUsbDriver_t(libusb_context* context, libusb_device_handle* handle, std::uint8_t in, std::uint8_t out)
        : context_(context), handle_(handle), endpoints_{in, out}
    {
    }
    ~LibUsbDriver_t() override
    {
        // The order matters: the interface is released through the open handle, and the handle
        // must be closed before its context ends.
        libusb_release_interface(handle_, 0);
        libusb_close(handle_);
        libusb_exit(context_);
    }

    bool BulkRead(std::uint32_t pipe, std::uint8_t* buffer, std::size_t size, std::size_t& received,
                  std::uint32_t& error) override
    {
        return Bulk(pipe, 0, buffer, size, received, error);
    }
    bool BulkWrite(std::uint32_t pipe, const std::uint8_t* buffer, std::size_t size, std::size_t& sent,
                   std::uint32_t& error) override
    {
        return Bulk(pipe, 1, const_cast<std::uint8_t*>(buffer), size, sent, error);
    }
    bool VendorRequest(const ControlRequest_t& request, std::uint8_t* buffer, std::size_t size,
                       std::size_t& transferred, std::uint32_t& error) override
    {
        const std::uint8_t type = static_cast<std::uint8_t>((request.direction ? LIBUSB_ENDPOINT_IN : LIBUSB_ENDPOINT_OUT) |
                                                            LIBUSB_REQUEST_TYPE_VENDOR | LIBUSB_RECIPIENT_DEVICE);
        const int rc = libusb_control_transfer(handle_, type, request.request, request.value, request.index, buffer,
                                               static_cast<std::uint16_t>(size), kControlTimeoutMs);
        // rc is a byte count or a negative code, so a request that moves no bytes still succeeds.
        // error is written only on failure.
        transferred = rc > 0 ? static_cast<std::size_t>(rc) : 0;
        if (rc >= 0) return true;
        error = ErrnoOf(rc);
        return false;
    }
    bool AbortPipe(std::uint32_t pipe, std::uint32_t&) override
    {
        // Bulk clears current_ under this lock before it frees the transfer, so the pointer stays
        // valid during the cancel. The cancel is only a request: the waiting Bulk call later sees
        // the cancelled status and reports ECANCELED. An idle pipe also returns true.
        std::lock_guard<std::mutex> hold(lock_);
        if (pipe < 2 && current_[pipe]) libusb_cancel_transfer(current_[pipe]);
        return true;
    }
    bool Reset(std::uint32_t& error) override
    {
        const int rc = libusb_reset_device(handle_);
        if (rc == 0) return true;
        error = ErrnoOf(rc);
        return false;
    }

private:
    static void LIBUSB_CALL Done(libusb_transfer* transfer) { *static_cast<int*>(transfer->user_data) = 1; }

    // One asynchronous transfer, so that an abort from another thread can cancel it.
    bool Bulk(std::uint32_t pipe, std::uint32_t expected, std::uint8_t* buffer, std::size_t size, std::size_t& moved,
              std::uint32_t& error)
    {
        moved = 0;
        // Each direction has one pipe, so reading from pipe 1 or writing to pipe 0 fails with
        // EINVAL before anything is submitted.
        if (pipe != expected) {
            error = EINVAL;
            return false;
        }
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        int completed = 0;
        // Done sets completed through user_data. The flag lives on this stack frame, so the
        // function must not return after a successful submit until the callback has run.
        libusb_fill_bulk_transfer(transfer, handle_, endpoints_[pipe], buffer, static_cast<int>(size), &Done, &completed,
                                  kBulkTimeoutMs);
        {
            // Submitting and publishing in current_ happen under one lock, so an abort can't slip
            // in between and miss a transfer that is already running.
            std::lock_guard<std::mutex> hold(lock_);
            const int rc = libusb_submit_transfer(transfer);
            if (rc != 0) {
                libusb_free_transfer(transfer);
                error = ErrnoOf(rc);
                return false;
            }
            current_[pipe] = transfer;
        }
        while (!completed) libusb_handle_events_completed(context_, &completed);
        {
            // Withdraw the pointer before the transfer is freed, or an abort could cancel freed
            // memory.
            std::lock_guard<std::mutex> hold(lock_);
            current_[pipe] = nullptr;
        }
        const libusb_transfer_status status = transfer->status;
        // Also set when the transfer failed, so a timeout or an abort still reports the bytes that
        // got through.
        moved = static_cast<std::size_t>(transfer->actual_length);
        libusb_free_transfer(transfer);
        if (status == LIBUSB_TRANSFER_COMPLETED) return true;
        // Stalls, a lost device and overflows all end as EIO here; only cancellation and timeout
        // keep codes of their own.
        error = status == LIBUSB_TRANSFER_CANCELLED ? ECANCELED : status == LIBUSB_TRANSFER_TIMED_OUT ? ETIMEDOUT : EIO;
        return false;
    }

    libusb_context* context_;
    libusb_device_handle* handle_;
    std::uint8_t endpoints_[2];
    std::mutex lock_;
    libusb_transfer* current_[2] = {nullptr, nullptr};
};

// The bulk endpoints of interface 0; false without both.
bool BulkEndpoints(libusb_device* device, std::uint8_t& in, std::uint8_t& out)
{
    libusb_config_descriptor* config = nullptr;
    in = out = 0;
    if (libusb_get_config_descriptor(device, 0, &config) != 0) return false;
    if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
        const libusb_interface_descriptor& setting = config->interface[0].altsetting[0];
        for (int e = 0; e < setting.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
            // The low two bits of bmAttributes hold the transfer type.
            if ((endpoint.bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK) continue;
            std::uint8_t& slot = (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) ? in : out;
            // The first endpoint of each direction wins. Zero can mark an empty slot because
            // endpoint 0 is the control endpoint: 0x82 goes to in, 0x02 to out.
            if (slot == 0) slot = endpoint.bEndpointAddress;
        }
    }
    libusb_free_config_descriptor(config);
    return in != 0 && out != 0;
}

// On failure the handle is closed here but the context is left to the caller; on success the new
// driver owns both.
std::unique_ptr<Driver_t> OpenDevice(libusb_context* context, libusb_device* device, std::uint32_t& error)
{
    std::uint8_t in = 0, out = 0;
    libusb_device_handle* handle = nullptr;
    if (!BulkEndpoints(device, in, out)) {
        error = ENODEV;
        return nullptr;
    }
    int rc = libusb_open(device, &handle);
    if (rc == 0) {
        // The result is ignored because not every platform supports detaching; a kernel driver
        // that still holds the interface shows up as a failed claim.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        rc = libusb_claim_interface(handle, 0);
        if (rc != 0) libusb_close(handle);
    }
    if (rc != 0) {
        error = ErrnoOf(rc);
        return nullptr;
    }
    return std::make_unique<LibUsbDriver_t>(context, handle, in, out);
}

// Calls visit(number, device, descriptor) for each allowed device until it returns true.
template <class Visit>
void ForEachProgrammer(libusb_context* context, Visit visit)
{
    const auto allowed = AllowedProgrammers();
    libusb_device** list = nullptr;
    // With no allowed ids the bus isn't scanned. An error gives a negative count, which skips the
    // loop and leaves list null.
    const ssize_t count = allowed.empty() ? 0 : libusb_get_device_list(context, &list);
    unsigned long number = 0;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0) continue;
        if (!allowed.count({descriptor.idVendor, descriptor.idProduct})) continue;
        // Only allowed devices with a readable descriptor use up a number, whatever else is on the
        // bus.
        if (visit(number++, list[i], descriptor)) break;
    }
    // Dropping the list's device references is fine after an open, since the handle holds its own.
    if (list) libusb_free_device_list(list, 1);
}

} // namespace

std::vector<LibUsbProgrammer_t> ListLibUsbProgrammers()
{
    std::vector<LibUsbProgrammer_t> found;
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0) return found;
    ForEachProgrammer(context, [&](unsigned long number, libusb_device* device, const libusb_device_descriptor& d) {
        LibUsbProgrammer_t programmer;
        programmer.path = kPathPrefix + std::to_string(number);
        programmer.vendor = d.idVendor;
        programmer.product = d.idProduct;
        // The result is ignored on purpose: a device lacking an endpoint is still listed, with 0
        // in that field, so the numbering matches the one used for opening.
        BulkEndpoints(device, programmer.bulkIn, programmer.bulkOut);
        found.push_back(programmer);
        return false;
    });
    libusb_exit(context);
    return found;
}

std::unique_ptr<Driver_t> OpenLibUsbProgrammer(const std::string& path, std::uint32_t& error)
{
    // Preset for a bad path, a failed libusb_init and a number that isn't found; OpenDevice
    // overwrites it when it fails. It stays set after success, so callers must judge by the
    // returned pointer.
    error = ENOENT;
    const std::size_t prefix = sizeof kPathPrefix - 1;
    if (path.compare(0, prefix, kPathPrefix) != 0 || path.size() == prefix) return nullptr;
    const unsigned long wanted = std::strtoul(path.c_str() + prefix, nullptr, 10);
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0) return nullptr;
    std::unique_ptr<Driver_t> driver;
    ForEachProgrammer(context, [&](unsigned long number, libusb_device* device, const libusb_device_descriptor&) {
        if (number != wanted) return false;
        driver = OpenDevice(context, device, error);
        return true;
    });
    if (!driver) libusb_exit(context);  // an opened driver keeps the context and ends it
    return driver;
}

void UseLibUsbProgrammers()
{
    SetDriverFactory(&OpenLibUsbProgrammer);
}

} // namespace usb
