#ifndef TESTS_SUPPORT_SUP_PRODUCTFILE_H
#define TESTS_SUPPORT_SUP_PRODUCTFILE_H
// SUP_ProductFile.h - builds map product files byte by byte for tests, fuzz seeds and demo data:
// old-form records (u8 type, u16 length, payload), the 'P' header with any number of its optional
// groups, region records, copyright and name records and the closing signature with its CRC-32.
// Written apart from the reader, so that each checks the other.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace support {

void PutU8(std::string& out, std::uint32_t value);
void PutU16(std::string& out, std::uint32_t value);
void PutU32(std::string& out, std::uint32_t value);
void PutI32(std::string& out, std::int32_t value);
// The text and a NUL.
void PutZ(std::string& out, const std::string& text);

// Type byte, 16-bit length, payload (at most 65535 bytes).
std::string OldRecord(char type, const std::string& payload);

// The CRC-32 of zlib, computed bit by bit.
std::uint32_t Crc32Bitwise(const std::string& bytes);

struct ProductHeader_t {
    std::uint32_t code = 0x00020003;
    std::uint16_t formatVersion = 400;
    std::string name = "Test Roads";
    bool legacy = false;  // ends after the name: no family fields, no groups
    std::uint16_t familyVersion = 300;
    std::string familyName = "Test Family";
    int optionalGroups = 9;  // groups 1 to this one are written

    std::uint8_t integrityFlag = 1, detailThreshold = 32, baseMapFlag1 = 1, baseMapFlag2 = 1, baseMapFlag3 = 1,
                 windowFlag = 0;
    std::uint32_t unused = 0;
    std::uint8_t routingSizeExponent = 0;
    std::uint8_t displayFlag1 = 0, displayFlag2 = 0, displayFlag3 = 0;
    std::int32_t north = 0, east = 0, south = 0, west = 0;
    std::uint32_t codePage = 1252;
    std::uint32_t parameter10000 = 10000;
    std::uint8_t routingFlag = 1;
    std::uint8_t profileFlag = 0, profileFlag2 = 0;
    std::uint32_t firstA = 0, firstB = 0;
    std::uint8_t restrictionFlag = 0;
    std::uint32_t secondA = 0, secondB = 0;
};
std::string HeaderPayload(const ProductHeader_t& header);

struct Box_t {
    std::int32_t north = 0, east = 0, south = 0, west = 0;
};

struct LeafRecord_t {
    std::uint32_t id = 1;
    std::uint32_t parent = 0;
    Box_t box;
    std::string description = "Map";
    std::uint16_t valueA = 0;
    std::vector<std::uint32_t> sizes;
    std::uint8_t valueB = 0;
    int optionalGroups = 3;  // groups 1 to this one are written
    std::pair<std::uint8_t, std::uint8_t> firstPair{0, 0};
    std::uint32_t valueC = 0;
    std::vector<std::string> names;  // one per size when group 2 is written
    std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
};
std::string CompositePayload(std::uint32_t id, std::uint32_t parent, const Box_t& box, const std::string& description);
std::string LeafPayload(const LeafRecord_t& leaf);

class ProductFile_t {
public:
    explicit ProductFile_t(const ProductHeader_t& header = {});

    ProductFile_t& Add(char type, const std::string& payload);
    // Appends bytes as they are (damaged files).
    ProductFile_t& Raw(const std::string& bytes);
    ProductFile_t& Composite(std::uint32_t id, std::uint32_t parent, const Box_t& box,
                             const std::string& description = "Region");
    ProductFile_t& Leaf(const LeafRecord_t& leaf);
    ProductFile_t& Copyrights(const std::vector<std::string>& texts);
    ProductFile_t& FlaggedCopyrights(const std::vector<std::pair<std::uint32_t, std::string>>& entries);
    ProductFile_t& RegionNames(const std::vector<std::pair<std::uint8_t, std::string>>& names);
    ProductFile_t& SubRegionNames(
        const std::vector<std::pair<std::pair<std::uint8_t, std::uint8_t>, std::string>>& names);

    // The records without a signature.
    const std::string& Unsigned() const { return bytes_; }
    // The records and a signature record carrying the CRC-32 of all of them; filler bytes
    // other than the CRC's are the given byte.
    std::string Signed(std::uint8_t filler = 0x5A) const;

private:
    std::string bytes_;
};

// Where the product reader expects the CRC bytes in the signature payload, most significant first.
constexpr std::size_t kSignatureCrcOffsets[4] = {3, 8, 12, 17};

} // namespace support

#endif
