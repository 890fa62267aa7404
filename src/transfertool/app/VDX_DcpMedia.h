#ifndef VDX_DCPMEDIA_H
#define VDX_DCPMEDIA_H
// VDX_DcpMedia.h - the map image file system directly on the card in the data-card programmer:
// every byte access served from whole card blocks held in memory, 60 of the blocks used most
// often and the 4 used last. A changed block goes back to the card (erase, then program) when it
// leaves a cache and when Flush is called.
//
// Flush reports a failed write-back; the destructor writes back only what is still changed and
// has no way to report it, so a transfer calls Flush before it lets the media go. After a cancel
// (the terminate event set) the changed blocks are dropped, never half written back.
#include "dsk/DSK_Media.h"
#include "glo/GLO_MFUCache.h"
#include "transfertool/usb/USB_DataCard.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace thr { class Event_t; }

namespace vdx {

class DcpMedia_t : public dsk::Media_t {
public:
    static constexpr std::size_t kFrequentBlocks = 60;
    static constexpr std::size_t kRecentBlocks = 4;

    // One cached card block.
    struct Block_t {
        std::uint32_t address = 0;
        std::vector<std::uint8_t> data;
        bool changed = false;
    };

    // Opens the card (its identity and bad-block table); a read-only media never writes to it.
    DcpMedia_t(const std::string& path, const thr::Event_t& terminate, bool readOnly);
    ~DcpMedia_t() override;

    std::uint32_t GetSize() override;
    void Write(const std::uint8_t* bytes, std::uint32_t count) override;
    std::uint32_t Read(std::uint8_t* bytes, std::uint32_t count) override;
    void Seek(std::uint32_t position) override { position_ = position; }
    const std::string& GetName() const override { return name_; }
    bool IsReadOnly() const override { return readOnly_; }

    // Writes every changed block back (recent ones first, the last used first); a failure throws
    // and the blocks not yet written stay changed.
    void Flush();
    // Forgets every change not yet on the card.
    void Discard();

    usb::DataCard_t& GetCard() noexcept { return card_; }
    std::uint32_t BlockReads() const noexcept { return blockReads_; }

private:
    Block_t& BlockAt(std::uint32_t address);
    void WriteBack(Block_t& block);
    template <class Copy>
    void Walk(std::uint32_t count, Copy copy);

    const thr::Event_t& terminate_;
    usb::DataCard_t card_;
    std::string name_;
    bool readOnly_;
    std::uint32_t position_ = 0;
    std::uint32_t blockSize_;
    glo::MFUCache_t<std::uint32_t, Block_t> frequent_{kFrequentBlocks};
    std::list<Block_t> recent_;  // the last used first
    std::uint32_t blockReads_ = 0;
};

} // namespace vdx

#endif
