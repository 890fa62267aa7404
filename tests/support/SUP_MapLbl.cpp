// SUP_MapLbl.cpp - the LBL writer.

#include "support/SUP_MapLbl.h"
#include "support/SUP_MapBytes.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace support {

namespace {

// Builds an LBL subfile in memory. Labels are encoded and collected first, and their offsets go
// into the table records, which gather as raw bytes in their sections. Build then lays out header,
// labels and tables and fills in the descriptors. The shifts and the encoding must be set before
// labels or records are added, because offsets are computed at that moment.
std::string le(std::uint32_t v, unsigned n)
{
    std::string s;
    for (unsigned i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// Codes of one character: a set switch first where the character lives in set 1 or 2.
std::vector<int> sixBitCodes(unsigned char c)
{
    if (c == ' ') return {0};
    if (c >= 'A' && c <= 'Z') return {c - 'A' + 1};
    if (c >= '0' && c <= '9') return {c - '0' + 32};
    if (c == 0x1D || c == 0x1E || c == 0x1F) return {c};
    // Byte 1 gives code 42, and bytes 2 to 6 give 43 to 47.
    if (c >= 1 && c <= 6) return {c == 1 ? 42 : 43 + c - 2};
    // Code 27 switches to the second set for the one character after it, so 'b' becomes 27, 2.
    // Code 28 does the same for the third set.
    if (c >= 'a' && c <= 'z') return {27, c - 'a' + 1};
    if (c == 0x60) return {27, 0};
    if (c >= 0x7B && c <= 0x7E) return {27, c - 0x7B + 27};
    if (c == 0x1B || c == 0x1C) return {27, c == 0x1B ? 43 : 44};
    if (c == 0x40) return {28, 0};
    if (c >= 0x21 && c <= 0x2F) return {28, c - 0x21 + 1};
    if (c >= 0x3A && c <= 0x3F) return {28, c - 0x3A + 26};
    if (c == 0xB0) return {28, 32};
    if (c >= 0x5B && c <= 0x5F) return {28, c - 0x5B + 43};
    // Reached by NUL, 0x7F and the bytes from 0x80 up, except 0xB0.
    throw std::invalid_argument("character without a 6-bit code");
}

// A 14-byte descriptor to be written at header offset at. The section is borrowed from the
// builder.
struct Descriptor_t {
    unsigned at;
    const LblSection_t* section;
};

} // namespace

std::string EncodeSixBit(const std::string& text)
{
    std::vector<int> codes;
    for (unsigned char c : text)
        for (int code : sixBitCodes(c)) codes.push_back(code);
    const std::size_t n = codes.size();
    // Code 63 ends the label.
    codes.push_back(63);
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (int code : codes) {
        // Old bits fall off the top of acc, which does no harm, since fewer than 8 are still
        // pending when a code comes in.
        acc = (acc << 6) | static_cast<std::uint32_t>(code);
        bits += 6;
        while (bits >= 8) {
            out.push_back(static_cast<char>((acc >> (bits - 8)) & 0xFF));
            bits -= 8;
        }
    }
    // The last byte is filled with one bits, so that the rest of it still looks like the start of
    // code 63.
    if (bits > 0) out.push_back(static_cast<char>(((acc << (8 - bits)) | ((1u << (8 - bits)) - 1)) & 0xFF));
    // The reader stops as soon as the pending bits of a byte announce the end.
    const std::size_t taken = (n % 4 == 1 || n % 4 == 2) ? n : n + 1;
    // Cuts a byte that would hold nothing but end bits. "A" is code 1 and then 63, packed as 07
    // FF; with n = 1 one byte stays, 07. Four codes fill 3 bytes exactly, so there the end code
    // needs a fourth.
    out.resize((6 * taken + 7) / 8);
    return out;
}

std::string EncodeSevenBit(const std::string& text)
{
    std::string out = text;
    // The end mark is a bit of the last character, so an empty text needs a character to carry it
    // and becomes one blank.
    if (out.empty()) out.push_back(' ');
    out.back() = static_cast<char>(out.back() | 0x80);
    return out;
}

LblBuilder_t::LblBuilder_t() { labels.push_back('\0'); }

std::uint32_t LblBuilder_t::AddRaw(const std::string& bytes)
{
    // Offsets count units of 1 << labelShift, so a label has to start on such a boundary. With
    // shift 2 and 1 byte present, the section is padded to 4 and the offset is 1.
    const std::size_t unit = std::size_t{1} << labelShift;
    while (labels.size() % unit) labels.push_back('\0');
    const auto offset = static_cast<std::uint32_t>(labels.size() >> labelShift);
    labels += bytes;
    return offset;
}

std::uint32_t LblBuilder_t::AddLabel(const std::string& text)
{
    switch (encoding) {
    case 6: return AddRaw(EncodeSixBit(text));
    case 7: return AddRaw(EncodeSevenBit(text));
    default: return AddRaw(text + std::string(1, '\0'));
    }
}

std::uint32_t LblBuilder_t::Position(std::uint32_t labelOffset) const
{
    return headerLength + (labelOffset << labelShift);
}

// Grows with each label added, so it is final only after the last one.
std::uint32_t LblBuilder_t::TablesStart() const { return headerLength + static_cast<std::uint32_t>(labels.size()); }

void LblBuilder_t::AddPostalCode(std::uint32_t label)
{
    postalCodes.recSize = 3;
    postalCodes.bytes += le(label, 3);
}

void LblBuilder_t::AddHighway(std::uint32_t label, std::uint32_t firstData)
{
    highways.recSize = 6;
    highways.bytes += le(label, 3) + le(firstData, 3);
}

void LblBuilder_t::SetWordTable(unsigned entrySize, const std::vector<std::uint32_t>& entries)
{
    // Replaces the whole table, unlike the Add methods, which append.
    wordTable.recSize = static_cast<std::uint16_t>(entrySize);
    wordTable.bytes.clear();
    for (std::uint32_t e : entries) wordTable.bytes += le(e, entrySize);
}

void LblBuilder_t::SetMultilingual(std::uint32_t flags, const std::vector<std::uint32_t>& entries, unsigned recSize)
{
    multilingual.recSize = static_cast<std::uint16_t>(recSize);
    multilingual.word = flags;
    multilingual.bytes.clear();
    // Each entry is a 3-byte label offset padded with NULs to recSize, which must be at least 3
    // because the subtraction is unsigned.
    for (std::uint32_t e : entries) multilingual.bytes += le(e, 3) + std::string(recSize - 3, '\0');
}

std::uint32_t LblBuilder_t::AddPointProps(const std::string& record)
{
    const std::size_t unit = std::size_t{1} << pointPropsShift;
    // Pads to the next record boundary before numbering: with shift 2, 5 bytes grow to 8 and the
    // new record is number 2.
    pointProps.bytes.resize((pointProps.bytes.size() + unit - 1) / unit * unit, '\0');
    const auto number = static_cast<std::uint32_t>(pointProps.bytes.size() / unit);
    pointProps.bytes += record;
    return number;
}

void LblBuilder_t::AddNumberPrefix(const std::string& text, unsigned textWidth, std::uint32_t value, unsigned valueWidth)
{
    numberPrefixes.recSize = static_cast<std::uint16_t>(textWidth + valueWidth);
    // The text width sits in bits 0-2 and the value width above it, so a text width must stay
    // below 8. Widths 2 and 2 give 18. Each call sets the widths anew for the whole table, so
    // calls must agree on them.
    numberPrefixes.word = textWidth | valueWidth << 3;
    // Longer texts are cut and shorter ones padded with NULs, which keeps the records at a fixed
    // size.
    numberPrefixes.bytes += text.substr(0, textWidth) + std::string(textWidth - std::min<std::size_t>(text.size(), textWidth), '\0');
    numberPrefixes.bytes += le(value, valueWidth);
}

void LblBuilder_t::AddNumberSuffix(const std::string& text, unsigned textWidth)
{
    numberSuffixes.recSize = static_cast<std::uint16_t>(textWidth);
    numberSuffixes.word = textWidth;
    numberSuffixes.bytes += text.substr(0, textWidth) + std::string(textWidth - std::min<std::size_t>(text.size(), textWidth), '\0');
}

std::string PackedDigits(const std::string& digits)
{
    static const std::string kAlphabet = "0123456789-?";
    std::string d = digits;
    if (d.size() % 2) d += '-';
    if (d.size() < 4) d += "--";  // a first byte and a last one
    std::string out;
    for (std::size_t i = 0; i < d.size(); i += 2) {
        // Two symbols make one base-11 number. "12345" is padded to "12345-", giving 13, 37 and
        // 65, and with the marks 8D 25 C1.
        const auto v = static_cast<unsigned>(kAlphabet.find(d[i]) * 11 + kAlphabet.find(d[i + 1]));
        const bool mark = i == 0 || i + 2 == d.size();
        out += static_cast<char>(v | (mark ? 0x80 : 0));
    }
    return out;
}

std::string LblBuilder_t::Build() const
{
    std::string out(headerLength, '\0');
    PutLe16(out, 0, headerLength);
    out.replace(2, 10, "VELMOR LBL");
    PutLe16(out, 12, 1);
    PutLe16(out, 14, 2010);
    const std::uint32_t labelStart = headerLength;
    std::string tables;
    std::uint32_t at = labelStart + static_cast<std::uint32_t>(labels.size());
    const auto place = [&](const LblSection_t& s) {
        // The offset is taken before the bytes are appended, so tables lie in the file in the
        // order of the place calls.
        const std::uint32_t offset = at + static_cast<std::uint32_t>(tables.size());
        tables += s.bytes;
        return offset;
    };
    // A field group is written only if the header reaches past its end, so a short headerLength
    // yields an older-style smaller header without those tables.
    const auto fits = [&](unsigned end) { return end <= headerLength; };
    if (fits(0x1F)) {
        PutLe32(out, 0x15, labelStart);
        PutLe32(out, 0x19, static_cast<std::uint32_t>(labels.size()));
        out[0x1D] = static_cast<char>(labelShift);
        out[0x1E] = static_cast<char>(encoding);
    }
    const Descriptor_t descriptors[] = {
        {0x1F, &countries}, {0x2D, &regions}, {0x3B, &cities}, {0x49, &pointIndex}, {0x64, &pointTypes},
        {0x72, &postalCodes}, {0x80, &highways}, {0x8E, &exits}, {0x9C, &highwayData},
        {0x116, &multilingual}, {0x124, &wordTable}, {0x132, &numberPrefixes}, {0x140, &numberSuffixes},
    };
    for (const auto& d : descriptors) {
        // Skipping before place keeps the table's bytes out of the file too.
        if (!fits(d.at + 14)) continue;
        PutLe32(out, d.at, place(*d.section));
        PutLe32(out, d.at + 4, static_cast<std::uint32_t>(d.section->bytes.size()));
        PutLe16(out, d.at + 8, d.section->recSize);
        // The city table takes its word from citiesWord; cities.word is not used.
        PutLe32(out, d.at + 10, d.at == 0x3B ? citiesWord : d.section->word);
    }
    const Descriptor_t optional[] = {
        {0xD0, &marine}, {0xDE, &textEntities}, {0xEC, &prefectures}, {0xFA, &jpCities}, {0x108, &housingAreas},
    };
    for (const auto& d : optional) {
        // A table without bytes still gets a descriptor if its record size is set.
        if (!fits(d.at + 14) || (d.section->bytes.empty() && d.section->recSize == 0)) continue;
        PutLe32(out, d.at, place(*d.section));
        PutLe32(out, d.at + 4, static_cast<std::uint32_t>(d.section->bytes.size()));
        PutLe16(out, d.at + 8, d.section->recSize);
        PutLe32(out, d.at + 10, d.section->word);
        if (d.at == 0xDE) {
            // These two bytes are the upper half of the word at 0xE8, so they must be stored after
            // it.
            out[0xEA] = static_cast<char>(textEntityShift);
            out[0xEB] = static_cast<char>(textEntityTable);
        }
    }
    if (fits(0x64)) {
        // Not a 14-byte descriptor: one shift byte takes the place of the record size.
        PutLe32(out, 0x57, place(pointProps));
        PutLe32(out, 0x5B, static_cast<std::uint32_t>(pointProps.bytes.size()));
        out[0x5F] = static_cast<char>(pointPropsShift);
        PutLe32(out, 0x60, pointProps.word);
    }
    if (fits(0xD0) && !tides.bytes.empty()) {
        PutLe32(out, 0xC4, place(tides));
        PutLe32(out, 0xC8, static_cast<std::uint32_t>(tides.bytes.size()));
        PutLe32(out, 0xCC, tides.word);
    }
    if (fits(0xC0)) {
        PutLe16(out, 0xAA, codePage);
        PutLe16(out, 0xAC, sortId);
        PutLe16(out, 0xAE, sortVersion);
    }
    return out + labels + tables;
}

} // namespace support
