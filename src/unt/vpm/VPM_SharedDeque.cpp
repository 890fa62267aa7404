/*
 * Hands prompts from a queueing thread to a speaking one. A push trims the queue and sets the
 * running flag; the speaking thread waits for items, then pops until nothing is left, and that
 * last pop clears the flag. Clear and Shutdown empty the queue from outside.
 */
#include "unt/vpm/VPM_SharedDeque.h"

#include <chrono>

namespace vpm {

void DropForeignItems(std::deque<VoiceItem_t>& items, std::int32_t current, std::int32_t incoming)
{
    // With 4 being spoken and 6 coming in, a queue of 4, 6, 5, 6 keeps 4, 6: the last 6 goes too,
    // because it stood behind the foreign 5.
    auto keep = items.begin();
    while (keep != items.end() && (keep->announcement == current || keep->announcement == incoming)) ++keep;
    items.erase(keep, items.end());
}

bool SharedDeque_t::PushBack(VoiceItem_t item)
{
    std::lock_guard<std::mutex> lock(mutex_);
    DropForeignItems(items_, current_.load(), item.announcement);
    items_.push_back(std::move(item));
    work_.notify_one();
    if (running_) return false;
    running_ = true;
    return true;
}

bool SharedDeque_t::WaitForItems()
{
    std::unique_lock<std::mutex> lock(mutex_);
    work_.wait(lock, [this] { return shutdown_ || !items_.empty(); });
    return !shutdown_;
}

void SharedDeque_t::Shutdown()
{
    std::lock_guard<std::mutex> lock(mutex_);
    shutdown_ = true;
    items_.clear();
    work_.notify_all();
}

std::optional<VoiceItem_t> SharedDeque_t::PopFrontOrStop(std::uint64_t* epoch)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (epoch != nullptr) *epoch = epoch_;
    if (items_.empty()) {
        running_ = false;
        stopped_.notify_all();
        return std::nullopt;
    }
    VoiceItem_t item = std::move(items_.front());
    items_.pop_front();
    current_ = item.announcement;
    return item;
}

void SharedDeque_t::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    items_.clear();
    // The item already taken is out of reach here; the raised count is how its speaker can notice
    // the call.
    ++epoch_;
}

void SharedDeque_t::StopRunning()
{
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    stopped_.notify_all();
}

bool SharedDeque_t::WaitUntilStopped(std::uint32_t milliseconds) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return stopped_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !running_; });
}

bool SharedDeque_t::IsRunning() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

std::vector<std::int32_t> SharedDeque_t::Announcements() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::int32_t> out;
    for (const auto& item : items_) out.push_back(item.announcement);
    return out;
}

} // namespace vpm
