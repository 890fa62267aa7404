#ifndef IOA_FILESENDER_H
#define IOA_FILESENDER_H
// IOA_FileSender.h - sending a device map image to the unit as a region: the start naming the
// region, the unit's status, the bytes in data packets that carry their offset (runs of 0xFF at
// the ends of each chunk are left out: the unit's memory reads as 0xFF where nothing was
// written), and the completion.

#include "ioa/IOA_Channel.h"
#include "ioa/IOA_Phase.h"
#include "iol/IOL_Packet.h"

#include <cstdint>
#include <istream>
#include <vector>

namespace ios {
class SerialLink_t;
}

namespace ioa {

enum : std::uint16_t { kPidRgnData = 36, kPidRgnCmplt = 45, kPidRgnStatus = 74, kPidRgnStart = 75 };

class RgnStart_t : public iol::Packet_t {
public:
    explicit RgnStart_t(std::uint16_t region = 0) : iol::Packet_t(kPidRgnStart), region(region) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::uint16_t region;
};

// 0: the unit takes the region; 1 to 11: it does not.
class RgnStatus_t : public iol::Packet_t {
public:
    explicit RgnStatus_t(std::int32_t status = 0) : iol::Packet_t(kPidRgnStatus), status(status) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::int32_t status;
};

class RgnData_t : public iol::Packet_t {
public:
    RgnData_t() : iol::Packet_t(kPidRgnData) {}
    RgnData_t(std::uint32_t offset, const std::uint8_t* bytes, std::size_t count)
        : iol::Packet_t(kPidRgnData), offset(offset), data(bytes, bytes + count) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    // The offset of a data frame, checked as Read checks it; its bytes follow from the fifth on.
    static std::uint32_t ReadOffset(const iol::Frame_t& frame);
    // A data frame's payload into out (its room is kept): the offset, then the bytes.
    static void WritePayload(std::uint32_t offset, const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out);
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> data;
};

class RgnCmplt_t : public iol::Packet_t {
public:
    explicit RgnCmplt_t(std::uint16_t region = 0) : iol::Packet_t(kPidRgnCmplt), region(region) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::uint16_t region;
};

// The stream's length in bytes; its position and state are kept.
std::uint64_t MeasureStream(std::istream& file);

// The data packets of an image in order, made one at a time: each chunk without the runs of
// 0xFF at its ends, in one packet, or two where it crosses a 64 KiB block of the image.
class RegionPackets_t {
public:
    RegionPackets_t(std::istream& file, std::uint64_t length, std::size_t chunk);
    // Makes the next packet; false when none is left. iol::Abort_t (code 0) when the file
    // cannot be read.
    bool Next();
    // The packet's payload (offset and bytes), valid until the next call.
    const std::vector<std::uint8_t>& Payload() const noexcept { return payload_; }
    // The image bytes done once the packet has gone.
    std::uint32_t Done() const noexcept { return done_; }

private:
    struct Span_t {
        std::uint32_t offset;
        std::size_t at;  // in the chunk
        std::size_t count;
    };
    void ReadChunk();
    void AddSpan(std::uint32_t offset, std::size_t at, std::size_t count);

    std::istream* file_;
    std::uint64_t remaining_;
    std::vector<std::uint8_t> chunk_;
    std::vector<std::uint8_t> payload_;
    std::uint32_t chunkEnd_ = 0;
    Span_t spans_[2] = {};
    std::size_t spanIndex_ = 0;
    std::size_t spanCount_ = 0;
    std::uint32_t done_ = 0;
};

class FileSender_t {
public:
    // A USB or serial link; any other is refused when the first data packet goes.
    explicit FileSender_t(iol::Link_t& link) : link_(&link) {}

    // The whole exchange. A cancel (glo::Terminate_t) or the unit's refusal (iol::Abort_t: 1 a
    // status during the data, 2 the region refused, 0 the file could not be read) sends the
    // completion on the way out; link failures pass as they are.
    void Send(std::uint16_t region, std::istream& file, Progress_t& progress);

    // The data bytes of one chunk on this link.
    std::size_t ChunkLength() const;

private:
    void SendStart(std::uint16_t region);
    void AwaitStatus(Progress_t& progress);
    void SendRegionChunks(std::istream& file, std::uint64_t length, Progress_t& progress);
    void SendOverSerial(ios::SerialLink_t& serial, RegionPackets_t& packets, Progress_t& progress);
    void SendOverUsb(RegionPackets_t& packets, Progress_t& progress);
    void SendPacketUnacknowledged(const iol::Packet_t& packet) noexcept;

    iol::Link_t* link_;
};

// Sends the image as the region over the channel's link.
void SendRegionFile(Channel_t& channel, std::uint16_t region, std::istream& file, Progress_t& progress);

} // namespace ioa

#endif
