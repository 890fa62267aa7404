// The serial link's receiving side over arbitrary line bytes: the byte machine (fed whole and
// byte by byte, which must agree), the acknowledgements and the reassembly of segmented
// transfers.

#include "ios/IOS_SerialLink.h"
#include "SIM_MemoryPort.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The bytes in one feed and one at a time give the same frames and rejections.
    ios::ByteMachine_t machine, byByte;
    machine.Feed(data, size);
    for (std::size_t i = 0; i < size; ++i) byByte.Feed(data + i, 1);
    if (machine.GetQueued() != byByte.GetQueued()) __builtin_trap();
    while (!machine.IsEmpty()) {
        int rejected = 0;
        iol::Frame_t a, b;
        try {
            a = machine.Pop();
        } catch (const ios::BadRcvBlock_t& bad) {
            rejected |= 1;
            a.id = bad.GetBlockId();
        }
        try {
            b = byByte.Pop();
        } catch (const ios::BadRcvBlock_t& bad) {
            rejected |= 2;
            b.id = bad.GetBlockId();
        }
        if (rejected == 1 || rejected == 2 || !(a == b)) __builtin_trap();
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
