// IOU_UsbLink.cpp - USB packets, the reader threads, the session and unit enumeration.

#include "iou/IOU_UsbLink.h"

#include "ioa/IOA_Channel.h"

#include <chrono>
#include <cstring>

namespace iou {

namespace {

// Stores the low byte first: 0x1234 at offset 4 puts 0x34 in out[4] and 0x12 in out[5]. The vector
// must already reach at + 1, as nothing here grows it.
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Waits up to timeout ms, a millisecond at a time, for done(); false when the time passed.
template <class F>
bool PollEveryMillisecond(std::uint32_t timeout, F done)
{
    const std::uint32_t start = iol::TickCount();
    // The time is checked after done() has said no, so a condition that already holds succeeds
    // even with a timeout of 0.
    while (!done()) {
        if (iol::HasTimedOut(start, timeout)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Collects one USB packet from a pipe: chunk-sized reads until a short one.
template <class Read>
RawPacket_t ReadPacket(std::size_t chunk, Read read)
{
    RawPacket_t packet;
    for (;;) {
        const std::size_t used = packet.bytes.size();
        // Tested before the buffer grows, so a pipe that keeps delivering full chunks ends in an
        // exception and not in endless allocation.
        if (used + chunk > kLargestPacket) throw Exception_t(__FILE__, __LINE__, "USB packet too long");
        packet.bytes.resize(used + chunk);
        const std::size_t n = read(packet.bytes.data() + used, chunk);
        packet.bytes.resize(used + n);
        // A full chunk means more may follow: 4196 bytes over the bulk pipe arrive as reads of
        // 4096 and 100, while a packet of exactly 4096 needs a further read of 0 to end it. A
        // first read of 0 gives an empty packet.
        if (n < chunk) return packet;
    }
}

// The 32-bit number that is a packet's whole data (checked to be there).
std::uint32_t DataWord(const RawPacket_t& packet)
{
    const auto& b = packet.bytes;
    // The top byte is cast before its shift because b[15] would otherwise promote to int, where a
    // value of 128 or more reaches the sign bit.
    return b[12] | b[13] << 8 | b[14] << 16 | static_cast<std::uint32_t>(b[15]) << 24;
}

} // namespace

std::vector<std::uint8_t> EncodePacket(std::uint8_t type, std::uint16_t id, const std::uint8_t* data, std::size_t size)
{
    // The zero fill covers the reserved header bytes, which are not written below. A 3-byte
    // payload gives 15 bytes in all, with 3 in out[8].
    std::vector<std::uint8_t> out(kHeaderSize + size, 0);
    out[0] = type;
    PutU16(out, 4, id);
    const auto length = static_cast<std::uint32_t>(size);
    PutU16(out, 8, static_cast<std::uint16_t>(length));
    PutU16(out, 10, static_cast<std::uint16_t>(length >> 16));
    // memcpy may not be given a null pointer even for a length of 0, so an empty payload skips it.
    if (size) std::memcpy(out.data() + kHeaderSize, data, size);
    return out;
}

UsbLink_t::UsbLink_t(const thr::Event_t& abortEvent, std::unique_ptr<DeviceIntf_t> device, std::uint32_t linkTimeout)
    : iol::Link_t(abortEvent, linkTimeout), device_(std::move(device))
{
    const std::uint32_t version = device_->GetApiVersion();
    if (version > kLargestApiVersion)
        throw FutureApi_t(__FILE__, __LINE__, "the unit's USB driver is newer than this program knows");
    // Must be known before the first WritePacket, since Write uses it to decide whether a closing
    // empty write is needed.
    bulkPacketSize_ = device_->GetBulkPacketSize();
    // The readers have to run before the session request goes out: ProcessIncoming, called on
    // their threads, sets the values polled below.
    bulkReader_ = std::thread([this] { BulkReader(); });
    interruptReader_ = std::thread([this] { InterruptReader(); });
    try {
        WritePacket(iol::Frame_t(kStartSession), kUsbProtocolLayer, timeout);
        if (!PollEveryMillisecond(timeout, [this] {
                std::lock_guard<std::mutex> hold(mutex_);
                return sessionStarted_;
            }))
            throw glo::Timeout_t(__FILE__, __LINE__);
        WritePacket(iol::Frame_t(kQuery16), kUsbProtocolLayer, timeout);
        // Zero stands for no answer yet, as ProcessIncoming never stores less than 6. Silence is
        // not an error here, unlike at the session start, and an answer that comes later still
        // replaces the 255.
        if (!PollEveryMillisecond(timeout, [this] {
                std::lock_guard<std::mutex> hold(mutex_);
                return recorded17_ != 0;
            })) {
            std::lock_guard<std::mutex> hold(mutex_);
            recorded17_ = 255;
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, and destroying a
        // joinable std::thread terminates the program, so both readers are stopped and joined
        // here.
        stopReaders_.Set();
        interruptReader_.join();
        bulkReader_.join();
        throw;
    }
}

UsbLink_t::~UsbLink_t()
{
    // The readers use device_, the events and the queue, so they must be gone before the members
    // are destroyed. The event is set first because the joins wait for loops that end on it.
    stopReaders_.Set();
    interruptReader_.join();
    bulkReader_.join();
}

std::uint32_t UsbLink_t::GetMaxDataSize() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return recorded17_;
}

std::uint32_t UsbLink_t::GetUnitId() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return unitId_;
}

// Keeps the first failure and ignores the content of later ones. A null pointer stands for an
// exception of unknown type. The error is stored before the event is set, so a Receive woken by
// the event finds it.
void UsbLink_t::StoreError(const glo::Exception_t* failure)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!pendingError_.IsSet())
            pendingError_ = failure ? Exception_t(failure->GetSourceFile(), failure->GetLine(), failure->what())
                                    : Exception_t(__FILE__, __LINE__);
    }
    errorPending_.Set();
}

