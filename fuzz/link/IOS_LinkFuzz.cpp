// The serial link's receiving side over arbitrary line bytes: the byte machine, the
// acknowledgements and the reassembly of segmented transfers.

#include "ios/IOS_SerialLink.h"
#include "SIM_MemoryPort.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ios::ByteMachine_t machine;
    machine.Feed(data, size);
    while (!machine.IsEmpty()) {
        try {
            machine.Pop();
        } catch (const ios::BadRcvBlock_t&) {
        }
    }

    auto ends = sim::MemoryPort_t::MakePair();
    thr::Event_t never;
    ends.second->Write(data, size, 0, never);
    ios::SerialLink_t link(never, std::move(ends.first), "fuzz");
    for (int i = 0; i < 64; ++i) {
        iol::Frame_t frame;
        try {
            link.Receive(frame, 0);
        } catch (const glo::Timeout_t&) {
            break;
        } catch (const glo::CommunicationsError_t&) {
        }
    }
    return 0;
}
