#ifndef USB_DATACARD_H
#define USB_DATACARD_H
// USB_DataCard.h - the card in the programmer as logical bytes from 0 to its capacity, laid over
// its good blocks in order (the blocks of the bad-block table are never touched), with the
// whole-card erase, image write and verify of a transfer. Logical bytes 512 to 1023 are never
// stored: block 0 keeps the bad-block table there.
#include "USB_BadBlockTable.h"
#include "USB_Device.h"
#include "USB_RawCard.h"

#include "thr/THR_Progress.h"

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace usb {

// Phases of a data-card transfer.
enum class Phase_t : int {
    kStart = 0,
    kImageBuild = 1,
    kIndexBuild = 2,
    kErase = 3,
    kProximityWaypoints = 4,
    kWaypoints = 5,
    kRoutes = 6,
    kTracks = 7,
    kWriteImage = 8,
    kVerify = 11,
    kDone = 13,
};

using Progress_t = thr::PhasedProgress_t<Phase_t>;

// The geometry of a card type by maker and device code (the row without a maker when the maker
// has none of its own); false for an unknown card.
bool FindCardType(std::optional<std::uint8_t> maker, std::uint8_t device, DevGeo_t& geometry);

class DataCard_t : public DataCardDevice_t {
public:
    // Opens the card: usb::EzUsbDeviceError_t, usb::DataCardMissing_t, usb::DataCardUnknown_t,
    // or a failure of loading its table (usb::BbtCorrupted_t when it cannot be read).
    DataCard_t(const thr::Event_t& terminate, std::string path, bool readFlag, CardAccess_t access);

    std::uint32_t Capacity() const;
    void ReadBytes(std::uint32_t address, std::uint8_t* destination, std::uint32_t length);
    void WriteBytes(std::uint32_t address, const std::uint8_t* source, std::uint32_t length);
    // Whole blocks, rounded down; a range from block 0 keeps the table there.
    void EraseBytes(std::uint32_t address, std::uint32_t length);
    void EraseAll(Progress_t& progress);
    void WriteImage(std::istream& in, std::uint32_t imageSize, Progress_t& progress);
    bool VerifyImage(std::istream& in, std::uint32_t imageSize, Progress_t& progress);

    void ReadPages(std::uint64_t address, std::uint8_t* destination, std::uint32_t length);
    std::uint32_t WritePages(std::uint64_t address, const std::uint8_t* source, std::uint32_t length);

    const std::array<std::uint8_t, 4>& GetIdentity() const noexcept { return identity_; }
    const DevGeo_t& GetGeometry() const noexcept { return geometry_; }
    const BadBlockTable_t& GetTable() const noexcept { return *table_; }
    std::uint32_t BlockSize() const noexcept { return block_; }
    std::uint32_t TotalBlocks() const noexcept { return chips_ * (chip_ / block_); }

private:
    std::uint8_t ChipOf(std::uint64_t address) const;
    // The physical address of the logical one, with the first bad block beyond it.
    std::uint64_t Physical(std::uint64_t logical, std::set<std::uint16_t>::const_iterator& next) const;
    // The bytes from the physical address to the next bad block or the end of its chip.
    std::uint64_t RunFrom(std::uint64_t physical, std::set<std::uint16_t>::const_iterator next) const;
    // Calls move(physical address, bytes done, n) over the good runs of a logical range, each
    // cut to the chunk; move returns the bytes it took.
    template <class Move>
    void WalkGood(std::uint32_t address, std::uint32_t length, std::uint64_t chunk, Move move);
    void EraseRun(std::uint32_t firstBlock, std::uint32_t count);
    std::uint64_t WriteChip(std::istream& in, std::uint32_t chip, std::uint64_t p, Buffer_t& buffer,
                            std::set<std::uint16_t>::const_iterator& bad, Progress_t& progress, bool& done);
    std::uint64_t VerifyChip(std::istream& in, std::uint32_t chip, std::uint64_t p, Buffer_t& buffer,
                             std::set<std::uint16_t>::const_iterator& bad, Progress_t& progress, bool& equal);

    std::array<std::uint8_t, 4> identity_{};
    DevGeo_t geometry_;
    bool readFlag_;
    std::uint32_t data_ = 0;
    std::uint32_t stride_ = 0;
    std::uint32_t block_ = 0;
    std::uint64_t chip_ = 0;
    std::uint32_t chips_ = 0;
    std::unique_ptr<RawCard_t> raw_;
    std::unique_ptr<BadBlockTable_t> table_;
};

} // namespace usb

#endif
