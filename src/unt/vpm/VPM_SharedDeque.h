#ifndef VPM_SHAREDDEQUE_H
#define VPM_SHAREDDEQUE_H
// VPM_SharedDeque.h - the prompts waiting to be spoken, shared by the caller's thread (which
// queues) and the voice thread (which takes), with the voice thread's running flag and the
// announcement being spoken. One lock guards all three; it is never held while speaking.

#include "unt/vpm/VPM_VoiceItem.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace vpm {

// The drop rule of a new prompt: keeps the waiting items, from the front, while they belong to
// the announcement being spoken or to the new item's, and drops everything from the first other one.
void DropForeignItems(std::deque<VoiceItem_t>& items, std::int32_t current, std::int32_t incoming);

class SharedDeque_t {
public:
    SharedDeque_t() = default;
    virtual ~SharedDeque_t() = default;
    SharedDeque_t(const SharedDeque_t&) = delete;
    SharedDeque_t& operator=(const SharedDeque_t&) = delete;

    // Drops by DropForeignItems, appends the item, sets the running flag and wakes the voice
    // thread. True when the flag was clear (no voice thread was speaking).
    bool PushBack(VoiceItem_t item);

    // The voice thread's rest: returns true once items wait, false once the queue is shut down.
    bool WaitForItems();
    // Wakes the voice thread for good: WaitForItems returns false from now on.
    void Shutdown();

    // The oldest item, which becomes the announcement being spoken; when the queue is empty the
    // running flag is cleared in the same step and nothing is returned, so that an item queued
    // meanwhile always finds either a running thread or the flag clear.
    // epoch, when given, receives the count of Clear calls so far, taken with the item.
    std::optional<VoiceItem_t> PopFrontOrStop(std::uint64_t* epoch = nullptr);

    // Drops every waiting item and counts the call: a prompt taken before it is told by an
    // epoch other than GetEpoch().
    void Clear();
    std::uint64_t GetEpoch() const noexcept { return epoch_.load(); }

    // Clears the running flag of a voice thread that ends early (on an error).
    void StopRunning();

    bool IsRunning() const;
    // Waits until no voice thread runs; false when the time ran out.
    bool WaitUntilStopped(std::uint32_t milliseconds) const;
    std::int32_t GetCurrentAnnouncement() const noexcept { return current_.load(); }
    std::vector<std::int32_t> Announcements() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable stopped_;
    std::deque<VoiceItem_t> items_;
    bool running_ = false;
    bool shutdown_ = false;
    mutable std::condition_variable work_;
    std::atomic<std::int32_t> current_{0};
    std::atomic<std::uint64_t> epoch_{0};
};

} // namespace vpm

#endif
