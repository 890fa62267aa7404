#ifndef TESTS_SUPPORT_SUP_MAPSRT_H
#define TESTS_SUPPORT_SUP_MAPSRT_H
// SUP_MapSrt.h - writes sort table (SRT) files for tests: the file header, the descriptor
// table and one sort section per description, with character, expansion and contraction tables
// laid out byte for byte as the collation code reads them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace support {

// The codes of one sort element at levels 0 (primary), 1, 2, ...; missing levels are 0.
using SrtCodes_t = std::vector<std::uint16_t>;

struct SrtContraction_t {
    std::string text;  // 2 to 9 bytes
    std::vector<SrtCodes_t> codes;  // 1 to 8 sort elements
};

struct SrtSection_t {
    std::uint16_t sortId = 1;
    std::uint16_t version = 1;
    std::uint16_t codePage = 1252;
    std::uint32_t flags = 2;  // levels - 1 | backward bits << 3 | 0x100 | 0x200 | 0x1C00
    // Sort elements of the characters 1 to 255: one for a plain character, 2 to 8 for an
    // expanding one (written to the expansion table). A character left out is ignorable.
    std::map<unsigned char, std::vector<SrtCodes_t>> chars;
    // Contractions; the entries of one first character are written in the order given here.
    std::vector<SrtContraction_t> contractions;
    std::uint32_t descriptorWords[2] = {0x11111111u, 0x22222222u};

    void Set(unsigned char c, SrtCodes_t codes) { chars[c] = {std::move(codes)}; }
};

// Bytes of one sort code record for the section's flags.
std::size_t SrtCodeSize(std::uint32_t flags);
std::vector<std::uint8_t> SrtCodeRecord(std::uint32_t flags, const SrtCodes_t& codes);

// The whole SRT file: header, descriptors in the given order, then the sections.
std::string BuildSrt(const std::vector<SrtSection_t>& sections);

// A small Latin table of three levels: letters by the alphabet with case on level 2 (lower
// before upper) and the accented vowels of code page 1252 on level 1, digits before letters,
// the blank and the hyphen ignorable. Enough for the ordering cases of the label code.
SrtSection_t LatinSrtSection();

} // namespace support

#endif
