#ifndef MDB_LABELHUFF_H
#define MDB_LABELHUFF_H
// MDB_LabelHuff.h - compressed label text: the bit stream at a file position decoded with one
// of the map's Huffman tables, across the file's blocks.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// Decodes from pos (never reading at or past limit) into text until a 0 symbol or a full
// buffer (cut at size - 1, terminated). *end receives pos plus the bytes whose bits were used.
int MDB_lbl_huff_text(MDB_map_type* map, int table, const MDB_file_ptr& file, std::uint32_t pos,
                      std::uint32_t limit, char* text, int size, std::uint32_t* end);

#endif