void UsbLink_t::ThrowPendingError()
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (!pendingError_.IsSet()) return;
    // Only the event is reset. pendingError_ stays set, which is what makes the failure permanent
    // for this link.
    errorPending_.Reset();
    throw pendingError_.Get();
}

void UsbLink_t::InterruptReader()
{
    // An exception leaving a thread function would terminate the program, so all are caught.
    // Terminate_t ends the thread quietly; others are stored, and they too end the loop, so this
    // pipe is not read again.
    try {
        for (;;) {
            ProcessIncoming(ReadPacket(kInterruptChunk, [this](std::uint8_t* buffer, std::size_t size) {
                return device_->ReadInterrupt(buffer, size, stopReaders_);
            }));
        }
    } catch (const glo::Terminate_t&) {
    } catch (const glo::Exception_t& failure) {
        StoreError(&failure);
    } catch (...) {
        StoreError(nullptr);
    }
}

void UsbLink_t::BulkReader()
{
    try {
        for (;;) {
            const int which = thr::WaitForAny({&stopReaders_, &dataAvailable_}, thr::kInfinite);
            if (which == 0) return;
            // Reset before the pipe is drained, so that a notice arriving during the drain wakes
            // the next wait and is not lost.
            dataAvailable_.Reset();
            for (;;) {
                RawPacket_t packet = ReadPacket(kBulkChunk, [this](std::uint8_t* buffer, std::size_t size) {
                    return device_->ReadBulk(buffer, size, stopReaders_);
                });
                if (packet.bytes.empty()) break;
                ProcessIncoming(std::move(packet));
            }
        }
    } catch (const glo::Terminate_t&) {
    } catch (const glo::Exception_t& failure) {
        StoreError(&failure);
    } catch (...) {
        StoreError(nullptr);
    }
}

// Both reader threads come through here, so the session state and the queue are touched under
// mutex_. An exception thrown here reaches the calling reader, which stores it as the pending
// error.
void UsbLink_t::ProcessIncoming(RawPacket_t packet)
{
    if (packet.bytes.size() < kHeaderSize) throw Exception_t(__FILE__, __LINE__, "USB packet shorter than its header");
    std::unique_lock<std::mutex> hold(mutex_);
    if (packet.Type() == kApplicationLayer) {
        if (!sessionStarted_) return;
        // Receive passes on DataSize() bytes from behind the header without a check of its own, so
        // this match keeps it within the packet.
        if (packet.bytes.size() != kHeaderSize + static_cast<std::size_t>(packet.DataSize()))
            throw Exception_t(__FILE__, __LINE__, "USB packet whose size disagrees with its header");
        queue_.push_back(std::move(packet));
        hold.unlock();
        packetReady_.Set();
        return;
    }
    if (packet.Type() != kUsbProtocolLayer) return;
    switch (packet.Id()) {
    case kDataAvailable:
        if (!sessionStarted_) return;
        if (packet.DataSize() != 0) throw Exception_t(__FILE__, __LINE__, "bad data-available packet");
        hold.unlock();
        dataAvailable_.Set();
        return;
    case kAnswer17:
        if (!sessionStarted_) return;
        if (packet.DataSize() != 4 || packet.bytes.size() < kHeaderSize + 4)
            throw Exception_t(__FILE__, __LINE__, "bad answer packet");
        // A size that leaves no room for data refuses the link.
        if (DataWord(packet) < 12 + 6) throw Exception_t(__FILE__, __LINE__, "the unit's packets leave no room for data");
        // An answer of 512 records 500. The check above makes 6 the smallest result, so the
        // subtraction cannot wrap.
        recorded17_ = DataWord(packet) - 12;
        return;
    case kSessionStarted:
        if (packet.DataSize() != 4 || packet.bytes.size() < kHeaderSize + 4)
            throw Exception_t(__FILE__, __LINE__, "bad session packet");
        // The flag and the unit id change under one lock, so once the constructor sees the flag,
        // GetUnitId has its value.
        sessionStarted_ = true;
        unitId_ = DataWord(packet);
        return;
    default:
        return;
    }
}

