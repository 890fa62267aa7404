// Frames, frame streams, the packet receive loop and the frame dump.

#include "iol/IOL_Exception.h"
#include "iol/IOL_Link.h"

#include <gtest/gtest.h>

#include "bin/BIN_Stream.h"

#include <chrono>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

namespace {

TEST(IolFrame, CopiesShareThePayloadAndKeepItAlive)
{
    // Made on the heap so that it can be destroyed before the copy is read; a copy that merely
    // pointed into it would be left dangling.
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
    // The new payload starts at the read position: the two bytes already taken as 0x0201 are left
    // out.
    iol::Frame_t rest(9, stream);
    EXPECT_EQ(rest.GetBytes(), (std::vector<std::uint8_t>{3, 4}));

    // This frame is a temporary and ends with the statement, so the stream has to keep the payload
    // alive by itself.
    iol::FrameStream_t shortStream(iol::Frame_t(7, "\x01", 1));
    std::uint32_t tooWide = 0;
    shortStream.Get(tooWide);
    EXPECT_TRUE(shortStream.fail());
    // One byte is still there, but a failed stream has no trustworthy position, so nothing is
    // taken from it.
    EXPECT_EQ(iol::Frame_t(9, shortStream).GetLength(), 0u);
}

TEST(IolFrame, DumpHasOffsetsHexAndPaddedCharacters)
{
    std::string bytes = "ABCDEFGHIJKLMNOP\x01Z";
    std::ostringstream out;
    iol::BadFrame_t::DescribeFrame(iol::Frame_t(300, bytes.data(), bytes.size()), out);
    // 18 bytes fill one row of 16 and put two in the next. Its 14 missing bytes are padded with
    // three blanks each, which keeps the character column in line; the unprintable 0x01 shows as a
    // dot.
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

// The frame stream behaves as the standard-library string stream it replaced (a raw byte stream
// over std::stringbuf, opened for reading and writing): the same random sequence of reads, writes,
// texts, seeks and failures leaves both with the same bytes, values and state.
class StreamPair_t {
public:
    StreamPair_t() = default;
    explicit StreamPair_t(const iol::Frame_t& frame)
        : ours(frame), theirs(std::string(frame.GetBytes().begin(), frame.GetBytes().end()))
    {
    }

    // Draws one operation and applies it to both streams with the same arguments. Values are drawn
    // once and shared; a separate draw for each stream would make them differ for no fault of
    // either.
    void Step(std::mt19937& random)
    {
        switch (random() % 12) {
        case 0: Number<std::uint8_t>(random); break;
        case 1: Number<std::uint16_t>(random); break;
        case 2: Number<std::int32_t>(random); break;
        case 3: Number<double>(random); break;
        case 4: {
            std::vector<char> bytes(random() % 300);
            for (char& c : bytes) c = static_cast<char>(random());
            ours.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            theirs.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            break;
        }
        case 5: {
            const std::size_t n = random() % 64;
            // The filler shows how much a short read delivered: the untouched tail must be the
            // same length in both.
            std::string a(n, '?'), b(n, '?');
            ours.read(a.data(), static_cast<std::streamsize>(n));
            theirs.read(b.data(), static_cast<std::streamsize>(n));
            EXPECT_EQ(a, b);
            break;
        }
        case 6: {
            std::string text(random() % 20, 'z');
            // Half the texts hold a zero in the middle, where writing up to the zero and writing
            // the whole text would give different bytes.
            if (random() % 2) text += std::string(1, '\0') + "tail";
            ours.PutZString(text);
            bin::WriteZString(theirs, text);
            break;
        }
        case 7: {
            // A preset text reveals whether a failed read clears the string or leaves it, and both
            // must do the same.
            std::string a = "old", b = "old";
            ours.GetZString(a);
            bin::ReadZString(theirs, b);
            EXPECT_EQ(a, b);
            break;
        }
        case 8: {
            // Goes up to two past the end, so that seeks which can't succeed are compared too.
            const std::size_t at = random() % (theirs.str().size() + 3);
            ours.seekg(at);
            theirs.seekg(static_cast<std::streamoff>(at));
            break;
        }
        case 9:
            // Thinned to one draw in four, since a failed stream ignores reads and writes until it
            // is cleared and most steps would then test nothing.
            if (random() % 4 == 0) ours.setstate(std::ios::failbit), theirs.setstate(std::ios::failbit);
            break;
        case 10:
            ours.clear();
            theirs.clear();
            break;
        default: {
            bool a = false, b = false;
            std::uint8_t byte = 0;
            ours.GetBool(a);
            // Stands in for a bool read on the standard stream: one byte, true if not zero, and
            // false kept when the read fails.
            bin::ReadLE(theirs, byte);
            if (theirs.good()) b = byte != 0;
            EXPECT_EQ(a, b);
        }
        }
    }
    // The fatal assertions leave only this function, so the caller has to look for a failure
    // itself before the next step.
    void Compare(int step) const
    {
        ASSERT_EQ(ours.rdstate(), theirs.rdstate()) << step;
        ASSERT_EQ(ours.str(), theirs.str()) << step;
    }

    iol::FrameStream_t ours;
    bin::basic_stringstream theirs;

private:
    template <class T>
    void Number(std::mt19937& random)
    {
        if (random() % 2) {
            const T value = static_cast<T>(random());
            ours.Put(value);
            bin::WriteLE(theirs, value);
            return;
        }
        // Both start at 7, so a failed read that changes the value on one side only is caught.
        T a = 7, b = 7;
        ours.Get(a);
        bin::ReadLE(theirs, b);
        EXPECT_EQ(a, b);
    }
};

TEST(IolFrame, StreamActsAsTheStringStreamItReplaced)
{
    // The fixed seed makes each run repeat the same sequence, so a failing step can be reproduced.
    std::mt19937 random(50);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> payload(round % 3 == 0 ? 0 : random() % 400);
        for (auto& byte : payload) byte = static_cast<std::uint8_t>(random() % 4);  // NULs are common
        const iol::Frame_t frame(1, payload);
        // Odd rounds start from the frame's bytes and even ones from an empty stream.
        std::unique_ptr<StreamPair_t> pair(round % 2 ? new StreamPair_t(frame) : new StreamPair_t);
        for (int step = 0; step < 40; ++step) {
            pair->Step(random);
            pair->Compare(step);
            if (testing::Test::HasFatalFailure()) return;
        }
        // What is left becomes a frame alike from both; the frame read from stays as it was.
        bin::basic_stringstream& theirs = pair->theirs;
        std::string rest;
        // The position of a failed stream is -1, which would make a wild offset for substr; the
        // remainder then stays empty, as the frame stream's must.
        if (!theirs.fail()) {
            const auto at = theirs.tellg();
            rest = theirs.str().substr(static_cast<std::size_t>(at));
        }
        EXPECT_EQ(pair->ours.GetRemaining(), rest.size());
        EXPECT_EQ(iol::Frame_t(2, pair->ours), iol::Frame_t(2, rest.data(), rest.size()));
        // Frames share their payload, so writes through the stream must go to bytes of its own.
        EXPECT_EQ(frame.GetBytes(), payload);
    }
}

// A packet of one 16-bit value, read by the common pattern.
class WordPacket_t : public iol::Packet_t {
public:
    WordPacket_t() : iol::Packet_t(20) {}
    void Read(const iol::Frame_t& frame) override
    {
        // The base class checks the frame's id first; a wrong id is a caller's mistake and raises
        // Assert_t, unlike a short payload.
        iol::Packet_t::Read(frame);
        iol::FrameStream_t stream(frame);
        stream.Get(value);
        // Without this check a short payload would pass unnoticed, with the value not read.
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
        // Searching backwards from position 0 can match only there, so this tests how the message
        // starts.
        EXPECT_EQ(std::string(bad.what()).rfind("Frame: (ID,DATA)\nID: 20\n", 0), 0u) << bad.what();
    }
    EXPECT_THROW(packet.Read(iol::Frame_t(21, "\x05\x00", 2)), glo::Assert_t);
    EXPECT_EQ(iol::Packet_t(254).Write(), iol::Frame_t(254));
}

// A link that hands out the same frame every few milliseconds.
class ChattyLink_t : public iol::Link_t {
public:
    ChattyLink_t(const thr::Event_t& abort, iol::Frame_t frame) : iol::Link_t(abort), frame_(frame) {}
    // Pays no heed to the time-out it is given and always delivers, so only a limit kept by the
    // caller can end a wait.
    void Receive(iol::Frame_t& frame, std::uint32_t) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++received;
        // The count starts at 1, so the default of -1 never switches; from the chosen frame on,
        // the id 20 packet is sent.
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
    // Frames come about every 5 ms, so a time-out restarted at each one would never run out; the
    // 60 ms must cover the whole wait.
    EXPECT_THROW(link.ReceivePacket(packet, 60), glo::Timeout_t);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_GT(link.received, 3);

    ChattyLink_t patient(abort, iol::Frame_t(51));
    // 30 frames take at least 150 ms, longer than the 60 ms limit above.
    patient.switchAt = 30;  // well past any accidental limit
    patient.ReceivePacket(packet, iol::kNoTimeout);
    EXPECT_EQ(packet.value, 0x1234);
}

} // namespace
