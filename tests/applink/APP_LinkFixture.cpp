// APP_LinkFixture.cpp - the user-interface side of the receive thread for tests.

#include "APP_LinkFixture.h"

#include <atomic>
#include <thread>
#include <unistd.h>

namespace linktest {

namespace fs = std::filesystem;

LinkFixture_t::LinkFixture_t()
{
    // Process id and counter together keep folders apart, both between test processes and between
    // two fixtures alive in one test. Leftovers under a reused process id are removed first.
    static int counter = 0;
    dir = fs::temp_directory_path() / ("applink_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    store = std::make_shared<pal::Registry_t>((dir / "user.db").string());
    settings = std::make_unique<xfr::CommSettings_t>(
        win::RegKey_t(win::RegKey_t(store, "HKEY_CURRENT_USER"), "Software\\Velmor\\Tarvik\\Settings",
                      win::RegKey_t::KeyCreator_t()));
    fs::create_directories(dir / "runtime");
    statusPath = app::PrivateStatusFolder((dir / "runtime").string(), "") + "/TarvikInfo.xml";
    services->settings = settings.get();
    services->queue = &queue;
    services->statusFilePath = statusPath;
    services->watchdogTimeout = [] { return 1200u; };
    // Short, so that tests of reconnecting and of repeated failures finish quickly.
    services->attemptPause = 200;
    services->wakeUp = true;
    local_.Register({dio::kFrameListenerInterface, 1}, frameRef_);
    local_.Register({dio::kMessageBoxInterface, 1}, messageRef_);
    local_.Register({dio::kFatalDialogInterface, 1}, fatalRef_);
    local_.Register({app::kClockQuestionInterface, 1}, clockRef_);
    positions.AddListener(&recorder);
    // These flags live outside the fixture; without the reset, a message shown in one test would
    // stay suppressed in the next.
    app::ResetRxMessageFlags();
}

LinkFixture_t::~LinkFixture_t()
{
    Stop();
    {
        // From here on posting is refused, so no call is queued that nobody will serve. The lock
        // ends before the thread is destroyed, because a posting thread needs the same mutex.
        std::lock_guard<std::mutex> hold(mutex_);
        closed_ = true;
        calls_.clear();
    }
    thread_.reset();
    positions.RemoveListener(&recorder);
    settings.reset();
    store.reset();
    fs::remove_all(dir);
}

void LinkFixture_t::Start()
{
    // This thread serves the receive thread's calls, as the user-interface thread does.
    if (services->quickWakeups) app::RequestQuickWakeups();
    // Runs on the receive thread; the call is only queued here and is carried out by ServeFor.
    dio::Post_t post = [this](std::shared_ptr<dio::CallRecord_t> call) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (closed_) return false;
        calls_.push_back(std::move(call));
        posted_.notify_all();
        return true;
    };
    thread_ = std::make_unique<dio::Thread_t>(&app::RxThreadEntry, post, services, false);
}

bool LinkFixture_t::Stop(std::uint32_t milliseconds)
{
    if (!thread_) return true;
    // The thread may be waiting for a call to be served while it is told to stop.
    const auto start = std::chrono::steady_clock::now();
    thread_->GetTerminateEvent();
    std::atomic<bool> ended{false};
    // Stopping blocks, so a helper thread does it while this one goes on serving; otherwise a
    // receive thread waiting for an answer could not finish.
    std::thread stopper([&] { ended = thread_->Stop(milliseconds); });
    // The extra 100 milliseconds let the helper's own time limit run out first.
    while (!ended && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(milliseconds + 100))
        ServeFor(std::chrono::milliseconds(5));
    stopper.join();
    return ended;
}

bool LinkFixture_t::ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Checked before the deadline, so a condition met in the last slice still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        ServeFor(std::chrono::milliseconds(5));
    }
    return true;
}

void LinkFixture_t::ServeFor(std::chrono::milliseconds span)
{
    const auto deadline = std::chrono::steady_clock::now() + span;
    for (;;) {
        std::shared_ptr<dio::CallRecord_t> call;
        {
            std::unique_lock<std::mutex> hold(mutex_);
            // A queued call is taken even after the deadline; the return comes once the queue is
            // empty and the time is up.
            if (!posted_.wait_until(hold, deadline, [this] { return !calls_.empty(); })) return;
            call = calls_.front();
            calls_.pop_front();
        }
        try {
            // Served without the lock, so that further calls can be posted meanwhile.
            server_.Serve(call);
        } catch (...) {
        }
    }
}

} // namespace linktest