void UsbLink_t::Receive(iol::Frame_t& frame, std::uint32_t timeout)
{
    // A pending error takes precedence over packets still waiting in the queue.
    ThrowPendingError();
    // Reset before the queue is looked at: a packet that arrives after take() found nothing sets
    // the event again and ends the wait below. In the opposite order that signal could be erased.
    packetReady_.Reset();
    auto take = [this, &frame]() {
        std::lock_guard<std::mutex> hold(mutex_);
        if (queue_.empty()) return false;
        const RawPacket_t packet = std::move(queue_.front());
        queue_.pop_front();
        frame = iol::Frame_t(packet.Id(), packet.bytes.data() + kHeaderSize, packet.DataSize());
        return true;
    };
    if (take()) return;
    const std::uint32_t start = iol::TickCount();
    for (;;) {
        const std::uint32_t elapsed = iol::TickCount() - start;
        // With a timeout of 1000, 300 elapsed leaves 700, and 1200 elapsed leaves 0 where a plain
        // subtraction would wrap to a huge wait.
        const std::uint32_t left = timeout == iol::kNoTimeout ? iol::kNoTimeout : (elapsed >= timeout ? 0 : timeout - elapsed);
        const int which = thr::WaitForAny({&abortEvent, &errorPending_, &packetReady_}, left);
        if (which == 0) throw glo::Terminate_t(__FILE__, __LINE__);
        if (which == 1) ThrowPendingError();
        if (which == thr::kWaitTimeout) throw glo::Timeout_t(__FILE__, __LINE__);
        packetReady_.Reset();
        if (take()) return;
    }
}

void UsbLink_t::Write(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout, const thr::Event_t& abort)
{
    std::size_t at = 0;
    do {
        const std::size_t piece = std::min(kBulkChunk, count - at);
        device_->WriteBulk(bytes + at, piece, timeout, abort);
        at += piece;
    } while (at < count);
    // A bulk transfer ends with a short packet. With a packet size of 512, a 500-byte payload plus
    // header fills one exactly, so an empty write marks the end. The test for 0 prevents a
    // division by zero.
    if (bulkPacketSize_ != 0 && count % bulkPacketSize_ == 0) device_->WriteBulk(bytes, 0, timeout, abort);
}

void UsbLink_t::WritePacket(const iol::Frame_t& frame, std::uint8_t type, std::uint32_t timeout)
{
    ThrowPendingError();
    const auto bytes = EncodePacket(type, frame.id, frame.GetData(), frame.GetLength());
    Write(bytes.data(), bytes.size(), timeout, abortEvent);
}

void UsbLink_t::SendBestEffort(const iol::Frame_t& frame, std::uint32_t timeout) noexcept
{
    try {
        // An event that nobody sets keeps the link's abort event from cutting the write short.
        // WritePacket is avoided because it would also throw a pending error before writing.
        const thr::Event_t never;
        const auto bytes = EncodePacket(kApplicationLayer, frame.id, frame.GetData(), frame.GetLength());
        Write(bytes.data(), bytes.size(), timeout, never);
    } catch (...) {
    }
}

std::map<std::uint32_t, DeviceInfo_t> EnumerateUnits(ProviderIntf_t& provider)
{
    std::map<std::uint32_t, DeviceInfo_t> units;
    for (const std::string& path : provider.ListPaths()) {
        try {
            const thr::Event_t abort;
            UsbLink_t link(abort, provider.Open(path));
            ioa::Channel_t channel(link);
            DeviceInfo_t info;
            info.path = path;
            info.description = channel.GetUnitDescription("Unit ID " + std::to_string(link.GetUnitId()));
            info.protocols = channel.GetProtocols();
            info.productData = channel.GetProductData();
            // Entered last, so a unit that fails during identification leaves no partial entry. If
            // two paths report the same unit id, the later one replaces the earlier.
            units[link.GetUnitId()] = info;
        } catch (const FutureApi_t&) {
            throw;
        } catch (const glo::Exception_t&) {
            // This unit is left out.
        }
    }
    return units;
}

} // namespace iou
