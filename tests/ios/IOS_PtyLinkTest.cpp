// The acknowledged send over a real serial port on a pseudo-terminal, against a far end that
// answers late, loses or garbles its acknowledgements, or says nothing: the send still ends
// as the link's rules say, with the blocks the far end saw counted on the line.

#include "ios/IOS_SerialLink.h"

#include "SIM_DemoScreen.h"
#include "SIM_Pty.h"
#include "SIM_SerialUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using Bytes_t = std::vector<std::uint8_t>;

// What the far end does with each block it receives, in order; past the end of the list it
// acknowledges at once.
enum class Answer_t { kAck, kLateAck, kNothing, kGarbledAck, kNak };

constexpr std::uint32_t kTimeout = 300;
// Well inside the time-out, even on a busy machine.
constexpr auto kLate = std::chrono::milliseconds(100);

// The far end on its own thread: reads blocks until it has been quiet for a while and
// answers each as told.
class FarEnd_t {
public:
    explicit FarEnd_t(std::vector<Answer_t> answers) : answers_(std::move(answers))
    {
        thread_ = std::thread([this] { Run(); });
    }
    ~FarEnd_t()
    {
        stop_.Set();
        if (thread_.joinable()) thread_.join();
    }
    const std::string& Path() const { return pty_.GetSlavePath(); }
    // The blocks the far end received (read once the send has ended).
    std::vector<iol::Frame_t> Received()
    {
        stop_.Set();
        if (thread_.joinable()) thread_.join();
        return received_;
    }
    // When each of them was whole.
    const std::vector<std::chrono::steady_clock::time_point>& ReceivedAt() const { return receivedAt_; }

private:
    void Run()
    {
        ios::ByteMachine_t machine;
        while (!stop_.Wait(0)) {
            const std::uint8_t* bytes = nullptr;
            std::size_t count = 0;
            try {
                count = pty_.Read(bytes, 20, stop_);
            } catch (const glo::Exception_t&) {
                continue;
            }
            machine.Feed(bytes, count);
            while (!machine.IsEmpty()) Answer(machine.Pop());
        }
    }
    void Answer(const iol::Frame_t& block)
    {
        const Answer_t answer = received_.size() < answers_.size() ? answers_[received_.size()] : Answer_t::kAck;
        received_.push_back(block);
        receivedAt_.push_back(std::chrono::steady_clock::now());
        const iol::Frame_t ack(ios::kAckId, Bytes_t{static_cast<std::uint8_t>(block.id), 0});
        Bytes_t line = ios::EncodeBlock(ack);
        switch (answer) {
        case Answer_t::kNothing:
            return;
        case Answer_t::kLateAck:
            std::this_thread::sleep_for(kLate);
            break;
        case Answer_t::kGarbledAck:
            line[3] ^= 0x40;  // the checksum no longer holds
            break;
        case Answer_t::kNak:
            line = ios::EncodeBlock(iol::Frame_t(ios::kNakId, Bytes_t{static_cast<std::uint8_t>(block.id)}));
            break;
        case Answer_t::kAck:
            break;
        }
        pty_.Write(line.data(), line.size(), 1000, never_);
    }

    sim::PtyPort_t pty_;
    std::vector<Answer_t> answers_;
    std::vector<iol::Frame_t> received_;
    std::vector<std::chrono::steady_clock::time_point> receivedAt_;
    thr::Event_t stop_;
    thr::Event_t never_;
    std::thread thread_;
};

// How long after the copy before it a copy of the block came: well inside the time-out (a
// resend for a refusal or a garbled answer), or once the time-out had passed.
enum class Gap_t { kAtOnce, kAfterTimeout };

// The gaps between the copies the far end saw, as the row expects them.
void ExpectGaps(const char* label, const std::vector<std::chrono::steady_clock::time_point>& at, const std::vector<Gap_t>& gaps)
{
    ASSERT_EQ(at.size(), gaps.size() + 1) << label;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at[i + 1] - at[i]).count();
        // The link counts its time-out from just after its write, but the far end notes a copy
        // when its reader gets to it: on a loaded machine a late read of the copy before shortens
        // the gap seen here by as much. The two bands meet at half the time-out, which a resend
        // at once (a few milliseconds) or after the time-out misses only by that much lateness.
        if (gaps[i] == Gap_t::kAtOnce)
            EXPECT_LT(ms, kTimeout / 2) << label << ": copy " << i + 2;
        else
            EXPECT_GE(ms, kTimeout / 2) << label << ": copy " << i + 2;
    }
}

