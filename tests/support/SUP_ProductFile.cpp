/*
 * Builds map product files in memory as byte strings. The Put functions append little-endian
 * numbers and NUL-ended text, the payload functions join these into a record's body, and OldRecord
 * puts the type byte and length before it. ProductFile_t gathers the finished records in bytes_ in
 * the order of the calls, and its constructor adds the 'P' header, which therefore comes first.
 * Signed leaves bytes_ unchanged and returns a copy closed by a 'T' record whose checksum covers
 * what was added until then.
 */
#include "support/SUP_ProductFile.h"

#include <stdexcept>

namespace support {

void PutU8(std::string& out, std::uint32_t value) { out += static_cast<char>(value & 0xFF); }
void PutU16(std::string& out, std::uint32_t value)
{
    // Low byte first: 0x1234 gives the bytes 34 12. PutU8 masks its argument, so higher bits of
    // the value are dropped without an error.
    PutU8(out, value);
    PutU8(out, value >> 8);
}
void PutU32(std::string& out, std::uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}
void PutI32(std::string& out, std::int32_t value) { PutU32(out, static_cast<std::uint32_t>(value)); }
void PutZ(std::string& out, const std::string& text)
{
    out += text;
    out += '\0';
}

std::string OldRecord(char type, const std::string& payload)
{
    // PutU16 would cut a longer size to its low 16 bits, and whoever reads the file would then
    // look for the next record in the middle of this payload.
    if (payload.size() > 0xFFFF) throw std::length_error("an old-form record holds 65535 bytes at most");
    std::string record(1, type);
    PutU16(record, static_cast<std::uint32_t>(payload.size()));
    return record + payload;
}

std::uint32_t Crc32Bitwise(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string HeaderPayload(const ProductHeader_t& h)
{
    std::string p;
    PutU32(p, h.code);
    PutU16(p, h.formatVersion);
    PutZ(p, h.name);
    // A legacy header ends here whatever optionalGroups says.
    if (h.legacy) return p;
    PutU16(p, h.familyVersion);
    PutZ(p, h.familyName);
    // The tests below form a ladder, so the groups written are a run from the first: 2 writes
    // groups 1 and 2 and ends the payload there. A later group cannot be had without the ones
    // before it.
    const int groups = h.optionalGroups;
    if (groups >= 1) {
        for (std::uint8_t v : {h.integrityFlag, h.detailThreshold, h.baseMapFlag1, h.baseMapFlag2, h.baseMapFlag3,
                               h.windowFlag})
            PutU8(p, v);
        PutU32(p, h.unused);
    }
    if (groups >= 2) PutU8(p, h.routingSizeExponent);
    if (groups >= 3) {
        PutU8(p, h.displayFlag1);
        PutU8(p, h.displayFlag2);
        PutU8(p, h.displayFlag3);
        for (std::int32_t edge : {h.north, h.east, h.south, h.west}) PutI32(p, edge);
    }
    if (groups >= 4) PutU32(p, h.codePage);
    if (groups >= 5) PutU32(p, h.parameter10000);
    if (groups >= 6) PutU8(p, h.routingFlag);
    if (groups >= 7) {
        PutU8(p, h.profileFlag);
        PutU8(p, h.profileFlag2);
    }
    if (groups >= 8) {
        PutU32(p, h.firstA);
        PutU32(p, h.firstB);
    }
    if (groups >= 9) {
        PutU8(p, h.restrictionFlag);
        PutU32(p, h.secondA);
        PutU32(p, h.secondB);
    }
    return p;
}

namespace {

void PutRegionCommon(std::string& p, std::uint32_t id, std::uint32_t parent, const Box_t& box,
                     const std::string& description)
{
    PutU32(p, id);
    PutU32(p, parent);
    for (std::int32_t edge : {box.north, box.east, box.south, box.west}) PutI32(p, edge);
    PutZ(p, description);
}

} // namespace

std::string CompositePayload(std::uint32_t id, std::uint32_t parent, const Box_t& box, const std::string& description)
{
    std::string p;
    PutRegionCommon(p, id, parent, box, description);
    return p;
}

std::string LeafPayload(const LeafRecord_t& leaf)
{
    std::string p;
    PutRegionCommon(p, leaf.id, leaf.parent, leaf.box, leaf.description);
    PutU16(p, leaf.valueA);
    PutU16(p, static_cast<std::uint32_t>(leaf.sizes.size()));
    for (std::uint32_t size : leaf.sizes) PutU32(p, size);
    PutU8(p, leaf.valueB);
    if (leaf.optionalGroups >= 1) {
        PutU8(p, leaf.firstPair.first);
        PutU8(p, leaf.firstPair.second);
        PutU32(p, leaf.valueC);
    }
    // One string goes out per size: missing names become empty strings and surplus names are left
    // out, so the number of strings agrees with the count written above.
    if (leaf.optionalGroups >= 2)
        for (std::size_t i = 0; i < leaf.sizes.size(); ++i) PutZ(p, i < leaf.names.size() ? leaf.names[i] : "");
    if (leaf.optionalGroups >= 3) {
        PutU16(p, static_cast<std::uint32_t>(leaf.pairs.size()));
        for (const auto& pair : leaf.pairs) {
            PutU8(p, pair.first);
            PutU8(p, pair.second);
        }
    }
    return p;
}

ProductFile_t::ProductFile_t(const ProductHeader_t& header) { Add('P', HeaderPayload(header)); }

ProductFile_t& ProductFile_t::Add(char type, const std::string& payload)
{
    bytes_ += OldRecord(type, payload);
    return *this;
}

ProductFile_t& ProductFile_t::Raw(const std::string& bytes)
{
    bytes_ += bytes;
    return *this;
}

ProductFile_t& ProductFile_t::Composite(std::uint32_t id, std::uint32_t parent, const Box_t& box,
                                        const std::string& description)
{
    return Add('B', CompositePayload(id, parent, box, description));
}

ProductFile_t& ProductFile_t::Leaf(const LeafRecord_t& leaf) { return Add('L', LeafPayload(leaf)); }

ProductFile_t& ProductFile_t::Copyrights(const std::vector<std::string>& texts)
{
    std::string p;
    for (const std::string& text : texts) PutZ(p, text);
    return Add('C', p);
}

ProductFile_t& ProductFile_t::FlaggedCopyrights(const std::vector<std::pair<std::uint32_t, std::string>>& entries)
{
    std::string p;
    for (const auto& entry : entries) {
        PutU32(p, entry.first);
        PutZ(p, entry.second);
    }
    return Add('D', p);
}

ProductFile_t& ProductFile_t::RegionNames(const std::vector<std::pair<std::uint8_t, std::string>>& names)
{
    std::string p;
    for (const auto& name : names) {
        PutU8(p, name.first);
        PutZ(p, name.second);
    }
    return Add('R', p);
}

ProductFile_t& ProductFile_t::SubRegionNames(
    const std::vector<std::pair<std::pair<std::uint8_t, std::uint8_t>, std::string>>& names)
{
    std::string p;
    for (const auto& name : names) {
        PutU8(p, name.first.first);
        PutU8(p, name.first.second);
        PutZ(p, name.second);
    }
    return Add('S', p);
}

std::string ProductFile_t::Signed(std::uint8_t filler) const
{
    const std::uint32_t crc = Crc32Bitwise(bytes_);
    std::string payload(20, static_cast<char>(filler));
    // The most significant byte goes first: a CRC of 0x11223344 puts 11 at offset 3, 22 at 8, 33
    // at 12 and 44 at 17. The other 16 bytes keep the filler.
    for (int i = 0; i < 4; ++i)
        payload[kSignatureCrcOffsets[i]] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
    return bytes_ + OldRecord('T', payload);
}

} // namespace support
