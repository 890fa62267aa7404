// The serial line's blocks and the link protocol over an in-memory line, the test playing the
// unit. Byte vectors are worked out by hand from the block rules.

#include "ios/IOS_SerialLink.h"

#include "iol/IOL_Exception.h"
#include "SIM_MemoryPort.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using Bytes_t = std::vector<std::uint8_t>;

// A block on the line is DLE, id, size, payload, checksum, DLE, ETX, with DLE as 0x10 and ETX as
// 0x03. Id, size and checksum take one byte each, and a 0x10 in any field between the first DLE
// and the closing pair is sent twice. The label serves only the failure messages.
struct EncodeRow_t {
    const char* label;
    std::uint16_t id;
    Bytes_t payload;
    Bytes_t line;
    // A start DLE followed by a second DLE is dropped, so a block with id 16 never arrives.
    bool decodes = true;
};

// The checksum is what brings id, size and payload bytes to zero modulo 256, counting a doubled
// DLE once. For the ack of 254: 0x06 + 0x02 + 0xFE + 0x00 = 0x106, low byte 0x06, so the checksum
// is 0xFA.
const EncodeRow_t kEncodeRows[] = {
    {"product request", 254, {}, {0x10, 0xFE, 0x00, 0x02, 0x10, 0x03}},
    {"ack of 254", 6, {0xFE, 0x00}, {0x10, 0x06, 0x02, 0xFE, 0x00, 0xFA, 0x10, 0x03}},
    {"command 49", 10, {0x31, 0x00}, {0x10, 0x0A, 0x02, 0x31, 0x00, 0xC3, 0x10, 0x03}},
    {"payload DLE doubled", 10, {0x10, 0x00}, {0x10, 0x0A, 0x02, 0x10, 0x10, 0x00, 0xE4, 0x10, 0x03}},
    {"id DLE doubled", 16, {}, {0x10, 0x10, 0x10, 0x00, 0xF0, 0x10, 0x03}, false},
    {"checksum DLE doubled", 240, {}, {0x10, 0xF0, 0x00, 0x10, 0x10, 0x10, 0x03}},
    // 10 + 16 = 26: checksum 0xE6.
    {"size DLE doubled", 10, Bytes_t(16, 0), [] {
         // The size is 16, which is DLE itself, so it stands twice here; the sixteen zeros that
         // follow need no doubling.
         Bytes_t line{0x10, 0x0A, 0x10, 0x10};
         line.insert(line.end(), 16, 0);
         line.insert(line.end(), {0xE6, 0x10, 0x03});
         return line;
     }()},
    {"nak of 51", 21, {0x33}, {0x10, 0x15, 0x01, 0x33, 0xB7, 0x10, 0x03}},
    {"data request {7}", 28, {0x80, 0x00}, {0x10, 0x1C, 0x02, 0x80, 0x00, 0x62, 0x10, 0x03}},
};

TEST(IosBlock, EncodesAndDecodesTheWorkedBlocks)
{
    for (const auto& row : kEncodeRows) {
        const iol::Frame_t frame(row.id, row.payload);
        EXPECT_EQ(ios::EncodeBlock(frame), row.line) << row.label;
        if (!row.decodes) continue;
        // Every split of the line into two reads gives the same single frame.
        for (std::size_t split = 0; split <= row.line.size(); ++split) {
            // A fresh machine for each split, so nothing parsed from one split helps the next.
            // Splits at 0 and at the full length also feed an empty piece, which must change
            // nothing.
            ios::ByteMachine_t machine;
            machine.Feed(row.line.data(), split);
            machine.Feed(row.line.data() + split, row.line.size() - split);
            ASSERT_EQ(machine.GetQueued(), 1u) << row.label << " split " << split;
            EXPECT_EQ(machine.Pop(), frame) << row.label;
        }
    }
}

