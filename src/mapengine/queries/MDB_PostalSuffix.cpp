// MDB_PostalSuffix.cpp - the postal-code suffix table of a map's LBL subfile.

#include "mapengine/queries/MDB_PostalSuffix.h"

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Huffman.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/reading/MDB_Status.h"
#include "mapengine/queries/MDB_Mdr.h"

#include <algorithm>
#include <cstring>

namespace {

// The most bytes one group can take: a bit, a symbol (32 bits at most), a postal-code number
// (32 bits at most) and 256 entries of seven 6-bit codes.
constexpr std::uint32_t kPostalSuffixGroupBytes = 1 + 4 + 4 + (256 * 7 * 6 + 7) / 8;

} // namespace

// Decodes the group as a bit stream: a leading bit, a Huffman symbol for the entry count, the
// postal-code number, then the suffix characters. The label is read only after the group has
// decoded, so a failure on the way leaves the buffer empty.
int MDB_lbl_postal_suffix_text(MDB_map_type* map, std::uint32_t group, std::uint16_t entry, char* buffer,
                               std::uint16_t length, std::uint32_t format_flags)
{
    if (!map || !buffer || length == 0) return MDB_BAD_DATA;
    buffer[0] = 0;
    const std::uint32_t offset = map->lbl.postal_suffix[0], size = map->lbl.postal_suffix[1];
    const std::uint32_t flags = map->lbl.postal_suffix[2];
    // This check also keeps size - group below from wrapping.
    if (size == 0 || group >= size) return MDB_fail("LBL postal-code suffixes: no such group", offset + group);
    const std::int32_t postals = map->lbl.section[MDB_LBL_POSTAL_CODES].count;
    if (postals <= 0) return MDB_fail("LBL postal-code suffixes: the map has no postal codes", offset);
    MDB_huff_table_type table;
    if (int st = MDB_huff_parse_table(map, static_cast<int>(flags & 7), &table)) return st;
    // The group's bits, most significant first, within the table.
    MDB_bits_type bits;
    // The range ends with the table or with the largest possible group, whichever comes first, so
    // a damaged group cannot read on into other data.
    if (int st = MDB_bits_open_range(&bits, map->lbl.file, std::uint64_t{offset} + group,
                                     std::min(size - group, kPostalSuffixGroupBytes), MDB_bit_order::msb_first,
                                     "LBL postal-code suffixes"))
        return st;
    std::uint32_t v = 0, window = 0;
    if (int st = MDB_bits_get_msb(&bits, &v, 1)) return st;
    // The symbol's length is known only once it is decoded, so the window is peeked at and just
    // the used bits are skipped.
    if (int st = MDB_bits_peek_msb(&bits, &window)) return st;
    std::uint32_t symbol = 0, used = 0;
    if (int st = MDB_huff_decode_symbol(&table, window, &symbol, &used)) return st;
    if (int st = MDB_bits_skip(&bits, used)) return st;
    // The symbol holds the count less one: 0 means one entry, 255 means 256. Widening first keeps
    // the largest symbol from wrapping to 0.
    const std::uint64_t entries = std::uint64_t{symbol} + 1;
    if (entries > 256 || entry >= entries) return MDB_fail("LBL postal-code suffixes: entry count", offset + group);
    const unsigned width = std::max<unsigned>(1, MDB_bit_width(static_cast<std::uint32_t>(postals)));
    std::uint32_t postal = 0;
    if (int st = MDB_bits_get_msb(&bits, &postal, width)) return st;
    ++postal;
    // The suffix characters of every entry, the requested one kept.
    const unsigned chars = (flags >> 3) & 7;
    // At most seven characters are stored, so the zeroed eighth byte always ends the string.
    char suffix[8] = {};
    // With either of these two flag bits set no suffix is read, and the text is the label alone.
    if ((flags & 0xC0) == 0)
        for (std::uint32_t e = 0; e < entries; ++e)
            for (unsigned k = 0; k < chars; ++k) {
                char ch = ' ';
                // Codes lie entry after entry; with three characters each, entry 2 starts 36 bits
                // in. Later entries are read too, so a truncated group fails whichever entry is
                // asked for.
                if (int st = MDB_bits_get_msb(&bits, &v, 6)) return st;
                MDB_sixbit_char(static_cast<int>(v), &ch);
                if (e == entry) suffix[k] = ch;
            }
    if (int st = MDB_read_label(map, &postal, MDB_LBL_KIND_POSTAL_CODE, buffer, length, format_flags)) {
        buffer[0] = 0;
        return st;
    }
    const std::size_t have = std::strlen(buffer), room = length - 1u;
    // With length 8 and a five-character label, room is 7 and two suffix characters fit.
    const std::size_t add = std::min(std::strlen(suffix), room > have ? room - have : 0);
    std::memcpy(buffer + have, suffix, add);
    buffer[have + add] = 0;
    return MDB_OK;
}
