// The USB link against a simulated unit behind the device interface: session, zero-length
// packets, pieces of writes, the sticky pending error, time-outs and enumeration.

#include "iou/IOU_UsbLink.h"

#include "SIM_UsbUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

sim::UnitConfig_t UsbConfig()
{
    sim::UnitConfig_t config;
    config.unitId = 12345;
    return config;
}

TEST(IouUsbLink, OpensTheSessionAndCarriesApplicationPackets)
{
    sim::UsbUnit_t unit(sim::Unit_t(UsbConfig()), 50);
    thr::Event_t abort;
    iou::UsbLink_t link(abort, unit.OpenHandle());
    EXPECT_EQ(link.GetUnitId(), 12345u);
    link.Send(iol::Frame_t(254), 1000);
    iol::Frame_t frame;
    link.Receive(frame, 1000);
    EXPECT_EQ(frame.id, 255);
    EXPECT_EQ(ioa::ProductData_t(frame).productId, 160);
}

TEST(IouUsbLink, WritesArePiecesOfAtMost4096WithAZeroLengthPacketOnAFullLastOne)
{
    struct Row_t {
        std::uint16_t packetSize;
        std::size_t payload;
        std::vector<std::size_t> writes;
    } rows[] = {
        {64, 52, {64, 0}},  // 64 bytes with the header: a zero-length packet follows
        {64, 53, {65}},
        {64, 5000, {4096, 916}},
        {0, 52, {64}},      // no packet size known: never a zero-length packet
    };
    for (const auto& row : rows) {
        sim::UsbBehaviour_t behaviour;
        behaviour.bulkPacketSize = row.packetSize;
        sim::UsbUnit_t unit(sim::Unit_t(UsbConfig()), 1000, behaviour);
        thr::Event_t abort;
        iou::UsbLink_t link(abort, unit.OpenHandle());
        const std::size_t opening = unit.GetWriteLengths().size();
        link.Send(iol::Frame_t(300, std::vector<std::uint8_t>(row.payload, 1)), 1000);
        const auto lengths = unit.GetWriteLengths();
        EXPECT_EQ(std::vector<std::size_t>(lengths.begin() + static_cast<std::ptrdiff_t>(opening), lengths.end()), row.writes)
            << row.packetSize << "/" << row.payload;
    }
}

TEST(IouUsbLink, ADriverTooNewIsRefusedAlsoByTheEnumeration)
{
    sim::UsbBehaviour_t behaviour;
    behaviour.apiVersion = 2;
    sim::UsbUnit_t unit(sim::Unit_t(UsbConfig()), 1000, behaviour);
    thr::Event_t abort;
    EXPECT_THROW(iou::UsbLink_t(abort, unit.OpenHandle()), iou::FutureApi_t);
    sim::UsbProvider_t provider;
    provider.Add(unit);
    EXPECT_THROW(iou::EnumerateUnits(provider), iou::FutureApi_t);
}

TEST(IouUsbLink, ASilentSessionTimesOutAndAMissingAnswerIsWaitedOutOnly)
{
    sim::UsbBehaviour_t silent;
    silent.startsSession = false;
    sim::UsbUnit_t mute(sim::Unit_t(UsbConfig()), 1000, silent);
    thr::Event_t abort;
    EXPECT_THROW(iou::UsbLink_t(abort, mute.OpenHandle(), 100), glo::Timeout_t);

    sim::UsbBehaviour_t noAnswer;
    noAnswer.answersQuery16 = false;
    sim::UsbUnit_t quiet(sim::Unit_t(UsbConfig()), 1000, noAnswer);
    const auto start = std::chrono::steady_clock::now();
    iou::UsbLink_t link(abort, quiet.OpenHandle(), 100);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    link.Send(iol::Frame_t(254), 1000);
    iol::Frame_t frame;
    link.Receive(frame, 1000);
    EXPECT_EQ(frame.id, 255);
}

