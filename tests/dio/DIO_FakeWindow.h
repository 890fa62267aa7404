#ifndef TESTS_DIO_FAKEWINDOW_H
#define TESTS_DIO_FAKEWINDOW_H
// DIO_FakeWindow.h - a stand-in owner window for the call layer: a queue of posted calls that
// the test thread serves, and that refuses posts once it is closed.

#include "dio/DIO_LocalAccessPoint.h"
#include "dio/DIO_UIAccessPoint.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace diotest {

class FakeWindow_t {
public:
    dio::Post_t MakePost()
    {
        return [this](std::shared_ptr<dio::CallRecord_t> call) {
            std::lock_guard<std::mutex> hold(mutex_);
            if (closed_) return false;
            queue_.push_back(std::move(call));
            posted_.notify_all();
            return true;
        };
    }

    void Close()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        closed_ = true;
        queue_.clear();
    }

    // The next posted call, or null when none arrives within the time.
    std::shared_ptr<dio::CallRecord_t> Take(std::chrono::milliseconds wait = std::chrono::milliseconds(5000))
    {
        std::unique_lock<std::mutex> hold(mutex_);
        if (!posted_.wait_for(hold, wait, [this] { return !queue_.empty(); })) return nullptr;
        auto call = queue_.front();
        queue_.pop_front();
        return call;
    }

    // Serves the next call; false when none came. Failures of the call are swallowed after the
    // server has released the worker (as the owner window's handler would report them).
    bool ServeOne(dio::UIServer_t& server, std::chrono::milliseconds wait = std::chrono::milliseconds(5000))
    {
        auto call = Take(wait);
        if (call == nullptr) return false;
        try {
            server.Serve(call);
        } catch (...) {
            ++failures;
        }
        return true;
    }

    int failures = 0;

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::shared_ptr<dio::CallRecord_t>> queue_;
    bool closed_ = false;
};

} // namespace diotest

#endif
