#ifndef CARDSIM_PROGRAMMER_H
#define CARDSIM_PROGRAMMER_H
// CARDSIM_Programmer.h - a simulated data-card programmer with its card, at the far end of the
// programmer's driver interface: NAND pages and their spare areas in memory (saved to and loaded
// from a file), erase to 0xFF, programming only clears bits, the card types' chips and device
// codes, bad blocks that hold noise and never erase clean, the card identity, page streams,
// erase status records, aborts, and faults injected on request (bit flips, short reads, a wrong
// status record, a failure at a chosen erase or write).
//
// Card file: "VLMRCARD", maker, device, chips, present, 4 zero bytes, then every page of every
// chip as data and spare.
#include "transfertool/usb/USB_Device.h"
#include "transfertool/usb/USB_Driver.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace cardsim {

// The geometry of a device code of the known card types; false for another code.
bool GeometryOf(std::uint8_t deviceCode, usb::DevGeo_t& geometry);

struct Faults_t {
    // The erase request (counted from 0 from when the faults are set) whose blocks are erased
    // but whose first status record read fails; -1: none.
    int failErase = -1;
    // The bulk write that fails with nothing programmed; -1: none.
    int failWrite = -1;
    // The next bulk read returns this many bytes fewer (0: none); once.
    std::uint32_t shortRead = 0;
    // The next erase status record carries a wrong index; once.
    bool wrongStatus = false;
    // Bits flipped in the page stream as it is read (not on the card): page number, bit within
    // data and spare; each once.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> readFlips;
};

class Programmer_t {
public:
    // A programmer without a card.
    Programmer_t() = default;

    // A factory-fresh card: erased, bad blocks full of noise, the maker's table (creator 1)
    // listing them at byte 512 of block 0.
    void InsertNewCard(std::uint8_t deviceCode, std::uint8_t chips, const std::set<std::uint16_t>& badBlocks,
                       std::uint8_t maker = 0xEC);
    // A card erased everywhere, with no table (bad blocks still noise).
    void InsertBlankCard(std::uint8_t deviceCode, std::uint8_t chips, const std::set<std::uint16_t>& badBlocks,
                         std::uint8_t maker = 0xEC);
    void RemoveCard();
    // The identity the programmer reports from now on, whatever card it holds.
    void SetIdentity(std::uint8_t maker, std::uint8_t device, std::uint8_t chips, std::uint8_t present);
    // The identity request answers only this many bytes (4: all).
    void SetIdentityLength(std::size_t length);
    // False with a message when the file is not a card file of a known type.
    bool Load(const std::string& path, std::string& message);
    bool Save(const std::string& path, std::string& message) const;

    void SetFaults(const Faults_t& faults);
    // Called at the start of every vendor request (a test's way to cancel at any point).
    void SetRequestHook(std::function<void()> hook);
    // Each bulk transfer takes this long unless a pipe abort ends it first.
    void SetLatency(std::uint32_t milliseconds);

    // The driver requests (usb::Driver_t's meaning).
    bool BulkRead(std::uint32_t pipe, std::uint8_t* buffer, std::size_t size, std::size_t& received, std::uint32_t& error);
    bool BulkWrite(std::uint32_t pipe, const std::uint8_t* buffer, std::size_t size, std::size_t& sent,
                   std::uint32_t& error);
    bool VendorRequest(const usb::ControlRequest_t& request, std::uint8_t* buffer, std::size_t size,
                       std::size_t& transferred, std::uint32_t& error);
    bool AbortPipe(std::uint32_t pipe, std::uint32_t& error);
    bool Reset(std::uint32_t& error);

    // The card's raw contents for tests: one page (data and spare) of chip 0 onwards.
    std::uint8_t* RawPage(std::uint32_t page);
    const usb::DevGeo_t& GetGeometry() const noexcept { return geometry_; }
    std::uint32_t PageCount() const noexcept { return pages_; }
    std::uint32_t Stride() const noexcept { return stride_; }
    std::uint32_t EraseCount() const;
    std::uint32_t WriteCount() const;
    std::uint8_t ChipCount() const noexcept { return identity_[2]; }

private:
    enum class State_t { kIdle, kReading, kProgramming, kErasing };
    void Make(std::uint8_t deviceCode, std::uint8_t chips, std::uint8_t maker, const std::set<std::uint16_t>& bad);
    void EraseBlock(std::uint32_t block);
    bool Wait(std::unique_lock<std::mutex>& hold, std::uint32_t& error);
    bool Start(const std::uint8_t* payload, std::size_t size, State_t state, std::uint32_t& error);
    bool StartErase(const std::uint8_t* payload, std::size_t size, std::uint32_t& error);
    void ReadStream(std::uint8_t* buffer, std::size_t size, std::size_t& received);
    void ProgramStream(const std::uint8_t* buffer, std::size_t size);

    mutable std::mutex lock_;
    std::condition_variable aborted_;
    std::uint64_t abortCount_ = 0;
    std::uint32_t latency_ = 0;
    std::size_t identityLength_ = 4;
    std::function<void()> hook_;
    std::uint8_t identity_[4] = {0, 0, 0, 0};
    usb::DevGeo_t geometry_;
    std::uint32_t data_ = 0;
    std::uint32_t stride_ = 0;
    std::uint32_t pages_ = 0;
    std::uint32_t pagesPerBlock_ = 0;
    std::vector<std::uint8_t> cells_;
    std::set<std::uint32_t> badBlocks_;

    State_t state_ = State_t::kIdle;
    std::uint64_t position_ = 0;  // stream position in bytes of pages (data and spare) card-wide
    std::uint64_t streamEnd_ = 0; // the end of the chip being streamed
    std::vector<std::uint8_t> pending_;
    std::deque<std::uint8_t> records_;

    Faults_t faults_;
    int erases_ = 0;
    int writes_ = 0;
    std::uint32_t totalErases_ = 0;
    std::uint32_t totalWrites_ = 0;
};

// The driver of one open device path, on a programmer shared with every other open of it.
class Driver_t : public usb::Driver_t {
public:
    explicit Driver_t(std::shared_ptr<Programmer_t> programmer) : programmer_(std::move(programmer)) {}
    bool BulkRead(std::uint32_t pipe, std::uint8_t* buffer, std::size_t size, std::size_t& received,
                  std::uint32_t& error) override;
    bool BulkWrite(std::uint32_t pipe, const std::uint8_t* buffer, std::size_t size, std::size_t& sent,
                   std::uint32_t& error) override;
    bool VendorRequest(const usb::ControlRequest_t& request, std::uint8_t* buffer, std::size_t size,
                       std::size_t& transferred, std::uint32_t& error) override;
    bool AbortPipe(std::uint32_t pipe, std::uint32_t& error) override;
    bool Reset(std::uint32_t& error) override;

private:
    std::shared_ptr<Programmer_t> programmer_;
};

// Device paths "vlmr1200-0" to "vlmr1200-31", the names the device search tries.
std::string DevicePath(unsigned number);
// Installs the driver factory: the programmer answers at the path, nothing at any other.
void Attach(std::shared_ptr<Programmer_t> programmer, const std::string& path = DevicePath(0));
// Removes the factory: no programmer answers.
void Detach();

} // namespace cardsim

#endif
