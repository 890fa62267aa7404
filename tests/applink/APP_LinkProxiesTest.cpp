// The receive thread's frame listener posts frames without waiting: frames arrive in order and
// unchanged, a status waits for everything before it, the number of frames on their way is
// bounded, a frame that failed on the serving side is reported to the thread, and a stop ends
// a wait for room.

#include "app/link/APP_LinkProxies.h"

#include "dio/DIO_Exception.h"
#include "dio/DIO_LocalAccessPoint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct ProxiesRecorder_t : public app::FrameListener_t {
    void OnFrame(const iol::Frame_t& frame) override
    {
        if (frame.id == 999) throw glo::Exception_t(__FILE__, __LINE__, "listener failed", {});
        frames.push_back(frame);
    }
    void OnConnectionStatus(Status_t status) override { statuses.push_back(status); }
    std::vector<iol::Frame_t> frames;
    std::vector<int> statuses;
};

// The serving side: posts queue up until Serve runs them on the test's thread.
struct ProxiesChannel_t {
    ProxiesChannel_t()
    {
        local.Register({dio::kFrameListenerInterface, 1}, reference);
        post = [this](std::shared_ptr<dio::CallRecord_t> call) {
            std::lock_guard<std::mutex> hold(mutex);
            calls.push_back(std::move(call));
            posted.notify_all();
            return true;
        };
    }
    std::size_t Pending()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return calls.size();
    }
    // Serves up to n calls, waiting up to a few seconds for each.
    void Serve(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            std::shared_ptr<dio::CallRecord_t> call;
            {
                std::unique_lock<std::mutex> hold(mutex);
                if (!posted.wait_for(hold, std::chrono::seconds(5), [this] { return !calls.empty(); })) return;
                call = calls.front();
                calls.pop_front();
            }
            try {
                server.Serve(call);
            } catch (const glo::Exception_t&) {
            }
        }
    }

    ProxiesRecorder_t recorder;
    app::FrameListenerRef_t reference{recorder};
    dio::LocalAccessPoint_t local;
    dio::UIServer_t server{local};
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::shared_ptr<dio::CallRecord_t>> calls;
    dio::Post_t post;
    thr::Event_t terminate;
};

iol::Frame_t ProxiesFrame(std::uint16_t id, std::uint8_t fill, std::size_t size)
{
    return iol::Frame_t(id, std::vector<std::uint8_t>(size, fill));
}

TEST(AppPostedFrameListener, FramesGoWithoutWaitingInOrderAndAStatusWaitsForThemAll)
{
    ProxiesChannel_t channel;
    dio::UIAccessPoint_t accessPoint(channel.post, channel.terminate);
    app::PostedFrameListener_t listener({dio::kFrameListenerInterface, 1}, accessPoint);
    // Nobody serves yet: the frames are posted all the same.
    const std::vector<iol::Frame_t> sent{ProxiesFrame(51, 0xAA, 64), ProxiesFrame(114, 0x10, 0), ProxiesFrame(51, 0xDB, 300)};
    for (const auto& frame : sent) listener.OnFrame(frame);
    EXPECT_EQ(channel.Pending(), sent.size());
    EXPECT_TRUE(channel.recorder.frames.empty());

    std::atomic<bool> statusDone{false};
    std::thread worker([&] {
        listener.OnConnectionStatus(app::ConnectionStatus_t::kLost);
        statusDone = true;
    });
    channel.Serve(sent.size() + 1);
    worker.join();
    EXPECT_TRUE(statusDone);
    ASSERT_EQ(channel.recorder.frames.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(channel.recorder.frames[i].id, sent[i].id);
        EXPECT_EQ(channel.recorder.frames[i].GetBytes(), sent[i].GetBytes());
    }
    EXPECT_EQ(channel.recorder.statuses, std::vector<int>{app::ConnectionStatus_t::kLost});
}

TEST(AppPostedFrameListener, NoMoreThanTheLimitAreOnTheirWayAndAStopEndsTheWaitForRoom)
{
    for (const std::size_t limit : {std::size_t{1}, app::PostedFrameListener_t::kMaxUnserved}) {
        SCOPED_TRACE(limit);
        ProxiesChannel_t channel;
        dio::UIAccessPoint_t accessPoint(channel.post, channel.terminate);
        app::PostedFrameListener_t listener({dio::kFrameListenerInterface, 1}, accessPoint, limit);
        for (std::size_t i = 0; i < limit; ++i) listener.OnFrame(ProxiesFrame(51, 1, 4));
        std::atomic<int> outcome{0};  // 1 posted, 2 stopped
        std::thread worker([&] {
            try {
                listener.OnFrame(ProxiesFrame(51, 2, 4));
                outcome = 1;
                listener.OnFrame(ProxiesFrame(51, 3, 4));
                outcome = 1;
            } catch (const glo::Terminate_t&) {
                outcome = 2;
            }
        });
        // The extra frame waits for room; serving the oldest lets it go.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(outcome.load(), 0);
        EXPECT_EQ(channel.Pending(), limit);
        channel.Serve(1);
        // The next one waits again until the thread is told to stop.
        for (int i = 0; i < 500 && channel.Pending() < limit; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        channel.terminate.Set();
        worker.join();
        EXPECT_EQ(outcome.load(), 2);
        EXPECT_EQ(channel.Pending(), limit);
        ASSERT_EQ(channel.recorder.frames.size(), 1u);
        EXPECT_EQ(channel.recorder.frames[0].GetBytes()[0], 1);
    }
}

TEST(AppPostedFrameListener, AFrameThatFailedWhereItWasServedIsReportedToTheThread)
{
    ProxiesChannel_t channel;
    dio::UIAccessPoint_t accessPoint(channel.post, channel.terminate);
    app::PostedFrameListener_t listener({dio::kFrameListenerInterface, 1}, accessPoint);
    listener.OnFrame(ProxiesFrame(999, 0, 2));
    channel.Serve(1);
    EXPECT_THROW(listener.OnFrame(ProxiesFrame(51, 0, 2)), dio::CallFailed_t);

    // A window that is gone refuses the post at once.
    dio::UIAccessPoint_t closed([](std::shared_ptr<dio::CallRecord_t>) { return false; }, channel.terminate);
    app::PostedFrameListener_t orphan({dio::kFrameListenerInterface, 1}, closed);
    EXPECT_THROW(orphan.OnFrame(ProxiesFrame(51, 0, 2)), dio::WindowsError_t);
}

} // namespace
