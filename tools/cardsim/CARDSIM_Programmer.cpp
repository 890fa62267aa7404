/*
 * Plays a USB card programmer and its NAND card in memory. A vendor request puts the programmer
 * into reading, programming or erasing and sets the stream position; bulk transfers then move page
 * data or erase status records until an end request or a reset makes it idle. Pages lie in cells_
 * one after another, data followed by spare, so stream positions count stride_ bytes per page
 * while request addresses count data bytes alone. Transfers, requests and card changes take lock_,
 * and the private helpers expect it held, except Make, which takes it itself. Driver_t passes the
 * driver calls on to a shared Programmer_t.
 */
#include "CARDSIM_Programmer.h"

#include "transfertool/usb/USB_BadBlockTable.h"
#include "transfertool/usb/USB_DataCard.h"
#include "transfertool/usb/USB_Page.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>

namespace cardsim {

namespace {

// Eight characters without a terminating zero, so it is compared and copied by length, not as a C
// string.
constexpr char kFileMagic[8] = {'V', 'L', 'M', 'R', 'C', 'A', 'R', 'D'};
constexpr std::size_t kFileHeader = 16;

// Numbers in request payloads and status records are big-endian: the bytes 00 02 00 00 read as
// 131072.
std::uint32_t Big32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
}

void PutBig32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

} // namespace

bool GeometryOf(std::uint8_t deviceCode, usb::DevGeo_t& geometry)
{
    return usb::FindCardType(std::nullopt, deviceCode, geometry);
}

// Replaces the card. The type is checked before anything changes, so a throw leaves the old card
// as it was. Geometry sizes are exponents except spareSize: pageSize 9, spareSize 16 and blockSize
// 14 give 512 data bytes, a stride of 528 and 32 pages per block.
void Programmer_t::Make(std::uint8_t deviceCode, std::uint8_t chips, std::uint8_t maker,
                        const std::set<std::uint16_t>& bad)
{
    usb::DevGeo_t geometry;
    if (!GeometryOf(deviceCode, geometry) || chips == 0) throw std::invalid_argument("unknown card type");
    std::lock_guard<std::mutex> hold(lock_);
    geometry_ = geometry;
    identity_[0] = maker;
    identity_[1] = deviceCode;
    identity_[2] = chips;
    identity_[3] = 1;
    data_ = 1u << geometry.pageSize;
    stride_ = data_ + geometry.spareSize;
    pagesPerBlock_ = 1u << (geometry.blockSize - geometry.pageSize);
    pages_ = static_cast<std::uint32_t>((std::uint64_t{chips} << geometry.chipSize) / data_);
    cells_.assign(std::size_t{pages_} * stride_, 0xFF);
    badBlocks_.clear();
    // The set must be filled before EraseBlock runs, because that is where a listed block gets
    // noise in place of 0xFF.
    for (std::uint16_t block : bad) badBlocks_.insert(block);
    for (std::uint32_t block : badBlocks_) EraseBlock(block);
    state_ = State_t::kIdle;
}

void Programmer_t::InsertBlankCard(std::uint8_t deviceCode, std::uint8_t chips, const std::set<std::uint16_t>& badBlocks,
                                   std::uint8_t maker)
{
    Make(deviceCode, chips, maker, badBlocks);
}

void Programmer_t::InsertNewCard(std::uint8_t deviceCode, std::uint8_t chips, const std::set<std::uint16_t>& badBlocks,
                                 std::uint8_t maker)
{
    // Make locks lock_ itself and std::mutex is not recursive, so the lock below may be taken only
    // after it returns.
    Make(deviceCode, chips, maker, badBlocks);
    usb::BadBlockTable_t table;
    table.BadBlocks() = badBlocks;
    std::vector<std::uint8_t> record(usb::BadBlockTable_t::kRecordSize);
    table.Serialize(record.data(), record.size());
    // The code sits right after the two-byte block entries, at offset 14 for three bad blocks. It
    // is set after Serialize, which writes the record.
    record[8 + 2 * badBlocks.size()] = 1;  // the maker's creator code
    usb::Page_t page(data_, geometry_.spareSize);
    std::lock_guard<std::mutex> hold(lock_);
    // Copies the record to byte 512 of the card's data: with 512-byte pages that is page 1, with
    // 256-byte pages it is pages 2 and 3. It goes straight into cells_, so WriteCount does not
    // change.
    for (std::uint32_t at = 0; at < 512; at += data_) {
        const std::uint32_t number = (512 + at) / data_;
        page.SetCounter(number);
        page.PutFromMemory(record.data() + at, data_, 0, &cells_[std::size_t{number} * stride_]);
    }
}

