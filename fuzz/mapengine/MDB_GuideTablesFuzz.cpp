// Fuzz target: a road's node link table and road sign table, read from the input's bytes.
//
// Input: byte 0 the low and byte 1 the high step of the wanted range (either order), byte 2 the
// sign group and the rest the table bytes, read both as a node link table (every entry in the
// range, then the sign entries of each entry's step and group from the same bytes as a sign
// table) and as a sign table.

#include "mapengine/queries/MDB_GuideRoads.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 0x10000) return 0;
    const std::uint8_t* table = data + 3;
    const std::size_t n = size - 3;
    MDB_node_link_rec_type rec;
    rec.range[0] = data[0];
    rec.range[1] = data[1];
    std::uint32_t signs[20];
    int count = 0;
    int guard = 0;
    for (int st = MDB_node_link_table_first(table, n, &rec); st == MDB_OK; st = MDB_node_links_next(nullptr, &rec)) {
        if (rec.step < rec.range[0] || rec.step >= rec.range[1]) __builtin_trap();
        const int s = MDB_sign_table_signs(table, n, rec.ref_step, rec.sign_group, signs, 20, &count);
        if (s == MDB_OK && (count < 0 || count > 20)) __builtin_trap();
        if (++guard > 0x10000) __builtin_trap();  // an iteration that does not end
    }
    const int s = MDB_sign_table_signs(table, n, data[0], data[2], signs, 20, &count);
    if (s == MDB_OK && (count < 0 || count > 20)) __builtin_trap();
    for (int i = 0; s == MDB_OK && i < count; ++i)
        if (MDB_sign_kind(signs[i]) > 5) __builtin_trap();
    return 0;
}