TEST(IosPtyLink, LateLostGarbledAndMissingAcknowledgementsEndTheSendAsTheyShould)
{
    using A = Answer_t;
    using G = Gap_t;
    struct Row_t {
        const char* label;
        std::vector<Answer_t> answers;
        std::vector<Gap_t> gaps;  // between the data block's copies on the line
        bool succeeds;
    } rows[] = {
        {"prompt acknowledgement", {A::kAck}, {}, true},
        {"late acknowledgement waited for, not repeated", {A::kLateAck}, {}, true},
        {"lost acknowledgement: sent again after the time-out", {A::kNothing}, {G::kAfterTimeout}, true},
        {"garbled acknowledgement: sent again at once", {A::kGarbledAck}, {G::kAtOnce}, true},
        {"refusal then a lost acknowledgement", {A::kNak, A::kNothing}, {G::kAtOnce, G::kAfterTimeout}, true},
        {"silent far end: three sends, then the time-out", {A::kNothing, A::kNothing, A::kNothing},
         {G::kAfterTimeout, G::kAfterTimeout}, false},
    };
    const iol::Frame_t frame(36, Bytes_t(254, 0x5A));
    for (const auto& row : rows) {
        FarEnd_t far(row.answers);
        thr::Event_t abort(true, false);
        ios::SerialLink_t link(abort, far.Path(), 9600);
        auto send = std::async(std::launch::async, [&] {
            try {
                link.SendWatching(frame, kTimeout, 44);
                return true;
            } catch (const glo::Timeout_t&) {
                return false;
            }
        });
        // Never stuck: three time-outs and some slack at most (a stuck send is ended by the abort).
        if (send.wait_for(std::chrono::milliseconds(3 * kTimeout + 1500)) != std::future_status::ready) {
            ADD_FAILURE() << row.label << ": the send did not end";
            abort.Set();
            EXPECT_THROW(send.get(), glo::Terminate_t);
            continue;
        }
        EXPECT_EQ(send.get(), row.succeeds) << row.label;
        const std::vector<iol::Frame_t> received = far.Received();
        for (const auto& block : received) EXPECT_EQ(block, frame) << row.label;
        ExpectGaps(row.label, far.ReceivedAt(), row.gaps);
    }
}

// A run of sends in which each block is encoded while the one before waits for its answer:
// whatever the far end says, a block goes again as it was, never as the one prepared after it.
TEST(IosPtyLink, ARunOfPreparedSendsRepeatsTheBlockInFlightNotTheNextOne)
{
    using A = Answer_t;
    struct Row_t {
        const char* label;
        std::vector<Answer_t> answers;
        std::vector<int> line;  // which of the three frames the far end saw, in order
    } rows[] = {
        {"every block acknowledged", {}, {0, 1, 2}},
        {"a refusal and a garbled answer", {A::kNak, A::kAck, A::kGarbledAck}, {0, 0, 1, 1, 2}},
        {"a lost answer: the time-out's resend", {A::kAck, A::kNothing}, {0, 1, 1, 2}},
    };
    std::vector<iol::Frame_t> frames;
    for (std::uint8_t i = 0; i < 3; ++i) frames.emplace_back(36, Bytes_t(200 + i, static_cast<std::uint8_t>(0x0F + i)));
    for (const auto& row : rows) {
        FarEnd_t far(row.answers);
        thr::Event_t abort(true, false);
        ios::SerialLink_t link(abort, far.Path(), 9600);
        const auto prepare = [&](std::size_t i) { link.Prepare(36, frames[i].GetData(), static_cast<std::uint8_t>(frames[i].GetLength())); };
        prepare(0);
        for (std::size_t i = 0; i < frames.size(); ++i)
            link.SendPreparedWatching(kTimeout, 44, [&] {
                if (i + 1 < frames.size()) prepare(i + 1);
            });
        const std::vector<iol::Frame_t> received = far.Received();
        ASSERT_EQ(received.size(), row.line.size()) << row.label;
        for (std::size_t i = 0; i < received.size(); ++i)
            EXPECT_EQ(received[i], frames[static_cast<std::size_t>(row.line[i])]) << row.label << ": block " << i;
    }
}

