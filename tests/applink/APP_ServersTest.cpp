// The frame server, the transmit queue and the position server on one thread.

#include "app/link/APP_PvtServer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Status_t = app::ConnectionStatus_t;

// Stores only the id of each frame, and statuses as plain ints so that whole lists compare in one
// expectation. The onFrame hook lets a test change registrations while the server is still in the
// middle of a broadcast.
struct FrameRecorder_t : public app::FrameListener_t {
    void OnFrame(const iol::Frame_t& frame) override
    {
        frames.push_back(frame.id);
        // Runs after the id is stored, so a listener that removes itself here has still counted
        // the frame that triggered it.
        if (onFrame) onFrame();
    }
    void OnConnectionStatus(Status_t status) override { statuses.push_back(status); }
    std::vector<std::uint16_t> frames;
    std::vector<int> statuses;
    std::function<void()> onFrame;
};

// The queue stands before the frame server because members are built in declaration order and the
// server is bound to the queue. The log callback captures this, so a copy of the struct would go
// on writing to the log of the first one.
struct Servers_t {
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    std::vector<std::string> log;
    Servers_t()
    {
        frames.SetErrorLog([this](const std::string& text) { log.push_back(text); });
    }
};

// The product frame comes before the listener, which therefore gets no replay of it and reads the
// identity through GetProductData. The status is handed over on registration: the first
// AddListener delivers it, the second, for another id, does not repeat it.
TEST(AppFrameServer, LateListenersLearnTheStatusOnceAndNoIdentityFrames)
{
    Servers_t s;
    ioa::ProductData_t product;
    product.productId = 7;
    s.frames.OnConnectionStatus(Status_t::kNoUnit);
    s.frames.OnFrame(product.Write());
    s.frames.OnConnectionStatus(Status_t::kIdentified);
    FrameRecorder_t late;
    s.frames.AddListener(&late, 51);
    s.frames.AddListener(&late, 114);
    EXPECT_EQ(late.statuses, std::vector<int>{Status_t::kIdentified});
    EXPECT_TRUE(late.frames.empty());
    EXPECT_EQ(s.frames.GetProductData().Get().productId, 7);
    // Locals are destroyed in reverse order, so late goes before s; its registrations have to end
    // while the pointer is still valid.
    s.frames.RemoveListener(&late, 51);
    s.frames.RemoveListener(&late, 114);
}

// Adding the same id twice makes one registration, so a single removal ends it and neither the
// frame nor the status arrives.
TEST(AppFrameServer, RegistrationsCountIdsNotCalls)
{
    Servers_t s;
    FrameRecorder_t listener;
    s.frames.AddListener(&listener, 51);
    s.frames.AddListener(&listener, 51);
    s.frames.RemoveListener(&listener, 51);
    s.frames.OnFrame(iol::Frame_t(51));
    s.frames.OnConnectionStatus(Status_t::kLost);
    EXPECT_TRUE(listener.frames.empty());
    EXPECT_TRUE(listener.statuses.empty());
}

TEST(AppFrameServer, StatusesKeepOrForgetTheIdentityAndThreeOnlyAsks)
{
    Servers_t s;
    int asked = 0, restarted = 0;
    bool answer = false;
    s.frames.SetRestartHandlers([&] { ++asked; return answer; }, [&] { ++restarted; });
    // Fills product data, unit id and power settings again. Each round of the loop below needs
    // this: after the first status has cleared them, the checks for the second would pass without
    // testing anything.
    auto identify = [&] {
        s.frames.OnFrame(ioa::ProductData_t().Write());
        s.frames.OnFrame(ioa::UnitIdPacket_t(5).Write());
        s.frames.OnFrame(iol::Frame_t(ioa::kPidBattery));
    };
    identify();
    s.frames.OnConnectionStatus(Status_t::kIdentified);
    EXPECT_TRUE(s.frames.GetProductData().IsSet());
    EXPECT_TRUE(s.frames.HasPowerSettings());
    s.frames.OnConnectionStatus(Status_t::kFailed);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(restarted, 0);
    // A failure is not stored as the status: with the question answered false, both the earlier
    // status and the identity stay.
    EXPECT_EQ(s.frames.GetStatus().Get(), Status_t::kIdentified);
    EXPECT_TRUE(s.frames.GetUnitId().IsSet());
    answer = true;
    s.frames.OnConnectionStatus(Status_t::kFailed);
    EXPECT_EQ(restarted, 1);
    for (auto status : {Status_t::kNoUnit, Status_t::kLost}) {
        identify();
        s.frames.OnConnectionStatus(status);
        EXPECT_FALSE(s.frames.GetProductData().IsSet());
        EXPECT_FALSE(s.frames.GetUnitId().IsSet());
        EXPECT_FALSE(s.frames.HasPowerSettings());
    }
}

