// SIM_MemoryPort.cpp - the in-memory serial line.

#include "SIM_MemoryPort.h"

#include "spo/SPO_Exception.h"

#include <algorithm>
#include <chrono>

namespace sim {

// The state both ends share, guarded by mutex. The arrays are indexed by side, 0 or 1, and 1 -
// side is the other end; toSide holds bytes on their way to that side, written what that side
// sent.
struct MemoryLine_t {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::uint8_t> toSide[2];
    std::vector<std::uint8_t> written[2];
    bool closed[2] = {false, false};
    std::uint32_t speed[2] = {9600, 9600};
    std::uint32_t highestWorking = 0xFFFFFFFFu;
    bool Garbled(int side) const
    {
        // The tolerance is taken from the other end's speed: against 9600 it is 240, so 9830 still
        // gets through and 19200 does not.
        const double a = speed[side], b = speed[1 - side];
        return speed[side] > highestWorking || (a > b ? a - b : b - a) > 0.025 * b;
    }
};

std::pair<std::unique_ptr<MemoryPort_t>, std::unique_ptr<MemoryPort_t>> MemoryPort_t::MakePair()
{
    // Both ends own the line, so it outlives whichever is destroyed first.
    auto line = std::make_shared<MemoryLine_t>();
    return {std::unique_ptr<MemoryPort_t>(new MemoryPort_t(line, 0)), std::unique_ptr<MemoryPort_t>(new MemoryPort_t(line, 1))};
}

MemoryPort_t::~MemoryPort_t()
{
    // The guard is released at the end of the body, before line_ is dropped. The notification lets
    // a reader blocked at the other end see the closing at once.
    std::lock_guard<std::mutex> hold(line_->mutex);
    line_->closed[side_] = true;
    line_->changed.notify_all();
}

void MemoryPort_t::Write(const std::uint8_t* bytes, std::size_t count, std::uint32_t, const thr::Event_t& abort)
{
    if (abort.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
    std::lock_guard<std::mutex> hold(line_->mutex);
    if (line_->closed[1 - side_]) throw spo::CommFileError_t(__FILE__, __LINE__, 5, "the other end is closed");
    // Garbling is decided at the moment of writing: a later speed change neither loses nor
    // restores bytes. The sender sees no error, and the bytes still count as written.
    if (!line_->Garbled(side_)) line_->toSide[1 - side_].insert(line_->toSide[1 - side_].end(), bytes, bytes + count);
    line_->written[side_].insert(line_->written[side_].end(), bytes, bytes + count);
    line_->changed.notify_all();
}

std::size_t MemoryPort_t::Read(const std::uint8_t*& bytes, std::uint32_t timeout, const thr::Event_t& abort)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    std::unique_lock<std::mutex> hold(line_->mutex);
    auto& incoming = line_->toSide[side_];
    for (;;) {
        if (abort.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
        // Checked before the closed flag, so bytes sent before the other end closed can still be
        // read.
        if (!incoming.empty()) break;
        if (line_->closed[1 - side_]) throw spo::CommFileError_t(__FILE__, __LINE__, 5, "the other end is closed");
        // 0xFFFFFFFF waits without limit; 0 takes what is there or times out on the first pass.
        if (timeout != 0xFFFFFFFFu && std::chrono::steady_clock::now() >= deadline)
            throw glo::Timeout_t(__FILE__, __LINE__);
        // The abort event has no wake-up of its own here: look at it every few milliseconds.
        line_->changed.wait_for(hold, std::chrono::milliseconds(2));
    }
    // What exceeds one chunk stays queued for the next Read.
    const std::size_t count = std::min(incoming.size(), spo::kReadChunk);
    std::copy(incoming.begin(), incoming.begin() + static_cast<std::ptrdiff_t>(count), buffer_);
    incoming.erase(incoming.begin(), incoming.begin() + static_cast<std::ptrdiff_t>(count));
    // Points into this port's own buffer, so the bytes hold only until its next Read.
    bytes = buffer_;
    return count;
}

void MemoryPort_t::SetSpeed(std::uint32_t bitsPerSecond)
{
    std::lock_guard<std::mutex> hold(line_->mutex);
    line_->speed[side_] = bitsPerSecond;
}

std::uint32_t MemoryPort_t::GetSpeed() const
{
    std::lock_guard<std::mutex> hold(line_->mutex);
    return line_->speed[side_];
}

void MemoryPort_t::SetHighestWorkingSpeed(std::uint32_t bitsPerSecond)
{
    std::lock_guard<std::mutex> hold(line_->mutex);
    // Kept on the line, so it limits both ends whichever one sets it.
    line_->highestWorking = bitsPerSecond;
}

std::vector<std::uint8_t> MemoryPort_t::GetWritten() const
{
    std::lock_guard<std::mutex> hold(line_->mutex);
    return line_->written[side_];
}

void MemoryPort_t::ClearWritten()
{
    std::lock_guard<std::mutex> hold(line_->mutex);
    line_->written[side_].clear();
}

} // namespace sim
