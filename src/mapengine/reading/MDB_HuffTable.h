#ifndef MDB_HUFFTABLE_H
#define MDB_HUFFTABLE_H
// MDB_HuffTable.h - a canonical Huffman table as parsed (MDB_Huffman.h reads and decodes).

#include <cstdint>
#include <vector>

// A parsed canonical Huffman table (the table bytes and the positions of its parts).
struct MDB_huff_table_type {
    std::vector<std::uint8_t> bytes;
    std::uint8_t k = 0;       // bits of the direct lookup table
    std::uint8_t e = 0;       // longest code
    std::uint8_t e_bytes = 0;
    std::uint8_t f = 0;       // code records
    std::uint8_t w = 0;       // symbol width in bits
    std::uint8_t w_bytes = 0;
    std::uint8_t g = 0;       // width of a record's symbol index
    std::uint8_t rec_size = 0;
    std::uint8_t lookup_size = 0;
    bool packed = false;
    std::uint32_t records = 0;
    std::uint32_t lookup = 0;
    std::uint32_t symbols = 0;
    std::uint32_t symbol_count = 0;  // symbols the table really holds
    bool loaded = false;
};

#endif
