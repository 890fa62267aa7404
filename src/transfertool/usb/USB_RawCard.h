#ifndef USB_RAWCARD_H
#define USB_RAWCARD_H
// USB_RawCard.h - whole pages (data and spare) staged between memory or a stream and the
// programmer's pipes, and single pages of the card read and written by byte address, every write
// read back and compared.
#include "USB_Device.h"
#include "USB_Page.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

namespace usb {

class Buffer_t {
public:
    // At most 65472 bytes: 124 pages of 528 bytes or 248 of 264, so a full buffer holds whole pages.
    static constexpr std::uint32_t kMaxCapacity = 0xFFC0;

    Buffer_t(const DevGeo_t& geometry, std::uint32_t capacity);

    // Reads min(capacity, length) bytes from pipe 0 at the fill position; anything but the bytes
    // asked for is an assertion failure.
    void Receive(DataCardDevice_t& device, std::uint32_t length);
    // Writes min(fill, length) bytes from the start to pipe 1; what is left moves to the start.
    void Send(DataCardDevice_t& device, std::uint32_t length);
    // Pages from memory at the fill position until the capacity or a page that takes nothing;
    // the offset is that of the first page. Returns the bytes taken.
    std::uint32_t FillFromMemory(const std::uint8_t* source, std::uint32_t length, std::uint32_t offset);
    // Pages from the stream until the capacity, the page limit or its end. Returns the pages.
    std::uint32_t FillFromStream(std::istream& in, std::uint32_t pageLimit);
    // The data of the whole pages held, each checked, into memory. Returns the bytes copied.
    std::uint32_t DrainToMemory(std::uint8_t* destination, std::uint32_t length, std::uint32_t offset);
    // Compares the whole pages held with the stream until the first unequal one. Returns the
    // data bytes compared.
    std::uint32_t CompareWithStream(std::istream& in, bool& equal);

    void Clear() noexcept { fill_ = 0; }
    std::uint32_t GetFill() const noexcept { return fill_; }
    std::uint32_t GetCapacity() const noexcept { return capacity_; }
    Page_t& GetPage() noexcept { return page_; }

private:
    void Consume(std::uint32_t bytes);

    std::uint32_t stride_;
    Page_t page_;
    std::uint32_t fill_ = 0;
    std::uint32_t capacity_;
    std::vector<std::uint8_t> bytes_;
};

class RawCard_t {
public:
    RawCard_t(DataCardDevice_t& device, const DevGeo_t& geometry, bool readFlag);

    // One page at the address (a multiple of the page size) into the read page buffer, checked.
    void ReadPage(std::uint32_t address);
    // The write page buffer to the page at the address, read back and compared: a difference is
    // usb::CardCorrupted_t.
    void WritePage(std::uint32_t address);
    std::uint32_t ReadBytes(std::uint32_t address, std::uint8_t* destination, std::uint32_t length);
    // Each page touched is programmed whole: the source bytes at their offset, 0xFF around them.
    std::uint32_t WriteBytes(std::uint32_t address, const std::uint8_t* source, std::uint32_t length);

private:
    void Locate(std::uint32_t address, std::uint8_t& chip, std::uint32_t& within) const;
    // Calls visit(page address, offset in it, bytes done, bytes of this page) per page touched.
    template <class Visit>
    void ForEachPage(std::uint32_t address, std::uint32_t length, Visit visit);
    // An empty buffer counting from the page of the address, and where the address lies.
    void Prepare(std::uint32_t address, std::uint8_t& chip, std::uint32_t& within);

    DataCardDevice_t& device_;
    const DevGeo_t& geometry_;
    std::uint32_t data_;
    std::uint32_t spare_;
    std::uint32_t stride_;
    bool readFlag_;
    std::uint32_t transferSize_;
    std::vector<std::uint8_t> readPage_;
    std::vector<std::uint8_t> writePage_;
    Buffer_t buffer_;
};

} // namespace usb

#endif
