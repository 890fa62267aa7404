#ifndef THR_PROGRESS_H
#define THR_PROGRESS_H
// THR_Progress.h - progress shared by a worker, which advances it, and its display, which reads it.
// Every access runs under one recursive lock, and the change notification runs inside it: a
// notification may read the progress again, but must not wait for a thread that takes the lock.

#include "glo/GLO_NonCopyable.h"
#include "thr/THR_Event.h"
#include "thr/THR_Mutex.h"

#include <cstdint>

namespace thr {

// Milliseconds of a steady clock; wraps after 49 days like the system's tick count.
std::uint32_t GetTickCount();

class Progress_t : public glo::NonCopyable_t {
public:
    // done is capped at total; the work clock starts running.
    explicit Progress_t(std::uint32_t total = 0, std::uint32_t done = 0);
    virtual ~Progress_t() = default;

    // done × 100 / total; 0 when the total is 0.
    double GetPercent() const;
    std::uint32_t GetDone() const;
    std::uint32_t GetTotal() const;

    // The total, never below the work done.
    void SetTotal(std::uint32_t total);
    // The work done, never above the total.
    void SetDone(std::uint32_t done);
    // Adds count, capped at the total.
    void Add(std::uint32_t count);
    // Adds 1 while the work done is below the total.
    void Step();

    // The work clock: restarted by Start, frozen by Stop.
    void Start();
    void Stop();
    bool IsRunning() const;
    std::uint32_t GetElapsedMilliseconds() const;

    CriticalSection_t& GetLock() const noexcept { return lock_; }

protected:
    // Called under the lock after every change of the work done or the total.
    virtual void OnChange() {}

    // For derived classes that change several fields in one step (lock held).
    void SetCountsLocked(std::uint32_t total, std::uint32_t done);

private:
    mutable CriticalSection_t lock_;
    std::uint32_t done_;
    std::uint32_t total_;
    std::uint32_t startTick_;
    std::uint32_t stopTick_ = 0;
    bool running_ = true;
};

// Progress through the phases of an enumeration E; a change of phase restarts the clock and
// signals the change event (automatic reset), so a display thread wakes once per batch of changes.
template <class E>
class PhasedProgress_t : public Progress_t {
public:
    PhasedProgress_t(std::uint32_t total, E phase, std::uint32_t done = 0)
        : Progress_t(total, done), phase_(phase)
    {
    }

    // The work done becomes 0 and the total the given one.
    void SetPhase(E phase, std::uint32_t total)
    {
        CriticalSectionLock_t hold(GetLock());
        if (phase != phase_) {
            Start();
            changeEvent_.Set();
        }
        phase_ = phase;
        SetCountsLocked(total, 0);
    }

    E GetPhase() const
    {
        CriticalSectionLock_t hold(GetLock());
        return phase_;
    }

    const Event_t& GetChangeEvent() const noexcept { return changeEvent_; }

private:
    Event_t changeEvent_{nullptr, false, false, nullptr};
    E phase_;
};

} // namespace thr

#endif
