#ifndef SIM_SERIALUNIT_H
#define SIM_SERIALUNIT_H
// SIM_SerialUnit.h - a simulated unit on its own thread at the far end of a serial line: it
// acknowledges the host's blocks, answers them, sends its own blocks one at a time until they
// are acknowledged (those of the unacknowledged kind, screen pieces, go at once), reports once
// a period, and can be told to damage what it sends or to
// disappear and come back.

#include "SIM_Unit.h"
#include "ios/IOS_Block.h"
#include "spo/SPO_Port.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace sim {

// Damage done to the unit's outgoing blocks (never to its acknowledgements, so that the
// host receives no frame twice).
struct Faults_t {
    int corruptEvery = 0;  // every n-th block gets one byte flipped
    int dropEvery = 0;     // every n-th block loses one byte
    bool split = false;    // blocks are written in small pieces with pauses between
    int delayMs = 0;       // a pause before every block
};

class SerialUnit_t {
public:
    SerialUnit_t(Unit_t unit, std::unique_ptr<spo::PortIntf_t> port, std::uint32_t periodMs = 1000);
    ~SerialUnit_t();
    SerialUnit_t(const SerialUnit_t&) = delete;
    SerialUnit_t& operator=(const SerialUnit_t&) = delete;

    void SetFaults(const Faults_t& faults);
    // A unit that is not present neither hears nor says anything.
    void SetPresent(bool present);
    // Runs f on the unit under the unit's lock (to read what it recorded).
    template <class F>
    auto WithUnit(F f)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return f(unit_);
    }
    std::uint32_t GetDamagedBlocks() const noexcept { return damaged_; }
    // Called on the unit's thread once the last byte of a data block is written (benchmarks).
    using WriteObserver_t = std::function<void(const iol::Frame_t& frame, std::chrono::steady_clock::time_point done)>;
    void SetWriteObserver(WriteObserver_t observer);
    // CPU seconds the unit's own thread has used (benchmarks subtract it).
    double GetThreadCpuSeconds();

private:
    void Run();
    void HandleHostFrame(const iol::Frame_t& frame);
    void SendNext();
    // Writes the block encoded in line_; only the unit's own blocks may be damaged.
    void WriteLine(bool damageAllowed);

    Unit_t unit_;
    std::unique_ptr<spo::PortIntf_t> port_;
    std::uint32_t periodMs_;
    std::mutex mutex_;
    Faults_t faults_;
    std::atomic<bool> present_{true};
    std::atomic<std::uint32_t> damaged_{0};
    bool speedChanged_ = false;
    std::uint32_t lastHeard_ = 0;
    thr::Event_t stop_;
    ios::ByteMachine_t machine_;
    std::deque<iol::Frame_t> outgoing_;
    // The block being written (kept, so that an acknowledgement costs no allocation).
    std::vector<std::uint8_t> line_;
    bool awaitingAck_ = false;
    std::uint32_t sentAt_ = 0;
    int attempts_ = 0;
    std::uint32_t blocksSent_ = 0;
    WriteObserver_t observer_;
    std::thread thread_;
};

} // namespace sim

#endif