TEST(IosBlock, FullBlocksWithDoubledBytesArriveWholeInPiecesOfAnySize)
{
    // The largest payload, with DLE (doubled on the line) first, last, in runs and beside ETX.
    Bytes_t payload(255);
    // The order of the conditions matters: index 35 is divisible by both 5 and 7 and becomes DLE.
    // Indices 0 and 1 make a run of DLEs. Index 20 is DLE and 21 is 0x03, so the payload itself
    // holds the closing pair, and only the doubling keeps it from ending the block.
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = i % 5 == 0 || i % 17 == 1 ? 0x10 : i % 7 == 0 ? 0x03 : static_cast<std::uint8_t>(i);
    // Index 254 meets none of the conditions above, so the last byte has to be set to DLE by hand.
    // It then stands doubled right before the checksum.
    payload.back() = 0x10;
    const iol::Frame_t first(36, payload);
    const iol::Frame_t second(6, Bytes_t{36, 0});
    Bytes_t line = ios::EncodeBlock(first);
    const Bytes_t ack = ios::EncodeBlock(second);
    line.insert(line.end(), ack.begin(), ack.end());
    // Pieces of one byte part every doubled DLE and both closing pairs, so the machine has to
    // carry its state from feed to feed. The last size hands over both blocks at once, so a single
    // feed must queue two frames.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{256}, line.size()}) {
        ios::ByteMachine_t machine;
        for (std::size_t at = 0; at < line.size(); at += piece)
            machine.Feed(line.data() + at, std::min(piece, line.size() - at));
        ASSERT_EQ(machine.GetQueued(), 2u) << "pieces of " << piece;
        EXPECT_EQ(machine.Pop(), first) << "pieces of " << piece;
        EXPECT_EQ(machine.Pop(), second) << "pieces of " << piece;
    }
}

TEST(IosBlock, MachineDropsNoiseAndEmptyStartsAndKeepsFramesAfterABadBlock)
{
    // This sound block follows every prefix below and must come out whole, whatever the machine
    // made of the bytes before it.
    const Bytes_t good = ios::EncodeBlock(iol::Frame_t(69, "\x01\x02", 2));
    struct Row_t {
        const char* label;
        Bytes_t prefix;
        bool rejected;
        std::uint8_t rejectedId;
    } rows[] = {
        {"wake-up text", {'$', 'P', 'V', 'L', '\r', '\n'}, false, 0},
        {"DLE ETX", {0x10, 0x03}, false, 0},
        {"DLE DLE", {0x10, 0x10}, false, 0},
        {"bad checksum", {0x10, 0x33, 0x01, 0x05, 0x00, 0x10, 0x03}, true, 0x33},
        {"size disagrees", {0x10, 0x34, 0x02, 0x05, 0xC5, 0x10, 0x03}, true, 0x34},
        {"too short", {0x10, 0x35, 0x10, 0x03}, true, 0x35},
        {"DLE then other byte drops the block", {0x10, 0x33, 0x00, 0x10, 0x44}, false, 0},
    };
    // The rejected rows each break one rule. 0x33 + 0x01 + 0x05 = 0x39 calls for checksum 0xC7,
    // not 0x00. Block 0x34 has a correct checksum but announces two bytes and carries one. Block
    // 0x35 ends before any size or checksum.
    for (const auto& row : rows) {
        Bytes_t bytes = row.prefix;
        bytes.insert(bytes.end(), good.begin(), good.end());
        ios::ByteMachine_t machine;
        machine.Feed(bytes.data(), bytes.size());
        // A rejected block keeps its place in the queue: the first Pop throws with its id and uses
        // it up, so exactly the good frame is left afterwards. Noise and dropped starts leave no
        // entry, and the good frame is then first.
        if (row.rejected) {
            try {
                machine.Pop();
                ADD_FAILURE() << row.label << ": not rejected";
            } catch (const ios::BadRcvBlock_t& bad) {
                EXPECT_EQ(bad.GetBlockId(), row.rejectedId) << row.label;
            }
        }
        ASSERT_EQ(machine.GetQueued(), 1u) << row.label;
        EXPECT_EQ(machine.Pop().id, 69) << row.label;
    }
}

