// IOA_FileSender.cpp - the region upload.

#include "ioa/upload/IOA_FileSender.h"

#include "ioa/IOA_Packet.h"
#include "ios/IOS_SerialLink.h"
#include "iou/IOU_UsbLink.h"
#include "iol/IOL_Exception.h"

#include <algorithm>

namespace ioa {
namespace {

constexpr std::size_t kSerialChunk = 250;
constexpr std::uint64_t kLargestImage = 0xFFFFFFFFu;  // offsets are 32-bit

template <class T>
T ReadValue(const iol::Frame_t& frame, std::uint16_t id, const char* source)
{
    glo::Assert(frame.id == id, source, __LINE__);
    iol::FrameStream_t in(frame);
    T value{};
    in.Get(value);
    if (in.fail()) throw iol::BadFrame_t(frame, source, __LINE__);
    return value;
}

template <class T>
iol::Frame_t WriteValue(std::uint16_t id, T value, const char* source)
{
    iol::FrameStream_t out;
    out.Put(value);
    glo::Assert(out.good(), source, __LINE__);
    return iol::Frame_t(id, out);
}

// The number of 0xFF bytes at one end, rounded down to an even number.
std::size_t EvenRun(const std::uint8_t* first, const std::uint8_t* last)
{
    std::size_t n = 0;
    if (first <= last)
        for (const std::uint8_t* p = first; p != last + 1 && *p == 0xFF; ++p) ++n;
    return n & ~std::size_t{1};
}

std::size_t TrailingRun(const std::uint8_t* bytes, std::size_t n)
{
    std::size_t run = 0;
    while (run < n && bytes[n - 1 - run] == 0xFF) ++run;
    if (run == n) return 0;  // an all-0xFF chunk is left out by its leading run
    return run & ~std::size_t{1};
}

} // namespace

void RgnStart_t::Read(const iol::Frame_t& frame)
{
    region = ReadValue<std::uint16_t>(frame, id, "IOA_RgnStart");
}

iol::Frame_t RgnStart_t::Write() const
{
    return WriteValue(id, region, "IOA_RgnStart");
}

void RgnStatus_t::Read(const iol::Frame_t& frame)
{
    const auto value = ReadValue<std::int16_t>(frame, id, "IOA_RgnStatus");
    if (value < 0 || value > 11) throw iol::BadFrame_t(frame, "IOA_RgnStatus", __LINE__);
    status = value;
}

iol::Frame_t RgnStatus_t::Write() const
{
    return WriteValue(id, static_cast<std::int16_t>(status), "IOA_RgnStatus");
}

std::uint32_t RgnData_t::ReadOffset(const iol::Frame_t& frame)
{
    return ReadValue<std::uint32_t>(frame, kPidRgnData, "IOA_RgnData");
}

void RgnData_t::Read(const iol::Frame_t& frame)
{
    offset = ReadOffset(frame);
    data.assign(frame.GetBytes().begin() + 4, frame.GetBytes().end());
}

void RgnData_t::WritePayload(std::uint32_t offset, const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out)
{
    out.resize(4 + count);
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
    std::copy(bytes, bytes + count, out.begin() + 4);
}

iol::Frame_t RgnData_t::Write() const
{
    std::vector<std::uint8_t> bytes;
    WritePayload(offset, data.data(), data.size(), bytes);
    return iol::Frame_t(id, std::move(bytes));
}

void RgnCmplt_t::Read(const iol::Frame_t& frame)
{
    region = ReadValue<std::uint16_t>(frame, id, "IOA_RgnCmplt");
}

iol::Frame_t RgnCmplt_t::Write() const
{
    return WriteValue(id, region, "IOA_RgnCmplt");
}

std::uint64_t MeasureStream(std::istream& file)
{
    const auto state = file.rdstate();
    file.clear();
    const auto position = file.tellg();
    file.seekg(0, std::ios::end);
    const auto end = file.tellg();
    file.clear();
    file.seekg(position);
    file.setstate(state);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

std::size_t FileSender_t::ChunkLength() const
{
    if (const auto* usb = dynamic_cast<const iou::UsbLink_t*>(link_)) return (usb->GetMaxDataSize() - 4) & ~std::size_t{1};
    return kSerialChunk;
}

void FileSender_t::Send(std::uint16_t region, std::istream& file, Progress_t& progress)
{
    const std::uint64_t length = MeasureStream(file);
    if (length > kLargestImage) throw glo::OutOfRange_t("IOA_FileSender", __LINE__, "the map image is larger than 4 GB");
    try {
        SendStart(region);
        AwaitStatus(progress);
        progress.SetPhase(Phase_t::kMapStep, static_cast<std::uint32_t>(length));
        SendRegionChunks(file, length, progress);
    } catch (const glo::Terminate_t&) {
        // The last word goes out over an event of its own: the owner's stays set, so that every
        // wait after this one ends at once too.
        SendPacketUnacknowledged(RgnCmplt_t(region));
        throw;
    } catch (const iol::Abort_t&) {
        SendPacketUnacknowledged(RgnCmplt_t(region));
        throw;
    }
    link_->SendPacket(RgnCmplt_t(region), link_->timeout);
}

void FileSender_t::SendStart(std::uint16_t region)
{
    link_->SendPacket(RgnStart_t(region), link_->timeout);
}

void FileSender_t::AwaitStatus(Progress_t& progress)
{
    progress.SetPhase(Phase_t::kWaitingForUnit, 0);
    RgnStatus_t status;
    link_->ReceivePacket(status, static_cast<std::uint32_t>(-1));
    if (status.status != 0) throw iol::Abort_t("IOA_FileSender", __LINE__, 2);
}

RegionPackets_t::RegionPackets_t(std::istream& file, std::uint64_t length, std::size_t chunk)
    : file_(&file), remaining_(length), chunk_(chunk, 0)
{
    payload_.reserve(4 + chunk);
}

bool RegionPackets_t::Next()
{
    while (spanCount_ == 0) {
        if (remaining_ == 0) return false;
        ReadChunk();
    }
    const Span_t span = spans_[spanIndex_++];
    --spanCount_;
    RgnData_t::WritePayload(span.offset, chunk_.data() + span.at, span.count, payload_);
    done_ = spanCount_ == 0 ? chunkEnd_ : span.offset + static_cast<std::uint32_t>(span.count);
    return true;
}

void RegionPackets_t::ReadChunk()
{
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, chunk_.size()));
    file_->read(reinterpret_cast<char*>(chunk_.data()), static_cast<std::streamsize>(n));
    if (file_->fail() || file_->bad()) throw iol::Abort_t("IOA_FileSender", __LINE__, 0);
    glo::Assert(static_cast<std::size_t>(file_->gcount()) == n, "IOA_FileSender", __LINE__);
    remaining_ -= n;
    const std::uint32_t offset = chunkEnd_;
    chunkEnd_ += static_cast<std::uint32_t>(n);
    spanIndex_ = 0;
    const std::size_t lead = EvenRun(chunk_.data(), chunk_.data() + n - 1);
    const std::size_t trail = lead >= n - 1 ? 0 : TrailingRun(chunk_.data(), n);
    if (lead + trail < n) AddSpan(offset + static_cast<std::uint32_t>(lead), lead, n - trail - lead);
}

