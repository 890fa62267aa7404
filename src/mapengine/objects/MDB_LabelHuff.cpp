// MDB_LabelHuff.cpp - compressed label text, decoded block by block with the bits that do not
// make a whole code carried into the next block.

#include "mapengine/objects/MDB_LabelHuff.h"

#include "mapengine/reading/MDB_Huffman.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Decodes the carried bits alone, the missing bits taken as 0, as at the end of the data.
int flush(std::uint8_t* out, int room, const std::vector<std::uint8_t>& table, std::uint32_t carry,
          std::uint32_t count, std::uint32_t* used)
{
    std::uint8_t tail[4];
    for (int i = 0; i < 4; ++i) tail[i] = static_cast<std::uint8_t>(carry >> (24 - 8 * i));
    return MDB_huff_decode(out, -room, table.data(), static_cast<std::uint32_t>(table.size()), tail, (count + 7) / 8,
                           nullptr, nullptr, used);
}

} // namespace

int MDB_lbl_huff_text(MDB_map_type* map, int table, const MDB_file_ptr& file, std::uint32_t pos,
                      std::uint32_t limit, char* text, int size, std::uint32_t* end)
{
    if (!map || !text || size <= 0) return MDB_BAD_DATA;
    text[0] = 0;
    if (end) *end = pos;
    std::vector<std::uint8_t> bytes;
    bool cached = false;
    if (int st = MDB_huff_get_table(map, table, &cached, &bytes)) return st == MDB_NO_ROOM ? st : MDB_BAD_DATA;
    auto* out = reinterpret_cast<std::uint8_t*>(text);
    const int cap = size - 1;
    int written = 0;
    std::uint32_t carry = 0, carryCount = 0, bits = 0;
    MDB_section_type sec;
    sec.file = file;
    sec.start = sec.position = pos;
    sec.end = std::max(pos, limit);
    bool ended = false;
    while (written < cap && !ended) {
        const std::uint8_t* data = nullptr;
        const std::uint32_t avail = MDB_section_peek(&sec, &data, "LBL compressed label text");
        if (avail == 0) {
            // The data ends: what is carried decodes with zero bits after it.
            if (written == 0 && carryCount == 0) return MDB_BAD_DATA;
            std::uint32_t used = 0;
            if (carryCount) written += flush(out + written, cap - written, bytes, carry, carryCount, &used);
            bits += used;
            break;
        }
        std::uint32_t used = 0;
        const int n = MDB_huff_decode(out + written, -(cap - written), bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                      data, avail, &carry, &carryCount, &used);
        written += n;
        bits += used;
        ended = n > 0 && out[written - 1] == 0;
        sec.position += avail;
    }
    text[written < cap ? written : cap] = 0;
    if (end) *end = pos + (bits + 7) / 8;
    return MDB_OK;
}