// A block taken as a reply (no frame made: how a sender reads acknowledgements) says what the
// frame of the same block says, whether the block is kept inline or as a frame.
TEST(IosBlock, ARepliesIdLengthAndFirstByteAreThoseOfItsFrame)
{
    // The id 16 row is left out because it never makes a block, and popping would find nothing to
    // compare.
    std::vector<Bytes_t> lines;
    for (const auto& row : kEncodeRows)
        if (row.decodes) lines.push_back(row.line);
    lines.push_back(ios::EncodeBlock(iol::Frame_t(6, Bytes_t{36, 0, 7, 8, 9})));  // past the inline bytes
    lines.push_back(ios::EncodeBlock(iol::Frame_t(74, Bytes_t(250, 0x10))));
    for (const Bytes_t& line : lines) {
        // Two machines get the same bytes because taking a block, as a frame or as a reply,
        // removes it from the queue.
        ios::ByteMachine_t frames, replies;
        frames.Feed(line.data(), line.size());
        replies.Feed(line.data(), line.size());
        const iol::Frame_t frame = frames.Pop();
        const ios::Reply_t reply = replies.PopReply();
        EXPECT_EQ(reply.blockId, frame.id);
        EXPECT_EQ(reply.length, frame.GetLength());
        // An empty payload has no first byte; the reply then gives 0, and the frame's bytes must
        // not be indexed.
        EXPECT_EQ(reply.first, frame.GetLength() == 0 ? 0 : frame.GetBytes()[0]) << frame.id;
        EXPECT_TRUE(replies.IsEmpty());
    }
    const Bytes_t bad{0x10, 0x06, 0x02, 0x24, 0x00, 0x00, 0x10, 0x03};  // checksum off
    ios::ByteMachine_t machine;
    machine.Feed(bad.data(), bad.size());
    try {
        machine.PopReply();
        ADD_FAILURE() << "a bad block taken as a reply";
    } catch (const ios::BadRcvBlock_t& e) {
        EXPECT_EQ(e.GetBlockId(), 6);
    }
    // The failed PopReply has consumed the bad block, so a caller that catches the error does not
    // meet it again.
    EXPECT_TRUE(machine.IsEmpty());
}

// The machine reuses a payload once its frame is gone: a frame still held keeps its bytes
// whatever comes after it, queued or popped.
TEST(IosBlock, AFrameStillHeldKeepsItsBytesWhenMoreBlocksCome)
{
    const iol::Frame_t a(36, Bytes_t(254, 0xA1)), b(36, Bytes_t(254, 0xB2)), c(36, Bytes_t(100, 0xC3));
    ios::ByteMachine_t machine;
    const auto feed = [&machine](const iol::Frame_t& frame) {
        const Bytes_t line = ios::EncodeBlock(frame);
        machine.Feed(line.data(), line.size());
    };
    feed(a);
    // This copy is held to the end of the test, so the payload of the first frame must not be
    // taken for b, c or the second a.
    const iol::Frame_t heldA = machine.Pop();
    feed(b);
    feed(c);
    // Not const, so that the assignment further down can release b while heldA lives on.
    iol::Frame_t gotB = machine.Pop();
    EXPECT_EQ(heldA, a);
    EXPECT_EQ(gotB, b);
    gotB = machine.Pop();  // b let go, its payload free again
    feed(a);
    EXPECT_EQ(gotB, c);
    EXPECT_EQ(machine.Pop(), a);
    EXPECT_EQ(heldA, a);
}

TEST(IosBlock, AnEndlessBlockIsBoundedAndRejected)
{
    ios::ByteMachine_t machine;
    Bytes_t bytes{0x10, 0x33};
    // Far more than the 255 payload bytes a one-byte size can announce, and with no DLE among
    // them, so only the machine's own bound can stop the gathering.
    bytes.insert(bytes.end(), 100000, 0x41);
    bytes.insert(bytes.end(), {0x10, 0x03});
    machine.Feed(bytes.data(), bytes.size());
    EXPECT_THROW(machine.Pop(), ios::BadRcvBlock_t);
}