TEST(IouUsbLink, APacketWhoseSizeDisagreesFailsEveryLaterCall)
{
    sim::UsbUnit_t unit(sim::Unit_t(UsbConfig()), 1000);
    thr::Event_t abort;
    iou::UsbLink_t link(abort, unit.OpenHandle());
    sim::UsbBehaviour_t bad;
    bad.badSizeOnce = true;
    unit.SetBehaviour(bad);
    link.Send(iol::Frame_t(254), 1000);
    iol::Frame_t frame;
    EXPECT_THROW(link.Receive(frame, 1000), iou::Exception_t);
    EXPECT_THROW(link.Receive(frame, 1000), iou::Exception_t);
    EXPECT_THROW(link.Send(iol::Frame_t(254), 1000), iou::Exception_t);
}

TEST(IouUsbLink, ShortAndOversizedPacketsBecomeThePendingError)
{
    sim::UsbUnit_t unit(sim::Unit_t(UsbConfig()), 1000);
    thr::Event_t abort;
    iou::UsbLink_t link(abort, unit.OpenHandle());
    EXPECT_THROW(link.ProcessIncoming(iou::RawPacket_t{std::vector<std::uint8_t>(11)}), iou::Exception_t);
    // Protocol packets of other ids and other types are ignored.
    link.ProcessIncoming(iou::RawPacket_t{iou::EncodePacket(0, 99, nullptr, 0)});
    link.ProcessIncoming(iou::RawPacket_t{iou::EncodePacket(7, 51, nullptr, 0)});
    EXPECT_THROW(link.ProcessIncoming(iou::RawPacket_t{iou::EncodePacket(0, iou::kAnswer17, nullptr, 0)}), iou::Exception_t);
    // The packet size the unit answers: one that leaves no room for a region's data (the header
    // of 12 and 6 bytes at least) refuses the link; the smallest that does leaves 6 for data.
    EXPECT_EQ(link.GetMaxDataSize(), 4096u - 12);
    const std::uint8_t tooSmall[4] = {17, 0, 0, 0}, smallest[4] = {18, 0, 0, 0};
    EXPECT_THROW(link.ProcessIncoming(iou::RawPacket_t{iou::EncodePacket(0, iou::kAnswer17, tooSmall, 4)}), iou::Exception_t);
    link.ProcessIncoming(iou::RawPacket_t{iou::EncodePacket(0, iou::kAnswer17, smallest, 4)});
    EXPECT_EQ(link.GetMaxDataSize(), 6u);
}

// A driver whose bulk pipe never ends a packet: the session starts, data is announced, and
// every bulk read fills its whole chunk.
class EndlessDevice_t : public iou::DeviceIntf_t {
public:
    explicit EndlessDevice_t(std::atomic<int>& bulkReads) : bulkReads(bulkReads) {}
    std::uint32_t GetApiVersion() override { return 1; }
    std::uint16_t GetBulkPacketSize() override { return 64; }
    std::size_t ReadInterrupt(std::uint8_t* buffer, std::size_t, const thr::Event_t& stop) override
    {
        if (sent_ < 2) {
            const std::uint8_t id[4] = {1, 0, 0, 0};
            const auto packet = sent_++ == 0 ? iou::EncodePacket(0, iou::kSessionStarted, id, 4)
                                             : iou::EncodePacket(0, iou::kDataAvailable, nullptr, 0);
            std::copy(packet.begin(), packet.end(), buffer);
            return packet.size();
        }
        stop.Wait(thr::kInfinite);
        throw glo::Terminate_t(__FILE__, __LINE__);
    }
    std::size_t ReadBulk(std::uint8_t* buffer, std::size_t size, const thr::Event_t&) override
    {
        std::fill(buffer, buffer + size, 0x14);
        ++bulkReads;
        return size;
    }
    void WriteBulk(const std::uint8_t*, std::size_t, std::uint32_t, const thr::Event_t&) override {}
    std::atomic<int>& bulkReads;

private:
    int sent_ = 0;
};

TEST(IouUsbLink, APacketThatNeverEndsIsCutOffAndBecomesTheError)
{
    std::atomic<int> bulkReads{0};
    auto device = std::make_unique<EndlessDevice_t>(bulkReads);
    thr::Event_t abort;
    // The bulk reader may cut the packet off while the session is still being opened, and the
    // opening then fails with it: either way the endless packet is the error.
    EXPECT_THROW(
        {
            iou::UsbLink_t link(abort, std::move(device), 100);
            iol::Frame_t frame;
            link.Receive(frame, 2000);
        },
        iou::Exception_t);
    // At most the largest packet was gathered.
    EXPECT_LE(bulkReads.load(), static_cast<int>(iou::kLargestPacket / iou::kBulkChunk) + 1);
}