// The power settings are read while all three commands are still queued, so Send itself must note
// them: 139 sets the first to 1, 140 puts it back to 0, and 143 sets the other to 1. Popping then
// yields 139, the oldest.
TEST(AppFrameServer, SendingQueuesACopyAndNotesPowerCommandsAtOnce)
{
    Servers_t s;
    s.frames.Send(ioa::CommandPacket_t(139).Write(), 3000);
    EXPECT_EQ(s.frames.GetPowerSetting169().Get().value, 1);
    s.frames.Send(ioa::CommandPacket_t(140).Write(), 3000);
    EXPECT_EQ(s.frames.GetPowerSetting169().Get().value, 0);
    s.frames.Send(ioa::CommandPacket_t(143).Write(), 3000);
    EXPECT_EQ(s.frames.GetPowerSetting171().Get().value, 1);
    EXPECT_EQ(s.queue.GetSize(), 3u);
    iol::Frame_t frame;
    ASSERT_TRUE(s.queue.TryPop(frame));
    EXPECT_EQ(frame, ioa::CommandPacket_t(139).Write());
    s.queue.Clear();
    EXPECT_FALSE(s.queue.TryPop(frame));
    s.frames.Receive(frame, iol::kNoTimeout);
    // The variable was last filled with command 139, so this also shows that no old content is
    // left in it.
    EXPECT_EQ(frame, iol::Frame_t());
}

TEST(AppFrameServer, ListenersMayLeaveDuringABroadcast)
{
    Servers_t s;
    FrameRecorder_t first, second;
    // Whichever is called first removes both; the other must not be called afterwards.
    auto removeBoth = [&] {
        s.frames.RemoveListener(&first, 51);
        s.frames.RemoveListener(&second, 51);
    };
    first.onFrame = removeBoth;
    second.onFrame = removeBoth;
    s.frames.AddListener(&first, 51);
    s.frames.AddListener(&second, 51);
    s.frames.OnFrame(iol::Frame_t(51));
    // The sum is checked because either listener may be called first; the counts may be 1 and 0 or
    // 0 and 1.
    EXPECT_EQ(first.frames.size() + second.frames.size(), 1u);
}

TEST(AppFrameServer, DamagedFramesAreLoggedAndDroppedNotThrown)
{
    Servers_t s;
    // The frame server hands on frame 51 without decoding it, as the empty one in the test above
    // shows, so a position server must be present for the 20-byte fix to be rejected.
    app::PvtServer_t positions(s.frames);
    FrameRecorder_t listener;
    s.frames.AddListener(&listener, 255);
    EXPECT_NO_THROW(s.frames.OnFrame(iol::Frame_t(255, "\x01", 1)));  // product data too short
    EXPECT_NO_THROW(s.frames.OnFrame(iol::Frame_t(51, std::vector<std::uint8_t>(20))));
    EXPECT_NO_THROW(s.frames.OnFrame(iol::Frame_t(525)));
    // The listener is registered for 255, yet the short product frame never reaches it: decoding
    // fails before the frame is passed on.
    EXPECT_TRUE(listener.frames.empty());
    EXPECT_FALSE(positions.GetLastFix().IsSet());
    EXPECT_EQ(s.log.size(), 3u);
    s.frames.RemoveListener(&listener, 255);
}