// The unit's end of the line: reads and answers blocks.
class UnitEnd_t {
public:
    explicit UnitEnd_t(std::unique_ptr<sim::MemoryPort_t> port) : port_(std::move(port)) {}
    iol::Frame_t NextBlock(std::uint32_t timeout = 2000)
    {
        // The time-out goes to each read, not to the block as a whole. One read may bring several
        // blocks; those beyond the first stay queued in the machine for later calls, and the port
        // is read again only when the queue is empty.
        while (machine_.IsEmpty()) {
            const std::uint8_t* bytes = nullptr;
            const std::size_t n = port_->Read(bytes, timeout, never_);
            machine_.Feed(bytes, n);
        }
        return machine_.Pop();
    }
    void Send(const iol::Frame_t& frame) { SendRaw(ios::EncodeBlock(frame)); }
    void SendRaw(const Bytes_t& bytes) { port_->Write(bytes.data(), bytes.size(), 1000, never_); }
    // The acknowledged id travels as two bytes, low byte first. The high byte is fixed at 0, so
    // this serves only ids below 256, which is all a block can have.
    void Ack(std::uint16_t id) { Send(iol::Frame_t(ios::kAckId, Bytes_t{static_cast<std::uint8_t>(id), 0})); }
    // Answers a segment: 125 accepts, 126 refuses. The payload is the answered block's id, the id
    // of the frame being carried and the sequence, both ids low byte first. Reply(true, 123, 526,
    // 0) sends 123, 0, 0x0E, 0x02, 0.
    void Reply(bool positive, std::uint16_t answered, std::uint16_t packetId, std::uint8_t sequence)
    {
        Send(iol::Frame_t(positive ? 125 : 126,
                          Bytes_t{static_cast<std::uint8_t>(answered), 0, static_cast<std::uint8_t>(packetId & 0xFF),
                                  static_cast<std::uint8_t>(packetId >> 8), sequence}));
    }
    // A data block from the unit, and the host's acknowledgement of it.
    void SendAndExpectAck(const iol::Frame_t& frame)
    {
        Send(frame);
        // The acknowledgement must be the very next block from the host; a segment reply written
        // before it would fail here. A failed ASSERT leaves only this helper, and the calling test
        // runs on.
        const iol::Frame_t ack = NextBlock();
        ASSERT_EQ(ack.id, ios::kAckId);
        ASSERT_EQ(ack.GetBytes(), (Bytes_t{static_cast<std::uint8_t>(frame.id), 0}));
    }
    sim::MemoryPort_t& Port() { return *port_; }

private:
    std::unique_ptr<sim::MemoryPort_t> port_;
    ios::ByteMachine_t machine_;
    // Never set, so the unit's reads and writes are not ended by an abort.
    thr::Event_t never_;
};

struct LinkPair_t {
    LinkPair_t()
    {
        auto ends = sim::MemoryPort_t::MakePair();
        // Taken before the move, since ends.first is empty afterwards. The link owns the port, so
        // this pointer must not be used once the link is gone.
        hostPort = ends.first.get();
        link = std::make_unique<ios::SerialLink_t>(abort, std::move(ends.first), "memory");
        unit = std::make_unique<UnitEnd_t>(std::move(ends.second));
    }
    // Declared before link and so destroyed after it: the link is built on this event and must not
    // outlive it.
    thr::Event_t abort;
    sim::MemoryPort_t* hostPort = nullptr;
    std::unique_ptr<ios::SerialLink_t> link;
    std::unique_ptr<UnitEnd_t> unit;
};

TEST(IosSerialLink, SendWaitsForTheRightAckAndRetransmitsOnNak)
{
    LinkPair_t pair;
    // Send blocks until it is acknowledged, so it runs on its own thread while this one plays the
    // unit. An exception thrown there surfaces at sent.get().
    auto sent = std::async(std::launch::async, [&] { pair.link->Send(iol::Frame_t(10, Bytes_t{49, 0}), 2000); });
    EXPECT_EQ(pair.unit->NextBlock(), iol::Frame_t(10, Bytes_t{49, 0}));
    pair.unit->Ack(51);                                   // for another id: ignored
    pair.unit->Send(iol::Frame_t(ios::kNakId, Bytes_t{10}));  // retransmission follows
    EXPECT_EQ(pair.unit->NextBlock().id, 10);
    // Neither the foreign acknowledgement nor the retransmission may complete the send; only the
    // acknowledgement of id 10 below does.
    EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    pair.unit->Ack(10);
    sent.get();
}

