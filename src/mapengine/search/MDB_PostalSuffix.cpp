// MDB_PostalSuffix.cpp - the postal-code suffix table of a map's LBL subfile.

#include "mapengine/search/MDB_PostalSuffix.h"

#include "mapengine/core/MDB_Failure.h"
#include "mapengine/core/MDB_Huffman.h"
#include "mapengine/core/MDB_Label.h"
#include "mapengine/core/MDB_LabelRead.h"
#include "mapengine/core/MDB_Status.h"
#include "mapengine/search/MDB_Mdr.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The most bytes one group can take: a bit, a symbol (32 bits at most), a postal-code number
// (32 bits at most) and 256 entries of seven 6-bit codes.
constexpr std::uint32_t kPostalSuffixGroupBytes = 1 + 4 + 4 + (256 * 7 * 6 + 7) / 8;

// Most-significant-first bits of the group's bytes; bits past them read as 0.
struct PostalSuffixBits_t {
    const std::vector<std::uint8_t>& bytes;
    std::uint64_t at = 0;  // bit position

    std::uint32_t Peek32() const
    {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < 32; ++i) v = v << 1 | Bit(at + i);
        return v;
    }
    std::uint32_t Take(unsigned n)
    {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < n; ++i) v = v << 1 | Bit(at++);
        return v;
    }
    std::uint32_t Bit(std::uint64_t bit) const
    {
        const std::uint64_t byte = bit >> 3;
        return byte < bytes.size() ? (bytes[byte] >> (7 - (bit & 7))) & 1u : 0u;
    }
};

} // namespace

int MDB_lbl_postal_suffix_text(MDB_map_type* map, std::uint32_t group, std::uint16_t entry, char* buffer,
                               std::uint16_t length, std::uint32_t format_flags)
{
    if (!map || !buffer || length == 0) return MDB_BAD_DATA;
    buffer[0] = 0;
    const std::uint32_t offset = map->lbl.postal_suffix[0], size = map->lbl.postal_suffix[1];
    const std::uint32_t flags = map->lbl.postal_suffix[2];
    if (size == 0 || group >= size) return MDB_fail("LBL postal-code suffixes: no such group", offset + group);
    const std::int32_t postals = map->lbl.section[MDB_LBL_POSTAL_CODES].count;
    if (postals <= 0) return MDB_fail("LBL postal-code suffixes: the map has no postal codes", offset);
    MDB_huff_table_type table;
    if (int st = MDB_huff_parse_table(map, static_cast<int>(flags & 7), &table)) return st;
    std::vector<std::uint8_t> bytes(std::min(size - group, kPostalSuffixGroupBytes));
    if (MDB_file_read_at(map->lbl.file, std::uint64_t{offset} + group, bytes.data(), static_cast<std::uint32_t>(bytes.size())) !=
        MDB_OK)
        return MDB_fail("LBL postal-code suffixes", offset + group);
    PostalSuffixBits_t bits{bytes};
    bits.Take(1);
    std::uint32_t symbol = 0, used = 0;
    if (int st = MDB_huff_decode_symbol(&table, bits.Peek32(), &symbol, &used)) return st;
    bits.at += used;
    const std::uint64_t entries = std::uint64_t{symbol} + 1;
    if (entries > 256 || entry >= entries) return MDB_fail("LBL postal-code suffixes: entry count", offset + group);
    const unsigned width = std::max<unsigned>(1, MDB_bit_width(static_cast<std::uint32_t>(postals)));
    std::uint32_t postal = bits.Take(width) + 1;
    // The suffix characters of every entry, the requested one kept.
    const unsigned chars = (flags >> 3) & 7;
    char suffix[8] = {};
    if ((flags & 0xC0) == 0)
        for (std::uint32_t e = 0; e < entries; ++e)
            for (unsigned k = 0; k < chars; ++k) {
                char ch = ' ';
                MDB_sixbit_char(static_cast<int>(bits.Take(6)), &ch);
                if (e == entry) suffix[k] = ch;
            }
    if (int st = MDB_read_label(map, &postal, MDB_LBL_KIND_POSTAL_CODE, buffer, length, format_flags)) {
        buffer[0] = 0;
        return st;
    }
    const std::size_t have = std::strlen(buffer), room = length - 1u;
    const std::size_t add = std::min(std::strlen(suffix), room > have ? room - have : 0);
    std::memcpy(buffer + have, suffix, add);
    buffer[have + add] = 0;
    return MDB_OK;
}