struct PvtRecorder_t : public app::PvtListener_t {
    void OnPvt(const ioa::PvtData_t& fix) override { fixes.push_back(fix); }
    void OnConnectionStatus(Status_t status) override { statuses.push_back(status); }
    std::vector<ioa::PvtData_t> fixes;
    std::vector<int> statuses;
};

// Velocities are in metres per second: 0.2 east and 0.2 north give 0.283 m/s, which is 0.63 mph.
ioa::PvtData_t Moving(std::uint32_t fixType, float east, float north)
{
    ioa::PvtData_t fix;
    fix.fixType = fixType;
    fix.eastVelocity = east;
    fix.northVelocity = north;
    fix.weekStartDays = 9000;
    return fix;
}

// The rows build on each other, as a rejected fix keeps the heading of the row before. North-east
// turns 12 into 45; the slow fix and the one without a position leave 45; west gives -90, so
// headings are signed and not 0 to 360.
TEST(AppPvtServer, HeadingFollowsOnlyFixesMovingAtHalfAMileAnHourOrMore)
{
    Servers_t s;
    app::PvtServer_t positions(s.frames, 12.0);
    EXPECT_EQ(positions.GetHeading(), 12.0);
    struct Row_t {
        const char* label;
        ioa::PvtData_t fix;
        double heading;
    } rows[] = {
        {"0.63 mph north-east", Moving(3, 0.2f, 0.2f), 45.0},
        {"0.47 mph south", Moving(3, 0.0f, -0.21f), 45.0},
        {"no fix, fast", Moving(1, -5.0f, 0.0f), 45.0},
        {"2-D fix west", Moving(2, -5.0f, 0.0f), -90.0},
    };
    for (const auto& row : rows) {
        positions.ProcessFix(row.fix);
        EXPECT_NEAR(positions.GetHeading(), row.heading, 1e-9) << row.label;
        // The fix is stored even when it is not fit to change the heading.
        EXPECT_EQ(positions.GetLastFix().Get().fixType, row.fix.fixType) << row.label;
    }
}

// Statuses enter through the frame server and reach the position listeners from there. A listener
// that joins late is told the current status but not the stored fix.
TEST(AppPvtServer, StatusesDropTheFixButNeverTheSatelliteReport)
{
    Servers_t s;
    app::PvtServer_t positions(s.frames);
    PvtRecorder_t early;
    positions.AddListener(&early);
    EXPECT_TRUE(early.statuses.empty());
    positions.ProcessFix(Moving(3, 0, 0));
    positions.ProcessSatData(ioa::SatDataMsg_t());
    s.frames.OnConnectionStatus(Status_t::kIdentified);
    EXPECT_TRUE(positions.GetLastFix().IsSet());
    PvtRecorder_t late;
    positions.AddListener(&late);
    EXPECT_EQ(late.statuses, std::vector<int>{Status_t::kIdentified});
    EXPECT_TRUE(late.fixes.empty());
    s.frames.OnConnectionStatus(Status_t::kLost);
    EXPECT_FALSE(positions.GetLastFix().IsSet());
    EXPECT_TRUE(positions.GetLastSatData().IsSet());
    EXPECT_EQ(early.fixes.size(), 1u);
    positions.RemoveListener(&early);
    positions.RemoveListener(&late);
}

// The same raw frame is sent before and after the product data. It decodes as type 3 at first and
// as 2 afterwards, while the fix already stored stays at 3, so the product data has to arrive
// before the fixes it applies to.
TEST(AppPvtServer, ProductDataChangesHowLaterFixesAreDecoded)
{
    Servers_t s;
    app::PvtServer_t positions(s.frames);
    ioa::PvtData_t raw = Moving(3, 0, 0);
    s.frames.OnFrame(raw.Write());
    EXPECT_EQ(positions.GetLastFix().Get().fixType, 3u);
    ioa::ProductData_t old;
    old.productId = 111;
    old.softwareVersion = 264;
    s.frames.OnFrame(old.Write());
    EXPECT_EQ(positions.GetLastFix().Get().fixType, 3u);
    s.frames.OnFrame(raw.Write());
    EXPECT_EQ(positions.GetLastFix().Get().fixType, 2u);
}

} // namespace