// A span never crosses a 64 KiB block of the image: it is split at the block.
void RegionPackets_t::AddSpan(std::uint32_t offset, std::size_t at, std::size_t count)
{
    const std::uint32_t last = offset + static_cast<std::uint32_t>(count) - 1;
    if ((offset >> 16) == (last >> 16)) {
        spans_[spanCount_++] = {offset, at, count};
        return;
    }
    const std::uint32_t split = last & ~0xFFFFu;
    spans_[spanCount_++] = {offset, at, split - offset};
    spans_[spanCount_++] = {split, at + (split - offset), offset + count - split};
}

void FileSender_t::SendRegionChunks(std::istream& file, std::uint64_t length, Progress_t& progress)
{
    RegionPackets_t packets(file, length, ChunkLength());
    if (auto* serial = dynamic_cast<ios::SerialLink_t*>(link_))
        SendOverSerial(*serial, packets, progress);
    else
        SendOverUsb(packets, progress);
    progress.SetDone(static_cast<std::uint32_t>(std::min<std::uint64_t>(progress.GetTotal(), length)));
}

// Each packet is made and encoded while the line carries the acknowledgement of the one before.
void FileSender_t::SendOverSerial(ios::SerialLink_t& serial, RegionPackets_t& packets, Progress_t& progress)
{
    const auto prepare = [&serial, &packets] {
        const std::vector<std::uint8_t>& payload = packets.Payload();
        glo::Assert(payload.size() < 256, "IOA_FileSender", __LINE__);
        serial.Prepare(kPidRgnData, payload.data(), static_cast<std::uint8_t>(payload.size()));
    };
    bool more = packets.Next();
    if (more) prepare();
    while (more) {
        const std::uint32_t done = packets.Done();
        serial.SendPreparedWatching(link_->timeout, kPidRgnStatus, [&] {
            more = packets.Next();
            if (more) prepare();
        });
        progress.SetDone(done);
    }
}

void FileSender_t::SendOverUsb(RegionPackets_t& packets, Progress_t& progress)
{
    glo::Assert(dynamic_cast<iou::UsbLink_t*>(link_) != nullptr, "IOA_FileSender", __LINE__);
    while (packets.Next()) {
        link_->Send(iol::Frame_t(kPidRgnData, packets.Payload()), link_->timeout);
        // A status the unit sent meanwhile ends the upload.
        for (;;) {
            iol::Frame_t frame;
            try {
                link_->Receive(frame, 0);
            } catch (const glo::Timeout_t&) {
                break;
            }
            if (frame.id == kPidRgnStatus) throw iol::Abort_t("IOA_FileSender", __LINE__, 1);
        }
        progress.SetDone(packets.Done());
    }
}

void FileSender_t::SendPacketUnacknowledged(const iol::Packet_t& packet) noexcept
{
    constexpr std::uint32_t kLastWord = 1000;
    if (auto* serial = dynamic_cast<ios::SerialLink_t*>(link_)) serial->SendBestEffort(packet.Write(), kLastWord);
    else if (auto* usb = dynamic_cast<iou::UsbLink_t*>(link_)) usb->SendBestEffort(packet.Write(), kLastWord);
}

void SendRegionFile(Channel_t& channel, std::uint16_t region, std::istream& file, Progress_t& progress)
{
    FileSender_t(channel.GetLink()).Send(region, file, progress);
}

} // namespace ioa
