#ifndef MDB_HUFFMAN_H
#define MDB_HUFFMAN_H
// MDB_Huffman.h - canonical Huffman tables of the RGN table section (cached per map for tables
// 0 to 3), the decoding of one symbol from a bit window and of whole bit streams into bytes.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>
#include <vector>

int MDB_huff_locate_table(MDB_map_type* map, int n, std::uint32_t* position, std::uint32_t* length);
int MDB_huff_load_table(int n, MDB_map_type* map, std::vector<std::uint8_t>* bytes);
// Tables 0 to 3 come from the map's cache (*cached true), others are read at every call.
int MDB_huff_get_table(MDB_map_type* map, int n, bool* cached, std::vector<std::uint8_t>* bytes);
int MDB_huff_parse_table(MDB_map_type* map, int n, MDB_huff_table_type* table);
// The map's geometry table (the table the NET flags name), parsed on first use and kept with the
// map. 0, or 1 with the table left empty when the map names none or it does not parse; *parsed
// (optional) tells that this call parsed it.
int MDB_huff_geometry_table(MDB_map_type* map, bool* parsed);
// Parses table bytes (their length field first) into table->bytes and the part positions.
// 1 when a part of the table does not fit its bytes.
int MDB_huff_parse_bytes(const std::uint8_t* bytes, std::uint32_t length, MDB_huff_table_type* table);

// window: the next input bits, the next one most significant. 1 for a code the table does
// not hold (a malformed table).
int MDB_huff_decode_symbol(const MDB_huff_table_type* table, std::uint32_t window, std::uint32_t* symbol,
                           std::uint32_t* code_length);

// One symbol read a bit at a time through a bit reader (the backward readers of road geometry,
// most-significant-first readers), using the code records only: a code is complete at the
// first length that its record names. 1 for a malformed table or a failed read.
struct MDB_bits_type;
int MDB_huff_read_symbol_back(const MDB_huff_table_type* table, MDB_bits_type* rd, std::uint32_t* symbol);
int MDB_huff_read_symbol_msb(const MDB_huff_table_type* table, MDB_bits_type* rd, std::uint32_t* symbol);

// Decodes input bytes into output, most significant bit first. A negative capacity stops after
// the first 0 byte written (capacity its absolute value). With carry (both pointers or none),
// bits left over are handed back, left-aligned, for the next call. Returns the bytes written.
int MDB_huff_decode(std::uint8_t* output, int capacity, const std::uint8_t* table_bytes, std::uint32_t table_length,
                    const std::uint8_t* input, std::uint32_t input_length, std::uint32_t* carry_bits,
                    std::uint32_t* carry_count, std::uint32_t* bits_used);

// Little-endian value of n (0 to 4) bytes.
std::uint32_t MDB_le_value(const std::uint8_t* bytes, unsigned n);

#endif