// The cleared present byte makes start and erase requests fail with EINVAL, and the idle state
// makes bulk transfers fail with EPIPE.
void Programmer_t::RemoveCard()
{
    std::lock_guard<std::mutex> hold(lock_);
    std::memset(identity_, 0, sizeof identity_);
    cells_.clear();
    pages_ = 0;
    state_ = State_t::kIdle;
}

// Leaves cells_ and the geometry alone, but the bytes do more than get reported: chips bounds the
// chip number in Start and StartErase, and a present byte of 0 makes them unreachable.
void Programmer_t::SetIdentity(std::uint8_t maker, std::uint8_t device, std::uint8_t chips, std::uint8_t present)
{
    std::lock_guard<std::mutex> hold(lock_);
    identity_[0] = maker;
    identity_[1] = device;
    identity_[2] = chips;
    identity_[3] = present;
}

void Programmer_t::SetIdentityLength(std::size_t length)
{
    std::lock_guard<std::mutex> hold(lock_);
    // identity_ has four bytes and the identity request copies this many, so a larger length must
    // not get through.
    identityLength_ = std::min<std::size_t>(length, 4);
}

bool Programmer_t::Load(const std::string& path, std::string& message)
{
    std::ifstream in(path, std::ios::binary);
    std::uint8_t header[kFileHeader] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || std::memcmp(header, kFileMagic, 8) != 0) {
        message = path + ": not a card file";
        return false;
    }
    usb::DevGeo_t geometry;
    if (!GeometryOf(header[9], geometry) || header[10] == 0) {
        message = path + ": unknown card type";
        return false;
    }
    // Make sizes cells_ from the header, which sets how many bytes are read below. A bad header
    // returns before this and keeps the old card; from here on the old card is gone, even when the
    // pages turn out too short.
    Make(header[9], header[10], header[8], {});
    std::lock_guard<std::mutex> hold(lock_);
    // Make marks the card present, so the saved present byte has to be put back afterwards.
    identity_[3] = header[11];
    if (!in.read(reinterpret_cast<char*>(cells_.data()), static_cast<std::streamsize>(cells_.size()))) {
        message = path + ": the card file is cut short";
        return false;
    }
    return true;
}

bool Programmer_t::Save(const std::string& path, std::string& message) const
{
    std::lock_guard<std::mutex> hold(lock_);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::uint8_t header[kFileHeader] = {};
    std::memcpy(header, kFileMagic, 8);
    std::memcpy(header + 8, identity_, 4);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(cells_.data()), static_cast<std::streamsize>(cells_.size()));
    // Closing flushes the buffered pages, so a write that fails this late still shows in the
    // stream state tested next.
    out.close();
    if (!out) message = path + ": " + std::strerror(errno);
    return static_cast<bool>(out);
}

// Restarts the counts that failErase and failWrite are compared with, so 0 means the next request.
// The totals behind EraseCount and WriteCount run on.
void Programmer_t::SetFaults(const Faults_t& faults)
{
    std::lock_guard<std::mutex> hold(lock_);
    faults_ = faults;
    erases_ = 0;
    writes_ = 0;
}

void Programmer_t::SetRequestHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> hold(lock_);
    hook_ = std::move(hook);
}

void Programmer_t::SetLatency(std::uint32_t milliseconds)
{
    std::lock_guard<std::mutex> hold(lock_);
    latency_ = milliseconds;
}

// Counts accepted erase requests, not blocks: one request for 8 blocks adds 1.
std::uint32_t Programmer_t::EraseCount() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return totalErases_;
}

