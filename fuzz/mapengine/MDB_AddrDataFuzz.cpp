// Fuzz target: the address block of a NET road and its lists and streams, decoded node by node.
//
// Input: byte 0 the per-road byte (label mask, next-record flag, extra-byte and side-order
// flags), byte 1 the NET shift value, byte 2 the label count (low 3 bits, at most 4) and which
// id widths the LBL tables give (bits 4-5 postal codes, bits 6-7 cities); the rest is the
// address block, which the road section ends with.

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/queries/MDB_AddrData.h"

#include "support/SUP_MapFiles.h"
#include "FUZZ_Check.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 0x10000) return 0;
    static const std::int32_t kCounts[4] = {0, 255, 256, 65536};
    auto image = std::make_shared<support::MemImage_t>(16);
    image->Put("A.NET", support::Bytes_t(data + 3, data + size));
    MDB_map_type map;
    if (MDB_file_open(support::MemImage_t::Location(image), &map.net.file, "A.NET") != MDB_OK) return 0;
    map.net.roads.offset = 0;
    map.net.roads.length = static_cast<std::uint32_t>(size - 3);
    map.net.shift_value = data[1];
    map.lbl.section[MDB_LBL_POSTAL_CODES].count = kCounts[(data[2] >> 4) & 3];
    map.lbl.section[MDB_LBL_CITIES].count = kCounts[data[2] >> 6];

    MDB_ulnk_hdr_type road;
    const unsigned labels = std::min(data[2] & 7, 4);
    for (unsigned i = 0; i < labels; ++i) road.labels[i] = static_cast<std::int32_t>(i + 1);
    road.label_count = static_cast<std::uint8_t>(labels);
    road.has_address = true;
    road.address = 0;
    road.road_byte = data[0];
    road.side_order = data[0] & 1;
    road.extra_byte = data[0] & 2;

    MDB_addr_block_type b;
    const int st = MDB_addr_block_read(&map, &road, &b);
    fuzzsupport::Require(st == MDB_OK || st == MDB_BAD_DATA, "block status");
    if (st != MDB_OK) return 0;
    fuzzsupport::Require(b.end <= size - 3, "block inside the section");
    fuzzsupport::Require(b.nodes >= 1 && b.nodes <= 1024 && b.extra_count <= 3, "counts bounded");
    for (unsigned node = 0; node < 1100; ++node) {
        MDB_addr_runs_next(&b.postal);
        MDB_addr_runs_next(&b.city);
        for (unsigned e = 0; e < b.extra_count; ++e) MDB_addr_runs_next(&b.extra_city[e]);
        std::uint32_t mask = 0;
        if (b.has_mask) MDB_addr_mask_next(&b.mask, &mask);
        fuzzsupport::Require(mask <= 0xF, "mask has 4 bits");
        MDB_hnum_next_range(&b.stream[0]);
        fuzzsupport::Require(b.stream[0].last_range, "first stream: one range per node");
        if (!b.has_second) continue;
        // Every range takes at least one opcode, so a node ends within the stream's bits.
        unsigned ranges = 0;
        do {
            if (MDB_hnum_next_range(&b.stream[1]) != MDB_OK) break;
            ++ranges;
        } while (!b.stream[1].last_range && ranges < 0x80000);
        fuzzsupport::Require(ranges < 0x80000, "second stream: a node ends");
    }
    return 0;
}
