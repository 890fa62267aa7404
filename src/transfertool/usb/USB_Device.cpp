/*
 * Wraps the driver's calls so that each request either succeeds or throws, and builds the
 * programmer's read, program and erase commands on top. After the driver returns, the terminate
 * event is looked at before the result, so a cancel wins over the error it provoked. A page
 * transfer is a start command, pipe traffic moved by the caller, and an end command; an erase is
 * one command, then a status record read for each block. Open handles also stand in a list under
 * one mutex, which lets another thread abort their blocked transfers.
 */
#include "USB_Device.h"
#include "USB_Exceptions.h"

#include "glo/GLO_Exception.h"
#include "thr/THR_Event.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace usb {

namespace {

constexpr const char* kDeviceSource = "USB_Device";

// Shifts by 24, 16, 8 and 0, so the byte order does not depend on the host: 0x00000800 becomes 00
// 00 08 00.
void PutBig32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t GetBig32(const std::uint8_t* at)
{
    // The first byte is widened before its shift because 0x80 or more shifted by 24 would not fit
    // a signed int; the other three fit.
    return static_cast<std::uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
}

std::string Hex(unsigned value, const char* format = "%x")
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The 10-byte payload of a page read or program request.
std::array<std::uint8_t, 10> PagePayload(std::uint8_t chip, std::uint8_t addressBytes, std::uint32_t address,
                                         std::uint32_t size)
{
    // Chip 1 with 3 address bytes, address 0x800 and size 0x200 gives 01 03 00 00 08 00 00 00 02
    // 00.
    std::array<std::uint8_t, 10> payload{};
    payload[0] = chip;
    payload[1] = addressBytes;
    PutBig32(&payload[2], address);
    PutBig32(&payload[6], size);
    return payload;
}

// The handles open now, by path, for aborts from another thread.
std::mutex& OpenLock()
{
    static std::mutex lock;
    return lock;
}

// A multimap, since one path may be open more than once. The pointers do not own the drivers, so
// an entry must go before its driver does. Use only with OpenLock held.
std::multimap<std::string, Driver_t*>& OpenDrivers()
{
    static std::multimap<std::string, Driver_t*> drivers;
    return drivers;
}

} // namespace

void AbortTransfers(const std::string& path)
{
    // Held through the aborts: the destructor needs the same lock before its driver is freed, so
    // no pointer in the range can dangle. A path with no open handle gives an empty range.
    std::lock_guard<std::mutex> hold(OpenLock());
    const auto range = OpenDrivers().equal_range(path);
    for (auto open = range.first; open != range.second; ++open) {
        std::uint32_t error = 0;
        open->second->AbortPipe(0, error);
        open->second->AbortPipe(1, error);
    }
}

std::string VendorRequestReport(const std::string& name, bool valid, std::uint8_t request, const std::uint8_t* buffer,
                                std::size_t size, std::uint16_t value, std::uint16_t index)
{
    std::string report = "Device Name: " + name + "\nHandle: " + (valid ? "Valid" : "Invalid");
    report += "\nRequest: " + Hex(request) + "\nBuffer: \n";
    for (std::size_t i = 0; i < size; ++i) {
        // Each row of 16 bytes starts with its offset: 20 bytes make rows 0000 and 0010, the
        // second with 4 bytes.
        if (i % 16 == 0) report += Hex(static_cast<unsigned>(i), "%04x") + ": ";
        report += Hex(buffer[i], "%02x") + " ";
        if (i % 16 == 15) report += "\n";
    }
    // Closes a partial row; a full one already got its line break in the loop.
    if (size % 16 != 0) report += "\n";
    report += "Buffer Size: " + Hex(static_cast<unsigned>(size)) + "\nValue: " + Hex(value) + "\nIndex: " + Hex(index);
    return report;
}