// Counts bulk writes that succeeded, whatever their size; a write failed by an injected fault or
// an abort is left out.
std::uint32_t Programmer_t::WriteCount() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return totalWrites_;
}

// Takes no lock and throws std::out_of_range for a page past the end. The pointer goes into
// cells_, so it must not be kept across inserting, loading or removing a card.
std::uint8_t* Programmer_t::RawPage(std::uint32_t page)
{
    return &cells_.at(std::size_t{page} * stride_);
}

void Programmer_t::EraseBlock(std::uint32_t block)
{
    const std::size_t begin = std::size_t{block} * pagesPerBlock_ * stride_;
    const std::size_t size = std::size_t{pagesPerBlock_} * stride_;
    // A block past the end of the card is ignored, which lets a bad block list name blocks the
    // card does not have.
    if (begin + size > cells_.size()) return;
    if (badBlocks_.count(block) == 0) {
        std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(begin), size, std::uint8_t{0xFF});
        return;
    }
    // A bad block never erases clean.
    std::mt19937 noise(block);
    for (std::size_t i = 0; i < size; ++i) cells_[begin + i] = static_cast<std::uint8_t>(noise());
}

// Returns false with ECANCELED when an abort arrives during the wait. The count is taken on entry,
// so earlier aborts do not matter. wait_for releases the lock while it sleeps, which lets
// AbortPipe in but also lets the state change; callers therefore check state_ after this call, not
// before.
bool Programmer_t::Wait(std::unique_lock<std::mutex>& hold, std::uint32_t& error)
{
    const std::uint64_t aborts = abortCount_;
    if (latency_ != 0)
        aborted_.wait_for(hold, std::chrono::milliseconds(latency_), [&] { return abortCount_ != aborts; });
    if (abortCount_ == aborts) return true;
    error = ECANCELED;
    return false;
}

bool Programmer_t::BulkRead(std::uint32_t pipe, std::uint8_t* buffer, std::size_t size, std::size_t& received,
                            std::uint32_t& error)
{
    std::unique_lock<std::mutex> hold(lock_);
    received = 0;
    if (!Wait(hold, error)) return false;
    if (pipe != 0 || (state_ != State_t::kReading && state_ != State_t::kErasing)) {
        error = EPIPE;
        return false;
    }
    if (state_ == State_t::kErasing) {
        // StartErase has already counted the request, hence the minus 1: failErase 0 matches when
        // erases_ is 1. The blocks stay erased; the status records are dropped.
        if (faults_.failErase >= 0 && erases_ - 1 == faults_.failErase) {
            faults_.failErase = -1;
            records_.clear();
            error = EIO;
            return false;
        }
        // Records may be fetched in pieces of any size. Once the queue is empty, a read succeeds
        // with 0 bytes.
        received = std::min(size, records_.size());
        std::copy_n(records_.begin(), received, buffer);
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(received));
        return true;
    }
    // The minimum keeps size - cut from wrapping below zero. With shortRead 12 a read of 512
    // returns 500 bytes, and the next read goes on with the 12 left out.
    const std::size_t cut = std::min<std::size_t>(faults_.shortRead, size);
    faults_.shortRead = 0;
    ReadStream(buffer, size - cut, received);
    return true;
}

// Stops at the end of the chip, so the last read can be shorter than asked.
void Programmer_t::ReadStream(std::uint8_t* buffer, std::size_t size, std::size_t& received)
{
    const std::uint64_t begin = position_;
    received = static_cast<std::size_t>(std::min<std::uint64_t>(size, streamEnd_ - position_));
    std::memcpy(buffer, &cells_[static_cast<std::size_t>(position_)], received);
    position_ += received;
    for (auto flip = faults_.readFlips.begin(); flip != faults_.readFlips.end();) {
        // With a stride of 528, page 1 and bit 4100 give offset 528 + 512 = 1040 and mask 1 << 4.
        // The flip is made in the caller's buffer and then removed; one outside this read waits
        // for a later one.
        const std::uint64_t at = std::uint64_t{flip->first} * stride_ + flip->second / 8;
        if (at >= begin && at < position_) {
            buffer[at - begin] ^= static_cast<std::uint8_t>(1u << (flip->second % 8));
            flip = faults_.readFlips.erase(flip);
        } else {
            ++flip;
        }
    }
}

