// The programmer's requests as they reach its driver: payloads byte for byte, empty data stages,
// refused misaligned addresses, the terminate event after every call, the report of a failed
// device-to-host request, erase status records, and the card identity.
#include "transfertool/usb/USB_Device.h"
#include "transfertool/usb/USB_Driver.h"
#include "transfertool/usb/USB_Exceptions.h"
#include "transfertool/usb/USB_LibUsb.h"

#include "thr/THR_Event.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

using Bytes_t = std::vector<std::uint8_t>;

// What the driver was asked, and what it answers.
struct Log_t {
    // requests and stages grow together, so the same index gives a request and the bytes that went
    // with it.
    std::vector<usb::ControlRequest_t> requests;
    std::vector<Bytes_t> stages;
    Bytes_t answer;       // the data stage of a device-to-host request, and pipe 0's bytes
    bool fail = false;
    std::vector<std::uint32_t> aborted;
};

// Stands in for the real driver and answers from the log of the fixture. It holds only a
// reference, so a test can change the answer while a device is open, and the log must outlive the
// device.
class RecordingDriver_t : public usb::Driver_t {
public:
    explicit RecordingDriver_t(Log_t& log) : log_(log) {}
    bool BulkRead(std::uint32_t, std::uint8_t* buffer, std::size_t size, std::size_t& received,
                  std::uint32_t& error) override
    {
        // An answer shorter than the buffer gives a short read that still counts as a success,
        // which is how the tests produce incomplete records.
        received = std::min(size, log_.answer.size());
        std::copy_n(log_.answer.begin(), received, buffer);
        // The error code is set on success too, so a caller that looked at it without a failed
        // result would see a false error.
        error = EIO;
        return !log_.fail;
    }
    bool BulkWrite(std::uint32_t, const std::uint8_t*, std::size_t size, std::size_t& sent, std::uint32_t& error) override
    {
        sent = size;
        error = EIO;
        return !log_.fail;
    }
    bool VendorRequest(const usb::ControlRequest_t& request, std::uint8_t* buffer, std::size_t size,
                       std::size_t& transferred, std::uint32_t& error) override
    {
        log_.requests.push_back(request);
        // Copied before the answer overwrites the buffer, so the log holds what the caller passed
        // in and not what it got back.
        log_.stages.emplace_back(buffer, buffer + size);
        transferred = size;
        // Direction 1 is device to host. The buffer is filled even when the call is going to fail,
        // which lets the failure report show its bytes.
        if (request.direction == 1) {
            transferred = std::min(size, log_.answer.size());
            std::copy_n(log_.answer.begin(), transferred, buffer);
        }
        error = EIO;
        return !log_.fail;
    }
    bool AbortPipe(std::uint32_t pipe, std::uint32_t&) override
    {
        log_.aborted.push_back(pipe);
        return true;
    }
    bool Reset(std::uint32_t&) override { return true; }

private:
    Log_t& log_;
};

class UsbDevice : public testing::Test {
protected:
    void SetUp() override
    {
        // The factory refers to this fixture and must therefore be removed in TearDown. Every
        // device opened in a test gets its own driver, all writing to the same log.
        usb::SetDriverFactory([this](const std::string& path, std::uint32_t& error) -> std::unique_ptr<usb::Driver_t> {
            if (path != "vlmr1200-0") {
                error = ENOENT;
                return nullptr;
            }
            return std::make_unique<RecordingDriver_t>(log_);
        });
    }
    void TearDown() override { usb::SetDriverFactory({}); }

    Log_t log_;
    thr::Event_t terminate_;
};

TEST_F(UsbDevice, PayloadsAreBigEndianAndEmptyStagesPassNothing)
{
    usb::DataCardDevice_t device(terminate_, "vlmr1200-0");
    device.StartRead(3, 0x00123400, 3, 512, true);
    device.StartRead(0, 0x200, 4, 512, false);
    device.EndRead();
    device.StartProgram(1, 0x4000, 4, 256);
    device.EndProgram();
    device.Erase(2, 0x01FFC000, 3, 0x10203, 0x4000);
    // The addresses and sizes take four bytes each, high byte first. A read of 512 bytes ends in
    // 00 00 02 00, and with the flag false in 80 00 02 00; the address before it is not changed.
    const std::vector<std::pair<std::uint8_t, Bytes_t>> expected = {
        {0x81, {3, 3, 0x00, 0x12, 0x34, 0x00, 0, 0, 0x02, 0x00}},
        {0x81, {0, 4, 0, 0, 0x02, 0x00, 0x80, 0, 0x02, 0x00}},  // the flag false sets bit 31
        {0x83, {}},
        {0x86, {1, 4, 0, 0, 0x40, 0, 0, 0, 0x01, 0x00}},
        {0x87, {}},
        {0x85, {2, 3, 0x01, 0xFF, 0xC0, 0x00, 0x00, 0x01, 0x02, 0x03, 0, 0, 0x40, 0}},
    };
    // A mismatch has to end the test here, as the loop below would otherwise index past the
    // recorded requests.
    ASSERT_EQ(log_.requests.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log_.requests[i].request, expected[i].first);
        EXPECT_EQ(log_.requests[i].direction, 0);
        // Type 2 is the vendor class of USB control requests.
        EXPECT_EQ(log_.requests[i].type, 2);
        EXPECT_EQ(log_.requests[i].value, 0);
        EXPECT_EQ(log_.stages[i], expected[i].second);
    }
}

