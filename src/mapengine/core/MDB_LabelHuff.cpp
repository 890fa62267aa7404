// MDB_LabelHuff.cpp - compressed label text.

#include "mapengine/core/MDB_LabelHuff.h"

// Both outputs are set whatever the input: text becomes an empty string if it has room, and *end
// equals pos.
int MDB_lbl_huff_text(MDB_map_type* map, int table, const MDB_file_ptr& file, std::uint32_t pos,
                      std::uint32_t limit, char* text, int size, std::uint32_t* end)
{
    (void)map; (void)table; (void)file; (void)limit;
    if (text && size > 0) text[0] = 0;
    if (end) *end = pos;
    return MDB_BAD_DATA;
}