bool Programmer_t::BulkWrite(std::uint32_t pipe, const std::uint8_t* buffer, std::size_t size, std::size_t& sent,
                             std::uint32_t& error)
{
    std::unique_lock<std::mutex> hold(lock_);
    sent = 0;
    if (!Wait(hold, error)) return false;
    if (pipe != 1 || state_ != State_t::kProgramming) {
        error = EPIPE;
        return false;
    }
    // writes_ advances only while a write fault is set, and the failed write leaves the cells and
    // the total unchanged.
    if (faults_.failWrite >= 0 && writes_++ == faults_.failWrite) {
        faults_.failWrite = -1;
        error = EIO;
        return false;
    }
    ++totalWrites_;
    ProgramStream(buffer, size);
    sent = size;
    return true;
}

// Programs whole pages and keeps the rest in pending_ for the next write: with a stride of 528, a
// write of 1000 bytes programs one page and holds 472. The AND means 0x3C written over 0xF0 leaves
// 0x30, so a page needs an erase before it can take new data.
void Programmer_t::ProgramStream(const std::uint8_t* buffer, std::size_t size)
{
    pending_.insert(pending_.end(), buffer, buffer + size);
    std::size_t at = 0;
    while (pending_.size() - at >= stride_ && position_ < streamEnd_) {
        // Programming only clears bits.
        for (std::uint32_t i = 0; i < stride_; ++i) cells_[static_cast<std::size_t>(position_) + i] &= pending_[at + i];
        position_ += stride_;
        at += stride_;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

// The payload holds the chip at byte 0, the data offset at 2 and the page size at 6, whose top bit
// is ignored. The size test stands first so the other tests never read past a short payload.
bool Programmer_t::Start(const std::uint8_t* payload, std::size_t size, State_t state, std::uint32_t& error)
{
    const std::uint64_t chipSize = std::uint64_t{1} << geometry_.chipSize;
    if (size != 10 || payload[0] >= identity_[2] || Big32(payload + 2) >= chipSize ||
        (Big32(payload + 6) & 0x7FFFFFFF) != data_ || Big32(payload + 2) % data_ != 0) {
        error = EINVAL;
        return false;
    }
    // Turns a data offset into a stream position: offset 1024 on chip 0 with 512-byte pages is
    // page 2, at position 1056 for a stride of 528.
    const std::uint64_t page = (payload[0] * chipSize + Big32(payload + 2)) / data_;
    position_ = page * stride_;
    streamEnd_ = (payload[0] + 1) * chipSize / data_ * stride_;
    pending_.clear();
    state_ = state;
    return true;
}

// The payload holds the chip, then offset, block count and block size at bytes 2, 6 and 10. The
// range is summed in 64 bits so a huge count cannot wrap past the check. Bad blocks get the same
// status record as good ones.
bool Programmer_t::StartErase(const std::uint8_t* payload, std::size_t size, std::uint32_t& error)
{
    const std::uint64_t chipSize = std::uint64_t{1} << geometry_.chipSize;
    const std::uint32_t blockSize = 1u << geometry_.blockSize;
    if (size != 14 || payload[0] >= identity_[2] || Big32(payload + 10) != blockSize ||
        Big32(payload + 2) % blockSize != 0 || Big32(payload + 2) + std::uint64_t{Big32(payload + 6)} * blockSize > chipSize) {
        error = EINVAL;
        return false;
    }
    const std::uint32_t first = static_cast<std::uint32_t>((payload[0] * chipSize + Big32(payload + 2)) / blockSize);
    records_.clear();
    for (std::uint32_t i = 0; i < Big32(payload + 6); ++i) {
        EraseBlock(first + i);
        std::uint8_t record[12];
        PutBig32(record, usb::kEraseTag);
        PutBig32(record + 4, payload[0]);
        // The index restarts at 0 with each request and is not the card's block number. The fault
        // makes the first record say 1.
        PutBig32(record + 8, faults_.wrongStatus ? i + 1 : i);
        faults_.wrongStatus = false;
        records_.insert(records_.end(), record, record + 12);
    }
    ++erases_;
    ++totalErases_;
    state_ = State_t::kErasing;
    return true;
}

bool Programmer_t::VendorRequest(const usb::ControlRequest_t& request, std::uint8_t* buffer, std::size_t size,
                                 std::size_t& transferred, std::uint32_t& error)
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The hook is copied under the lock but run without it, so it can call AbortPipe or
        // another locking method without deadlock.
        hook = hook_;
    }
    if (hook) hook();
    std::lock_guard<std::mutex> hold(lock_);
    transferred = 0;
    if (request.type != 2 || request.recipient != 0) {
        error = EINVAL;
        return false;
    }
    const bool noCard = identity_[3] == 0;
    switch (request.request) {
    // Answered even without a card; the present byte tells the host that there is none.
    case usb::kRequestCardId:
        if (request.direction != 1) break;
        transferred = std::min(size, identityLength_);
        std::memcpy(buffer, identity_, transferred);
        return true;
    case usb::kRequestStartRead:
        if (noCard) break;
        return Start(buffer, size, State_t::kReading, error);
    case usb::kRequestStartProgram:
        if (noCard) break;
        return Start(buffer, size, State_t::kProgramming, error);
    case usb::kRequestErase:
        if (noCard) break;
        return StartErase(buffer, size, error);
    // Either end request works in any state. A partly received page is dropped, not programmed.
    case usb::kRequestEndRead:
    case usb::kRequestEndProgram:
        state_ = State_t::kIdle;
        pending_.clear();
        return true;
    default:
        break;
    }
    error = EINVAL;
    return false;
}

