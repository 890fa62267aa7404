// IOU_LibUsb.cpp - attached units through libusb: the units named in VELMOR_USB_UNITS
// ("vvvv:pppp" hexadecimal vendor and product ids, comma separated) with an interrupt-in,
// a bulk-in and a bulk-out endpoint on their first interface. No other device is touched.
// Where libusb offers hot-plug notices, one event thread of the provider's own receives them
// and hands them to the watchers.

#include "iou/IOU_Device.h"

#include "glo/GLO_UsbIds.h"

#include <libusb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace iou {

namespace {

// The longest one read transfer blocks, and so about how long a set stop event can go unnoticed.
constexpr unsigned kSliceMs = 50;

// The environment is read afresh for each listing, opening and hot-plug notice; nothing is cached.
glo::UsbIds_t AllowedUnits() { return glo::ParseUsbIdList(std::getenv("VELMOR_USB_UNITS")); }

// Bus 3, port 1, then port 4 of a hub gives "usb:3-1.4". The path names the socket, not the unit:
// another receiver plugged in there gets the same path. If the ports cannot be read, only the bus
// part remains.
std::string PathOf(libusb_device* device)
{
    std::uint8_t ports[8];
    const int count = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string path = "usb:" + std::to_string(libusb_get_bus_number(device));
    for (int i = 0; i < count; ++i) path += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return path;
}

// Being noreturn lets ReadBulk end with this call and no return value.
[[noreturn]] void ThrowUsb(int code, const std::string& what)
{
    std::string text = what + ": " + libusb_strerror(static_cast<libusb_error>(code));
    if (code == LIBUSB_ERROR_ACCESS)
        text += ". The receiver's device file is not open to you; a udev rule giving your user access to it "
                "(for example TAG+=\"uaccess\") helps.";
    throw Exception_t(__FILE__, __LINE__, text);
}

// Owns an open handle on which interface 0 is already claimed; OpenDevice sees to both before
// constructing it.
class LibUsbDevice_t : public DeviceIntf_t {
public:
    LibUsbDevice_t(libusb_device_handle* handle, std::uint8_t interruptIn, std::uint8_t bulkIn, std::uint8_t bulkOut,
                   std::uint16_t packetSize)
        : handle_(handle), interruptIn_(interruptIn), bulkIn_(bulkIn), bulkOut_(bulkOut), packetSize_(packetSize)
    {
    }
    ~LibUsbDevice_t() override
    {
        // The interface is released while the handle is still open, as the call needs it.
        libusb_release_interface(handle_, 0);
        libusb_close(handle_);
    }
    std::uint32_t GetApiVersion() override { return 1; }
    std::uint16_t GetBulkPacketSize() override { return packetSize_; }
    std::size_t ReadInterrupt(std::uint8_t* buffer, std::size_t size, const thr::Event_t& stop) override
    {
        // libusb knows nothing of the stop event, so the endless wait is cut into slices and the
        // event is looked at before each.
        for (;;) {
            if (stop.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
            int got = 0;
            const int rc = libusb_interrupt_transfer(handle_, interruptIn_, buffer, static_cast<int>(size), &got, kSliceMs);
            // A slice can expire after some bytes have come in. They are returned, because the
            // next transfer would overwrite them in the buffer.
            if (rc == 0 || (rc == LIBUSB_ERROR_TIMEOUT && got > 0)) return static_cast<std::size_t>(got);
            if (rc != LIBUSB_ERROR_TIMEOUT) ThrowUsb(rc, "Reading the receiver's interrupt pipe failed");
        }
    }
    std::size_t ReadBulk(std::uint8_t* buffer, std::size_t size, const thr::Event_t& stop) override
    {
        if (stop.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
        int got = 0;
        const int rc = libusb_bulk_transfer(handle_, bulkIn_, buffer, static_cast<int>(size), &got, kSliceMs);
        // A time-out is no error here: got is then 0, or the bytes that arrived before the slice
        // ended.
        if (rc == 0 || rc == LIBUSB_ERROR_TIMEOUT) return static_cast<std::size_t>(got);
        ThrowUsb(rc, "Reading the receiver's bulk pipe failed");
    }
    void WriteBulk(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout, const thr::Event_t& abort) override
    {
        // The abort event is looked at only before the transfer; once begun, the write runs until
        // it completes, fails or times out.
        if (abort.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
        int sent = 0;
        // libusb uses one non-const buffer parameter for both directions and only reads it for an
        // out endpoint. It takes 0 as no time limit, hence the mapping of 0xFFFFFFFF.
        const int rc = libusb_bulk_transfer(handle_, bulkOut_, const_cast<std::uint8_t*>(bytes), static_cast<int>(count),
                                            &sent, timeout == 0xFFFFFFFFu ? 0 : timeout);
        if (rc == LIBUSB_ERROR_TIMEOUT) throw glo::Timeout_t(__FILE__, __LINE__);
        if (rc != 0) ThrowUsb(rc, "Writing to the receiver failed");
        if (static_cast<std::size_t>(sent) != count) throw Exception_t(__FILE__, __LINE__, "short write to the receiver");
    }

private:
    libusb_device_handle* handle_;
    std::uint8_t interruptIn_, bulkIn_, bulkOut_;
    std::uint16_t packetSize_;
};

class LibUsbProvider_t : public ProviderIntf_t {
public:
    LibUsbProvider_t()
    {
        // libusb would take a null context for its default one, so the methods test for null
        // themselves: ListPaths is then empty, Watch returns null and Open reports the unit as not
        // attached.
        if (libusb_init(&context_) != 0) context_ = nullptr;
    }
    ~LibUsbProvider_t() override
    {
        // The event thread uses the context, so it has to end before libusb_exit.
        StopHotplug();
        if (context_) libusb_exit(context_);
    }
    std::unique_ptr<WatchIntf_t> Watch(DeviceEventFn_t fn) override
    {
        if (!context_ || !fn || !libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) return nullptr;
        std::lock_guard<std::mutex> hold(watchMutex_);
        // The first watcher starts the event thread and later ones share it. It keeps running
        // without watchers until the provider is destroyed.
        if (!hotplugRunning_ && !StartHotplug()) return nullptr;
        const std::uint64_t id = ++lastWatchId_;
        watchers_.emplace(id, std::move(fn));
        // The subscription keeps a reference to the provider and must be destroyed before it.
        return std::make_unique<Subscription_t>(*this, id);
    }
    std::vector<std::string> ListPaths() override
    {
        std::vector<std::string> paths;
        ForEachAllowed([&paths](libusb_device* device) {
            paths.push_back(PathOf(device));
            return false;
        });
        return paths;
    }
    std::unique_ptr<DeviceIntf_t> Open(const std::string& path) override
    {
        std::unique_ptr<DeviceIntf_t> opened;
        // The bus is listed again, so a path obtained earlier is found only while its unit is
        // still plugged in. What OpenDevice throws passes to the caller.
        ForEachAllowed([&](libusb_device* device) {
            if (PathOf(device) != path) return false;
            opened = OpenDevice(device);
            return true;
        });
        if (!opened) throw Exception_t(__FILE__, __LINE__, "The receiver " + path + " is not attached.");
        return opened;
    }

private:
    class Subscription_t : public WatchIntf_t {
    public:
        Subscription_t(LibUsbProvider_t& provider, std::uint64_t id) : provider_(provider), id_(id) {}
        ~Subscription_t() override
        {
            // OnHotplug holds this mutex while it calls the watchers, so the destructor waits for
            // a running notice and none follows it. For the same reason a watcher must not destroy
            // a subscription or call Watch from inside its function: the mutex is not recursive.
            std::lock_guard<std::mutex> hold(provider_.watchMutex_);
            provider_.watchers_.erase(id_);
        }

    private:
        LibUsbProvider_t& provider_;
        std::uint64_t id_;
    };

    // Called with watchMutex_ held.
    bool StartHotplug()
    {
        // Without the enumerate flag, units already attached cause no notice, and the callback
        // does not run inside this call, where it would block on watchMutex_. Vendor and product
        // are left open because OnHotplug filters them.
        const int rc = libusb_hotplug_register_callback(
            context_, static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            &LibUsbProvider_t::OnHotplug, this, &hotplugHandle_);
        if (rc != LIBUSB_SUCCESS) return false;
        hotplugRunning_ = true;
        eventThread_ = std::thread([this] {
            while (!stopEvents_.load()) {
                // One second at most passes before the stop flag is looked at again, even if no
                // event arrives.
                timeval slice {1, 0};
                libusb_handle_events_timeout_completed(context_, &slice, nullptr);
            }
        });
        return true;
    }

    void StopHotplug()
    {
        {
            // The lock is let go before the join below. The event thread may be waiting for it in
            // OnHotplug, and joining with it held would deadlock.
            std::lock_guard<std::mutex> hold(watchMutex_);
            if (!hotplugRunning_) return;
            hotplugRunning_ = false;
        }
        // Set before the handler is interrupted, so that the woken thread sees it and leaves its
        // loop.
        stopEvents_ = true;
        libusb_hotplug_deregister_callback(context_, hotplugHandle_);
        libusb_interrupt_event_handler(context_);
        if (eventThread_.joinable()) eventThread_.join();
    }

    // On the event thread: only the receivers the program may use are told about.
    static int LIBUSB_CALL OnHotplug(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* self)
    {
        auto& provider = *static_cast<LibUsbProvider_t*>(self);
        libusb_device_descriptor descriptor {};
        // Returning 0 keeps the callback registered; 1 would make libusb remove it.
        if (libusb_get_device_descriptor(device, &descriptor) != 0) return 0;
        if (!AllowedUnits().count({descriptor.idVendor, descriptor.idProduct})) return 0;
        const DeviceEvent_t what =
            event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED ? DeviceEvent_t::kArrival : DeviceEvent_t::kRemoval;
        // Bus and ports come from libusb's own record of the device, so a removal can be given a
        // path although the unit is gone.
        const std::string path = PathOf(device);
        std::lock_guard<std::mutex> hold(provider.watchMutex_);
        for (const auto& watcher : provider.watchers_) watcher.second(what, path);
        return 0;
    }

    // Calls f for each attached unit on the list until f returns true. The device pointer is valid
    // only during the call, unless f opens the device, which takes a reference of its own.
    template <class F>
    void ForEachAllowed(F f)
    {
        if (!context_) return;
        const auto allowed = AllowedUnits();
        if (allowed.empty()) return;
        libusb_device** list = nullptr;
        // On failure the count is negative and list stays null, so both the loop and the release
        // are skipped.
        const ssize_t count = libusb_get_device_list(context_, &list);
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device_descriptor descriptor {};
            if (libusb_get_device_descriptor(list[i], &descriptor) != 0) continue;
            if (!allowed.count({descriptor.idVendor, descriptor.idProduct})) continue;
            if (f(list[i])) break;
        }
        // The 1 also drops the reference held on each listed device.
        if (list) libusb_free_device_list(list, 1);
    }

    static std::unique_ptr<DeviceIntf_t> OpenDevice(libusb_device* device)
    {
        libusb_config_descriptor* config = nullptr;
        int rc = libusb_get_active_config_descriptor(device, &config);
        if (rc != 0) ThrowUsb(rc, "The receiver's configuration cannot be read");
        std::uint8_t interruptIn = 0, bulkIn = 0, bulkOut = 0;
        std::uint16_t packetSize = 0;
        // Only the first setting of the first interface is searched, matching the interface 0
        // claimed below.
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor& setting = config->interface[0].altsetting[0];
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
                // The low two bits give the transfer type and the top bit of the address the
                // direction: 0x81 is endpoint 1 in, 0x02 endpoint 2 out.
                const int kind = endpoint.bmAttributes & 3;
                const bool in = endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN;
                if (kind == LIBUSB_TRANSFER_TYPE_INTERRUPT && in) interruptIn = endpoint.bEndpointAddress;
                if (kind == LIBUSB_TRANSFER_TYPE_BULK && in) bulkIn = endpoint.bEndpointAddress;
                if (kind == LIBUSB_TRANSFER_TYPE_BULK && !in) {
                    bulkOut = endpoint.bEndpointAddress;
                    // Taken from the bulk-out endpoint, since writes are what the packet size
                    // matters to: it decides about zero-length packets.
                    packetSize = endpoint.wMaxPacketSize;
                }
            }
        }
        // The endpoint values have been copied, so the descriptor is freed before the check that
        // may throw. Address 0 belongs to the control endpoint and can stand for not found.
        libusb_free_config_descriptor(config);
        if (!interruptIn || !bulkIn || !bulkOut) throw Exception_t(__FILE__, __LINE__, "The device is no GPS receiver.");
        libusb_device_handle* handle = nullptr;
        rc = libusb_open(device, &handle);
        if (rc != 0) ThrowUsb(rc, "The receiver cannot be opened");
        // Must precede the claim, which is when libusb detaches a kernel driver; releasing the
        // interface attaches it again. The result is ignored because some platforms do not support
        // this.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        rc = libusb_claim_interface(handle, 0);
        if (rc != 0) {
            // No LibUsbDevice_t owns the handle yet, so it is closed by hand before the throw.
            libusb_close(handle);
            ThrowUsb(rc, "The receiver is in use");
        }
        return std::make_unique<LibUsbDevice_t>(handle, interruptIn, bulkIn, bulkOut, packetSize);
    }

