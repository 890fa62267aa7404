#ifndef SIM_MEMORYPORT_H
#define SIM_MEMORYPORT_H
// SIM_MemoryPort.h - two ends of an in-memory serial line: what one end writes, the other
// reads. Tests and simulated units use it in place of a port; a closed end fails the other.

#include "spo/SPO_Port.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {

struct MemoryLine_t;

class MemoryPort_t : public spo::PortIntf_t {
public:
    // The two connected ends.
    static std::pair<std::unique_ptr<MemoryPort_t>, std::unique_ptr<MemoryPort_t>> MakePair();
    ~MemoryPort_t() override;

    void Write(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout, const thr::Event_t& abort) override;
    std::size_t Read(const std::uint8_t*& bytes, std::uint32_t timeout, const thr::Event_t& abort) override;

    // The speed of this end. Bytes written while the two ends' speeds differ by more than 2.5 %,
    // or above the line's highest working speed, are lost on the way (a garbled line).
    void SetSpeed(std::uint32_t bitsPerSecond) override;
    std::uint32_t GetSpeed() const;
    void SetHighestWorkingSpeed(std::uint32_t bitsPerSecond);

    // Every byte this end has written so far.
    std::vector<std::uint8_t> GetWritten() const;
    void ClearWritten();

private:
    MemoryPort_t(std::shared_ptr<MemoryLine_t> line, int side) : line_(std::move(line)), side_(side) {}
    std::shared_ptr<MemoryLine_t> line_;
    int side_;
    std::uint8_t buffer_[spo::kReadChunk] = {};
};

} // namespace sim

#endif
