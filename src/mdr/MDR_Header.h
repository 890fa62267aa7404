#ifndef MDR_HEADER_H
#define MDR_HEADER_H
// MDR_Header.h - the 426-byte header of a trimmed search index: length, magic, format byte,
// time of writing, code page and 29 section descriptors. Most descriptors hold offset, length,
// record size and flags (14 bytes); sections 10 and 17 have no record size (12 bytes), and
// section 15 has a one-byte flag in place of record size and flags (9 bytes).

#include <array>
#include <cstdint>

namespace mdr {

constexpr unsigned HEADER_LENGTH = 426;
constexpr int HEADER_SECTIONS = 29;

class Header_t {
public:
    Header_t() { bytes_.fill(0); }

    std::array<std::uint8_t, HEADER_LENGTH>& Bytes() { return bytes_; }
    const std::array<std::uint8_t, HEADER_LENGTH>& Bytes() const { return bytes_; }

    std::uint32_t Get(unsigned at, unsigned width) const;
    void Put(unsigned at, unsigned width, std::uint32_t value);

    // Where the descriptor of section s (1 to 29) begins in the header.
    static unsigned DescriptorAt(int section);
    static bool HasRecordSize(int section) { return section != 10 && section != 15 && section != 17; }

    std::uint32_t Offset(int s) const { return Get(DescriptorAt(s), 4); }
    std::uint32_t Length(int s) const { return Get(DescriptorAt(s) + 4, 4); }
    // 0 for the sections without a record size.
    std::uint16_t RecSize(int s) const;
    std::uint32_t Flags(int s) const;
    // Record count: length / record size, 0 without a record size.
    std::uint32_t Count(int s) const;

    void SetPlace(int s, std::uint32_t offset, std::uint32_t length);
    void SetRecSize(int s, std::uint16_t size);
    void SetFlags(int s, std::uint32_t flags);
    // Offset, length, and record size and flags where the section has them, to 0.
    void Zero(int s);

private:
    std::array<std::uint8_t, HEADER_LENGTH> bytes_;
};

} // namespace mdr

#endif
