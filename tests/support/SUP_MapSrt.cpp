// SUP_MapSrt.cpp - the SRT writer.

#include "support/SUP_MapSrt.h"
#include "support/SUP_MapBytes.h"

#include <stdexcept>

namespace support {

namespace {

// The tables grow in a std::string while SrtCodeRecord returns unsigned bytes, hence the cast;
// zero bytes survive because the length is passed.
void append(std::string& out, const std::vector<std::uint8_t>& bytes)
{
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The three low flag bits store the count less one, so the result runs from 1 to 8.
int levels(std::uint32_t flags) { return static_cast<int>(flags & 7) + 1; }

// The contraction table and, per first character, the offset of its first entry.
std::string contractionTable(const SrtSection_t& s, std::map<unsigned char, std::uint32_t>& first)
{
    // Offsets in first count from the start of this table, so it can be built before its place in
    // the section is known.
    std::string table;
    for (const auto& c : s.contractions) {
        // Each limit is what a 3-bit field of the entry's lead byte can hold. It also guarantees
        // that text[0] and text[1] exist, which section() relies on when it sets its flags after
        // this call.
        if (c.text.size() < 2 || c.text.size() > 9 || c.codes.empty() || c.codes.size() > 8)
            throw std::invalid_argument("contraction out of range");
        const auto lead = static_cast<unsigned char>(c.text[0]);
        // Later entries with the same first character leave the offset alone, so it stays at the
        // earliest one.
        if (!first.count(lead)) first[lead] = static_cast<std::uint32_t>(table.size());
        // Bits 0-2 hold the element count less 1, bits 3-5 the text length less 2: a 3-byte text
        // with 2 elements gives 1 | 1 << 3 = 9.
        table.push_back(static_cast<char>((c.codes.size() - 1) | ((c.text.size() - 2) << 3)));
        table += c.text;
        for (const auto& codes : c.codes) append(table, SrtCodeRecord(s.flags, codes));
    }
    return table;
}

// Builds the contraction table first, because its size decides how wide the offset in each
// character entry is. The character loop then fills the character and expansion tables together,
// and the header comes last, when the sizes are known.
std::string section(const SrtSection_t& s)
{
    const std::size_t codeSize = SrtCodeSize(s.flags);
    std::map<unsigned char, std::uint32_t> firstContraction;
    const std::string contractions = contractionTable(s, firstContraction);
    // Width in bytes of a contraction offset: 0 without contractions, so the entries omit the
    // field, else just enough for the table size. A table of 300 bytes needs 2, as 300 >> 8 is 1
    // and 300 >> 16 is 0.
    std::uint32_t k = 0;
    if (!contractions.empty()) {
        k = 1;
        while (k < 4 && (contractions.size() >> (8 * k)) != 0) ++k;
    }
    std::uint8_t flagsOf[256] = {};
    for (const auto& c : s.contractions) {
        // Bit 0x04 marks a character that starts a contraction, 0x08 one that comes second in it;
        // a character can carry both.
        flagsOf[static_cast<unsigned char>(c.text[0])] |= 0x04;
        flagsOf[static_cast<unsigned char>(c.text[1])] |= 0x08;
    }
    const std::size_t entrySize = 1 + k + codeSize;
    std::string chars;
    std::string expansions;
    std::uint32_t expansionRecords = 0;
    // Character 0 has no entry, so the entry of c starts at (c - 1) * entrySize.
    for (unsigned c = 1; c <= 255; ++c) {
        std::uint8_t flags = flagsOf[c];
        // Stays empty for a character without elements, which makes its code record all zeros.
        SrtCodes_t own;
        const auto it = s.chars.find(static_cast<unsigned char>(c));
        if (it != s.chars.end() && it->second.size() == 1) {
            own = it->second[0];
        } else if (it != s.chars.end() && it->second.size() > 1) {
            if (it->second.size() > 8) throw std::invalid_argument("more than 8 sort elements");
            // Bits 4-6 hold the element count less 1; more than 8 elements would spill into bit 7.
            flags |= static_cast<std::uint8_t>((it->second.size() - 1) << 4);
            // The primary field holds the 1-based number of the first expansion record instead of
            // a code. If the first two expanding characters have 2 elements each, they get numbers
            // 1 and 3.
            own = {static_cast<std::uint16_t>(expansionRecords + 1)};
            for (const auto& codes : it->second) append(expansions, SrtCodeRecord(s.flags, codes));
            expansionRecords += static_cast<std::uint32_t>(it->second.size());
        }
        chars.push_back(static_cast<char>(flags));
        const auto fc = firstContraction.find(static_cast<unsigned char>(c));
        // Offset 0 is also that of the first contraction, so only flag 0x04 tells "none" from "at
        // the start".
        const std::uint32_t offset = fc == firstContraction.end() ? 0 : fc->second;
        for (std::uint32_t i = 0; i < k; ++i) chars.push_back(static_cast<char>((offset >> (8 * i)) & 0xFF));
        append(chars, SrtCodeRecord(s.flags, own));
    }
    std::string out(52, '\0');
    // Offsets count from the start of the section, not of the file. They assume the order
    // characters, expansions, contractions, which the final concatenation must keep.
    const std::uint32_t charAt = 52;
    const std::uint32_t expAt = charAt + static_cast<std::uint32_t>(chars.size());
    const std::uint32_t conAt = expAt + static_cast<std::uint32_t>(expansions.size());
    PutLe16(out, 0, 52);
    PutLe16(out, 2, s.sortId);
    PutLe16(out, 4, s.version);
    PutLe16(out, 6, s.codePage);
    PutLe32(out, 8, s.flags);
    PutLe32(out, 12, charAt);
    PutLe32(out, 16, static_cast<std::uint32_t>(chars.size()));
    PutLe32(out, 20, static_cast<std::uint32_t>(entrySize));
    PutLe32(out, 28, expAt);
    PutLe32(out, 32, static_cast<std::uint32_t>(expansions.size()));
    PutLe32(out, 36, static_cast<std::uint32_t>(codeSize));
    PutLe32(out, 44, conAt);
    PutLe32(out, 48, static_cast<std::uint32_t>(contractions.size()));
    return out + chars + expansions + contractions;
}

} // namespace

// Primaries take 1 or 2 bytes. Further levels take a byte each with 0x200, else half a byte,
// rounded up: flags 2 gives 1 + (2 + 1) / 2 = 2 bytes, flags 0x302 gives 2 + 2 = 4.
std::size_t SrtCodeSize(std::uint32_t flags)
{
    const std::size_t primary = (flags & 0x100) ? 2 : 1;
    const std::size_t rest = static_cast<std::size_t>(levels(flags) - 1);
    return primary + ((flags & 0x200) ? rest : (rest + 1) / 2);
}

// Packs the primary first, low byte leading, then the further levels in order. With flags 2, the
// codes {21, 1, 2} become the bytes 0x15 0x21.
std::vector<std::uint8_t> SrtCodeRecord(std::uint32_t flags, const SrtCodes_t& codes)
{
    std::vector<std::uint8_t> rec(SrtCodeSize(flags), 0);
    const auto code = [&](int level) -> std::uint16_t {
        return level < static_cast<int>(codes.size()) ? codes[static_cast<std::size_t>(level)] : 0;
    };
    const unsigned primaryBits = (flags & 0x100) ? 16 : 8;
    rec[0] = static_cast<std::uint8_t>(code(0) & 0xFF);
    if (primaryBits == 16) rec[1] = static_cast<std::uint8_t>(code(0) >> 8);
    for (int d = 1; d < levels(flags); ++d) {
        if (flags & 0x200) {
            rec[(primaryBits + 8 * (d - 1)) / 8] = static_cast<std::uint8_t>(code(d));
        } else {
            const std::size_t at = (primaryBits + 4 * (d - 1)) / 8;
            const std::uint8_t nibble = code(d) & 0x0F;
            // Odd levels go in the low half and even ones in the high half. Two levels share a
            // byte, so the code is merged with |=, which needs the record to start zeroed.
            rec[at] |= (d & 1) ? nibble : static_cast<std::uint8_t>(nibble << 4);
        }
    }
    return rec;
}

// Bodies are collected apart from the descriptors, so that each descriptor can take its section's
// file offset as the bodies grow. An empty list gives the bare header.
std::string BuildSrt(const std::vector<SrtSection_t>& sections)
{
    constexpr std::uint32_t kHeader = 29;
    constexpr std::uint32_t kDescriptor = 16;
    std::string out(kHeader, '\0');
    PutLe16(out, 0, kHeader);
    // The text is exactly 10 bytes long, so the replacement keeps the header's length and the
    // later field offsets.
    out.replace(2, 10, "VELMOR SRT");
    PutLe16(out, 12, 1);
    PutLe16(out, 21, static_cast<std::uint32_t>(sections.size()));
    PutLe32(out, 23, kHeader);
    PutLe16(out, 27, kDescriptor);
    std::string descriptors(kDescriptor * sections.size(), '\0');
    std::string bodies;
    // File offset of the first body: with two sections, 29 + 2 * 16 = 61.
    std::uint32_t at = kHeader + static_cast<std::uint32_t>(descriptors.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string body = section(sections[i]);
        PutLe32(descriptors, kDescriptor * i, sections[i].descriptorWords[0]);
        PutLe32(descriptors, kDescriptor * i + 4, sections[i].descriptorWords[1]);
        // Must be taken before the body is appended, while bodies.size() is still this section's
        // start. The descriptor's fourth word stays 0.
        PutLe32(descriptors, kDescriptor * i + 8, at + static_cast<std::uint32_t>(bodies.size()));
        bodies += body;
    }
    return out + descriptors + bodies;
}

SrtSection_t LatinSrtSection()
{
    SrtSection_t s;
    s.flags = 2;  // three levels, 8-bit primaries, 4-bit secondary and tertiary codes
    // Digits take primaries 2 to 11, below the letters' 20 to 45.
    for (int d = 0; d < 10; ++d) s.Set(static_cast<unsigned char>('0' + d), {static_cast<std::uint16_t>(2 + d), 1, 1});
    for (int l = 0; l < 26; ++l) {
        const auto primary = static_cast<std::uint16_t>(20 + l);
        s.Set(static_cast<unsigned char>('a' + l), {primary, 1, 1});
        s.Set(static_cast<unsigned char>('A' + l), {primary, 1, 2});
    }
    // Accented letters of code page 1252: same primary as the base letter, an accent on level 1.
    const struct { unsigned char c; char base; std::uint16_t accent; bool upper; } accented[] = {
        {0xE0, 'a', 2, false}, {0xE1, 'a', 3, false}, {0xE4, 'a', 4, false}, {0xC4, 'a', 4, true},
        {0xE8, 'e', 2, false}, {0xE9, 'e', 3, false}, {0xC9, 'e', 3, true}, {0xF6, 'o', 4, false},
        {0xD6, 'o', 4, true},  {0xFC, 'u', 4, false}, {0xDC, 'u', 4, true},
    };
    // The byte 0xE9 gets {24, 3, 1} beside {24, 1, 1} for 'e', so the two differ on level 1 only.
    // Codes past the primary must stay below 16 to fit their 4 bits.
    for (const auto& a : accented)
        s.Set(a.c, {static_cast<std::uint16_t>(20 + (a.base - 'a')), a.accent, static_cast<std::uint16_t>(a.upper ? 2 : 1)});
    return s;
}

} // namespace support