TEST_F(UsbDevice, MisalignedAddressesAreRefusedBeforeAnythingIsSent)
{
    usb::DataCardDevice_t device(terminate_, "vlmr1200-0");
    // Reads and programs must start on a multiple of the page size, erases on a multiple of the
    // block size: 100 and 0x300 are not multiples of 512, nor 0x200 of 0x4000.
    EXPECT_THROW(device.StartRead(0, 100, 3, 512, true), glo::Exception_t);
    EXPECT_THROW(device.StartProgram(0, 0x300, 3, 512), glo::Exception_t);
    EXPECT_THROW(device.Erase(0, 0x200, 2, 1, 0x4000), glo::Exception_t);
    EXPECT_TRUE(log_.requests.empty());
}

TEST_F(UsbDevice, OpeningAPathWithoutAProgrammerFails)
{
    EXPECT_THROW(usb::DataCardDevice_t(terminate_, "vlmr1200-1"), usb::EzUsbDeviceError_t);
    // Having no factory at all must look the same to the caller as a factory that finds no
    // programmer at the path.
    usb::SetDriverFactory({});
    EXPECT_THROW(usb::DataCardDevice_t(terminate_, "vlmr1200-0"), usb::EzUsbDeviceError_t);
}

TEST_F(UsbDevice, ASuccessfulCallAfterTerminateEndsInTerminate)
{
    usb::DataCardDevice_t device(terminate_, "vlmr1200-0");
    terminate_.Set();
    // The driver reports success here, yet the call must not return normally: a cancel that comes
    // while a request is running is noticed at the latest when it ends.
    EXPECT_THROW(device.EndRead(), glo::Terminate_t);
    log_.fail = true;  // a call failing because the pipes were aborted reads as the cancel
    std::size_t n = 0;
    std::uint8_t byte = 0;
    EXPECT_THROW(device.ReadPipe(&byte, 1, n), glo::Terminate_t);
    EXPECT_THROW(device.GetCardId(), glo::Terminate_t);
}

TEST_F(UsbDevice, AFailedRequestInCarriesItsReport)
{
    usb::DataCardDevice_t device(terminate_, "vlmr1200-0");
    log_.fail = true;
    // Four bytes fill the whole identity buffer, so each byte in the dump of the report can be
    // foreseen.
    log_.answer = Bytes_t(4, 0xAB);
    try {
        device.GetCardId();
        FAIL() << "no failure";
    } catch (const usb::EzUsbDeviceError_t& e) {
        const std::string text = e.what();
        // The numbers in the report are hexadecimal without a prefix, so request 0x82 appears as
        // 82.
        EXPECT_NE(text.find("Device Name: vlmr1200-0\nHandle: Valid\nRequest: 82\nBuffer: \n0000: ab ab ab ab \n"
                            "Buffer Size: 4\nValue: 0\nIndex: 0"),
                  std::string::npos)
            << text;
        EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(EIO));
    }
}

TEST(UsbDeviceReport, BufferDumpsLineByLine)
{
    Bytes_t bytes(17);
    // The bytes run 01, 11, 21 up to f1. The seventeenth would be 257 and wraps to 01.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 16 + 1);
    // A line holds 16 bytes, each followed by a space, behind an offset of four hex digits. No
    // bytes give no line at all, and the seventeenth starts a second line at 0010. The sizes are
    // hexadecimal too, so 16 is shown as 10.
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {0, "Buffer: \nBuffer Size: 0\n"},
        {16, "Buffer: \n0000: 01 11 21 31 41 51 61 71 81 91 a1 b1 c1 d1 e1 f1 \nBuffer Size: 10\n"},
        {17, "Buffer: \n0000: 01 11 21 31 41 51 61 71 81 91 a1 b1 c1 d1 e1 f1 \n0010: 01 \nBuffer Size: 11\n"},
    };
    for (const auto& [size, text] : cases) {
        const std::string report = usb::VendorRequestReport("p", false, 0x8A, bytes.data(), size, 0x12, 0xAB);
        EXPECT_NE(report.find(text), std::string::npos) << report;
        // The first 42 characters are the device name line with 15, the handle line with 16 and
        // the request with 11. The last 20 compared below are the value and index with their line
        // breaks.
        EXPECT_EQ(report.substr(0, 42), "Device Name: p\nHandle: Invalid\nRequest: 8a");
        EXPECT_EQ(report.substr(report.size() - 20), "\nValue: 12\nIndex: ab");
    }
}