bool Programmer_t::AbortPipe(std::uint32_t, std::uint32_t&)
{
    std::lock_guard<std::mutex> hold(lock_);
    ++abortCount_;
    aborted_.notify_all();
    return true;
}

// Leaves the card's contents alone. A transfer still waiting out its latency wakes to an idle
// programmer and fails with EPIPE.
bool Programmer_t::Reset(std::uint32_t&)
{
    std::lock_guard<std::mutex> hold(lock_);
    state_ = State_t::kIdle;
    pending_.clear();
    records_.clear();
    return true;
}

bool Driver_t::BulkRead(std::uint32_t pipe, std::uint8_t* buffer, std::size_t size, std::size_t& received,
                        std::uint32_t& error)
{
    return programmer_->BulkRead(pipe, buffer, size, received, error);
}

bool Driver_t::BulkWrite(std::uint32_t pipe, const std::uint8_t* buffer, std::size_t size, std::size_t& sent,
                         std::uint32_t& error)
{
    return programmer_->BulkWrite(pipe, buffer, size, sent, error);
}

bool Driver_t::VendorRequest(const usb::ControlRequest_t& request, std::uint8_t* buffer, std::size_t size,
                             std::size_t& transferred, std::uint32_t& error)
{
    return programmer_->VendorRequest(request, buffer, size, transferred, error);
}

bool Driver_t::AbortPipe(std::uint32_t pipe, std::uint32_t& error)
{
    return programmer_->AbortPipe(pipe, error);
}

bool Driver_t::Reset(std::uint32_t& error)
{
    return programmer_->Reset(error);
}

std::string DevicePath(unsigned number)
{
    return "vlmr1200-" + std::to_string(number);
}

void Attach(std::shared_ptr<Programmer_t> programmer, const std::string& path)
{
    // The lambda holds its own shared_ptr, so the programmer lives at least until the factory is
    // replaced. Each open gets a new Driver_t on that same programmer, so state and faults are
    // shared between them.
    usb::SetDriverFactory([programmer, path](const std::string& asked, std::uint32_t& error) -> std::unique_ptr<usb::Driver_t> {
        if (asked != path) {
            error = ENOENT;
            return nullptr;
        }
        return std::make_unique<Driver_t>(programmer);
    });
}

void Detach()
{
    usb::SetDriverFactory({});
}

} // namespace cardsim
