#ifndef TESTS_SUPPORT_SUP_KEPTTHREAD_H
#define TESTS_SUPPORT_SUP_KEPTTHREAD_H
// SUP_KeptThread.h - one entry after another on the same kept thread, for tests of what a kept
// thread's next entry finds of the last one's thread-local state.

#include "pal/PAL_Thread.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace support {

// Runs first as a kept thread's entry and then next as another, until next runs on the thread
// that ran first (an ended kept thread takes the next entry only once it is past its end: a
// few tries). True when it did; next's last run was then on that thread.
inline bool RunOnOneKeptThread(const std::function<void()>& first, const std::function<void()>& next)
{
    const auto run = [](const std::function<void()>& entry) -> std::uint32_t {
        pal::Thread_t thread([&entry] { entry(); return 0u; }, false, true);
        return thread.Join(5000) ? thread.GetId() : 0;
    };
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint32_t id = run(first);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (id != 0 && run(next) == id) return true;
    }
    return false;
}

} // namespace support

#endif