TEST(IosSerialLink, ASilentUnitGetsTheFrameThreeTimesThenTheTimeOut)
{
    LinkPair_t pair;
    EXPECT_THROW(pair.link->Send(iol::Frame_t(10, Bytes_t{49, 0}), 40), glo::Timeout_t);
    const Bytes_t once = ios::EncodeBlock(iol::Frame_t(10, Bytes_t{49, 0}));
    Bytes_t thrice;
    for (int i = 0; i < 3; ++i) thrice.insert(thrice.end(), once.begin(), once.end());
    // GetWritten holds everything the host wrote, so equality also rules out a fourth attempt or
    // any stray byte between the three.
    EXPECT_EQ(pair.hostPort->GetWritten(), thrice);
}

TEST(IosSerialLink, CommandEightIsWrittenOnceWithoutWaiting)
{
    LinkPair_t pair;
    // Nobody answers here and there is no time-out, so a Send that waited for an acknowledgement
    // would hang the test.
    pair.link->Send(iol::Frame_t(10, Bytes_t{8, 0}), iol::kNoTimeout);
    EXPECT_EQ(pair.hostPort->GetWritten(), ios::EncodeBlock(iol::Frame_t(10, Bytes_t{8, 0})));
}

TEST(IosSerialLink, ReceiveAcknowledgesExceptId69AndNaksABadBlock)
{
    LinkPair_t pair;
    pair.unit->SendRaw({0x10, 0x33, 0x01, 0x05, 0x00, 0x10, 0x03});  // bad checksum
    pair.unit->Send(iol::Frame_t(69, "\x07", 1));
    pair.unit->Send(iol::Frame_t(51, "\x01\x02", 2));
    iol::Frame_t frame;
    // The first Receive meets the bad block, answers it with a nak and goes on to the next one;
    // the caller sees only the frame with id 69.
    pair.link->Receive(frame, 2000);
    EXPECT_EQ(frame, iol::Frame_t(69, "\x07", 1));
    pair.link->Receive(frame, 2000);
    EXPECT_EQ(frame, iol::Frame_t(51, "\x01\x02", 2));
    // The nak of 0x33 and the acknowledgement of 51 follow each other directly, which shows that
    // nothing was written for id 69. Both name the same number, as 0x33 is 51.
    EXPECT_EQ(pair.unit->NextBlock(), iol::Frame_t(ios::kNakId, Bytes_t{0x33}));
    EXPECT_EQ(pair.unit->NextBlock(), iol::Frame_t(ios::kAckId, Bytes_t{51, 0}));
}