    libusb_context* context_ = nullptr;
    std::mutex watchMutex_;
    std::map<std::uint64_t, DeviceEventFn_t> watchers_;
    std::uint64_t lastWatchId_ = 0;
    // Guarded by watchMutex_, like the watchers and their last id.
    bool hotplugRunning_ = false;
    libusb_hotplug_callback_handle hotplugHandle_ = 0;
    // Atomic because the event thread reads it without taking the mutex.
    std::atomic<bool> stopEvents_{false};
    std::thread eventThread_;
};

// Function-local statics are built on first use, so other static initialisers can call GetProvider
// or SetProvider in any order.
std::mutex& ProviderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ProviderIntf_t>& InstalledProvider()
{
    static std::shared_ptr<ProviderIntf_t> provider;
    return provider;
}

} // namespace

ProviderIntf_t& GetProvider()
{
    std::lock_guard<std::mutex> hold(ProviderMutex());
    auto& provider = InstalledProvider();
    // libusb is not started until a provider is first asked for, and not at all if another was
    // installed before.
    if (!provider) provider = std::make_shared<LibUsbProvider_t>();
    // The reference outlives the lock but not the provider: a later SetProvider can destroy the
    // object, so callers must be done with it by then.
    return *provider;
}

// Installing null makes the next GetProvider create a new libusb provider.
void SetProvider(std::shared_ptr<ProviderIntf_t> provider)
{
    std::lock_guard<std::mutex> hold(ProviderMutex());
    InstalledProvider() = std::move(provider);
}

} // namespace iou
