#ifndef MDB_SRT_H
#define MDB_SRT_H
// MDB_Srt.h - sort tables (SRT files) and the collation of label strings: stepping over sort
// characters (2-byte characters, contractions), sort lengths, the level-by-level comparison,
// the sort-order substring search and the base character of a letter.
//
// The table is never loaded: every character entry, contraction and sort code record is read
// from the file when it is needed. Without an open table every operation keeps plain byte
// semantics (strlen, strncmp, strstr). Strings are NUL-terminated bytes in the map's code page.

#include "mapengine/reading/MDB_Files.h"

#include <cstdint>
#include <memory>
#include <string>

struct MDB_map_type;

// Sort flags.
enum : std::uint32_t {
    MDB_SRT_LEVELS_MASK = 0x7,   // number of levels minus 1
    MDB_SRT_BACKWARD_BASE = 3,   // bit 3 + d: level d compared from the end
    MDB_SRT_WIDE_PRIMARY = 0x100,
    MDB_SRT_WIDE_LEVELS = 0x200,
    MDB_SRT_MULTIBYTE = 0x1C00,
};

struct MDB_srt_type {
    MDB_file_ptr file;
    std::uint32_t section = 0;  // absolute file offset of the sort section
    std::uint16_t code_page = 0;
    std::uint32_t flags = 0;
    std::uint32_t char_table = 0;  // absolute
    std::uint32_t char_table_len = 0;
    std::uint32_t char_entry_size = 0;
    std::uint32_t exp_table = 0;  // absolute
    std::uint32_t exp_table_len = 0;
    std::uint32_t code_size = 0;  // bytes of one sort code record
    std::uint32_t kept40 = 0;
    std::uint32_t con_table = 0;  // absolute
    std::uint32_t con_table_len = 0;
    std::uint32_t desc[2] = {};
    // The character table's bytes, read once at opening (shared by copies; empty when the table
    // could not be read whole, and entries are then read from the file).
    std::shared_ptr<const std::string> chars;
};

// Every field but the file handle to zero.
void MDB_srt_clear(MDB_srt_type* srt);
bool MDB_srt_is_open(const MDB_srt_type* srt);

// Reads the header of the open file and takes the first section with the sort id and a version
// of at least min_version. 1: not open, bad magic or flag word, or a section whose tables do not
// fit their entry sizes; 3: no section matches; read failures as the file service reports.
int MDB_read_srt(MDB_srt_type* srt, std::uint16_t sort_id, std::uint16_t min_version);

// Opens the named sort table in the map's image with the sort id and version of the map's LBL
// header. On failure the file is released again.
int MDB_srt_open(MDB_map_type* map, const char* file_name);
// The same for any sort-table record and location (search indexes).
int MDB_srt_open_at(MDB_srt_type* srt, const MDB_map_location& location, const char* file_name,
                    std::uint16_t sort_id, std::uint16_t version);

// The map's sort table, or null when the map has none. A sort-table file that the map opening
// found but did not read yet is read here on first use.
const MDB_srt_type* MDB_map_srt(MDB_map_type* map);

// Stepping. The position after one sort character; its number of sort codes in *codes.
const char* MDB_srt_next_char(const MDB_srt_type* srt, const char* pos, int* codes = nullptr);
// The start of the sort character before pos.
const char* MDB_srt_prev_char(const MDB_srt_type* srt, const char* pos, const char* start);
// The position after n sort characters, never past the terminator.
const char* MDB_srt_skip_chars(const MDB_srt_type* srt, const char* s, int n);
// True when the sort character [p, q) has no primary code (a blank or hyphen of a Latin table):
// it then compares equal to nothing in front of either of two different letters.
bool MDB_srt_is_ignorable(const MDB_srt_type* srt, const char* p, const char* q);
// Number of sort characters; *sort_len receives the sum of their sort codes.
int MDB_lbl_strlen(const MDB_srt_type* srt, const char* s, int* sort_len = nullptr);
// The sort length: the n of MDB_srt_strncmp for prefix matching.
int MDB_lbl_bytelen(const MDB_srt_type* srt, const char* s);

// -1, 0 or 1: a before, equal to or after b, comparing n sort codes per level for the levels up
// to highest_level. When every level of the table was compared, byte order breaks a tie.
signed char MDB_srt_strncmp(const MDB_srt_type* srt, const char* a, const char* b, int n, int highest_level);

// The first match of needle in haystack at the primary level, or null. *index receives the
// match's character index, *length the number of haystack characters it covers.
const char* MDB_srt_strstr(const MDB_srt_type* srt, const char* haystack, const char* needle, int* index = nullptr,
                           int* length = nullptr);

// The sort codes of the single byte c at a level, as a comparison reads them (an expanding
// letter has several; a first code of 0 marks a character the level passes over), and in
// *sort_length its count in a sort length. -1 when the table is not open or c's entry or
// expansion cannot be read. Contractions and 2-byte characters are the caller's to rule out.
int MDB_srt_char_codes(const MDB_srt_type* srt, unsigned char c, int level, std::uint16_t codes[8], int* sort_length);

// The character with the lowest code of the same primary sort code (upper-casing of labels).
unsigned char MDB_srt_base_char(const MDB_srt_type* srt, unsigned char c);

#endif
