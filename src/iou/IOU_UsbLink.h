#ifndef IOU_USBLINK_H
#define IOU_USBLINK_H
// IOU_UsbLink.h - the device link over USB. Every frame travels in a USB packet:
//   0 type u8 (0 USB protocol, 20 application)  1 reserved[3]  4 packet id u16  6 reserved[2]
//   8 data size u32                              12 data
// Two reader threads (interrupt and bulk pipe) queue what arrives; a protocol violation they
// meet becomes the link's pending error, which every later receive and send throws.

#include "glo/GLO_Optional.h"
#include "iol/IOL_Link.h"
#include "iou/IOU_Device.h"
#include "ioa/IOA_Identity.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace iou {

enum : std::uint8_t { kUsbProtocolLayer = 0, kApplicationLayer = 20 };
enum : std::uint16_t { kDataAvailable = 2, kStartSession = 5, kSessionStarted = 6, kQuery16 = 16, kAnswer17 = 17 };

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kInterruptChunk = 64;
constexpr std::size_t kBulkChunk = 4096;
// The largest USB packet accepted from a unit, header included.
constexpr std::size_t kLargestPacket = kHeaderSize + 65536;
constexpr std::uint32_t kLargestApiVersion = 1;

std::vector<std::uint8_t> EncodePacket(std::uint8_t type, std::uint16_t id, const std::uint8_t* data, std::size_t size);

// One USB packet, header included, as a reader collected it.
struct RawPacket_t {
    std::vector<std::uint8_t> bytes;
    std::uint8_t Type() const { return bytes[0]; }
    std::uint16_t Id() const { return static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8); }
    std::uint32_t DataSize() const
    {
        return bytes[8] | bytes[9] << 8 | bytes[10] << 16 | static_cast<std::uint32_t>(bytes[11]) << 24;
    }
};

class UsbLink_t : public iol::Link_t {
public:
    // Opens the session: glo::Timeout_t when the unit does not start it, FutureApi_t for a
    // driver too new, Exception_t for other driver failures.
    UsbLink_t(const thr::Event_t& abortEvent, std::unique_ptr<DeviceIntf_t> device,
              std::uint32_t timeout = iol::kDefaultTimeout);
    ~UsbLink_t() override;

    void Receive(iol::Frame_t& frame, std::uint32_t timeout) override;
    void Send(const iol::Frame_t& frame, std::uint32_t timeout) override { WritePacket(frame, kApplicationLayer, timeout); }
    void WritePacket(const iol::Frame_t& frame, std::uint8_t type, std::uint32_t timeout);
    // Writes once with a short time-out, whatever the abort event says; failures are dropped.
    void SendBestEffort(const iol::Frame_t& frame, std::uint32_t timeout) noexcept;
    std::uint32_t GetUnitId() const;
    // The payload bytes one packet may carry: what the unit answered when the link opened, less
    // the packet header; 255 when it did not answer.
    std::uint32_t GetMaxDataSize() const;

    // Incoming-packet processing (the readers call it; tests call it with made-up packets).
    void ProcessIncoming(RawPacket_t packet);

private:
    void InterruptReader();
    void BulkReader();
    void StoreError(const glo::Exception_t* failure);
    void ThrowPendingError();
    void Write(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout, const thr::Event_t& abort);

    std::unique_ptr<DeviceIntf_t> device_;
    std::uint16_t bulkPacketSize_ = 0;
    thr::Event_t packetReady_;
    thr::Event_t dataAvailable_;
    thr::Event_t errorPending_;
    thr::Event_t stopReaders_;
    mutable std::mutex mutex_;
    std::deque<RawPacket_t> queue_;
    bool sessionStarted_ = false;
    std::uint32_t recorded17_ = 0;
    std::uint32_t unitId_ = 0;
    glo::Optional_t<Exception_t> pendingError_;
    std::thread bulkReader_;
    std::thread interruptReader_;
};

struct DeviceInfo_t {
    std::string path;
    std::string description;
    ioa::Protocols_t protocols;
    ioa::ProductData_t productData;
};

// The attached units by unit id, each identified over its own link. FutureApi_t is passed on;
// a unit that fails otherwise is left out.
std::map<std::uint32_t, DeviceInfo_t> EnumerateUnits(ProviderIntf_t& provider = GetProvider());

} // namespace iou

#endif
