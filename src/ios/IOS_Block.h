#ifndef IOS_BLOCK_H
#define IOS_BLOCK_H
// IOS_Block.h - the serial line's block format and the two halves that speak it: the
// transmitter that frames, stuffs and checksums a block, and the byte machine that collects
// blocks from whatever the port delivers.
//
// A block on the line:  DLE id size payload[size] checksum DLE ETX
// Every id, size, payload or checksum byte equal to DLE is sent twice. The checksum makes
// id + size + payload + checksum 0 modulo 256.

#include "glo/GLO_Exception.h"
#include "iol/IOL_Frame.h"
#include "spo/SPO_Port.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ios {

enum : std::uint8_t { kDle = 0x10, kEtx = 0x03 };

enum : std::uint16_t {
    kAckId = 6,
    kNakId = 21,
    kUnacknowledgedId = 69,
    kSegmentStartId = 123,
    kSegmentNextId = 124,
    kPositiveReplyId = 125,
    kNegativeReplyId = 126,
};

constexpr std::uint32_t kWriteTimeout = 2000;
constexpr int kSendAttempts = 3;
constexpr std::size_t kFirstSegment = 249;
constexpr std::size_t kNextSegment = 254;
// id + size + 255 payload bytes + checksum.
constexpr std::size_t kLargestBlock = 258;

class Exception_t : public glo::CommunicationsError_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {})
        : glo::CommunicationsError_t(sourceFile, line, std::move(message))
    {
    }
};

// The unit rejected a segment of a segmented transfer.
class TransAbort_t : public Exception_t {
public:
    using Exception_t::Exception_t;
};

// A collected block failed its check; keeps the block's first byte.
class BadRcvBlock_t : public Exception_t {
public:
    BadRcvBlock_t(const char* sourceFile, unsigned line, std::uint8_t blockId)
        : Exception_t(sourceFile, line), blockId_(blockId)
    {
    }
    std::uint8_t GetBlockId() const noexcept { return blockId_; }

private:
    std::uint8_t blockId_;
};

// Asserts that the frame fits one block: id below 256, payload below 256 bytes.
const iol::Frame_t& AssertFitsBlock(const iol::Frame_t& frame);

// A frame that fits one block (asserted).
class LowLevelFrame_t : public iol::Frame_t {
public:
    explicit LowLevelFrame_t(const iol::Frame_t& frame);
    LowLevelFrame_t(std::uint8_t blockId, iol::FrameStream_t& stream);
};

// The bytes of one block on the line; the other forms put them into out (its room is kept).
std::vector<std::uint8_t> EncodeBlock(const iol::Frame_t& frame);
void EncodeBlock(const iol::Frame_t& frame, std::vector<std::uint8_t>& out);
void EncodeBlock(std::uint8_t blockId, const std::uint8_t* payload, std::uint8_t length, std::vector<std::uint8_t>& out);

// Writes blocks on the port. The last block written is kept, so that it can go again as it
// was, and the next can be encoded ahead (Prepare) while the line carries something else.
// Acknowledgements and refusals have a buffer of their own: they never replace the kept block.
class Transmitter_t {
public:
    Transmitter_t(spo::PortIntf_t& port, const thr::Event_t& abort);
    void Transmit(const iol::Frame_t& frame, std::uint32_t writeTimeout);
    // A short block (an acknowledgement, a refusal) straight from its bytes.
    void TransmitReply(std::uint8_t blockId, const std::uint8_t* payload, std::uint8_t length, std::uint32_t writeTimeout);
    // Encodes the block that TransmitPrepared writes.
    void Prepare(std::uint8_t blockId, const std::uint8_t* payload, std::uint8_t length);
    void TransmitPrepared(std::uint32_t writeTimeout);
    // The last block of Transmit or TransmitPrepared once more.
    void Retransmit(std::uint32_t writeTimeout);
    // The id of that block.
    std::uint8_t GetSentId() const noexcept { return sentId_; }

private:
    void Write(const std::vector<std::uint8_t>& bytes, std::uint32_t writeTimeout);

    spo::PortIntf_t* port_;
    thr::Event_t abort_;
    std::vector<std::uint8_t> sent_;
    std::vector<std::uint8_t> prepared_;
    std::vector<std::uint8_t> reply_;
    std::uint8_t sentId_ = 0;
    std::uint8_t preparedId_ = 0;
};

// What a sender waits for of a block: its id and its first payload byte (0 when it has none).
struct Reply_t {
    std::uint8_t blockId = 0;
    std::uint8_t length = 0;
    std::uint8_t first = 0;
};

// The byte machine. A block that fails its check is queued as an error in its place among the
// frames; the bytes after it go on feeding the machine.
class ByteMachine_t {
public:
    void Feed(const std::uint8_t* bytes, std::size_t count);
    bool IsEmpty() const noexcept { return head_ == tail_; }
    // The oldest frame; a rejected block in its place throws BadRcvBlock_t (and is removed).
    iol::Frame_t Pop();
    // The same taken as a reply, without making a frame of it.
    Reply_t PopReply();
    std::size_t GetQueued() const noexcept { return tail_ - head_; }
    // Every byte fed so far, blocks or not (a port that answers with what is no block).
    std::uint64_t GetFed() const noexcept { return fed_; }

private:
    // One block: its bytes (id through checksum, unstuffed) collected in place as they come,
    // then checked and waiting to be taken. A frame is made of it when it is taken.
    struct Entry_t {
        Entry_t() {}  // the bytes are written before they are read: not cleared first
        void Store(std::uint8_t byte);
        // The bytes as if stored one by one.
        void Store(const std::uint8_t* run, std::size_t count);
        // Length, size byte and checksum.
        bool Check() const;
        std::uint8_t BlockId() const noexcept { return used == 0 ? 0 : bytes[0]; }
        // Of a block that passed its check.
        std::uint8_t Length() const noexcept { return bytes[1]; }
        const std::uint8_t* Payload() const noexcept { return bytes + 2; }

        std::uint16_t used = 0;
        bool overflow = false;  // more bytes arrived than any block can hold
        bool rejected = false;
        std::uint8_t bytes[kLargestBlock];
    };
    // The oldest entry, after the rejected block it may be has been thrown (and removed).
    Entry_t& Front();
    void PopFront() noexcept { ++head_; }
    void Feed(std::uint8_t byte);
    // A block begins: the entry after the waiting ones collects it.
    void Begin();
    void Finish();

    int state_ = 0;
    std::uint64_t fed_ = 0;
    // The entries from head_ to tail_ wait, oldest first; while a block is being collected
    // (states 2 and 3) the entry at tail_ holds its bytes. The room of taken ones is used
    // again.
    std::vector<Entry_t> queue_;
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
    // The payload of the last frame made, used again once its frame is gone (the simulated
    // unit and the host each take a whole image this way, a block at a time).
    glo::SmartPtr_t<iol::Frame_t::Data_t> spare_;
};

class Receiver_t {
public:
    Receiver_t(spo::PortIntf_t& port, const thr::Event_t& abort) : port_(&port), abort_(abort.Duplicate()) {}
    // The oldest complete frame, reading the port until one is there (bounded by timeout).
    iol::Frame_t GetFrame(std::uint32_t timeout);
    // The same taken as a reply.
    Reply_t GetReply(std::uint32_t timeout);
    ByteMachine_t& GetMachine() noexcept { return machine_; }

private:
    void AwaitBlock(std::uint32_t timeout);

    spo::PortIntf_t* port_;
    thr::Event_t abort_;
    ByteMachine_t machine_;
};

} // namespace ios

#endif
