#ifndef USB_PAGE_H
#define USB_PAGE_H
// USB_Page.h - one NAND page of a data card: D bytes of data followed by an S-byte spare area
// holding the page number, a CRC-16 and a check code that corrects any single flipped bit:
//
//   spare 0..2    page number, 24 bits little-endian
//   spare 3..S-5  zero
//   spare S-4     CRC-16 (0x1021 reflected, start 0xFFFF, no final XOR) over the data and spare
//                 0..S-5, little-endian
//   spare S-2     check code over spare 0..S-3 and the data, little-endian
//
// Spare areas under 8 bytes carry nothing and are not checked.
#include <cstddef>
#include <cstdint>
#include <istream>

namespace usb {

// The page CRC continued from initial over the bytes.
std::uint16_t PageCrc(std::uint16_t initial, const std::uint8_t* bytes, std::size_t length);
// The check code over the spare bytes (S - 2 of them: page number, zeros, CRC) and the data.
std::uint16_t PageEcc(const std::uint8_t* data, std::size_t dataLength, const std::uint8_t* spare,
                      std::size_t spareLength);

class Page_t {
public:
    // data: 256 or 512 (at most 512, dividing 512); spare: 8 or 16.
    Page_t(std::uint32_t dataSize, std::uint32_t spareSize);

    // Writes the spare area of the page image (data then spare) for the page counter.
    void FormatSpare(std::uint8_t* page) const;
    // Accepts an intact, erased or marked first page, corrects one flipped bit in place, and
    // throws usb::PageCorrupted_t (with the page counter) for anything else, and for a page that
    // carries another page number.
    void CheckPage(std::uint8_t* page) const;

    // Page data from memory: min(length, D - offset) bytes at the offset, 0xFF around them, the
    // spare formatted and the counter advanced. Taking nothing leaves the page as it was and
    // sets the no-page flag. Returns the bytes taken.
    std::uint32_t PutFromMemory(const std::uint8_t* source, std::uint32_t length, std::uint32_t offset,
                                std::uint8_t* page);
    // One page of data from the stream (a short last page padded with 0xFF); 0 with the
    // no-page flag at its end. A failing stream is glo::Exception_t. Returns D or 0.
    std::uint32_t PutFromStream(std::istream& in, std::uint8_t* page);
    // Checks the page, then copies min(length, D - offset) data bytes from the offset and
    // advances the counter. Returns the bytes copied.
    std::uint32_t GetToMemory(std::uint8_t* destination, std::uint32_t length, std::uint32_t offset,
                              std::uint8_t* page);
    // Checks the page and compares its data with the next bytes of the stream (in compare mode
    // 1 the pages holding card bytes 512 to 1023 count as zeros); advances the counter.
    // Returns D, or 0 at the end of the stream.
    std::uint32_t CompareToStream(std::istream& in, std::uint8_t* page, bool& equal);

    bool IsNoPage() const noexcept { return noPage_; }
    void SetCompareMode(int mode) noexcept { compareMode_ = mode; }
    std::uint32_t GetCounter() const noexcept { return counter_; }
    void SetCounter(std::uint32_t counter) noexcept { counter_ = counter; }
    std::uint32_t GetDataSize() const noexcept { return data_; }
    std::uint32_t GetSpareSize() const noexcept { return spare_; }

    // The 18 bytes at the start of the card's first page that mark it as written by us.
    static const char kCardMarker[19];

private:
    bool IsIntact(const std::uint8_t* page) const;
    bool IsMarkedOrErased(const std::uint8_t* page) const;
    void Correct(std::uint8_t* page) const;
    // Up to D bytes of the stream; a failure other than its end is glo::Exception_t.
    std::uint32_t ReadStream(std::istream& in, std::uint8_t* bytes) const;
    bool InTableZone() const noexcept { return counter_ >= 512 / data_ && counter_ < 1024 / data_; }

    std::uint32_t data_;
    std::uint32_t spare_;
    std::uint32_t counter_ = 0;
    bool noPage_ = true;
    int compareMode_ = 0;
};

} // namespace usb

#endif
