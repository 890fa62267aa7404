/*
 * Header fields are little-endian numbers in one byte array, and the section accessors all work
 * the same way. DescriptorAt turns a section number into a byte position, and Get or Put then
 * moves the bytes, so the checks on section number and array bounds sit in those three methods.
 * The setters change memory alone; the trimmer writes the array out through Bytes.
 */
#include "mdr/MDR_Header.h"

#include "mdr/MDR_Exceptions.h"

namespace mdr {

namespace {
constexpr const char* kHeaderModule = "MDR_trimmer";
}

std::uint32_t Header_t::Get(unsigned at, unsigned width) const
{
    Verify(at + width <= HEADER_LENGTH && width <= 4, kHeaderModule, __LINE__);
    std::uint32_t v = 0;
    for (unsigned i = width; i-- > 0;) v = v << 8 | bytes_[at + i];
    return v;
}

void Header_t::Put(unsigned at, unsigned width, std::uint32_t value)
{
    // Bytes of value above width are dropped, lowest byte first in the array.
    Verify(at + width <= HEADER_LENGTH && width <= 4, kHeaderModule, __LINE__);
    for (unsigned i = 0; i < width; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

unsigned Header_t::DescriptorAt(int section)
{
    Verify(section >= 1 && section <= HEADER_SECTIONS, kHeaderModule, __LINE__);
    // Section 15 begins at 29 + 13 * 14 + 12 = 223 and section 16 nine bytes later; the last
    // descriptor ends at 426, the header length.
    unsigned at = 29;
    for (int s = 1; s < section; ++s) at += s == 15 ? 9 : HasRecordSize(s) ? 14 : 12;
    return at;
}

std::uint16_t Header_t::RecSize(int s) const
{
    return HasRecordSize(s) ? static_cast<std::uint16_t>(Get(DescriptorAt(s) + 8, 2)) : 0;
}

std::uint32_t Header_t::Flags(int s) const
{
    if (s == 15) return Get(DescriptorAt(s) + 8, 1);
    return Get(DescriptorAt(s) + (HasRecordSize(s) ? 10 : 8), 4);
}

std::uint32_t Header_t::Count(int s) const
{
    const std::uint16_t size = RecSize(s);
    // A partial record at the end is not counted, and a record size of 0 never reaches the
    // division.
    return size ? Length(s) / size : 0;
}

void Header_t::SetPlace(int s, std::uint32_t offset, std::uint32_t length)
{
    Put(DescriptorAt(s), 4, offset);
    Put(DescriptorAt(s) + 4, 4, length);
}

void Header_t::SetRecSize(int s, std::uint16_t size)
{
    Verify(HasRecordSize(s), kHeaderModule, __LINE__);
    Put(DescriptorAt(s) + 8, 2, size);
}

void Header_t::SetFlags(int s, std::uint32_t flags)
{
    if (s == 15)
        Put(DescriptorAt(s) + 8, 1, flags);
    else
        Put(DescriptorAt(s) + (HasRecordSize(s) ? 10 : 8), 4, flags);
}

void Header_t::Zero(int s)
{
    SetPlace(s, 0, 0);
    if (HasRecordSize(s)) SetRecSize(s, 0);
    SetFlags(s, 0);
}

} // namespace mdr