TEST(IosSerialLink, SegmentedSendSplits300BytesAndAwaitsBothReplies)
{
    LinkPair_t pair;
    pair.link->segmented = true;
    Bytes_t payload(300);
    // As 7 is odd, the values repeat only after 256 bytes, so lost, swapped or shifted segment
    // data shows in the comparison at the end.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
    auto sent = std::async(std::launch::async, [&] { pair.link->Send(iol::Frame_t(526, payload), 2000); });
    const iol::Frame_t start = pair.unit->NextBlock();
    ASSERT_EQ(start.id, ios::kSegmentStartId);
    // A full block of 255 bytes: six of header and 249 of data. The header is the total length in
    // four bytes and the frame id in two, low bytes first: 300 is 44, 1, 0, 0 and 526 is 0x0E,
    // 0x02.
    ASSERT_EQ(start.GetLength(), 6u + 249u);
    EXPECT_EQ(Bytes_t(start.GetBytes().begin(), start.GetBytes().begin() + 6), (Bytes_t{44, 1, 0, 0, 0x0E, 0x02}));
    pair.unit->Ack(ios::kSegmentStartId);
    pair.unit->Reply(true, 123, 526, 0);
    // The unit's reply is a block like others and has to be acknowledged by the host; the next
    // segment comes only after that.
    EXPECT_EQ(pair.unit->NextBlock().id, ios::kAckId);
    const iol::Frame_t next = pair.unit->NextBlock();
    ASSERT_EQ(next.id, ios::kSegmentNextId);
    // One sequence byte, counted from 0, and the 51 bytes left of 300 after the first 249.
    ASSERT_EQ(next.GetLength(), 1u + 51u);
    EXPECT_EQ(next.GetBytes()[0], 0);
    pair.unit->Ack(ios::kSegmentNextId);
    pair.unit->Reply(true, 124, 526, 0);
    EXPECT_EQ(pair.unit->NextBlock().id, ios::kAckId);
    sent.get();
    Bytes_t joined(start.GetBytes().begin() + 6, start.GetBytes().end());
    joined.insert(joined.end(), next.GetBytes().begin() + 1, next.GetBytes().end());
    EXPECT_EQ(joined, payload);
}

TEST(IosSerialLink, AFrameThatFitsTheStartSegmentAwaitsNoReply)
{
    LinkPair_t pair;
    pair.link->segmented = true;
    // Id 300 does not fit a block's one-byte id, so even this short frame goes out as a start
    // segment, 6 + 100 = 106 bytes. The unit sends no reply 125, and Send must return on the
    // acknowledgement alone.
    auto sent = std::async(std::launch::async, [&] { pair.link->Send(iol::Frame_t(300, Bytes_t(100, 0x55)), 2000); });
    const iol::Frame_t start = pair.unit->NextBlock();
    EXPECT_EQ(start.GetLength(), 106u);
    pair.unit->Ack(ios::kSegmentStartId);
    sent.get();
}

TEST(IosSerialLink, LongFramesWithoutSegmentationFailBeforeAnythingIsWritten)
{
    LinkPair_t pair;
    // Each call breaks one limit of a single block: an id above 255, then a payload of 256 bytes.
    // Segmentation is off unless a test turns it on.
    EXPECT_THROW(pair.link->Send(iol::Frame_t(526), 100), iol::BadFrame_t);
    EXPECT_THROW(pair.link->Send(iol::Frame_t(20, Bytes_t(256)), 100), iol::BadFrame_t);
    EXPECT_TRUE(pair.hostPort->GetWritten().empty());
}

// Builds the payload of a start segment. The announced total is independent of the data put in, so
// a test can promise more than the segment holds, or a length no unit would send.
Bytes_t SegmentStart(std::uint32_t total, std::uint16_t packetId, std::size_t dataBytes)
{
    Bytes_t bytes{static_cast<std::uint8_t>(total), static_cast<std::uint8_t>(total >> 8),
                  static_cast<std::uint8_t>(total >> 16), static_cast<std::uint8_t>(total >> 24),
                  static_cast<std::uint8_t>(packetId), static_cast<std::uint8_t>(packetId >> 8)};
    bytes.insert(bytes.end(), dataBytes, 0xAB);
    return bytes;
}

