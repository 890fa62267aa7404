#ifndef USB_DEVICE_H
#define USB_DEVICE_H
// USB_Device.h - the data-card programmer: the driver's five requests on one device path, each
// followed by a look at the caller's terminate event, and the programmer's vendor requests on top:
//
//   0x81 start a page read (chip, page address bytes, address, page data size; big-endian)
//   0x82 card identity (maker, device, chips, present)
//   0x83 end the page read
//   0x85 erase blocks (chip, erase address bytes, first block's address, count, block size);
//        one 12-byte record "BlKe", chip, index per block erased follows on pipe 0
//   0x86 start a page program; 0x87 end it
//
// Pipe 0 carries pages and erase records to the host, pipe 1 pages to the card.
#include "USB_Driver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace thr { class Event_t; }

namespace usb {

// A card type's geometry; sizes are base-2 logarithms except the spare size and address bytes.
struct DevGeo_t {
    std::uint16_t chipSize = 0;
    std::uint8_t blockSize = 0;
    std::uint8_t pageSize = 0;
    std::uint8_t spareSize = 0;
    std::uint8_t eraseAddressBytes = 0;
    std::uint8_t pageAddressBytes = 0;
};

constexpr std::uint8_t kRequestStartRead = 0x81;
constexpr std::uint8_t kRequestCardId = 0x82;
constexpr std::uint8_t kRequestEndRead = 0x83;
constexpr std::uint8_t kRequestErase = 0x85;
constexpr std::uint8_t kRequestStartProgram = 0x86;
constexpr std::uint8_t kRequestEndProgram = 0x87;
constexpr std::uint32_t kEraseTag = 0x426C4B65;  // "BlKe"
constexpr std::size_t kEraseRecordSize = 12;

class EzUsbDevice_t {
public:
    // Opens the path; usb::EzUsbDeviceError_t when it does not.
    EzUsbDevice_t(const thr::Event_t& terminate, std::string name);
    EzUsbDevice_t(const EzUsbDevice_t&) = delete;
    EzUsbDevice_t& operator=(const EzUsbDevice_t&) = delete;
    virtual ~EzUsbDevice_t();

    // Each request throws glo::Terminate_t when the terminate event is set after it, whatever
    // its outcome, and usb::EzUsbDeviceError_t when it failed.
    void BulkRead(std::uint32_t pipe, std::uint8_t* buffer, std::size_t size, std::size_t& received);
    void BulkWrite(std::uint32_t pipe, const std::uint8_t* buffer, std::size_t size, std::size_t& sent);
    // Returns the bytes of the data stage received.
    std::size_t VendorRequestIn(std::uint8_t request, std::uint8_t* buffer, std::size_t size, std::uint16_t value,
                                std::uint16_t index);
    void VendorRequestOut(std::uint8_t request, const std::uint8_t* buffer, std::size_t size, std::uint16_t value,
                          std::uint16_t index);
    void AbortPipe(std::uint32_t pipe);
    void Reset();

    const std::string& GetName() const noexcept { return name_; }

private:
    void Finish(bool ok, std::uint32_t error, const std::string& report = {}) const;

    const thr::Event_t& terminate_;
    std::unique_ptr<Driver_t> driver_;
    std::string name_;
};

class DataCardDevice_t : public EzUsbDevice_t {
public:
    DataCardDevice_t(const thr::Event_t& terminate, std::string name);

    void ReadPipe(std::uint8_t* buffer, std::size_t size, std::size_t& received) { BulkRead(0, buffer, size, received); }
    void WritePipe(const std::uint8_t* buffer, std::size_t size, std::size_t& sent) { BulkWrite(1, buffer, size, sent); }
    // Maker code, device code, number of chips, present flag (0: no card); an answer of fewer
    // than 4 bytes is usb::Exception_t.
    std::array<std::uint8_t, 4> GetCardId();
    void StartRead(std::uint8_t chip, std::uint32_t address, std::uint8_t pageAddressBytes, std::uint32_t pageSize,
                   bool flag);
    void EndRead();
    void StartProgram(std::uint8_t chip, std::uint32_t address, std::uint8_t pageAddressBytes, std::uint32_t pageSize);
    void EndProgram();
    void Erase(std::uint8_t chip, std::uint32_t address, std::uint8_t eraseAddressBytes, std::uint32_t blocks,
               std::uint32_t blockSize);
    // Reads the status record of the index-th block of the last erase; a record that is not the
    // one expected is glo::Exception_t.
    void CheckEraseStatus(std::uint8_t chip, std::uint32_t index);
    void AbortPipes();
};

// Aborts the pending transfers of every open handle of the path (from any thread): a blocked
// request fails, and its terminate event, when set, turns that into the cancel.
void AbortTransfers(const std::string& path);

// The report a failed device-to-host vendor request appends to its message.
std::string VendorRequestReport(const std::string& name, bool valid, std::uint8_t request, const std::uint8_t* buffer,
                                std::size_t size, std::uint16_t value, std::uint16_t index);

} // namespace usb

#endif
