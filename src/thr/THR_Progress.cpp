/*
 * Keeps a work count, its total and a clock for threads that share them. Methods take the
 * recursive lock themselves, except SetCountsLocked, which relies on its caller holding it.
 * Changes to the counts keep done_ at or below total_ and then call OnChange with the lock still
 * held.
 */
#include "thr/THR_Progress.h"

#include <algorithm>
#include <chrono>

namespace thr {

std::uint32_t GetTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

Progress_t::Progress_t(std::uint32_t total, std::uint32_t done)
    : done_(std::min(done, total)), total_(total), startTick_(GetTickCount())
{
}

double Progress_t::GetPercent() const
{
    CriticalSectionLock_t hold(lock_);
    return total_ == 0 ? 0.0 : static_cast<double>(done_) * 100.0 / static_cast<double>(total_);
}

std::uint32_t Progress_t::GetDone() const
{
    CriticalSectionLock_t hold(lock_);
    return done_;
}

std::uint32_t Progress_t::GetTotal() const
{
    CriticalSectionLock_t hold(lock_);
    return total_;
}

void Progress_t::SetTotal(std::uint32_t total)
{
    CriticalSectionLock_t hold(lock_);
    // With 30 done, a total of 20 becomes 30.
    total_ = std::max(total, done_);
    OnChange();
}

void Progress_t::SetDone(std::uint32_t done)
{
    CriticalSectionLock_t hold(lock_);
    done_ = std::min(done, total_);
    OnChange();
}

void Progress_t::Add(std::uint32_t count)
{
    CriticalSectionLock_t hold(lock_);
    // Compares count with the room left because done_ + count could wrap: at 90 of 100, adding 15
    // exceeds the room of 10 and gives 100. The subtraction relies on done_ never exceeding
    // total_.
    done_ = count > total_ - done_ ? total_ : done_ + count;
    OnChange();
}

void Progress_t::Step()
{
    CriticalSectionLock_t hold(lock_);
    if (done_ < total_) ++done_;
    OnChange();
}

void Progress_t::SetCountsLocked(std::uint32_t total, std::uint32_t done)
{
    total_ = total;
    done_ = std::min(done, total);
    OnChange();
}

void Progress_t::Start()
{
    CriticalSectionLock_t hold(lock_);
    startTick_ = GetTickCount();
    running_ = true;
}

void Progress_t::Stop()
{
    CriticalSectionLock_t hold(lock_);
    // A second Stop keeps the first stop time.
    if (!running_) return;
    stopTick_ = GetTickCount();
    running_ = false;
}

bool Progress_t::IsRunning() const
{
    CriticalSectionLock_t hold(lock_);
    return running_;
}

std::uint32_t Progress_t::GetElapsedMilliseconds() const
{
    CriticalSectionLock_t hold(lock_);
    // Unsigned subtraction stays right across a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is
    // 32 milliseconds.
    return (running_ ? GetTickCount() : stopTick_) - startTick_;
}

} // namespace thr