TEST(IosSerialLink, SegmentedReceiveReassemblesAndRefusesARepeatedSequence)
{
    LinkPair_t pair;
    iol::Frame_t frame;
    auto received = std::async(std::launch::async, [&] { pair.link->Receive(frame, 2000); });
    // The total of 513 is shared out as 249 bytes in the start segment, 254 in a full continuation
    // and 10 in the last. Id 525 is 0x0D, 0x02 in the replies.
    pair.unit->SendAndExpectAck(iol::Frame_t(123, SegmentStart(249 + 254 + 10, 525, 249)));
    EXPECT_EQ(pair.unit->NextBlock(), iol::Frame_t(125, Bytes_t{123, 0, 0x0D, 0x02, 0}));
    pair.unit->Ack(125);
    Bytes_t next(255, 0xCD);
    next[0] = 0;
    pair.unit->SendAndExpectAck(iol::Frame_t(124, next));
    EXPECT_EQ(pair.unit->NextBlock(), iol::Frame_t(125, Bytes_t{124, 0, 0x0D, 0x02, 0}));
    pair.unit->Ack(125);
    pair.unit->SendAndExpectAck(iol::Frame_t(124, Bytes_t(11, 0)));  // sequence 0 again
    // The refusal carries sequence 1, the one the host expected, not the 0 it was sent.
    EXPECT_EQ(pair.unit->NextBlock(), iol::Frame_t(126, Bytes_t{124, 0, 0x0D, 0x02, 1}));
    pair.unit->Ack(126);
    EXPECT_THROW(received.get(), iol::BadFrame_t);

    // The same link must work again after the refusal, with nothing left over from the broken
    // frame. All three bytes fit the start segment, so Receive returns without the unit
    // acknowledging any reply.
    auto good = std::async(std::launch::async, [&] { pair.link->Receive(frame, 2000); });
    pair.unit->SendAndExpectAck(iol::Frame_t(123, SegmentStart(3, 525, 3)));
    good.get();
    EXPECT_EQ(frame, iol::Frame_t(525, Bytes_t{0xAB, 0xAB, 0xAB}));
}

TEST(IosSerialLink, SegmentedReceiveRefusesAStrayContinuationAndAHugeTotal)
{
    LinkPair_t pair;
    iol::Frame_t frame;
    // A continuation with no start before it. The line holds the block until Receive runs, so no
    // second thread is needed; the block is still acknowledged although Receive throws.
    pair.unit->Send(iol::Frame_t(124, Bytes_t{0, 1, 2}));
    EXPECT_THROW(pair.link->Receive(frame, 2000), iol::BadFrame_t);
    EXPECT_EQ(pair.unit->NextBlock().id, ios::kAckId);

    auto received = std::async(std::launch::async, [&] { pair.link->Receive(frame, 2000); });
    // Announces nearly 4 GB but brings 10 bytes. The host must refuse on the announced total, with
    // a 126 for the start segment, rather than wait for the rest.
    pair.unit->SendAndExpectAck(iol::Frame_t(123, SegmentStart(0xFFFFFFF0u, 525, 10)));
    EXPECT_EQ(pair.unit->NextBlock(), iol::Frame_t(126, Bytes_t{123, 0, 0x0D, 0x02, 0}));
    pair.unit->Ack(126);
    EXPECT_THROW(received.get(), iol::BadFrame_t);
}

TEST(IosSerialLink, TheAbortEventEndsAWaitingReceive)
{
    LinkPair_t pair;
    iol::Frame_t frame;
    auto received = std::async(std::launch::async, [&] { pair.link->Receive(frame, iol::kNoTimeout); });
    // Gives the other thread time to be waiting inside Receive. With no time-out, only the abort
    // can end that wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pair.abort.Set();
    EXPECT_THROW(received.get(), glo::Terminate_t);
}

// A block begun just before the time-out and never finished: the wait ends at the time-out, not
// a whole time-out after the last byte.
TEST(IosSerialLink, BytesThatNeverMakeABlockEndTheWaitAtTheTimeOut)
{
    LinkPair_t pair;
    constexpr auto kTimeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    auto received = std::async(std::launch::async, [&] {
        iol::Frame_t frame;
        pair.link->Receive(frame, static_cast<std::uint32_t>(kTimeout.count()));
    });
    // The two bytes go out about 250 ms into the wait of 300. Were the time-out counted anew from
    // the last byte, the wait would end near 550 ms, beyond the limit of 450 checked below.
    std::this_thread::sleep_for(kTimeout - std::chrono::milliseconds(50));
    pair.unit->SendRaw(Bytes_t{ios::kDle, 34});
    EXPECT_THROW(received.get(), glo::Timeout_t);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, kTimeout);
    EXPECT_LT(waited, kTimeout + std::chrono::milliseconds(150));
}

} // namespace

