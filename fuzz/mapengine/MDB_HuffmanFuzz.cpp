// Fuzz target: Huffman tables and what is decoded with them, over tables and streams made of
// the input: byte streams in both stop modes and with carry, single symbols, and table-coded
// coordinate streams of lines and areas.
//
// Input: byte 0 the table length, byte 1 options (bit 0 area, bit 1 keep extra values, bits
// 2-4 the extra-precision bits, bits 5-7 the RGN flag bits of the default extra count), then
// the table bytes and the stream.

#include "mapengine/objects/MDB_Coords.h"
#include "mapengine/reading/MDB_Huffman.h"
#include "mapengine/reading/MDB_Section.h"

#include "support/SUP_MapFiles.h"
#include "FUZZ_Check.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint32_t tableLength = std::min<std::uint32_t>(data[0], static_cast<std::uint32_t>(size - 2));
    const std::uint8_t options = data[1];
    const std::uint8_t* table = data + 2;
    const std::uint8_t* stream = table + tableLength;
    const auto streamLength = static_cast<std::uint32_t>(size - 2 - tableLength);

    std::uint8_t out[64];
    for (int capacity : {64, -64, 1}) {
        const int n = MDB_huff_decode(out, capacity, table, tableLength, stream, streamLength, nullptr, nullptr, nullptr);
        fuzzsupport::Require(n >= 0 && n <= 64, "output within its capacity");
    }
    std::uint32_t carry = 0, count = 0, used = 0;
    const std::uint32_t half = streamLength / 2;
    int n = MDB_huff_decode(out, 32, table, tableLength, stream, half, &carry, &count, &used);
    fuzzsupport::Require(n >= 0 && n <= 32 && count <= 32, "carry within a word");
    n = MDB_huff_decode(out, 32, table, tableLength, stream + half, streamLength - half, &carry, &count, &used);
    fuzzsupport::Require(n >= 0 && n <= 32, "output within its capacity");

    MDB_huff_table_type parsed;
    if (MDB_huff_parse_bytes(table, tableLength, &parsed) != MDB_OK) return 0;
    std::uint32_t symbol, length;
    for (std::uint32_t w : {0u, 0xFFFFFFFFu, 0x80000000u, 0x12345678u})
        if (MDB_huff_decode_symbol(&parsed, w, &symbol, &length) == MDB_OK)
            fuzzsupport::Require(length >= 1 && length <= 32, "code length within the table's");

    auto image = std::make_shared<support::MemImage_t>(1 + options % 13);
    image->Put("S", support::Bytes_t(stream, stream + streamLength));
    MDB_map_type map;
    if (MDB_file_open(support::MemImage_t::Location(image), &map.rgn.file, "S") != 0) return 0;
    map.rgn.flags = static_cast<std::uint32_t>(options >> 5) << 5;
    MDB_table_stream_type s;
    s.table = &parsed;
    s.length = streamLength;
    s.level_bits = 24;
    s.extra_bits = static_cast<std::uint8_t>((options >> 2) & 7);
    s.detail = (options & 2) ? 0x8002 : 2;
    s.area = options & 1;
    std::vector<MDB_position_type> points;
    MDB_box_type box;
    MDB_coord_table_stream(&map, &s, {0, 0}, &points, &box);

    // Symbols a bit at a time, forward and backward; each read consumes at least one bit (the
    // readers fill a last partial word with up to three zero bytes).
    MDB_bits_type rd;
    if (streamLength > 0 && MDB_bits_open_at(&rd, map.rgn.file, 0, MDB_bit_order::msb_first, "fuzz stream") == MDB_OK)
        for (std::uint32_t i = 0; i < 8 * streamLength + 25 && MDB_huff_read_symbol_msb(&parsed, &rd, &symbol) == MDB_OK; ++i)
            fuzzsupport::Require(i < 8 * streamLength + 24, "every symbol takes a bit");
    if (streamLength > 0 && MDB_bits_open_at(&rd, map.rgn.file, streamLength - 1, MDB_bit_order::backward, "fuzz stream") == MDB_OK)
        for (std::uint32_t i = 0; i < 8 * streamLength + 25 && MDB_huff_read_symbol_back(&parsed, &rd, &symbol) == MDB_OK; ++i)
            fuzzsupport::Require(i < 8 * streamLength + 24, "every symbol takes a bit");
    fuzzsupport::Require(points.size() <= 8u * streamLength + 1, "points bounded by the stream's bits");
    return 0;
}