TEST(IouUsbLink, TheAbortEventEndsAWaitingReceive)
{
    sim::UsbUnit_t unit(sim::Unit_t(UsbConfig()), 1000);
    thr::Event_t abort;
    iou::UsbLink_t link(abort, unit.OpenHandle());
    iol::Frame_t frame;
    auto waiting = std::async(std::launch::async, [&] { link.Receive(frame, iol::kNoTimeout); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    abort.Set();
    EXPECT_THROW(waiting.get(), glo::Terminate_t);
    abort.Reset();
    EXPECT_THROW(link.Receive(frame, 30), glo::Timeout_t);
}

TEST(IouUsbLink, EnumerationListsPluggedUnitsByIdWithTheirDescriptions)
{
    sim::UnitConfig_t first = UsbConfig();
    sim::UnitConfig_t second = UsbConfig();
    second.unitId = 777;
    second.protocols = "A100 D110 A601";
    second.unitName = "Dinghy";
    sim::UsbUnit_t a(sim::Unit_t(first), 1000), b(sim::Unit_t(second), 1000), c(sim::Unit_t(UsbConfig()), 1000);
    c.SetPlugged(false);
    sim::UsbProvider_t provider;
    provider.Add(a);
    provider.Add(b);
    provider.Add(c);
    const auto units = iou::EnumerateUnits(provider);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units.at(12345).description, "Trailmaster 60 (Unit ID 12345)");
    EXPECT_EQ(units.at(12345).path, "sim:usb:0");
    EXPECT_EQ(units.at(777).description, "Dinghy");
    EXPECT_EQ(units.at(777).productData.productId, 160);
}

} // namespace

namespace {

// libusb's own provider: where the system offers hot-plug notices a watch starts its event
// thread and ends it again without a unit ever coming; where not, it says so and nothing runs.
TEST(IouLibUsbProvider, AWatchStartsAndEndsCleanlyOrIsRefused)
{
    iou::SetProvider(nullptr);
    iou::ProviderIntf_t& provider = iou::GetProvider();
    std::atomic<int> notices{0};
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<iou::WatchIntf_t> watch =
            provider.Watch([&notices](iou::DeviceEvent_t, const std::string&) { ++notices; });
        if (!watch) GTEST_SKIP() << "libusb offers no hot-plug notices here; the settings dialog polls";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        watch.reset();
    }
    // No receiver is named in VELMOR_USB_UNITS: nothing is ever told.
    EXPECT_EQ(notices.load(), 0);
}

// The simulated provider tells every watcher of each unit plugged in or removed, on its own
// thread, and an ended watch hears nothing more.
TEST(IouSimulatedProvider, WatchersHearArrivalsAndRemovalsUntilTheyLeave)
{
    sim::UsbUnit_t unit(sim::Unit_t(UsbConfig()), 50);
    sim::UsbProvider_t provider;
    provider.Add(unit);
    std::mutex mutex;
    std::vector<std::string> heard;
    const std::thread::id self = std::this_thread::get_id();
    bool elsewhere = true;
    auto watch = provider.Watch([&](iou::DeviceEvent_t event, const std::string& path) {
        std::lock_guard<std::mutex> hold(mutex);
        elsewhere = elsewhere && std::this_thread::get_id() != self;
        heard.push_back((event == iou::DeviceEvent_t::kArrival ? "+" : "-") + path);
    });
    ASSERT_NE(watch, nullptr);
    unit.SetPlugged(false);
    unit.SetPlugged(false);  // no change, no notice
    unit.SetPlugged(true);
    for (int i = 0; i < 500 && provider.GetDeliveredCount() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    watch.reset();
    unit.SetPlugged(false);
    for (int i = 0; i < 500 && provider.GetDeliveredCount() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> hold(mutex);
    EXPECT_EQ(heard, (std::vector<std::string>{"-sim:usb:0", "+sim:usb:0"}));
    EXPECT_TRUE(elsewhere);
    EXPECT_EQ(sim::UsbProvider_t(false).Watch([](iou::DeviceEvent_t, const std::string&) {}), nullptr);
}

} // namespace
