// The USB link's incoming-packet reader over arbitrary packets, then the application frames
// it queued.

#include "iou/IOU_UsbLink.h"

#include <cstddef>
#include <cstdint>

namespace {

// A unit that starts the session and otherwise says nothing.
class QuietDevice_t : public iou::DeviceIntf_t {
public:
    std::uint32_t GetApiVersion() override { return 1; }
    std::uint16_t GetBulkPacketSize() override { return 64; }
    // The first call hands out the session-started packet. Each later call blocks until stop is
    // signalled and then leaves by glo::Terminate_t, so it never returns an empty read.
    std::size_t ReadInterrupt(std::uint8_t* buffer, std::size_t size, const thr::Event_t& stop) override
    {
        if (!started_) {
            started_ = true;
            // The length 4 is given explicitly because the payload contains zero bytes, at which a
            // C string would end.
            const auto packet = iou::EncodePacket(0, iou::kSessionStarted, reinterpret_cast<const std::uint8_t*>("\1\0\0\0"), 4);
            std::copy(packet.begin(), packet.end(), buffer);
            return std::min(size, packet.size());
        }
        stop.Wait(thr::kInfinite);
        throw glo::Terminate_t(__FILE__, __LINE__);
    }
    std::size_t ReadBulk(std::uint8_t*, std::size_t, const thr::Event_t&) override { return 0; }
    void WriteBulk(const std::uint8_t*, std::size_t, std::uint32_t, const thr::Event_t&) override {}

private:
    bool started_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const thr::Event_t abort;
    // The link is built on the first input and kept for the whole process, so its state carries
    // over between inputs. The event is declared first and therefore outlives it.
    static iou::UsbLink_t link(abort, std::make_unique<QuietDevice_t>(), 50);
    try {
        link.ProcessIncoming(iou::RawPacket_t{std::vector<std::uint8_t>(data, data + size)});
    } catch (const iou::Exception_t&) {
    }
    // Draining the queue keeps the frames of one input from turning up in the next. The loop has
    // no exit other than an exception from Receive.
    for (;;) {
        iol::Frame_t frame;
        try {
            link.Receive(frame, 0);
        } catch (const glo::CommunicationsError_t&) {
            break;
        }
    }
    return 0;
}