EzUsbDevice_t::EzUsbDevice_t(const thr::Event_t& terminate, std::string name)
    : terminate_(terminate), name_(std::move(name))
{
    std::uint32_t error = 0;
    driver_ = OpenDriver(name_, error);
    // Thrown before the handle is listed, because the destructor does not run for an object whose
    // constructor throws.
    if (!driver_) throw EzUsbDeviceError_t(kDeviceSource, __LINE__, error);
    std::lock_guard<std::mutex> hold(OpenLock());
    OpenDrivers().emplace(name_, driver_.get());
}

EzUsbDevice_t::~EzUsbDevice_t()
{
    // The body runs before the members are destroyed, so the entry is gone while the driver still
    // exists.
    std::lock_guard<std::mutex> hold(OpenLock());
    const auto range = OpenDrivers().equal_range(name_);
    // Compares pointers to leave other handles of the same path listed. The loop must stop after
    // the erase, which invalidates its iterator.
    for (auto open = range.first; open != range.second; ++open)
        if (open->second == driver_.get()) {
            OpenDrivers().erase(open);
            break;
        }
}

void EzUsbDevice_t::Finish(bool ok, std::uint32_t error, const std::string& report) const
{
    // Must come first: an aborted transfer also reports failure, and would otherwise surface as a
    // device error instead of a cancel.
    if (terminate_.Wait(0)) throw glo::Terminate_t(kDeviceSource, __LINE__);
    if (!ok) throw EzUsbDeviceError_t(kDeviceSource, __LINE__, error, report);
}

void EzUsbDevice_t::BulkRead(std::uint32_t pipe, std::uint8_t* buffer, std::size_t size, std::size_t& received)
{
    std::uint32_t error = 0;
    received = 0;
    const bool ok = driver_->BulkRead(pipe, buffer, size, received, error);
    Finish(ok, error);
}

void EzUsbDevice_t::BulkWrite(std::uint32_t pipe, const std::uint8_t* buffer, std::size_t size, std::size_t& sent)
{
    std::uint32_t error = 0;
    sent = 0;
    const bool ok = driver_->BulkWrite(pipe, buffer, size, sent, error);
    Finish(ok, error);
}

std::size_t EzUsbDevice_t::VendorRequestIn(std::uint8_t request, std::uint8_t* buffer, std::size_t size,
                                    std::uint16_t value, std::uint16_t index)
{
    ControlRequest_t block;
    block.direction = 1;
    block.request = request;
    block.value = value;
    block.index = index;
    std::uint32_t error = 0;
    std::size_t received = 0;
    const bool ok = driver_->VendorRequest(block, size ? buffer : nullptr, size, received, error);
    // The same order as Finish, written out so that the buffer dump is formatted only on failure.
    if (terminate_.Wait(0)) throw glo::Terminate_t(kDeviceSource, __LINE__);
    if (!ok)
        throw EzUsbDeviceError_t(kDeviceSource, __LINE__, error,
                                 VendorRequestReport(name_, driver_ != nullptr, request, buffer, size, value, index));
    return received;
}

void EzUsbDevice_t::VendorRequestOut(std::uint8_t request, const std::uint8_t* buffer, std::size_t size,
                                     std::uint16_t value, std::uint16_t index)
{
    ControlRequest_t block;
    block.request = request;
    block.value = value;
    block.index = index;
    // The driver takes a writable buffer for both directions, so the constant source is copied. A
    // null buffer gives an empty stage whatever the size.
    std::vector<std::uint8_t> stage(buffer, buffer + (buffer ? size : 0));
    std::uint32_t error = 0;
    std::size_t sent = 0;
    const bool ok = driver_->VendorRequest(block, stage.empty() ? nullptr : stage.data(), stage.size(), sent, error);
    Finish(ok, error);
}

void EzUsbDevice_t::AbortPipe(std::uint32_t pipe)
{
    std::uint32_t error = 0;
    const bool ok = driver_->AbortPipe(pipe, error);
    Finish(ok, error);
}

void EzUsbDevice_t::Reset()
{
    std::uint32_t error = 0;
    const bool ok = driver_->Reset(error);
    Finish(ok, error);
}

