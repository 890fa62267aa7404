#ifndef TESTS_SUPPORT_SUP_MAPLBL_H
#define TESTS_SUPPORT_SUP_MAPLBL_H
// SUP_MapLbl.h - writes LBL subfiles for tests: the header with its section descriptors, the
// label section in the 6-, 7- and 8-bit encodings, and the place, word, multilingual, marine,
// text entity and Japanese address tables, byte for byte as the readers expect them.

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// The 6-bit form of a text (upper-case letters, digits and blank in the first set, lower-case
// letters and the rest through the set switches), ending where the reader stops.
std::string EncodeSixBit(const std::string& text);
// The 7-bit form: the last character carries bit 7.
std::string EncodeSevenBit(const std::string& text);
// Packed digits of a number-or-label field: two symbols of "0123456789-?" a byte, bit 7 set on
// the first byte and on the last; an odd count is padded with a dash.
std::string PackedDigits(const std::string& digits);

// A section of the LBL header: offset, length, record size and the trailing word.
struct LblSection_t {
    std::string bytes;  // written after the label section
    std::uint16_t recSize = 0;
    std::uint32_t word = 0;
};

struct LblBuilder_t {
    std::uint16_t headerLength = 346;
    std::uint8_t encoding = 9;
    std::uint8_t labelShift = 0;
    std::uint16_t codePage = 1252;
    std::uint16_t sortId = 0;
    std::uint16_t sortVersion = 0;
    std::uint32_t citiesWord = 0;  // word of the city table descriptor (bit 31 clear: sorted by name)
    std::uint8_t pointPropsShift = 0;

    // Sections in header order.
    LblSection_t countries, regions, cities, pointIndex, pointProps, pointTypes, postalCodes, highways, exits,
        highwayData, multilingual, wordTable, numberPrefixes, numberSuffixes;
    // Marine charts and Japanese address tables, written only when they hold something.
    LblSection_t marine, textEntities, prefectures, jpCities, housingAreas;
    // The tide table (SUP_MapTide.h), written only when it holds something.
    LblSection_t tides;
    std::uint8_t textEntityShift = 0;  // offset shift of the text entity table
    std::uint8_t textEntityTable = 0;  // default Huffman table of its parts

    LblBuilder_t();

    // Appends a label encoded in the builder's encoding (6, 7, 9 or 10 as given, texts already in
    // the map's code page) and returns its label offset. The label section starts with an empty
    // label, so no label gets the offset 0.
    std::uint32_t AddLabel(const std::string& text);
    // Appends raw label bytes (escapes and payloads included) and returns their label offset.
    std::uint32_t AddRaw(const std::string& bytes);
    // Absolute LBL position of a label offset in the built file.
    std::uint32_t Position(std::uint32_t labelOffset) const;
    // Absolute position of the byte just after the label section (where the first table starts).
    std::uint32_t TablesStart() const;

    // Table helpers: records in the layouts the readers use.
    void AddPostalCode(std::uint32_t label);
    void AddHighway(std::uint32_t label, std::uint32_t firstData);
    void SetWordTable(unsigned entrySize, const std::vector<std::uint32_t>& entries);
    void SetMultilingual(std::uint32_t flags, const std::vector<std::uint32_t>& entries, unsigned recSize = 3);

    // Appends a point-properties record (its bytes as the reader takes them, name label first)
    // and returns its record number; records start on multiples of 1 << pointPropsShift.
    std::uint32_t AddPointProps(const std::string& record);
    // Records of the number prefix table (text, value of valueWidth bytes) and of the suffix
    // table (text); the section words give the widths.
    void AddNumberPrefix(const std::string& text, unsigned textWidth, std::uint32_t value, unsigned valueWidth);
    void AddNumberSuffix(const std::string& text, unsigned textWidth);

    std::string Build() const;

    std::string labels;
};

// One part of a text entity: its text in the map's code page (no NUL bytes) and its kind, bits
// 0-2 of the part word (0 plain, 1 right-aligned, 2 centred, 4 a table).
struct TextEntityPart_t {
    std::string text;
    std::uint8_t kind = 0;
};

// A text entity table, each part with text Huffman-coded: one canonical code of all the parts'
// bytes (codes of 1 to 24 bits), written as the map's default text entity table.
struct TextEntityTable_t {
    std::string bytes;                  // LblBuilder_t::textEntities
    std::vector<std::uint32_t> offsets; // each entity's offset in the table (shift 0)
    std::vector<std::uint8_t> huffman;  // the RGN table, its length field first; empty without text
};

// std::invalid_argument for a text with a NUL byte, a kind above 7 or a table beyond 24-bit offsets.
TextEntityTable_t BuildTextEntities(const std::vector<std::vector<TextEntityPart_t>>& entities);

} // namespace support

#endif