TEST(IosPtyLink, TheAbortEventEndsASendWaitingForASilentFarEnd)
{
    FarEnd_t far({Answer_t::kNothing, Answer_t::kNothing, Answer_t::kNothing});
    thr::Event_t abort(true, false);
    ios::SerialLink_t link(abort, far.Path(), 9600);
    auto sent = std::async(std::launch::async, [&] { link.Send(iol::Frame_t(10, Bytes_t{49, 0}), iol::kNoTimeout); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    abort.Set();
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_THROW(sent.get(), glo::Terminate_t);
}

// The unit's end of the pair read by two threads at once: each read ends at its own time-out,
// however the two interleave (a wake signal that followed the thread that came last would
// leave the first in a read nothing ends).
TEST(SimPty, EveryThreadReadingThePortEndsAtItsOwnTimeOut)
{
    using Ms_t = std::chrono::milliseconds;
    sim::PtyPort_t pty;
    const thr::Event_t never(true, false);
    const auto timedOut = [&](std::uint32_t timeout) {
        const std::uint8_t* bytes = nullptr;
        try {
            pty.Read(bytes, timeout, never);
        } catch (const glo::Timeout_t&) {
            return true;
        }
        return false;
    };
    auto first = std::async(std::launch::async, timedOut, 400);
    std::this_thread::sleep_for(Ms_t(50));
    auto second = std::async(std::launch::async, timedOut, 30);
    EXPECT_TRUE(second.get());
    if (first.wait_for(Ms_t(2000)) != std::future_status::ready) {
        ADD_FAILURE() << "the first reader's wait did not end at its time-out";
        const int slave = ::open(pty.GetSlavePath().c_str(), O_RDWR | O_NOCTTY);
        const std::uint8_t byte = 0;
        EXPECT_EQ(::write(slave, &byte, 1), 1);  // lets it go
        first.wait();
        ::close(slave);
        return;
    }
    EXPECT_TRUE(first.get());
}

// Unit-to-PC transfers over the pseudo-terminal: a screen shot (blocks the host does not
// acknowledge) and user data records (each acknowledged). The unit sends every block once: it
// waits for no answer the host never gives, and it has each acknowledgement before its own wait
// runs out, so it never sends a copy (which the host would take as one more block).
TEST(IosPtyLink, TheUnitSendsEveryBlockOfATransferOnce)
{
    const std::vector<iol::Frame_t> screen = sim::DemoScreenPackets();
    const auto records = [](std::uint16_t id, std::size_t count) {
        std::vector<iol::Frame_t> frames;
        for (std::size_t i = 0; i < count; ++i) frames.emplace_back(id, Bytes_t(60, static_cast<std::uint8_t>(i)));
        return frames;
    };
    struct Row_t {
        const char* label;
        std::uint16_t command;
        std::vector<iol::Frame_t> sent;  // what the unit sends, in order
    } rows[] = {
        {"screen shot", 32, screen},
        {"waypoints", 7, records(35, 12)},
        {"a track", 6, records(34, 12)},
    };
    for (Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        sim::UnitConfig_t config;
        if (row.command == 32) config.screenPackets = row.sent;
        sim::Unit_t simulated(config);
        if (row.command != 32) {
            simulated.userData[row.command] = row.sent;
            // Between the records packet and the transfer-complete packet.
            row.sent.insert(row.sent.begin(), iol::Frame_t(27, Bytes_t{12, 0}));
            row.sent.emplace_back(12, Bytes_t{static_cast<std::uint8_t>(row.command), 0});
        }
        auto port = std::make_unique<sim::PtyPort_t>();
        const std::string path = port->GetSlavePath();
        sim::SerialUnit_t unit(std::move(simulated), std::move(port), 1000);
        std::mutex mutex;
        std::vector<iol::Frame_t> written;
        unit.SetWriteObserver([&](const iol::Frame_t& frame, std::chrono::steady_clock::time_point) {
            if (frame.id == 51) return;  // no fixes are asked for, but a report may go
            std::lock_guard<std::mutex> hold(mutex);
            written.push_back(frame);
        });
        thr::Event_t abort(true, false);
        ios::SerialLink_t link(abort, path, 9600);
        link.Send(iol::Frame_t(10, Bytes_t{static_cast<std::uint8_t>(row.command), 0}), 1000);
        std::vector<iol::Frame_t> got;
        for (std::size_t i = 0; i < row.sent.size(); ++i) {
            iol::Frame_t frame;
            ASSERT_NO_THROW(link.Receive(frame, 2000)) << "block " << i;
            got.push_back(frame);
        }
        EXPECT_EQ(got, row.sent);
        // A copy sent after the unit's wait (300 ms) would be on the line by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        iol::Frame_t extra;
        EXPECT_THROW(link.Receive(extra, 50), glo::Timeout_t) << "a block came again: id " << extra.id;
        std::lock_guard<std::mutex> hold(mutex);
        EXPECT_EQ(written, row.sent);
    }
}

} // namespace
