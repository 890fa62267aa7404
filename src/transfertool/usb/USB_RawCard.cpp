/*
 * Reads and writes byte ranges on a card by going through whole pages. RawCard_t splits a range
 * into pages, turns each address into a chip and an offset, and brackets each transfer with the
 * device's start and end calls. Buffer_t holds the raw page images between the USB pipe and
 * Page_t, which adds or checks the spare areas. Each written page is read back and compared before
 * the next one.
 */
#include "USB_RawCard.h"
#include "USB_Exceptions.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <cstring>

namespace usb {

namespace {
constexpr const char* kRawSource = "USB_RawCard";
}

// The extra stride lets a page that starts just below capacity_ fit whole. Members are initialised
// in declaration order, so stride_ and capacity_ must be declared before bytes_.
Buffer_t::Buffer_t(const DevGeo_t& geometry, std::uint32_t capacity)
    : stride_((1u << geometry.pageSize) + geometry.spareSize),
      page_(1u << geometry.pageSize, geometry.spareSize),
      capacity_(std::min(capacity, kMaxCapacity)),
      bytes_(capacity_ + stride_, 0)
{
}

void Buffer_t::Consume(std::uint32_t bytes)
{
    // The ranges may overlap, hence memmove. bytes must not exceed fill_.
    std::memmove(bytes_.data(), bytes_.data() + bytes, fill_ - bytes);
    fill_ -= bytes;
}

void Buffer_t::Receive(DataCardDevice_t& device, std::uint32_t length)
{
    // Appends behind bytes already held. A full capacity_ fits as long as no more than one stride
    // is left over.
    const std::uint32_t wanted = std::min(capacity_, length);
    glo::Assert(fill_ + wanted <= bytes_.size(), kRawSource, __LINE__);
    std::size_t received = 0;
    device.ReadPipe(bytes_.data() + fill_, wanted, received);
    glo::Assert(received == wanted, kRawSource, __LINE__);
    fill_ += wanted;
}

void Buffer_t::Send(DataCardDevice_t& device, std::uint32_t length)
{
    const std::uint32_t count = std::min(fill_, length);
    std::size_t sent = 0;
    device.WritePipe(bytes_.data(), count, sent);
    glo::Assert(sent == count, kRawSource, __LINE__);
    Consume(count);
}

std::uint32_t Buffer_t::FillFromMemory(const std::uint8_t* source, std::uint32_t length, std::uint32_t offset)
{
    std::uint32_t taken = 0;
    while (fill_ < capacity_) {
        const std::uint32_t got = page_.PutFromMemory(source + taken, length - taken, offset, bytes_.data() + fill_);
        if (got == 0) break;
        // The offset applies to the first page only; later pages start at their beginning.
        offset = 0;
        taken += got;
        fill_ += stride_;
    }
    return taken;
}

std::uint32_t Buffer_t::FillFromStream(std::istream& in, std::uint32_t pageLimit)
{
    std::uint32_t pages = 0;
    while (fill_ < capacity_ && pages < pageLimit) {
        if (page_.PutFromStream(in, bytes_.data() + fill_) == 0) break;
        ++pages;
        fill_ += stride_;
    }
    // Counts pages, unlike FillFromMemory, which returns source bytes.
    return pages;
}

std::uint32_t Buffer_t::DrainToMemory(std::uint8_t* destination, std::uint32_t length, std::uint32_t offset)
{
    std::uint32_t copied = 0;
    std::uint32_t at = 0;
    // Only complete images are handled; a partial one at the end stays for the next Receive to
    // finish.
    while (fill_ - at >= stride_ && copied < length) {
        copied += page_.GetToMemory(destination + copied, length - copied, offset, bytes_.data() + at);
        offset = 0;
        at += stride_;
    }
    Consume(at);
    return copied;
}

std::uint32_t Buffer_t::CompareWithStream(std::istream& in, bool& equal)
{
    equal = true;
    std::uint32_t compared = 0;
    std::uint32_t at = 0;
    while (equal && fill_ - at >= stride_) {
        const std::uint32_t got = page_.CompareToStream(in, bytes_.data() + at, equal);
        if (got == 0) break;
        compared += got;
        // A differing page is still counted and consumed before equal ends the loop.
        at += stride_;
    }
    Consume(at);
    return compared;
}

RawCard_t::RawCard_t(DataCardDevice_t& device, const DevGeo_t& geometry, bool readFlag)
    : device_(device),
      geometry_(geometry),
      data_(1u << geometry.pageSize),
      spare_(geometry.spareSize),
      stride_(data_ + spare_),
      readFlag_(readFlag),
      transferSize_((stride_ + 63) / 64 * 64),
      readPage_(data_),
      writePage_(data_),
      buffer_(geometry, transferSize_)
{
}

void RawCard_t::Locate(std::uint32_t address, std::uint8_t& chip, std::uint32_t& within) const
{
    // 64 bits wide, so a chipSize of 32 doesn't overflow the shift. With chipSize 24, address
    // 0x2000400 is chip 2, offset 0x400.
    const std::uint64_t chipSize = std::uint64_t{1} << geometry_.chipSize;
    chip = static_cast<std::uint8_t>(address / chipSize % 256);
    within = static_cast<std::uint32_t>(address % chipSize);
}

void RawCard_t::Prepare(std::uint32_t address, std::uint8_t& chip, std::uint32_t& within)
{
    glo::Assert(address % data_ == 0, kRawSource, __LINE__);
    buffer_.Clear();
    // The page number counts over the whole card, not within the chip, and must match the one
    // stored in the spare area.
    buffer_.GetPage().SetCounter(address / data_);
    Locate(address, chip, within);
}

void RawCard_t::ReadPage(std::uint32_t address)
{
    std::uint8_t chip = 0;
    std::uint32_t within = 0;
    Prepare(address, chip, within);
    device_.StartRead(chip, within, geometry_.pageAddressBytes, data_, readFlag_);
    buffer_.Receive(device_, transferSize_);
    const std::uint32_t copied = buffer_.DrainToMemory(readPage_.data(), data_, 0);
    glo::Assert(copied == data_, kRawSource, __LINE__);
    // Drops the padding received beyond the stride, 48 bytes in the 528-byte case.
    buffer_.Clear();
    device_.EndRead();
}

void RawCard_t::WritePage(std::uint32_t address)
{
    std::uint8_t chip = 0;
    std::uint32_t within = 0;
    Prepare(address, chip, within);
    device_.StartProgram(chip, within, geometry_.pageAddressBytes, data_);
    const std::uint32_t taken = buffer_.FillFromMemory(writePage_.data(), data_, 0);
    glo::Assert(taken == data_, kRawSource, __LINE__);
    // Sends just the one page image, without rounding up to transferSize_.
    buffer_.Send(device_, buffer_.GetFill());
    device_.EndProgram();
    // The read sets the page counter again, which filling had advanced, and overwrites readPage_.
    // A PageCorrupted_t from its check is also a CardCorrupted_t, so one handler covers both
    // failures.
    ReadPage(address);
    if (readPage_ != writePage_) throw CardCorrupted_t(kRawSource, __LINE__);
}

template <class Visit>
void RawCard_t::ForEachPage(std::uint32_t address, std::uint32_t length, Visit visit)
{
    // With 512-byte pages, address 1000 and length 100 give visit(512, 488, 0, 24) and then
    // visit(1024, 0, 24, 76). A zero length visits nothing.
    for (std::uint32_t done = 0; done < length;) {
        const std::uint32_t at = address + done;
        const std::uint32_t offset = at % data_;
        const std::uint32_t count = std::min(length - done, data_ - offset);
        visit(at - offset, offset, done, count);
        done += count;
    }
}

std::uint32_t RawCard_t::ReadBytes(std::uint32_t address, std::uint8_t* destination, std::uint32_t length)
{
    ForEachPage(address, length, [&](std::uint32_t page, std::uint32_t offset, std::uint32_t done, std::uint32_t count) {
        // Even a few bytes cost a full page read, because the check needs the whole page. If a
        // later page throws, earlier ones are already in destination.
        ReadPage(page);
        std::memcpy(destination + done, readPage_.data() + offset, count);
    });
    return length;
}

std::uint32_t RawCard_t::WriteBytes(std::uint32_t address, const std::uint8_t* source, std::uint32_t length)
{
    ForEachPage(address, length, [&](std::uint32_t page, std::uint32_t offset, std::uint32_t done, std::uint32_t count) {
        // Bytes outside the range are sent as 0xFF, not merged with the card's contents. WritePage
        // compares the full page, so a partial write passes only if the rest reads back as 0xFF.
        std::fill(writePage_.begin(), writePage_.end(), std::uint8_t{0xFF});
        std::memcpy(writePage_.data() + offset, source + done, count);
        WritePage(page);
    });
    return length;
}

} // namespace usb