DataCardDevice_t::DataCardDevice_t(const thr::Event_t& terminate, std::string name)
    : EzUsbDevice_t(terminate, std::move(name))
{
}

std::array<std::uint8_t, 4> DataCardDevice_t::GetCardId()
{
    std::array<std::uint8_t, 4> identity{};
    if (VendorRequestIn(kRequestCardId, identity.data(), identity.size(), 0, 0) != identity.size())
        throw Exception_t(kDeviceSource, __LINE__, "Data card programmer gave a short card identity");
    return identity;
}

void DataCardDevice_t::StartRead(std::uint8_t chip, std::uint32_t address, std::uint8_t pageAddressBytes,
                                 std::uint32_t pageSize, bool flag)
{
    // Zero is tested first to keep the remainder defined. Address 0x300 with page size 0x200
    // leaves 0x100 and throws before anything is sent.
    if (pageSize == 0 || address % pageSize != 0) throw glo::Exception_t(kDeviceSource, __LINE__, {}, {});
    // The top bit of the size word carries the flag inverted: 0x200 goes out as 0x200 when it is
    // set and as 0x80000200 when it is clear.
    const auto payload = PagePayload(chip, pageAddressBytes, address, flag ? pageSize : (pageSize | 0x80000000u));
    VendorRequestOut(kRequestStartRead, payload.data(), payload.size(), 0, 0);
}

void DataCardDevice_t::EndRead()
{
    VendorRequestOut(kRequestEndRead, nullptr, 0, 0, 0);
}

void DataCardDevice_t::StartProgram(std::uint8_t chip, std::uint32_t address, std::uint8_t pageAddressBytes,
                                    std::uint32_t pageSize)
{
    if (pageSize == 0 || address % pageSize != 0) throw glo::Exception_t(kDeviceSource, __LINE__, {}, {});
    // Unlike in StartRead, the size word goes out unchanged.
    const auto payload = PagePayload(chip, pageAddressBytes, address, pageSize);
    VendorRequestOut(kRequestStartProgram, payload.data(), payload.size(), 0, 0);
}

void DataCardDevice_t::EndProgram()
{
    VendorRequestOut(kRequestEndProgram, nullptr, 0, 0, 0);
}

void DataCardDevice_t::Erase(std::uint8_t chip, std::uint32_t address, std::uint8_t eraseAddressBytes,
                             std::uint32_t blocks, std::uint32_t blockSize)
{
    if (blockSize == 0 || address % blockSize != 0) throw glo::Exception_t(kDeviceSource, __LINE__, {}, {});
    std::array<std::uint8_t, 14> payload{};
    payload[0] = chip;
    payload[1] = eraseAddressBytes;
    PutBig32(&payload[2], address);
    PutBig32(&payload[6], blocks);
    PutBig32(&payload[10], blockSize);
    // Success here covers the request alone; the outcome of each block comes through
    // CheckEraseStatus.
    VendorRequestOut(kRequestErase, payload.data(), payload.size(), 0, 0);
}

void DataCardDevice_t::CheckEraseStatus(std::uint8_t chip, std::uint32_t index)
{
    std::uint8_t record[kEraseRecordSize + 4] = {};
    std::size_t received = 0;
    ReadPipe(record, kEraseRecordSize, received);
    // The length is checked before any field is read. For chip 1 and index 5 the record must be 42
    // 6C 4B 65 00 00 00 01 00 00 00 05; records must therefore be asked for in the order they
    // arrive.
    if (received != kEraseRecordSize) throw glo::Exception_t(kDeviceSource, __LINE__, {}, {});
    if (GetBig32(record) != kEraseTag) throw glo::Exception_t(kDeviceSource, __LINE__, {}, {});
    if (GetBig32(record + 4) != chip) throw glo::Exception_t(kDeviceSource, __LINE__, {}, {});
    if (GetBig32(record + 8) != index) throw glo::Exception_t(kDeviceSource, __LINE__, {}, {});
}

void DataCardDevice_t::AbortPipes()
{
    AbortPipe(0);
    AbortPipe(1);
}

} // namespace usb
