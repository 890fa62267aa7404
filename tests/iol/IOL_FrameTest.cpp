// Frames, frame streams, the packet receive loop and the frame dump.

#include "iol/IOL_Exception.h"
#include "iol/IOL_Link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace {

TEST(IolFrame, CopiesShareThePayloadAndKeepItAlive)
{
    iol::Frame_t* original = new iol::Frame_t(51, "abc", 3);
    iol::Frame_t copy = *original;
    EXPECT_EQ(copy.data.Get(), original->data.Get());
    delete original;
    ASSERT_EQ(copy.GetLength(), 3u);
    EXPECT_EQ(copy.GetBytes()[2], 'c');
}

TEST(IolFrame, StreamRemainderBecomesThePayloadAndAFailedStreamGivesNone)
{
    iol::Frame_t source(7, "\x01\x02\x03\x04", 4);
    iol::FrameStream_t stream(source);
    std::uint16_t first = 0;
    stream.Get(first);
    EXPECT_EQ(first, 0x0201);
    iol::Frame_t rest(9, stream);
    EXPECT_EQ(rest.GetBytes(), (std::vector<std::uint8_t>{3, 4}));

    iol::FrameStream_t shortStream(iol::Frame_t(7, "\x01", 1));
    std::uint32_t tooWide = 0;
    shortStream.Get(tooWide);
    EXPECT_TRUE(shortStream.fail());
    EXPECT_EQ(iol::Frame_t(9, shortStream).GetLength(), 0u);
}

TEST(IolFrame, DumpHasOffsetsHexAndPaddedCharacters)
{
    std::string bytes = "ABCDEFGHIJKLMNOP\x01Z";
    std::ostringstream out;
    iol::BadFrame_t::DescribeFrame(iol::Frame_t(300, bytes.data(), bytes.size()), out);
    const std::string expected =
        "Frame: (ID,DATA)\n"
        "ID: 300\n"
        "0000: 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50   ABCDEFGHIJKLMNOP\n"
        "0010: 01 5a " + std::string(14 * 3, ' ') + "  .Z\n";
    EXPECT_EQ(out.str(), expected);

    std::ostringstream empty;
    iol::DumpFrameBytes(nullptr, 0, empty);
    EXPECT_EQ(empty.str(), "");
}

// A packet of one 16-bit value, read by the common pattern.
class WordPacket_t : public iol::Packet_t {
public:
    WordPacket_t() : iol::Packet_t(20) {}
    void Read(const iol::Frame_t& frame) override
    {
        iol::Packet_t::Read(frame);
        iol::FrameStream_t stream(frame);
        stream.Get(value);
        CheckRead(stream, frame, __FILE__, __LINE__);
    }
    std::uint16_t value = 0;
};

TEST(IolPacket, AShortPayloadIsABadFrameWhoseMessageDescribesIt)
{
    WordPacket_t packet;
    try {
        packet.Read(iol::Frame_t(20, "\x05", 1));
        FAIL() << "no exception";
    } catch (const iol::BadFrame_t& bad) {
        EXPECT_EQ(std::string(bad.what()).rfind("Frame: (ID,DATA)\nID: 20\n", 0), 0u) << bad.what();
    }
    EXPECT_THROW(packet.Read(iol::Frame_t(21, "\x05\x00", 2)), glo::Assert_t);
    EXPECT_EQ(iol::Packet_t(254).Write(), iol::Frame_t(254));
}

// A link that hands out the same frame every few milliseconds.
class ChattyLink_t : public iol::Link_t {
public:
    ChattyLink_t(const thr::Event_t& abort, iol::Frame_t frame) : iol::Link_t(abort), frame_(frame) {}
    void Receive(iol::Frame_t& frame, std::uint32_t) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++received;
        if (received == switchAt) frame_ = iol::Frame_t(20, "\x34\x12", 2);
        frame = frame_;
    }
    void Send(const iol::Frame_t&, std::uint32_t) override {}
    int received = 0;
    int switchAt = -1;

private:
    iol::Frame_t frame_;
};

TEST(IolLink, ReceivePacketTimesOutOverFramesOfOtherIdsAndTakesTheRightOne)
{
    thr::Event_t abort;
    ChattyLink_t link(abort, iol::Frame_t(51));
    WordPacket_t packet;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(link.ReceivePacket(packet, 60), glo::Timeout_t);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_GT(link.received, 3);

    ChattyLink_t patient(abort, iol::Frame_t(51));
    patient.switchAt = 30;  // well past any accidental limit
    patient.ReceivePacket(packet, iol::kNoTimeout);
    EXPECT_EQ(packet.value, 0x1234);
}

} // namespace