TEST_F(UsbDevice, EraseStatusRecordsAreCheckedFieldByField)
{
    // Four bytes of tag are followed by the chip and the index, each as four bytes with the high
    // byte first. This record is for chip 2 and index 1, the values passed to CheckEraseStatus
    // below.
    const Bytes_t good = {'B', 'l', 'K', 'e', 0, 0, 0, 2, 0, 0, 0, 1};
    struct Case_t {
        const char* what;
        Bytes_t record;
        bool ok;
    };
    // Each copy differs from the intact record in one field only, so a check that skipped that
    // field would let it pass.
    Bytes_t wrongTag = good, wrongChip = good, wrongIndex = good;
    wrongTag[3] = 'E';
    wrongChip[7] = 3;
    wrongIndex[11] = 2;
    const std::vector<Case_t> cases = {
        {"intact", good, true},
        {"short", Bytes_t(good.begin(), good.end() - 1), false},
        {"tag", wrongTag, false},
        {"chip", wrongChip, false},
        {"index 2 where 1 is due", wrongIndex, false},
    };
    usb::DataCardDevice_t device(terminate_, "vlmr1200-0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log_.answer = c.record;
        if (c.ok)
            EXPECT_NO_THROW(device.CheckEraseStatus(2, 1));
        else
            EXPECT_THROW(device.CheckEraseStatus(2, 1), glo::Exception_t);
    }
}

TEST_F(UsbDevice, TheCardIdentityNeedsItsFourBytes)
{
    usb::DataCardDevice_t device(terminate_, "vlmr1200-0");
    log_.answer = {0xEC, 0x75, 2, 1};
    EXPECT_EQ(device.GetCardId(), (std::array<std::uint8_t, 4>{0xEC, 0x75, 2, 1}));
    // The driver still reports success for three bytes, so the device has to compare the length
    // itself.
    log_.answer = {0xEC, 0x75, 2};
    EXPECT_THROW(device.GetCardId(), usb::Exception_t);
    device.AbortPipes();
    EXPECT_EQ(log_.aborted, (std::vector<std::uint32_t>{0, 1}));
}

// Through libusb only the devices named in VELMOR_USB_PROGRAMMERS are programmers: none here.
TEST(UsbLibUsb, OnlyNamedDevicesArePathsOfProgrammers)
{
    // Puts the libusb backend in place of the recording driver for the whole process, which is why
    // the factory is cleared again at the end.
    usb::UseLibUsbProgrammers();
    thr::Event_t terminate;
    ::unsetenv("VELMOR_USB_PROGRAMMERS");
    EXPECT_THROW(usb::DataCardDevice_t(terminate, "vlmr1200-0"), usb::EzUsbDeviceError_t);
    ::setenv("VELMOR_USB_PROGRAMMERS", "f00d:0001,zzzz", 1);
    // The list now has one vendor and product pair and one entry that is no pair. The paths are
    // two well-formed names without a device, a name lacking its number and a path of another
    // kind.
    for (const char* path : {"vlmr1200-0", "vlmr1200-31", "vlmr1200-", "/dev/bus/usb/001/001"}) {
        // Reset for each path, so a code left from the one before cannot stand in for one that was
        // not set.
        std::uint32_t error = 0;
        EXPECT_EQ(usb::OpenLibUsbProgrammer(path, error), nullptr) << path;
        EXPECT_NE(error, 0u) << path;
    }
    ::unsetenv("VELMOR_USB_PROGRAMMERS");
    usb::SetDriverFactory({});
}

// Under umockdev-run with programmer.umockdev (a described EZ-USB device and a mouse), the
// real libusb backend lists the named programmer with its bulk endpoints, and nothing else.
TEST(UsbLibUsbMock, TheDescribedProgrammerIsListedWithItsPipes)
{
    if (!std::getenv("UMOCKDEV_DIR")) GTEST_SKIP() << "runs under umockdev-run (the UsbLibUsbUnderUmockdev test)";
    ::setenv("VELMOR_USB_PROGRAMMERS", "04b4:8613", 1);
    const std::vector<usb::LibUsbProgrammer_t> found = usb::ListLibUsbProgrammers();
    // Stops here if the list is empty, as the lines below use its first entry.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, "vlmr1200-0");
    EXPECT_EQ(found[0].vendor, 0x04b4);
    EXPECT_EQ(found[0].product, 0x8613);
    // Bit 7 of a USB endpoint address is the direction: 0x82 is endpoint 2 towards the host, 0x02
    // endpoint 2 towards the device.
    EXPECT_EQ(found[0].bulkIn, 0x82);
    EXPECT_EQ(found[0].bulkOut, 0x02);
    ::setenv("VELMOR_USB_PROGRAMMERS", "046d:c52b", 1);  // a mouse: no bulk pipes, no programmer to open
    std::uint32_t error = 0;
    EXPECT_EQ(usb::OpenLibUsbProgrammer("vlmr1200-0", error), nullptr);
    // The mouse is named in the variable and present, but without bulk pipes it counts as no
    // device.
    EXPECT_EQ(error, static_cast<std::uint32_t>(ENODEV));
    ::unsetenv("VELMOR_USB_PROGRAMMERS");
}

} // namespace
